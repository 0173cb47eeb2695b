#pragma once
// The "Operation" page of the parameters sheet: the fields kept for the host's
// operation rather than the strategy. On the left its title and comment, and
// the program numbers and NCI path the template keeps hidden; on the right its
// tool view and working coordinate system (WCS): the WCS origin in world
// coordinates, the tool view origin relative to the WCS, and both planes,
// chosen from the standard views, the host's plane dialog or picked in the
// graphics. The construction view is not shown but counts in the enabling.
// Everything goes into the sheet's working set; the host's record sees it only
// after the sheet's OK.

#include <cstdint>
#include <optional>
#include <string>

#include "geometry/Vector3D.h"
#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/OrdinalEditWidget.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"

class OperationPropertyPage final : public ParametersPropertyPage {
    DECLARE_DYNCREATE(OperationPropertyPage)

public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.operation-page";
    static constexpr int32_t TITLE = 1023;
    static constexpr int32_t COMMENT = 1003;
    static constexpr int32_t PROGRAM_NUMBER = 1045;
    static constexpr int32_t PROGRAM_NUMBER_SPIN = 1046;
    static constexpr int32_t SEQUENCE_START = 1047;
    static constexpr int32_t SEQUENCE_START_SPIN = 1048;
    static constexpr int32_t SEQUENCE_INCREMENT = 1049;
    static constexpr int32_t SEQUENCE_INCREMENT_SPIN = 1050;
    static constexpr int32_t BATCH = 1033;
    static constexpr int32_t NCI_PATH = 1361;
    static constexpr int32_t NCI_BROWSE = 1362;
    static constexpr int32_t TOOL_X = 1051;
    static constexpr int32_t TOOL_X_SPIN = 1052;
    static constexpr int32_t TOOL_Y = 1053;
    static constexpr int32_t TOOL_Y_SPIN = 1054;
    static constexpr int32_t TOOL_Z = 1055;
    static constexpr int32_t TOOL_Z_SPIN = 1057;
    static constexpr int32_t TOOL_PLANE = 1058;
    static constexpr int32_t WCS_X = 1066;
    static constexpr int32_t WCS_X_SPIN = 1067;
    static constexpr int32_t WCS_Y = 1068;
    static constexpr int32_t WCS_Y_SPIN = 1069;
    static constexpr int32_t WCS_Z = 1070;
    static constexpr int32_t WCS_Z_SPIN = 1071;
    static constexpr int32_t WCS_PLANE = 1072;
    static constexpr int32_t SELECT_WCS_ORIGIN = 1285;
    static constexpr int32_t SELECT_TOOL_ORIGIN = 1027;
    static constexpr int32_t SELECT_PLANES = 1026;
    // The standard view menu of both plane fields: top (1) to axonometric (8).
    static constexpr uint32_t VIEW_MENU_FIRST = 16932;
    static constexpr int32_t RECENT_NCI_FILES = 9;

    OperationPropertyPage();

    PageClass getPageClass() const override { return PageClass::OPERATION; }
    // Throws NullPointerException without a sheet.
    bool OnInitDialog() override;
    // Nothing without a window; throws NullPointerException without a working set.
    void updateControls() override;
    // The texts, then a refresh.
    void localize() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) override;

    // A world point in the coordinates of the set's WCS.
    static Vector3D toWorkCoordinates(const Parameters& parameters, const Vector3D& world);
    // A point in the coordinates of the set's WCS back in the world.
    static Vector3D toWorldCoordinates(const Parameters& parameters, const Vector3D& work);

    // The host's plane dialog over the three views; its answer replaces them
    // only when the user confirms it.
    void onSelectPlanes();
    // The NCI file dialog; the chosen path goes into the field, the working
    // set takes it when the field is left.
    void onBrowseNciFile();

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void onKillFocusTitle();
    void onKillFocusComment();
    void onKillFocusNciPath();
    void onKillFocusProgramNumber();
    void onKillFocusSequenceStart();
    void onKillFocusSequenceIncrement();
    void onKillFocusToolOrigin();
    void onKillFocusWcsX();
    void onKillFocusWcsY();
    void onKillFocusWcsZ();
    void onSelectWcsOrigin();
    void onSelectToolViewOrigin();
    void onToolPlaneMenu(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onWcsPlaneMenu(platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    void updateWcsControls();
    void updateToolViewControls();
    void applyToolViewOrigin();
    void applyWcsCoordinate(int axis, mfcutil::widgets::EntityEditWidget& field);
    // The standard view chosen in the field's menu; 0 when it is dismissed.
    uint32_t trackViewMenu(mfcutil::widgets::EditWidget& field);
    void showOrigin(mfcutil::widgets::EntityEditWidget* const (&fields)[3],
                    mfcutil::widgets::SpinWidget* const (&spins)[3], const Vector3D& origin, bool editable);

    mfcutil::widgets::SpinWidget sequenceStartSpin_;
    mfcutil::widgets::SpinWidget sequenceIncrementSpin_;
    mfcutil::widgets::SpinWidget programNumberSpin_;
    mfcutil::widgets::OrdinalEditWidget programNumber_;
    mfcutil::widgets::OrdinalEditWidget sequenceIncrement_;
    mfcutil::widgets::OrdinalEditWidget sequenceStart_;
    mfcutil::widgets::EditWidget title_;
    mfcutil::widgets::EditWidget comment_;
    mfcutil::widgets::EntityEditWidget toolX_;
    mfcutil::widgets::SpinWidget toolXSpin_;
    mfcutil::widgets::EntityEditWidget toolY_;
    mfcutil::widgets::SpinWidget toolYSpin_;
    mfcutil::widgets::EntityEditWidget toolZ_;
    mfcutil::widgets::SpinWidget toolZSpin_;
    mfcutil::widgets::ContextMenuEditWidget toolPlane_;
    mfcutil::widgets::EntityEditWidget wcsX_;
    mfcutil::widgets::SpinWidget wcsXSpin_;
    mfcutil::widgets::EntityEditWidget wcsY_;
    mfcutil::widgets::SpinWidget wcsYSpin_;
    mfcutil::widgets::EntityEditWidget wcsZ_;
    mfcutil::widgets::SpinWidget wcsZSpin_;
    mfcutil::widgets::ContextMenuEditWidget wcsPlane_;
    mfcutil::widgets::ButtonWidget selectWcsOrigin_;
    mfcutil::widgets::ButtonWidget selectToolOrigin_;
    mfcutil::widgets::ButtonWidget selectPlanes_;
    mfcutil::widgets::EditWidget nciPath_;
    mfcutil::widgets::EllipsisButtonWidget nciBrowse_;
    // Whether the work, tool and construction views count as set.
    bool workViewSet_ = false;
    bool toolViewSet_ = false;
    bool constructionViewSet_ = false;
    // Above 0 while the page writes its own origin fields.
    int32_t updateDepth_ = 0;
};
