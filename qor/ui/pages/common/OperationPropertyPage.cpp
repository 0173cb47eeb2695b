/*
 * Shows an operation's title, comment, numbers, NCI path, tool plane and working coordinate
 * system, and writes the user's edits back into the sheet's Parameters. updateControls copies the
 * parameters into the fields, and the kill-focus handlers, plane menus and plane dialog carry
 * changes the other way. The tool view's origin is kept in world coordinates but shown relative to
 * the WCS, so a change to the WCS has to be followed by a refresh of the tool fields. While
 * updateDepth_ is above zero the page itself is filling the origin fields, and the origin handlers
 * store nothing. The three "set" flags record which views count as chosen when the plane dialog is
 * opened.
 */
#include "qor/ui/pages/common/OperationPropertyPage.h"

#include <algorithm>
#include <limits>

#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/RecentList.h"
#include "base/system/Files.h"
#include "base/system/Registry.h"
#include "geometry/Matrix3x3.h"
#include "mfcutil/widgets/ContextMenu.h"
#include "mfcutil/widgets/FileDialogs.h"
#include "mfcutil/widgets/WindowUtilities.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationPlanes.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;
using mfcutil::widgets::EntityEditWidget;
using mfcutil::widgets::SpinWidget;

namespace {

const Message OPERATION_TEXT_NCI_PATH = "NCI P&ath";
const Message OPERATION_TEXT_PLANE = "Pl&ane";
const Message OPERATION_TEXT_WCS = "Working coordinate system";
const Message OPERATION_TEXT_NCI_TITLE = "Select NCI file";
const Message OPERATION_TEXT_ALL_FILTER = "All (*.*)";
const Message OPERATION_TEXT_NCI_FILTER = "NC intermediate (*.nci)";
const Message OPERATION_VIEW_TOP = "&Top";
const Message OPERATION_VIEW_FRONT = "&Front";
const Message OPERATION_VIEW_BACK = "&Back";
const Message OPERATION_VIEW_BOTTOM = "Botto&m";
const Message OPERATION_VIEW_RIGHT = "&Right";
const Message OPERATION_VIEW_LEFT = "&Left";
const Message OPERATION_VIEW_ISOMETRIC = "&Isometric";
const Message OPERATION_VIEW_AXONOMETRIC = "&Axonometric";
// The order is a contract: trackViewMenu returns index + 1, and the menu handlers use that as the
// system view number. Top at index 0 therefore gives 1, which matches OPERATION_SYSTEM_TOP.
// Reordering the entries would make a menu text select another plane.
const Message* const OPERATION_VIEWS[] = {
    &OPERATION_VIEW_TOP,   &OPERATION_VIEW_FRONT, &OPERATION_VIEW_BACK,      &OPERATION_VIEW_BOTTOM,
    &OPERATION_VIEW_RIGHT, &OPERATION_VIEW_LEFT,  &OPERATION_VIEW_ISOMETRIC, &OPERATION_VIEW_AXONOMETRIC};

const Message OPERATION_TIP_TITLE = "The title of the operation visible in the operation manager.";
const Message OPERATION_TIP_COMMENT = "The comment of the operation visible in the operation manager.";
const Message OPERATION_TIP_PROGRAM = "The program number.";
const Message OPERATION_TIP_SEQUENCE_START = "The sequence starting number.";
const Message OPERATION_TIP_SEQUENCE_INCREMENT = "The sequence incrementation.";
const Message OPERATION_TIP_BATCH =
    "Make operation a batch operation. Activate this option to postpone the regeneration until requested "
    "through the batch operator.";
const Message OPERATION_TIP_TOOL_X =
    "The X coordinate of the tool view origin in the working coordinate system.";
const Message OPERATION_TIP_TOOL_Y =
    "The Y coordinate of the tool view origin in the working coordinate system.";
const Message OPERATION_TIP_TOOL_Z =
    "The Z coordinate of the tool view origin in the working coordinate system.";
const Message OPERATION_TIP_TOOL_PLANE =
    "The tool plane relative to the WCS. Right-click for fast selection.";
const Message OPERATION_TIP_WCS_X = "The X coordinate of the WCS origin in the world coordinate system.";
const Message OPERATION_TIP_WCS_Y = "The Y coordinate of the WCS origin in the world coordinate system.";
const Message OPERATION_TIP_WCS_Z = "The Z coordinate of the WCS origin in the world coordinate system.";
const Message OPERATION_TIP_WCS_PLANE =
    "The working coordinate system plane. Right-click for fast selection.";
const Message OPERATION_TIP_SELECT_TOOL_ORIGIN = "Select origin of the tool view.";
const Message OPERATION_TIP_SELECT_PLANE = "Select tool plane.";
const Message OPERATION_TIP_SELECT_WCS_ORIGIN = "Select the origin of the working coordinate system.";
const Message OPERATION_TIP_NCI_PATH = "The path of the output NCI file.";

constexpr int32_t OPERATION_NCI_PATH_LABEL = 1360;
constexpr int32_t OPERATION_TOOL_PLANE_LABEL = 1130;
constexpr int32_t OPERATION_WCS_GROUP = 1139;
constexpr char16_t OPERATION_NOT_NEGATIVE[] = u"value >= 0";
// Only the spins use this bound. It lies below the largest int32_t, 2147483647, so a value reached
// by spinning still fits the signed fields.
constexpr double OPERATION_NUMBER_MAXIMUM = 1000000000;
// Applied to the origin spins in both directions, from -1000000 to 1000000. showOrigin puts no
// such limit on the edit fields themselves.
constexpr double OPERATION_ORIGIN_LIMIT = 1000000;
constexpr uint32_t OPERATION_PICK_WCS_ORIGIN = 1007;
constexpr uint32_t OPERATION_PICK_TOOL_ORIGIN = 16659;
// The plane number the coordinate conversions treat as needing no rotation, and whose matrix an
// unset view receives in fromPlane.
constexpr uint32_t OPERATION_SYSTEM_TOP = 1;
constexpr char16_t OPERATION_UI_KEY[] = u"\\ui";
constexpr char16_t OPERATION_DIALOG_KEY[] = u"\\ui\\parameters dialog";
constexpr char16_t OPERATION_NCI_FOLDER[] = u"nci folder";
constexpr char16_t OPERATION_RECENT_NCI[] = u"recent nci files";

// A view counts as set when it has a named view, a plane other than 0 or Top (1), or an origin
// away from zero. The squared length is compared, so 1e-18 stands for a distance of 1e-9: an
// origin of (0, 0, 1e-8) gives 1e-16 and is set, while (0, 0, 1e-10) gives 1e-20 and is not.
bool isSetView(const Parameters::View& view) {
    const Vector3D& o = view.origin;
    return o.x * o.x + o.y * o.y + o.z * o.z >= 1e-18 || view.viewNumber != 0 || view.planeNumber > 1;
}

// The view as the host's plane dialog takes it, and back.
OperationPlanes::Plane toPlane(bool set, const Parameters::View& view) {
    // The flag is handed in rather than worked out here, because the page may hold a view as set
    // that isSetView would not, such as Top at the zero origin chosen from the menu.
    return {set, view.origin, static_cast<int32_t>(view.viewNumber), static_cast<int32_t>(view.planeNumber)};
}

// An unset plane resets the whole view, origin and numbers included, but still gives it the Top
// matrix, since the conversions and the plane lookup multiply by that matrix.
void fromPlane(const OperationPlanes::Plane& plane, Parameters::View& view) {
    if (!plane.set) {
        view = Parameters::View{};
        view.matrix = MasterCam::getSystemViewMatrix(OPERATION_SYSTEM_TOP);
        return;
    }
    view.origin = plane.origin;
    // The two names cross over: the host's planeNumber becomes our viewNumber, and its viewNumber
    // becomes our planeNumber. Assigning like to like would swap named views and system planes.
    view.viewNumber = static_cast<uint32_t>(plane.planeNumber);
    view.planeNumber = static_cast<uint32_t>(plane.viewNumber);
    // A nonzero planeNumber means a named view, whose matrix wins; only without one does the
    // system view supply the matrix. The matrix has to be renewed with the numbers, because later
    // calculations read it directly.
    view.matrix = plane.planeNumber != 0 ? MasterCam::getViewMatrix(static_cast<uint32_t>(plane.planeNumber))
                                         : MasterCam::getSystemViewMatrix(plane.viewNumber);
}

// Returns a reference into the vector, so applyWcsCoordinate can write one axis in place. Axis 0
// is x, 1 is y, and any other value ends up at z.
double& component(Vector3D& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The parameters are unsigned but the fields hold signed numbers. Larger values are capped instead
// of turning negative: 3000000000 is shown as 2147483647.
int32_t shownNumber(uint32_t number) {
    return static_cast<int32_t>(std::min<uint32_t>(number, std::numeric_limits<int32_t>::max()));
}

// The message position packs x into the low word and y into the high word. Both are signed,
// because screens left of or above the primary one have negative coordinates: a low word of 0xFFF6
// means x = -10, not 65526.
ui::Point screenPointOfLastMessage() {
    const uint32_t position = ui::getMessagePos();
    return {static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
}

}  // namespace

// In the map below, the three tool origin fields share one handler, because under a rotated WCS a
// single shown coordinate can affect all three stored ones. The WCS origin is stored just as it is
// shown, so each of its axes can have a handler of its own.
IMPLEMENT_DYNCREATE(OperationPropertyPage, ParametersPropertyPage)

BEGIN_MESSAGE_MAP(OperationPropertyPage, ParametersPropertyPage)
ON_EN_KILLFOCUS(OperationPropertyPage::TITLE, &OperationPropertyPage::onKillFocusTitle)
ON_EN_KILLFOCUS(OperationPropertyPage::COMMENT, &OperationPropertyPage::onKillFocusComment)
ON_EN_KILLFOCUS(OperationPropertyPage::PROGRAM_NUMBER, &OperationPropertyPage::onKillFocusProgramNumber)
ON_EN_KILLFOCUS(OperationPropertyPage::SEQUENCE_START, &OperationPropertyPage::onKillFocusSequenceStart)
ON_EN_KILLFOCUS(OperationPropertyPage::SEQUENCE_INCREMENT,
                &OperationPropertyPage::onKillFocusSequenceIncrement)
ON_EN_KILLFOCUS(OperationPropertyPage::NCI_PATH, &OperationPropertyPage::onKillFocusNciPath)
ON_EN_KILLFOCUS(OperationPropertyPage::TOOL_X, &OperationPropertyPage::onKillFocusToolOrigin)
ON_EN_KILLFOCUS(OperationPropertyPage::TOOL_Y, &OperationPropertyPage::onKillFocusToolOrigin)
ON_EN_KILLFOCUS(OperationPropertyPage::TOOL_Z, &OperationPropertyPage::onKillFocusToolOrigin)
ON_EN_KILLFOCUS(OperationPropertyPage::WCS_X, &OperationPropertyPage::onKillFocusWcsX)
ON_EN_KILLFOCUS(OperationPropertyPage::WCS_Y, &OperationPropertyPage::onKillFocusWcsY)
ON_EN_KILLFOCUS(OperationPropertyPage::WCS_Z, &OperationPropertyPage::onKillFocusWcsZ)
ON_BN_CLICKED(OperationPropertyPage::SELECT_WCS_ORIGIN, &OperationPropertyPage::onSelectWcsOrigin)
ON_BN_CLICKED(OperationPropertyPage::SELECT_TOOL_ORIGIN, &OperationPropertyPage::onSelectToolViewOrigin)
ON_BN_CLICKED(OperationPropertyPage::SELECT_PLANES, &OperationPropertyPage::onSelectPlanes)
ON_BN_CLICKED(OperationPropertyPage::NCI_BROWSE, &OperationPropertyPage::onBrowseNciFile)
ON_NOTIFY(ui::NM_RCLICK, OperationPropertyPage::TOOL_PLANE, &OperationPropertyPage::onToolPlaneMenu)
ON_NOTIFY(ui::NM_RCLICK, OperationPropertyPage::WCS_PLANE, &OperationPropertyPage::onWcsPlaneMenu)
END_MESSAGE_MAP()

OperationPropertyPage::OperationPropertyPage() : ParametersPropertyPage(std::u16string_view(TEMPLATE_NAME)) {}

// Binds each control to its member. The members have no window before this has run, which is why
// localize and updateControls return early while the page has none.
void OperationPropertyPage::DoDataExchange(ui::CDataExchange* exchange) {
    ParametersPropertyPage::DoDataExchange(exchange);
    ui::DDX_Control(exchange, SEQUENCE_START_SPIN, sequenceStartSpin_);
    ui::DDX_Control(exchange, SEQUENCE_INCREMENT_SPIN, sequenceIncrementSpin_);
    ui::DDX_Control(exchange, PROGRAM_NUMBER_SPIN, programNumberSpin_);
    ui::DDX_Control(exchange, PROGRAM_NUMBER, programNumber_);
    ui::DDX_Control(exchange, SEQUENCE_INCREMENT, sequenceIncrement_);
    ui::DDX_Control(exchange, SEQUENCE_START, sequenceStart_);
    ui::DDX_Control(exchange, TITLE, title_);
    ui::DDX_Control(exchange, COMMENT, comment_);
    ui::DDX_Control(exchange, TOOL_X, toolX_);
    ui::DDX_Control(exchange, TOOL_X_SPIN, toolXSpin_);
    ui::DDX_Control(exchange, TOOL_Y, toolY_);
    ui::DDX_Control(exchange, TOOL_Y_SPIN, toolYSpin_);
    ui::DDX_Control(exchange, TOOL_Z, toolZ_);
    ui::DDX_Control(exchange, TOOL_Z_SPIN, toolZSpin_);
    ui::DDX_Control(exchange, TOOL_PLANE, toolPlane_);
    ui::DDX_Control(exchange, WCS_X, wcsX_);
    ui::DDX_Control(exchange, WCS_X_SPIN, wcsXSpin_);
    ui::DDX_Control(exchange, WCS_Y, wcsY_);
    ui::DDX_Control(exchange, WCS_Y_SPIN, wcsYSpin_);
    ui::DDX_Control(exchange, WCS_Z, wcsZ_);
    ui::DDX_Control(exchange, WCS_Z_SPIN, wcsZSpin_);
    ui::DDX_Control(exchange, WCS_PLANE, wcsPlane_);
    ui::DDX_Control(exchange, SELECT_WCS_ORIGIN, selectWcsOrigin_);
    ui::DDX_Control(exchange, SELECT_TOOL_ORIGIN, selectToolOrigin_);
    ui::DDX_Control(exchange, SELECT_PLANES, selectPlanes_);
    ui::DDX_Control(exchange, NCI_PATH, nciPath_);
    ui::DDX_Control(exchange, NCI_BROWSE, nciBrowse_);
}

// The base class goes first so that the controls are bound before their window handles are used
// below. A page without a sheet cannot reach any parameters, hence the exception.
bool OperationPropertyPage::OnInitDialog() {
    const bool initialised = ParametersPropertyPage::OnInitDialog();
    if (!hasSheet()) {
        throw NullPointerException();
    }
    mfcutil::widgets::attachEmbeddedButton(nciPath_.m_hWnd, nciBrowse_.m_hWnd);
    // Targets and fields are paired by index, so both arrays must keep the same order and length:
    // toolX_ gets 299 and wcsX_ gets 305.
    const int32_t targets[] = {299, 300, 301, 305, 306, 307};
    EntityEditWidget* const fields[] = {&toolX_, &toolY_, &toolZ_, &wcsX_, &wcsY_, &wcsZ_};
    for (size_t i = 0; i < std::size(fields); ++i) {
        fields[i]->pickTarget = targets[i];
        fields[i]->defaultValue = 0.0;
    }
    localize();
    return initialised;
}

void OperationPropertyPage::localize() {
    if (m_hWnd == nullptr) {
        return;
    }
    setItemText(OPERATION_NCI_PATH_LABEL, OPERATION_TEXT_NCI_PATH.getId());
    setItemText(OPERATION_TOOL_PLANE_LABEL, OPERATION_TEXT_PLANE.getId());
    setItemText(OPERATION_WCS_GROUP, OPERATION_TEXT_WCS.getId());
    // Also fills the fields, so OnInitDialog needs no separate refresh after localize.
    updateControls();
    if (Options::options().get(&Options::Values::showDuplicateKeyAccelerators)) {
        reportDuplicateKeyAccelerators(m_hWnd);
    }
}

// Reloads everything from the parameters and overwrites what the fields show, so text not yet
// stored by a kill-focus handler is lost. Does nothing without a window; throws
// NullPointerException when there is a window but no parameters.
void OperationPropertyPage::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    Parameters* p = getParameters();
    if (p == nullptr) {
        throw NullPointerException();
    }
    const bool readOnly = isReadOnly();
    // The flags are derived afresh on every full refresh. A plane the user explicitly chose as
    // Top, with a zero origin and no named view, therefore counts as unset again afterwards.
    workViewSet_ = isSetView(p->workView);
    toolViewSet_ = isSetView(p->toolView);
    constructionViewSet_ = isSetView(p->constructionView);
    title_.setText(p->title);
    title_.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
    comment_.setText(p->comment);
    comment_.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
    // Read-only fields still show their value; only typing and the spin are blocked. The spin
    // needs its own range because the field's constraint is a separate text expression.
    const auto showNumber = [&](mfcutil::widgets::OrdinalEditWidget& field, SpinWidget& spin,
                                uint32_t value) {
        field.constraint = OPERATION_NOT_NEGATIVE;
        field.setValue(shownNumber(value));
        field.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
        spin.minimum = 0;
        spin.maximum = OPERATION_NUMBER_MAXIMUM;
        spin.EnableWindow(!readOnly);
    };
    showNumber(programNumber_, programNumberSpin_, p->programNumber);
    showNumber(sequenceStart_, sequenceStartSpin_, p->sequenceStart);
    showNumber(sequenceIncrement_, sequenceIncrementSpin_, p->sequenceIncrement);
    updateWcsControls();
    updateToolViewControls();
    selectPlanes_.EnableWindow(!readOnly);
    // The field shows the long form of the path, and onKillFocusNciPath stores the field's text,
    // so merely visiting the field can replace a short path in the parameters with its long form.
    nciPath_.setText(getLongPath(p->nciFileName));
    nciPath_.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
    nciBrowse_.EnableWindow(!readOnly);
}

// Fields and spins are matched by position as x, y, z. The callers raise updateDepth_ around this
// call, so that filling one field cannot make a handler store a half-updated origin.
void OperationPropertyPage::showOrigin(EntityEditWidget* const (&fields)[3], SpinWidget* const (&spins)[3],
                                       const Vector3D& origin, bool editable) {
    const double values[] = {origin.x, origin.y, origin.z};
    for (int i = 0; i < 3; ++i) {
        fields[i]->setValue(values[i]);
        fields[i]->SendMessage(ui::EM_SETREADONLY, editable ? 0 : 1);
        spins[i]->minimum = -OPERATION_ORIGIN_LIMIT;
        spins[i]->maximum = OPERATION_ORIGIN_LIMIT;
        spins[i]->EnableWindow(editable);
    }
}

// Shows one of three things. With no named view at all, it is the stored WCS origin, editable
// unless the page is read-only. With only the WCS named, it is that view's origin, locked. With a
// named tool or construction view, it is zeros, locked.
void OperationPropertyPage::updateWcsControls() {
    const Parameters& p = *getParameters();
    // A counter rather than a flag, so nested refreshes would not release the guard too early.
    // applyToolViewOrigin and applyWcsCoordinate return while it is above zero.
    ++updateDepth_;
    const bool editable = !isReadOnly() && p.workView.viewNumber == 0;
    EntityEditWidget* const fields[] = {&wcsX_, &wcsY_, &wcsZ_};
    SpinWidget* const spins[] = {&wcsXSpin_, &wcsYSpin_, &wcsZSpin_};
    const bool otherNamed = p.toolView.viewNumber != 0 || p.constructionView.viewNumber != 0;
    if (p.workView.viewNumber == 0 && !otherNamed) {
        showOrigin(fields, spins, p.workView.origin, editable);
    } else if (!otherNamed) {
        showOrigin(fields, spins, MasterCam::getViewOrigin(p.workView.viewNumber), false);
    } else {
        showOrigin(fields, spins, Vector3D(), false);
    }
    --updateDepth_;
}

// Refreshes the tool origin, both plane names and the two origin buttons. It reads the WCS as well
// as the tool view, so it must run after a change to either.
void OperationPropertyPage::updateToolViewControls() {
    const Parameters& p = *getParameters();
    const bool readOnly = isReadOnly();
    const bool noneNamed =
        p.workView.viewNumber == 0 && p.toolView.viewNumber == 0 && p.constructionView.viewNumber == 0;
    // Picking a WCS origin is offered under the same condition that makes its fields editable:
    // none of the three views may be named. The tool origin depends on the tool view alone.
    selectWcsOrigin_.EnableWindow(!readOnly && noneNamed);
    selectToolOrigin_.EnableWindow(!readOnly && p.toolView.viewNumber == 0);
    const bool editable = !readOnly && p.toolView.viewNumber == 0;
    ++updateDepth_;
    EntityEditWidget* const fields[] = {&toolX_, &toolY_, &toolZ_};
    SpinWidget* const spins[] = {&toolXSpin_, &toolYSpin_, &toolZSpin_};
    // A named view supplies its own origin from the host; otherwise the stored one is used. Either
    // is in world coordinates and is converted before it is shown.
    const Vector3D world =
        p.toolView.viewNumber == 0 ? p.toolView.origin : MasterCam::getViewOrigin(p.toolView.viewNumber);
    showOrigin(fields, spins, toWorkCoordinates(p, world), editable);
    --updateDepth_;
    if (p.toolView.viewNumber != 0) {
        toolPlane_.setText(MasterCam::getViewName(static_cast<int32_t>(p.toolView.viewNumber)));
    } else {
        // The plane name is relative to the WCS, so the WCS rotation is taken out by multiplying
        // with its transpose. This mirrors onToolPlaneMenu, which stores system * wcs: (system *
        // wcs) * wcs transposed gives system again.
        const uint32_t view =
            MasterCam::findViewNumber(p.toolView.matrix * p.workView.matrix.transposed(), true);
        toolPlane_.setText(MasterCam::getSystemViewName(static_cast<int32_t>(view)));
    }
    wcsPlane_.setText(p.workView.viewNumber != 0
                          ? MasterCam::getViewName(static_cast<int32_t>(p.workView.viewNumber))
                          : MasterCam::getSystemViewName(static_cast<int32_t>(p.workView.planeNumber)));
}

// Moves to the WCS origin first, then rotates into its axes; Top needs no rotation. With a Top WCS
// at (10, 0, 0), the world point (15, 2, 0) becomes (5, 2, 0).
Vector3D OperationPropertyPage::toWorkCoordinates(const Parameters& parameters, const Vector3D& world) {
    const Parameters::View& wcs = parameters.workView;
    const Vector3D d = world - wcs.origin;
    return wcs.planeNumber == OPERATION_SYSTEM_TOP ? d : wcs.matrix.transform(d);
}

// The exact reverse of toWorkCoordinates: rotate back, then add the origin. The transpose serves
// as the inverse, which holds only while the view matrix is a pure rotation. With a Top WCS at
// (10, 0, 0), (5, 2, 0) becomes (15, 2, 0) again. Change the two methods together, or the tool
// origin will drift each time a field is left.
Vector3D OperationPropertyPage::toWorldCoordinates(const Parameters& parameters, const Vector3D& work) {
    const Parameters::View& wcs = parameters.workView;
    return wcs.origin +
           (wcs.planeNumber == OPERATION_SYSTEM_TOP ? work : wcs.matrix.transposed().transform(work));
}

namespace {

// Gives the handlers the live parameters, not a copy, so their assignments take effect at once.
// Throws NullPointerException when the sheet has none, instead of dropping the edit silently.
Parameters& workingSet(const OperationPropertyPage& page) {
    Parameters* p = page.getParameters();
    if (p == nullptr) {
        throw NullPointerException();
    }
    return *p;
}

}  // namespace

void OperationPropertyPage::onKillFocusTitle() { workingSet(*this).title = title_.getText(); }

void OperationPropertyPage::onKillFocusComment() { workingSet(*this).comment = comment_.getText(); }

void OperationPropertyPage::onKillFocusNciPath() { workingSet(*this).nciFileName = nciPath_.getText(); }

// An expression that yields no value or a negative one leaves the stored number as it was. The
// sign check must come before the cast, which would turn -1 into 4294967295. The two sequence
// handlers follow the same rule.
void OperationPropertyPage::onKillFocusProgramNumber() {
    Parameters& p = workingSet(*this);
    if (const std::optional<int32_t> value = programNumber_.evaluateExpression(); value && *value >= 0) {
        p.programNumber = static_cast<uint32_t>(*value);
    }
}

void OperationPropertyPage::onKillFocusSequenceStart() {
    Parameters& p = workingSet(*this);
    if (const std::optional<int32_t> value = sequenceStart_.evaluateExpression(); value && *value >= 0) {
        p.sequenceStart = static_cast<uint32_t>(*value);
    }
}

void OperationPropertyPage::onKillFocusSequenceIncrement() {
    Parameters& p = workingSet(*this);
    if (const std::optional<int32_t> value = sequenceIncrement_.evaluateExpression(); value && *value >= 0) {
        p.sequenceIncrement = static_cast<uint32_t>(*value);
    }
}

void OperationPropertyPage::onKillFocusToolOrigin() {
    workingSet(*this);
    applyToolViewOrigin();
}

// Reads all three fields as one point in WCS coordinates and stores it in world coordinates.
// Converting them one by one would be wrong under a rotated WCS, where changing x alone can move
// several world coordinates.
void OperationPropertyPage::applyToolViewOrigin() {
    Parameters& p = workingSet(*this);
    if (updateDepth_ > 0) {
        return;
    }
    const Vector3D shown = toWorkCoordinates(p, p.toolView.origin);
    // Each field is given the present coordinate in the WCS axes, the same system the user types
    // in, not the world value. The dereference relies on getValue returning a value for it.
    const Vector3D work(*toolX_.getValue(shown.x), *toolY_.getValue(shown.y), *toolZ_.getValue(shown.z));
    p.toolView.origin = toWorldCoordinates(p, work);
}

// Changes one axis of the WCS origin. The tool view keeps its world position, so its shown
// coordinates have to be worked out again: with a Top WCS and the tool at world x = 10, moving the
// WCS from x = 0 to x = 4 changes the shown tool x from 10 to 6.
void OperationPropertyPage::applyWcsCoordinate(int axis, EntityEditWidget& field) {
    Parameters& p = workingSet(*this);
    if (updateDepth_ > 0) {
        return;
    }
    double& value = component(p.workView.origin, axis);
    value = *field.getValue(value);
    updateToolViewControls();
}

void OperationPropertyPage::onKillFocusWcsX() { applyWcsCoordinate(0, wcsX_); }
void OperationPropertyPage::onKillFocusWcsY() { applyWcsCoordinate(1, wcsY_); }
void OperationPropertyPage::onKillFocusWcsZ() { applyWcsCoordinate(2, wcsZ_); }

// Stores nothing itself; it hands the sheet the code of the pick. NO_TARGET is passed because the
// request is not tied to a single edit field.
void OperationPropertyPage::onSelectWcsOrigin() {
    getSheet().selectFromGraphics(OPERATION_PICK_WCS_ORIGIN, EntityEditWidget::NO_TARGET);
}

void OperationPropertyPage::onSelectToolViewOrigin() {
    getSheet().selectFromGraphics(OPERATION_PICK_TOOL_ORIGIN, EntityEditWidget::NO_TARGET);
}

// Lets the host edit all three planes and the work offset together. The current state is kept in
// selection so that the answer can be compared with it.
void OperationPropertyPage::onSelectPlanes() {
    Parameters& p = workingSet(*this);
    OperationPlanes selection;
    selection.toolPlane = toPlane(toolViewSet_, p.toolView);
    selection.constructionPlane = toPlane(constructionViewSet_, p.constructionView);
    selection.wcs = toPlane(workViewSet_, p.workView);
    selection.workOffset = p.workOffset;
    const OperationPlanes result = MasterCam::editOperationPlanes(MasterCam::getMainWindow(), selection);
    // The host answers the selection itself for a cancel or a missing dialog:
    // the views stay as they are then, also those not set.
    if (result == selection) {
        return;
    }
    // All three views are replaced before either refresh below, because updateWcsControls and
    // updateToolViewControls look at the view numbers of all three.
    workViewSet_ = result.wcs.set;
    fromPlane(result.wcs, p.workView);
    toolViewSet_ = result.toolPlane.set;
    fromPlane(result.toolPlane, p.toolView);
    // The work offset belongs to the tool plane: when that comes back unset, the offset is reset
    // to -1 whatever the dialog returned.
    p.workOffset = result.toolPlane.set ? result.workOffset : -1;
    constructionViewSet_ = result.constructionPlane.set;
    fromPlane(result.constructionPlane, p.constructionView);
    updateWcsControls();
    updateToolViewControls();
}

// Returns the chosen system view number, from 1 to 8, or 0 when nothing was chosen. On a read-only
// page the items are still listed but disabled.
uint32_t OperationPropertyPage::trackViewMenu(mfcutil::widgets::EditWidget& field) {
    mfcutil::widgets::ContextMenu menu;
    menu.CreatePopupMenu();
    const uint32_t options = isReadOnly() ? mfcutil::widgets::ContextMenu::DISABLED : 0;
    for (uint32_t i = 0; i < std::size(OPERATION_VIEWS); ++i) {
        menu.appendItem(VIEW_MENU_FIRST + i, getMessageText(*OPERATION_VIEWS[i]), {}, options);
    }
    // Taking the focus makes the field edited before lose it, so its kill-focus handler stores the
    // text before a menu choice refreshes the page.
    field.SetFocus();
    // TPM_RETURNCMD makes the menu return the command instead of sending it to the page, which has
    // no handler for these commands in its message map.
    const uint32_t command =
        menu.trackAt(screenPointOfLastMessage(), this, ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON);
    if (command < VIEW_MENU_FIRST || command >= VIEW_MENU_FIRST + std::size(OPERATION_VIEWS)) {
        return 0;
    }
    // Turns the command into a view number: the third item, Back, is VIEW_MENU_FIRST + 2 and gives
    // 3.
    return command - VIEW_MENU_FIRST + 1;
}

void OperationPropertyPage::onWcsPlaneMenu(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    Parameters& p = workingSet(*this);
    const uint32_t view = trackViewMenu(wcsPlane_);
    // Choosing the plane already in use changes nothing, but only if no named view is active;
    // otherwise the choice has to go on and replace the named view.
    if (view == 0 || (p.workView.viewNumber == 0 && p.workView.planeNumber == view)) {
        return;
    }
    // Number, plane and matrix must change together, as the display reads the numbers and the
    // conversions also use the matrix. The origin is left as it is.
    p.workView.viewNumber = 0;
    p.workView.planeNumber = view;
    p.workView.matrix = MasterCam::getSystemViewMatrix(static_cast<int32_t>(view));
    // Marks the plane as deliberately chosen, even for Top at the zero origin, which isSetView
    // would report as unset. The plane dialog receives this flag.
    workViewSet_ = true;
    updateWcsControls();
    updateToolViewControls();
}

// Stores the chosen plane as an absolute system view, found by combining the choice with the WCS
// rotation. If the WCS is Front, choosing Top therefore looks up the view matching the Front
// matrix, while the field goes on showing the plane relative to the WCS.
void OperationPropertyPage::onToolPlaneMenu(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    Parameters& p = workingSet(*this);
    const uint32_t view = trackViewMenu(toolPlane_);
    if (view == 0) {
        return;
    }
    // The choice is relative to the WCS.
    const uint32_t number = MasterCam::findViewNumber(
        MasterCam::getSystemViewMatrix(static_cast<int32_t>(view)) * p.workView.matrix, true);
    if (p.toolView.viewNumber == 0 && p.toolView.planeNumber == number) {
        return;
    }
    p.toolView.viewNumber = 0;
    p.toolView.planeNumber = number;
    p.toolView.matrix = MasterCam::getSystemViewMatrix(static_cast<int32_t>(number));
    toolViewSet_ = true;
    // The WCS fields need a refresh too: dropping a named tool view can change them from locked
    // zeros back to the real origin.
    updateWcsControls();
    updateToolViewControls();
}

// Lets the user choose the NCI file and remembers the folder and the recent files in the registry.
// A cancelled dialog leaves the registry values and the path as they were.
void OperationPropertyPage::onBrowseNciFile() {
    workingSet(*this);
    const std::u16string uiKey = Product::getRegistryKey() + OPERATION_UI_KEY;
    const std::u16string dialogKey = Product::getRegistryKey() + OPERATION_DIALOG_KEY;
    RegistryKey folderKey = RegistryKey::open(RegistryKey::kCurrentUser, uiKey, RegistryKey::kReadWrite,
                                              RegistryKey::kDefaultView);
    RegistryKey recentKey = RegistryKey::open(RegistryKey::kCurrentUser, dialogKey, RegistryKey::kReadWrite,
                                              RegistryKey::kDefaultView);
    RecentList recent(recentKey.getTextList(OPERATION_RECENT_NCI), RECENT_NCI_FILES);
    mfcutil::widgets::OpenFileDialog dialog;
    dialog.owner = GetParent() != nullptr ? GetParent()->m_hWnd : m_hWnd;
    dialog.title = getMessageText(OPERATION_TEXT_NCI_TITLE);
    dialog.folder = folderKey.getText(OPERATION_NCI_FOLDER).valueOr(u"");
    dialog.addFilter(getMessageText(OPERATION_TEXT_ALL_FILTER), u"*.*");
    dialog.addFilter(getMessageText(OPERATION_TEXT_NCI_FILTER), u"*.nci");
    dialog.selectedFilterDescription = getMessageText(OPERATION_TEXT_NCI_FILTER);
    dialog.defaultExtension = u"nci";
    if (dialog.run() && !dialog.files.empty()) {
        folderKey.setText(OPERATION_NCI_FOLDER, dialog.folder);
        // Must stay ahead of setText below: the recent list receives the path the field held until
        // now.
        recent.add(nciPath_.getText());
        recentKey.setTextList(OPERATION_RECENT_NCI, recent.getItems());
        // This only changes the field. The parameter follows through onKillFocusNciPath when the
        // field loses the focus, which is why the focus is put there at the end.
        nciPath_.setText(dialog.path.empty() ? dialog.folder + u"/" + dialog.files.front() : dialog.path);
    }
    // Runs after a cancel as well: the button returns to the plain push-button style and is
    // redrawn before the focus moves to the path field.
    nciBrowse_.SendMessage(ui::BM_SETSTYLE, ui::BS_PUSHBUTTON, 1);
    nciPath_.SetFocus();
}

std::optional<std::u16string> OperationPropertyPage::getToolTipText(int32_t controlId) {
    // A spin has its own control number, so it is listed beside its field with the same text; a
    // new field with a spin needs both entries. The table is static and is built once, on the
    // first call.
    static const ToolTip tips[] = {
        {TITLE, &OPERATION_TIP_TITLE},
        {COMMENT, &OPERATION_TIP_COMMENT},
        {PROGRAM_NUMBER, &OPERATION_TIP_PROGRAM},
        {PROGRAM_NUMBER_SPIN, &OPERATION_TIP_PROGRAM},
        {SEQUENCE_START, &OPERATION_TIP_SEQUENCE_START},
        {SEQUENCE_START_SPIN, &OPERATION_TIP_SEQUENCE_START},
        {SEQUENCE_INCREMENT, &OPERATION_TIP_SEQUENCE_INCREMENT},
        {SEQUENCE_INCREMENT_SPIN, &OPERATION_TIP_SEQUENCE_INCREMENT},
        {BATCH, &OPERATION_TIP_BATCH},
        {TOOL_X, &OPERATION_TIP_TOOL_X},
        {TOOL_X_SPIN, &OPERATION_TIP_TOOL_X},
        {TOOL_Y, &OPERATION_TIP_TOOL_Y},
        {TOOL_Y_SPIN, &OPERATION_TIP_TOOL_Y},
        {TOOL_Z, &OPERATION_TIP_TOOL_Z},
        {TOOL_Z_SPIN, &OPERATION_TIP_TOOL_Z},
        {TOOL_PLANE, &OPERATION_TIP_TOOL_PLANE},
        {WCS_X, &OPERATION_TIP_WCS_X},
        {WCS_X_SPIN, &OPERATION_TIP_WCS_X},
        {WCS_Y, &OPERATION_TIP_WCS_Y},
        {WCS_Y_SPIN, &OPERATION_TIP_WCS_Y},
        {WCS_Z, &OPERATION_TIP_WCS_Z},
        {WCS_Z_SPIN, &OPERATION_TIP_WCS_Z},
        {WCS_PLANE, &OPERATION_TIP_WCS_PLANE},
        {SELECT_TOOL_ORIGIN, &OPERATION_TIP_SELECT_TOOL_ORIGIN},
        {SELECT_PLANES, &OPERATION_TIP_SELECT_PLANE},
        {SELECT_WCS_ORIGIN, &OPERATION_TIP_SELECT_WCS_ORIGIN},
        {NCI_PATH, &OPERATION_TIP_NCI_PATH},
    };
    return findToolTip(tips, controlId);
}

namespace {

// The sheet makes its operation page through this.
const bool operationPageRegistered = registerPage<OperationPropertyPage>(PageClass::OPERATION);

}  // namespace
