/*
 * Holds tooltip texts that several pages share and hands each group out as a read-only span. A
 * page lists the groups it wants in its sharedToolTips, next to its own table. The tips are keyed
 * by control number, so a group suits a page only if the page uses those numbers for the same
 * things.
 */
#include "qor/ui/pages/tables/CommonPageTables.h"

namespace commonpagetables {
namespace {

// Covers the field and spin that the toleranceField helper sets, 1044 and 1068.
const ToolTipSpec TOLERANCE[] = {
    {{1044, 1068},
     "The machining tolerance which is the sum of the tolerances used for toolpath generation and geometry "
     "triangulation. Any additional filtering tolerances must be added to this tolerance to get the total "
     "tolerance."},
};

// Goes with stockField and axialStockField. The axial switch 1088 is not covered here but in
// CHECK_STOCK.
const ToolTipSpec STOCK[] = {
    {{1080, 1082},
     "The amount of stock to leave behind at the side of the tool (horizontal plane in the tool view)."},
    {{1083, 1084},
     "The amount of stock to leave behind at the tip of the tool (vertical direction in the tool view)."},
};

// The first entry serves both axial switches, 1088 for the part and 1731 for check surfaces. A
// page that takes only the STOCK group thus gets no tip for 1088.
const ToolTipSpec CHECK_STOCK[] = {
    {{1088, 1731},
     "Enable this switch to set the amount of stock to leave at the tip of the tool explicitly. The vertical "
     "stock to leave is set to the horizontal stock to leave when this switch is disabled."},
    {{1727, 1728},
     "The amount of stock to leave behind at the side of the tool, on check surfaces (horizontal plane in "
     "the "
     "tool view)."},
    {{1729, 1730},
     "The amount of stock to leave behind at the tip of the tool, on check surfaces (vertical direction in "
     "the "
     "tool view)."},
};

// Matches the numbers in slopeFromField and slopeToField; the swarf page has neither.
const ToolTipSpec SLOPE[] = {
    {{1047, 1072}, "The lower slope angle in degrees."},
    {{1048, 1073}, "The upper slope angle in degrees."},
};

// The radial, scallop and spiral pages build these fields with lengthField, so the numbers there
// and here must be kept equal by hand.
const ToolTipSpec UP_DOWN[] = {
    {{1662, 1663},
     "Set to calculate the turning points of the surface when up milling or down milling are used."},
    {{1261, 1263}, "Set to create overlapping passes when up milling or down milling are used."},
};

// The two limits work against each other: the stepover shrinks to keep the stepdown under its
// maximum, but stops at the minimum stepover, after which the stepdown may exceed the maximum.
// Numbers 1674 and 1675 belong to smoothing on the scallop page, so the group doesn't fit there.
const ToolTipSpec STEEP[] = {
    {{1670},
     "Activate machine steep areas to add additional cuts in steep regions of the geometry by dynamically "
     "reducing the stepover in steep regions."},
    {{1672, 1683},
     "The maximum stepdown is the maximum vertical spacing between two cuts. This criterion is used to add "
     "additional cuts when machine steep areas is activated: Lumaro reduces the stepover to ensure that the "
     "stepdown does not exceed the maximum stepdown. Note that the stepover will never be reduced to less "
     "than "
     "the minimum stepover."},
    {{1674, 1675},
     "The minimum stepover is the smallest possible horizontal spacing between two cuts. When machine steep "
     "areas is used, the minimum stepover ensures that Lumaro does not add extremely narrow cuts in almost "
     "vertical regions of the geometry. Lumaro tries to ensure a stepdown smaller than the maximum stepdown, "
     "but "
     "only as long as the stepover is bigger than the minimum stepover."},
    {{1676},
     "Activate trim steep passes to trim additional toolpath that was created in shallow areas due to the "
     "option machine steep areas. For large parts where there are shallow and steep walls in the same cut, "
     "steep area machining can lead to many excessive cuts in shallow areas of the part. Activating trim "
     "steep "
     "passes adds additional cuts in steep areas, whereas cuts in shallow areas are trimmed away."},
    {{1677, 1679},
     "Used when trim steep passes is enabled. Allows to skip passes with length less than provided value."},
    {{1681, 1682},
     "Used when trim steep passes is enabled. Allows to merge passes if distance between them is less than "
     "provided value."},
};

// The two tips come as a unit; a page with just one of the controls, like the spiral page with
// 1014, writes its own.
const ToolTipSpec UNDERCUT_AND_ORDER[] = {
    {{1755},
     "Use the option allow undercut to perform undercuts, i.e. the tool is allowed to cut under some "
     "remaining "
     "material."},
    {{1014},
     "Optimize cut order allows software automatically determine the best ordering. Otherwise everything is "
     "linked in simple sequential order."},
};

// Fits pages where 1748 switches the 3D extension, as on the radial page.
const ToolTipSpec EXTEND[] = {
    {{1778, 1779}, "Extension distance for cutting passes."},
    {{1748}, "Allows extensions in 3D along tangent. Otherwise extend in XY-plane."},
};

}  // namespace
}  // namespace commonpagetables

// The span takes its length from the array, so a tip can be added without touching this function.
// It owns nothing, and the table lives until the program ends.
std::span<const ToolTipSpec> toleranceToolTips() { return commonpagetables::TOLERANCE; }
// Pages call these functions while building their own static tables. Making a span needs just the
// table's address and length, both fixed before any initialiser runs.
std::span<const ToolTipSpec> stockToolTips() { return commonpagetables::STOCK; }
// Use it together with stockToolTips where a page has the axial switch on the part.
std::span<const ToolTipSpec> checkStockToolTips() { return commonpagetables::CHECK_STOCK; }
std::span<const ToolTipSpec> slopeToolTips() { return commonpagetables::SLOPE; }
std::span<const ToolTipSpec> upDownToolTips() { return commonpagetables::UP_DOWN; }
std::span<const ToolTipSpec> steepToolTips() { return commonpagetables::STEEP; }
// For pages that have both the undercut and the cut order switch.
std::span<const ToolTipSpec> undercutAndOrderToolTips() { return commonpagetables::UNDERCUT_AND_ORDER; }
std::span<const ToolTipSpec> extendToolTips() { return commonpagetables::EXTEND; }
