#pragma once
// The "Holder" page of the parameters sheet: how the toolpath treats the tool
// holder and shaft (the collision mode, the clearances and the tilt settings
// of "Tilt to avoid collision"), and the holder of the operation's tool chosen
// from a holder library, with the tool's projection, its assembly name and a
// preview of tool and holder. A changed holder or projection goes into the
// host's tool when the page is left; when other operations share the tool
// the user decides whether they follow or the operation gets a new tool.

#include <cstdint>
#include <optional>
#include <string>

#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "qor/parameters/ParameterID.h"
#include "qor/tools/HolderSpecification.h"
#include "qor/tools/ToolSpecification.h"
#include "qor/ui/pages/common/PagePreview.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/tools/HolderListCtrl.h"
#include "qor/ui/tools/ToolOpenGLWidget.h"

class HolderParametersPropertyPage final : public ParametersPropertyPage {
    DECLARE_DYNCREATE(HolderParametersPropertyPage)

public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.holder-page";
    static constexpr int32_t HOLDER_LIST = 1376;
    static constexpr int32_t OPEN_LIBRARY = 1658;
    static constexpr int32_t NEW_LIBRARY = 1659;
    static constexpr int32_t SAVE_LIBRARY = 1660;
    static constexpr int32_t NEW_HOLDER = 1661;
    static constexpr int32_t LIBRARY_NAME = 1664;
    static constexpr int32_t GROUP = 1685;
    static constexpr int32_t MODE = 1041;
    static constexpr int32_t TILT_4_AXIS = 1046;
    static constexpr int32_t HOLDER_CLEARANCE_LABEL = 1097;
    static constexpr int32_t HOLDER_CLEARANCE = 1012;
    static constexpr int32_t HOLDER_CLEARANCE_SPIN = 1031;
    static constexpr int32_t SHAFT_CLEARANCE_LABEL = 1100;
    static constexpr int32_t SHAFT_CLEARANCE = 1016;
    static constexpr int32_t SHAFT_CLEARANCE_SPIN = 1032;
    static constexpr int32_t SEGMENT_LENGTH_LABEL = 1645;
    static constexpr int32_t SEGMENT_LENGTH = 1646;
    static constexpr int32_t SEGMENT_LENGTH_SPIN = 1647;
    static constexpr int32_t AXIS_CHANGE_LABEL = 1594;
    static constexpr int32_t AXIS_CHANGE = 1649;
    static constexpr int32_t AXIS_CHANGE_SPIN = 1650;
    static constexpr int32_t TILT_ANGLE_LABEL = 1641;
    static constexpr int32_t TILT_ANGLE = 1639;
    static constexpr int32_t TILT_ANGLE_SPIN = 1640;
    static constexpr int32_t TILT_DEVIATION_LABEL = 1642;
    static constexpr int32_t TILT_DEVIATION = 1643;
    static constexpr int32_t TILT_DEVIATION_SPIN = 1644;
    static constexpr int32_t IGNORE_TRIMMED = 1045;
    static constexpr int32_t FAN_DISTANCE_LABEL = 1172;
    static constexpr int32_t FAN_DISTANCE = 1444;
    static constexpr int32_t FAN_DISTANCE_SPIN = 1445;
    static constexpr int32_t PRESERVE_TILT = 1735;
    static constexpr int32_t PROJECTION = 1446;
    static constexpr int32_t PROJECTION_SPIN = 1447;
    static constexpr int32_t ASSEMBLY_NAME = 1662;
    static constexpr int32_t PREVIEW = 1350;
    // The preview's menu.
    static constexpr uint32_t MENU_HIGHLIGHT = 3;
    static constexpr uint32_t MENU_SHOW_HOLDER = 4;

    // The collision modes.
    enum Mode : int32_t {
        IGNORE = 0,
        TRIMMING = 1,
        DETECT_LENGTH = 2,
        FAIL = 3,
        AVOID_STOCK = 4,
        TILT = 5,
        PULL_AWAY = 6,
    };

    HolderParametersPropertyPage();

    PageClass getPageClass() const override { return PageClass::HOLDER; }
    // Throws NullPointerException without a sheet.
    bool OnInitDialog() override;
    // Hands a changed holder or projection to the host's tool.
    bool OnKillActive() override;
    bool PreTranslateMessage(platform::ui::Message& message) override;
    // Nothing without a window.
    void updateControls() override;
    // The texts and the modes the strategy offers, then a refresh.
    void localize() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) override;

    // The holder selected in the list; an empty holder when none is.
    HolderSpecification getCurrentHolder() const;
    // Whether the user chose a holder for the operation's present tool: a
    // choice made for another tool is dropped when the tool changes.
    bool isHolderModified() const { return holderChosen_; }
    // The working tool with the chosen holder, drawn again.
    void refreshPreview();
    // The constraint of the projection field: between the shoulder and body
    // lengths, written with a point whatever the user's locale.
    static std::u16string projectionConstraint(double shoulderLength, double bodyLength);
    // Whether the strategy's toolpaths can check the holder at all.
    static bool supportsHolderCollision(int32_t strategy);

    const ToolOpenGLWidget& getPreview() const { return preview_; }

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void onHolderModeChanged();
    void on4AxisTiltClicked();
    void onIgnoreTrimmedClicked();
    void onPreserveTiltClicked();
    void onKillFocusHolderClearance();
    void onKillFocusShaftClearance();
    void onKillFocusTiltAngle();
    void onKillFocusTiltDeviation();
    void onKillFocusFanDistance();
    void onKillFocusSegmentLength();
    void onKillFocusAxisChange();
    void onKillFocusProjection();
    void onKillFocusAssemblyName();
    void onOpenLibrary();
    void onNewLibrary();
    void onSaveLibrary();
    void onNewHolder();
    bool onHolderListNotify(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    platform::ui::LResult onLibraryOpened(platform::ui::WParam wParam, platform::ui::LParam lParam);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void storeField(ParameterID id, mfcutil::widgets::EntityEditWidget& field);
    // Another tool for the operation: the choice and the projection handed
    // over belonged to the previous one.
    void followToolSlot();
    // Hands the tool its holder; tells the user when the host refuses.
    void giveHolder(uint32_t slot, const HolderSpecification& holder);
    // The sheet learns the page's choice as it stands.
    void reportChoice();
    void showLibraryName();
    void showPreviewMenu();

    bool solid_ = true;
    // Shown with the holder, nothing highlighted, until the preview's menu changes it.
    PreviewSettings previewSettings_{false, true};
    bool holderChosen_ = false;
    // The tool the preview draws.
    ToolSpecification previewTool_;
    // The projection the host's tool has: as loaded, then as last handed over.
    std::optional<double> handedProjection_;
    // The tool slot the list, the choice and the handed projection belong to.
    uint32_t shownSlot_ = 0;
    HolderListCtrl holderList_;
    mfcutil::widgets::SpinWidget holderClearanceSpin_;
    mfcutil::widgets::SpinWidget shaftClearanceSpin_;
    mfcutil::widgets::SpinWidget segmentLengthSpin_;
    mfcutil::widgets::SpinWidget axisChangeSpin_;
    mfcutil::widgets::SpinWidget tiltAngleSpin_;
    mfcutil::widgets::SpinWidget tiltDeviationSpin_;
    mfcutil::widgets::SpinWidget fanDistanceSpin_;
    mfcutil::widgets::SpinWidget projectionSpin_;
    mfcutil::widgets::EntityEditWidget holderClearance_;
    mfcutil::widgets::EntityEditWidget shaftClearance_;
    mfcutil::widgets::EntityEditWidget segmentLength_;
    mfcutil::widgets::EntityEditWidget axisChange_;
    mfcutil::widgets::EntityEditWidget tiltAngle_;
    mfcutil::widgets::EntityEditWidget tiltDeviation_;
    mfcutil::widgets::EntityEditWidget fanDistance_;
    mfcutil::widgets::EntityEditWidget projection_;
    mfcutil::widgets::EditWidget assemblyName_;
    mfcutil::widgets::SortedIntComboWidget mode_;
    mfcutil::widgets::CheckWidget tilt4Axis_;
    mfcutil::widgets::CheckWidget ignoreTrimmed_;
    mfcutil::widgets::CheckWidget preserveTilt_;
    mfcutil::widgets::ButtonWidget newHolder_;
    mfcutil::widgets::ButtonWidget newLibrary_;
    mfcutil::widgets::ButtonWidget openLibrary_;
    mfcutil::widgets::ButtonWidget saveLibrary_;
    ToolOpenGLWidget preview_;
};
