/*
 * Describes the swarf page as constant tables on the plain page base. The cutting mode, the radial
 * switch and the toolpath type are the parameters that rules read to decide which fields are
 * enabled. The constructor and a start-up registration both take SWARF_PAGE. Many control numbers
 * label other things here than on the sibling pages, which is why the page carries its own
 * tooltips instead of the shared groups.
 */
#include "qor/ui/pages/strategy/SwarfPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/tables/StrategyPageTexts.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace swarfpage {
namespace {

using P = ParameterID;
using namespace strategytexts;

// STEPOVER sits on control 1751 and goes through lengthField, so it accepts 0, unlike the shared
// stepover field. The segment length must be above 0. For the tool axis sweep the spin range
// includes 0 and 90 but the constraint excludes both: 89.5 passes, 90 does not. The step counts
// are ORDINAL, while the radial and scallop pages use INTEGER. Control 1099 holds the finishing
// levels here, not FINISHING_NUMBER_OF_STEPS, which is on 1737.
const FieldSpec SWARF_FIELDS[] = {
    toleranceField(46),
    stockField(47),
    axialStockField(48),
    checkStockField(),
    axialCheckStockField(),
    {.control = 1512, .spin = 1513, .parameter = P::TOOL_OFFSET, .range = OFFSETS, .pickTarget = 50},
    {.control = 1746, .spin = 1745, .parameter = P::AXIAL_SHIFT, .range = OFFSETS},
    lengthField(1406, 1407, P::MAXIMUM_STEPDOWN, 51, {1, 1}),
    lengthField(1101, 1097, P::FINISHING_STEPDOWN),
    {.control = 1099,
     .spin = 1096,
     .parameter = P::FACING_FINISHING_NUMBER_OF_LEVELS,
     .kind = FieldKind::ORDINAL,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS},
    {.control = 1771,
     .spin = 1768,
     .parameter = P::STEPOVER_NUMBER_OF_STEPOVERS,
     .kind = FieldKind::ORDINAL,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS},
    lengthField(1751, 1774, P::STEPOVER),
    lengthField(1770, 1772, P::FINISHING_STEPOVER),
    {.control = 1737,
     .spin = 1769,
     .parameter = P::FINISHING_NUMBER_OF_STEPS,
     .kind = FieldKind::ORDINAL,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS},
    lengthField(1098, 1095, P::PASS_OVERLAP, 53, {1, 1}),
    lengthField(1444, 1445, P::FAN_DISTANCE, 54, {100, 100}),
    {.control = 1103,
     .spin = 1104,
     .parameter = P::MAXIMUM_SEGMENT_LENGTH,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS,
     .pickTarget = 55,
     .reset = {5, 5}},
    {.control = 1100,
     .spin = 1102,
     .parameter = P::MAXIMUM_TOOL_AXIS_SWEEP,
     .constraint = u"(value > 0) && (value < 90)",
     .range = {0, 90},
     .pickTarget = 56,
     .reset = {5, 5}},
};

// "Machine both ways" stands for the direction 2; off, the direction is 0.
const CheckSpec SWARF_CHECKS[] = {
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1511, .parameter = P::OTHER_SIDE},
    {.control = 1517, .parameter = P::DIRECTION, .integer = true, .on = 2, .off = 0},
    {.control = 1515, .parameter = P::RADIAL_PASSES},
    {.control = 1516, .parameter = P::RADIAL_BEFORE_AXIAL},
    {.control = 1510, .parameter = P::REPEAT_PASS},
};

// "Single pass" must stay first: the combo lists no values, and axialPasses takes mode 0 as the
// one without several passes. A new mode belongs at the end so that the numbers of the existing
// ones don't shift.
const Message CUTTING_MODE_ITEMS[] = {"Single pass",     "Spiral",           "Passes from bottom",
                                      "Passes from top", "Trim from bottom", "Trim from top",
                                      "Morph",           "Morph Spiral"};
// Paired by position with the values below, so both arrays need the same length.
const Message TOOLPATH_TYPE_ITEMS[] = {"5 axis", "4 axis"};
// The value 1, "4 axis", is the one the rule for the rotary axis compares with.
constexpr int32_t TOOLPATH_TYPE_VALUES[] = {0, 1};
// Paired by position with ROTARY_AXIS_VALUES.
const Message ROTARY_AXIS_ITEMS[] = {"X", "Y", "Z"};
// X is stored as 0, Y as 1 and Z as 2.
constexpr int32_t ROTARY_AXIS_VALUES[] = {0, 1, 2};

// The toolpath type and rotary axis spell out the stored values, so their items could be reordered
// along with the values. The cutting mode has no such list and depends on item order alone.
const ComboSpec SWARF_COMBOS[] = {
    {.control = 1757,
     .items = CUTTING_MODE_ITEMS,
     .parameters = {P::SWARF_CUTTING_MODE, P::SWARF_CUTTING_MODE}},
    {.control = 1760,
     .items = TOOLPATH_TYPE_ITEMS,
     .parameters = {P::TOOLPATH_TYPE, P::TOOLPATH_TYPE},
     .values = TOOLPATH_TYPE_VALUES},
    {.control = 1763,
     .items = ROTARY_AXIS_ITEMS,
     .parameters = {P::ROTARY_AXIS, P::ROTARY_AXIS},
     .values = ROTARY_AXIS_VALUES},
};

// In the order the page sets them; the depth block's label ids carry the
// page's own texts. The check surfaces' labels, "Machine both ways", the
// axis control's box and labels keep the template's.
const TextSpec SWARF_TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1511, "Other side"},
    {1758, "Cutting mode"},
    {1521, "Axial offset bottom"},
    {1165, "Axial offset top"},
    {1164, "Pass overlap"},
    {1510, "Repeat pass"},
    {1516, "Radial before axial"},
    {1515, "Radial passes"},
    {1405, "Ma&ximum stepdown"},
    {1170, "Finish stepdown"},
    {1168, "Number of finish stepdowns"},
    {1174, "Number of roughing stepovers"},
    {1173, "Ma&ximum stepover"},
    {1171, "Finish stepover"},
    {1736, "Number of finish stepovers"},
    {1213, "Tool axis"},
    {1172, "Fan distance"},
    {1166, "Maximum tool axis sweep"},
    {1167, "Maximum segment length"},
};

// "Radial before axial" and "Machine both ways" show no tooltip: the one
// text they had described neither.
const ToolTipSpec SWARF_TOOL_TIPS[] = {
    {{1044, 1068}, TOLERANCE_TIP},
    {{1082, 1080}, STOCK_TIP},
    {{1083, 1084}, AXIAL_STOCK_TIP},
    {{1088, 1731}, AXIAL_STOCK_SWITCH_TIP},
    {{1727, 1728}, CHECK_STOCK_TIP},
    {{1729, 1730}, AXIAL_CHECK_STOCK_TIP},
    {{1511}, "Flips the side of machining."},
    {{1757}, "Specifies the cutting mode."},
    {{1512, 1513}, "Specifies the distance relative to the lower guide curve."},
    {{1746, 1745}, "Specifies the distance relative to the upper guide curve."},
    {{1406, 1407}, "The specifies the maximum stepdown for spiral cutting mode or between passes."},
    {{1099, 1096}, "The number of steps between the lower and upper guide curves."},
    {{1098, 1095}, "The specifies the pass overlap for closed contours."},
    {{1510}, "Specifies that the finishing pass should be repeated."},
    {{1444, 1445}, "The specifies the maximum distance for which the tool axis is tilted."},
    {{1103, 1104}, "The specifies the maximum segment length."},
    {{1100, 1102}, "The specifies the maximum tool axis sweep between segments."},
};

// Each triple is the switch, the radial field and the axial field, first for the part and then for
// check surfaces. The numbers equal those of the common STOCK_PAIRS and must follow the shared
// helpers that place these fields.
constexpr AxialStockPair SWARF_AXIAL_STOCK[] = {{1088, 1082, 1083}, {1731, 1727, 1729}};

// True for any cutting mode but 0, "Single pass"; "Spiral", which is 1, already enables the
// stepdown fields. Two rules share it because only the finishing fields 1101 and 1099 need the
// extra read-only setting, while 1406 and 1516 do not.
bool axialPasses(const PageEngine& page) { return page.integer(P::SWARF_CUTTING_MODE) != 0; }

// The finishing stepdowns and the radial passes' fields are disabled in a
// read-only sheet, not only made read-only.
const RuleSpec SWARF_RULES[] = {
    {RuleSpec::ENABLE, {1406, 1516}, axialPasses},
    {RuleSpec::ENABLE, {1101, 1099}, axialPasses, true},
    {RuleSpec::ENABLE,
     {1771, 1751, 1770, 1737},
     [](const PageEngine& page) { return page.flag(P::RADIAL_PASSES); },
     true},
    // The rotary axis serves a 4-axis toolpath alone.
    {RuleSpec::ENABLE, {1763}, [](const PageEngine& page) { return page.integer(P::TOOLPATH_TYPE) == 1; }},
    {RuleSpec::SHOW, {1510}, [](const PageEngine&) { return false; }},
};

// PLAIN leaves out the depth block, which frees its label numbers for this page's own texts. There
// are no ordered pairs, since the page has neither a slope range nor two radii. The tolerance
// control is still 1044, as set by the shared helper.
const PageSpec SWARF_PAGE{
    .pageClass = PageClass::SWARF,
    .base = PageBase::PLAIN,
    .templateName = SwarfPropertyPage::TEMPLATE_NAME,
    .fields = SWARF_FIELDS,
    .checks = SWARF_CHECKS,
    .combos = SWARF_COMBOS,
    .texts = SWARF_TEXTS,
    .toolTips = SWARF_TOOL_TIPS,
    .axialStock = SWARF_AXIAL_STOCK,
    .toleranceField = 1044,
    .rules = SWARF_RULES,
};

}  // namespace
}  // namespace swarfpage

// Takes the table defined above; the rules and bindings there are all that makes this page differ
// from its base class.
SwarfPropertyPage::SwarfPropertyPage() : StrategyPage(swarfpage::SWARF_PAGE) {}

// Lets other sources read the table, which has internal linkage. The reference is to a static
// constant, so nothing is copied or handed over here.
const PageSpec& swarfPageSpec() { return swarfpage::SWARF_PAGE; }

namespace swarfpage {
namespace {

// The sheet makes the swarf page through this.
const bool registered = [] {
    // Runs while the program's statics are initialised. SWARF_PAGE is defined higher up in the
    // same source and is therefore ready by then; moving this block above it would register a
    // table not yet built.
    registerStrategyPage<SwarfPropertyPage>(SWARF_PAGE);
    // The value has no meaning of its own; it only gives the constant an initialiser, which is
    // what makes the registration run, once.
    return true;
}();

}  // namespace
}  // namespace swarfpage
