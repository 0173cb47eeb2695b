/*
 * Describes the parallel finishing page as data: tables of fields, checks, the direction list,
 * texts, tool tips and enabling rules, gathered in one PageSpec. The control id ties a row in one
 * table to rows in the others, and the ParameterID ties a control to its stored value. The rules
 * read those parameters back through PageEngine, so a flag stored by a check decides which other
 * controls can be used. The same spec goes to the registration and to the page's constructor.
 */
#include "qor/ui/pages/strategy/ParallelPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/tables/DirectionItems.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace parallelpage {
namespace {

using P = ParameterID;

// The number given to a shared helper is its pick target; the parallel roughing page passes the
// same 244 to 248 for the same five fields. Control 1637 stores FINISHING_STEPDOWN here but
// MAXIMUM_STEPDOWN there, so rows can't be moved between the pages by id alone.
const FieldSpec PARALLEL_FIELDS[] = {
    toleranceField(244),
    machiningAngleField(245),
    stockField(246),
    axialStockField(247, u"true"),
    checkStockField(),
    axialCheckStockField(),
    {.control = 1736,
     .spin = 1734,
     .parameter = P::PERPENDICULAR_FILL_ANGLE,
     .constraint = VALUE_SLOPE_ANGLE,
     .range = SLOPE_ANGLES},
    stepoverField(248),
    lengthField(1637, 1638, P::FINISHING_STEPDOWN),
    {.control = 1056,
     .spin = 1076,
     .parameter = P::FINISHING_NUMBER_OF_STEPS,
     .kind = FieldKind::INTEGER,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS},
    lengthField(1261, 1263, P::SHALLOW_OVERLAP),
    lengthField(1662, 1663, P::SHALLOW_ANGLE),
    lengthField(1683, 1672, P::STEEP_AREAS_MAXIMUM_STEPDOWN),
    lengthField(1674, 1675, P::STEEP_AREAS_MINIMUM_STEPOVER),
    lengthField(1677, 1679, P::STEEP_AREAS_IGNORE_DISTANCE),
    lengthField(1681, 1682, P::STEEP_AREAS_MERGE_DISTANCE),
    slopeFromField(249),
    slopeToField(250),
    lengthField(1779, 1778, P::EXTEND_TOOLPATH_DISTANCE),
};

// The flags of 1670, 1676, 1735 and 1015 also feed PARALLEL_RULES. The two stock switches work
// together with STOCK_PAIRS in the page spec.
const CheckSpec PARALLEL_CHECKS[] = {
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1670, .parameter = P::STEEP_AREAS_ENABLED},
    {.control = 1676, .parameter = P::STEEP_AREAS_TRIM},
    {.control = 1014, .parameter = P::OPTIMIZE_CUT_ORDER},
    {.control = 1755, .parameter = P::ALLOW_UNDERCUT},
    {.control = 1735, .parameter = P::PERPENDICULAR_FILL},
    {.control = 1015, .parameter = P::AUTOMATIC_ANGLE},
    {.control = 1748, .parameter = P::EXTEND_TOOLPATH_3D},
};

constexpr int32_t DIRECTION_BITMAPS[] = {1017, 1018, 1019, 1020, 1021};

// Both parameter slots name DIRECTION, so unlike the project page no separate linking direction
// follows the choice.
const ComboSpec PARALLEL_COMBOS[] = {
    {.control = 1034,
     .items = allDirectionItems(),
     .parameters = {P::DIRECTION, P::DIRECTION},
     .picture = 1123,
     .bitmaps = DIRECTION_BITMAPS,
     .itemsOf = directionItems},
};

// In the order the page sets them.
const TextSpec PARALLEL_TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1732, "Stock to leave on check"},
    {1733, "Axial stock to leave on check"},
    {1109, "&Machining angle"},
    {1176, "Ste&pover"},
    {1636, "Stepdown"},
    {1182, "Number of steps"},
    {1669, "Steep"},
    {1737, "Perpendicular fill angle"},
    {1174, "Confine slope"},
    {1168, "&From slope angle (deg)"},
    {1169, "To slope an&gle (deg)"},
    {1015, "Automatic angle"},
    {1755, "Allow undercut"},
    {1014, "Optimize cut order"},
    {1735, "Perpendicular fill"},
    {1670, "Machine steep areas"},
    {1671, "Maximum stepdown"},
    {1673, "Minimum stepover"},
    {1676, "Trim steep passes"},
    {1678, "Ignore distance"},
    {1680, "Merge distance"},
    {1661, "Up / Down mill"},
    {1660, "Shallow angle"},
    {1262, "Overlap"},
    {1110, "Direction"},
};

// The two ids of a row are a field and its spin, which share one text. The stepover's tip stands
// here because the roughing page words it differently.
const ToolTipSpec PARALLEL_TOOL_TIPS[] = {
    {{1046, 1071}, "The sideways step value."},
    {{1637, 1638}, "Stepdown is used to calculate offset value between cuts if several steps are used."},
    {{1056, 1076}, "The number of steps used in toolpath if material should be removed in several cuts."},
    {{1075, 1077}, "With the machining angle the generated toolpath can be rotated in the XY-plane."},
    {{1734, 1736}, "Determines angle where paths are switched to perpendicular paths."},
    {{1015},
     "Automatic angle allows software to calculate optimal machining for each cutting area on the part."},
    {{1735},
     "Perpendicular fill allows software to generate cutting toolpath which is perpendicular to provided "
     "machining angle in some areas to provide better machining quality."},
    {{1034}, "The toolpath linking direction."},
};

// Ties the two slope angles, the lower one first; the roughing page has no slope fields and so no
// such pair.
constexpr OrderedPair PARALLEL_ORDERED_PAIRS[] = {{1047, 1048}};

// Each control stands in one row only, which holds its whole condition, and fields are named by
// their control, not their spin. With AUTOMATIC_ANGLE set, the first condition is false and the
// machining angle 1075 is disabled; clearing the flag enables it again.
const RuleSpec PARALLEL_RULES[] = {
    {RuleSpec::ENABLE, {1075}, [](const PageEngine& page) { return !page.flag(P::AUTOMATIC_ANGLE); }},
    {RuleSpec::ENABLE, {1736}, [](const PageEngine& page) { return page.flag(P::PERPENDICULAR_FILL); }},
    {RuleSpec::ENABLE, {1683, 1674, 1676}, steepAreas},
    {RuleSpec::ENABLE, {1677, 1681}, trimmedSteepAreas},
    {RuleSpec::ENABLE, {1662, 1261}, upDownMilling<P::DIRECTION>},
};

// Must stay below the tables and above the registration, since objects in one source are
// initialized in the order of their definition.
const PageSpec PARALLEL_PAGE{
    .pageClass = PageClass::PARALLEL,
    .templateName = ParallelPropertyPage::TEMPLATE_NAME,
    .fields = PARALLEL_FIELDS,
    .checks = PARALLEL_CHECKS,
    .combos = PARALLEL_COMBOS,
    .texts = PARALLEL_TEXTS,
    .toolTips = PARALLEL_TOOL_TIPS,
    .sharedToolTips = {toleranceToolTips(), stockToolTips(), checkStockToolTips(), slopeToolTips(),
                       upDownToolTips(), steepToolTips(), undercutAndOrderToolTips(), extendToolTips()},
    .axialStock = STOCK_PAIRS,
    .orderedPairs = PARALLEL_ORDERED_PAIRS,
    .toleranceField = 1044,
    .rules = PARALLEL_RULES,
};

// The sheet makes the page through this.
const StrategyPageRegistration<ParallelPropertyPage> registered(PARALLEL_PAGE);

}  // namespace
}  // namespace parallelpage

ParallelPropertyPage::ParallelPropertyPage() : StrategyPage(parallelpage::PARALLEL_PAGE) {}

// Gives other sources the spec that the unnamed namespace hides. It is the same object the page is
// built from and lives until the program ends.
const PageSpec& parallelPageSpec() { return parallelpage::PARALLEL_PAGE; }
