/*
 * Moves the operation's tool between the sheet's working set and the page's controls. loadControls
 * writes the record into the fields and updateControls does so after catching up with a slot set
 * by another page; the kill-focus handlers and OnOK carry entries back. selectedSlot_ is the
 * page's copy of the working set's slot, and 0 stands for no tool: the fields are then empty and
 * OK and Generate disabled. Number, offsets, speed and feedrates can be edited, while the tool's
 * geometry is only displayed. Start-up has to attach the controls and set up preview, pictures and
 * constraints before localize fills the list and loads the fields.
 */
#include "qor/ui/pages/common/ToolParametersPropertyPage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/gdi/ImageResources.h"
#include "platform/ui/gdi/Paint.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/pages/common/PagePreview.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;
using mfcutil::widgets::EntityEditWidget;
using mfcutil::widgets::OrdinalEditWidget;
using mfcutil::widgets::SpinWidget;
using ToolPage = ToolParametersPropertyPage;

namespace {

const Message TOOL_LABEL_NUMBER = "&Number";
const Message TOOL_LABEL_DIAMETER_OFFSET = "Diameter &offset";
const Message TOOL_LABEL_LENGTH_OFFSET = "&Length offset";
const Message TOOL_LABEL_MATERIAL = "&Material";
const Message TOOL_LABEL_DIAMETER = "&Diameter";
const Message TOOL_LABEL_CORNER_RADIUS = "&Corner radius";
const Message TOOL_LABEL_TAPER_ANGLE = "&Taper angle";
const Message TOOL_LABEL_BODY_LENGTH = "&Body length";
const Message TOOL_LABEL_SHOULDER_LENGTH = "&Shoulder length";
const Message TOOL_LABEL_FLUTE_LENGTH = "&Flute length";
const Message TOOL_LABEL_SHANK_DIAMETER = "&Shank diameter";
const Message TOOL_LABEL_SPINDLE_SPEED = "Spindle &RPM";
const Message TOOL_LABEL_CUTTING_FEEDRATE = "&Cutting feedrate";
const Message TOOL_LABEL_PLUNGE_FEEDRATE = "&Plunge feedrate";
const Message TOOL_LABEL_RETRACTION_FEEDRATE = "&Retraction feedrate";
const Message TOOL_LABEL_DESCRIPTION = "Tool description";
const Message TOOL_LABEL_UNIT = "&Unit";
const Message TOOL_TEXT_NEW_TOOL = "New tool";
const Message TOOL_TEXT_COOLANT = "C&oolant";
const Message TOOL_TEXT_FORCE_TOOL_CHANGE = "Force tool change";
const Message TOOL_GROUP_GEOMETRY = "Tool geometry";
const Message TOOL_GROUP_MOTION = "Motion";
const Message TOOL_TEXT_HOLDER_CLEARANCE = "Holder clearance";
const Message TOOL_TEXT_SHANK_CLEARANCE = "Shank clearance";
const Message TOOL_TEXT_TILT_ANGLE = "Initial tilt angle";
const Message TOOL_TEXT_TILT_DEVIATION = "Tilt angle deviation +/-";
const Message TOOL_TEXT_TILT_ALL = "Apply tilt to all passes";
const Message TOOL_UNIT_INCHES = "Inches";
const Message TOOL_UNIT_MILLIMETERS = "Millimeters";
const Message TOOL_MATERIAL_UNSPECIFIED = "unspecified";
const Message TOOL_MATERIAL_HSS = "high-speed steel";
const Message TOOL_MATERIAL_TI_COATED = "ti coated";
const Message TOOL_MATERIAL_CARBIDE = "carbide";
const Message TOOL_MATERIAL_CERAMICS = "ceramics";

const Message TOOL_TIP_LIST = "The tool database. Right-click to open context menu.";
const Message TOOL_TIP_NUMBER = "The number used to select the tool on the CNC machine.";
const Message TOOL_TIP_DIAMETER_OFFSET = "The index of the diameter offset.";
const Message TOOL_TIP_LENGTH_OFFSET = "The index of the length offset.";
const Message TOOL_TIP_MATERIAL = "The tool material.";
const Message TOOL_TIP_DIAMETER = "The diameter of the cutter.";
const Message TOOL_TIP_CORNER_RADIUS = "The corner radius of the cutter (only defined for some tool types).";
const Message TOOL_TIP_TAPER_ANGLE = "The taper angle in degrees (only defined for some tool types).";
const Message TOOL_TIP_BODY_LENGTH = "The length of the body.";
const Message TOOL_TIP_SHOULDER_LENGTH = "The shoulder length.";
const Message TOOL_TIP_FLUTE_LENGTH = "The length of the flute.";
const Message TOOL_TIP_SHANK_DIAMETER = "The arbor diameter.";
const Message TOOL_TIP_SPINDLE_SPEED = "The spindle RPM.";
const Message TOOL_TIP_CUTTING_FEEDRATE = "The cutting feedrate.";
const Message TOOL_TIP_PLUNGE_FEEDRATE = "The plunge feedrate.";
const Message TOOL_TIP_RETRACTION_FEEDRATE = "The retraction feedrate.";
const Message TOOL_TIP_DESCRIPTION = "The description (a.k.a. name and comment) of the tool.";
const Message TOOL_TIP_UNIT =
    "The unit of the tool lengths. The unit of the tool parameters is independent from the global unit.";
const Message TOOL_TIP_PREVIEW = "Visualization of the specified tool.";
const Message TOOL_TIP_NEW_TOOL = "Creates a new tool.";
const Message TOOL_TIP_COOLANT = "Change the coolant settings.";
const Message TOOL_TIP_FORCE_TOOL_CHANGE = "Forces tool change.";
const Message TOOL_TIP_SECTION_UP = "Move the active holder section one level up.";
const Message TOOL_TIP_SECTION_DOWN = "Move the active holder section one level down.";
const Message TOOL_TIP_SECTION_REMOVE = "Remove the active holder section.";
const Message TOOL_TIP_SECTION_ADD = "Add new holder section to the top.";
const Message TOOL_TIP_SECTION_LENGTH = "The length of the holder section.";
const Message TOOL_TIP_SECTION_DIAMETER = "The diameter of the holder section.";
const Message TOOL_TIP_ACTIVE_SECTION = "The active holder section.";
const Message TOOL_TIP_HOLDER_CLEARANCE = "The holder clearance in the global unit.";
const Message TOOL_TIP_HOLDER_MODE = "Specifies the holder mode.";
const Message TOOL_TIP_TILT_ALL = "Apply tilt to all passses, not only when it's neccesary.";

// Constraints are expressions in which value stands for the entry.
constexpr char16_t TOOL_NOT_NEGATIVE[] = u"value >= 0";
constexpr char16_t TOOL_POSITIVE[] = u"value > 0";
// Upper end of the spin buttons for whole and real numbers alike; only the taper angle gets a
// smaller one.
constexpr double TOOL_SPIN_MAXIMUM = 1000000;
// Below this, limitCornerRadius treats half diameter, entry and angle as zero.
constexpr double TOOL_TINY = 1e-9;
// Width and height of one tool picture in the list, in pixels.
constexpr int32_t TOOL_PICTURE_SIZE = 40;

// The holder and tilt controls of the template, which belong to the holder page.
constexpr int32_t TOOL_HIDDEN_CONTROLS[] = {1097, 1012, 1031, 1100, 1016, 1032, 1641, 1639, 1640, 1642,
                                            1643, 1644, 1172, 1444, 1445, 1685, 1041, 1046, 1044};

// The largest shaft section, or the plain shaft diameter without sections.
double shankDiameterOf(const ToolSpecification& tool) {
    // Tested first because front() needs at least one section. Sections of 10, 16 and 12 give 16,
    // whatever shaftDiameter says.
    if (tool.shaftSections.empty()) {
        return tool.shaftDiameter;
    }
    double largest = tool.shaftSections.front().diameter;
    for (const ToolGeometry::Section& section : tool.shaftSections) {
        largest = std::max(largest, section.diameter);
    }
    return largest;
}

}  // namespace

// In the map below, the number has a kill-focus handler of its own because the offsets may follow
// it. The two focus ranges take every id between their bounds, so the fields' ids have to stay
// within them for onFieldFocus to be called.
IMPLEMENT_DYNCREATE(ToolParametersPropertyPage, ParametersPropertyPage)

BEGIN_MESSAGE_MAP(ToolParametersPropertyPage, ParametersPropertyPage)
ON_BN_CLICKED(ToolPage::FORCE_TOOL_CHANGE, &ToolPage::onForceToolChangeClicked)
ON_BN_CLICKED(ToolPage::NEW_TOOL, &ToolPage::onNewToolClicked)
ON_BN_CLICKED(ToolPage::COOLANT, &ToolPage::onCoolantClicked)
ON_EN_KILLFOCUS(ToolPage::NUMBER, &ToolPage::onKillFocusNumber)
ON_EN_KILLFOCUS(ToolPage::DIAMETER_OFFSET, &ToolPage::onKillFocusCommon)
ON_EN_KILLFOCUS(ToolPage::LENGTH_OFFSET, &ToolPage::onKillFocusCommon)
ON_EN_KILLFOCUS(ToolPage::DESCRIPTION, &ToolPage::onKillFocusCommon)
ON_EN_KILLFOCUS(1012, &ToolPage::onKillFocusCommon)
ON_EN_KILLFOCUS(ToolPage::SPINDLE_SPEED, &ToolPage::onKillFocusSpindleSpeed)
ON_EN_KILLFOCUS(ToolPage::CUTTING_FEEDRATE, &ToolPage::onKillFocusCuttingFeedrate)
ON_EN_KILLFOCUS(ToolPage::PLUNGE_FEEDRATE, &ToolPage::onKillFocusPlungeFeedrate)
ON_EN_KILLFOCUS(ToolPage::RETRACTION_FEEDRATE, &ToolPage::onKillFocusRetractionFeedrate)
ON_CONTROL_RANGE(ui::EN_SETFOCUS, ToolPage::NUMBER, ToolPage::RETRACTION_FEEDRATE, &ToolPage::onFieldFocus)
ON_CONTROL_RANGE(ui::CBN_SETFOCUS, ToolPage::UNIT, ToolPage::MATERIAL, &ToolPage::onFieldFocus)
ON_NOTIFY(ui::LVN_ITEMCHANGED, ToolPage::TOOL_LIST, &ToolPage::onToolListItemChanged)
ON_NOTIFY(ui::LVN_KEYDOWN, ToolPage::TOOL_LIST, &ToolPage::onToolListKeyDown)
ON_NOTIFY(ui::NM_DBLCLK, ToolPage::TOOL_LIST, &ToolPage::onToolListDoubleClick)
ON_NOTIFY(ui::NM_RCLICK, ToolPage::TOOL_LIST, &ToolPage::onToolListRightClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

ToolParametersPropertyPage::ToolParametersPropertyPage()
    : ParametersPropertyPage(std::u16string_view(TEMPLATE_NAME)) {
    // Loaded before any window exists, so the first drawing of the preview already follows the
    // settings.
    previewSettings_ = loadPreviewSettings();
}

// Only ties the member objects to the template's controls. The values do not pass through here;
// loadControls, commitFields and OnOK carry them.
void ToolParametersPropertyPage::DoDataExchange(ui::CDataExchange* exchange) {
    ParametersPropertyPage::DoDataExchange(exchange);
    ui::DDX_Control(exchange, MATERIAL, material_);
    ui::DDX_Control(exchange, TOOL_LIST, toolList_);
    ui::DDX_Control(exchange, NEW_TOOL, newTool_);
    ui::DDX_Control(exchange, COOLANT, coolant_);
    ui::DDX_Control(exchange, FLUTE_LENGTH_SPIN, fluteLengthSpin_);
    ui::DDX_Control(exchange, DIAMETER_OFFSET_SPIN, diameterOffsetSpin_);
    ui::DDX_Control(exchange, CUTTING_FEEDRATE_SPIN, cuttingFeedrateSpin_);
    ui::DDX_Control(exchange, TAPER_ANGLE_SPIN, taperAngleSpin_);
    ui::DDX_Control(exchange, SPINDLE_SPEED_SPIN, spindleSpeedSpin_);
    ui::DDX_Control(exchange, SHOULDER_LENGTH_SPIN, shoulderLengthSpin_);
    ui::DDX_Control(exchange, RETRACTION_FEEDRATE_SPIN, retractionFeedrateSpin_);
    ui::DDX_Control(exchange, PLUNGE_FEEDRATE_SPIN, plungeFeedrateSpin_);
    ui::DDX_Control(exchange, NUMBER_SPIN, numberSpin_);
    ui::DDX_Control(exchange, LENGTH_OFFSET_SPIN, lengthOffsetSpin_);
    ui::DDX_Control(exchange, DIAMETER_SPIN, diameterSpin_);
    ui::DDX_Control(exchange, CORNER_RADIUS_SPIN, cornerRadiusSpin_);
    ui::DDX_Control(exchange, BODY_LENGTH_SPIN, bodyLengthSpin_);
    ui::DDX_Control(exchange, SHANK_DIAMETER_SPIN, shankDiameterSpin_);
    ui::DDX_Control(exchange, UNIT, unit_);
    ui::DDX_Control(exchange, NUMBER, number_);
    ui::DDX_Control(exchange, DIAMETER_OFFSET, diameterOffset_);
    ui::DDX_Control(exchange, LENGTH_OFFSET, lengthOffset_);
    ui::DDX_Control(exchange, TAPER_ANGLE, taperAngle_);
    ui::DDX_Control(exchange, SPINDLE_SPEED, spindleSpeed_);
    ui::DDX_Control(exchange, SHOULDER_LENGTH, shoulderLength_);
    ui::DDX_Control(exchange, RETRACTION_FEEDRATE, retractionFeedrate_);
    ui::DDX_Control(exchange, PLUNGE_FEEDRATE, plungeFeedrate_);
    ui::DDX_Control(exchange, FLUTE_LENGTH, fluteLength_);
    ui::DDX_Control(exchange, DIAMETER, diameter_);
    ui::DDX_Control(exchange, CUTTING_FEEDRATE, cuttingFeedrate_);
    ui::DDX_Control(exchange, CORNER_RADIUS, cornerRadius_);
    ui::DDX_Control(exchange, DESCRIPTION, description_);
    ui::DDX_Control(exchange, BODY_LENGTH, bodyLength_);
    ui::DDX_Control(exchange, SHANK_DIAMETER, shankDiameter_);
    ui::DDX_Control(exchange, FORCE_TOOL_CHANGE, forceToolChange_);
}

bool ToolParametersPropertyPage::OnInitDialog() {
    // Comes first because, as in MFC, the base class runs the data exchange that attaches the
    // controls used below.
    const bool initialised = ParametersPropertyPage::OnInitDialog();
    if (!hasSheet()) {
        throw NullPointerException();
    }
    Parameters& p = getSheet().getWorkingSet();
    // Has to precede localize, since refreshPreview does nothing until the preview has a window.
    createPagePreview(preview_, *this, PREVIEW);
    setToolSlot(p.toolSlot);
    // The host may no longer have the tool that the operation names. The page then starts without
    // a tool instead of with a dead slot.
    if (selectedSlot_ != 0 && !Tool::exists(selectedSlot_)) {
        setToolSlot(0);
    }
    numberSpin_.minimum = 0;
    numberSpin_.maximum = TOOL_SPIN_MAXIMUM;
    // The page owns the pictures; a list the control held before goes.
    const ui::ImageListHandle old = toolPictures_.Detach();
    // Room for 21 pictures, the numbers 0 to 20 that toolImageIndex can give.
    toolPictures_.Create(TOOL_PICTURE_SIZE, TOOL_PICTURE_SIZE, ui::ILC_COLOR24 | ui::ILC_MASK, 21, 1);
    if (const ui::GdiObjectHandle bitmap = ui::loadBitmapResource(nullptr, ui::ResourceName(TOOL_PICTURES))) {
        // White is the mask color, so white areas of the pictures turn transparent. The image list
        // makes its own copy, which is why the bitmap can be deleted right after.
        toolPictures_.Add(bitmap, 0xFFFFFFu);
        ui::deleteObject(bitmap);
    }
    const ui::ImageListHandle previous = toolList_.SetImageList(toolPictures_.m_hImageList, ui::LVSIL_NORMAL);
    // The control's former list and the page's former list are often the same handle. The
    // comparison keeps it from being destroyed twice, and null stands for no former list.
    for (const ui::ImageListHandle gone : {previous, old == previous ? nullptr : old}) {
        if (gone != nullptr) {
            ui::imageListDestroy(gone);
        }
    }
    diameter_.constraint = TOOL_POSITIVE;
    cornerRadius_.constraint = TOOL_NOT_NEGATIVE;
    taperAngle_.constraint = u"(value >= 0) && (value < 90)";
    // These lengths have to be above zero, while the shank diameter and the feedrates in the next
    // loop may be 0.
    for (EntityEditWidget* field : {&bodyLength_, &shoulderLength_, &fluteLength_}) {
        field->constraint = TOOL_POSITIVE;
    }
    for (EntityEditWidget* field :
         {&shankDiameter_, &retractionFeedrate_, &plungeFeedrate_, &cuttingFeedrate_}) {
        field->constraint = TOOL_NOT_NEGATIVE;
    }
    spindleSpeed_.constraint = TOOL_NOT_NEGATIVE;
    // Filling the list may take a tool; the operation keeps its own until the user chooses.
    const ToolSpecification tool = p.tool;
    // Slot and record are saved and put back together, so that they go on describing the same
    // tool.
    const uint32_t slot = p.toolSlot;
    localize();
    p.tool = tool;
    p.toolSlot = slot;
    return initialised;
}

// Sets every text of the page, refills the list and loads the fields. Without a window there is
// nothing to write to and it returns at once.
void ToolParametersPropertyPage::localize() {
    if (m_hWnd == nullptr) {
        return;
    }
    // The numbers are template ids of labels and group boxes. The last five entries belong to
    // controls that updateControls hides.
    const std::pair<int32_t, const Message*> texts[] = {
        {1076, &TOOL_LABEL_NUMBER},
        {1077, &TOOL_LABEL_DIAMETER_OFFSET},
        {1078, &TOOL_LABEL_LENGTH_OFFSET},
        {1094, &TOOL_LABEL_MATERIAL},
        {1080, &TOOL_LABEL_DIAMETER},
        {1081, &TOOL_LABEL_CORNER_RADIUS},
        {1082, &TOOL_LABEL_TAPER_ANGLE},
        {1083, &TOOL_LABEL_BODY_LENGTH},
        {1084, &TOOL_LABEL_SHOULDER_LENGTH},
        {1085, &TOOL_LABEL_FLUTE_LENGTH},
        {1377, &TOOL_LABEL_SHANK_DIAMETER},
        {1373, &TOOL_LABEL_SPINDLE_SPEED},
        {1380, &TOOL_LABEL_CUTTING_FEEDRATE},
        {1383, &TOOL_LABEL_PLUNGE_FEEDRATE},
        {1386, &TOOL_LABEL_RETRACTION_FEEDRATE},
        {1096, &TOOL_LABEL_DESCRIPTION},
        {1079, &TOOL_LABEL_UNIT},
        {NEW_TOOL, &TOOL_TEXT_NEW_TOOL},
        {COOLANT, &TOOL_TEXT_COOLANT},
        {FORCE_TOOL_CHANGE, &TOOL_TEXT_FORCE_TOOL_CHANGE},
        {1095, &TOOL_GROUP_GEOMETRY},
        {1099, &TOOL_GROUP_MOTION},
        {1097, &TOOL_TEXT_HOLDER_CLEARANCE},
        {1100, &TOOL_TEXT_SHANK_CLEARANCE},
        {1641, &TOOL_TEXT_TILT_ANGLE},
        {1642, &TOOL_TEXT_TILT_DEVIATION},
        {1044, &TOOL_TEXT_TILT_ALL},
    };
    for (const auto& [id, text] : texts) {
        setItemText(id, text->getId());
    }
    // loadControls selects by these item values and not by position, so they have to equal the
    // numbers stored in the tool's unit.
    unit_.setItems(std::vector<mfcutil::widgets::SortedIntComboWidget::Item>{
        {0, getMessageText(TOOL_UNIT_INCHES)}, {1, getMessageText(TOOL_UNIT_MILLIMETERS)}});
    // The same holds here for the tool's material, 0 to 4.
    material_.setItems(std::vector<mfcutil::widgets::SortedIntComboWidget::Item>{
        {0, getMessageText(TOOL_MATERIAL_UNSPECIFIED)},
        {1, getMessageText(TOOL_MATERIAL_HSS)},
        {2, getMessageText(TOOL_MATERIAL_TI_COATED)},
        {3, getMessageText(TOOL_MATERIAL_CARBIDE)},
        {4, getMessageText(TOOL_MATERIAL_CERAMICS)}});
    // A translation longer than the field still shows whole in the open list.
    unit_.fitDroppedWidth();
    material_.fitDroppedWidth();
    // Comes after the combo boxes get their items, because the loading in updateControls selects
    // the tool's unit and material among them.
    fillToolList(false);
    updateControls();
    if (Options::options().get(&Options::Values::showDuplicateKeyAccelerators)) {
        reportDuplicateKeyAccelerators(m_hWnd);
    }
}

// Takes the types from drill to counter sink except three. A type added between the two ends
// counts as supported unless it is excluded here as well.
bool ToolParametersPropertyPage::isSupportedToolType(int32_t type) {
    return type >= TOOL_DRILL && type <= TOOL_COUNTER_SINK && type != TOOL_BLOCK_DRILL &&
           type != TOOL_RADIUS_MILL && type != TOOL_COUNTER_BORE;
}

// Asks for a tool and a supported type. It says nothing about the entries in the fields, which
// areFieldsValid checks.
bool ToolParametersPropertyPage::isToolValid() const {
    return selectedSlot_ != 0 && isSupportedToolType(getSheet().getWorkingSet().tool.type);
}

// Brings the whole page in line with the working set and may be called before the window exists.
void ToolParametersPropertyPage::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    const Parameters& p = getSheet().getWorkingSet();
    const bool readOnly = isReadOnly();
    // Another page gave the operation another tool (the holder page's new tool).
    if (p.toolSlot != selectedSlot_) {
        // Set before the refill, so that fillToolList marks the new tool's row. The tool is not
        // taken again, as the working set already holds it.
        selectedSlot_ = p.toolSlot;
        getSheet().selectToolSlot(selectedSlot_);
        fillToolList(false);
    }
    loadControls();
    // Hidden on each update, after the fields are loaded.
    for (const int32_t id : TOOL_HIDDEN_CONTROLS) {
        hideItem(id);
    }
    // Depends on read-only alone: a new tool can be created while none is selected.
    newTool_.EnableWindow(!readOnly);
    coolant_.ShowWindow(ui::SW_SHOW);
    coolant_.EnableWindow(!readOnly);
    // Set here and not in loadControls, because the flag belongs to the operation; choosing
    // another tool leaves it alone.
    forceToolChange_.SetCheck(p.get<bool>(ParameterID::FORCE_TOOL_CHANGE) ? 1 : 0);
    forceToolChange_.EnableWindow(!readOnly);
}

// Two conditions steer the fields: shown, a slot other than 0, decides whether they hold values,
// and valid whether they can be used. A tool of an unsupported type therefore shows its numbers in
// disabled fields, with OK and Generate disabled too.
void ToolParametersPropertyPage::loadControls() {
    refreshPreview();
    const ToolSpecification& tool = getSheet().getWorkingSet().tool;
    ParametersPropertySheet& sheet = getSheet();
    const bool valid = isToolValid();
    const bool readOnly = isReadOnly();
    const bool shown = selectedSlot_ != 0;
    // The sheet's own window may not exist yet while its pages are being set up.
    if (sheet.m_hWnd != nullptr) {
        ui::enableWindow(ui::getDlgItem(sheet.m_hWnd, ui::IDOK), valid);
        ui::enableWindow(ui::getDlgItem(sheet.m_hWnd, ParametersPropertySheet::GENERATE), valid);
    }
    toolList_.EnableWindow(!readOnly);
    const auto spinRange = [](SpinWidget& spin, double maximum) {
        spin.minimum = 0;
        spin.maximum = maximum;
    };
    // The fields of the operation's use of the tool.
    const auto editable = [&](ui::CWnd& field, SpinWidget& spin) {
        field.EnableWindow(valid);
        // A read-only sheet keeps the field enabled but locked, so its text can still be selected
        // and copied. The spin button has no such state and is disabled.
        field.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
        spin.EnableWindow(valid && !readOnly);
        spinRange(spin, TOOL_SPIN_MAXIMUM);
    };
    const auto whole = [&](OrdinalEditWidget& field, SpinWidget& spin, int32_t value) {
        field.constraint = TOOL_NOT_NEGATIVE;
        editable(field, spin);
        // An empty optional clears the field, which keeps the leftover record of a removed tool
        // from showing.
        field.setValue(shown ? std::optional<int32_t>(value) : std::nullopt);
    };
    whole(number_, numberSpin_, static_cast<int32_t>(tool.number));
    whole(diameterOffset_, diameterOffsetSpin_, tool.diameterOffset);
    whole(lengthOffset_, lengthOffsetSpin_, tool.lengthOffset);
    whole(spindleSpeed_, spindleSpeedSpin_, static_cast<int32_t>(tool.spindleSpeed));
    // Sets no constraint, unlike the whole numbers: the feedrates got theirs in OnInitDialog.
    const auto real = [&](EntityEditWidget& field, SpinWidget& spin, double value) {
        editable(field, spin);
        field.setValue(shown ? std::optional<double>(value) : std::nullopt);
    };
    real(cuttingFeedrate_, cuttingFeedrateSpin_, tool.cuttingFeedrate);
    real(plungeFeedrate_, plungeFeedrateSpin_, tool.plungeFeedrate);
    real(retractionFeedrate_, retractionFeedrateSpin_, tool.retractionFeedrate);

    // Disabled whatever the tool and the sheet, like the two combo boxes after it.
    description_.EnableWindow(false);
    description_.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
    description_.setText(shown ? tool.description : std::u16string());
    for (auto [combo, value] :
         {std::pair{&unit_, tool.unit}, std::pair{&material_, static_cast<int32_t>(tool.material)}}) {
        if (shown) {
            combo->selectValue(value);
        } else {
            // Index -1 clears the selection, the counterpart of an empty field.
            combo->SetCurSel(-1);
        }
        combo->EnableWindow(false);
    }
    // The tool's own geometry is shown only.
    const auto display = [&](EntityEditWidget& field, SpinWidget& spin, std::optional<double> value) {
        // The value is optional because some types have no corner radius or taper angle. Their
        // fields stay empty even with a tool selected, and OnOK reads that as 0.
        field.setValue(shown ? value : std::nullopt);
        field.EnableWindow(false);
        spin.EnableWindow(false);
        spinRange(spin, TOOL_SPIN_MAXIMUM);
    };
    display(diameter_, diameterSpin_, tool.diameter);
    display(cornerRadius_, cornerRadiusSpin_,
            hasCornerRadius(tool.type) ? std::optional<double>(tool.cornerRadius) : std::nullopt);
    display(taperAngle_, taperAngleSpin_,
            hasTaperAngle(tool.type) ? std::optional<double>(tool.taperAngle) : std::nullopt);
    // Has to follow the display of the angle, which has just set the general maximum.
    spinRange(taperAngleSpin_, 90);
    display(bodyLength_, bodyLengthSpin_, tool.bodyLength);
    display(shoulderLength_, shoulderLengthSpin_, tool.shoulderLength);
    display(fluteLength_, fluteLengthSpin_, tool.fluteLength);
    // Shows the widest shaft section, which can differ from the stored shaftDiameter.
    display(shankDiameter_, shankDiameterSpin_, shankDiameterOf(tool));
}

// Gives the corner radius that the tool's type allows for an entry and leaves the tool itself
// unchanged. With diameter 10 a flat end mill gives 0 and a ball end mill 5, whatever was entered;
// a bull nose end mill turns 7 into 5, -1 into 0 and keeps 3.
double ToolParametersPropertyPage::limitCornerRadius(const ToolSpecification& tool, double entry) {
    const double half = tool.diameter * 0.5;
    switch (tool.type) {
        case TOOL_FLAT_END_MILL:
            return 0;
        case TOOL_BALL_END_MILL:
            return half;
        case TOOL_BULL_NOSE_END_MILL:
            return entry < 0 ? 0 : std::min(half, entry);
        case TOOL_TAPERED_MILL: {
            // The largest radius whose arc meets both the flank and the tip.
            double r = half < TOOL_TINY ? 0 : half;
            const double v = entry < TOOL_TINY ? 0 : entry;
            // Angles above 90 are capped here, and negative or tiny ones count as no taper, for
            // which half the diameter is the limit.
            double a = std::min(90.0, tool.taperAngle);
            if (tool.taperAngle < 0 || a < TOOL_TINY) {
                a = 0;
            }
            // A flank at 90 degrees or more meets no arc: the tip's radius is the limit.
            if (a >= 90) {
                // With the angle at 0 the formula below is skipped. At 90 its divisor, 1 - cos(0),
                // would be zero.
                a = 0;
            }
            if (a >= TOOL_TINY) {
                const double toRadians = std::numbers::pi / 180;
                // Tip and flank meet at 90 + a degrees, and the arc touches each of them at half
                // the diameter from that corner. The law of cosines gives the square of the chord
                // between the two points; the arc spans 90 - a degrees, so dividing by 2 * (1 -
                // cos(90 - a)) leaves the square of its radius. Half 5 and 30 degrees give 5 *
                // sqrt(1.5 / 0.5), about 8.66: an entry of 12 becomes 8.66 and 6 stays.
                r = std::sqrt((1 - std::cos((a + 90) * toRadians)) * 2 * half * half /
                              (2 * (1 - std::cos((90 - a) * toRadians))));
            }
            return std::min(r, v);
        }
        default:
            // Other types keep the radius of the record; the entry is ignored.
            return tool.cornerRadius;
    }
}

// Carries the fields into the record when one of them is left. An offset, speed or feedrate that
// does not evaluate is not stored, and its field goes back to the stored number.
void ToolParametersPropertyPage::commitFields() {
    Parameters& p = getSheet().getWorkingSet();
    ToolSpecification& tool = p.tool;
    for (auto [field, value] :
         {std::pair{&diameterOffset_, &tool.diameterOffset}, std::pair{&lengthOffset_, &tool.lengthOffset}}) {
        if (const std::optional<int32_t> entry = field->evaluateExpression()) {
            *value = *entry;
        } else {
            field->setValue(*value);
        }
    }
    // For these two types the radius follows from type and diameter, so the field is not read.
    if (tool.type == TOOL_FLAT_END_MILL || tool.type == TOOL_BALL_END_MILL) {
        tool.cornerRadius = limitCornerRadius(tool, 0);
    } else if (tool.type == TOOL_BULL_NOSE_END_MILL || tool.type == TOOL_TAPERED_MILL) {
        // An entry that does not evaluate leaves the stored radius, which the step below writes
        // back into the field.
        if (const std::optional<double> entry = cornerRadius_.evaluateExpression()) {
            tool.cornerRadius = limitCornerRadius(tool, *cornerRadius_.getValue(tool.cornerRadius));
        }
    }
    // Written back in any case, so the field shows the limited number: 7 on a bull nose end mill
    // of diameter 10 turns into 5.
    cornerRadius_.setValue(selectedSlot_ != 0 && hasCornerRadius(tool.type)
                               ? std::optional<double>(tool.cornerRadius)
                               : std::nullopt);
    if (const std::optional<int32_t> speed = spindleSpeed_.evaluateExpression()) {
        tool.spindleSpeed = *speed;
    } else {
        spindleSpeed_.setValue(static_cast<int32_t>(tool.spindleSpeed));
    }
    storeFeedrate(cuttingFeedrate_, tool.cuttingFeedrate);
    storeFeedrate(plungeFeedrate_, tool.plungeFeedrate);
    storeFeedrate(retractionFeedrate_, tool.retractionFeedrate);
    tool.description = description_.getText();
    // A read-only sheet does not get the slot written again.
    if (!isReadOnly()) {
        p.toolSlot = selectedSlot_;
        getSheet().selectToolSlot(selectedSlot_);
    }
    // Comes last, as the preview copies the record and the corner radius may just have changed.
    refreshPreview();
}

// Stores the entry, or resets the field if it does not evaluate. The old number is handed to
// getValue, so one that the field shows rounded is not cut to its displayed digits just because
// the field was left.
void ToolParametersPropertyPage::storeFeedrate(EntityEditWidget& field, double& value) {
    // The stored number itself while the field shows it unchanged.
    if (field.evaluateExpression()) {
        value = *field.getValue(value);
    } else {
        field.setValue(value);
    }
}

// With an addend of 100 for length and 200 for diameter, tool 7 gets the offsets 107 and 207. When
// the host does not tie offsets to the number, both stay as they are. Only the record changes
// here; the fields need showOffsets or loadControls.
void ToolParametersPropertyPage::offsetsFromNumber(ToolSpecification& tool) {
    if (MasterCam::useToolNumberForOffsets()) {
        const auto number = static_cast<int32_t>(tool.number);
        tool.lengthOffset = MasterCam::getLengthOffsetAdd() + number;
        tool.diameterOffset = MasterCam::getDiameterOffsetAdd() + number;
    }
}

void ToolParametersPropertyPage::showOffsets() {
    const ToolSpecification& tool = getSheet().getWorkingSet().tool;
    lengthOffset_.setValue(tool.lengthOffset);
    diameterOffset_.setValue(tool.diameterOffset);
}

// Stores the number, or restores the field if the entry does not evaluate, and lets the offsets
// follow before the general commit.
void ToolParametersPropertyPage::onKillFocusNumber() {
    ToolSpecification& tool = getSheet().getWorkingSet().tool;
    if (const std::optional<int32_t> entry = number_.evaluateExpression()) {
        tool.number = static_cast<uint32_t>(*entry);
    } else {
        number_.setValue(static_cast<int32_t>(tool.number));
    }
    if (MasterCam::useToolNumberForOffsets()) {
        offsetsFromNumber(tool);
        // Needed before commitFields, which reads the offset fields back into the record: the old
        // entries still standing there would overwrite the offsets just worked out.
        showOffsets();
    }
    commitFields();
}

void ToolParametersPropertyPage::onKillFocusCommon() { commitFields(); }

// Stores a valid speed only. A rejected entry stays in the field for correction until a later
// commitFields or loadControls resets it.
void ToolParametersPropertyPage::onKillFocusSpindleSpeed() {
    ToolSpecification& tool = getSheet().getWorkingSet().tool;
    if (const std::optional<int32_t> speed = spindleSpeed_.evaluateExpression()) {
        tool.spindleSpeed = *speed;
    }
}

void ToolParametersPropertyPage::onKillFocusCuttingFeedrate() {
    // Tested beforehand so that storeFeedrate never gets to its resetting branch, which would wipe
    // the rejected entry as soon as the field is left. The plunge and retraction feedrates are
    // handled the same way.
    if (cuttingFeedrate_.evaluateExpression()) {
        storeFeedrate(cuttingFeedrate_, getSheet().getWorkingSet().tool.cuttingFeedrate);
    }
}

void ToolParametersPropertyPage::onKillFocusPlungeFeedrate() {
    if (plungeFeedrate_.evaluateExpression()) {
        storeFeedrate(plungeFeedrate_, getSheet().getWorkingSet().tool.plungeFeedrate);
    }
}

void ToolParametersPropertyPage::onKillFocusRetractionFeedrate() {
    if (retractionFeedrate_.evaluateExpression()) {
        storeFeedrate(retractionFeedrate_, getSheet().getWorkingSet().tool.retractionFeedrate);
    }
}

// Stored on the click, so OnOK has no need to read the box.
void ToolParametersPropertyPage::onForceToolChangeClicked() {
    getSheet().getWorkingSet().set(ParameterID::FORCE_TOOL_CHANGE,
                                   forceToolChange_.GetCheck() == static_cast<int32_t>(ui::BST_CHECKED));
}

void ToolParametersPropertyPage::onNewToolClicked() { createNewTool(); }

void ToolParametersPropertyPage::onCoolantClicked() {
    Parameters& p = getSheet().getWorkingSet();
    // Works on the operation's coolant, not the tool's. Taking another tool replaces it when the
    // host takes feeds from the tool.
    p.coolant = MasterCam::editCoolant(p.coolant);
}

// Stops at the first field that does not evaluate. The displayed geometry counts as well as the
// fields that can be edited.
bool ToolParametersPropertyPage::areFieldsValid() const {
    for (const OrdinalEditWidget* field : {&number_, &diameterOffset_, &lengthOffset_, &spindleSpeed_}) {
        if (!field->evaluateExpression()) {
            return false;
        }
    }
    for (const EntityEditWidget* field :
         {&diameter_, &cornerRadius_, &taperAngle_, &bodyLength_, &shoulderLength_, &fluteLength_,
          &shankDiameter_, &cuttingFeedrate_, &plungeFeedrate_, &retractionFeedrate_}) {
        if (!field->evaluateExpression()) {
            return false;
        }
    }
    return true;
}

// Reads number, offsets and geometry again, because the Enter key can confirm the sheet while a
// field still has the focus and its kill-focus handler has not run. Speed and feedrates are not
// read here; their own handlers and commitFields store them.
void ToolParametersPropertyPage::OnOK() {
    ToolSpecification& tool = getSheet().getWorkingSet().tool;
    if (const std::optional<int32_t> value = number_.evaluateExpression()) {
        tool.number = static_cast<uint32_t>(*value);
    }
    if (const std::optional<int32_t> value = diameterOffset_.evaluateExpression()) {
        tool.diameterOffset = *value;
    }
    if (const std::optional<int32_t> value = lengthOffset_.evaluateExpression()) {
        tool.lengthOffset = *value;
    }
    // Diameter and taper angle have to be in the record before the radius is limited, since
    // limitCornerRadius works from both.
    tool.diameter = *diameter_.getValue(tool.diameter);
    // A type without the value shows an empty field and stores 0.
    tool.cornerRadius = cornerRadius_.evaluateExpression() ? *cornerRadius_.getValue(tool.cornerRadius) : 0;
    tool.taperAngle = taperAngle_.evaluateExpression() ? *taperAngle_.getValue(tool.taperAngle) : 0;
    // The limits of the commit hold for a radius that came in too large
    // (from the host's tool editor) and was never left.
    if (hasCornerRadius(tool.type)) {
        // A bull nose end mill of diameter 10 that came in with radius 8 is stored with 5.
        tool.cornerRadius = limitCornerRadius(tool, tool.cornerRadius);
    }
    tool.bodyLength = *bodyLength_.getValue(tool.bodyLength);
    tool.shoulderLength = *shoulderLength_.getValue(tool.shoulderLength);
    tool.fluteLength = *fluteLength_.getValue(tool.fluteLength);
    // The fallback is the number loadControls displayed, the widest section. The sections
    // themselves are not changed.
    tool.shaftDiameter = *shankDiameter_.getValue(shankDiameterOf(tool));
    tool.description = description_.getText();
    // Called last, so the base class finds the finished record.
    ParametersPropertyPage::OnOK();
}

// Hands the working set's tool to the preview and asks for a repaint. Callers need not check for a
// window, as it returns without one.
void ToolParametersPropertyPage::refreshPreview() {
    if (preview_.m_hWnd == nullptr) {
        return;
    }
    // Works on a copy, because hiding the holder clears its sections and the operation has to keep
    // them.
    previewTool_ = getSheet().getWorkingSet().tool;
    if (!previewSettings_.showHolder) {
        previewTool_.holderSections.clear();
    }
    preview_.solid = solid_;
    // Without a tool the fields are empty and so is the preview: the empty
    // tool's record would show as a stub of its holder.
    preview_.noTool = selectedSlot_ == 0;
    preview_.activeSection = 0;
    preview_.setGeometry(previewTool_);
    preview_.dirty = true;
    // Only requests the painting, which happens later; that is why geometry and flags are set
    // before it.
    ui::invalidateRect(preview_.m_hWnd, nullptr, true);
}

// Turns the focused field into the zone of the preview to highlight. Fields that stand for no part
// of the tool, such as the number or the feedrates, give 0.
void ToolParametersPropertyPage::onFieldFocus(uint32_t id) {
    int32_t part = 0;
    switch (id) {
        case CORNER_RADIUS:
            part = ToolOpenGLWidget::ZONE_CORNER;
            break;
        case FLUTE_LENGTH:
            part = ToolOpenGLWidget::ZONE_FLUTE;
            break;
        // Three fields share the shoulder zone, so moving between them needs no redraw.
        case TAPER_ANGLE:
        case SHOULDER_LENGTH:
        case DIAMETER:
            part = ToolOpenGLWidget::ZONE_SHOULDER;
            break;
        case SHANK_DIAMETER:
            part = ToolOpenGLWidget::ZONE_SHAFT;
            break;
        case BODY_LENGTH:
            part = ToolOpenGLWidget::ZONE_BODY;
            break;
        default:
            break;
    }
    // Remembered even while highlighting is off, so that showPreviewMenu can light the right zone
    // when it is switched on.
    focusedPart_ = part;
    if (part != preview_.highlightZone) {
        preview_.highlightZone = previewSettings_.highlight ? part : ToolOpenGLWidget::ZONE_NONE;
        refreshPreview();
    }
}

// Looks for the right click here, before the message is dispatched to the preview's window. The
// message goes on to the base class either way.
bool ToolParametersPropertyPage::PreTranslateMessage(ui::Message& message) {
    if (isPreviewRightClick(message, preview_)) {
        showPreviewMenu();
    }
    return ParametersPropertyPage::PreTranslateMessage(message);
}

void ToolParametersPropertyPage::OnDestroy() {
    // Done before the base class, while the page's child windows still exist.
    destroyPagePreview(preview_);
    // The page owns the pictures; the list lets go of them before they go.
    if (toolList_.m_hWnd != nullptr) {
        toolList_.SetImageList(nullptr, ui::LVSIL_NORMAL);
    }
    ParametersPropertyPage::OnDestroy();
}

std::optional<std::u16string> ToolParametersPropertyPage::getToolTipText(int32_t controlId) {
    // Built once, on the first call. A field and its spin button have separate ids and so need an
    // entry each, with the same text.
    static const ToolTip tips[] = {
        {TOOL_LIST, &TOOL_TIP_LIST},
        {NUMBER, &TOOL_TIP_NUMBER},
        {NUMBER_SPIN, &TOOL_TIP_NUMBER},
        {DIAMETER_OFFSET, &TOOL_TIP_DIAMETER_OFFSET},
        {DIAMETER_OFFSET_SPIN, &TOOL_TIP_DIAMETER_OFFSET},
        {LENGTH_OFFSET, &TOOL_TIP_LENGTH_OFFSET},
        {LENGTH_OFFSET_SPIN, &TOOL_TIP_LENGTH_OFFSET},
        {MATERIAL, &TOOL_TIP_MATERIAL},
        {DIAMETER, &TOOL_TIP_DIAMETER},
        {DIAMETER_SPIN, &TOOL_TIP_DIAMETER},
        {CORNER_RADIUS, &TOOL_TIP_CORNER_RADIUS},
        {CORNER_RADIUS_SPIN, &TOOL_TIP_CORNER_RADIUS},
        {TAPER_ANGLE, &TOOL_TIP_TAPER_ANGLE},
        {TAPER_ANGLE_SPIN, &TOOL_TIP_TAPER_ANGLE},
        {BODY_LENGTH, &TOOL_TIP_BODY_LENGTH},
        {BODY_LENGTH_SPIN, &TOOL_TIP_BODY_LENGTH},
        {SHOULDER_LENGTH, &TOOL_TIP_SHOULDER_LENGTH},
        {SHOULDER_LENGTH_SPIN, &TOOL_TIP_SHOULDER_LENGTH},
        {FLUTE_LENGTH, &TOOL_TIP_FLUTE_LENGTH},
        {FLUTE_LENGTH_SPIN, &TOOL_TIP_FLUTE_LENGTH},
        {SHANK_DIAMETER, &TOOL_TIP_SHANK_DIAMETER},
        {SHANK_DIAMETER_SPIN, &TOOL_TIP_SHANK_DIAMETER},
        {SPINDLE_SPEED, &TOOL_TIP_SPINDLE_SPEED},
        {SPINDLE_SPEED_SPIN, &TOOL_TIP_SPINDLE_SPEED},
        {CUTTING_FEEDRATE, &TOOL_TIP_CUTTING_FEEDRATE},
        {CUTTING_FEEDRATE_SPIN, &TOOL_TIP_CUTTING_FEEDRATE},
        {PLUNGE_FEEDRATE, &TOOL_TIP_PLUNGE_FEEDRATE},
        {PLUNGE_FEEDRATE_SPIN, &TOOL_TIP_PLUNGE_FEEDRATE},
        {RETRACTION_FEEDRATE, &TOOL_TIP_RETRACTION_FEEDRATE},
        {RETRACTION_FEEDRATE_SPIN, &TOOL_TIP_RETRACTION_FEEDRATE},
        {DESCRIPTION, &TOOL_TIP_DESCRIPTION},
        {UNIT, &TOOL_TIP_UNIT},
        {PREVIEW, &TOOL_TIP_PREVIEW},
        {NEW_TOOL, &TOOL_TIP_NEW_TOOL},
        {COOLANT, &TOOL_TIP_COOLANT},
        {FORCE_TOOL_CHANGE, &TOOL_TIP_FORCE_TOOL_CHANGE},
        // Holder controls this page hides or has not.
        {100, &TOOL_TIP_SECTION_UP},
        {101, &TOOL_TIP_SECTION_DOWN},
        {102, &TOOL_TIP_SECTION_REMOVE},
        {103, &TOOL_TIP_SECTION_ADD},
        {1008, &TOOL_TIP_SECTION_LENGTH},
        {1027, &TOOL_TIP_SECTION_LENGTH},
        {1010, &TOOL_TIP_SECTION_DIAMETER},
        {1029, &TOOL_TIP_SECTION_DIAMETER},
        {1045, &TOOL_TIP_ACTIVE_SECTION},
        {1012, &TOOL_TIP_HOLDER_CLEARANCE},
        {1031, &TOOL_TIP_HOLDER_CLEARANCE},
        {1041, &TOOL_TIP_HOLDER_MODE},
        {1044, &TOOL_TIP_TILT_ALL},
    };
    return findToolTip(tips, controlId);
}

namespace {

// The sheet makes its tool page through this.
const bool toolPageRegistered = registerPage<ToolParametersPropertyPage>(PageClass::TOOL);

}  // namespace
