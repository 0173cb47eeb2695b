/*
 * Builds the contour page from tables plus a few small functions for what tables can't express.
 * Predicates such as notSpiral and flatAreas are combined in CONTOUR_RULES to enable controls, and
 * two callbacks reach further: one refreshes the geometry page when the spiral changes, the other
 * shows the minimum cutting radius as 0 along the spiral. CONTOUR_PAGE collects it all, the
 * constructor gives it to StrategyPage, and a static initializer registers it. Spiral, shallow
 * areas and flat areas depend on one another, so a change to one flag's meaning should be followed
 * through all the predicates.
 */
#include "qor/ui/pages/strategy/ContourPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/engine/StrategyPages.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

// The page's tables keep names of their own: sources compile in batches.
namespace contourpage {
namespace {

using P = ParameterID;

// The last number handed to a helper, such as 78 for the cutting radius, is the field's pick
// target. The stepover halves 1628, 1555, 1629 and 1193 are given none: the refresh after a pick
// would take the length from the percent again and lose the picked value. The minimum percent may
// be 0, the maximum must be above 0.
const FieldSpec CONTOUR_FIELDS[] = {
    toleranceField(73),
    lengthField(1533, 1534, P::CUTTING_RADIUS_MINIMUM, 78),
    stockField(74),
    axialStockField(75),
    checkStockField(),
    axialCheckStockField(),
    stepdownField(P::STEPDOWN, 76),
    lengthField(1524, 1525, P::MINIMUM_CAVITY_RADIUS),
    slopeFromField(82),
    slopeToField(83),
    lengthField(1258, 1259, P::CONTOUR_SHALLOW_MINIMUM_STEPDOWN, 86),
    lengthField(1255, 1256, P::CONTOUR_SHALLOW_STEPOVER, 87),
    lengthField(1632, 1633, P::SHALLOW_IGNORE_DISTANCE, 88),
    lengthField(1636, 1637, P::SHALLOW_MERGE_DISTANCE, 89),
    {.control = 1628,
     .parameter = P::STEPOVER_MINIMUM_PERCENT,
     .kind = FieldKind::PERCENT,
     .constraint = u"(value >= 0)"},
    lengthField(1555, 1115, P::MINIMUM_STEPOVER),
    {.control = 1629,
     .parameter = P::STEPOVER_MAXIMUM_PERCENT,
     .kind = FieldKind::PERCENT,
     .constraint = u"(value > 0)"},
    {.control = 1193,
     .spin = 1194,
     .parameter = P::MAXIMUM_STEPOVER,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS},
    {.control = 1554, .spin = 1553, .parameter = P::CORNER_DEVIATION, .range = LENGTHS},
    lengthField(1678, 1679, P::NEXT_CUTTER_DIAMETER),
    lengthField(1265, 1266, P::NEXT_CUTTER_CORNER_RADIUS),
    lengthField(1779, 1778, P::EXTEND_TOOLPATH_DISTANCE),
};

// Turning the spiral on or off changes what the geometry page offers.
void refreshGeometryPage(PageEngine& page) { page.sheet().updateGeometryPage(); }

// SPIRAL is the one box with a then callback, because its effect reaches the geometry page and not
// just this one. It also asks for a refresh, as do ALLOW_UNDERCUT and ORDER_FROM_BOTTOM. A box
// that gains an effect outside this page needs a callback of the same form.
const CheckSpec CONTOUR_CHECKS[] = {
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1755, .parameter = P::ALLOW_UNDERCUT, .refresh = true},
    {.control = 1522, .parameter = P::SPIRAL, .refresh = true, .then = refreshGeometryPage},
    {.control = 1096, .parameter = P::LINK_BY_Z_LEVEL},
    {.control = 1672, .parameter = P::ORDER_FROM_BOTTOM, .refresh = true},
    {.control = 1020, .parameter = P::CONTOUR_SHALLOW_ENABLED},
    {.control = 1021, .parameter = P::SHALLOW_TRIM},
    {.control = 1023, .parameter = P::MACHINE_FLAT_AREAS},
    {.control = 1024, .parameter = P::SINGLE_PASS_FLAT_AREAS},
    {.control = 1649, .parameter = P::MACHINE_FLAT_AREAS_ON_CHECK},
    {.control = 1671, .parameter = P::USE_NEXT_TOOL},
    {.control = 1648, .parameter = P::IS_OPEN},
};

// The texts are written out here, as this source does not include the shared strategy texts the
// clearing pages use. Their order is bound to DIRECTION_BITMAPS.
const Message DIRECTION_ITEMS[] = {"Conventional milling", "Climb milling", "Both ways"};
// Matched with DIRECTION_ITEMS by position: 1022 for conventional, 1023 for climb, 1019 for both
// ways. These are bitmap numbers, unrelated to the box that is also numbered 1023.
constexpr int32_t DIRECTION_BITMAPS[] = {1022, 1023, 1019};

// One selection stands for both the cutting and the linking direction, so the two parameters are
// listed together. Items and bitmaps must keep the same length and order.
const ComboSpec CONTOUR_COMBOS[] = {
    {.control = 1034,
     .items = DIRECTION_ITEMS,
     .parameters = {P::DIRECTION, P::LINKING_DIRECTION},
     .picture = 1123,
     .bitmaps = DIRECTION_BITMAPS},
};

// In the order the page sets them.
const TextSpec CONTOUR_TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1732, "Stock to leave on check"},
    {1733, "Axial stock to leave on check"},
    {1162, "Maximum step&down"},
    {1532, "Minimum cutting radius"},
    {1096, "Order by &depth"},
    {1522, "Spiral"},
    {1024, "Single pass"},
    {1649, "Machine flat areas on check"},
    {1671, "Use next tool"},
    {1677, "Next cutter diameter"},
    {1264, "Next cutter corner radius"},
    {1099, "Thin wall", REGISTERED_ONLY},
    {1165, "Thin wall width", REGISTERED_ONLY},
    {1672, "Order from bottom"},
    {1755, "Allow undercut"},
    {1182, "Flat areas"},
    {1023, "Machine flat areas"},
    {1648, "Is open"},
    {1552, "Smoothing deviation"},
    {1177, "Minimum stepover"},
    {1178, "Maximum stepover"},
    {1523, "Minimum cavity radius"},
    {1174, "Confine slope"},
    {1168, "&From slope angle (deg)"},
    {1169, "&To slope angle (deg)"},
    {1181, "Shallow"},
    {1020, "Machine shallow areas"},
    {1257, "Minimum stepdown"},
    {1254, "Maximum stepover"},
    {1021, "Trim shallow passes"},
    {1631, "Ignore distance"},
    {1635, "Merge distance"},
    {1110, "Direction"},
    {1109, "&Direction"},
};

// Tolerance, stock and check stock have no rows here, because CONTOUR_PAGE adds their tips through
// sharedToolTips. Long texts are split into literals that the compiler joins as they stand, so the
// space at the end of a piece such as "means " is needed.
const ToolTipSpec CONTOUR_TOOL_TIPS[] = {
    {{1533, 1534},
     "The minimum cutting radius is the smallest arc radius with which the tool is allowed to move. This "
     "means "
     "that sharp corners and tight radii are replaced with arcs of the specified minimum cutting radius."},
    {{1097, 1093}, "The stepdown is the maximum vertical distance between two cutting levels."},
    {{1524, 1525}, "All cavities with smaller radius are skipped."},
    {{1755},
     "Use the option allow undercut to perform undercuts, i.e. the tool is allowed to cut under some "
     "remaining "
     "material."},
    {{1522}, "Activate the option spiral to perform the contour operation in one continuous spiral."},
    {{1096},
     "Enable this option to machine all passes at a given Z-level before moving on to the next. If possible, "
     "you "
     "should disable this option to avoid unnecessary retractions."},
    {{1672}, "Machining will start from the bottom of the part."},
    {{1034}, "Select direction in which the strategy is allowed to cut."},
    {{1047, 1072}, "The minimum slope in degrees."},
    {{1048, 1073}, "The maximum slope in degrees."},
    {{1020}, "Enable this flag to machine additional Z-levels for shallow areas."},
    {{1258, 1259},
     "The minimum stepdown is the smallest possible vertical spacing between two cutting levels."},
    {{1255, 1256}, "The stepover is the maximum horizontal spacing between cuts of two next cutting levels."},
    {{1021},
     "Activate trim shallow passes to trim additional toolpath that was created in steep areas due to the "
     "option machine shallow areas."},
    {{1632, 1633}, "Ignore distance for skipping tiny shallow paths."},
    {{1636, 1637}, "Merge distance for joining trimmed shallow paths."},
    {{1023},
     "Machine flat areas ensures that flat regions in the geometry are machined by adding additional Z-level "
     "cuts between the regularly spaced cutting levels."},
    {{1024},
     "Instead of machining the flat areas completely, enabling this options generates a single pass exactly "
     "above flat area."},
    {{1649}, "Machine flat areas on selected check surfaces."},
    {{1555, 1115}, "Minimum stepover for flat area machining."},
    {{1193, 1194}, "Maximum stepover for flat area machining."},
    {{1554, 1553}, "Smoothing distance which is used for avoiding corners in toolpath."},
    {{1648}, "Enable this option to machine from outside."},
};

// The members are positional: switch, stock, axial stock. 1088 governs the pair 1082 and 1083, and
// 1731 the pair 1727 and 1729 on check surfaces.
constexpr AxialStockPair CONTOUR_AXIAL_STOCK[] = {{1088, 1082, 1083}, {1731, 1727, 1729}};
// Each pair names the percent before its length, for the minimum and then the maximum stepover.
// These stepovers apply to flat areas, so flatAreas enables all four controls together.
constexpr PercentPair CONTOUR_PERCENT_PAIRS[] = {{1628, 1555}, {1629, 1193}};
// The from slope 1047 stands before the to slope 1048, lower bound first: 30 to 60 degrees is in
// order, 60 to 30 is not.
constexpr OrderedPair CONTOUR_ORDERED_PAIRS[] = {{1047, 1048}};

// Negated because a rule enables its controls when the condition holds, and the spiral takes
// options away. The predicates and rules below reuse it.
bool notSpiral(const PageEngine& page) { return !page.flag(P::SPIRAL); }
// Enough for the shallow stepdown and stepover, 1258 and 1255; trimming needs notSpiral as well.
bool shallow(const PageEngine& page) { return page.flag(P::CONTOUR_SHALLOW_ENABLED); }
// The flat areas are machined in full: not a single pass, not along the spiral.
bool flatAreas(const PageEngine& page) {
    // Flat areas on, single pass off and spiral off give true; setting either of the last two
    // gives false and disables the stepovers, the smoothing deviation, 1648 and 1671 at once.
    return page.flag(P::MACHINE_FLAT_AREAS) && !page.flag(P::SINGLE_PASS_FLAT_AREAS) && notSpiral(page);
}

// The conditions build on one another. With shallow areas, trim and spiral all on, 1258 and 1255
// stay enabled while 1021, 1632 and 1636 do not. Single pass 1024 tests MACHINE_FLAT_AREAS alone,
// not flatAreas: otherwise ticking it would make its own condition false and it could not be
// unticked. The next cutter's sizes need both flatAreas and USE_NEXT_TOOL, since that flag can
// remain set while its box is disabled.
const RuleSpec CONTOUR_RULES[] = {
    {RuleSpec::ENABLE, {1533, 1096}, notSpiral},
    {RuleSpec::ENABLE, {1258, 1255}, shallow},
    {RuleSpec::ENABLE, {1021}, [](const PageEngine& page) { return shallow(page) && notSpiral(page); }},
    {RuleSpec::ENABLE,
     {1632, 1636},
     [](const PageEngine& page) { return shallow(page) && page.flag(P::SHALLOW_TRIM) && notSpiral(page); }},
    {RuleSpec::ENABLE, {1628, 1555, 1629, 1193, 1554, 1648, 1671}, flatAreas},
    {RuleSpec::ENABLE, {1024}, [](const PageEngine& page) { return page.flag(P::MACHINE_FLAT_AREAS); }},
    {RuleSpec::ENABLE,
     {1678, 1265},
     [](const PageEngine& page) { return flatAreas(page) && page.flag(P::USE_NEXT_TOOL); }},
    // Flat areas on check surfaces mean nothing while the toolpath is trimmed against them.
    {RuleSpec::ENABLE, {1649}, [](const PageEngine& page) { return !page.flag(P::TRIM_AGAINST_CHECK); }},
    {RuleSpec::SHOW, {1649}, [](const PageEngine& page) { return page.betaMode(); }},
};

// Along the spiral the smallest cutting radius does not apply: shown as 0, kept.
void showSpiralRadius(PageEngine& page) {
    // With the spiral off the field is left alone, so the radius it already shows is not
    // overwritten.
    if (page.flag(P::SPIRAL)) {
        // Changes the display only and sets no parameter: a stored radius of 3 reads as 0 here.
        // The first of CONTOUR_RULES disables 1533 under the same flag, so the 0 is not offered
        // for editing.
        page.showValue(1533, 0);
    }
}

// Unlike the clearing pages, this spec also fills sharedToolTips, orderedPairs and hooks. The
// shared tips come from function calls, which makes them easy to miss when looking for a text in
// CONTOUR_TOOL_TIPS. Initializers have to stay in the member order of PageSpec.
const PageSpec CONTOUR_PAGE{
    .pageClass = PageClass::CONTOUR,
    .templateName = ContourPropertyPage::TEMPLATE_NAME,
    .fields = CONTOUR_FIELDS,
    .checks = CONTOUR_CHECKS,
    .combos = CONTOUR_COMBOS,
    .texts = CONTOUR_TEXTS,
    .toolTips = CONTOUR_TOOL_TIPS,
    .sharedToolTips = {toleranceToolTips(), stockToolTips(), checkStockToolTips()},
    .axialStock = CONTOUR_AXIAL_STOCK,
    .percentPairs = CONTOUR_PERCENT_PAIRS,
    .orderedPairs = CONTOUR_ORDERED_PAIRS,
    .toleranceField = 1044,
    .rules = CONTOUR_RULES,
    .hooks = {.ruled = showSpiralRadius},
};

}  // namespace
}  // namespace contourpage

// Everything specific to the page travels in the spec, callbacks included, so the body has nothing
// to do.
ContourPropertyPage::ContourPropertyPage() : StrategyPage(contourpage::CONTOUR_PAGE) {}

// Needed because CONTOUR_PAGE itself is visible in this source only; the caller gets a reference
// to the one shared object.
const PageSpec& contourPageSpec() { return contourpage::CONTOUR_PAGE; }

namespace contourpage {
namespace {

// The sheet makes the contour page through this.
const bool registered = [] {
    // Pairs the class with its spec while statics are initialized. The definition must follow
    // CONTOUR_PAGE, or the call could be handed a spec that is not yet filled in.
    registerStrategyPage<ContourPropertyPage>(CONTOUR_PAGE);
    // Any value would do; the constant exists so that its initializer runs once at program start.
    return true;
}();

}  // namespace
}  // namespace contourpage
