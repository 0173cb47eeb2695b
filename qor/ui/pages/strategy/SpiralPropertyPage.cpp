/*
 * Describes the spiral page as constant tables for the shared StrategyPage, bound together by
 * control numbers. The contact switch and the linking combo are tied to parameters like the rest,
 * and a rule that is false for any state then hides them. PAGE joins the tables and is handed to
 * the registration as well as to the constructor.
 */
#include "qor/ui/pages/strategy/SpiralPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace spiralpage {
namespace {

using P = ParameterID;

// The radii use the same controls and parameters as on the radial page but their own pick targets,
// 274 and 275. An inner radius of 0 is accepted, since lengthField takes any number from 0,
// whereas the stepover must be above 0.
const FieldSpec FIELDS[] = {
    toleranceField(270),
    lengthField(1052, 1086, P::RADIUS_RANGE_INNER, 274),
    lengthField(1053, 1087, P::RADIUS_RANGE_OUTER, 275, {4, 100}),
    stockField(271),
    axialStockField(272),
    checkStockField(),
    axialCheckStockField(),
    stepoverField(273),
    lengthField(1261, 1263, P::SHALLOW_OVERLAP),
    lengthField(1662, 1663, P::SHALLOW_ANGLE),
    slopeFromField(277),
    slopeToField(278),
};

// Control 1078 stays bound although a rule hides it; dropping the entry would cut the parameter
// off from the page.
const CheckSpec CHECKS[] = {
    {.control = 1684, .parameter = P::USE_OUTER_RADIUS},
    {.control = 1014, .parameter = P::OPTIMIZE_CUT_ORDER},
    {.control = 1750, .parameter = P::INSIDE_OUT},
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1078, .parameter = P::TOOL_CONTACT_CONDITIONS_CONTACT_ONLY},
};

// The order matters because the combo stands for a flag: "Straight line" is off and "Curve" is on.
const Message CONNECTIONS[] = {"Straight line", "Curve"};
// Same order as on the radial page; the place in the list identifies the direction.
const Message DIRECTIONS[] = {"One way", "Other way", "Both ways", "Down milling", "Up milling"};
// One bitmap for each direction, in the same order: "One way" goes with 1017 and "Up milling" with
// 1021.
constexpr int32_t DIRECTION_BITMAPS[] = {1017, 1018, 1019, 1020, 1021};

// The flag member marks the connection combo as a yes/no parameter, LINKING_CONNECT_USING_CURVE,
// rather than a numbered choice like the direction.
const ComboSpec COMBOS[] = {
    {.control = 1352,
     .items = CONNECTIONS,
     .parameters = {P::LINKING_CONNECT_USING_CURVE, P::LINKING_CONNECT_USING_CURVE},
     .flag = true},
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
    {1181, "&Inner radius"},
    {1180, "Outer ra&dius"},
    {1176, "Ste&pover"},
    {1750, "Inside out"},
    {1174, "Confine slope"},
    {1168, "&From slope angle (deg)"},
    {1169, "To slope an&gle (deg)"},
    {1078, "Contact onl&y"},
    {1014, "Optimize cut order"},
    {1661, "Up / Down mill"},
    {1660, "Shallow angle"},
    {1262, "Overlap"},
    {1183, "Linking"},
    {1353, "&Connection policy"},
};

// The tip for 1014 repeats the shared text because the shared table pairs it with a tip for 1755,
// a control this page's tables don't have.
const ToolTipSpec TOOL_TIPS[] = {
    {{1046, 1071}, "The sideways step value."},
    {{1052, 1086},
     "The Spiral strategy naturally restricts the toolpath to the area between an inner and an outer circle "
     "or "
     "arc. The inner radius specifies the radius of the inner limiting circle."},
    {{1053, 1087},
     "The Spiral strategy naturally restricts the toolpath to the area between an inner and an outer circle "
     "or "
     "arc. The outer radius specifies the radius of the outer limiting circle. If Outer radius is not "
     "provided "
     "by user, Lumaro will calculate the outer radius automatically."},
    {{1078},
     "Enable this option to create only toolpath fragments for which the cutter is in contact with "
     "surfaces."},
    {{1014},
     "Optimize cut order allows software automatically determine the best ordering. Otherwise everything is "
     "linked in simple sequential order."},
    {{1750}, "Machines from inside to outside if enabled."},
    {{1034}, "Select direction in which the strategy is allowed to cut."},
    {{1352}, "Selects the connection policy between toolpath fragments."},
};

// In each pair the lower bound comes first. The outer radius is listed even though its field can
// be disabled by the USE_OUTER_RADIUS rule.
constexpr OrderedPair ORDERED_PAIRS[] = {{1052, 1053}, {1047, 1048}};

// The hidden set covers the linking heading 1183, the label 1353 and the combo 1352 together;
// leaving one out would show a lone label or an unlabelled list.
const RuleSpec RULES[] = {
    {RuleSpec::ENABLE, {1053}, [](const PageEngine& page) { return page.flag(P::USE_OUTER_RADIUS); }},
    {RuleSpec::ENABLE, {1662, 1261}, upDownMilling<P::DIRECTION>},
    // Contact only and the linking are kept as stored and never offered.
    {RuleSpec::SHOW, {1078, 1183, 1353, 1352}, [](const PageEngine&) { return false; }},
};

// The axial pairs come from the common header and match the switches 1088 and 1731 in CHECKS and
// the stock fields built by the helpers. As their tooltip says, with 1088 off the axial stock
// equals the radial one: 0.5 in 1082 means 0.5 for 1083.
const PageSpec PAGE{
    .pageClass = PageClass::SPIRAL,
    .templateName = SpiralPropertyPage::TEMPLATE_NAME,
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
const StrategyPageRegistration<SpiralPropertyPage> registered(PAGE);

}  // namespace
}  // namespace spiralpage

// The qualified name is needed because this definition stands outside the page's namespace; PAGE
// itself is visible only in this source.
SpiralPropertyPage::SpiralPropertyPage() : StrategyPage(spiralpage::PAGE) {}

// Returns a reference to a constant that lives as long as the program. Since building PAGE calls
// functions from another source, don't rely on it while other files' statics are being
// initialised.
const PageSpec& spiralPageSpec() { return spiralpage::PAGE; }
