/*
 * Describes the horizontal clearing page as constant tables and hands them to the StrategyPage
 * engine, so the class itself holds no logic of its own. The tables name dialog controls by
 * number, and the same number links a field to its text, tool tip, stock or percent pair and rule.
 * HORIZONTAL_PAGE gathers the tables. The constructor, the accessor and the registration all use
 * that one object, and the registration runs during static initialization, so it has to stay below
 * the object in this source.
 */
#include "qor/ui/pages/strategy/HorizontalClearingPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/tables/StrategyPageTexts.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace horizontalpage {
namespace {

using P = ParameterID;
using namespace strategytexts;

// The stepover pairs' halves offer no picking: the refresh after a pick
// would take the length from the percent again and drop the picked value.
const FieldSpec HORIZONTAL_FIELDS[] = {
    toleranceField(195),
    stockField(196),
    axialStockField(197),
    checkStockField(),
    axialCheckStockField(),
    lengthField(1451, 1452, P::CORNER_DEVIATION, 199),
    lengthField(1533, 1534, P::CUTTING_RADIUS_MINIMUM),
    lengthField(1524, 1525, P::MINIMUM_CAVITY_RADIUS),
    stepdownField(P::STEPDOWN, 198),
    {.control = 1229,
     .spin = 1230,
     .parameter = P::NUMBER_OF_STEPDOWNS,
     .kind = FieldKind::ORDINAL,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS},
    {.control = 1628,
     .parameter = P::STEPOVER_MINIMUM_PERCENT,
     .kind = FieldKind::PERCENT,
     .constraint = u"(value >= 0)"},
    lengthField(1555, 1115, P::MINIMUM_STEPOVER, NO_PICK_TARGET, {0.04, 1.0}),
    {.control = 1629,
     .parameter = P::STEPOVER_MAXIMUM_PERCENT,
     .kind = FieldKind::PERCENT,
     .constraint = u"(value > 0)"},
    {.control = 1193,
     .spin = 1194,
     .parameter = P::MAXIMUM_STEPOVER,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS,
     .reset = {0.072, 1.8}},
};

// A check is listed here even when a rule hides it: 1649 belongs to the table in every mode, while
// HORIZONTAL_RULES shows it in beta mode only.
const CheckSpec HORIZONTAL_CHECKS[] = {
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1096, .parameter = P::LINK_BY_Z_LEVEL},
    {.control = 1648, .parameter = P::IS_OPEN},
    {.control = 1755, .parameter = P::ALLOW_UNDERCUT},
    {.control = 1672, .parameter = P::ORDER_FROM_BOTTOM},
    {.control = 1649, .parameter = P::MACHINE_FLAT_AREAS_ON_CHECK},
};

// Each item stores the direction it stands for; a stored direction of a
// newer version stays as it is.
const Message DIRECTION_ITEMS[] = {CONVENTIONAL, CLIMB, BOTH_WAYS};
// Matched to DIRECTION_ITEMS by position: CONVENTIONAL stores 0, CLIMB 1 and BOTH_WAYS 2.
// Reordering or adding an item means changing both arrays together, or a choice would store
// another item's direction.
constexpr int32_t DIRECTION_VALUES[] = {0, 1, 2};

// The direction is the page's one combo. It also names a picture control, 1123, with bitmaps for
// the directions, so a new direction concerns the items, the values and the bitmaps.
const ComboSpec HORIZONTAL_COMBOS[] = {
    {.control = 1034,
     .items = DIRECTION_ITEMS,
     .parameters = {P::DIRECTION, P::LINKING_DIRECTION},
     .picture = 1123,
     .bitmaps = CLEARING_DIRECTION_BITMAPS,
     .values = DIRECTION_VALUES},
};

// In the order the page sets them.
const TextSpec HORIZONTAL_TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1732, "Stock to leave on check"},
    {1733, "Axial stock to leave on check"},
    {1453, "Maximum smoothing"},
    {1162, "Step&down"},
    {1228, "N&umber of stepdowns"},
    {1648, "Is open"},
    {1755, "Allow undercut"},
    {1672, "Order from bottom"},
    {1649, "Machine flat areas on check"},
    {1096, "Order by dept&h"},
    {1176, "Stepover"},
    {1177, "Mi&nimum stepover"},
    {1178, "Ma&ximum stepover"},
    {1523, "Minimum cavity radius"},
    {1532, "Minimum cutting radius"},
    {1110, "Direction"},
    {1109, "&Direction"},
};

// Where two numbers share a tip, they are the halves of one field, its edit and its spin, so the
// same words appear over either half.
const ToolTipSpec HORIZONTAL_TOOL_TIPS[] = {
    {{1044, 1068},
     "The total tolerance. The machining tolerance is given by the remaining tolerance when the "
     "stereolithography tolerance has been subtracted."},
    {{1451, 1452}, SMOOTHING_TIP},
    {{1524, 1525}, CAVITY_TIP},
    {{1533, 1534}, CUTTING_RADIUS_TIP},
    {{1080, 1082}, STOCK_TIP},
    {{1083, 1084}, AXIAL_STOCK_TIP},
    {{1088, 1731}, AXIAL_STOCK_SWITCH_TIP},
    {{1727, 1728}, CHECK_STOCK_TIP},
    {{1729, 1730}, AXIAL_CHECK_STOCK_TIP},
    {{1093, 1097}, "Distance between z-levels for flat area paths."},
    {{1229, 1230},
     "The number of stepdowns. Set this parameter to 0 if only the Z-level at the flat surfaces should be "
     "machined."},
    {{1096}, ORDER_BY_DEPTH_TIP},
    {{1672}, FROM_BOTTOM_TIP},
    {{1648}, FROM_OUTSIDE_TIP},
    {{1755}, UNDERCUT_TIP},
    {{1649}, FLAT_ON_CHECK_TIP},
    {{1115, 1555}, MINIMUM_STEPOVER_TIP},
    {{1193, 1194}, MAXIMUM_STEPOVER_TIP},
    {{1034}, LINKING_DIRECTION_TIP},
};

// Each entry holds the axial switch, then the stock control, then the axial stock control: 1088
// joins 1082 and 1083 for the part, 1731 joins 1727 and 1729 for check surfaces.
constexpr AxialStockPair HORIZONTAL_AXIAL_STOCK[] = {{1088, 1082, 1083}, {1731, 1727, 1729}};
// The percent comes first, the length it belongs to second: 1628 goes with the minimum stepover in
// 1555, 1629 with the maximum in 1193. Swapped partners would compute one limit from the other's
// percent.
constexpr PercentPair HORIZONTAL_PERCENT_PAIRS[] = {{1628, 1555}, {1629, 1193}};

// The conditions read the page's parameters, not its controls. With NUMBER_OF_STEPDOWNS at 0 the
// stepdown's 1097 is disabled; from 1 upwards it is enabled, since only then is there a distance
// between levels to set.
const RuleSpec HORIZONTAL_RULES[] = {
    // No stepdowns: only the level of the flat areas is machined.
    {RuleSpec::ENABLE,
     {1097},
     [](const PageEngine& page) { return page.integer(P::NUMBER_OF_STEPDOWNS) > 0; }},
    {RuleSpec::SHOW, {1649}, [](const PageEngine& page) { return page.betaMode(); }},
};

// A table takes effect only by being named here. The tolerance field's number, 1044, must match
// the control that the field and tool tip tables use.
const PageSpec HORIZONTAL_PAGE{
    .pageClass = PageClass::HORIZONTAL_CLEARING,
    .templateName = HorizontalClearingPropertyPage::TEMPLATE_NAME,
    .fields = HORIZONTAL_FIELDS,
    .checks = HORIZONTAL_CHECKS,
    .combos = HORIZONTAL_COMBOS,
    .texts = HORIZONTAL_TEXTS,
    .toolTips = HORIZONTAL_TOOL_TIPS,
    .axialStock = HORIZONTAL_AXIAL_STOCK,
    .percentPairs = HORIZONTAL_PERCENT_PAIRS,
    .toleranceField = 1044,
    .rules = HORIZONTAL_RULES,
};

}  // namespace
}  // namespace horizontalpage

// The specification has static storage, so it outlives each page built on it.
HorizontalClearingPropertyPage::HorizontalClearingPropertyPage()
    : StrategyPage(horizontalpage::HORIZONTAL_PAGE) {}

// Gives other sources access to the table, which the unnamed namespace otherwise keeps local to
// this one.
const PageSpec& horizontalClearingPageSpec() { return horizontalpage::HORIZONTAL_PAGE; }

namespace horizontalpage {
namespace {

// The sheet makes the horizontal clearing page through this.
const bool registered = [] {
    // Passes the page class and its table together, so the two must describe the same dialog.
    registerStrategyPage<HorizontalClearingPropertyPage>(HORIZONTAL_PAGE);
    // The result only gives the constant something to hold, which lets its initializer make the
    // call above at startup.
    return true;
}();

}  // namespace
}  // namespace horizontalpage
