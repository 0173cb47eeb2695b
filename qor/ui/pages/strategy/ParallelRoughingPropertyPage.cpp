/*
 * Describes the parallel roughing page as tables joined by control ids and gathered in one
 * PageSpec. The registration and the constructor both receive that spec, so the page class holds
 * no settings of its own. Much of the content comes from helpers shared with the parallel
 * finishing page, including the steep area conditions, so a change to a helper reaches both pages.
 * What differs is kept here: the cutting mode, the entry angle in negative Z and the shorter
 * direction list.
 */
#include "qor/ui/pages/strategy/ParallelRoughingPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace parallelroughingpage {
namespace {

using P = ParameterID;

// There is no number of steps and no slope range, so the spec below has no ordered pair either.
// The machining angle has no automatic counterpart on this page and therefore appears in no rule.
const FieldSpec FIELDS[] = {
    toleranceField(244),
    machiningAngleField(245),
    stockField(246),
    axialStockField(247, u"true"),
    checkStockField(),
    axialCheckStockField(),
    stepoverField(248),
    lengthField(1637, 1638, P::MAXIMUM_STEPDOWN),
    lengthField(1683, 1672, P::STEEP_AREAS_MAXIMUM_STEPDOWN),
    lengthField(1674, 1675, P::STEEP_AREAS_MINIMUM_STEPOVER),
    lengthField(1677, 1679, P::STEEP_AREAS_IGNORE_DISTANCE),
    lengthField(1681, 1682, P::STEEP_AREAS_MERGE_DISTANCE),
    {.control = 1640,
     .spin = 1641,
     .parameter = P::NEGATIVE_Z_ANGLE,
     .constraint = VALUE_SLOPE_ANGLE,
     .range = SLOPE_ANGLES},
    lengthField(1779, 1778, P::EXTEND_TOOLPATH_DISTANCE),
};

// STEEP_AREAS_ENABLED and STEEP_AREAS_TRIM are the flags behind the steep fields in RULES; the
// other checks switch no control through that table.
const CheckSpec CHECKS[] = {
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1670, .parameter = P::STEEP_AREAS_ENABLED},
    {.control = 1676, .parameter = P::STEEP_AREAS_TRIM},
    {.control = 1014, .parameter = P::OPTIMIZE_CUT_ORDER},
    {.control = 1756, .parameter = P::ALLOW_POSITIVE_Z},
    {.control = 1755, .parameter = P::ALLOW_UNDERCUT},
    {.control = 1748, .parameter = P::EXTEND_TOOLPATH_3D},
};

// The morph page uses the same control 1757 with four other items and another parameter, so the
// two lists can't be merged.
const Message CUTTING_MODES[] = {"One side", "Both sides", "Allow plunges"};
// Down and up milling are not offered, which is why this page has neither a shallow angle nor an
// overlap field.
const Message DIRECTIONS[] = {"One way", "Other way", "Both ways"};
// One bitmap for each entry of DIRECTIONS, in the same order; a new direction needs its bitmap at
// the same position.
constexpr int32_t DIRECTION_BITMAPS[] = {1017, 1018, 1019};

const ComboSpec COMBOS[] = {
    {.control = 1757, .items = CUTTING_MODES, .parameters = {P::CUTTING_MODE, P::CUTTING_MODE}},
    {.control = 1034,
     .items = DIRECTIONS,
     .parameters = {P::DIRECTION, P::DIRECTION},
     .picture = 1123,
     .bitmaps = DIRECTION_BITMAPS},
};

// In the order the page sets them.
const TextSpec TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1732, "Stock to leave on check"},
    {1733, "Axial stock to leave on check"},
    {1109, "&Machining angle"},
    {1176, "Ste&pover"},
    {1636, "Stepdown"},
    {1669, "Steep"},
    {1756, "Allow positive Z"},
    {1755, "Allow undercut"},
    {1014, "Optimize cut order"},
    {1670, "Machine steep areas"},
    {1671, "Maximum stepdown"},
    {1673, "Minimum stepover"},
    {1676, "Trim steep passes"},
    {1678, "Ignore distance"},
    {1680, "Merge distance"},
    {1110, "Direction"},
};

// Neighbouring string literals are joined without a separator, so each piece must bring its own
// space: "less than or " and "equal to " read correctly only because of their trailing blanks.
const ToolTipSpec TOOL_TIPS[] = {
    {{1046, 1071},
     "The stepover is the distance between two cutting passes. The stepover must always be less than or "
     "equal to "
     "the tool diameter since otherwise the toolpath might leave stand-ups between cutting passes."},
    {{1637, 1638}, "Stepdown is used to calculate offset value between cuts if several steps are used."},
    {{1075, 1077}, "With the machining angle the generated toolpath can be rotated in the XY-plane."},
    {{1640, 1641}, "Allowed entry angle for cutting in negative z direction."},
    {{1756}, "Allows cuts to move in positive along z direction."},
    {{1034}, "The toolpath linking direction."},
};

// Two levels: the first row covers the steep fields and the trim check 1676, the second the two
// distances that belong to trimming.
const RuleSpec RULES[] = {
    {RuleSpec::ENABLE, {1683, 1674, 1676}, steepAreas},
    {RuleSpec::ENABLE, {1677, 1681}, trimmedSteepAreas},
};

// Designated initializers must follow the order in which PageSpec declares its members, so a new
// entry can't simply go at the end.
const PageSpec PAGE{
    .pageClass = PageClass::PARALLEL_ROUGHING,
    .templateName = ParallelRoughingPropertyPage::TEMPLATE_NAME,
    .fields = FIELDS,
    .checks = CHECKS,
    .combos = COMBOS,
    .texts = TEXTS,
    .toolTips = TOOL_TIPS,
    .sharedToolTips = {toleranceToolTips(), stockToolTips(), checkStockToolTips(), steepToolTips(),
                       undercutAndOrderToolTips(), extendToolTips()},
    .axialStock = STOCK_PAIRS,
    .toleranceField = 1044,
    .rules = RULES,
};

// The sheet makes the page through this.
const StrategyPageRegistration<ParallelRoughingPropertyPage> registered(PAGE);

}  // namespace
}  // namespace parallelroughingpage

ParallelRoughingPropertyPage::ParallelRoughingPropertyPage() : StrategyPage(parallelroughingpage::PAGE) {}

const PageSpec& parallelRoughingPageSpec() { return parallelroughingpage::PAGE; }
