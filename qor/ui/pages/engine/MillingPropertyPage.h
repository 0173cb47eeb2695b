#pragma once
// The base of the strategy pages that cut to a depth: it owns the depth-limit
// block every such page shows, the "Confine depth" box with the minimum depth
// (the highest cutting level) and the maximum depth (the lowest) in the tool
// view, each field with its spin. The leaf page's template holds the block's
// controls; the leaf calls this base first in its own data exchange,
// initialisation, refresh and tooltips, and from its own localize.
//
// The block is a view of the sheet's working set: a refresh stores nothing
// (a stored mode 2, "relative to tool center", stays 2), the box writes 0 or
// 1, and a depth entered on the wrong side of the other bound brings that
// bound to the same level, field and parameter alike. Depths may be negative.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"

class MillingPropertyPage : public ParametersPropertyPage {
    DECLARE_DYNCREATE(MillingPropertyPage)

public:
    // The block's controls, which every leaf's template places.
    static constexpr int32_t DEPTH_GROUP = 1173;
    static constexpr int32_t CONFINE_DEPTH = 1225;
    static constexpr int32_t MINIMUM_DEPTH_LABEL = 1170;
    static constexpr int32_t MINIMUM_DEPTH = 1054;
    static constexpr int32_t MINIMUM_DEPTH_SPIN = 1074;
    static constexpr int32_t MAXIMUM_DEPTH_LABEL = 1171;
    static constexpr int32_t MAXIMUM_DEPTH = 1055;
    static constexpr int32_t MAXIMUM_DEPTH_SPIN = 1551;
    // The sheet's picking stores into the minimum and maximum depth by these.
    static constexpr int32_t MINIMUM_DEPTH_TARGET = 36;
    static constexpr int32_t MAXIMUM_DEPTH_TARGET = 37;
    // Both spins run from -DEPTH_LIMIT to DEPTH_LIMIT.
    static constexpr double DEPTH_LIMIT = 1000000;

    MillingPropertyPage();
    explicit MillingPropertyPage(uint32_t templateId);
    explicit MillingPropertyPage(std::u16string_view templateName);

    // Throws NullPointerException without a sheet.
    bool OnInitDialog() override;
    // Nothing without a window; throws std::out_of_range when the working set
    // lacks one of the block's parameters.
    void updateControls() override;
    // The block's texts; nothing without a window.
    void localize() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) override;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void onClickedConfineDepth();
    void onKillFocusMinimumDepth();
    void onKillFocusMaximumDepth();

    DECLARE_MESSAGE_MAP()

private:
    // Fields enabled while the mode is not 0; spins only in an editable sheet too.
    void applyDepthRule(int32_t mode);

    mfcutil::widgets::CheckWidget confineDepth_;
    mfcutil::widgets::EntityEditWidget minimumDepth_;
    mfcutil::widgets::EntityEditWidget maximumDepth_;
    mfcutil::widgets::SpinWidget maximumDepthSpin_;
    mfcutil::widgets::SpinWidget minimumDepthSpin_;
};
