/*
 * Edits one tool through a dialog and, where the option allows, draws it in a view beside the
 * fields. Values flow in a loop: updateControls copies `tool` into the controls, and the handlers
 * for a lost focus, click or new selection write a control's value back at once, so `tool` changes
 * while the dialog is open and not on OK. The holder is a list of sections edited through
 * activeSection, sectionLength and sectionDiameter, which have to agree with the active section.
 * Changes to the shape end in refreshView, which passes the geometry to the view. OnInitDialog has
 * to attach the controls before applyTexts and updateControls can fill them.
 */
#include "qor/ui/tools/ToolDialog.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/ContextMenu.h"
#include "mfcutil/widgets/TgaButtonImages.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/dialogs/PropertySheet.h"
#include "platform/ui/gdi/Paint.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"
#include "qor/tools/ToolTypeText.h"

namespace ui = platform::ui;
using mfcutil::widgets::ApplicationDialog;
using mfcutil::widgets::FloatEditWidget;

namespace {

// Controls of the template.
enum ToolDialogControl : int32_t {
    // These numbers tie the code to the dialog template, so one cannot be changed without the
    // other: applyTexts would skip the label, and DoDataExchange would find no control to attach.
    ID_NUMBER = 1001,
    ID_NUMBER_SPIN = 1002,
    ID_MISSING_DESCRIPTION = 1003,  // not in the template; leaving it writes the description
    ID_DIAMETER_OFFSET = 1004,
    ID_TAPER_ANGLE = 1005,
    ID_LENGTH_OFFSET = 1006,
    ID_SECTION_LENGTH = 1008,
    ID_BODY_LENGTH = 1009,
    ID_SECTION_DIAMETER = 1010,
    ID_FLUTE_LENGTH = 1011,
    ID_MANUFACTURER = 1012,
    ID_SHOULDER_LENGTH = 1013,
    ID_CORNER_RADIUS = 1014,
    ID_DIAMETER = 1015,
    ID_NUMBER_OF_FLUTES = 1016,
    ID_TIP_DIAMETER = 1017,
    ID_PRODUCT_ID = 1020,
    ID_DIAMETER_OFFSET_SPIN = 1023,
    ID_LENGTH_OFFSET_SPIN = 1024,
    ID_SECTION_LENGTH_SPIN = 1027,
    ID_SECTION_DIAMETER_SPIN = 1029,
    ID_TAPER_ANGLE_SPIN = 1030,
    ID_NUMBER_OF_FLUTES_SPIN = 1031,
    ID_CORNER_RADIUS_SPIN = 1033,
    ID_SHOULDER_LENGTH_SPIN = 1034,
    ID_FLUTE_LENGTH_SPIN = 1035,
    ID_BODY_LENGTH_SPIN = 1037,
    ID_DIAMETER_SPIN = 1039,
    ID_UNIT = 1040,
    ID_COOLANT = 1041,
    ID_MATERIAL = 1042,
    ID_TIP_DIAMETER_SPIN = 1043,
    ID_SECTION = 1045,
    ID_RADIAL_STEP = 1248,
    ID_RADIAL_STEP_SPIN = 1249,
    ID_AXIAL_STEP = 1251,
    ID_AXIAL_STEP_SPIN = 1252,
    // ID_VIEW and ID_SECTION_TOOLBAR mark places in the template: OnInitDialog reads their
    // rectangles and creates the view and the section toolbar there, under the same ids.
    ID_VIEW = 1350,
    ID_SECTION_TOOLBAR = 1351,
    ID_CLOCKWISE = 1364,
    ID_COUNTERCLOCKWISE = 1365,
    ID_FINISHING = 1366,
    ID_ROUGHING = 1367,
    ID_TYPE = 1368,
    ID_SPINDLE_RPM = 1374,
    ID_SPINDLE_RPM_SPIN = 1375,
    ID_ARBOR_DIAMETER = 1378,
    ID_ARBOR_DIAMETER_SPIN = 1379,
    ID_CUTTING_FEEDRATE = 1381,
    ID_CUTTING_FEEDRATE_SPIN = 1382,
    ID_PLUNGE_FEEDRATE = 1384,
    ID_PLUNGE_FEEDRATE_SPIN = 1385,
    ID_RETRACTION_FEEDRATE = 1387,
    ID_RETRACTION_FEEDRATE_SPIN = 1388,
    ID_DESCRIPTION = 1389,
    ID_MINIMUM_DIAMETER = 1740,
    ID_MINIMUM_DIAMETER_SPIN = 1741,
};

// The context menu of the view.
constexpr uint32_t kHighlightCommand = 3;
constexpr uint32_t kShowHolderCommand = 4;
// The upper limit not only of lengths but also of the spindle speed and the feedrates, and the
// starting limit of the spins. updateControls later narrows the spin of the taper angle.
constexpr double kLengthMaximum = 1000000;
// The radial step is a percentage, so its field ends at 100: acceptedValue takes 100 itself and
// refuses 100.5.
constexpr double kRadialStepMaximum = 100;

// An ampersand marks the access key of a label. When two controls claim the same key, applyTexts
// can report it, if the option for that is on.
const Message TOOL_CAPTION = "Tool";
const Message TYPE_LABEL = "T&ype";
const Message UNIT_LABEL = "&Unit";
const Message MATERIAL_LABEL = "Material";
const Message COOLANT_LABEL = "C&oolant";
const Message DESCRIPTION_LABEL = "Description";
const Message MANUFACTURER_LABEL = "Manufacturer";
const Message PRODUCT_ID_LABEL = "Product id";
const Message DIAMETER_LABEL = "&Diameter";
const Message CORNER_RADIUS_LABEL = "&Corner radius";
const Message TAPER_ANGLE_LABEL = "&Taper angle";
const Message NUMBER_OF_FLUTES_LABEL = "Numb&er of flutes";
const Message BODY_LENGTH_LABEL = "&Body length";
const Message ARBOR_DIAMETER_LABEL = "&Arbor diameter";
const Message SHOULDER_LENGTH_LABEL = "&Shoulder length";
const Message FLUTE_LENGTH_LABEL = "&Flute length";
const Message LEVEL_LABEL = "Le&vel";
const Message SECTION_LENGTH_LABEL = "Len&gth";
const Message SECTION_DIAMETER_LABEL = "Diameter";
const Message SPINDLE_RPM_LABEL = "Spindle &RPM";
const Message CLOCKWISE_TEXT = "Clockwise";
const Message COUNTERCLOCKWISE_TEXT = "Counterclockwise";
const Message CUTTING_FEEDRATE_LABEL = "Cutting feedrate";
const Message PLUNGE_FEEDRATE_LABEL = "&Plunge feedrate";
const Message RETRACTION_FEEDRATE_LABEL = "&Retraction feedrate";
const Message NUMBER_LABEL = "&Number";
const Message DIAMETER_OFFSET_LABEL = "D&iameter offset";
const Message LENGTH_OFFSET_LABEL = "&Length offset";
const Message FINISHING_TEXT = "Finishing";
const Message ROUGHING_TEXT = "Roughing";
const Message MINIMUM_DIAMETER_LABEL = "Minimum diameter";
// The percent sign is doubled because applyTexts passes the labels through formatMessage, where a
// single one opens a placeholder such as the %1 of SECTION_ITEM.
const Message RADIAL_STEP_LABEL = "Maximum radial step (%%)";
const Message AXIAL_STEP_LABEL = "Maximum axial step";
const Message OK_TEXT = "Ok";
const Message CANCEL_TEXT = "Cancel";
const Message BODY_GROUP = "Body";
const Message HOLDER_GROUP = "Holder";
const Message MOTION_GROUP = "Motion";
const Message ASSOCIATIVE_GROUP = "Associative";
const Message CAPABILITIES_GROUP = "Capabilities";
const Message INCHES = "Inches";
const Message MILLIMETERS = "Millimeters";
const Message MATERIAL_UNSPECIFIED = "unspecified";
const Message MATERIAL_HSS = "high-speed steel";
const Message MATERIAL_TI_COATED = "ti coated";
const Message MATERIAL_CARBIDE = "carbide";
const Message MATERIAL_CERAMICS = "ceramics";
const Message COOLANT_DISABLED = "Disabled";
const Message COOLANT_FLOOD = "Flood";
const Message COOLANT_MIST = "Mist";
const Message COOLANT_TOOL = "Tool";
const Message DRILL_PREFIX = "DRILL";
const Message MILL_PREFIX = "MILL";
const Message MULTIHEAD_PREFIX = "MULTIHEAD";
const Message NO_SECTION = "none";
// fillSectionList fills this with the level counted from 1, then the diameter, then the length.
// The sections themselves are built the other way round, length before diameter.
const Message SECTION_ITEM = "Section %1 - %2/%3";
const Message HIGHLIGHT_ITEM = "High&light";
const Message SHOW_HOLDER_ITEM = "Show &Holder";

const Message TIP_MOVE_UP = "Move the active holder section one level up.";
const Message TIP_MOVE_DOWN = "Move the active holder section one level down.";
const Message TIP_REMOVE = "Remove the active holder section.";
const Message TIP_ADD = "Add new holder section to the top.";
const Message TIP_NUMBER = "The number used to select the tool on the CNC machine.";
const Message TIP_DIAMETER_OFFSET = "The index of the diameter offset.";
const Message TIP_TAPER_ANGLE = "The taper angle in degrees (only defined for some tool types).";
const Message TIP_LENGTH_OFFSET = "The index of the length offset.";
const Message TIP_SECTION_LENGTH = "The length of the holder section.";
const Message TIP_BODY_LENGTH = "The length of the body.";
const Message TIP_SECTION_DIAMETER = "The diameter of the holder section.";
const Message TIP_FLUTE_LENGTH = "The length of the flute.";
const Message TIP_MANUFACTURER = "The manufacturer of the tool.";
const Message TIP_SHOULDER_LENGTH = "The shoulder length.";
const Message TIP_CORNER_RADIUS = "The corner radius of the cutter (only defined for some tool types).";
const Message TIP_DIAMETER = "The diameter of the cutter.";
const Message TIP_NUMBER_OF_FLUTES = "The number of flutes.";
const Message TIP_PRODUCT_ID = "The product id of the tool.";
const Message TIP_UNIT = "The unit of the tool lengths.";
const Message TIP_COOLANT = "The coolant.";
const Message TIP_MATERIAL = "The material of the tool.";
const Message TIP_SECTION = "The active holder section.";
const Message TIP_RADIAL_STEP = "The maximum radial (in tool xy-plane) step in percentage.";
const Message TIP_AXIAL_STEP = "The maximum axial (along tool z-axis) step.";
const Message TIP_CLOCKWISE = "Sets the spindle rotation to clockwise.";
const Message TIP_COUNTERCLOCKWISE = "Sets the spindle rotation to counterclockwise.";
const Message TIP_FINISHING = "The tool is intended for finishing.";
const Message TIP_ROUGHING = "The tool is intended for roughing.";
const Message TIP_TYPE = "The type of the tool.";
const Message TIP_SPINDLE_RPM = "The spindle RPM (rotations per minute).";
const Message TIP_ARBOR_DIAMETER = "The arbor diameter.";
const Message TIP_CUTTING_FEEDRATE = "The cutting feedrate.";
const Message TIP_PLUNGE_FEEDRATE = "The plunge feedrate.";
const Message TIP_RETRACTION_FEEDRATE = "The retraction feedrate.";
const Message TIP_DESCRIPTION = "The description of the tool.";
const Message TIP_MINIMUM_DIAMETER = "The minimum diameter.";

// The option values under the dialog's registry key.
constexpr char16_t kHighlightValue[] = u"highlight tool section";
// showViewMenu writes both values as 0 or 1 and the constructor reads them as booleans. Under a
// new name the stored choice would no longer be found.
constexpr char16_t kShowHolderValue[] = u"show holder";

// The text is held by address, so the Message has to outlive the table. The constants above do,
// being at namespace scope.
struct ToolDialogLabel {
    int32_t id;
    const Message* text;
};

// The bare numbers are labels and group boxes that the code does nothing with but set their text.
// Radio buttons and check boxes carry their own text and so stand under their control ids. An
// entry whose control the template lacks is skipped.
const ToolDialogLabel kToolDialogLabels[] = {
    {1246, &TYPE_LABEL},
    {1079, &UNIT_LABEL},
    {1094, &MATERIAL_LABEL},
    {1086, &COOLANT_LABEL},
    {1369, &DESCRIPTION_LABEL},
    {1097, &MANUFACTURER_LABEL},
    {1098, &PRODUCT_ID_LABEL},
    {1080, &DIAMETER_LABEL},
    {1081, &CORNER_RADIUS_LABEL},
    {1082, &TAPER_ANGLE_LABEL},
    {1090, &NUMBER_OF_FLUTES_LABEL},
    {1083, &BODY_LENGTH_LABEL},
    {1377, &ARBOR_DIAMETER_LABEL},
    {1084, &SHOULDER_LENGTH_LABEL},
    {1085, &FLUTE_LENGTH_LABEL},
    {1400, &LEVEL_LABEL},
    {1089, &SECTION_LENGTH_LABEL},
    {1088, &SECTION_DIAMETER_LABEL},
    {1373, &SPINDLE_RPM_LABEL},
    {ID_CLOCKWISE, &CLOCKWISE_TEXT},
    {ID_COUNTERCLOCKWISE, &COUNTERCLOCKWISE_TEXT},
    {1380, &CUTTING_FEEDRATE_LABEL},
    {1383, &PLUNGE_FEEDRATE_LABEL},
    {1386, &RETRACTION_FEEDRATE_LABEL},
    {1076, &NUMBER_LABEL},
    {1077, &DIAMETER_OFFSET_LABEL},
    {1078, &LENGTH_OFFSET_LABEL},
    {ID_FINISHING, &FINISHING_TEXT},
    {ID_ROUGHING, &ROUGHING_TEXT},
    {1243, &MINIMUM_DIAMETER_LABEL},
    {1247, &RADIAL_STEP_LABEL},
    {1250, &AXIAL_STEP_LABEL},
    {ui::IDOK, &OK_TEXT},
    {ui::IDCANCEL, &CANCEL_TEXT},
    {1370, &BODY_GROUP},
    {1101, &HOLDER_GROUP},
    {1099, &MOTION_GROUP},
    {1102, &ASSOCIATIVE_GROUP},
    {1100, &CAPABILITIES_GROUP},
};

// One text serves up to two controls, so that a field and its spin give the same tip.
struct ToolDialogTip {
    int32_t first;
    int32_t second;  // the field's spin or label, or 0
    const Message* text;
};

// getToolTipText searches this from the top and takes the first match. The toolbar buttons are
// entered by their command ids, because a toolbar asks for a tip by command.
const ToolDialogTip kToolDialogTips[] = {
    {ToolDialog::MOVE_SECTION_UP, 0, &TIP_MOVE_UP},
    {ToolDialog::MOVE_SECTION_DOWN, 0, &TIP_MOVE_DOWN},
    {ToolDialog::REMOVE_SECTION, 0, &TIP_REMOVE},
    {ToolDialog::ADD_SECTION, 0, &TIP_ADD},
    {ID_NUMBER, ID_NUMBER_SPIN, &TIP_NUMBER},
    {ID_DIAMETER_OFFSET, ID_DIAMETER_OFFSET_SPIN, &TIP_DIAMETER_OFFSET},
    {ID_TAPER_ANGLE, ID_TAPER_ANGLE_SPIN, &TIP_TAPER_ANGLE},
    {ID_LENGTH_OFFSET, ID_LENGTH_OFFSET_SPIN, &TIP_LENGTH_OFFSET},
    {ID_SECTION_LENGTH, ID_SECTION_LENGTH_SPIN, &TIP_SECTION_LENGTH},
    {ID_BODY_LENGTH, ID_BODY_LENGTH_SPIN, &TIP_BODY_LENGTH},
    {ID_SECTION_DIAMETER, ID_SECTION_DIAMETER_SPIN, &TIP_SECTION_DIAMETER},
    {ID_FLUTE_LENGTH, ID_FLUTE_LENGTH_SPIN, &TIP_FLUTE_LENGTH},
    {ID_MANUFACTURER, 0, &TIP_MANUFACTURER},
    {ID_SHOULDER_LENGTH, ID_SHOULDER_LENGTH_SPIN, &TIP_SHOULDER_LENGTH},
    {ID_CORNER_RADIUS, ID_CORNER_RADIUS_SPIN, &TIP_CORNER_RADIUS},
    {ID_DIAMETER, ID_DIAMETER_SPIN, &TIP_DIAMETER},
    {ID_NUMBER_OF_FLUTES, ID_NUMBER_OF_FLUTES_SPIN, &TIP_NUMBER_OF_FLUTES},
    {ID_PRODUCT_ID, 0, &TIP_PRODUCT_ID},
    {ID_UNIT, 0, &TIP_UNIT},
    {ID_COOLANT, 0, &TIP_COOLANT},
    {ID_MATERIAL, 0, &TIP_MATERIAL},
    {ID_SECTION, 0, &TIP_SECTION},
    {ID_RADIAL_STEP, ID_RADIAL_STEP_SPIN, &TIP_RADIAL_STEP},
    {ID_AXIAL_STEP, ID_AXIAL_STEP_SPIN, &TIP_AXIAL_STEP},
    {ID_CLOCKWISE, 0, &TIP_CLOCKWISE},
    {ID_COUNTERCLOCKWISE, 0, &TIP_COUNTERCLOCKWISE},
    {ID_FINISHING, 0, &TIP_FINISHING},
    {ID_ROUGHING, 0, &TIP_ROUGHING},
    {ID_TYPE, 0, &TIP_TYPE},
    {ID_SPINDLE_RPM, ID_SPINDLE_RPM_SPIN, &TIP_SPINDLE_RPM},
    {ID_ARBOR_DIAMETER, ID_ARBOR_DIAMETER_SPIN, &TIP_ARBOR_DIAMETER},
    {ID_CUTTING_FEEDRATE, ID_CUTTING_FEEDRATE_SPIN, &TIP_CUTTING_FEEDRATE},
    {ID_PLUNGE_FEEDRATE, ID_PLUNGE_FEEDRATE_SPIN, &TIP_PLUNGE_FEEDRATE},
    {ID_RETRACTION_FEEDRATE, ID_RETRACTION_FEEDRATE_SPIN, &TIP_RETRACTION_FEEDRATE},
    {ID_DESCRIPTION, 0, &TIP_DESCRIPTION},
    {ID_MINIMUM_DIAMETER, ID_MINIMUM_DIAMETER_SPIN, &TIP_MINIMUM_DIAMETER},
};

// The spins in the order of ToolDialog::spins.
constexpr int32_t kToolDialogSpins[21] = {
    ID_DIAMETER_SPIN,        ID_CORNER_RADIUS_SPIN,       ID_TAPER_ANGLE_SPIN,     ID_NUMBER_OF_FLUTES_SPIN,
    ID_BODY_LENGTH_SPIN,     ID_ARBOR_DIAMETER_SPIN,      ID_SHOULDER_LENGTH_SPIN, ID_FLUTE_LENGTH_SPIN,
    ID_SECTION_LENGTH_SPIN,  ID_SECTION_DIAMETER_SPIN,    ID_SPINDLE_RPM_SPIN,     ID_CUTTING_FEEDRATE_SPIN,
    ID_PLUNGE_FEEDRATE_SPIN, ID_RETRACTION_FEEDRATE_SPIN, ID_NUMBER_SPIN,          ID_DIAMETER_OFFSET_SPIN,
    ID_LENGTH_OFFSET_SPIN,   ID_MINIMUM_DIAMETER_SPIN,    ID_RADIAL_STEP_SPIN,     ID_AXIAL_STEP_SPIN,
    ID_TIP_DIAMETER_SPIN,
};

// The kind of a tool type: 1 milling, 2 drilling, 3 multi-head, 4 and 5 the
// host's further kinds, 0 for the rest.
int32_t toolKind(int32_t type) {
    // The tests are by number, so a new type has to be given a place here as well as in
    // hasPointAngle and in the prefixes chosen by applyTexts.
    if (type >= 1 && type <= 4)
        return 2;
    // Kind 1 is the one updateControls asks for: it turns on the finishing and roughing boxes, the
    // minimum diameter and the two step limits.
    if ((type >= 5 && type <= 14) || type == TOOL_CUSTOM_PROFILE)
        return 1;
    if (type >= 15 && type <= 20)
        return 3;
    if (type >= 22 && type <= 26)
        return 4;
    if (type >= 29 && type <= 31)
        return 5;
    // Besides type 0 this takes in the gaps at 21, 27 and 28 and whatever lies above 31, except
    // the custom profile, which was tested by name.
    return 0;
}

// Drills, centre drills, taps and counter sinks take taper angles up to 180
// degrees but not 0; the other types from 0 to below 90.
bool hasPointAngle(int32_t type) {
    // The list does not follow toolKind: type 4 has kind 2 but is not here, while 15, 16 and 20
    // have kind 3 and are. The answer sets the limits of the taper angle field in updateControls.
    switch (type) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 15:
        case 16:
        case 20:
            return true;
        default:
            return false;
    }
}

// The value the field accepted on leaving it: a number within its range, or none.
std::optional<double> acceptedValue(const FloatEditWidget& field) {
    if (!field.accepted)
        return std::nullopt;
    const std::optional<double> value = field.getValue();
    // A field without a number gives none too. The callers then leave the stored value as it was,
    // so emptying a field does not store a 0.
    if (!value)
        return std::nullopt;
    // Each end has its own inclusive flag. With the limits for point angles, 180 passes and 0
    // gives none; with those for other tapers, 0 passes and 90 gives none. A NaN fails the
    // comparisons and gives none as well.
    const bool aboveMinimum = field.minimumInclusive ? *value >= field.minimum : *value > field.minimum;
    const bool belowMaximum = field.maximumInclusive ? *value <= field.maximum : *value < field.maximum;
    return aboveMinimum && belowMaximum ? value : std::nullopt;
}

// Both ends belong to the range, so 0 can be entered. The taper angle is not set up through this,
// as its limits depend on the tool type.
void setRange(FloatEditWidget& field, double maximum) {
    field.minimum = 0;
    field.maximum = maximum;
    field.minimumInclusive = true;
    field.maximumInclusive = true;
}

// Clamps instead of wrapping: 3000000000 is stored as 2147483647. A plain cast would make it
// negative, and toShownOffset would then show it as 0.
int32_t toSignedOffset(uint32_t value) {
    return static_cast<int32_t>(std::min<uint32_t>(value, std::numeric_limits<int32_t>::max()));
}

// The offset fields are unsigned, so a negative stored offset is shown as 0; a plain cast would
// turn -1 into 4294967295. When the field is left, the 0 it shows is what gets stored.
uint32_t toShownOffset(int32_t value) { return static_cast<uint32_t>(std::max(value, 0)); }

}  // namespace

// A new field needs two entries: EN_KILLFOCUS, without which its value never reaches `tool`, and
// EN_SETFOCUS, which lets onFocus move the highlight. The tooltip entry spans the whole range of
// ids, and getToolTipText sorts them out. The toolbar commands are not in the map; OnCommand takes
// them first.
BEGIN_MESSAGE_MAP(ToolDialog, ApplicationDialog)
ON_NOTIFY_EX_RANGE(platform::ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &ToolDialog::getToolTipText)
ON_BN_CLICKED(ID_CLOCKWISE, &ToolDialog::onClockwise)
ON_BN_CLICKED(ID_COUNTERCLOCKWISE, &ToolDialog::onCounterclockwise)
ON_BN_CLICKED(ID_FINISHING, &ToolDialog::onFinishing)
ON_BN_CLICKED(ID_ROUGHING, &ToolDialog::onRoughing)
ON_CBN_SELCHANGE(ID_COOLANT, &ToolDialog::onCoolantChanged)
ON_CBN_SELCHANGE(ID_SECTION, &ToolDialog::onSectionChanged)
ON_CBN_SELCHANGE(ID_MATERIAL, &ToolDialog::onMaterialChanged)
ON_CBN_SELCHANGE(ID_TYPE, &ToolDialog::onTypeChanged)
ON_CBN_SELCHANGE(ID_UNIT, &ToolDialog::onUnitChanged)
ON_EN_KILLFOCUS(ID_BODY_LENGTH, &ToolDialog::onBodyLengthLeft)
ON_EN_KILLFOCUS(ID_MISSING_DESCRIPTION, &ToolDialog::onDescriptionLeft)
ON_EN_KILLFOCUS(ID_CORNER_RADIUS, &ToolDialog::onCornerRadiusLeft)
ON_EN_KILLFOCUS(ID_DIAMETER, &ToolDialog::onDiameterLeft)
ON_EN_KILLFOCUS(ID_TIP_DIAMETER, &ToolDialog::onTipDiameterLeft)
ON_EN_KILLFOCUS(ID_CUTTING_FEEDRATE, &ToolDialog::onCuttingFeedrateLeft)
ON_EN_KILLFOCUS(ID_DIAMETER_OFFSET, &ToolDialog::onDiameterOffsetLeft)
ON_EN_KILLFOCUS(ID_FLUTE_LENGTH, &ToolDialog::onFluteLengthLeft)
ON_EN_KILLFOCUS(ID_SHOULDER_LENGTH, &ToolDialog::onShoulderLengthLeft)
ON_EN_KILLFOCUS(ID_SECTION_DIAMETER, &ToolDialog::onSectionDiameterLeft)
ON_EN_KILLFOCUS(ID_SECTION_LENGTH, &ToolDialog::onSectionLengthLeft)
ON_EN_KILLFOCUS(ID_LENGTH_OFFSET, &ToolDialog::onLengthOffsetLeft)
ON_EN_KILLFOCUS(ID_MANUFACTURER, &ToolDialog::onManufacturerLeft)
ON_EN_KILLFOCUS(ID_AXIAL_STEP, &ToolDialog::onMaximumAxialStepLeft)
ON_EN_KILLFOCUS(ID_RADIAL_STEP, &ToolDialog::onMaximumRadialStepLeft)
ON_EN_KILLFOCUS(ID_MINIMUM_DIAMETER, &ToolDialog::onMinimumDiameterLeft)
ON_EN_KILLFOCUS(ID_NUMBER, &ToolDialog::onNumberLeft)
ON_EN_KILLFOCUS(ID_NUMBER_OF_FLUTES, &ToolDialog::onNumberOfFlutesLeft)
ON_EN_KILLFOCUS(ID_PLUNGE_FEEDRATE, &ToolDialog::onPlungeFeedrateLeft)
ON_EN_KILLFOCUS(ID_PRODUCT_ID, &ToolDialog::onProductIdLeft)
ON_EN_KILLFOCUS(ID_RETRACTION_FEEDRATE, &ToolDialog::onRetractionFeedrateLeft)
ON_EN_KILLFOCUS(ID_ARBOR_DIAMETER, &ToolDialog::onArborDiameterLeft)
ON_EN_KILLFOCUS(ID_SPINDLE_RPM, &ToolDialog::onSpindleRpmLeft)
ON_EN_KILLFOCUS(ID_TAPER_ANGLE, &ToolDialog::onTaperAngleLeft)
ON_EN_KILLFOCUS(ID_DESCRIPTION, &ToolDialog::onDescriptionLeft)
ON_WM_DESTROY()
ON_CBN_SETFOCUS(ID_MATERIAL, &ToolDialog::onFocus)
ON_CBN_SETFOCUS(ID_UNIT, &ToolDialog::onFocus)
ON_CBN_SETFOCUS(ID_TYPE, &ToolDialog::onFocus)
ON_CBN_SETFOCUS(ID_COOLANT, &ToolDialog::onFocus)
ON_CBN_SETFOCUS(ID_SECTION, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_NUMBER, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_DIAMETER_OFFSET, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_TAPER_ANGLE, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_LENGTH_OFFSET, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_SECTION_LENGTH, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_BODY_LENGTH, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_SECTION_DIAMETER, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_FLUTE_LENGTH, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_MANUFACTURER, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_SHOULDER_LENGTH, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_CORNER_RADIUS, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_DIAMETER, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_NUMBER_OF_FLUTES, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_PRODUCT_ID, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_RADIAL_STEP, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_AXIAL_STEP, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_SPINDLE_RPM, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_ARBOR_DIAMETER, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_CUTTING_FEEDRATE, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_PLUNGE_FEEDRATE, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_RETRACTION_FEEDRATE, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_DESCRIPTION, &ToolDialog::onFocus)
ON_EN_SETFOCUS(ID_MINIMUM_DIAMETER, &ToolDialog::onFocus)
END_MESSAGE_MAP()

ToolDialog::ToolDialog(ui::CWnd* parent) : ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {
    // Has to be set before getRegistryPath is asked for the path. showViewMenu calls it again
    // later, so that it writes to the key read here.
    registrySubPath = u"ui\\tool dialog";
    const std::u16string path = getRegistryPath();
    const RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, path, RegistryKey::kRead, RegistryKey::kDefaultView);
    // Without the key, highlight and showHolder keep their starting values.
    if (!key.isNull()) {
        const Validified<bool> storedHighlight = key.getBoolean(kHighlightValue);
        const Validified<bool> storedShowHolder = key.getBoolean(kShowHolderValue);
        // A value that is missing or cannot be read counts as on, so it takes a stored false to
        // turn an option off.
        highlight = !storedHighlight.isValid() || storedHighlight.getValue();
        showHolder = !storedShowHolder.isValid() || storedShowHolder.getValue();
    }
}

// OnInitDialog creates the image lists and the dialog owns them, since a toolbar does not destroy
// the lists set on it. The null test covers a dialog destroyed before its lists were made.
ToolDialog::~ToolDialog() {
    for (ui::ImageListHandle& list : images_) {
        if (list != nullptr)
            ui::imageListDestroy(list);
        list = nullptr;
    }
}

// Maps the control with the focus to the part of the drawing it describes. Several controls can
// share a zone: diameter, taper angle and shoulder length all give the shoulder. Controls without
// a part of their own, such as the feedrates, give ZONE_NONE.
int32_t ToolDialog::zoneOfControl(int32_t id) {
    switch (id) {
        case ID_DIAMETER:
        case ID_TAPER_ANGLE:
        case ID_SHOULDER_LENGTH:
            return ToolOpenGLWidget::ZONE_SHOULDER;
        case ID_CORNER_RADIUS:
            return ToolOpenGLWidget::ZONE_CORNER;
        case ID_BODY_LENGTH:
            return ToolOpenGLWidget::ZONE_BODY;
        case ID_ARBOR_DIAMETER:
            return ToolOpenGLWidget::ZONE_SHAFT;
        case ID_FLUTE_LENGTH:
            return ToolOpenGLWidget::ZONE_FLUTE;
        case ID_SECTION:
        case ID_SECTION_LENGTH:
        case ID_SECTION_DIAMETER:
            return ToolOpenGLWidget::ZONE_HOLDER_SECTION;
        default:
            return ToolOpenGLWidget::ZONE_NONE;
    }
}

// Attaches the member objects to their controls and moves no values. Those go in through
// updateControls and come out through the handlers of the message map.
void ToolDialog::DoDataExchange(ui::CDataExchange* exchange) {
    ApplicationDialog::DoDataExchange(exchange);
    ui::DDX_Control(exchange, ID_TYPE, typeCombo);
    ui::DDX_Control(exchange, ID_UNIT, unitCombo);
    ui::DDX_Control(exchange, ID_MATERIAL, materialCombo);
    ui::DDX_Control(exchange, ID_COOLANT, coolantCombo);
    ui::DDX_Control(exchange, ID_SECTION, sectionCombo);
    ui::DDX_Control(exchange, ID_DESCRIPTION, descriptionEdit);
    ui::DDX_Control(exchange, ID_MANUFACTURER, manufacturerEdit);
    ui::DDX_Control(exchange, ID_PRODUCT_ID, productIdEdit);
    ui::DDX_Control(exchange, ID_DIAMETER, diameterEdit);
    ui::DDX_Control(exchange, ID_CORNER_RADIUS, cornerRadiusEdit);
    ui::DDX_Control(exchange, ID_TAPER_ANGLE, taperAngleEdit);
    ui::DDX_Control(exchange, ID_NUMBER_OF_FLUTES, numberOfFlutesEdit);
    ui::DDX_Control(exchange, ID_BODY_LENGTH, bodyLengthEdit);
    ui::DDX_Control(exchange, ID_ARBOR_DIAMETER, arborDiameterEdit);
    ui::DDX_Control(exchange, ID_SHOULDER_LENGTH, shoulderLengthEdit);
    ui::DDX_Control(exchange, ID_FLUTE_LENGTH, fluteLengthEdit);
    ui::DDX_Control(exchange, ID_SECTION_LENGTH, sectionLengthEdit);
    ui::DDX_Control(exchange, ID_SECTION_DIAMETER, sectionDiameterEdit);
    ui::DDX_Control(exchange, ID_SPINDLE_RPM, spindleRpmEdit);
    ui::DDX_Control(exchange, ID_CLOCKWISE, clockwiseRadio);
    ui::DDX_Control(exchange, ID_COUNTERCLOCKWISE, counterclockwiseRadio);
    ui::DDX_Control(exchange, ID_CUTTING_FEEDRATE, cuttingFeedrateEdit);
    ui::DDX_Control(exchange, ID_PLUNGE_FEEDRATE, plungeFeedrateEdit);
    ui::DDX_Control(exchange, ID_RETRACTION_FEEDRATE, retractionFeedrateEdit);
    ui::DDX_Control(exchange, ID_NUMBER, numberEdit);
    ui::DDX_Control(exchange, ID_DIAMETER_OFFSET, diameterOffsetEdit);
    ui::DDX_Control(exchange, ID_LENGTH_OFFSET, lengthOffsetEdit);
    ui::DDX_Control(exchange, ID_FINISHING, finishingCheck);
    ui::DDX_Control(exchange, ID_ROUGHING, roughingCheck);
    ui::DDX_Control(exchange, ID_MINIMUM_DIAMETER, minimumDiameterEdit);
    ui::DDX_Control(exchange, ID_RADIAL_STEP, maximumRadialStepEdit);
    ui::DDX_Control(exchange, ID_AXIAL_STEP, maximumAxialStepEdit);
    ui::DDX_Control(exchange, ID_TIP_DIAMETER, tipDiameterEdit);
    // The position in kToolDialogSpins becomes the index in `spins`, and updateControls relies on
    // it: 1 is the corner radius, 2 the taper angle, and 17 to 19 the minimum diameter and the
    // radial and axial steps. A spin inserted in the middle would shift these, so a new one
    // belongs at the end, with both arrays enlarged.
    for (size_t i = 0; i < std::size(kToolDialogSpins); ++i)
        ui::DDX_Control(exchange, kToolDialogSpins[i], spins[i]);
}

bool ToolDialog::OnInitDialog() {
    // Has to come first: the base class runs DoDataExchange, and the ranges, lists and texts below
    // need the attached controls.
    ApplicationDialog::OnInitDialog();
    // Tooltips for every control, their texts asked of the dialog.
    if (toolTip_.Create(this)) {
        // Walks the direct children that the template made. The view and the toolbar do not exist
        // yet; the toolbar brings tips of its own through its style. The callback text makes the
        // tooltip ask with TTN_NEEDTEXT each time, which getToolTipText answers.
        for (ui::WindowHandle child = ui::getWindow(m_hWnd, ui::GW_CHILD); child != nullptr;
             child = ui::getWindow(child, ui::GW_HWNDNEXT))
            toolTip_.AddTool(ui::CWnd::FromHandle(child), ui::LPSTR_TEXTCALLBACKW);
    }

    // With the option off, the view has no window. refreshView then returns at once, and
    // PreTranslateMessage does not offer the view's menu.
    if (Options::options().get().renderToolInDialog && hasItem(ID_VIEW)) {
        ui::Rect rect;
        ui::getWindowRect(getItemHandle(ID_VIEW), rect);
        ui::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        // getWindowRect answers in screen coordinates, but a child is placed in those of the
        // dialog's client area. With the client area starting at (300, 200) on the screen, a
        // corner at (320, 250) becomes (20, 50).
        ui::mapWindowPoints(nullptr, m_hWnd, corners, 2);
        view.CreateEx(ui::WS_EX_CLIENTEDGE, u"", u"",
                      ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN,
                      ui::Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y}, this, ID_VIEW);
    }

    setIcon(u"LMRX.ICON.LMRX-LOGO");

    // Three lists in step: the normal images at 0, the disabled ones at 1 and the hot ones at 2,
    // as they are handed to the toolbar below.
    for (ui::ImageListHandle& list : images_)
        list = ui::imageListCreate(16, 16, ui::ILC_COLOR24, 0, 4);
    // The order of loading decides which picture a button gets, because button i uses image i. It
    // has to match the order of the commands.
    for (const int32_t resource : {222, 218, 220, 223})
        mfcutil::widgets::loadTGAImageList(images_[0], images_[1], images_[2], resource);
    if (hasItem(ID_SECTION_TOOLBAR)) {
        ui::Rect rect;
        ui::getWindowRect(getItemHandle(ID_SECTION_TOOLBAR), rect);
        ui::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        ui::mapWindowPoints(nullptr, m_hWnd, corners, 2);
        // If this fails the dialog still works: setSectionButton tests for the window, and the
        // sections can be edited through their two fields.
        if (sectionToolBar.Create(
                ui::TBSTYLE_FLAT | ui::TBSTYLE_TRANSPARENT | ui::TBSTYLE_TOOLTIPS | ui::CCS_NODIVIDER |
                    ui::CCS_NOPARENTALIGN | ui::CCS_NORESIZE | ui::WS_VISIBLE,
                ui::Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y}, this, ID_SECTION_TOOLBAR)) {
            sectionToolBar.SetImageList(images_[0]);
            sectionToolBar.SetDisabledImageList(images_[1]);
            sectionToolBar.SetHotImageList(images_[2]);
            ui::ToolBarButton buttons[4];
            for (int32_t i = 0; i < 4; ++i) {
                buttons[i].image = i;
                // Counts up from MOVE_SECTION_UP, so the other three commands have to follow it
                // without a gap. Otherwise OnCommand would not recognise a button or would do the
                // work of another.
                buttons[i].command = MOVE_SECTION_UP + i;
                // State 0 leaves the buttons disabled. updateSectionButtons, reached through
                // applyTexts at the end, enables those that can be used.
                buttons[i].state = 0;
            }
            sectionToolBar.AddButtons(4, buttons);
        }
    }

    for (FloatEditWidget* field :
         {&diameterEdit, &tipDiameterEdit, &cornerRadiusEdit, &bodyLengthEdit, &arborDiameterEdit,
          &shoulderLengthEdit, &fluteLengthEdit, &sectionLengthEdit, &sectionDiameterEdit, &spindleRpmEdit,
          &cuttingFeedrateEdit, &plungeFeedrateEdit, &retractionFeedrateEdit, &minimumDiameterEdit,
          &maximumAxialStepEdit})
        setRange(*field, kLengthMaximum);
    setRange(maximumRadialStepEdit, kRadialStepMaximum);
    for (mfcutil::widgets::SpinWidget& spin : spins) {
        spin.minimum = 0;
        spin.maximum = kLengthMaximum;
    }

    typeCombo.SetDroppedWidth(200);
    sectionCombo.SetDroppedWidth(150);

    // Comes last because it fills the lists and goes on to updateControls, which writes to the
    // fields, spins and toolbar buttons prepared above.
    applyTexts();
    return true;
}

// Sets the texts and refills the combo lists, and can be run again while the dialog is open. It
// has to end in updateControls, because a refilled list needs its selection back. Before the
// window exists it does nothing.
void ToolDialog::applyTexts() {
    if (m_hWnd == nullptr)
        return;
    setTitle(getMessageText(TOOL_CAPTION));
    for (const ToolDialogLabel& label : kToolDialogLabels) {
        if (hasItem(label.id))
            setItemText(label.id, formatMessage(*label.text));
    }

    std::vector<mfcutil::widgets::SortedIntComboWidget::Item> types;
    // Types 0 to 20 can be picked here; the higher ones that toolKind knows are not offered. Type
    // 0 gets no prefix, while type 3 reads as DRILL, a dash and its own name. The last test needs
    // no upper bound because the loop stops at 20.
    for (int32_t type = 0; type <= 20; ++type) {
        const Message* prefix = type >= 1 && type <= 4    ? &DRILL_PREFIX
                                : type >= 5 && type <= 14 ? &MILL_PREFIX
                                : type >= 15              ? &MULTIHEAD_PREFIX
                                                          : nullptr;
        types.emplace_back(
            type, prefix ? getMessageText(*prefix) + u" - " + toolTypeText(type) : toolTypeText(type));
    }
    typeCombo.setItems(types);
    // An item pairs the value stored in `tool` with its text. selectValue and getSelectedValue
    // deal in that value, so the order of the rows does not matter, but the numbers here must not
    // change with the wording.
    unitCombo.setItems(std::vector<mfcutil::widgets::SortedIntComboWidget::Item>{
        {UNIT_INCHES, getMessageText(INCHES)}, {UNIT_MILLIMETERS, getMessageText(MILLIMETERS)}});
    materialCombo.setItems(
        std::vector<mfcutil::widgets::SortedIntComboWidget::Item>{{0, getMessageText(MATERIAL_UNSPECIFIED)},
                                                                  {1, getMessageText(MATERIAL_HSS)},
                                                                  {2, getMessageText(MATERIAL_TI_COATED)},
                                                                  {3, getMessageText(MATERIAL_CARBIDE)},
                                                                  {4, getMessageText(MATERIAL_CERAMICS)}});
    coolantCombo.setItems(
        std::vector<mfcutil::widgets::SortedIntComboWidget::Item>{{0, getMessageText(COOLANT_DISABLED)},
                                                                  {1, getMessageText(COOLANT_FLOOD)},
                                                                  {2, getMessageText(COOLANT_MIST)},
                                                                  {3, getMessageText(COOLANT_TOOL)}});

    // Runs after the labels are set, so that it checks the access keys now shown.
    if (Options::options().get().showDuplicateKeyAccelerators)
        reportDuplicateKeyAccelerators(m_hWnd);
    updateControls();
}

// Shows the whole of `tool` and enables what its type allows. It runs after a change that touches
// more than one field, such as a new type or a length that moves the others. Setting a field here
// stores nothing, since the handlers wait for the focus to leave. Text typed but not yet stored is
// overwritten.
void ToolDialog::updateControls() {
    if (m_hWnd == nullptr)
        return;
    typeCombo.selectValue(tool.type);
    unitCombo.selectValue(tool.unit);
    materialCombo.selectValue(static_cast<int32_t>(tool.material));
    coolantCombo.selectValue(static_cast<int32_t>(tool.coolant));
    for (ui::CWnd* combo : {static_cast<ui::CWnd*>(&typeCombo), static_cast<ui::CWnd*>(&unitCombo),
                            static_cast<ui::CWnd*>(&materialCombo), static_cast<ui::CWnd*>(&coolantCombo)})
        combo->EnableWindow(true);

    const bool pointAngle = hasPointAngle(tool.type);
    // Set afresh on each run because the type may have changed. An angle of 118 is accepted for a
    // type with a point angle and refused for the others. A stored angle is not adjusted to the
    // new limits.
    taperAngleEdit.minimum = 0;
    taperAngleEdit.maximum = pointAngle ? 180 : 90;
    taperAngleEdit.minimumInclusive = !pointAngle;
    taperAngleEdit.maximumInclusive = pointAngle;
    // The spin has to stop where its field does. Index 2 is the place of the taper angle in
    // kToolDialogSpins.
    spins[2].maximum = taperAngleEdit.maximum;

    descriptionEdit.setText(tool.description);
    manufacturerEdit.setText(tool.manufacturer);
    productIdEdit.setText(tool.productId);
    numberEdit.setValue(tool.number);
    diameterOffsetEdit.setValue(toShownOffset(tool.diameterOffset));
    lengthOffsetEdit.setValue(toShownOffset(tool.lengthOffset));
    diameterEdit.setValue(tool.diameter);

    // An empty field stands for a value the type does not have. `tool` keeps its number, and
    // acceptedValue finds none in the empty field, so passing through it does not overwrite that
    // number.
    tipDiameterEdit.setValue(hasTipDiameter(tool.type) ? std::optional<double>(tool.tipDiameter)
                                                       : std::nullopt);
    // Two separate questions: isToolTypeWithTip decides whether the radius can be edited,
    // hasCornerRadius whether it is shown. Where the answers differ, a radius can stand in a
    // disabled field.
    const bool cornerEnabled = isToolTypeWithTip(tool.type);
    cornerRadiusEdit.setValue(hasCornerRadius(tool.type) ? std::optional<double>(tool.cornerRadius)
                                                         : std::nullopt);
    spins[1].enableWithBuddy(cornerEnabled);
    cornerRadiusEdit.EnableWindow(cornerEnabled);
    const bool taper = hasTaperAngle(tool.type);
    taperAngleEdit.setValue(taper ? std::optional<double>(tool.taperAngle) : std::nullopt);
    spins[2].enableWithBuddy(taper);
    taperAngleEdit.EnableWindow(taper);
    numberOfFlutesEdit.setValue(tool.numberOfFlutes);
    bodyLengthEdit.setValue(tool.bodyLength);
    // Shown through getShaftDiameter, while onArborDiameterLeft writes the member shaftDiameter
    // directly. Leaving the field therefore stores the shown diameter in that member.
    arborDiameterEdit.setValue(tool.getShaftDiameter());
    shoulderLengthEdit.setValue(tool.shoulderLength);
    fluteLengthEdit.setValue(tool.fluteLength);

    const size_t count = tool.holderSections.size();
    // Without sections, sectionLength and sectionDiameter keep their last values, from which the
    // next section is made. Testing for 0 first also keeps count - 1 below from wrapping round.
    if (count == 0) {
        activeSection = 0;
    } else {
        // `tool` may have fewer sections than when activeSection was last set: index 4 in a holder
        // of two sections becomes 1. The length and diameter are then reloaded so that they agree
        // with it.
        activeSection = std::min<uint32_t>(activeSection, static_cast<uint32_t>(count - 1));
        sectionLength = tool.holderSections[activeSection].length;
        sectionDiameter = tool.holderSections[activeSection].diameter;
    }
    fillSectionList();
    showSectionFields();

    spindleRpmEdit.setValue(tool.spindleSpeed);
    cuttingFeedrateEdit.setValue(tool.cuttingFeedrate);
    plungeFeedrateEdit.setValue(tool.plungeFeedrate);
    retractionFeedrateEdit.setValue(tool.retractionFeedrate);
    // Both buttons are set because SetCheck on one radio button does not clear its partner.
    clockwiseRadio.SetCheck(tool.clockwise ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    counterclockwiseRadio.SetCheck(tool.clockwise ? ui::BST_UNCHECKED : ui::BST_CHECKED);

    // In capabilities, the bit of value 1 means finishing and that of value 2 roughing, so 3
    // checks both boxes. Other kinds of tool show the boxes cleared and disabled, but the bits
    // stay in `tool` and appear again when a milling type is chosen.
    const bool milling = toolKind(tool.type) == 1;
    finishingCheck.EnableWindow(milling);
    roughingCheck.EnableWindow(milling);
    finishingCheck.SetCheck(milling && (tool.capabilities & 1) != 0 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    roughingCheck.SetCheck(milling && (tool.capabilities & 2) != 0 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    minimumDiameterEdit.setValue(milling ? std::optional<double>(tool.minimumDiameter) : std::nullopt);
    maximumRadialStepEdit.setValue(milling ? std::optional<double>(tool.maximumRadialStep) : std::nullopt);
    maximumAxialStepEdit.setValue(milling ? std::optional<double>(tool.maximumAxialStep) : std::nullopt);
    spins[17].enableWithBuddy(milling);
    spins[18].enableWithBuddy(milling);
    spins[19].enableWithBuddy(milling);

    refreshView();
}

// While `updating` is above 0, the handlers of these two fields return at once, so that filling
// the fields cannot write back into a section. Being a counter, it also holds if such calls are
// nested.
void ToolDialog::showSectionFields() {
    ++updating;
    sectionLengthEdit.setValue(sectionLength);
    sectionDiameterEdit.setValue(sectionDiameter);
    --updating;
}

// Rebuilds the list with the top section first, although the top is the last element of the
// vector. Of three sections, rows 0, 1 and 2 show indexes 2, 1 and 0, labelled 3, 2 and 1.
// onSectionChanged turns a row back into an index by the same rule, so the two have to change
// together.
void ToolDialog::fillSectionList() {
    const auto& sections = tool.holderSections;
    const auto count = static_cast<uint32_t>(sections.size());
    sectionCombo.EnableWindow(count > 0);
    sectionCombo.SetCurSel(-1);
    sectionCombo.ResetContent();
    // An empty holder gets one row reading "none" in a disabled list, so that the box is not
    // blank.
    if (count == 0) {
        sectionCombo.AddString(getMessageText(NO_SECTION));
        activeSection = 0;
        sectionCombo.SetCurSel(0);
    } else {
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t index = count - 1 - k;
            sectionCombo.AddString(
                formatMessage(SECTION_ITEM, index + 1, sections[index].diameter, sections[index].length));
        }
        // An index past the end would make the unsigned subtraction below wrap round. With three
        // sections, index 2 selects row 0.
        activeSection = std::min(activeSection, count - 1);
        // Selecting from code sends no CBN_SELCHANGE, so rebuilding the list does not lead into
        // onSectionChanged.
        sectionCombo.SetCurSel(static_cast<int32_t>(count - 1 - activeSection));
    }
    updateSectionButtons();
}

// The toolbar has no window if the template lacks its place or its creation failed.
void ToolDialog::setSectionButton(int32_t command, bool enable) {
    if (sectionToolBar.m_hWnd != nullptr)
        sectionToolBar.EnableButton(command, enable);
}

void ToolDialog::updateSectionButtons() {
    const size_t count = tool.holderSections.size();
    // Up means towards the end of the vector. With three sections and index 2 active, the section
    // is at the top, so only down is possible. Adding 1 on the left avoids count - 1, which would
    // wrap round in an empty holder.
    setSectionButton(MOVE_SECTION_UP, activeSection + 1 < count);
    setSectionButton(MOVE_SECTION_DOWN, count > 0 && activeSection > 0);
    setSectionButton(REMOVE_SECTION, count > 0);
    setSectionButton(ADD_SECTION, true);
}

// Called after one of the two fields was accepted, but writes both measures. The other one comes
// from its member, which therefore has to hold the active section's value already.
void ToolDialog::applySectionFields() {
    auto& sections = tool.holderSections;
    if (sections.empty()) {
        // Typing a length or diameter into an empty holder makes its first section.
        activeSection = 0;
        sections.push_back({sectionLength, sectionDiameter});
    } else {
        sections[std::min<size_t>(activeSection, sections.size() - 1)] = {sectionLength, sectionDiameter};
    }
    // The rows contain the measures, so the list has to be rebuilt even though the number of
    // sections may be the same.
    fillSectionList();
    refreshView();
}

// The new section takes the length and diameter now in the members, which makes it a copy of the
// active one if there is one. It is appended, so it lies on top, and it becomes the active
// section.
void ToolDialog::addSection() {
    auto& sections = tool.holderSections;
    if (!sections.empty())
        activeSection = std::min(activeSection, static_cast<uint32_t>(sections.size() - 1));
    sections.push_back({sectionLength, sectionDiameter});
    activeSection = static_cast<uint32_t>(sections.size() - 1);
    fillSectionList();
    refreshView();
}

void ToolDialog::removeSection() {
    auto& sections = tool.holderSections;
    if (sections.empty())
        return;
    activeSection = std::min(activeSection, static_cast<uint32_t>(sections.size() - 1));
    sections.erase(sections.begin() + activeSection);
    // The section below the removed one becomes active. Of sections A, B and C with B active,
    // removing B leaves A active at index 0. If A was the one removed, index 0 stays and now means
    // B.
    if (activeSection > 0)
        --activeSection;
    // Not true once the last section is gone. The fields then keep its measures, and addSection
    // can start from them.
    if (activeSection < sections.size()) {
        sectionLength = sections[activeSection].length;
        sectionDiameter = sections[activeSection].diameter;
        showSectionFields();
    }
    fillSectionList();
    refreshView();
}

// The active index moves along with the section, so repeated clicks carry the same section
// upwards. For the same reason the length and diameter fields need no reloading.
void ToolDialog::moveSectionUp() {
    auto& sections = tool.holderSections;
    if (sections.empty())
        return;
    activeSection = std::min(activeSection, static_cast<uint32_t>(sections.size() - 1));
    if (activeSection + 1 < sections.size()) {
        std::swap(sections[activeSection], sections[activeSection + 1]);
        ++activeSection;
    }
    fillSectionList();
    refreshView();
}

void ToolDialog::moveSectionDown() {
    auto& sections = tool.holderSections;
    if (sections.empty())
        return;
    activeSection = std::min(activeSection, static_cast<uint32_t>(sections.size() - 1));
    // Index 0 is the bottom of the holder. The test also keeps the unsigned index from going below
    // 0.
    if (activeSection > 0) {
        std::swap(sections[activeSection], sections[activeSection - 1]);
        --activeSection;
    }
    fillSectionList();
    refreshView();
}

// Passes the present state to the view and asks for a repaint. Callers have to bring `tool` and
// activeSection up to date first. It can be called at any time, as it does nothing without a view
// window.
void ToolDialog::refreshView() {
    if (view.m_hWnd == nullptr)
        return;
    view.solid = solid;
    view.noTool = false;
    view.activeSection = static_cast<int32_t>(activeSection);
    if (showHolder) {
        view.setGeometry(tool);
    } else {
        // Hiding the holder must not delete it, so the sections are cleared in a copy and `tool`
        // keeps its own.
        ToolGeometry withoutHolder = tool;
        withoutHolder.holderSections.clear();
        view.setGeometry(withoutHolder);
    }
    view.dirty = true;
    ui::invalidateRect(view.m_hWnd, nullptr, true);
}

// One handler serves the controls in the map, so it asks which window has the focus instead of
// being told. The parent test leaves out windows that are not direct children of the dialog.
void ToolDialog::onFocus() {
    const ui::WindowHandle focus = ui::getFocus();
    focusZone = focus != nullptr && ui::getParent(focus) == m_hWnd
                    ? zoneOfControl(static_cast<int32_t>(ui::getDlgCtrlId(focus)))
                    : 0;
    // Fields of the same zone cause no redraw while highlighting is on: going from the diameter to
    // the taper angle stays on the shoulder.
    if (focusZone != view.highlightZone) {
        // focusZone is remembered even while highlighting is off, so that showViewMenu can show
        // the right zone as soon as it is turned on.
        view.highlightZone = highlight ? focusZone : 0;
        refreshView();
    }
}

// The command id is in the low word, the notification code in the high one. What is not a section
// command has to reach the base class, since the message map is served from there.
bool ToolDialog::OnCommand(ui::WParam wParam, ui::LParam lParam) {
    switch (ui::loWord(wParam)) {
        case MOVE_SECTION_UP:
            moveSectionUp();
            return true;
        case MOVE_SECTION_DOWN:
            moveSectionDown();
            return true;
        case REMOVE_SECTION:
            removeSection();
            return true;
        case ADD_SECTION:
            addSection();
            return true;
        default:
            return ApplicationDialog::OnCommand(wParam, lParam);
    }
}

// Texts have no range to check, so whatever the field holds when it is left is stored, an empty
// text included.
void ToolDialog::onDescriptionLeft() { tool.description = descriptionEdit.getText(); }
void ToolDialog::onManufacturerLeft() { tool.manufacturer = manufacturerEdit.getText(); }
void ToolDialog::onProductIdLeft() { tool.productId = productIdEdit.getText(); }

void ToolDialog::onNumberLeft() {
    if (const auto value = numberEdit.getValue())
        tool.number = *value;
}

// The field works with unsigned numbers and `tool` with signed ones, so the value is clamped on
// its way in and on its way out.
void ToolDialog::onDiameterOffsetLeft() {
    if (const auto value = diameterOffsetEdit.getValue())
        tool.diameterOffset = toSignedOffset(*value);
}

void ToolDialog::onLengthOffsetLeft() {
    if (const auto value = lengthOffsetEdit.getValue())
        tool.lengthOffset = toSignedOffset(*value);
}

void ToolDialog::onNumberOfFlutesLeft() {
    if (const auto value = numberOfFlutesEdit.getValue())
        tool.numberOfFlutes = *value;
}

// The pattern of the handlers for numbers with a range: an accepted value is stored, anything else
// leaves the old one. The speeds, feedrates and step limits do not refresh the view, while the
// handlers for the shape further down do.
void ToolDialog::onSpindleRpmLeft() {
    if (const auto value = acceptedValue(spindleRpmEdit))
        tool.spindleSpeed = *value;
}

void ToolDialog::onCuttingFeedrateLeft() {
    if (const auto value = acceptedValue(cuttingFeedrateEdit))
        tool.cuttingFeedrate = *value;
}

void ToolDialog::onPlungeFeedrateLeft() {
    if (const auto value = acceptedValue(plungeFeedrateEdit))
        tool.plungeFeedrate = *value;
}

void ToolDialog::onRetractionFeedrateLeft() {
    if (const auto value = acceptedValue(retractionFeedrateEdit))
        tool.retractionFeedrate = *value;
}

void ToolDialog::onMinimumDiameterLeft() {
    if (const auto value = acceptedValue(minimumDiameterEdit))
        tool.minimumDiameter = *value;
}

void ToolDialog::onMaximumRadialStepLeft() {
    if (const auto value = acceptedValue(maximumRadialStepEdit))
        tool.maximumRadialStep = *value;
}

void ToolDialog::onMaximumAxialStepLeft() {
    if (const auto value = acceptedValue(maximumAxialStepEdit))
        tool.maximumAxialStep = *value;
}

void ToolDialog::onCornerRadiusLeft() {
    if (const auto value = acceptedValue(cornerRadiusEdit))
        tool.cornerRadius = *value;
    refreshView();
}

void ToolDialog::onTaperAngleLeft() {
    if (const auto value = acceptedValue(taperAngleEdit))
        tool.taperAngle = *value;
    refreshView();
}

void ToolDialog::onTipDiameterLeft() {
    if (const auto value = acceptedValue(tipDiameterEdit))
        tool.tipDiameter = *value;
    refreshView();
}

void ToolDialog::onArborDiameterLeft() {
    if (const auto value = acceptedValue(arborDiameterEdit))
        tool.shaftDiameter = *value;
    refreshView();
}

void ToolDialog::onDiameterLeft() {
    if (const auto value = acceptedValue(diameterEdit)) {
        tool.diameter = *value;
        // A ball's or lollipop's corner radius is half its diameter.
        if (tool.type == TOOL_BALL_END_MILL || tool.type == TOOL_LOLLIPOP_MILL) {
            tool.cornerRadius = tool.diameter * 0.5;
            // The radius field has to be rewritten by hand because this handler does not run
            // updateControls. A diameter of 10 gives a radius of 5.
            cornerRadiusEdit.setValue(tool.cornerRadius);
        }
    }
    refreshView();
}

// The three length handlers keep flute <= shoulder <= body. The length just entered wins and the
// others give way. With body 50, shoulder 40 and flute 30, a body of 20 brings all three to 20.
void ToolDialog::onBodyLengthLeft() {
    if (const auto value = acceptedValue(bodyLengthEdit)) {
        tool.bodyLength = *value;
        tool.shoulderLength = std::min(tool.shoulderLength, tool.bodyLength);
        // Has to follow the line above, because the flute is measured against the shoulder already
        // shortened.
        tool.fluteLength = std::min(tool.fluteLength, tool.shoulderLength);
        updateControls();
    }
    refreshView();
}

// The flute is the innermost length, so a longer one pushes the others out. With flute 30,
// shoulder 40 and body 50, a flute of 60 makes all three 60, while a flute of 10 changes nothing
// else.
void ToolDialog::onFluteLengthLeft() {
    if (const auto value = acceptedValue(fluteLengthEdit)) {
        tool.fluteLength = *value;
        tool.shoulderLength = std::max(tool.shoulderLength, tool.fluteLength);
        tool.bodyLength = std::max(tool.bodyLength, tool.shoulderLength);
        updateControls();
        refreshView();
    }
}

// The shoulder lies between the other two and can move either. With body 50 and flute 30, a
// shoulder of 60 lengthens the body to 60, and one of 20 shortens the flute to 20.
void ToolDialog::onShoulderLengthLeft() {
    if (const auto value = acceptedValue(shoulderLengthEdit)) {
        tool.shoulderLength = *value;
        tool.bodyLength = std::max(tool.bodyLength, tool.shoulderLength);
        tool.fluteLength = std::min(tool.fluteLength, tool.shoulderLength);
        updateControls();
        refreshView();
    }
}

void ToolDialog::onSectionLengthLeft() {
    if (updating > 0)
        return;
    if (const auto value = acceptedValue(sectionLengthEdit)) {
        sectionLength = *value;
        applySectionFields();
    }
}

void ToolDialog::onSectionDiameterLeft() {
    if (updating > 0)
        return;
    if (const auto value = acceptedValue(sectionDiameterEdit)) {
        sectionDiameter = *value;
        applySectionFields();
    }
}

// The type decides which fields are filled and enabled and what taper angles are accepted, so the
// controls are gone through again. The tool's measures are kept as they are.
void ToolDialog::onTypeChanged() {
    tool.type = typeCombo.getSelectedValue();
    updateControls();
}

// A new unit converts no length.
void ToolDialog::onUnitChanged() { tool.unit = unitCombo.getSelectedValue(); }
void ToolDialog::onMaterialChanged() {
    tool.material = static_cast<uint32_t>(materialCombo.getSelectedValue());
}
void ToolDialog::onCoolantChanged() { tool.coolant = static_cast<uint32_t>(coolantCombo.getSelectedValue()); }
void ToolDialog::onClockwise() { tool.clockwise = true; }
void ToolDialog::onCounterclockwise() { tool.clockwise = false; }

// Changes the finishing bit and leaves the rest: clearing the box turns capabilities 3 into 2.
void ToolDialog::onFinishing() {
    tool.capabilities =
        finishingCheck.GetCheck() == ui::BST_CHECKED ? tool.capabilities | 1u : tool.capabilities & ~1u;
}

// The same for the roughing bit: clearing the box turns 3 into 1.
void ToolDialog::onRoughing() {
    tool.capabilities =
        roughingCheck.GetCheck() == ui::BST_CHECKED ? tool.capabilities | 2u : tool.capabilities & ~2u;
}

void ToolDialog::onSectionChanged() {
    const auto& sections = tool.holderSections;
    if (sections.empty()) {
        activeSection = 0;
        return;
    }
    const int32_t selected = sectionCombo.GetCurSel();
    // Turns the row back into an index, the reverse of fillSectionList: with three sections, row 0
    // is index 2. The signed 64-bit type lets a row of -1, meaning no selection, be refused below
    // instead of wrapping round.
    const int64_t index = static_cast<int64_t>(sections.size()) - 1 - selected;
    if (selected < 0 || index < 0 || index >= static_cast<int64_t>(sections.size()))
        return;
    activeSection = static_cast<uint32_t>(index);
    sectionDiameter = sections[activeSection].diameter;
    sectionLength = sections[activeSection].length;
    // The members are loaded before the fields are written, so that a later edit of one measure
    // finds the other belonging to the new section.
    showSectionFields();
    // The list already shows the user's choice and needs no rebuilding, but the active level
    // decides whether the section can move up or down.
    updateSectionButtons();
    view.highlightZone = highlight ? focusZone : 0;
    refreshView();
}

void ToolDialog::OnOK() {
    // Enter in a field ends the dialog without the field losing the focus:
    // leaving it first stores its value, and a refused value keeps the dialog open.
    const ui::WindowHandle focus = ui::getFocus();
    // Only edit fields wait for the focus to leave. The lists, radio buttons and check boxes have
    // stored their value at the click or selection.
    if (focus != nullptr && ui::getParent(focus) == m_hWnd && ui::getClassName(focus) == u"Edit") {
        const ui::WindowHandle ok = ui::getDlgItem(m_hWnd, ui::IDOK);
        // Changing the focus sends the notifications before it returns, so the handler of the
        // field has run by the next line. Without an OK button in the template, the dialog itself
        // takes the focus.
        ui::setFocus(ok != nullptr ? ok : m_hWnd);
        if (ui::getFocus() == focus)
            return;
    }
    ApplicationDialog::OnOK();
}

// Puts the stored values back into the fields, which drops text that was typed but not stored.
// What the handlers have already stored stays in `tool`.
void ToolDialog::OnCancel() {
    updateControls();
    ApplicationDialog::OnCancel();
}

void ToolDialog::OnDestroy() {
    // A parent receives WM_DESTROY before its children do, so the view is taken down here while
    // the dialog's window still exists. Without the drawing option there is no view to destroy.
    if (view.m_hWnd != nullptr)
        view.DestroyWindow();
    ApplicationDialog::OnDestroy();
}

bool ToolDialog::PreTranslateMessage(ui::Message& message) {
    // getKeyState is negative while a key is held, so this asks for Enter without Ctrl, Shift or
    // Alt. Combined with one of these, Enter keeps its usual meaning.
    if (message.message == ui::WM_KEYDOWN && message.wParam == ui::VK_RETURN &&
        ui::getKeyState(ui::VK_CONTROL) >= 0 && ui::getKeyState(ui::VK_SHIFT) >= 0 &&
        ui::getKeyState(ui::VK_MENU) >= 0 && Options::options().get().enterAsTab) {
        // The message is altered in place. If the dialog message sent next does not deal with it,
        // it goes on to the base class as a Tab and no longer as Enter.
        message.wParam = ui::VK_TAB;
        if (SendMessage(ui::PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<ui::LParam>(&message)) != 0)
            return true;
    }
    // Taken before the message is dispatched, so the view's own window does not receive this
    // release of the button.
    if (message.message == ui::WM_RBUTTONUP && view.m_hWnd != nullptr && message.window == view.m_hWnd) {
        showViewMenu();
        return true;
    }
    return ApplicationDialog::PreTranslateMessage(message);
}

void ToolDialog::showViewMenu() {
    mfcutil::widgets::ContextMenu menu;
    menu.CreatePopupMenu();
    menu.appendItem(kHighlightCommand, getMessageText(HIGHLIGHT_ITEM), {},
                    highlight ? mfcutil::widgets::ContextMenu::CHECKED : 0);
    menu.appendItem(kShowHolderCommand, getMessageText(SHOW_HOLDER_ITEM), {},
                    showHolder ? mfcutil::widgets::ContextMenu::CHECKED : 0);
    // Without a writable key the choice still takes effect in this dialog but is not stored.
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, getRegistryPath(), RegistryKey::kWrite,
                                        RegistryKey::kDefaultView);
    // An answer other than the two commands changes nothing.
    const uint32_t command = trackPopupMenuAtCursor(this, menu.GetSafeHmenu());
    if (command == kHighlightCommand) {
        highlight = !highlight;
        if (!key.isNull())
            key.setInteger(kHighlightValue, highlight ? 1 : 0);
        view.highlightZone = highlight ? focusZone : 0;
        refreshView();
    } else if (command == kShowHolderCommand) {
        showHolder = !showHolder;
        if (!key.isNull())
            key.setInteger(kShowHolderValue, showHolder ? 1 : 0);
        refreshView();
    }
}

// Answers the requests set up by the callback text in OnInitDialog and those of the toolbar.
// Returning false passes the notification on to other handlers.
bool ToolDialog::getToolTipText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    if (header == nullptr || !Options::options().get().showToolTips)
        return false;
    // The header is the first member of the tooltip structure, so its address is also that of the
    // request.
    auto* request = reinterpret_cast<ui::NotifyToolTipText*>(header);
    configureToolTip(header->windowFrom);
    intptr_t id = static_cast<intptr_t>(header->idFrom);
    // For a tool registered by its window, idFrom holds a window handle and has to be turned into
    // the control's id. The toolbar buttons come with their command id, which is used as it is.
    if ((request->flags & ui::TTF_IDISHWND) != 0)
        id = ui::getDlgCtrlId(reinterpret_cast<ui::WindowHandle>(header->idFrom));
    for (const ToolDialogTip& tip : kToolDialogTips) {
        // A second id of 0 means that there is none. Without the extra test, a control whose id is
        // 0 would get the first such tip.
        if (id == tip.first || (tip.second != 0 && id == tip.second)) {
            // The request takes only a pointer, so the text is kept in a member that outlives this
            // call. A local string would be gone before the tooltip reads it.
            toolTipText_ = getMessageText(*tip.text);
            request->text = toolTipText_.data();
            if (result != nullptr)
                *result = 0;
            return true;
        }
    }
    return false;
}
