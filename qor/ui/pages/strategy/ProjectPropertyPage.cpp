/*
 * Describes the project finishing page as tables of controls, parameters, texts and one rule,
 * gathered in a PageSpec that both the registration and the constructor use. The direction list
 * writes two parameters, and the rule reads the second of them to decide whether the shallow angle
 * and the overlap can be edited. There is no stock for check surfaces, so the page brings its own
 * axial stock table instead of the shared one.
 */
#include "qor/ui/pages/strategy/ProjectPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace projectpage {
namespace {

using P = ParameterID;

// Only tolerance and axial stock have a pick target. Control 1056 stores NUMBER_OF_STEPDOWNS,
// where the parallel page stores FINISHING_NUMBER_OF_STEPS under the same id.
const FieldSpec FIELDS[] = {
    toleranceField(65),
    lengthField(1637, 1638, P::FINISHING_STEPDOWN),
    {.control = 1056,
     .spin = 1076,
     .parameter = P::NUMBER_OF_STEPDOWNS,
     .kind = FieldKind::INTEGER,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS},
    stockField(NO_PICK_TARGET),
    axialStockField(66),
    slopeFromField(NO_PICK_TARGET),
    slopeToField(NO_PICK_TARGET, 0),
    lengthField(1725, 1724, P::UP_DOWN_MILLING_OVERLAP),
    lengthField(1662, 1663, P::SHALLOW_ANGLE),
};

const CheckSpec CHECKS[] = {
    AXIAL_STOCK_SWITCH,
    {.control = 1014, .parameter = P::OPTIMIZE_CUT_ORDER},
};

const Message DIRECTIONS[] = {"One way", "Other way", "Both ways", "Down milling", "Up milling"};
// Runs in step with DIRECTIONS, five entries each; reorder both together.
constexpr int32_t DIRECTION_BITMAPS[] = {1017, 1018, 1019, 1020, 1021};

// The linking direction follows the direction chosen; one no item stands
// for leaves both as stored.
const ComboSpec COMBOS[] = {
    {.control = 1034,
     .items = DIRECTIONS,
     .parameters = {P::DIRECTION, P::LINKING_DIRECTION},
     .picture = 1123,
     .bitmaps = DIRECTION_BITMAPS},
};

// In the order the page sets them.
const TextSpec TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1636, "Stepdown"},
    {1182, "Number of steps"},
    {1014, "Optimize cut order"},
    {1174, "Confine slope"},
    {1168, "&From slope angle (deg)"},
    {1169, "&To slope angle (deg)"},
    {1661, "Up / Down mill"},
    {1677, "Overlap"},
    {1660, "Shallow angle"},
    {1110, "Direction"},
    {1109, "&Direction"},
};

// The shallow angle's tip is written out here because the overlap uses 1725 on this page, not the
// 1261 of the parallel and pencil pages.
const ToolTipSpec TOOL_TIPS[] = {
    {{1088},
     "Enable this switch to set the amount of stock to leave at the tip of the tool explicitly. The vertical "
     "stock to leave is set to the horizontal stock to leave when this switch is disabled."},
    {{1637, 1638}, "Stepdown is used to calculate offset value between cuts if several steps are used."},
    {{1056, 1076}, "The number of steps used in toolpath if material should be removed in several cuts."},
    {{1014},
     "Optimize cut order allows software automatically determine the best ordering. Otherwise everything is "
     "linked in simple sequential order."},
    {{1034}, "The toolpath linking direction."},
    {{1662, 1663},
     "Set to calculate the turning points of the surface when up milling or down milling are used."},
};

// The switch 1088, then the stock field and the axial stock field it ties together. As the
// switch's tip says, the axial value equals the other one while the switch is off.
constexpr AxialStockPair AXIAL_STOCK[] = {{1088, 1082, 1083}};
constexpr OrderedPair ORDERED_PAIRS[] = {{1047, 1048}};

// Tests the linking direction, not DIRECTION. If the stored direction matches no item, both stay
// as stored and the rule goes by the stored linking direction.
const RuleSpec RULES[] = {
    {RuleSpec::ENABLE, {1662, 1725}, upDownMilling<P::LINKING_DIRECTION>},
};

// Defined above the registration, which takes it as its argument during static initialization.
const PageSpec PAGE{
    .pageClass = PageClass::PROJECT,
    .templateName = ProjectPropertyPage::TEMPLATE_NAME,
    .fields = FIELDS,
    .checks = CHECKS,
    .combos = COMBOS,
    .texts = TEXTS,
    .toolTips = TOOL_TIPS,
    .sharedToolTips = {toleranceToolTips(), stockToolTips(), slopeToolTips()},
    .axialStock = AXIAL_STOCK,
    .orderedPairs = ORDERED_PAIRS,
    .toleranceField = 1044,
    .rules = RULES,
};

// The sheet makes the page through this.
const StrategyPageRegistration<ProjectPropertyPage> registered(PAGE);

}  // namespace
}  // namespace projectpage

ProjectPropertyPage::ProjectPropertyPage() : StrategyPage(projectpage::PAGE) {}

// Returns a reference to the page's one spec, not a copy.
const PageSpec& projectPageSpec() { return projectpage::PAGE; }
