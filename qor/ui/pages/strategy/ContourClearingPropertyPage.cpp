/*
 * Defines the contour clearing page as data: tables of fields, boxes, one combo, texts, tips and
 * enabling rules, joined in CONTOUR_CLEARING_PAGE. StrategyPage receives that spec from the
 * constructor, and the same spec is registered with the page class at program start. Percent and
 * length versions of the stepover are paired by control number, as are the stock fields and their
 * switches. The rules read stored flags, so ticking one option can open up the controls of
 * another.
 */
#include "qor/ui/pages/strategy/ContourClearingPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/tables/StrategyPageTexts.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace contourclearingpage {
namespace {

using P = ParameterID;
using namespace strategytexts;

// The stepover pairs' halves offer no picking: the refresh after a pick
// would take the length from the percent again and drop the picked value.
const FieldSpec CLEARING_FIELDS[] = {
    {.control = 1044,
     .spin = 1068,
     .parameter = P::TOLERANCE,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS,
     .pickTarget = 113,
     .reset = {0.004, 0.1}},
    {.control = 1082,
     .spin = 1080,
     .parameter = P::HORIZONTAL_STOCK_TO_LEAVE,
     .range = OFFSETS,
     .pickTarget = 114,
     .reset = {0.02, 0.5}},
    axialStockField(115),
    checkStockField(),
    axialCheckStockField(),
    stepdownField(P::STEPDOWN, 116),
    lengthField(1451, 1452, P::CORNER_DEVIATION, 117),
    lengthField(1533, 1534, P::CUTTING_RADIUS_MINIMUM, 118),
    lengthField(1524, 1525, P::MINIMUM_CAVITY_RADIUS),
    {.control = 1056,
     .spin = 1075,
     .parameter = P::FINISHING_STEPOVER,
     .constraint = u"(value >= 0)",
     .range = LENGTHS,
     .pickTarget = 128,
     .reset = {0.04, 1.0}},
    {.control = 1057,
     .spin = 1552,
     .parameter = P::FINISHING_NUMBER_OF_STEPS,
     .kind = FieldKind::INTEGER,
     .constraint = u"(value >= 0)",
     .range = LENGTHS,
     .pickTarget = 129,
     .reset = {1, 1}},
    {.control = 1628,
     .parameter = P::STEPOVER_MINIMUM_PERCENT,
     .kind = FieldKind::PERCENT,
     .constraint = u"(value >= 0)",
     .reset = {20, 20}},
    lengthField(1555, 1115, P::MINIMUM_STEPOVER),
    {.control = 1629,
     .parameter = P::STEPOVER_MAXIMUM_PERCENT,
     .kind = FieldKind::PERCENT,
     .constraint = u"(value > 0)",
     .reset = {45, 45}},
    {.control = 1193,
     .spin = 1194,
     .parameter = P::MAXIMUM_STEPOVER,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS},
    lengthField(1258, 1259, P::CONTOUR_SHALLOW_MINIMUM_STEPDOWN, 130, {0.008, 0.2}),
    lengthField(1255, 1256, P::CONTOUR_SHALLOW_STEPOVER, 131, {0.04, 1.0}),
};

// CONTOUR_SHALLOW_ENABLED, SHALLOW_TRIM, ALLOW_UNDERCUT and ENABLE_FINISHING also steer
// CLEARING_RULES; the other boxes written out here only hold their own flag. The two shared
// switches reappear by number, 1088 and 1731, in CLEARING_AXIAL_STOCK, so both places have to
// agree.
const CheckSpec CLEARING_CHECKS[] = {
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1670, .parameter = P::MACHINE_FROM_OUTSIDE},
    {.control = 1020, .parameter = P::CONTOUR_SHALLOW_ENABLED},
    {.control = 1096, .parameter = P::LINK_BY_Z_LEVEL},
    {.control = 1023, .parameter = P::MACHINE_FLAT_AREAS},
    {.control = 1366, .parameter = P::ENABLE_FINISHING},
    {.control = 1630, .parameter = P::STEP_UP_APPLY_TO_WALLS},
    {.control = 1013, .parameter = P::ENABLE_OPENING_CUT},
    {.control = 1672, .parameter = P::ORDER_FROM_BOTTOM},
    {.control = 1755, .parameter = P::ALLOW_UNDERCUT},
    {.control = 1649, .parameter = P::MACHINE_FLAT_AREAS_ON_CHECK},
    {.control = 1021, .parameter = P::SHALLOW_TRIM},
};

// The order matters, since the combo pairs these items with a bitmap array kept elsewhere. The
// name is also used by the other strategy pages and stays distinct in a batch through the
// contourclearingpage namespace.
const Message DIRECTION_ITEMS[] = {CONVENTIONAL, CLIMB, BOTH_WAYS};

// Both DIRECTION and LINKING_DIRECTION hang on this one combo, so code that changes one of them
// elsewhere should consider the other. The picture control 1123 takes its images from the bitmaps
// listed here.
const ComboSpec CLEARING_COMBOS[] = {
    {.control = 1034,
     .items = DIRECTION_ITEMS,
     .parameters = {P::DIRECTION, P::LINKING_DIRECTION},
     .picture = 1123,
     .bitmaps = CLEARING_DIRECTION_BITMAPS},
};

// In the order the page sets them; 1649 keeps the template's text.
const TextSpec CLEARING_TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1732, "Stock to leave on check"},
    {1733, "Axial stock to leave on check"},
    {1162, "Maximum step&down"},
    {1453, "Maximum smoothing"},
    {1532, "Minimum cutting radius"},
    {1096, "Order by &depth"},
    {1023, "Machine flat areas"},
    {1672, "Order from bottom"},
    {1755, "Allow undercut"},
    {1670, "From outside"},
    {1013, "Enable opening cut"},
    {1021, "Trim shallow passes"},
    {1630, "Apply to walls"},
    {1523, "Minimum cavity radius"},
    {1176, "Stepover"},
    {1177, "Mi&nimum stepover"},
    {1178, "Ma&ximum stepover"},
    {1174, "Number of steps"},
    {1172, "Stepover"},
    {1184, "Finishing"},
    {1366, "Enable finishing"},
    {1181, "Shallow"},
    {1020, "Machine shallow areas"},
    {1257, "Minimum stepdown"},
    {1254, "Stepover"},
    {1110, "Direction"},
    {1109, "&Direction"},
};

// Tips written as names come from strategytexts and are shared with other pages, so rewording one
// there changes it on those pages too; a tip meant for this page alone is written out in its row.
// Neighbouring string literals join without a gap, so a split text needs its space before the
// closing quote.
const ToolTipSpec CLEARING_TOOL_TIPS[] = {
    {{1044, 1068}, TOLERANCE_TIP},
    {{1451, 1452}, SMOOTHING_TIP},
    {{1080, 1082}, STOCK_TIP},
    {{1083, 1084}, AXIAL_STOCK_TIP},
    {{1088, 1731}, AXIAL_STOCK_SWITCH_TIP},
    {{1727, 1728}, CHECK_STOCK_TIP},
    {{1729, 1730}, AXIAL_CHECK_STOCK_TIP},
    {{1093, 1097}, "The stepdown is the maximum vertical distance between two cutting levels."},
    {{1533, 1534}, CUTTING_RADIUS_TIP},
    {{1524, 1525}, CAVITY_TIP},
    {{1096}, ORDER_BY_DEPTH_TIP},
    {{1672}, FROM_BOTTOM_TIP},
    {{1023},
     "Machine flat areas ensures that flat regions in the geometry are machined by adding additional Z - "
     "level."},
    {{1670}, FROM_OUTSIDE_TIP},
    {{1755}, UNDERCUT_TIP},
    {{1013}, "Enables opening cuts in undercut mode."},
    {{1649}, FLAT_ON_CHECK_TIP},
    {{1115, 1555}, MINIMUM_STEPOVER_TIP},
    {{1193, 1194}, MAXIMUM_STEPOVER_TIP},
    {{1034}, DIRECTION_TIP},
    {{1366}, "Enable finishing: Enables finishing passes."},
    {{1056, 1075}, "Finishing stepover."},
    {{1057, 1552}, FINISHING_STEPS_TIP},
    {{1020}, SHALLOW_TIP},
    {{1258, 1259},
     "The minimum stepdown is the smallest possible vertical spacing between two cutting levels."},
    {{1255, 1256}, "The stepover is the maximum horizontal spacing between cuts of two next cutting levels."},
};

// Read each triple as switch, stock, axial stock. The first covers the general stock to leave, the
// second the stock left on check surfaces, and the numbers must match the rows in CLEARING_FIELDS
// and CLEARING_CHECKS.
constexpr AxialStockPair CLEARING_AXIAL_STOCK[] = {{1088, 1082, 1083}, {1731, 1727, 1729}};
// Percent control first, length control second: 1628 with the minimum stepover 1555, and 1629 with
// the maximum 1193. The percents reset to 20 and 45, while the rows of the lengths state no reset,
// since each length is taken from its percent.
constexpr PercentPair CLEARING_PERCENT_PAIRS[] = {{1628, 1555}, {1629, 1193}};

// Conditions test flags, not whether the box that sets them is enabled. With
// CONTOUR_SHALLOW_ENABLED off and SHALLOW_TRIM still set, 1021 is disabled but 1630 stays enabled.
// Two rules may act on one control in different ways: 1630 needs the trim to be enabled and beta
// mode to be shown, while 1649 has only the SHOW rule. Ordering from the bottom and the opening
// cut, 1672 and 1013, both wait for ALLOW_UNDERCUT.
const RuleSpec CLEARING_RULES[] = {
    {RuleSpec::ENABLE,
     {1258, 1255, 1021},
     [](const PageEngine& page) { return page.flag(P::CONTOUR_SHALLOW_ENABLED); }},
    // Applying the trim to walls follows the trim alone.
    {RuleSpec::ENABLE, {1630}, [](const PageEngine& page) { return page.flag(P::SHALLOW_TRIM); }},
    {RuleSpec::ENABLE, {1672, 1013}, [](const PageEngine& page) { return page.flag(P::ALLOW_UNDERCUT); }},
    {RuleSpec::ENABLE, {1056, 1057}, [](const PageEngine& page) { return page.flag(P::ENABLE_FINISHING); }},
    {RuleSpec::SHOW, {1630, 1649}, [](const PageEngine& page) { return page.betaMode(); }},
};

// Every table has to be listed here to take effect; one that is defined above but not named would
// still compile. Initializers keep the member order of PageSpec, and toleranceField must remain
// the control of the TOLERANCE row.
const PageSpec CONTOUR_CLEARING_PAGE{
    .pageClass = PageClass::CONTOUR_CLEARING,
    .templateName = ContourClearingPropertyPage::TEMPLATE_NAME,
    .fields = CLEARING_FIELDS,
    .checks = CLEARING_CHECKS,
    .combos = CLEARING_COMBOS,
    .texts = CLEARING_TEXTS,
    .toolTips = CLEARING_TOOL_TIPS,
    .axialStock = CLEARING_AXIAL_STOCK,
    .percentPairs = CLEARING_PERCENT_PAIRS,
    .toleranceField = 1044,
    .rules = CLEARING_RULES,
};

}  // namespace
}  // namespace contourclearingpage

// Passes on a spec that is a static object, so pages must not be constructed before this source's
// statics are initialized.
ContourClearingPropertyPage::ContourClearingPropertyPage()
    : StrategyPage(contourclearingpage::CONTOUR_CLEARING_PAGE) {}

// Gives other sources the very object the pages are built from, not a copy, so both see the same
// tables.
const PageSpec& contourClearingPageSpec() { return contourclearingpage::CONTOUR_CLEARING_PAGE; }

namespace contourclearingpage {
namespace {

// The sheet makes the contour clearing page through this.
const bool registered = [] {
    // The template argument and the spec must belong together: the compiler would also accept
    // another page's spec here. Standing after CONTOUR_CLEARING_PAGE in the same source, the call
    // finds the spec already initialized.
    registerStrategyPage<ContourClearingPropertyPage>(CONTOUR_CLEARING_PAGE);
    // Returned so that the call can run as part of initializing a constant, without a function
    // that someone must remember to call.
    return true;
}();

}  // namespace
}  // namespace contourclearingpage
