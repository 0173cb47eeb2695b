/*
 * Describes the scallop page as constant tables for the shared StrategyPage. Switches bound in
 * CHECKS feed the predicates in RULES, which enable the fields that depend on them, such as the
 * smoothing value or the number of stepovers. PAGE collects the tables and goes to both the
 * registration and the constructor. Some control numbers carry other meanings here than on the
 * sibling pages, so entries can't be copied between pages unchecked.
 */
#include "qor/ui/pages/strategy/ScallopPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace scalloppage {
namespace {

using P = ParameterID;

// Control 1085 is the boundary smoothing tolerance, as its label and tooltip say, though it is
// stored in SCALLOP_SHALLOW_OVERLAP; on the radial page the same number is a spin. The overlap
// itself is 1261. The number of steps is an integer from 0 and is enabled only while its switch
// 1773 is on.
const FieldSpec FIELDS[] = {
    toleranceField(210),
    lengthField(1673, 1674, P::SMOOTHING_VALUE),
    lengthField(1662, 1663, P::SHALLOW_ANGLE),
    lengthField(1261, 1263, P::SHALLOW_OVERLAP),
    stockField(211),
    axialStockField(212),
    checkStockField(),
    axialCheckStockField(),
    stepoverField(213),
    {.control = 1099,
     .spin = 1096,
     .parameter = P::FINISHING_NUMBER_OF_STEPS,
     .kind = FieldKind::INTEGER,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS},
    slopeFromField(216),
    slopeToField(217),
    lengthField(1085, 1743, P::SCALLOP_SHALLOW_OVERLAP, 220, {0.04, 1.0}),
};

// Four of these switches govern other controls through RULES: 1773 the number of steps, 1522 the
// ordering by distance, 1749 the smoothing value and 1260 the boundary tolerance. Removing one
// here leaves its rule without a control to change the parameter.
const CheckSpec CHECKS[] = {
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1755, .parameter = P::ALLOW_UNDERCUT},
    {.control = 1773, .parameter = P::NUMBER_OF_STEPOVERS_ENABLED},
    {.control = 1750, .parameter = P::INSIDE_OUT},
    {.control = 1522, .parameter = P::SPIRAL},
    {.control = 1748, .parameter = P::ADD_CENTER_PASS},
    {.control = 1523, .parameter = P::ORDER_BY_DISTANCE},
    {.control = 1749, .parameter = P::AUTOMATIC_SMOOTHING},
    {.control = 1260, .parameter = P::SHALLOW},
};

// The first two items are worded as turning directions, but down and up milling keep the fourth
// and fifth places they have on the radial and spiral pages, which use the same upDownMilling
// test.
const Message DIRECTIONS[] = {"Clockwise", "Counter-clockwise", "Both ways", "Down milling", "Up milling"};

// Unlike the radial and spiral combos, this one names no picture and no bitmaps.
const ComboSpec COMBOS[] = {
    {.control = 1034, .items = DIRECTIONS, .parameters = {P::DIRECTION, P::DIRECTION}},
};

// In the order the page sets them.
const TextSpec TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1732, "Stock to leave on check"},
    {1733, "Axial stock to leave on check"},
    {1164, "Boundary smoothing tolerance"},
    {1176, "Ste&pover"},
    {1661, "Up / Down mill"},
    {1660, "Shallow angle"},
    {1675, "Smoothing"},
    {1748, "Add center passes"},
    {1749, "Automatic smoothing"},
    {1755, "Allow undercut"},
    {1750, "&Link from inside to outside"},
    {1522, "Spiral"},
    {1523, "Order by distance"},
    {1174, "Confine slope"},
    {1168, "&From slope angle (deg)"},
    {1169, "To slope an&gle (deg)"},
    {1260, "&Machine areas using boundaries"},
    {1262, "Boundary o&verlap"},
    {1110, "Direction"},
    {1773, "Number of stepovers"},
};

// Control 1674 is the spin of the smoothing value here, while the shared steep table uses it for
// the minimum stepover. That table therefore can't be added to this page without giving the spin a
// second, wrong text.
const ToolTipSpec TOOL_TIPS[] = {
    {{1046, 1071}, "The stepover value."},
    {{1673, 1674}, "Applies smoothing within provided value to the tool path corners."},
    {{1085, 1743}, "The tolerance used for boundary smoothing."},
    {{1260},
     "Enable this switch to machine the areas within the given slope range by offsetting from the "
     "surrounding "
     "boundaries."},
    {{1750}, "Expand cuts from the inside to the outside."},
    {{1522}, "Spiral."},
    {{1748},
     "Enable to generate additional passes in offset collapse areas to preserve the specified stepover."},
    {{1523}, "Enables ordering by closest distance between passes."},
    {{1034}, "Select direction in which the strategy is allowed to cut."},
};

// The slope range is the one pair with a lower and an upper bound; this page has no radii.
constexpr OrderedPair ORDERED_PAIRS[] = {{1047, 1048}};

// Two conditions are negated: automatic smoothing on disables the manual value 1673, and spiral on
// disables 1523. The others enable a field while its switch is on. For example, with SHALLOW off,
// 1085 is disabled.
const RuleSpec RULES[] = {
    {RuleSpec::ENABLE, {1673}, [](const PageEngine& page) { return !page.flag(P::AUTOMATIC_SMOOTHING); }},
    {RuleSpec::ENABLE, {1085}, [](const PageEngine& page) { return page.flag(P::SHALLOW); }},
    {RuleSpec::ENABLE,
     {1099},
     [](const PageEngine& page) { return page.flag(P::NUMBER_OF_STEPOVERS_ENABLED); }},
    // Along the spiral the passes keep their order.
    {RuleSpec::ENABLE, {1523}, [](const PageEngine& page) { return !page.flag(P::SPIRAL); }},
    {RuleSpec::ENABLE, {1662, 1261}, upDownMilling<P::DIRECTION>},
};

// The extension tooltips are left out on purpose of meaning: their 1748 describes 3D extension,
// and here 1748 adds center passes. The template's name speaks of surface finishing, not of
// scallop, so look for the dialog under that name.
const PageSpec PAGE{
    .pageClass = PageClass::SCALLOP,
    .templateName = ScallopPropertyPage::TEMPLATE_NAME,
    .fields = FIELDS,
    .checks = CHECKS,
    .combos = COMBOS,
    .texts = TEXTS,
    .toolTips = TOOL_TIPS,
    .sharedToolTips = {toleranceToolTips(), stockToolTips(), checkStockToolTips(), slopeToolTips(),
                       upDownToolTips()},
    .axialStock = STOCK_PAIRS,
    .orderedPairs = ORDERED_PAIRS,
    .toleranceField = 1044,
    .rules = RULES,
};

// The sheet makes the page through this.
const StrategyPageRegistration<ScallopPropertyPage> registered(PAGE);

}  // namespace
}  // namespace scalloppage

// Uses the same PAGE as the registration, so a change to the tables reaches both.
ScallopPropertyPage::ScallopPropertyPage() : StrategyPage(scalloppage::PAGE) {}

// Gives other sources read access to the otherwise file-local table; the caller owns nothing and
// must not free it.
const PageSpec& scallopPageSpec() { return scalloppage::PAGE; }
