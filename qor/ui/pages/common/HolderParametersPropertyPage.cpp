/*
 * Edits the holder collision settings of an operation, along with its tool's holder, projection
 * and name. Field edits go into the sheet's working set on losing focus, while a holder picked in
 * the list is first just reported to the sheet. OnKillActive hands the pick and a changed
 * projection over when the page is left, asking first if other operations share the tool. That
 * decision rests on shownSlot_, holderChosen_ and handedProjection_, which followToolSlot resets
 * when the working set names another tool. updateControls is the common refresh and reuses the
 * mode and four-axis handlers to settle which controls are enabled.
 */
#include "qor/ui/pages/common/HolderParametersPropertyPage.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/gdi/Paint.h"
#include "qor/ApplicationContext.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/Parameters.h"
#include "qor/parameters/Strategy.h"
#include "qor/ui/manager/UpdateToolDialog.h"
#include "qor/ui/pages/common/PagePreview.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;
using mfcutil::widgets::EntityEditWidget;
using mfcutil::widgets::SpinWidget;
using Page = HolderParametersPropertyPage;

namespace {

// These constants are turned into text at the point of use, through getMessageText or getId, so
// localize can run again and renew the labels and the mode list.
const Message HOLDER_TEXT_HOLDER_CLEARANCE = "Holder clearance";
const Message HOLDER_TEXT_SHAFT_CLEARANCE = "Shaft clearance";
const Message HOLDER_MODE_IGNORE = "Ignore";
const Message HOLDER_MODE_TRIMMING = "Trimming";
const Message HOLDER_MODE_DETECT_LENGTH = "Detect length";
const Message HOLDER_MODE_FAIL = "Fail on collision";
const Message HOLDER_MODE_AVOID_STOCK = "Avoid stock";
const Message HOLDER_MODE_TILT = "Tilt to avoid collision";
const Message HOLDER_MODE_PULL_AWAY = "Pull away";

const Message HOLDER_TIP_HOLDER_CLEARANCE =
    "The Holder clearance defines the safety distance between the holder and the part (or stock). If the "
    "holder gets closer to the part (or stock) than this distance, it will be treated as a collision.";
const Message HOLDER_TIP_SHAFT_CLEARANCE =
    "The Shaft clearance defines the safety distance between the shaft and the part (or stock). If the shaft "
    "gets closer to the part (or stock) than this distance, it will be treated as a collision.";
const Message HOLDER_TIP_MODE = "Control type for holder avoidance.";
const Message HOLDER_TIP_4_AXIS = "Force tilt only along toolpath.";
const Message HOLDER_TIP_IGNORE_TRIMMED =
    "All paths which are trimmed in tilt algorithm are ignored if enabled.";
const Message HOLDER_TIP_FAN_DISTANCE =
    "Specify the smoothing distance that should be applied in the tilt algorithm. Bigger value provide "
    "smother "
    "toolpath after tilt.";
const Message HOLDER_TIP_TILT_ANGLE =
    "The tilt angle is the angle at which the tool will be initially tilted.";
const Message HOLDER_TIP_TILT_DEVIATION =
    "The option tilt angle deviation +/- allows you to set the maximum allowed tilt angle in all directions "
    "away "
    "from the initial position.";
const Message HOLDER_TIP_SEGMENT_LENGTH =
    "Specifies maximum allowed distance between neighboring points in toolpath after tilt.";
const Message HOLDER_TIP_AXIS_CHANGE =
    "Specifies maximum allowed tool axis change between neighboring points in toolpath after tilt.";

const Message HOLDER_CAPTION = "Holder";
const Message HOLDER_NOT_TAKEN =
    "The tool did not take the chosen holder: the tool keeps its previous holder.";

constexpr char16_t HOLDER_NOT_NEGATIVE[] = u"value >= 0";
// Limits the spin buttons alone; a typed value is checked against the field's constraint text
// instead.
constexpr double HOLDER_SPIN_MAXIMUM = 1000000;
// Projections that differ by no more than this count as equal in OnKillActive, so rounding in the
// edit field does not raise the shared tool question. From 50 to 50.000000001 is no change, from
// 50 to 50.5 is one.
constexpr double HOLDER_PROJECTION_TOLERANCE = 1e-8;

// Strategies that offer the four-axis box. For them the tilt angle field also depends on that box,
// see on4AxisTiltClicked.
bool isFourAxisStrategy(int32_t s) {
    return s == Strategy::PARALLEL || s == Strategy::RADIAL || s == Strategy::PARALLEL_ROUGHING;
}

// Strategies whose tilt angle is open to editing in tilt mode without any four-axis box.
bool isLeadingStrategy(int32_t s) { return s == Strategy::CONTOUR || s == Strategy::POCKET; }

// The modes the strategy offers, in the combo's order.
std::vector<mfcutil::widgets::SortedIntComboWidget::Item> modesOf(int32_t s) {
    // Facing gets "Ignore" alone. Any other strategy starts with the same four modes, and the
    // switch appends what it can do beyond them: contour ends up with Ignore, Fail, Trimming,
    // Detect length, Tilt and Pull away, in that order.
    std::vector<mfcutil::widgets::SortedIntComboWidget::Item> items;
    const auto add = [&](Page::Mode mode, const Message& text) {
        items.emplace_back(mode, getMessageText(text));
    };
    add(Page::IGNORE, HOLDER_MODE_IGNORE);
    if (s != Strategy::FACING) {
        add(Page::FAIL, HOLDER_MODE_FAIL);
        add(Page::TRIMMING, HOLDER_MODE_TRIMMING);
        add(Page::DETECT_LENGTH, HOLDER_MODE_DETECT_LENGTH);
    }
    switch (s) {
        case Strategy::CONTOUR:
        case Strategy::HORIZONTAL_CLEARING:
        case Strategy::PARALLEL:
        case Strategy::RADIAL:
        case Strategy::SPIRAL:
        case Strategy::PARALLEL_ROUGHING:
            add(Page::TILT, HOLDER_MODE_TILT);
            add(Page::PULL_AWAY, HOLDER_MODE_PULL_AWAY);
            break;
        case Strategy::POCKET:
            add(Page::TILT, HOLDER_MODE_TILT);
            add(Page::AVOID_STOCK, HOLDER_MODE_AVOID_STOCK);
            add(Page::PULL_AWAY, HOLDER_MODE_PULL_AWAY);
            break;
        case Strategy::SCALLOP:
        case Strategy::PENCIL:
        case Strategy::PROJECT:
        case Strategy::HYBRID:
            add(Page::TILT, HOLDER_MODE_TILT);
            break;
        case Strategy::ADAPTIVE_CLEARING:
            // Tilting is offered for adaptive clearing in beta mode only; otherwise its list goes
            // from Detect length straight to Avoid stock.
            if (Options::options().getBetaMode()) {
                add(Page::TILT, HOLDER_MODE_TILT);
            }
            add(Page::AVOID_STOCK, HOLDER_MODE_AVOID_STOCK);
            add(Page::PULL_AWAY, HOLDER_MODE_PULL_AWAY);
            break;
        // The 2D strategies end here with the four common modes, though updateControls disables
        // the combo for them.
        default:
            break;
    }
    return items;
}

// Uses std::to_chars because it ignores the locale: the decimal sign is a point whatever the
// user's language, as an expression needs. It gives the shortest text that reads back as the same
// double, so 25.4 stays "25.4" and 100000 becomes "1e+05". The characters are plain ASCII, which
// is why they can be widened one by one.
std::u16string shortestText(double value) {
    char buffer[64];
    const auto [end, failure] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return failure == std::errc() ? std::u16string(buffer, end) : std::u16string(u"0");
}

// Gives the sheet's own parameter object, not a copy, so writes through the reference change what
// the other pages of the sheet work on. Throws instead of returning null, which lets the callers
// use the result unchecked.
Parameters& workingSet(const ParametersPropertyPage& page) {
    Parameters* p = page.getParameters();
    if (p == nullptr) {
        throw NullPointerException();
    }
    return *p;
}

}  // namespace

IMPLEMENT_DYNCREATE(HolderParametersPropertyPage, ParametersPropertyPage)

BEGIN_MESSAGE_MAP(HolderParametersPropertyPage, ParametersPropertyPage)
ON_CBN_SELCHANGE(Page::MODE, &Page::onHolderModeChanged)
ON_BN_CLICKED(Page::TILT_4_AXIS, &Page::on4AxisTiltClicked)
ON_BN_CLICKED(Page::IGNORE_TRIMMED, &Page::onIgnoreTrimmedClicked)
ON_BN_CLICKED(Page::PRESERVE_TILT, &Page::onPreserveTiltClicked)
ON_BN_CLICKED(Page::OPEN_LIBRARY, &Page::onOpenLibrary)
ON_BN_CLICKED(Page::NEW_LIBRARY, &Page::onNewLibrary)
ON_BN_CLICKED(Page::SAVE_LIBRARY, &Page::onSaveLibrary)
ON_BN_CLICKED(Page::NEW_HOLDER, &Page::onNewHolder)
ON_EN_KILLFOCUS(Page::HOLDER_CLEARANCE, &Page::onKillFocusHolderClearance)
ON_EN_KILLFOCUS(Page::SHAFT_CLEARANCE, &Page::onKillFocusShaftClearance)
ON_EN_KILLFOCUS(Page::TILT_ANGLE, &Page::onKillFocusTiltAngle)
ON_EN_KILLFOCUS(Page::TILT_DEVIATION, &Page::onKillFocusTiltDeviation)
ON_EN_KILLFOCUS(Page::FAN_DISTANCE, &Page::onKillFocusFanDistance)
ON_EN_KILLFOCUS(Page::SEGMENT_LENGTH, &Page::onKillFocusSegmentLength)
ON_EN_KILLFOCUS(Page::AXIS_CHANGE, &Page::onKillFocusAxisChange)
ON_EN_KILLFOCUS(Page::PROJECTION, &Page::onKillFocusProjection)
ON_EN_KILLFOCUS(Page::ASSEMBLY_NAME, &Page::onKillFocusAssemblyName)
ON_NOTIFY_EX_RANGE(HolderListCtrl::SELECTION_CHANGED, Page::HOLDER_LIST, Page::HOLDER_LIST,
                   &Page::onHolderListNotify)
ON_MESSAGE(HolderListCtrl::LIBRARY_OPENED, &Page::onLibraryOpened)
ON_WM_DESTROY()
END_MESSAGE_MAP()

HolderParametersPropertyPage::HolderParametersPropertyPage()
    : ParametersPropertyPage(std::u16string_view(TEMPLATE_NAME)) {}

// Binds the widget members to the controls of the dialog template, which has to happen before any
// of them is used. The preview is not among them: OnInitDialog creates it with createPagePreview.
void HolderParametersPropertyPage::DoDataExchange(ui::CDataExchange* exchange) {
    ParametersPropertyPage::DoDataExchange(exchange);
    ui::DDX_Control(exchange, HOLDER_LIST, holderList_);
    ui::DDX_Control(exchange, HOLDER_CLEARANCE_SPIN, holderClearanceSpin_);
    ui::DDX_Control(exchange, SHAFT_CLEARANCE_SPIN, shaftClearanceSpin_);
    ui::DDX_Control(exchange, SEGMENT_LENGTH_SPIN, segmentLengthSpin_);
    ui::DDX_Control(exchange, AXIS_CHANGE_SPIN, axisChangeSpin_);
    ui::DDX_Control(exchange, TILT_ANGLE_SPIN, tiltAngleSpin_);
    ui::DDX_Control(exchange, TILT_DEVIATION_SPIN, tiltDeviationSpin_);
    ui::DDX_Control(exchange, FAN_DISTANCE_SPIN, fanDistanceSpin_);
    ui::DDX_Control(exchange, PROJECTION_SPIN, projectionSpin_);
    ui::DDX_Control(exchange, HOLDER_CLEARANCE, holderClearance_);
    ui::DDX_Control(exchange, SHAFT_CLEARANCE, shaftClearance_);
    ui::DDX_Control(exchange, SEGMENT_LENGTH, segmentLength_);
    ui::DDX_Control(exchange, AXIS_CHANGE, axisChange_);
    ui::DDX_Control(exchange, TILT_ANGLE, tiltAngle_);
    ui::DDX_Control(exchange, TILT_DEVIATION, tiltDeviation_);
    ui::DDX_Control(exchange, FAN_DISTANCE, fanDistance_);
    ui::DDX_Control(exchange, PROJECTION, projection_);
    ui::DDX_Control(exchange, ASSEMBLY_NAME, assemblyName_);
    ui::DDX_Control(exchange, MODE, mode_);
    ui::DDX_Control(exchange, TILT_4_AXIS, tilt4Axis_);
    ui::DDX_Control(exchange, IGNORE_TRIMMED, ignoreTrimmed_);
    ui::DDX_Control(exchange, PRESERVE_TILT, preserveTilt_);
    ui::DDX_Control(exchange, NEW_HOLDER, newHolder_);
    ui::DDX_Control(exchange, NEW_LIBRARY, newLibrary_);
    ui::DDX_Control(exchange, OPEN_LIBRARY, openLibrary_);
    ui::DDX_Control(exchange, SAVE_LIBRARY, saveLibrary_);
}

bool HolderParametersPropertyPage::OnInitDialog() {
    const bool initialised = ParametersPropertyPage::OnInitDialog();
    if (!hasSheet()) {
        throw NullPointerException();
    }
    createPagePreview(preview_, *this, PREVIEW);
    const Parameters& p = workingSet(*this);
    // The projection and slot found on opening are the baseline OnKillActive compares with. They
    // are set before localize, whose updateControls calls followToolSlot and would otherwise
    // compare the slot with a stale one.
    handedProjection_ = p.tool.getStickout();
    shownSlot_ = p.toolSlot;
    holderList_.showToolHolder(p.toolSlot);
    showLibraryName();
    refreshPreview();
    localize();
    return initialised;
}

void HolderParametersPropertyPage::localize() {
    if (m_hWnd == nullptr) {
        return;
    }
    setItemText(HOLDER_CLEARANCE_LABEL, HOLDER_TEXT_HOLDER_CLEARANCE.getId());
    setItemText(SHAFT_CLEARANCE_LABEL, HOLDER_TEXT_SHAFT_CLEARANCE.getId());
    // The order flag is set before the items go in, so the combo shows them as modesOf lists them.
    mode_.keepOrder = true;
    // The list depends on the strategy, and updateControls selects a mode in it, so it must be
    // filled before that call.
    mode_.setItems(modesOf(getParameterMap().getInteger(ParameterID::STRATEGY)));
    updateControls();
    if (Options::options().get(&Options::Values::showDuplicateKeyAccelerators)) {
        reportDuplicateKeyAccelerators(m_hWnd);
    }
}

// False for the three 2D strategies. The page then shows zeros, disables the mode combo and the
// clearance fields, and still lets the projection, the name and the holder be edited.
bool HolderParametersPropertyPage::supportsHolderCollision(int32_t strategy) {
    return strategy != Strategy::ADAPTIVE_CLEARING_2D && strategy != Strategy::CONTOUR_2D &&
           strategy != Strategy::POCKET_2D;
}

// Builds the expression the projection field is checked with, both limits included. A shoulder
// length of 20 and a body length of 45.5 give "value >= 20 && value <= 45.5".
std::u16string HolderParametersPropertyPage::projectionConstraint(double shoulderLength, double bodyLength) {
    return u"value >= " + shortestText(shoulderLength) + u" && value <= " + shortestText(bodyLength);
}

// Loads the controls from the working set, but is not free of writes: on an editable set the two
// handlers it calls store the shown mode and the four-axis state back. The order matters, since
// both handlers read the widgets filled in before them.
void HolderParametersPropertyPage::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    Parameters& p = workingSet(*this);
    const ParameterContainer& parameters = p;
    const bool readOnly = isReadOnly();
    const bool collision = supportsHolderCollision(parameters.getInteger(ParameterID::STRATEGY));
    mode_.selectValue(parameters.getInteger(ParameterID::HOLDER_COLLISION_HOLDER_MODE));
    mode_.EnableWindow(collision && !readOnly);
    const auto show = [&](EntityEditWidget& field, SpinWidget& spin, ParameterID id) {
        field.constraint = HOLDER_NOT_NEGATIVE;
        // Without holder collision the field shows 0 while the stored parameter is left as it is
        // here.
        field.setValue(collision ? parameters.get<double>(id) : 0.0);
        field.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
        spin.minimum = 0;
        spin.maximum = HOLDER_SPIN_MAXIMUM;
    };
    show(holderClearance_, holderClearanceSpin_, ParameterID::HOLDER_COLLISION_HOLDER_CLEARANCE);
    show(shaftClearance_, shaftClearanceSpin_, ParameterID::HOLDER_COLLISION_SHAFT_CLEARANCE);
    show(axisChange_, axisChangeSpin_, ParameterID::HOLDER_COLLISION_MAX_AXIS_CHANGE);
    show(segmentLength_, segmentLengthSpin_, ParameterID::HOLDER_COLLISION_MAX_PATH_SEGMENT_LENGTH);
    show(tiltAngle_, tiltAngleSpin_, ParameterID::HOLDER_COLLISION_INIT_TILT_ANGLE);
    show(tiltDeviation_, tiltDeviationSpin_, ParameterID::HOLDER_COLLISION_MAX_TILT_ANGLE);
    show(fanDistance_, fanDistanceSpin_, ParameterID::HOLDER_COLLISION_FAN_DISTANCE);
    tilt4Axis_.SetCheck(
        parameters.get<bool>(ParameterID::HOLDER_COLLISION_TILT_4_AXIS_ENABLED) && collision ? 1 : 0);
    ignoreTrimmed_.SetCheck(
        parameters.get<bool>(ParameterID::HOLDER_COLLISION_IGNORE_TRIMMED_PATHS_ENABLED) ? 1 : 0);
    preserveTilt_.SetCheck(
        parameters.get<bool>(ParameterID::HOLDER_COLLISION_TRY_TO_MAINTAIN_TILT_ANGLE_ENABLED) ? 1 : 0);

    projection_.constraint = projectionConstraint(p.tool.shoulderLength, p.tool.bodyLength);
    projection_.setValue(p.tool.getStickout());
    // The projection belongs to the tool, not to the collision check, so the field stays enabled
    // for every strategy. On a read-only set the edit style blocks typing, yet the text can still
    // be selected and copied.
    projection_.EnableWindow(true);
    projection_.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
    projectionSpin_.minimum = 0;
    projectionSpin_.maximum = HOLDER_SPIN_MAXIMUM;
    projectionSpin_.EnableWindow(!readOnly);
    assemblyName_.setText(toWide(p.tool.hostName));
    assemblyName_.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);

    // onHolderModeChanged sets the two labels again right after this, by mode as well, so what
    // lasts from this loop is the state of the group box.
    for (const int32_t id : {GROUP, HOLDER_CLEARANCE_LABEL, SHAFT_CLEARANCE_LABEL}) {
        ui::enableWindow(getItemHandle(id), collision);
    }
    onHolderModeChanged();
    // Must come before reportChoice: if the working set has moved to another tool, the pick made
    // for the earlier one is dropped here, and reportChoice then withdraws it from the sheet
    // instead of passing it on for the new slot.
    followToolSlot();
    holderList_.showToolHolder(p.toolSlot);
    reportChoice();
    showLibraryName();
    refreshPreview();
    // Runs after onHolderModeChanged, which has already enabled the tilt angle for the whole tilt
    // mode. For parallel, radial and parallel roughing this call then narrows it to the case where
    // the four-axis box is checked.
    on4AxisTiltClicked();
    for (ui::CWnd* button : std::initializer_list<ui::CWnd*>{&newHolder_, &newLibrary_, &openLibrary_,
                                                             &saveLibrary_, &holderList_}) {
        button->EnableWindow(!readOnly);
    }
}

// Serves both the user's choice in the combo and the refresh in updateControls. It takes the mode
// from the combo, not from the parameters, so the enabled controls match the mode on screen even
// on a read-only set.
void HolderParametersPropertyPage::onHolderModeChanged() {
    ParameterContainer& parameters = workingSet(*this);
    const bool readOnly = isReadOnly();
    const int32_t mode = mode_.getSelectedValue();
    // A mode the strategy does not offer becomes the one shown, but only
    // where the set may change.
    if (!readOnly) {
        parameters.set<int>(ParameterID::HOLDER_COLLISION_HOLDER_MODE, mode);
    }
    const int32_t s = parameters.getInteger(ParameterID::STRATEGY);
    const bool collision = supportsHolderCollision(s);
    const bool tilt = mode == TILT;
    const auto enable = [&](std::initializer_list<int32_t> ids, bool on) {
        for (const int32_t id : ids) {
            // Spins and check boxes have no read-only style, so on a read-only set they are
            // disabled outright. Labels and edit fields follow the mode alone, because
            // updateControls has already made the edits read-only.
            const bool toggle =
                id == HOLDER_CLEARANCE_SPIN || id == SHAFT_CLEARANCE_SPIN || id == SEGMENT_LENGTH_SPIN ||
                id == AXIS_CHANGE_SPIN || id == TILT_ANGLE_SPIN || id == TILT_DEVIATION_SPIN ||
                id == FAN_DISTANCE_SPIN || id == PRESERVE_TILT || id == TILT_4_AXIS || id == IGNORE_TRIMMED;
            ui::enableWindow(getItemHandle(id), on && (!toggle || !readOnly));
        }
    };
    const bool clearances = collision && mode != IGNORE;
    // The labels follow their fields: enabled with the page's collision
    // check alone, they would stay black beside fields "Ignore" disables.
    enable({HOLDER_CLEARANCE_LABEL, HOLDER_CLEARANCE, HOLDER_CLEARANCE_SPIN, SHAFT_CLEARANCE_LABEL,
            SHAFT_CLEARANCE, SHAFT_CLEARANCE_SPIN},
           clearances);
    enable({SEGMENT_LENGTH_LABEL, SEGMENT_LENGTH, SEGMENT_LENGTH_SPIN, AXIS_CHANGE_LABEL, AXIS_CHANGE,
            AXIS_CHANGE_SPIN},
           tilt);
    // Narrower than the other tilt fields. In tilt mode a pocket has both tilt angle and
    // deviation, while scallop has the deviation but no tilt angle.
    enable({TILT_ANGLE_LABEL, TILT_ANGLE, TILT_ANGLE_SPIN},
           tilt && (isLeadingStrategy(s) || isFourAxisStrategy(s)));
    enable({TILT_DEVIATION_LABEL, TILT_DEVIATION, TILT_DEVIATION_SPIN}, collision && tilt);
    enable({FAN_DISTANCE_LABEL, FAN_DISTANCE, FAN_DISTANCE_SPIN, PRESERVE_TILT}, tilt);
    enable({TILT_4_AXIS}, isFourAxisStrategy(s) && collision && tilt);
    enable({IGNORE_TRIMMED}, collision && tilt);
}

// Besides the click, updateControls calls this on each refresh, hence the read-only check before
// storing. Under a 2D strategy the box is shown clear, so a refresh of an editable set stores
// false.
void HolderParametersPropertyPage::on4AxisTiltClicked() {
    ParameterContainer& parameters = workingSet(*this);
    const bool checked = tilt4Axis_.GetCheck() == static_cast<int32_t>(ui::BST_CHECKED);
    if (!isReadOnly()) {
        parameters.set(ParameterID::HOLDER_COLLISION_TILT_4_AXIS_ENABLED, checked);
    }
    if (isFourAxisStrategy(parameters.getInteger(ParameterID::STRATEGY))) {
        tiltAngle_.EnableWindow(checked && mode_.getSelectedValue() == TILT);
    }
}

// Needs no read-only check of its own: onHolderModeChanged disables this box, and the one for
// preserving the tilt, on a read-only set.
void HolderParametersPropertyPage::onIgnoreTrimmedClicked() {
    workingSet(*this).set(ParameterID::HOLDER_COLLISION_IGNORE_TRIMMED_PATHS_ENABLED,
                          ignoreTrimmed_.GetCheck() == static_cast<int32_t>(ui::BST_CHECKED));
}

void HolderParametersPropertyPage::onPreserveTiltClicked() {
    workingSet(*this).set(ParameterID::HOLDER_COLLISION_TRY_TO_MAINTAIN_TILT_ANGLE_ENABLED,
                          preserveTilt_.GetCheck() == static_cast<int32_t>(ui::BST_CHECKED));
}

// Common end of the focus handlers below. The stored value is handed to getValue and the result is
// dereferenced at once, so getValue has to yield a number when given one. On a read-only set the
// field is not read at all.
void HolderParametersPropertyPage::storeField(ParameterID id, EntityEditWidget& field) {
    ParameterContainer& parameters = workingSet(*this);
    if (!isReadOnly()) {
        parameters.set(id, *field.getValue(parameters.get<double>(id)));
    }
}

void HolderParametersPropertyPage::onKillFocusHolderClearance() {
    storeField(ParameterID::HOLDER_COLLISION_HOLDER_CLEARANCE, holderClearance_);
}
void HolderParametersPropertyPage::onKillFocusShaftClearance() {
    storeField(ParameterID::HOLDER_COLLISION_SHAFT_CLEARANCE, shaftClearance_);
}
void HolderParametersPropertyPage::onKillFocusTiltAngle() {
    storeField(ParameterID::HOLDER_COLLISION_INIT_TILT_ANGLE, tiltAngle_);
}
void HolderParametersPropertyPage::onKillFocusTiltDeviation() {
    storeField(ParameterID::HOLDER_COLLISION_MAX_TILT_ANGLE, tiltDeviation_);
}
void HolderParametersPropertyPage::onKillFocusFanDistance() {
    storeField(ParameterID::HOLDER_COLLISION_FAN_DISTANCE, fanDistance_);
}
void HolderParametersPropertyPage::onKillFocusSegmentLength() {
    storeField(ParameterID::HOLDER_COLLISION_MAX_PATH_SEGMENT_LENGTH, segmentLength_);
}
void HolderParametersPropertyPage::onKillFocusAxisChange() {
    storeField(ParameterID::HOLDER_COLLISION_MAX_AXIS_CHANGE, axisChange_);
}

// Changes the projection in the working set and redraws at once. handedProjection_ is left alone
// on purpose: the difference between the two is how OnKillActive sees that there is something to
// hand over.
void HolderParametersPropertyPage::onKillFocusProjection() {
    Parameters& p = workingSet(*this);
    if (isReadOnly()) {
        return;
    }
    p.tool.stickout = *projection_.getValue(p.tool.getStickout());
    refreshPreview();
}

// The tool keeps its name as narrow text, so it is converted here and back again in
// updateControls.
void HolderParametersPropertyPage::onKillFocusAssemblyName() {
    Parameters& p = workingSet(*this);
    if (!isReadOnly()) {
        p.tool.hostName = toNarrow(assemblyName_.getText());
    }
}

void HolderParametersPropertyPage::showLibraryName() {
    setItemTextIfChanged(LIBRARY_NAME, holderList_.getLibraryName());
}

void HolderParametersPropertyPage::onOpenLibrary() {
    holderList_.loadLibrary(true);
    showLibraryName();
}

void HolderParametersPropertyPage::onNewLibrary() {
    holderList_.newLibrary();
    showLibraryName();
}

void HolderParametersPropertyPage::onSaveLibrary() { holderList_.saveLibrary(true); }

void HolderParametersPropertyPage::onNewHolder() { holderList_.newHolder(); }

// Marks the holder as the user's pick, which is what allows OnKillActive to give it to the tool; a
// holder merely shown for the current tool does not set the flag. The sheet learns of the pick
// before its tool page is refreshed, so that page does not work from the previous one. Returning
// true ends the routing of the notification.
bool HolderParametersPropertyPage::onHolderListNotify(uint32_t, ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    ParametersPropertySheet& sheet = getSheet();
    holderChosen_ = true;
    reportChoice();
    refreshPreview();
    sheet.updateToolPage();
    return true;
}

ui::LResult HolderParametersPropertyPage::onLibraryOpened(ui::WParam, ui::LParam) {
    showLibraryName();
    return 0;
}

// The list fills in a default-constructed holder, so a default one, without identifier, comes back
// if it has nothing to fill in.
HolderSpecification HolderParametersPropertyPage::getCurrentHolder() const {
    HolderSpecification holder;
    holderList_.getCurrentHolder(holder);
    return holder;
}

// Draws from a copy of the working set's tool, so replacing the holder sections here leaves the
// real tool untouched. Does nothing while the preview has no window.
void HolderParametersPropertyPage::refreshPreview() {
    if (preview_.m_hWnd == nullptr) {
        return;
    }
    previewTool_ = workingSet(*this).tool;
    previewTool_.holderSections.clear();
    if (previewSettings_.showHolder) {
        const std::vector<HolderSpecification::Segment> sections = getCurrentHolder().getSections();
        // Walks the sections from last to first and turns each into two points. Sections (40, 30,
        // 10) and (50, 50, 20), as first, second and third, give {0, 50}, {20, 50}, {0, 30}, {10,
        // 40}. With the holder hidden the list stays empty.
        for (auto section = sections.rbegin(); section != sections.rend(); ++section) {
            previewTool_.holderSections.push_back({0, section->second});
            previewTool_.holderSections.push_back({section->third, section->first});
        }
    }
    preview_.solid = solid_;
    // An operation without a tool has nothing to show a holder on.
    preview_.noTool = workingSet(*this).toolSlot == 0;
    preview_.setGeometry(previewTool_);
    preview_.dirty = true;
    ui::invalidateRect(preview_.m_hWnd, nullptr, true);
}

// Hands the pick and the projection over to the tool on leaving the page. Whatever the user
// answers, the page can still be left: the answer decides what is written, and the base class
// alone decides the result.
bool HolderParametersPropertyPage::OnKillActive() {
    Parameters& p = workingSet(*this);
    // The slot may have changed since the last refresh. Without this, a holder picked for the
    // earlier tool would go to the new one.
    followToolSlot();
    if (!isReadOnly()) {
        uint32_t slot = p.toolSlot;
        const double projection = p.tool.getStickout();
        const HolderSpecification chosen = getCurrentHolder();
        HolderSpecification present;
        const bool hasHolder = Tool::getHolder(slot, present);
        // The default holder has no identifier, as a tool without a holder.
        const bool holderChanged = holderChosen_ && (!hasHolder || chosen.getId() != present.getId());
        const bool projectionChanged =
            !handedProjection_ || std::abs(projection - *handedProjection_) > HOLDER_PROJECTION_TOLERANCE;
        // Slot 0 means no tool, so there is nothing to hand over to.
        if (slot != 0 && (holderChanged || projectionChanged)) {
            bool handed = true;
            // A tool used by this operation alone takes the holder without a question. A changed
            // projection by itself writes nothing to the tool here; it stays in the working set.
            if (!Tool::isUsedByOtherOperations(getSheet().getOperationId(), slot)) {
                if (holderChanged) {
                    giveHolder(slot, chosen);
                }
            } else {
                const ApplicationContext* context = ApplicationContext::getInstance();
                if (context == nullptr) {
                    throw NullPointerException();
                }
                UpdateToolDialog question(ui::CWnd::FromHandle(m_hWnd));
                switch (question.DoModal()) {
                    case UpdateToolDialog::UPDATE:
                        // Tool data first, then the holder, and the operations last, so that they
                        // are updated from a tool that is complete.
                        Tool::setTool(slot, p.tool);
                        if (holderChanged) {
                            giveHolder(slot, chosen);
                        }
                        MasterCam::updateToolOfOperations(static_cast<int32_t>(slot));
                        break;
                    case UpdateToolDialog::CREATE:
                        // From here on slot means the new tool, and the shared one stays as it
                        // was. The reload below then reads the new tool too.
                        slot = Tool::createToolAt(p.tool, slot);
                        // The new tool comes without a holder: it takes the
                        // chosen one, or the one the shared tool has.
                        if (holderChanged || hasHolder) {
                            giveHolder(slot, holderChanged ? chosen : present);
                        }
                        p.toolSlot = slot;
                        // Moved along with the working set's slot. Otherwise followToolSlot would
                        // take the new tool for a switch made elsewhere and forget the pick.
                        shownSlot_ = slot;
                        getSheet().selectToolSlot(slot);
                        break;
                    default:
                        // The user declined, so the baseline stays and the same difference raises
                        // the question again the next time the page is left.
                        handed = false;
                        break;
                }
            }
            // Reads the tool again so the working set matches what the slot now holds. The
            // projection was saved before and is put back, as the slot's tool may carry another
            // one; after a declined question it therefore survives in the working set.
            ToolSpecification tool = Tool::getToolFromSlot(slot);
            tool.stickout = projection;
            p.tool = tool;
            if (handed) {
                handedProjection_ = projection;
            }
        }
    }
    reportChoice();
    getSheet().updateToolPage();
    return ParametersPropertyPage::OnKillActive();
}

// Detects that the working set has been given another tool and starts afresh for it. If slot 3 was
// shown and the set now says 5, the pick made for 3 is forgotten and the projection of the new
// tool becomes the baseline, so switching tools does not itself count as an edit.
void HolderParametersPropertyPage::followToolSlot() {
    const Parameters& p = workingSet(*this);
    if (p.toolSlot == shownSlot_) {
        return;
    }
    shownSlot_ = p.toolSlot;
    holderChosen_ = false;
    handedProjection_ = p.tool.getStickout();
}

// A refused holder is reported to the user but not to the caller, which carries on with the rest
// of the handover. holderChosen_ stays set, so the comparison is made again the next time the page
// is left.
void HolderParametersPropertyPage::giveHolder(uint32_t slot, const HolderSpecification& holder) {
    if (!Tool::setHolder(slot, holder)) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(HOLDER_CAPTION),
                                           getMessageText(HOLDER_NOT_TAKEN));
    }
}

// Keeps the sheet in step with holderChosen_. The choice is sent with the slot it was made for, so
// followToolSlot has to run first wherever the slot may have changed.
void HolderParametersPropertyPage::reportChoice() {
    if (holderChosen_) {
        getSheet().chooseHolder(getCurrentHolder(), shownSlot_);
    } else {
        getSheet().dropHolderChoice();
    }
}

// The right click is still passed on to the base class after the menu has closed.
bool HolderParametersPropertyPage::PreTranslateMessage(ui::Message& message) {
    if (isPreviewRightClick(message, preview_)) {
        showPreviewMenu();
    }
    return ParametersPropertyPage::PreTranslateMessage(message);
}

void HolderParametersPropertyPage::showPreviewMenu() {
    // This page highlights no part of the tool; the tool page reads the setting.
    if (runPreviewMenu(*this, previewSettings_) != PreviewCommand::NONE) {
        preview_.highlightZone = ToolOpenGLWidget::ZONE_NONE;
        refreshPreview();
    }
}

void HolderParametersPropertyPage::OnDestroy() {
    // The preview goes first, while the page's own window still exists.
    destroyPagePreview(preview_);
    ParametersPropertyPage::OnDestroy();
}

std::optional<std::u16string> HolderParametersPropertyPage::getToolTipText(int32_t controlId) {
    // Built once, on the first call. A field and its spin button share one text; the boxes and
    // fields not listed, such as the projection, have no entry.
    static const ToolTip tips[] = {
        {HOLDER_CLEARANCE, &HOLDER_TIP_HOLDER_CLEARANCE},
        {HOLDER_CLEARANCE_SPIN, &HOLDER_TIP_HOLDER_CLEARANCE},
        {SHAFT_CLEARANCE, &HOLDER_TIP_SHAFT_CLEARANCE},
        {SHAFT_CLEARANCE_SPIN, &HOLDER_TIP_SHAFT_CLEARANCE},
        {MODE, &HOLDER_TIP_MODE},
        {TILT_4_AXIS, &HOLDER_TIP_4_AXIS},
        {IGNORE_TRIMMED, &HOLDER_TIP_IGNORE_TRIMMED},
        {FAN_DISTANCE, &HOLDER_TIP_FAN_DISTANCE},
        {FAN_DISTANCE_SPIN, &HOLDER_TIP_FAN_DISTANCE},
        {TILT_ANGLE, &HOLDER_TIP_TILT_ANGLE},
        {TILT_ANGLE_SPIN, &HOLDER_TIP_TILT_ANGLE},
        {TILT_DEVIATION, &HOLDER_TIP_TILT_DEVIATION},
        {TILT_DEVIATION_SPIN, &HOLDER_TIP_TILT_DEVIATION},
        {SEGMENT_LENGTH, &HOLDER_TIP_SEGMENT_LENGTH},
        {SEGMENT_LENGTH_SPIN, &HOLDER_TIP_SEGMENT_LENGTH},
        {AXIS_CHANGE, &HOLDER_TIP_AXIS_CHANGE},
        {AXIS_CHANGE_SPIN, &HOLDER_TIP_AXIS_CHANGE},
    };
    return findToolTip(tips, controlId);
}

namespace {

// The sheet makes its holder page through this.
const bool holderPageRegistered = registerPage<HolderParametersPropertyPage>(PageClass::HOLDER);

}  // namespace
