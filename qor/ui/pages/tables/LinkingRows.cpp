/*
 * Holds the lists, labels and tooltips that the linking pages have in common, and hands them out
 * through small functions. List entries are tied to stored values or to picture tables in the
 * header, and text rows are tied to controls by number, so each table has to be changed together
 * with its counterpart.
 */
#include "qor/ui/pages/tables/LinkingRows.h"

namespace linkingrows {

// The position links a text to its picture in RETRACTION_BITMAPS: position 1, "Minimum
// retraction", goes with picture 156. Insert or move an entry in both arrays at once. The extern
// declaration in the header gives this const array external linkage.
const Message RETRACTION_ITEMS[3] = {"Shortest path", "Minimum retraction", "Full retraction"};

// Builds the same description on each call, so a page can take it into its own table. The one
// policy parameter fills both entries of the parameter pair.
ComboSpec retractionPolicy() {
    return {.control = 1062,
            .items = RETRACTION_ITEMS,
            .parameters = {P::LINKING_RETRACTION_POLICY_POLICY, P::LINKING_RETRACTION_POLICY_POLICY},
            .picture = 1061,
            .bitmaps = RETRACTION_BITMAPS};
}

namespace {

// The number in each row is the value itself, not the row's position. CONTACT_RAMP_BITMAPS uses
// the same numbers, so 2 means "Loop" and picture 319 wherever it appears.
const ValueItem WITH_LOOP[] = {{0, "Straight line"}, {1, "Curve"}, {2, "Loop"}, {3, "Disabled"}};
// With "Loop" left out, "Disabled" stands at position 2 but keeps the value 3. Taking the position
// for the value would turn it into "Loop".
const ValueItem WITHOUT_LOOP[] = {{0, "Straight line"}, {1, "Curve"}, {3, "Disabled"}};
// Here "Loop" is the second row and still has the value 2, so a value means the same in all three
// lists.
const ValueItem WITHOUT_CURVE[] = {{0, "Straight line"}, {2, "Loop"}, {3, "Disabled"}};

}  // namespace

// The strategy is not used. The parameter gives the three functions one signature, so they can
// stand in for one another wherever such a function is expected.
std::span<const ValueItem> contactRampWithLoop(Strategy::Type) { return WITH_LOOP; }
std::span<const ValueItem> contactRampWithoutLoop(Strategy::Type) { return WITHOUT_LOOP; }
// The returned span points into a static array, so it stays valid for as long as the program runs
// and must not be freed.
std::span<const ValueItem> contactRampWithoutCurve(Strategy::Type) { return WITHOUT_CURVE; }

// The texts of the general linking page, in the order it sets them; the other
// linking pages set those of their controls and then their own.
namespace {

// Each row pairs a control's number with its label, and an ampersand marks the letter that follows
// as the access key. A label may recur on purpose: "&Transition" goes to controls 1183, 1650 and
// 1649, and "Sweep" to 1578 and 1583, so rows are told apart by number and not by text.
const TextSpec LINKING_TEXTS[] = {
    {1100, "Retraction"},
    {1101, "&Clearance height"},
    {1102, "Retract &height"},
    {1107, "&Safe distance"},
    {1103, "&Retraction policy"},
    {1031, "Allow rapid retract"},
    {1183, "&Transition"},
    {1650, "&Transition"},
    {1649, "&Transition"},
    {1631, "&Max transition distance"},
    {1213, "Lead In/Out"},
    {1603, "Explicit lead out"},
    {1604, "Perpendicular lead"},
    {1605, "Perpendicular lead out"},
    {1569, "Vertical lead radius"},
    {1574, "Vertical lead out radius"},
    {1560, "Horizontal lead radius"},
    {1565, "Horizontal lead out radius"},
    {1578, "Sweep"},
    {1583, "Sweep"},
    {1587, "Linear lead distance"},
    {1592, "Linear lead out distance"},
    {1179, "Ramping"},
    {1219, "&Ramp angle (deg)"},
    {1300, "&Z clearance"},
    {1238, "Predrill"},
    {1237, "Plunge"},
    {1236, "Zig zag ramping"},
    {1234, "&Profile ramping"},
    {1235, "&Helix ramping"},
    {1271, "&Minimum diameter"},
    {1593, "&Maximum helix diameter"},
    {1620, "&Maximum length"},
    {1624, "&Maximum width"},
    {1178, "Contact ramp policy"},
    {1557, "Contact ramp angle"},
    {1108, "Lift height"},
    {1636, "Keep down distance"},
    {1606, "Transition on surface"},
    {1607, "Allow 3D leads"},
};

// The tooltips of the general linking page; the other pages answer them for
// the controls they have unless they give a text of their own.
const ToolTipSpec LINKING_TOOL_TIPS[] = {
    {{1025, 1026},
     "The clearance height used at the start and end of the operation. This value is relative to the tool "
     "view "
     "if absolute is checked."},
    {{1028},
     "Enable to make the clearance height absolute. When this flag is disabled the value is relative to the "
     "highest point on the surface."},
    {{1023, 1024},
     "The retract height used for full retraction. This value is relative to the tool view if absolute is "
     "checked."},
    {{1027},
     "Enable to make the retract height absolute. When this flag is disabled the value is relative to the "
     "highest point on the surface."},
    {{1033, 1036},
     "The minimum distance between the cutter and the surface during rapid transitions. The distance is "
     "measured after the stock to leave has been applied hence you must pay special attention when using a "
     "negative stock to leave."},
    {{1031}, "Specifies that the tool may be retracted vertically within the safe distance."},
    {{1062},
     "This option controls the retraction movement from one pass to another. You can choose between the "
     "shortest path, minimum retraction, and full retraction."},
    {{1603}, "Enable to define the lead out parameters independently from the lead in parameters."},
    {{1604},
     "Enable to define that a movement which is perpendicular to the lead in arc should replace tangential "
     "extension of the arc."},
    {{1605},
     "Enable to define that a movement which is perpendicular to the lead out arc should replace tangential "
     "extension of the arc."},
    {{1571, 1572}, "The vertical lead radius."},
    {{1576, 1577}, "The vertical lead out radius."},
    {{1562, 1563}, "The horizontal lead radius."},
    {{1567, 1568}, "The horizontal lead out radius."},
    {{1579, 1581, 1585, 1586},
     "Sweep angle between the linear segment component of the lead in/out movement and the toolpath."},
    {{1588, 1589, 1590}, "The length of the linear segment component of the lead in movement."},
    {{1595, 1599, 1602}, "The length of the linear segment component of the lead out movement."},
    {{1637, 1638},
     "The length below which retracts are avoided. Lead-in/out moves are still generated below this length, "
     "but the tool is only lifted up slightly."},
    {{1630, 1632}, "Maximum allowed length for transitions between cutting passes."},
    {{1038, 1039}, "The lift height between passes without retraction."},
    {{1040, 1041},
     "The feedrate of the backwards motion, when the tool is slightly lifted up from the part as specified "
     "by "
     "the lift height."},
    {{1085}, "The ramping policy employed during contacting transitions from one pass to another."},
    {{1558, 1559}, "The ramping angle of contact transitions from one pass to another."},
    {{1607}, "Allows 3D leads for loop transitions."},
    {{1238}, "Selects predrilling. Pockets without predrilling positions are not machined."},
    {{1237}, "Selects plunging."},
    {{1236}, "Selects zig zag ramping."},
    {{1234}, "Selects smoothed profile ramping."},
    {{1235},
     "Selects helical ramping but fallbacks to profile ramping if there is not enough room for the helical "
     "ramp."},
    {{1220, 1221}, "The slope in degrees from a level to the level below."},
    {{1301, 1302}, "The clearance height above the stock to begin ramping."},
    {{1272, 1273, 1743, 1744}, "This value specifies the minimum profile diameter for which to ramp."},
    {{1596, 1598, 1600}, "This value specifies the maximum allowed helix diameter."},
};

}  // namespace

// Returns the whole table, including rows for controls that a given linking page may not have.
std::span<const TextSpec> linkingTexts() { return LINKING_TEXTS; }
// One row can serve several controls: 1025 and 1026, the field and the spin button of the
// clearance height, share a single tooltip. A control added to such a pair needs its number in the
// row as well.
std::span<const ToolTipSpec> linkingToolTips() { return LINKING_TOOL_TIPS; }

}  // namespace linkingrows
