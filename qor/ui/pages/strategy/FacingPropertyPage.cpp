#include "qor/ui/pages/strategy/FacingPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/tables/StrategyPageTexts.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace facingpage {
namespace {

using P = ParameterID;
using namespace strategytexts;

// The stepover's halves offer no picking: the refresh after a pick would
// take the length from the percent again and drop the picked value. The
// angle's spin steps it through a full turn, as its constraint allows.
const FieldSpec FACING_FIELDS[] = {
    toleranceField(57),
    axialStockField(58),
    {.control = 1633,
     .spin = 1635,
     .parameter = P::MACHINING_ANGLE,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = {0, 360}},
    stepdownField(P::MAXIMUM_STEPDOWN, 59),
    {.control = 1637,
     .spin = 1638,
     .parameter = P::FINISHING_STEPDOWN,
     .constraint = u"(value >= 0)",
     .range = LENGTHS},
    {.control = 1643,
     .parameter = P::FACING_MAXIMUM_STEPOVER_PERCENT,
     .kind = FieldKind::PERCENT,
     .constraint = u"(value > 0)"},
    lengthField(1056, 1075, P::FINISHING_STEPOVER, NO_PICK_TARGET, {0.04, 1.0}),
    {.control = 1527,
     .spin = 1528,
     .parameter = P::FACING_FINISHING_NUMBER_OF_LEVELS,
     .kind = FieldKind::INTEGER,
     .constraint = u"(value >= 0)",
     .range = LENGTHS,
     .pickTarget = 60},
    lengthField(1640, 1641, P::OVERLAP_ACROSS),
    lengthField(1530, 1531, P::OVERLAP_ALONG),
};

const CheckSpec FACING_CHECKS[] = {
    {.control = 1642, .parameter = P::TRIM_PASSES},
    {.control = 1535, .parameter = P::EVEN_STEPS},
};

// The picture beside the direction keeps the template's bitmap.
const Message DIRECTION_ITEMS[] = {CONVENTIONAL, CLIMB};
const Message CUTTING_MODE_ITEMS[] = {"One way", "Zig Zag", "One path", "Constant cut"};
constexpr int32_t CONSTANT_CUT = 3;

const ComboSpec FACING_COMBOS[] = {
    {.control = 1034, .items = DIRECTION_ITEMS, .parameters = {P::DIRECTION, P::DIRECTION}},
    {.control = 1757,
     .items = CUTTING_MODE_ITEMS,
     .parameters = {P::FACING_CUTTING_MODE, P::FACING_CUTTING_MODE}},
};

// In the order the page sets them.
const TextSpec FACING_TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1347, "Axial stoc&k to leave"},
    {1162, "Maximum step&down"},
    {1642, "Trim passes"},
    {1535, "Even steps"},
    {1634, "Machining angle"},
    {1636, "Stepdown"},
    {1526, "Number of levels"},
    {1677, "Overlap"},
    {1529, "Along"},
    {1639, "Across"},
    {1172, "Maximum stepover"},
    {1184, "Finishing"},
    {1110, "Direction"},
    {1109, "&Direction"},
    {1758, "Cutting mode"},
};

const ToolTipSpec FACING_TOOL_TIPS[] = {
    {{1044, 1068}, TOLERANCE_TIP},
    {{1633, 1635}, "With the machining angle the generated toolpath can be rotated in the XY-plane."},
    {{1093, 1097}, MAXIMUM_STEPDOWN_TIP},
    {{1083, 1084}, AXIAL_STOCK_TIP},
    {{1757}, "Defines machining approach for facing."},
    {{1056, 1075}, PASS_STEPOVER_TIP},
    {{1642}, "Allows trimming for cutting paths in the middle."},
    {{1535}, EVEN_STEPS_TIP},
    {{1637, 1638}, FINISHING_STEPDOWN_TIP},
    {{1527, 1528}, FINISHING_LEVELS_TIP},
    {{1640, 1641}, "Extension distance for facing area across machining direction."},
    {{1530, 1531}, "Extension distance for facing area along machining direction."},
    {{1034}, LINKING_DIRECTION_TIP},
};

constexpr PercentPair FACING_PERCENT_PAIRS[] = {{1643, 1056}};

const RuleSpec FACING_RULES[] = {
    // A constant cut takes no machining angle; the angle stays stored.
    {RuleSpec::ENABLE,
     {1633},
     [](const PageEngine& page) { return page.integer(P::FACING_CUTTING_MODE) != CONSTANT_CUT; }},
};

const PageSpec FACING_PAGE{
    .pageClass = PageClass::FACING,
    .templateName = FacingPropertyPage::TEMPLATE_NAME,
    .fields = FACING_FIELDS,
    .checks = FACING_CHECKS,
    .combos = FACING_COMBOS,
    .texts = FACING_TEXTS,
    .toolTips = FACING_TOOL_TIPS,
    .percentPairs = FACING_PERCENT_PAIRS,
    .toleranceField = 1044,
    .rules = FACING_RULES,
};

}  // namespace
}  // namespace facingpage

FacingPropertyPage::FacingPropertyPage() : StrategyPage(facingpage::FACING_PAGE) {}

const PageSpec& facingPageSpec() { return facingpage::FACING_PAGE; }

namespace facingpage {
namespace {

// The sheet makes the facing page through this.
const bool registered = [] {
    registerStrategyPage<FacingPropertyPage>(FACING_PAGE);
    return true;
}();

}  // namespace
}  // namespace facingpage
