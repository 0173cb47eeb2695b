/*
 * Describes the adaptive clearing page as constant tables for the shared page engine; no control
 * is handled by code of its own here. Fields, checks and combos tie control numbers to parameters,
 * texts and tool tips explain them, and the rules decide from parameter flags what is enabled or
 * shown. ADAPTIVE_PAGE gathers the tables, the constructor passes it to StrategyPage, and a static
 * initializer registers class and spec together. The tables refer to one another by bare control
 * number, so a renumbered control has to change in each table that names it.
 */
#include "qor/ui/pages/strategy/AdaptiveClearingPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/tables/StrategyPageTexts.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace adaptivepage {
namespace {

using P = ParameterID;
using namespace strategytexts;

// The optimal load's halves offer no picking: the refresh after a pick
// would take the length from the percent again and drop the picked value.
const FieldSpec ADAPTIVE_FIELDS[] = {
    {.control = 1044,
     .spin = 1068,
     .parameter = P::TOLERANCE,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS,
     .pickTarget = 135,
     .reset = {0.004, 0.1}},
    {.control = 1413, .parameter = P::LOAD_OPTIMAL, .kind = FieldKind::PERCENT, .constraint = u"(value > 0)"},
    {.control = 1408,
     .spin = 1409,
     .parameter = P::OPTIMAL_LOAD,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS,
     .reset = {0.1, 2.5}},
    lengthField(1668, 1667, P::MAXIMUM_LOAD, 137, {0.04, 1.0}),
    {.control = 1530,
     .spin = 1531,
     .parameter = P::STEP_UP,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = {0, 1000},
     .pickTarget = 139,
     .reset = {0.04, 1.0}},
    lengthField(1533, 1534, P::CUTTING_RADIUS_MINIMUM, 138),
    {.control = 1406,
     .spin = 1407,
     .parameter = P::MAXIMUM_STEPDOWN,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS,
     .pickTarget = 144,
     .reset = {0.6, 15.0}},
    lengthField(1524, 1525, P::MINIMUM_CAVITY_RADIUS, 140),
    {.control = 1082,
     .spin = 1080,
     .parameter = P::HORIZONTAL_STOCK_TO_LEAVE,
     .range = OFFSETS,
     .pickTarget = 142,
     .reset = {0.02, 0.5}},
    axialStockField(143),
    checkStockField(),
    axialCheckStockField(),
    lengthField(1261, 1263, P::SHALLOW_OVERLAP, 154),
    lengthField(1538, 1539, P::ADAPTIVE_CLEARING_SHALLOW_MINIMUM_STEPDOWN, 155),
};

// Four of these flags, STEP_UP_ENABLED, ENABLE_VOLUME_CONTROL, MACHINE_CAVITIES and
// SCALLOP_SHALLOW_ENABLED, are read back by ADAPTIVE_RULES to enable other controls. Control
// numbers hold within one dialog only: 1671 is RAMP_ISLANDS here but USE_NEXT_TOOL on the contour
// page, so a row copied between pages needs its number checked.
const CheckSpec ADAPTIVE_CHECKS[] = {
    {.control = 1630, .parameter = P::STEP_UP_APPLY_TO_WALLS},
    {.control = 1755, .parameter = P::ALLOW_UNDERCUT},
    {.control = 1671, .parameter = P::RAMP_ISLANDS},
    {.control = 1666, .parameter = P::ENABLE_VOLUME_CONTROL},
    {.control = 1649, .parameter = P::MACHINE_FLAT_AREAS_ON_CHECK},
    {.control = 1548, .parameter = P::STEP_UP_ENABLED},
    {.control = 1416, .parameter = P::MACHINE_FLAT_AREAS},
    {.control = 1670, .parameter = P::MACHINE_FROM_OUTSIDE},
    {.control = 1400, .parameter = P::MACHINE_CAVITIES},
    {.control = 1096, .parameter = P::LINK_BY_Z_LEVEL},
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1260, .parameter = P::SCALLOP_SHALLOW_ENABLED},
};

// In a batch the unnamed namespaces of several sources merge. The contour and contour clearing
// pages define DIRECTION_ITEMS as well, and only the enclosing adaptivepage namespace keeps the
// definitions from clashing.
const Message DIRECTION_ITEMS[] = {CONVENTIONAL, CLIMB, BOTH_WAYS};

// One choice is tied to two parameters, DIRECTION and LINKING_DIRECTION. Items and bitmaps are
// separate arrays, so a direction that is added or moved has to be matched in
// CLEARING_DIRECTION_BITMAPS for picture 1123 to agree with the text.
const ComboSpec ADAPTIVE_COMBOS[] = {
    {.control = 1034,
     .items = DIRECTION_ITEMS,
     .parameters = {P::DIRECTION, P::LINKING_DIRECTION},
     .picture = 1123,
     .bitmaps = CLEARING_DIRECTION_BITMAPS},
};

// In the order the page sets them. Every text, the two load labels too, is
// set as it stands: a translation is never a format.
const TextSpec ADAPTIVE_TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1532, "Minimum cutting radius"},
    {1402, "Optimal load"},
    {1669, "Maximum load"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1732, "Stock to leave on check"},
    {1733, "Axial stock to leave on check"},
    {1110, "Direction"},
    {1109, "&Direction"},
    {1523, "Minimum cavity radius"},
    {1405, "Stepdown"},
    {1181, "Shallow"},
    {1665, "Volume control"},
    {1262, "Max stepover"},
    {1537, "Minimum stepdown"},
    {1416, "&Machine flat areas"},
    {1649, "Machine flat areas on check"},
    {1529, "Step up"},
    {1400, "Machine cavities"},
    {1096, "Order by depth"},
    {1548, "Step up"},
    {1630, "Apply to walls"},
    {1670, "From outside"},
    {1755, "Allow undercut"},
    {1260, "Machine shallow areas"},
    {1666, "Enable volume control"},
    {1671, "Ramp islands"},
};

// A field and its spin share a row, so the same tip covers both, as with 1408 and 1409. The
// percent 1413 has its own row because it is a share of the tool diameter, not a length.
const ToolTipSpec ADAPTIVE_TOOL_TIPS[] = {
    {{1044, 1068}, TOLERANCE_TIP},
    {{1533, 1534},
     "The minimum cutting radius. Set this parameter to avoid machining of tight areas. Please note that "
     "setting this parameter will leave more material than specified by the stock to leave parameters."},
    {{1408, 1409}, "The optimal load of the cutter."},
    {{1413}, "The optimal load in percentage of the tool diameter."},
    {{1530, 1531}, "The step up amount."},
    {{1630}, "Enable this flag to step up vertical walls."},
    {{1080, 1082}, STOCK_TIP},
    {{1083, 1084}, AXIAL_STOCK_TIP},
    {{1088, 1731}, AXIAL_STOCK_SWITCH_TIP},
    {{1727, 1728}, CHECK_STOCK_TIP},
    {{1729, 1730}, AXIAL_CHECK_STOCK_TIP},
    {{1400}, "Enable this option to machine cavities."},
    {{1524, 1525}, "The minimum cavity radius."},
    {{1416}, "Enable this feature to machine down to flat areas."},
    {{1096}, ORDER_BY_DEPTH_TIP},
    {{1406, 1407}, MAXIMUM_STEPDOWN_TIP},
    {{1670}, FROM_OUTSIDE_TIP},
    {{1755}, "Enables processing of undercut areas if undercut tool is specified."},
    {{1671},
     "Enables smarter removing of material islands using ramp defined by ramp parameters in Linking tab."},
    {{1649}, FLAT_ON_CHECK_TIP},
    {{1034}, LINKING_DIRECTION_TIP},
    {{1666}, "Check to enable volume control to allow for larger cuts in shallow areas."},
    {{1667, 1668}, "The maximum load of the cutter."},
    {{1260}, SHALLOW_TIP},
    {{1261, 1263}, "The maximum stepover."},
    {{1538, 1539}, "The minimum stepdown."},
};

// Each triple reads switch, stock, axial stock: 1088 with 1082 and 1083, then 1731 with 1727 and
// 1729 for check surfaces. The members are positional, so swapping two numbers still compiles but
// changes their roles.
constexpr AxialStockPair ADAPTIVE_AXIAL_STOCK[] = {{1088, 1082, 1083}, {1731, 1727, 1729}};
// The percent comes first, then the length taken from it: with a 10 mm cutter, 25 percent in 1413
// is a load of 2.5 mm in 1408.
constexpr PercentPair ADAPTIVE_PERCENT_PAIRS[] = {{1413, 1408}};

// A rule names a field by its edit control, such as 1530, not by its spin 1531. With
// STEP_UP_ENABLED off, 1530 and 1630 are disabled, while the box 1548 has no rule and can be
// ticked again. Being shown is separate from being enabled: 1649 depends on beta mode alone.
const RuleSpec ADAPTIVE_RULES[] = {
    {RuleSpec::ENABLE, {1530, 1630}, [](const PageEngine& page) { return page.flag(P::STEP_UP_ENABLED); }},
    {RuleSpec::ENABLE, {1668}, [](const PageEngine& page) { return page.flag(P::ENABLE_VOLUME_CONTROL); }},
    {RuleSpec::ENABLE, {1524}, [](const PageEngine& page) { return page.flag(P::MACHINE_CAVITIES); }},
    {RuleSpec::ENABLE,
     {1261, 1538},
     [](const PageEngine& page) { return page.flag(P::SCALLOP_SHALLOW_ENABLED); }},
    {RuleSpec::SHOW, {1649}, [](const PageEngine& page) { return page.betaMode(); }},
};

// Designated initializers must follow the member order of PageSpec; members left out, such as
// orderedPairs and hooks, keep their defaults. toleranceField repeats the number of the TOLERANCE
// row.
const PageSpec ADAPTIVE_PAGE{
    .pageClass = PageClass::ADAPTIVE_CLEARING,
    .templateName = AdaptiveClearingPropertyPage::TEMPLATE_NAME,
    .fields = ADAPTIVE_FIELDS,
    .checks = ADAPTIVE_CHECKS,
    .combos = ADAPTIVE_COMBOS,
    .texts = ADAPTIVE_TEXTS,
    .toolTips = ADAPTIVE_TOOL_TIPS,
    .axialStock = ADAPTIVE_AXIAL_STOCK,
    .percentPairs = ADAPTIVE_PERCENT_PAIRS,
    .toleranceField = 1044,
    .rules = ADAPTIVE_RULES,
};

}  // namespace
}  // namespace adaptivepage

// The class adds no state or override to StrategyPage, so a change to the page normally belongs in
// the tables.
AdaptiveClearingPropertyPage::AdaptiveClearingPropertyPage() : StrategyPage(adaptivepage::ADAPTIVE_PAGE) {}

// The spec has internal linkage, so other sources reach it through this reference, which refers to
// a static object and does not dangle while the program runs.
const PageSpec& adaptiveClearingPageSpec() { return adaptivepage::ADAPTIVE_PAGE; }

namespace adaptivepage {
namespace {

// The sheet makes the adaptive clearing page through this.
const bool registered = [] {
    // Runs during static initialization. It has to stay below ADAPTIVE_PAGE, because objects of
    // one source are initialized in the order of their definitions.
    registerStrategyPage<AdaptiveClearingPropertyPage>(ADAPTIVE_PAGE);
    // The value only gives the constant an initializer; the call before it is what counts.
    return true;
}();

}  // namespace
}  // namespace adaptivepage
