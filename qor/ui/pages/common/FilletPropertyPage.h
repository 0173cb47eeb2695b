#pragma once
// The "Fillets" page of the parameters sheet: whether fillets are applied to
// the selected geometry before the toolpath is calculated, and the diameter
// and corner radius of the virtual tool that computes them. Its defaults
// commands carry the whole fillet group, also the taper angle and flute length
// it does not show.

#include <cstdint>
#include <optional>
#include <string>

#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"

class FilletPropertyPage final : public ParametersPropertyPage {
    DECLARE_DYNCREATE(FilletPropertyPage)

public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.fillet-page";
    static constexpr int32_t GROUP = 1355;
    static constexpr int32_t APPLY = 1354;
    static constexpr int32_t DIAMETER_LABEL = 1080;
    static constexpr int32_t DIAMETER = 1356;
    static constexpr int32_t DIAMETER_SPIN = 1357;
    static constexpr int32_t CORNER_RADIUS_LABEL = 1081;
    static constexpr int32_t CORNER_RADIUS = 1014;
    static constexpr int32_t CORNER_RADIUS_SPIN = 1033;
    static constexpr int32_t DIAMETER_TARGET = 289;
    static constexpr int32_t CORNER_RADIUS_TARGET = 290;

    FilletPropertyPage();

    PageClass getPageClass() const override { return PageClass::FILLET; }
    // Throws NullPointerException without a sheet.
    bool OnInitDialog() override;
    // Nothing without a window; throws std::out_of_range when the working set
    // lacks one of the page's parameters.
    void updateControls() override;
    // The texts, then a refresh.
    void localize() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) override;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void onClickedApplyFillets();
    void onKillFocusDiameter();
    void onKillFocusCornerRadius();

    DECLARE_MESSAGE_MAP()

private:
    // The fields follow the box; their spins only in an editable sheet.
    void applyFilletRule(bool apply);

    mfcutil::widgets::CheckWidget apply_;
    mfcutil::widgets::EntityEditWidget diameter_;
    mfcutil::widgets::EntityEditWidget cornerRadius_;
    mfcutil::widgets::SpinWidget diameterSpin_;
    mfcutil::widgets::SpinWidget cornerRadiusSpin_;
};
