// The parameters sheet's picking from the host's graphics: the sheet steps
// aside while the user picks points and entities in the host's graphics
// window, the value measured goes into the parameter of the field's pick
// target, and the pages that show it are refreshed.

#include <optional>
#include <string>

#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "geometry/BoundingBox3D.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/Entity.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/ui/manager/BackplotDialog.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "qor/ui/sheet/PickTargets.h"

namespace ui = platform::ui;
using PickField = mfcutil::widgets::EntityEditWidget;

namespace {

// The prompts are kept as messages and turned into text by getMessageText when a pick starts. They
// are handed on by reference or pointer, which is valid at any time because they are constants of
// the file.
const Message PICK_PROMPT_X = "Please select a point from which to take the X coordinate.";
const Message PICK_PROMPT_Y = "Please select a point from which to take the Y coordinate.";
const Message PICK_PROMPT_Z = "Please select a point from which to take the Z coordinate.";
const Message PICK_PROMPT_RADIUS = "Please select the arc for which to take the radius.";
const Message PICK_PROMPT_DIAMETER = "Please select the arc for which to take the diameter.";
const Message PICK_PROMPT_LENGTH = "Please select the entity for which to take the length.";
const Message PICK_PROMPT_DISTANCE_FROM = "Please select the point from which to measure the distance.";
const Message PICK_PROMPT_DISTANCE_TO = "Please select the point to which to measure the distance.";
const Message PICK_PROMPT_MINIMUM_X = "Please select the entities for which to get the minimum X coordinate.";
const Message PICK_PROMPT_MAXIMUM_X = "Please select the entities for which to get the maximum X coordinate.";
const Message PICK_PROMPT_MINIMUM_Y = "Please select the entities for which to get the minimum Y coordinate.";
const Message PICK_PROMPT_MAXIMUM_Y = "Please select the entities for which to get the maximum Y coordinate.";
const Message PICK_PROMPT_MINIMUM_Z = "Please select the entities for which to get the minimum Z coordinate.";
const Message PICK_PROMPT_MAXIMUM_Z = "Please select the entities for which to get the maximum Z coordinate.";
const Message PICK_PROMPT_WORK_ORIGIN = "Please select the origin of the working coordinate system.";
const Message PICK_PROMPT_TOOL_ORIGIN = "Please select tool view origin.";
const Message PICK_PROMPT_CONSTRUCTION_ORIGIN = "Please select construction view origin.";
const Message PICK_PROMPT_CLOSE_BACKPLOT = "Hit ESC-key to close backplot.";
const Message PICK_PROMPT_BACKPLOT_INFORMATION = "Hold down SHIFT to see toolpath information.";

// The picking commands that are not a field's.
constexpr uint32_t PICK_WORK_ORIGIN = 1007;
// The origin commands replace a whole point and the backplot command stores nothing, so
// selectFromGraphics does not use the target number for them.
constexpr uint32_t PICK_TOOL_ORIGIN = 16659;
constexpr uint32_t PICK_CONSTRUCTION_ORIGIN = 16660;
constexpr uint32_t PICK_BACKPLOT = 16994;

// Entity kind bits of the host binding.
constexpr int32_t PICK_KIND_ARC = 1 << 2;
// The kinds are a bit mask and can be combined: bits 1 to 4 give 30, which includes the arc bit of
// value 4. A length can therefore be taken from an arc too, whereas the radius and diameter picks
// accept arcs alone.
constexpr int32_t PICK_KIND_CURVES = (1 << 1) | PICK_KIND_ARC | (1 << 3) | (1 << 4);
constexpr int32_t PICK_KIND_SURFACES_AND_SOLIDS = (1 << 5) | (1 << 6);
// The selection state of a selected entity.
constexpr int32_t PICK_SELECTED = 1 << 1;

// The sheet out of the way while the host takes the user's picks, and back
// however the picking ends.
class SheetAside {
public:
    // The host's main window is enabled first, because a disabled window takes no mouse or
    // keyboard input and the user could not pick in it. Hiding the sheet then uncovers the
    // graphics.
    explicit SheetAside(ParametersPropertySheet& sheet) : sheet_(sheet) {
        MasterCam::enableMainWindow(true);
        if (sheet_.hasWindow()) {
            sheet_.ShowWindow(ui::SW_HIDE);
        }
    }
    // Running in a destructor, this covers early returns, cancelled picks and exceptions that
    // unwind through the caller. The window is tested again instead of remembering the first
    // answer, so a sheet that lost its window during the pick is not shown.
    ~SheetAside() {
        MasterCam::enableMainWindow(false);
        if (sheet_.hasWindow()) {
            sheet_.ShowWindow(ui::SW_SHOWNORMAL);
            ui::setActiveWindow(sheet_.m_hWnd);
        }
    }
    // A copy would run the destructor a second time, disabling the host and showing the sheet
    // while another guard might still be picking.
    SheetAside(const SheetAside&) = delete;
    SheetAside& operator=(const SheetAside&) = delete;

private:
    // Held by reference, so the sheet has to outlive the guard. It does so as a local of the
    // sheet's own member function.
    ParametersPropertySheet& sheet_;
};

// The prompt is cleared before the result is looked at, so a cancelled pick leaves none behind
// either. The point comes back in world coordinates; callers that need a view's coordinates
// convert it themselves.
std::optional<Vector3D> pickPointFor(const Message& prompt) {
    MasterCam::setPrompt(getMessageText(prompt));
    const MasterCam::PickedPoint picked = MasterCam::pickPoint();
    MasterCam::clearPrompt();
    return picked.valid ? std::optional<Vector3D>(picked.point) : std::nullopt;
}

// The first entity of the kinds the user selects; none when cancelled.
std::optional<mastercam::Entity> selectEntityFor(const Message& prompt, int32_t kinds) {
    MasterCam::setPrompt(getMessageText(prompt));
    mastercam::DB_LIST_ENT* selected = MasterCam::selectEntity(kinds);
    MasterCam::clearPrompt();
    // Null means that the user selected nothing, and it is ruled out before an entity is built
    // from the pointer.
    if (selected == nullptr) {
        return std::nullopt;
    }
    mastercam::Entity entity(selected);
    // An entity that was selected but turns out not to be valid is treated like a cancel, so
    // callers can measure whatever they receive without a further test.
    return entity.isValid() ? std::optional<mastercam::Entity>(std::move(entity)) : std::nullopt;
}

// A world point in the view: the point less the view's origin along each row
// of the view's matrix.
Vector3D toViewCoordinates(const Parameters::View& view, const Vector3D& point) {
    // The origin is subtracted before the rotation because it is itself a world point. With origin
    // (10, 0, 0) and a first matrix row of (0, 1, 0), the world point (10, 5, 0) has the offset
    // (0, 5, 0) and the view X coordinate 5.
    const Vector3D offset = point - view.origin;
    const Matrix3x3& m = view.matrix;
    return {offset.x * m.m[0] + offset.y * m.m[1] + offset.z * m.m[2],
            offset.x * m.m[3] + offset.y * m.m[4] + offset.z * m.m[5],
            offset.x * m.m[6] + offset.y * m.m[7] + offset.z * m.m[8]};
}

double axisCoordinate(const Vector3D& point, int32_t axis) {
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

// The smallest or largest coordinate along the axis of the view over the
// selected surfaces and solids: their box's corners taken into the view.
std::optional<double> selectionExtreme(const Message& prompt, const Parameters::View& view, int32_t axis,
                                       bool maximum) {
    // Clears selection bits left from earlier work; otherwise the box below, which covers whatever
    // carries the bit, could take in entities the user did not pick this time.
    MasterCam::clearSelectionBits();
    // A return value of 0 is the success case here; any other value ends the measurement without a
    // result.
    const bool selected =
        MasterCam::selectEntities(PICK_KIND_SURFACES_AND_SOLIDS, getMessageText(prompt)) == 0;
    MasterCam::clearPrompt();
    if (!selected) {
        return std::nullopt;
    }
    const MasterCam::SelectionBox selection = MasterCam::getBoundingBoxOfSelection(PICK_SELECTED);
    if (!selection.valid) {
        return std::nullopt;
    }
    const BoundingBox3D& box = selection.box;
    std::optional<double> extreme;
    // Each bit of the counter picks the maximum or minimum of one axis, so 0 to 7 covers every
    // corner. Corner 5 is binary 101 and gives maximum X, minimum Y and maximum Z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3D point((corner & 1) != 0 ? box.maximum.x : box.minimum.x,
                             (corner & 2) != 0 ? box.maximum.y : box.minimum.y,
                             (corner & 4) != 0 ? box.maximum.z : box.minimum.z);
        // In a turned view any corner can be the extreme, so all eight are converted. For a box
        // from (0, 0, 0) to (2, 1, 0) and a view X axis of (0.6, 0.8, 0), corner (2, 1, 0) gives
        // 2.0 and corner (2, 0, 0) only 1.2.
        const double value = axisCoordinate(toViewCoordinates(view, point), axis);
        // The first corner is taken as it is, which avoids a starting value that could beat the
        // real coordinates, such as 0 when all of them are negative.
        if (!extreme || (maximum ? value > *extreme : value < *extreme)) {
            extreme = value;
        }
    }
    return extreme;
}

// The value a field's picking command measures; none when the user cancels.
std::optional<double> measurePickedValue(uint32_t command, const Parameters::View& toolView) {
    switch (command) {
        case PickField::PICK_X:
        case PickField::PICK_Y:
        case PickField::PICK_Z: {
            // Relies on PICK_X, PICK_Y and PICK_Z being consecutive in that order. The difference
            // serves both as index into the prompts and as the axis, so renumbering the commands
            // would break both.
            const int32_t axis = static_cast<int32_t>(command - PickField::PICK_X);
            const Message* prompts[] = {&PICK_PROMPT_X, &PICK_PROMPT_Y, &PICK_PROMPT_Z};
            const std::optional<Vector3D> point = pickPointFor(*prompts[axis]);
            return point ? std::optional<double>(axisCoordinate(toViewCoordinates(toolView, *point), axis))
                         : std::nullopt;
        }
        case PickField::PICK_ARC_RADIUS:
        case PickField::PICK_ARC_DIAMETER: {
            const bool diameter = command == PickField::PICK_ARC_DIAMETER;
            const std::optional<mastercam::Entity> arc =
                selectEntityFor(diameter ? PICK_PROMPT_DIAMETER : PICK_PROMPT_RADIUS, PICK_KIND_ARC);
            // The host gives the radius and the diameter is twice that: an arc of radius 4 yields
            // 8 for the diameter command.
            return arc ? std::optional<double>(arc->getRadius() * (diameter ? 2 : 1)) : std::nullopt;
        }
        case PickField::PICK_LENGTH: {
            const std::optional<mastercam::Entity> entity =
                selectEntityFor(PICK_PROMPT_LENGTH, PICK_KIND_CURVES);
            return entity ? std::optional<double>(entity->getLength()) : std::nullopt;
        }
        case PickField::PICK_DISTANCE: {
            const std::optional<Vector3D> from = pickPointFor(PICK_PROMPT_DISTANCE_FROM);
            // Cancelling the first point ends the command at once, so the user is not asked for a
            // second one.
            if (!from) {
                return std::nullopt;
            }
            const std::optional<Vector3D> to = pickPointFor(PICK_PROMPT_DISTANCE_TO);
            // Both points stay in world coordinates, since the distance between them does not
            // depend on the view. From (0, 0, 0) to (3, 4, 0) it is 5.
            return to ? std::optional<double>((*to - *from).getLength()) : std::nullopt;
        }
        // The six extreme commands differ in prompt, axis and direction only. They measure along
        // the axes of the tool view, as the single point commands do.
        case PickField::PICK_MINIMUM_X:
            return selectionExtreme(PICK_PROMPT_MINIMUM_X, toolView, 0, false);
        case PickField::PICK_MAXIMUM_X:
            return selectionExtreme(PICK_PROMPT_MAXIMUM_X, toolView, 0, true);
        case PickField::PICK_MINIMUM_Y:
            return selectionExtreme(PICK_PROMPT_MINIMUM_Y, toolView, 1, false);
        case PickField::PICK_MAXIMUM_Y:
            return selectionExtreme(PICK_PROMPT_MAXIMUM_Y, toolView, 1, true);
        case PickField::PICK_MINIMUM_Z:
            return selectionExtreme(PICK_PROMPT_MINIMUM_Z, toolView, 2, false);
        case PickField::PICK_MAXIMUM_Z:
            return selectionExtreme(PICK_PROMPT_MAXIMUM_Z, toolView, 2, true);
        // An unknown command looks like a cancel to the caller, so nothing is stored for it.
        default:
            return std::nullopt;
    }
}

// The panel is the open backplot panel while it waits, and no longer once it ends.
class BackplotRegistration {
public:
    // The release store pairs with an acquire load elsewhere: a thread that reads the pointer that
    // way also sees the setup of the panel done before this point.
    explicit BackplotRegistration(BackplotPanel& panel) {
        Global::backplotDialog.store(&panel, std::memory_order_release);
    }
    // Stores null rather than the previous pointer, so registrations must not be nested.
    ~BackplotRegistration() { Global::backplotDialog.store(nullptr, std::memory_order_release); }
    BackplotRegistration(const BackplotRegistration&) = delete;
    BackplotRegistration& operator=(const BackplotRegistration&) = delete;
};

// The backplot panel plays the toolpath held for it until the user escapes.
void showBackplotUntilEscape() {
    panels::BackplotDialog panel(1);
    panel.create();
    panel.setToolpath(&Global::backplotToolpath);
    panel.showBehind();
    {
        // The panel is registered only once it is created and has its toolpath, so whoever finds
        // it through the global pointer finds it ready. The inner scope withdraws it again before
        // destroy runs.
        const BackplotRegistration open(panel);
        MasterCam::setPrompt2(getMessageText(PICK_PROMPT_CLOSE_BACKPLOT),
                              getMessageText(PICK_PROMPT_BACKPLOT_INFORMATION));
        MasterCam::getEvent(getMessageText(PICK_PROMPT_CLOSE_BACKPLOT));
        MasterCam::clearPrompt();
        MasterCam::repaintGraphics();
    }
    panel.destroy();
}

}  // namespace

void ParametersPropertySheet::selectFromGraphics(uint32_t command, int32_t target) {
    // Checked before the sheet is hidden, so this failure leaves the windows as they were.
    if (ApplicationContext::getInstance() == nullptr) {
        throw NullPointerException();
    }
    // Lives until the function returns, so the pages are updated while the sheet is still hidden
    // and it reappears with the new values.
    const SheetAside aside(*this);
    if (isGeometryCommand(command)) {
        selectGeometryFromGraphics(command);
        return;
    }
    // Only the three origin cases go on past the switch, and each sets both pointers; the other
    // cases return. That is why they can be dereferenced below without a test.
    Parameters::View* view = nullptr;
    const Message* prompt = nullptr;
    switch (command) {
        case PICK_WORK_ORIGIN:
            view = &working_.workView;
            prompt = &PICK_PROMPT_WORK_ORIGIN;
            break;
        case PICK_TOOL_ORIGIN:
            view = &working_.toolView;
            prompt = &PICK_PROMPT_TOOL_ORIGIN;
            break;
        case PICK_CONSTRUCTION_ORIGIN:
            view = &working_.constructionView;
            prompt = &PICK_PROMPT_CONSTRUCTION_ORIGIN;
            break;
        case PICK_BACKPLOT:
            showBackplotUntilEscape();
            return;
        default:
            // A cancelled measurement leaves the working parameters untouched and refreshes no
            // page.
            if (const std::optional<double> value = measurePickedValue(command, working_.toolView)) {
                setPickedValue(target, *value);
            }
            return;
    }
    if (const std::optional<Vector3D> point = pickPointFor(*prompt)) {
        // The picked world point replaces all three coordinates at once, unlike the origin rows of
        // the target table, which change one each.
        view->origin = *point;
        updatePages(PageGroup::OPERATION);
    }
}

void ParametersPropertySheet::setPickedValue(int32_t target, double value) {
    // A field without a known target is ignored here, before anything is stored or refreshed.
    const PickTarget* row = findPickTarget(target);
    if (row == nullptr) {
        return;
    }
    // The result is deliberately not tested: rows that store nothing still have pages to refresh,
    // and after a refused integer the controls are updated from the unchanged parameter.
    storePickedValue(*row, value, working_);
    for (const std::shared_ptr<ParametersPropertyPage>& page : pages_) {
        // Entries of the page list may be null and are skipped. Several pages can match one row,
        // so the loop goes through the whole list instead of stopping at the first match.
        if (page != nullptr && isRefreshedBy(row->pages, page->getPageClass())) {
            page->updateControls();
        }
    }
}
