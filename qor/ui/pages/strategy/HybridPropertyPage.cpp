/*
 * Describes the hybrid page as tables for the StrategyPage engine, together with the small
 * functions that make its controls depend on each other. The stored parameters are the shared
 * state: the predicates at the top read them, and the rules, the combo lists and the change
 * handlers decide from them. Loading a set first settles spiral against order by depth, and a
 * change of either check settles it again. A change of the shallow strategy refills the two combos
 * whose lists depend on it. PAGE ties all this together and must be defined before the
 * registration that uses it.
 */
#include "qor/ui/pages/strategy/HybridPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace hybridpage {
namespace {

using P = ParameterID;

// The predicates below read the parameters afresh at each call and keep nothing, so a handler that
// stores a value affects the next rule or list that asks.
int32_t shallowStrategy(const PageEngine& page) { return page.integer(P::SHALLOW_STRATEGY); }
int32_t shallowMethod(const PageEngine& page) { return page.integer(P::SHALLOW_METHOD); }
bool scallop(const PageEngine& page) { return shallowStrategy(page) == Strategy::SCALLOP; }
// Not the same as "not scallop": a stored strategy that is neither constant makes both predicates
// false. The controls shown for just one of the two then stay hidden, while methods() falls back
// to the parallel words.
bool parallel(const PageEngine& page) { return shallowStrategy(page) == Strategy::PARALLEL; }
// Scallop's closed offsets leave no overlap between the regions.
bool closedScallop(const PageEngine& page) { return scallop(page) && shallowMethod(page) == 0; }
bool pencil(const PageEngine& page) { return page.flag(P::PENCIL_ENABLED); }
// Tests the pencil switch as well, because MACHINE_STEEP_WITH_PENCIL is a parameter of its own and
// can still be set while the pencil passes are off. The pencil rules split on this: without steep
// machining 1085 and 1086 are enabled, with it the direction combo 1038 is.
bool steepWithPencil(const PageEngine& page) {
    return pencil(page) && page.flag(P::MACHINE_STEEP_WITH_PENCIL);
}

// Holds the fields of both shallow strategies at once, such as the machining angle 1633 for
// parallel and the smoothing 1673 for scallop. RULES decides which of them show, so a field for
// one strategy needs an entry there too.
const FieldSpec FIELDS[] = {
    toleranceField(93),
    stepdownField(P::FINISHING_STEPDOWN, 96),
    {.control = 1046,
     .spin = 1071,
     .parameter = P::FINISHING_STEPOVER,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS},
    lengthField(1673, 1674, P::SMOOTHING_VALUE),
    lengthField(1662, 1663, P::SHALLOW_ANGLE),
    lengthField(1261, 1263, P::SHALLOW_OVERLAP),
    lengthField(1633, 1635, P::MACHINING_ANGLE),
    slopeFromField(NO_PICK_TARGET),
    slopeToField(NO_PICK_TARGET, 0),
    lengthField(1678, 1679, P::NEXT_CUTTER_DIAMETER),
    lengthField(1265, 1266, P::NEXT_CUTTER_CORNER_RADIUS),
    {.control = 1736,
     .spin = 1734,
     .parameter = P::PERPENDICULAR_FILL_ANGLE,
     .constraint = VALUE_SLOPE_ANGLE,
     .range = SLOPE_ANGLES},
    stockField(94),
    axialStockField(95),
    checkStockField(),
    axialCheckStockField(),
    {.control = 1661,
     .spin = 1665,
     .parameter = P::HYBRID_SHALLOW_STEPOVER,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS},
    {.control = 1659,
     .spin = 1664,
     .parameter = P::HYBRID_SHALLOW_MINIMUM_STEPDOWN,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS},
    {.control = 1091,
     .spin = 1092,
     .parameter = P::BITANGENT_ANGLE,
     .constraint = u"(value > 0) && (value <= 180)",
     .range = {0, 180}},
    lengthField(1085, 1087, P::OVERTHICKNESS),
    {.control = 1086,
     .spin = 1090,
     .parameter = P::STEPOVER_NUMBER_OF_STEPOVERS,
     .kind = FieldKind::INTEGER,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS},
    lengthField(1654, 1653, P::STEEP_AREAS_SLOPE_ANGLE),
    {.control = 1094,
     .spin = 1095,
     .parameter = P::PENCIL_UP_DOWN_SHALLOW_ANGLE,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = {0, 180}},
};

// The spiral and the order by depth exclude each other: the one switched on
// switches the other off (the spiral first when a set holds both).
void spiralExcludesOrder(PageEngine& page) {
    // Reads the stored flag, so the new state must be stored before this runs. Switching the
    // spiral off changes nothing here, which is why both options may be off together.
    if (page.flag(P::SPIRAL)) {
        // The check box and the parameter are updated separately. Without the first call the box
        // would still show a tick; without the second the rules and the toolpath settings would
        // keep the old order.
        page.showCheck(1523, false);
        page.storeFlag(P::ORDER_BY_DEPTH, false);
    }
}

// The mirror image for order by depth: switching it on clears the spiral, switching it off leaves
// the spiral as it was.
void orderExcludesSpiral(PageEngine& page) {
    if (page.flag(P::ORDER_BY_DEPTH)) {
        page.showCheck(1522, false);
        page.storeFlag(P::SPIRAL, false);
    }
}

// Runs once a set is loaded, when no click has told which option came last. With both flags set
// the spiral stays and ORDER_BY_DEPTH is stored as false, so loading such a set changes it.
void excludeSpiralAndOrder(PageEngine& page) {
    if (page.flag(P::SPIRAL)) {
        spiralExcludesOrder(page);
    } else {
        // Reached only with the spiral already off, so this merely confirms that state and cannot
        // lose a choice.
        orderExcludesSpiral(page);
    }
}

// Control numbers belong to one template: 1524 is the flat areas check here but the minimum cavity
// radius on the horizontal clearing page. Copying entries between pages therefore needs their
// numbers checked. The handlers of 1522 and 1523 keep those two from being on together.
const CheckSpec CHECKS[] = {
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1671, .parameter = P::USE_NEXT_TOOL},
    {.control = 1012, .parameter = P::MACHINE_STEEP_FIRST},
    {.control = 1658, .parameter = P::IGNORE_FLAT_AREAS},
    {.control = 1522, .parameter = P::SPIRAL, .then = spiralExcludesOrder},
    {.control = 1524, .parameter = P::MACHINE_FLAT_AREAS},
    {.control = 1523, .parameter = P::ORDER_BY_DEPTH, .then = orderExcludesSpiral},
    {.control = 1748, .parameter = P::ADD_CENTER_PASS, .refresh = true},
    {.control = 1750, .parameter = P::INSIDE_OUT, .refresh = true},
    {.control = 1735, .parameter = P::PERPENDICULAR_FILL, .refresh = true},
    {.control = 1668, .parameter = P::SHALLOW},
    {.control = 1749, .parameter = P::AUTOMATIC_SMOOTHING},
    {.control = 1775, .parameter = P::MACHINE_AREAS_USING_BOUNDARIES},
    {.control = 1755, .parameter = P::ALLOW_UNDERCUT},
    {.control = 1767, .parameter = P::PENCIL_ENABLED},
    {.control = 1768, .parameter = P::MACHINE_STEEP_WITH_PENCIL},
};

const Message STEEP_DIRECTIONS[] = {"Conventional milling", "Climb milling", "Both ways"};
// "Automatic" must stay last: shallowDirections() drops it by cutting the list short, and the rule
// for 1750 recognizes it as 3, its position counted from 0.
const Message SHALLOW_DIRECTIONS[] = {"One Way", "Other Way", "Both ways", "Automatic"};
const Message STRATEGIES[] = {"Scallop", "Parallel"};
// Matched to STRATEGIES by position, so the combo stores the Strategy constants that scallop() and
// parallel() compare with, and not the place in the list.
constexpr int32_t STRATEGY_VALUES[] = {Strategy::SCALLOP, Strategy::PARALLEL};
// The full set of words; methods() offers two of them at a time. One stored number therefore has
// two meanings: 0 is "Closed" for scallop and "Automatic Direction" for parallel, 1 is "Trim" or
// "Fixed Direction". Code testing SHALLOW_METHOD has to consider the strategy too.
const Message METHODS[] = {"Closed", "Trim", "Automatic Direction", "Fixed Direction"};
const Message SCALLOP_METHODS[] = {"Closed", "Trim"};
const Message PARALLEL_METHODS[] = {"Automatic Direction", "Fixed Direction"};
const Message PENCIL_DIRECTIONS[] = {"Climb milling", "Conventional milling", "Both ways", "Down milling",
                                     "Up milling"};
// The words are not in the order of their numbers: "Climb milling" comes first and stores 1,
// "Conventional milling" second and stores 0. Moving a word means moving its number.
constexpr int32_t PENCIL_DIRECTION_VALUES[] = {1, 0, 2, 3, 4};

// Only scallop finds its direction by itself.
std::span<const Message> shallowDirections(const PageEngine& page) {
    // Scallop gets all 4 entries, other strategies the first 3, ending at "Both ways". Neither
    // count may exceed the array's size, as first() requires. The span points into a static array,
    // so it stays valid after the return.
    return std::span<const Message>(SHALLOW_DIRECTIONS).first(scallop(page) ? 4 : 3);
}

std::span<const Message> methods(const PageEngine& page) {
    // Both lists must keep the same length, since a change of strategy leaves the stored method
    // untouched. With two entries each, 0 and 1 find a word in either.
    return scallop(page) ? std::span<const Message>(SCALLOP_METHODS)
                         : std::span<const Message>(PARALLEL_METHODS);
}

// Another shallow strategy offers its own methods (the value stays, its
// words change) and directions: one it lacks becomes its last, and is stored.
void shallowStrategyChanged(PageEngine& page) {
    // The lists come from methods() and shallowDirections(), which read SHALLOW_STRATEGY, so the
    // new strategy must be stored before the refills. A method of 1 goes from "Trim" to "Fixed
    // Direction" here without being stored again.
    page.refillCombo(1036);
    page.refillCombo(1037);
    // Has to follow the refill, which may have moved the choice. Going from scallop with
    // "Automatic" (3) to parallel leaves three directions, so "Both ways" (2) is chosen and
    // stored; otherwise the parameter would still say 3 and the rule for 1750 would still see
    // "Automatic".
    page.storeChoice(1037);
}

// Where itemsOf is given, it narrows the items to those the current strategy offers. Only the
// strategy combo has a handler, because the lists of 1036 and 1037 depend on it.
const ComboSpec COMBOS[] = {
    {.control = 1034, .items = STEEP_DIRECTIONS, .parameters = {P::DIRECTION, P::LINKING_DIRECTION}},
    {.control = 1037,
     .items = SHALLOW_DIRECTIONS,
     .parameters = {P::SHALLOW_DIRECTION, P::SHALLOW_DIRECTION},
     .itemsOf = shallowDirections},
    {.control = 1035,
     .items = STRATEGIES,
     .parameters = {P::SHALLOW_STRATEGY, P::SHALLOW_STRATEGY},
     .values = STRATEGY_VALUES,
     .then = shallowStrategyChanged},
    {.control = 1036,
     .items = METHODS,
     .parameters = {P::SHALLOW_METHOD, P::SHALLOW_METHOD},
     .itemsOf = methods,
     .sorted = true},
    {.control = 1038,
     .items = PENCIL_DIRECTIONS,
     .parameters = {P::PENCIL_DIRECTION, P::PENCIL_DIRECTION},
     .values = PENCIL_DIRECTION_VALUES,
     .sorted = true},
};

// In the order the page sets them; the pencil group keeps its template's.
const TextSpec TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1732, "Stock to leave on check"},
    {1733, "Axial stock to leave on check"},
    {1162, "Step&down"},
    {1522, "Spiral"},
    {1668, "Machine shallow areas"},
    {1748, "Add center passes"},
    {1750, "&Link from inside to outside"},
    {1749, "Automatic smoothing"},
    {1012, "Machine steep first"},
    {1523, "Order by depth"},
    {1658, "Ignore flat areas"},
    {1524, "Detect flat areas"},
    {1775, "&Machine areas using boundaries"},
    {1755, "Allow undercut"},
    {1739, "Perpendicular fill"},
    {1737, "Perpendicular fill angle"},
    {1735, "Perpendicular fill"},
    {1726, "Ignore flats"},
    {1671, "Use next tool"},
    {1677, "Next cutter diameter"},
    {1264, "Next cutter corner radius"},
    {1634, "Machining angle"},
    {1176, "Stepover"},
    {1667, "Minimum stepdown"},
    {1666, "Stepover"},
    {1181, "Shallow"},
    {1111, "Strategy"},
    {1112, "Method"},
    {1660, "Shallow angle"},
    {1676, "Direction"},
    {1675, "Smoothing"},
    {1174, "Confine slope"},
    {1168, "&From slope angle (deg)"},
    {1169, "&To slope angle (deg)"},
    {1262, "Overlap"},
    {1669, "Steep"},
    {1109, "&Direction"},
};

// The tips for tolerance, stock and check stock are missing here on purpose: PAGE adds them
// through sharedToolTips.
const ToolTipSpec TOOL_TIPS[] = {
    {{1522}, "Enables spirals for contour and scallop paths."},
    {{1012}, "Contour paths are machined first if enabled."},
    {{1755},
     "Use the option allow undercut to perform undercuts, i.e. the tool is allowed to cut under some "
     "remaining "
     "material."},
    {{1093, 1097}, "The stepdown is the maximum vertical distance between two cutting levels."},
    {{1034}, "Machining direction for steep areas"},
    {{1668}, "Enable this flag to machine additional Z-levels for shallow areas."},
    {{1659, 1664},
     "The minimum stepdown is the smallest possible vertical spacing between two cutting levels."},
    {{1661, 1665}, "The stepover is the maximum horizontal spacing between cuts of two next cutting levels."},
    {{1523},
     "Enable this option to machine all passes at a given Z-level before moving on to the next. If possible, "
     "you should disable this option to avoid unnecessary retractions."},
    {{1524}, "Forces creating additional contour passes exactly above flat areas."},
    {{1658},
     "Allows to ignore flat areas when machining shallow regions. It useful when user wants to machine them "
     "later using different tool with Horizontal strategy."},
    {{1671}, "Next tool is taking into consideration when ignoring flat areas if enabled."},
    {{1678, 1679}, "Cutter radius for next tool."},
    {{1265, 1266}, "Corner radius for next tool."},
    {{1047, 1072}, "The minimum slope in degrees."},
    {{1048, 1073}, "The maximum slope in degrees."},
    {{1035}, "Startegy used for machining shallow areas."},
    {{1036}, "Machining approach for machining shallow areas."},
    {{1046, 1071}, "The stepover is the distance between two cutting passes."},
    {{1662, 1663}, "Determines angle where switch between shallow and steep regions should be."},
    {{1037}, "Machining direction for shallow areas."},
    {{1633, 1635}, "With the machining angle the generated toolpath can be rotated in the XY-plane."},
    {{1673, 1674}, "Applies smoothing within provided value to the tool path corners."},
    {{1261, 1263}, "Overlap distance between shallow and steep regions."},
    {{1748},
     "Enable to generate additional passes in offset collapse areas to preserve the specified stepover."},
    {{1749}, "Smoothing value is calculated automatically based on provided stepover and tolerance values."},
    {{1750}, "Expand cuts from the inside to the outside."},
    {{1735},
     "Perpendicular fill allows software to generate cutting toolpath which is perpendicular to provided "
     "machining angle in some areas to provide better machining quality."},
    {{1734, 1736}, "Determines angle where paths are switched to perpendicular paths."},
};

// The smaller slope comes first: 1047 is the minimum angle, 1048 the maximum.
constexpr OrderedPair ORDERED_PAIRS[] = {{1047, 1048}};

// A control may need several rules at once: 1750 shows only for scallop and is enabled only when
// the direction is not 3. Scallop with method 0 hides the shallow angle 1662 and disables the
// overlap 1261 and steep-first 1012; method 1 reverses all three. Parallel shows 1662 with either
// method. The first two rules leave a way out for spiral and order by depth: the option that is on
// stays enabled so it can be switched off, while the other waits.
const RuleSpec RULES[] = {
    {RuleSpec::ENABLE, {1523}, [](const PageEngine& page) { return !page.flag(P::SPIRAL); }},
    {RuleSpec::ENABLE,
     {1522},
     [](const PageEngine& page) { return page.flag(P::SPIRAL) || !page.flag(P::ORDER_BY_DEPTH); }},
    {RuleSpec::ENABLE, {1671}, [](const PageEngine& page) { return page.flag(P::IGNORE_FLAT_AREAS); }},
    {RuleSpec::ENABLE,
     {1678, 1265},
     [](const PageEngine& page) { return page.flag(P::IGNORE_FLAT_AREAS) && page.flag(P::USE_NEXT_TOOL); }},
    {RuleSpec::ENABLE, {1659, 1661}, [](const PageEngine& page) { return page.flag(P::SHALLOW); }},
    {RuleSpec::ENABLE, {1673}, [](const PageEngine& page) { return !page.flag(P::AUTOMATIC_SMOOTHING); }},
    // The shallow direction "Automatic" chooses the order itself.
    {RuleSpec::ENABLE,
     {1750},
     [](const PageEngine& page) { return page.integer(P::SHALLOW_DIRECTION) != 3; }},
    {RuleSpec::SHOW, {1673, 1775, 1748, 1750, 1749}, scallop},
    {RuleSpec::SHOW,
     {1662},
     [](const PageEngine& page) { return parallel(page) || shallowMethod(page) == 1; }},
    {RuleSpec::SHOW, {1633, 1739, 1735, 1736}, parallel},
    {RuleSpec::ENABLE, {1261, 1012}, [](const PageEngine& page) { return !closedScallop(page); }},
    {RuleSpec::ENABLE, {1091, 1768}, pencil},
    {RuleSpec::ENABLE,
     {1085, 1086},
     [](const PageEngine& page) { return pencil(page) && !steepWithPencil(page); }},
    {RuleSpec::ENABLE,
     {1654},
     [](const PageEngine& page) { return pencil(page) && !steepWithPencil(page) && closedScallop(page); }},
    {RuleSpec::ENABLE, {1038}, steepWithPencil},
    {RuleSpec::ENABLE,
     {1094},
     [](const PageEngine& page) {
         // The direction alone is not enough: PENCIL_DIRECTION keeps a value even while its combo
         // is disabled, so the angle also requires steep machining with the pencil to be active.
         return steepWithPencil(page) && upDownMilling<P::PENCIL_DIRECTION>(page);
     }},
    {RuleSpec::SHOW, {1755}, [](const PageEngine& page) { return page.betaMode(); }},
};

// The loaded hook is what brings a stored set with both spiral and order by depth into a state
// that the rules expect. The handlers in CHECKS cover only later changes by the user.
const PageSpec PAGE{
    .pageClass = PageClass::HYBRID,
    .templateName = HybridPropertyPage::TEMPLATE_NAME,
    .fields = FIELDS,
    .checks = CHECKS,
    .combos = COMBOS,
    .texts = TEXTS,
    .toolTips = TOOL_TIPS,
    .sharedToolTips = {toleranceToolTips(), stockToolTips(), checkStockToolTips()},
    .axialStock = STOCK_PAIRS,
    .orderedPairs = ORDERED_PAIRS,
    .toleranceField = 1044,
    .rules = RULES,
    .hooks = {.loaded = excludeSpiralAndOrder},
};

// The sheet makes the page through this.
const StrategyPageRegistration<HybridPropertyPage> registered(PAGE);

}  // namespace
}  // namespace hybridpage

// Passes on the same object that the registration and hybridPageSpec() use, so a change in the
// tables reaches all three.
HybridPropertyPage::HybridPropertyPage() : StrategyPage(hybridpage::PAGE) {}

// Returns a reference to the static object, not a copy, so callers have nothing to release.
const PageSpec& hybridPageSpec() { return hybridpage::PAGE; }
