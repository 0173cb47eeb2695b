/*
 * Describes the pencil milling page as tables and adds the arithmetic that keeps the stepover, the
 * number of stepovers and the reference tool diameter in step. Each of these three fields has a
 * hook that receives the value before and after a change. A new number of stepovers rewrites the
 * reference, while a new reference or stepover rewrites the number. The hooks both store the
 * derived value and show it, so parameter and control agree. Rules and labels then read the stored
 * parameters to decide what is enabled and how one label reads.
 */
#include "qor/ui/pages/strategy/PencilMillingPropertyPage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace pencilpage {
namespace {

using P = ParameterID;

// The offsets reach as far as a reference tool of diameter R = D + 2 n s
// would have cut: D the tool's diameter, s the stepover, n the number of
// stepovers. Each of the three fields keeps the other two consistent.
double toolDiameterOf(const PageEngine& page) { return page.toolDiameter().value_or(0); }

// With a tool of 10 and 3 stepovers of 1 this gives 2 * (3 + 5) = 16. No stepovers give 0, not the
// tool's own diameter, and a negative radius is cut off at 0.
double referenceDiameter(int32_t stepovers, double stepover, double diameter) {
    return stepovers == 0 ? 0 : 2 * std::max(0.0, stepovers * stepover + 0.5 * diameter);
}

// The whole stepovers that fit; none for a stepover that is no length.
int32_t stepoversFitting(double reference, double stepover, double diameter) {
    // The stepover field accepts 0, so this keeps the division below from a zero divisor; written
    // as a negation, the test also catches a NaN.
    if (!(stepover > 0)) {
        return 0;
    }
    // Inverse of referenceDiameter, rounded toward zero: a reference of 17 with a tool of 10 and a
    // stepover of 1 gives 8.5 - 5 = 3.5, so 3.
    const double stepovers = std::trunc((0.5 * reference - 0.5 * diameter) / stepover);
    // A reference no larger than the tool, including the 0 that stands for no stepovers, ends
    // here.
    if (!(stepovers > 0)) {
        return 0;
    }
    // A tiny stepover can give a quotient beyond int32_t, and converting such a double is
    // undefined, so the number is capped first.
    return stepovers >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                            : static_cast<int32_t>(stepovers);
}

// A change of the reference or the stepover no larger than this is none.
constexpr double UNCHANGED = 1e-8;

// Shared by the reference and stepover hooks.
void storeStepovers(PageEngine& page, int32_t stepovers) {
    page.storeInteger(P::STEPOVER_NUMBER_OF_STEPOVERS, stepovers);
    page.showValue(1086, stepovers);
}

// An exact comparison is enough because the field is of integer kind. Going from 3 to 4 stepovers
// of 1 with a tool of 10 moves the reference from 16 to 18.
void stepoversCommitted(PageEngine& page, double before, double after) {
    if (after == before) {
        return;
    }
    const double reference =
        referenceDiameter(static_cast<int32_t>(after), page.real(P::STEPOVER), toolDiameterOf(page));
    page.store(P::STEPOVER_REFERENCE_TOOL, reference);
    page.showValue(1742, reference);
}

// The reference stays as entered even if it lies between two whole numbers of stepovers: 17 is
// kept beside 3 stepovers, though 3 alone would give 16.
void referenceCommitted(PageEngine& page, double before, double after) {
    if (std::abs(after - before) <= UNCHANGED) {
        return;
    }
    storeStepovers(page, stepoversFitting(after, page.real(P::STEPOVER), toolDiameterOf(page)));
}

// A new stepover keeps the reference and changes the number of stepovers.
void stepoverCommitted(PageEngine& page, double before, double after) {
    // Without this test, committing the same stepover again could replace a stored number that
    // does not match the stored reference.
    if (std::abs(after - before) <= UNCHANGED) {
        return;
    }
    // Uses the new stepover from the argument, not from the page. With a reference of 16 and a
    // tool of 10, going from 1 to 2 gives 3 / 2 = 1.5, so 1 stepover.
    storeStepovers(page,
                   stepoversFitting(page.real(P::STEPOVER_REFERENCE_TOOL), after, toolDiameterOf(page)));
}

// Works on a copy of the spec a shared helper returns, adding the hook without changing the
// helper; the row for 1086 sets its hook directly.
FieldSpec withFollowUp(FieldSpec field, FieldHook then) {
    field.then = then;
    return field;
}

// The bitangent angle's range starts at 0, but its constraint still refuses 0 itself.
const FieldSpec FIELDS[] = {
    toleranceField(222),
    lengthField(1533, 1534, P::CUTTING_RADIUS_MINIMUM, 241),
    stockField(223),
    axialStockField(224),
    checkStockField(),
    axialCheckStockField(),
    {.control = 1091,
     .spin = 1092,
     .parameter = P::BITANGENT_ANGLE,
     .constraint = u"(value > 0) && (value <= 180)",
     .range = {0, 180},
     .pickTarget = 225,
     .reset = {165, 165}},
    lengthField(1085, 1087, P::OVERTHICKNESS, 228),
    withFollowUp(stepoverField(226, VALUE_NOT_NEGATIVE), stepoverCommitted),
    {.control = 1086,
     .spin = 1090,
     .parameter = P::STEPOVER_NUMBER_OF_STEPOVERS,
     .kind = FieldKind::INTEGER,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS,
     .pickTarget = 227,
     .then = stepoversCommitted},
    lengthField(1654, 1653, P::STEEP_AREAS_SLOPE_ANGLE, 236, {60, 60}),
    lengthField(1097, 1093, P::STEPDOWN, 237, {0.5, 0.5}),
    lengthField(1261, 1263, P::UP_DOWN_MILLING_OVERLAP, 239),
    lengthField(1662, 1663, P::SHALLOW_ANGLE, 240),
    slopeFromField(230),
    // "&Reset to default" gives the whole slope range, as on the other pages.
    slopeToField(231),
    lengthField(1098, 1094, P::STEEP_AREAS_STEPOVER, 242, {0.04, 1.0}),
    withFollowUp(lengthField(1742, 1095, P::STEPOVER_REFERENCE_TOOL, 243, {0.48, 12.0}), referenceCommitted),
};

// Control 1748 means center passes here and the 3D extension on the parallel pages, so the
// extension's shared tool tips don't belong in this page's spec.
const CheckSpec CHECKS[] = {
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1755, .parameter = P::ALLOW_UNDERCUT},
    {.control = 1748, .parameter = P::ADD_CENTER_PASS},
    {.control = 1522, .parameter = P::SPIRAL},
    {.control = 1226, .parameter = P::STEPOVER_FULL_PART},
};

// Ids and values pair by position: 1630 Normal is 0, 1628 Trim is 1, 1629 Blend is 2. Sorting the
// ids would change what is stored, and blend() below relies on the 2.
const RadioGroupSpec RADIOS[] = {{{1630, 1628, 1629}, {0, 1, 2}, P::STEPOVER_CORNER_CUTTING_MODE}};

const Message DIRECTIONS[] = {"One way", "Other way", "Both ways", "Down milling", "Up milling"};
const Message STEEP_DIRECTIONS[] = {"Conventional milling", "Climb milling", "Both ways"};
// The position is the value steepMode() returns: 0 is Disabled, 2 and 4 are the constant cuts. An
// item inserted in between would break LABELS and RULES.
const Message STEEP_CUTTING_MODES[] = {"Disabled", "Pocket", "Constant Cut", "Perpendicular Pocket",
                                       "Perpendicular Constant Cut"};

const ComboSpec COMBOS[] = {
    {.control = 1034, .items = DIRECTIONS, .parameters = {P::SHALLOW_DIRECTION, P::SHALLOW_DIRECTION}},
    {.control = 1035, .items = STEEP_DIRECTIONS, .parameters = {P::STEEP_DIRECTION, P::STEEP_DIRECTION}},
    {.control = 1659,
     .items = STEEP_CUTTING_MODES,
     .parameters = {P::STEEP_AREAS_SLOPE_CUTTING_MODE, P::STEEP_AREAS_SLOPE_CUTTING_MODE}},
};

// In the order the page sets them.
const TextSpec TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1532, "&Minimum cutting radius"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1732, "Stock to leave on check"},
    {1733, "Axial stock to leave on check"},
    {1176, "Ste&pover"},
    {1190, "&Bitangent angle (deg)"},
    {1189, "O&verthickness"},
    {1162, "Stepdown"},
    {1658, "Cutting mode"},
    {1651, "Offsets"},
    {1661, "Up / Down mill"},
    {1187, "Reference tool diameter"},
    {1188, "Corner cutting mode"},
    {1630, "Normal"},
    {1628, "Trim"},
    {1629, "Blend"},
    {1652, "Steep areas"},
    {1655, "Slope angle"},
    {1660, "Shallow angle"},
    {1262, "Overlap"},
    {1226, "Full part"},
    {1522, "Spiral"},
    {1748, "Add center passes"},
    {1186, "&Number of stepovers"},
    {1174, "Confine slope"},
    {1168, "&From slope angle (deg)"},
    {1169, "To slope an&gle (deg)"},
};

// Conditions shared by the rules and the label below. Label 1164 is missing from TEXTS because
// LABELS gives it its wording.
bool fullPart(const PageEngine& page) { return page.flag(P::STEPOVER_FULL_PART); }
bool blend(const PageEngine& page) { return page.integer(P::STEPOVER_CORNER_CUTTING_MODE) == 2; }
int32_t steepMode(const PageEngine& page) { return page.integer(P::STEEP_AREAS_SLOPE_CUTTING_MODE); }

// The constant-cut modes space the steep passes by the load on the tool.
const LabelSpec LABELS[] = {
    {1164, [](const PageEngine& page) { return steepMode(page) == 2 || steepMode(page) == 4; },
     "Optimal load", "Stepover"},
};

// Tolerance has its own wording here, so toleranceToolTips() is left out of the spec.
const ToolTipSpec TOOL_TIPS[] = {
    {{1044, 1068},
     "The total tolerance. The machining tolerance is given by the remaining tolerance when the "
     "stereolithography tolerance has been subtracted."},
    {{1533, 1534}, "The smallest arc radius with which the tool is allowed to move."},
    {{1085, 1087},
     "Additional thickness which is applied to the normal cutter to make an oversized virtual cutter. This "
     "feature may be used to detect passes along a fillet, with a radius exceeding the cutter radius, which "
     "would otherwise be missed."},
    {{1091, 1092}, "An angle in degrees which is used to detect passes along a fold/wall."},
    {{1034}, "Select direction in which the strategy is allowed to cut."},
    {{1226}, "Select to create offsets covering the full part."},
    {{1522}, "Activate to generate the offsets as continuous spiral motion."},
    {{1742, 1095},
     "It is used for calculating the number of pencil offsets assuming that the part has previously been "
     "machined with tool of this diameter."},
    {{1046, 1071}, "The sideways step value."},
    {{1086, 1090}, "The number of additional stepovers to each side of the pencil seed."},
    {{1630}, "This option creates the specified number of steps with the specified stepover."},
    {{1628},
     "Normal mode passes trimmed against the fillets which are left after machining using the reference tool "
     "diameter."},
    {{1629},
     "It uses the reference tool diameter to calculate the rest area left by this tool, but generates "
     "offsets "
     "only in the region that the reference tool has not touched."},
    {{1748},
     "Enable to generate additional passes in offset collapse areas to preserve the specified stepover."},
    {{1659}, "The slope cutting mode."},
    {{1654, 1653}, "The slope angle to apply contour passes."},
    {{1098, 1094}, "The horizontal spacing of the steep area cuts."},
    {{1097, 1093}, "Stepdown of contour passes."},
};

constexpr OrderedPair ORDERED_PAIRS[] = {{1047, 1048}};

// Blend disables the number of stepovers but leaves the reference tool 1742 usable, while full
// part disables both. The last row tests full part as well as the steep mode, because disabling
// the mode list 1659 does not by itself reset the stored mode. With full part off and mode 0, the
// steep fields are still disabled.
const RuleSpec RULES[] = {
    {RuleSpec::ENABLE, {1662, 1261}, upDownMilling<P::SHALLOW_DIRECTION>},
    {RuleSpec::ENABLE, {1086, 1522}, [](const PageEngine& page) { return !fullPart(page) && !blend(page); }},
    {RuleSpec::ENABLE, {1748}, blend},
    {RuleSpec::ENABLE,
     {1659, 1630, 1628, 1629, 1742},
     [](const PageEngine& page) { return !fullPart(page); }},
    {RuleSpec::ENABLE, {1085, 1226}, [](const PageEngine& page) { return !blend(page); }},
    {RuleSpec::ENABLE,
     {1098, 1654, 1097, 1035},
     [](const PageEngine& page) { return !fullPart(page) && steepMode(page) != 0; }},
};

// The offsets are never limited to the number of stepovers here.
void unlimitStepovers(PageEngine& page) { page.storeFlag(P::LIMIT_STEPOVERS, false); }

// The loaded hook is the only place on this page that touches LIMIT_STEPOVERS; no control shows
// it.
const PageSpec PAGE{
    .pageClass = PageClass::PENCIL_MILLING,
    .templateName = PencilMillingPropertyPage::TEMPLATE_NAME,
    .fields = FIELDS,
    .checks = CHECKS,
    .radioGroups = RADIOS,
    .combos = COMBOS,
    .texts = TEXTS,
    .toolTips = TOOL_TIPS,
    .sharedToolTips = {stockToolTips(), checkStockToolTips(), slopeToolTips(), upDownToolTips()},
    .axialStock = STOCK_PAIRS,
    .orderedPairs = ORDERED_PAIRS,
    .toleranceField = 1044,
    .rules = RULES,
    .labels = LABELS,
    .hooks = {.loaded = unlimitStepovers},
};

// The sheet makes the page through this.
const StrategyPageRegistration<PencilMillingPropertyPage> registered(PAGE);

}  // namespace
}  // namespace pencilpage

PencilMillingPropertyPage::PencilMillingPropertyPage() : StrategyPage(pencilpage::PAGE) {}

const PageSpec& pencilMillingPageSpec() { return pencilpage::PAGE; }
