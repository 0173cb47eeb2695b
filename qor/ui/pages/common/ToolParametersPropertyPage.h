#pragma once
// The "Tool" page of the parameters sheet: which of the host's tools the
// operation uses. The host's tools of the active machine group show as
// pictures in a list; choosing one makes it the operation's tool. The page
// creates, duplicates, edits and removes host tools, takes tools from the
// add-in's tool library, shows the chosen tool's geometry (read-only) with a
// preview, and edits what belongs to the operation's use of the tool: its
// number and offsets, spindle speed, feedrates, capabilities, spindle
// direction, coolant and the forced tool change.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/OrdinalEditWidget.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "platform/ui/controls/ImageListObject.h"
#include "platform/ui/controls/ListCtrl.h"
#include "qor/mastercam/Tool.h"
#include "qor/tools/ToolSpecification.h"
#include "qor/ui/pages/common/PagePreview.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/tools/ToolOpenGLWidget.h"

// "#3 - 10mm" and the tool type's name on a second line: a tool list item.
std::u16string toolListItemText(const ToolSpecification& tool);
// One line on a tool: number, sizes, type and product id.
std::u16string toolSummaryText(const ToolSpecification& tool);
// The picture of the type in the tool list's image list.
int32_t toolImageIndex(int32_t type);
// Whether tool a comes before tool b in the tool list: by number, then
// diameter and corner radius (in a's unit), then taper angle.
bool toolListOrder(const ToolSpecification& a, const ToolSpecification& b);

class ToolParametersPropertyPage final : public ParametersPropertyPage {
    DECLARE_DYNCREATE(ToolParametersPropertyPage)

public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.tool-page";
    static constexpr uint32_t TOOL_PICTURES = 106;
    static constexpr int32_t TOOL_LIST = 1021;
    static constexpr int32_t NEW_TOOL = 1423;
    static constexpr int32_t COOLANT = 1465;
    static constexpr int32_t FORCE_TOOL_CHANGE = 1747;
    static constexpr int32_t PREVIEW = 1350;
    static constexpr int32_t NUMBER = 1001;
    static constexpr int32_t NUMBER_SPIN = 1002;
    static constexpr int32_t DIAMETER_OFFSET = 1004;
    static constexpr int32_t DIAMETER_OFFSET_SPIN = 1023;
    static constexpr int32_t LENGTH_OFFSET = 1006;
    static constexpr int32_t LENGTH_OFFSET_SPIN = 1024;
    static constexpr int32_t UNIT = 1040;
    static constexpr int32_t MATERIAL = 1042;
    static constexpr int32_t DIAMETER = 1015;
    static constexpr int32_t DIAMETER_SPIN = 1039;
    static constexpr int32_t CORNER_RADIUS = 1014;
    static constexpr int32_t CORNER_RADIUS_SPIN = 1033;
    static constexpr int32_t TAPER_ANGLE = 1005;
    static constexpr int32_t TAPER_ANGLE_SPIN = 1030;
    static constexpr int32_t BODY_LENGTH = 1009;
    static constexpr int32_t BODY_LENGTH_SPIN = 1037;
    static constexpr int32_t SHOULDER_LENGTH = 1013;
    static constexpr int32_t SHOULDER_LENGTH_SPIN = 1034;
    static constexpr int32_t FLUTE_LENGTH = 1011;
    static constexpr int32_t FLUTE_LENGTH_SPIN = 1035;
    static constexpr int32_t SHANK_DIAMETER = 1378;
    static constexpr int32_t SHANK_DIAMETER_SPIN = 1379;
    static constexpr int32_t DESCRIPTION = 1003;
    static constexpr int32_t SPINDLE_SPEED = 1374;
    static constexpr int32_t SPINDLE_SPEED_SPIN = 1375;
    static constexpr int32_t CUTTING_FEEDRATE = 1381;
    static constexpr int32_t CUTTING_FEEDRATE_SPIN = 1382;
    static constexpr int32_t PLUNGE_FEEDRATE = 1384;
    static constexpr int32_t PLUNGE_FEEDRATE_SPIN = 1385;
    static constexpr int32_t RETRACTION_FEEDRATE = 1387;
    static constexpr int32_t RETRACTION_FEEDRATE_SPIN = 1388;

    // The tool list's menu.
    static constexpr uint32_t MENU_EDIT_TOOL = 16662;
    static constexpr uint32_t MENU_DUPLICATE_TOOL = 16663;
    static constexpr uint32_t MENU_NEW_TOOL = 16665;
    static constexpr uint32_t MENU_HOST_LIBRARY = 16666;
    static constexpr uint32_t MENU_TOOL_LIBRARY = 16667;
    static constexpr uint32_t MENU_TOOL_MANAGER = 16668;
    // The page's menu in front of the defaults commands (5 to 11).
    static constexpr uint32_t MENU_ROUGHING = 1;
    static constexpr uint32_t MENU_FINISHING = 2;
    static constexpr uint32_t MENU_COUNTER_CLOCKWISE = 3;
    static constexpr uint32_t MENU_CLOCKWISE = 4;
    // The preview's menu.
    static constexpr uint32_t MENU_HIGHLIGHT = 3;
    static constexpr uint32_t MENU_SHOW_HOLDER = 4;

    ToolParametersPropertyPage();

    PageClass getPageClass() const override { return PageClass::TOOL; }
    // Throws NullPointerException without a sheet.
    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateMessage(platform::ui::Message& message) override;
    // Nothing without a window.
    void updateControls() override;
    void localize() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) override;

    // The working tool in the fields.
    void loadControls();
    // The editable fields into the working tool.
    void commitFields();
    void refreshPreview();
    // Whether every numeric field evaluates.
    bool areFieldsValid() const;
    // A slot other than 0 whose tool may be used (not a block drill, radius
    // mill or counter bore).
    bool isToolValid() const;
    static bool isSupportedToolType(int32_t type);
    // The corner radius the tool's type allows for the entry (unchanged for
    // types without a rule).
    static double limitCornerRadius(const ToolSpecification& tool, double entry);

    // The tool list.
    uint32_t getSelectedSlot() const { return selectedSlot_; }
    void setToolSlot(uint32_t slot);
    void fillToolList(bool takeSelection);
    void selectToolBySlot(uint32_t slot);
    void takeSelectedTool(bool force);
    void removeTool(int32_t item);
    void refreshToolItem(int32_t item);
    void showToolListMenu();
    bool runToolListCommand(uint32_t command);

    // Creating tools.
    void createNewTool();
    // The built-in default tool in the unit (0 inches).
    static ToolSpecification builtInDefaultTool(int32_t unit);
    bool createToolFromLibrary(const ToolSpecification& source);
    // The same against the host's tools as read (slot and tool each).
    bool createToolFromLibrary(const ToolSpecification& source, const std::vector<Tool>& hostTools);
    bool createToolFromLibraryAt(uint32_t index);
    // The add-in's tool library dialog in selection mode: its chosen tool
    // becomes the operation's; false when none was chosen or made.
    bool chooseFromToolLibrary();

    void showPreviewMenu();

    const ToolOpenGLWidget& getPreview() const { return preview_; }
    bool isShowingHolder() const { return previewSettings_.showHolder; }
    bool isHighlighting() const { return previewSettings_.highlight; }

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void onForceToolChangeClicked();
    void onNewToolClicked();
    void onCoolantClicked();
    void onKillFocusNumber();
    void onKillFocusCommon();
    void onKillFocusSpindleSpeed();
    void onKillFocusCuttingFeedrate();
    void onKillFocusPlungeFeedrate();
    void onKillFocusRetractionFeedrate();
    void onFieldFocus(uint32_t id);
    void onToolListItemChanged(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onToolListKeyDown(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onToolListDoubleClick(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void onToolListRightClick(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    // The page's menu: capabilities and spindle rotation in front of the defaults.
    void addLeadingMenuItems(platform::ui::MenuHandle menu) override;
    bool runLeadingMenuCommand(uint32_t command) override;
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // Offsets from the number where the machine's control wants them.
    static void offsetsFromNumber(ToolSpecification& tool);
    void showOffsets();
    void storeFeedrate(mfcutil::widgets::EntityEditWidget& field, double& value);

    uint32_t selectedSlot_ = 0;
    bool solid_ = true;
    PreviewSettings previewSettings_;
    int32_t focusedPart_ = 0;
    platform::ui::CImageList toolPictures_;

    mfcutil::widgets::SortedIntComboWidget material_;
    platform::ui::CListCtrl toolList_;
    mfcutil::widgets::ButtonWidget newTool_;
    mfcutil::widgets::ButtonWidget coolant_;
    mfcutil::widgets::SpinWidget fluteLengthSpin_;
    mfcutil::widgets::SpinWidget diameterOffsetSpin_;
    mfcutil::widgets::SpinWidget cuttingFeedrateSpin_;
    mfcutil::widgets::SpinWidget taperAngleSpin_;
    mfcutil::widgets::SpinWidget spindleSpeedSpin_;
    mfcutil::widgets::SpinWidget shoulderLengthSpin_;
    mfcutil::widgets::SpinWidget retractionFeedrateSpin_;
    mfcutil::widgets::SpinWidget plungeFeedrateSpin_;
    mfcutil::widgets::SpinWidget numberSpin_;
    mfcutil::widgets::SpinWidget lengthOffsetSpin_;
    mfcutil::widgets::SpinWidget diameterSpin_;
    mfcutil::widgets::SpinWidget cornerRadiusSpin_;
    mfcutil::widgets::SpinWidget bodyLengthSpin_;
    mfcutil::widgets::SpinWidget shankDiameterSpin_;
    mfcutil::widgets::SortedIntComboWidget unit_;
    mfcutil::widgets::OrdinalEditWidget number_;
    mfcutil::widgets::OrdinalEditWidget diameterOffset_;
    mfcutil::widgets::OrdinalEditWidget lengthOffset_;
    mfcutil::widgets::EntityEditWidget taperAngle_;
    mfcutil::widgets::OrdinalEditWidget spindleSpeed_;
    mfcutil::widgets::EntityEditWidget shoulderLength_;
    mfcutil::widgets::EntityEditWidget retractionFeedrate_;
    mfcutil::widgets::EntityEditWidget plungeFeedrate_;
    mfcutil::widgets::EntityEditWidget fluteLength_;
    mfcutil::widgets::EntityEditWidget diameter_;
    mfcutil::widgets::EntityEditWidget cuttingFeedrate_;
    mfcutil::widgets::EntityEditWidget cornerRadius_;
    mfcutil::widgets::EditWidget description_;
    mfcutil::widgets::EntityEditWidget bodyLength_;
    mfcutil::widgets::EntityEditWidget shankDiameter_;
    mfcutil::widgets::CheckWidget forceToolChange_;
    ToolOpenGLWidget preview_;
    // The tool the preview draws.
    ToolSpecification previewTool_;
};
