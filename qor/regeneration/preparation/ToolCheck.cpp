// The checks of an operation's tool and linking heights before the kernel
// gets the operation: every finding is a message, nothing stops here.

#include "qor/regeneration/preparation/ToolCheck.h"

#include <algorithm>
#include <cmath>

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "geometry/Math.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Tool.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tools/ToolTypeText.h"

namespace {

constexpr Message NO_TOOL("Operation has no tool.");
constexpr Message INVALID_TOOL_TYPE("Invalid tool type (%1).");
constexpr Message UNDERCUT_TOOL("Unsupported tool type (%1) when using undercut.");
constexpr Message SHARED_NUMBER("Using tool with duplicate tool number in the tool database.");
constexpr Message REMOVED_TOOL("Using tool that has been removed from the tool database.");
constexpr Message CHANGED_TOOL("Using tool which doesn't match tool in tool database.");
constexpr Message CUSTOM_CUTTER("Custom cutter is not used for toolpath generation.");
constexpr Message SPHERICAL_POCKET_HINT(
    "Set stepover manually when using a spherical tool or select different tool to avoid small stepovers.");
constexpr Message SPHERICAL_CLEARING_HINT(
    "Using a spherical tool for horizontal clearing - select another milling tool with a flat tip.");
constexpr Message UNIT_MISMATCH("Mismatch between length unit of tool (%1) and global unit (%2).");
constexpr Message CORNER_RADIUS_CLAMPED("Corner radius of tool is clamped to upper limit.");
constexpr Message CLEARANCE_TOO_LOW("The clearance height is below or at the highest point on the surface.");
constexpr Message RETRACT_TOO_LOW("The retract height is below or at the highest point on the surface.");
constexpr char16_t SPINDLE_FORCED[] = u"DEVELOPMENT: spindle rotation forced to clockwise rotation";

constexpr int32_t POCKET = 1;
constexpr int32_t HORIZONTAL_CLEARING = 2;
constexpr int32_t PENCIL = 4;

// Decides which tool types pass without an error. A face mill passes only in beta mode, and a type
// not listed is refused.
bool isAcceptedType(int32_t type, bool betaMode) {
    switch (type) {
        case TOOL_DRILL:
        case TOOL_CENTER_DRILL:
        case TOOL_SPOT_DRILL:
        case TOOL_FLAT_END_MILL:
        case TOOL_BALL_END_MILL:
        case TOOL_BULL_NOSE_END_MILL:
        case TOOL_CHAMFER_MILL:
        case TOOL_SLOT_MILL:
        case TOOL_DOVETAIL_MILL:
        case TOOL_TAPERED_MILL:
        case TOOL_LOLLIPOP_MILL:
        case TOOL_TAP_RIGHT_HAND:
        case TOOL_TAP_LEFT_HAND:
        case TOOL_REAMER:
        case TOOL_BORING_BAR:
        case TOOL_COUNTER_SINK:
            return true;
        case TOOL_FACE_MILL:
            return betaMode;
        default:
            return false;
    }
}

// Compares type and unit exactly but the three dimensions with a tolerance, so that rounding in a
// stored value does not count as a change. Other differences between the tools, such as the
// spindle direction, are not looked at.
bool matchesDatabaseTool(const ToolSpecification& a, const ToolSpecification& b) {
    return a.type == b.type && a.unit == b.unit && Math::isZero(a.diameter - b.diameter) &&
           Math::isZero(a.cornerRadius - b.cornerRadius) && Math::isZero(a.taperAngle - b.taperAngle);
}

// The largest corner radius the tool's outline allows.
double cornerRadiusLimit(const ToolSpecification& tool) {
    // A negative or vanishing diameter counts as a radius of 0.
    const double radius = tool.diameter / 2 < Math::getEpsilon() ? 0 : tool.diameter / 2;
    double angle = std::clamp(tool.taperAngle, 0.0, 90.0);
    // Without a taper the corner can be no larger than the tool radius, for example 5 for a
    // diameter of 10.
    if (angle < Math::getEpsilon()) {
        return radius;
    }
    const double s = std::sin(angle * Math::DEGREES_TO_RADIANS);
    // A taper leaves room for a larger corner. With a diameter of 10 and a taper of 30 degrees, s
    // is 0.5, the root of 1.5 / 0.5 is about 1.732, and the limit is about 8.66.
    return radius * std::sqrt((1 + s) / (1 - s));
}

std::u16string unitName(int32_t unit) { return unit == UNIT_INCHES ? u"\"" : u"mm"; }

}  // namespace

bool isSphericalTool(const ToolSpecification& tool) {
    // A ball end mill counts whatever its stored corner radius is. A bull nose counts only when
    // the two sizes agree, for example diameter 10 with corner radius 5.
    return tool.type == TOOL_BALL_END_MILL ||
           (tool.type == TOOL_BULL_NOSE_END_MILL && Math::isZero(tool.diameter - 2 * tool.cornerRadius));
}

// Runs a series of separate checks, none of which returns early, so one call can report several
// findings. Slot and type come from the snapshot of the host operation, while the dimensions, unit
// and heights come from the parameters.
void Regenerate::checkTool() {
    const Options& options = Options::options();
    const auto slot = static_cast<uint32_t>(snapshot.toolSlot);
    const int32_t type = snapshot.toolType;
    const int32_t strategy = parameters.get<int>(Parameters::STRATEGY);

    // Slot 0 means no tool. The type is then not judged, so the user gets one error rather than
    // two for the same cause.
    if (slot == 0) {
        addErrorMessage(getMessageText(NO_TOOL));
    } else if (!isAcceptedType(type, options.getBetaMode())) {
        addErrorMessage(formatMessage(INVALID_TOOL_TYPE, toolTypeText(type)));
    }
    // The slot mill is an accepted type as such, and is an error only for this strategy with
    // undercut allowed.
    if (strategy == PENCIL && type == TOOL_SLOT_MILL && parameters.get<bool>(Parameters::ALLOW_UNDERCUT)) {
        addErrorMessage(formatMessage(UNDERCUT_TOOL, toolTypeText(TOOL_SLOT_MILL)));
    }
    if (Tool::hasSharedToolNumber(slot)) {
        addWarningMessage(getMessageText(SHARED_NUMBER));
    }
    // The database is asked only for a real slot, and the tool is read only after its existence is
    // confirmed.
    if (slot != 0) {
        if (!Tool::exists(slot)) {
            addWarningMessage(getMessageText(REMOVED_TOOL));
        } else {
            const ToolSpecification database = Tool::getToolFromSlot(slot);
            // Compares the tool now in the database with the copy held in the operation's
            // parameters, which may differ after an edit.
            if (!matchesDatabaseTool(database, parameters.tool)) {
                addWarningMessage(getMessageText(CHANGED_TOOL));
            }
            if (database.custom || !database.customProfile.empty()) {
                addWarningMessage(getMessageText(CUSTOM_CUTTER));
            }
        }
    }
    const Unit documentUnit = MasterCam::getUnit();
    for (const std::u16string& warning : parameters.validate(documentUnit)) {
        addWarningMessage(warning);
    }
    if (options.getShowHints()) {
        // Setting the flag LEGACY_BOOL_49 suppresses this hint. The one for horizontal clearing
        // has no such switch.
        if (strategy == POCKET && !parameters.get<bool>(Parameters::LEGACY_BOOL_49) &&
            isSphericalTool(parameters.tool)) {
            addHintMessage(getMessageText(SPHERICAL_POCKET_HINT));
        }
        if (strategy == HORIZONTAL_CLEARING && isSphericalTool(parameters.tool)) {
            addHintMessage(getMessageText(SPHERICAL_CLEARING_HINT));
        }
    }
    // Compares units only and converts nothing. A metric tool in an inch document gives the
    // warning even if its sizes are sensible.
    if (parameters.tool.unit != documentUnit) {
        addWarningMessage(
            formatMessage(UNIT_MISMATCH, unitName(parameters.tool.unit), unitName(documentUnit)));
    }
    // A negative or tiny corner radius counts as 0. With a diameter of 0 the limit is 0 as well,
    // and 0 > 0 gives no warning.
    const double cornerRadius =
        parameters.tool.cornerRadius < Math::getEpsilon() ? 0 : parameters.tool.cornerRadius;
    // A radius equal to the limit passes: without taper, a diameter of 10 allows 5 and warns at 6.
    // The stored radius is not changed here.
    if (cornerRadius > cornerRadiusLimit(parameters.tool)) {
        addWarningMessage(getMessageText(CORNER_RADIUS_CLAMPED));
    }
    // Only a relative height can be judged by its sign, since it is measured from the surface: 0
    // or -1 warns, 2 does not. An absolute height is left out because its value alone says nothing
    // about the surface.
    if (!parameters.get<bool>(Parameters::LINKING_CLEARANCE_HEIGHT_ABSOLUTE) &&
        parameters.get<double>(Parameters::LINKING_CLEARANCE_HEIGHT) <= Math::getEpsilon()) {
        addWarningMessage(getMessageText(CLEARANCE_TOO_LOW));
    }
    // The same rule for the retract height, with its own absolute flag, so both warnings can
    // appear together.
    if (!parameters.get<bool>(Parameters::LINKING_RETRACT_HEIGHT_ABSOLUTE) &&
        parameters.get<double>(Parameters::LINKING_RETRACT_HEIGHT) <= Math::getEpsilon()) {
        addWarningMessage(getMessageText(RETRACT_TOO_LOW));
    }
    if (!parameters.tool.clockwise) {
        addDebugMessage(SPINDLE_FORCED);
    }
}
