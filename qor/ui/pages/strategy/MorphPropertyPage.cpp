#include "qor/ui/pages/strategy/MorphPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/tables/StrategyPageTexts.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace morphpage {
namespace {

using P = ParameterID;
using namespace strategytexts;

// The fields share their pick targets with the facing page's; the
// stepover's halves offer no picking, as the refresh after a pick would take
// the length from the percent again and drop the picked value.
const FieldSpec MORPH_FIELDS[] = {
    toleranceField(57),
    lengthField(1451, 1452, P::CORNER_DEVIATION),
    axialStockField(58),
    stepdownField(P::MAXIMUM_STEPDOWN, 59),
    {.control = 1637,
     .spin = 1638,
     .parameter = P::FINISHING_STEPDOWN,
     .constraint = u"(value >= 0)",
     .range = LENGTHS},
    {.control = 1057,
     .spin = 1552,
     .parameter = P::FINISHING_NUMBER_OF_STEPS,
     .kind = FieldKind::INTEGER,
     .constraint = u"(value >= 0)",
     .range = LENGTHS},
    {.control = 1629,
     .parameter = P::STEPOVER_MAXIMUM_PERCENT,
     .kind = FieldKind::PERCENT,
     .constraint = u"(value > 0)"},
    {.control = 1193,
     .spin = 1194,
     .parameter = P::MAXIMUM_STEPOVER,
     .constraint = VALUE_POSITIVE,
     .range = LENGTHS},
    lengthField(1056, 1075, P::FINISHING_STEPOVER, 61, {0.04, 1.0}),
    {.control = 1098, .spin = 1094, .parameter = P::FIRST_STEPOVER, .range = OFFSETS},
    {.control = 1527,
     .spin = 1528,
     .parameter = P::FACING_FINISHING_NUMBER_OF_LEVELS,
     .kind = FieldKind::INTEGER,
     .constraint = u"(value >= 0)",
     .range = LENGTHS,
     .pickTarget = 60},
};

const CheckSpec MORPH_CHECKS[] = {
    {.control = 1535, .parameter = P::EVEN_STEPS},
    {.control = 1522, .parameter = P::SPIRAL},
};

// Both lists keep their given order and store the value of their item.
const Message DIRECTION_ITEMS[] = {"One way", "Other way", BOTH_WAYS};
constexpr int32_t DIRECTION_VALUES[] = {0, 1, 2};
constexpr int32_t DIRECTION_BITMAPS[] = {1017, 1018, 1019};
const Message CUTTING_MODE_ITEMS[] = {"One side", "Other side", "From inside", "From outside"};
constexpr int32_t CUTTING_MODE_VALUES[] = {0, 1, 2, 3};

const ComboSpec MORPH_COMBOS[] = {
    {.control = 1034,
     .items = DIRECTION_ITEMS,
     .parameters = {P::DIRECTION, P::DIRECTION},
     .picture = 1123,
     .bitmaps = DIRECTION_BITMAPS,
     .values = DIRECTION_VALUES},
    {.control = 1757,
     .items = CUTTING_MODE_ITEMS,
     .parameters = {P::PARALLEL_ROUGHING_CUTTING_MODE, P::PARALLEL_ROUGHING_CUTTING_MODE},
     .values = CUTTING_MODE_VALUES},
};

// In the order the page sets them; the direction's, first stepover's,
// stepover pair's, spiral's and cutting mode's labels keep the template's.
const TextSpec MORPH_TEXTS[] = {
    {1161, "&Tolerance"},        {1453, "Maximum smoothing"},
    {1162, "Maximum step&down"}, {1347, "Axial stoc&k to leave"},
    {1535, "Even steps"},        {1636, "Stepdown"},
    {1526, "Number of levels"},  {1172, "Maximum stepover"},
    {1174, "Number of steps"},
};

const ToolTipSpec MORPH_TOOL_TIPS[] = {
    {{1044, 1068}, TOLERANCE_TIP},
    {{1451, 1452}, "The maximum smoothing deviation."},
    {{1097, 1093}, MAXIMUM_STEPDOWN_TIP},
    {{1193, 1194}, "The maximum permissible stepover between passes."},
    {{1083, 1084}, AXIAL_STOCK_TIP},
    {{1098, 1094}, "Defines the stepover distance for the initial Morph pass."},
    {{1535}, EVEN_STEPS_TIP},
    {{1522}, "Activate to generate the offsets as continuous spiral motion."},
    {{1757}, "Defines machining approach for morph."},
    {{1637, 1638}, FINISHING_STEPDOWN_TIP},
    {{1527, 1528}, FINISHING_LEVELS_TIP},
    {{1056, 1075}, PASS_STEPOVER_TIP},
    {{1057, 1552}, FINISHING_STEPS_TIP},
    {{1034}, DIRECTION_TIP},
};

constexpr PercentPair MORPH_PERCENT_PAIRS[] = {{1629, 1193}};

const PageSpec MORPH_PAGE{
    .pageClass = PageClass::MORPH,
    .templateName = MorphPropertyPage::TEMPLATE_NAME,
    .fields = MORPH_FIELDS,
    .checks = MORPH_CHECKS,
    .combos = MORPH_COMBOS,
    .texts = MORPH_TEXTS,
    .toolTips = MORPH_TOOL_TIPS,
    .percentPairs = MORPH_PERCENT_PAIRS,
    .toleranceField = 1044,
};

}  // namespace
}  // namespace morphpage

MorphPropertyPage::MorphPropertyPage() : StrategyPage(morphpage::MORPH_PAGE) {}

const PageSpec& morphPageSpec() { return morphpage::MORPH_PAGE; }

namespace morphpage {
namespace {

// The sheet makes the morph page through this.
const bool registered = [] {
    registerStrategyPage<MorphPropertyPage>(MORPH_PAGE);
    return true;
}();

}  // namespace
}  // namespace morphpage
