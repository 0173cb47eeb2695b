#pragma once
// The verify panel: a small modeless panel shown while the simulated stock of
// the selected operations is drawn in the host's graphics window. It changes
// the process-wide display settings, asks the host to repaint, and saves the
// simulated stock as a binary STL file. Interface thread only.

#include <cstdint>
#include <string>

#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/SliderWidget.h"

class FacetContainerInterface;

namespace panels {

class VerifyDialog final : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.verify";
    static constexpr int32_t SLIDER = 1484;
    static constexpr int32_t TOOL = 1494;
    static constexpr int32_t COLORIZATION = 1497;
    static constexpr int32_t QUALITY = 1492;
    static constexpr int32_t DYNAMIC_ROTATION = 1506;
    static constexpr int32_t TRANSPARENT = 1507;
    static constexpr int32_t STOCK_SIDES = 1508;
    static constexpr int32_t SHOW_TOOLPATH = 1510;
    static constexpr int32_t TOLERANCE = 1044;
    static constexpr int32_t ZOOM = 1505;
    static constexpr int32_t RESET = 3;
    static constexpr int32_t SAVE = 1504;
    static constexpr int32_t FRAME = 1487;

    explicit VerifyDialog(platform::ui::CWnd* parent = nullptr);
    ~VerifyDialog() override;

    // The modeless window under the parent, or under the host's main window.
    bool create(platform::ui::CWnd* parent);
    bool create();
    // Shown without taking the activation, below the host's other windows.
    void showBehind();
    void destroy();

    // The simulated stock that "Save" writes (the caller's), or none.
    void setStock(FacetContainerInterface* stock) { stock_ = stock; }
    // The number the next save dialog proposes in "verify%1.stl"; it grows
    // with every save dialog of the process, confirmed or not.
    static uint32_t nextSaveNumber();

    bool OnInitDialog() override;
    void applyTexts() override;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void OnCancel() override;
    void onDynamicRotation();
    void onTransparent();
    void onStockSides();
    void onShowToolpath();
    void onQualitySelected();
    void onSave();
    void repaint();
    void OnSize(uint32_t type, int32_t cx, int32_t cy);
    platform::ui::LResult onGetMinMaxInfo(platform::ui::WParam wParam, platform::ui::LParam lParam);

    DECLARE_MESSAGE_MAP()

private:
    // Writes the stock to the path; false (after an error box) when it cannot.
    bool saveStock(const std::u16string& path);

    FacetContainerInterface* stock_ = nullptr;
    mfcutil::widgets::SliderWidget slider_;
    mfcutil::widgets::ComboWidget tool_;
    mfcutil::widgets::ComboWidget colorization_;
    mfcutil::widgets::ComboWidget quality_;
    mfcutil::widgets::CheckWidget dynamicRotation_;
    mfcutil::widgets::CheckWidget transparent_;
    mfcutil::widgets::CheckWidget stockSides_;
    mfcutil::widgets::CheckWidget showToolpath_;
};

}  // namespace panels
