/*
 * Describes one linking page as constant tables and hands them to the LinkingPage base, which has
 * all the behaviour; the class adds only its constructor. The tables refer to each other by
 * control id: a field row binds an id to a parameter, and the pairs, mirrors and rules then name
 * the same id. An id changed in one table has to change in the others as well. The page class is
 * registered during static initialization, while the spec reaches the page through the
 * constructor.
 */
#include "qor/ui/pages/linking/ConstantCutSurfacePropertyPage.h"

#include "qor/ui/pages/tables/LinkingRows.h"

// The page's tables keep names of their own: sources compile in batches.
namespace constantcutpage {
namespace {

using namespace linkingrows;

// The last argument of a percent or sweep row is its reset value and the one before it the pick
// target: 1570 hands out target 20 and resets to 25. The percentage and the length of one quantity
// are separate parameters with a row each, such as 1570 and 1571.
const FieldSpec CONSTANT_CUT_FIELDS[] = {
    clearanceHeight(),
    retractHeight(),
    safeDistance(),
    liftHeight(),
    backFeedrate(),
    keepToolDown(),
    maximumTransition({2, 50}),
    rampAngle({3, 3}),
    length(1302, 1301, P::LINKING_RAMPING_Z_CLEARANCE, NO_PICK_TARGET, {0.12, 3}),
    length(1226, 1227, P::LINKING_MAXIMUM_RAMP_STEPDOWN),
    length(1304, 1305, P::LINKING_RAMP_TAPER_ANGLE),
    percent(1597, P::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER_PERCENT, NO_PICK_TARGET, 50),
    length(1272, 1273, P::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER),
    percent(1596, P::LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER_PERCENT, NO_PICK_TARGET, FULL),
    length(1598, 1600, P::LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER),
    percent(1570, P::LINKING_VERTICAL_LEAD_RADIUS_PERCENT, 20, 25),
    length(1571, 1572, P::LINKING_VERTICAL_LEAD_RADIUS),
    percent(1575, P::LINKING_VERTICAL_LEAD_OUT_RADIUS_PERCENT, 21, 25),
    length(1576, 1577, P::LINKING_VERTICAL_LEAD_OUT_RADIUS),
    percent(1561, P::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT, 22, 25),
    length(1562, 1563, P::LINKING_HORIZONTAL_LEAD_RADIUS),
    percent(1566, P::LINKING_HORIZONTAL_LEAD_OUT_RADIUS_PERCENT, 23, 25),
    length(1567, 1568, P::LINKING_HORIZONTAL_LEAD_OUT_RADIUS),
    percent(1588, P::LINKING_LINEAR_LEAD_DISTANCE_PERCENT, 24, 0),
    length(1589, 1590, P::LINKING_LINEAR_LEAD_DISTANCE),
    percent(1595, P::LINKING_LINEAR_LEAD_OUT_DISTANCE_PERCENT, 25, 0),
    length(1599, 1602, P::LINKING_LINEAR_LEAD_OUT_DISTANCE),
    sweep(1579, 1581, P::LINKING_HORIZONTAL_LEAD_SWEEP, 26, 90),
    sweep(1585, 1586, P::LINKING_HORIZONTAL_LEAD_OUT_SWEEP, 27, 90),
};

const CheckSpec CONSTANT_CUT_CHECKS[] = {
    {.control = 1028, .parameter = P::LINKING_CLEARANCE_HEIGHT_ABSOLUTE},
    {.control = 1027, .parameter = P::LINKING_RETRACT_HEIGHT_ABSOLUTE},
    {.control = 1031, .parameter = P::LINKING_ALLOW_RAPID_RETRACT_ENABLED},
    {.control = 1603, .parameter = P::LINKING_LEAD_OUT_ENABLED},
    {.control = 1604, .parameter = P::LINKING_PERPENDICULAR_LEAD_IN_ENABLED},
    {.control = 1605, .parameter = P::LINKING_PERPENDICULAR_LEAD_OUT_ENABLED},
};

const ComboSpec CONSTANT_CUT_COMBOS[] = {retractionPolicy()};

const TextSpec CONSTANT_CUT_TEXTS[] = {
    {1219, "&Maximum ramp angle (deg)"},
    {1225, "&Maximum ramp stepdown"},
    {1303, "Ramp taper angle (deg)"},
    {1109, "Back feedrate"},
};

const ToolTipSpec CONSTANT_CUT_TOOL_TIPS[] = {
    {{1226, 1227}, "The maximum stepdown of the ramp."},
};

// Percentage control first, length control second. Each percent row above has its pair here, so a
// new percent row needs one too.
constexpr PercentPair CONSTANT_CUT_PERCENT_PAIRS[] = {{1597, 1272}, {1596, 1598}, {1570, 1571}, {1575, 1576},
                                                      {1561, 1562}, {1566, 1567}, {1588, 1589}, {1595, 1599}};

// Lead-in control first, its lead-out counterpart second. Radii and distances are listed by their
// percentage controls only; the sweeps, which have no percentage, are listed directly.
constexpr LeadMirror CONSTANT_CUT_MIRRORS[] = {{1570, 1575}, {1561, 1566}, {1588, 1595}, {1579, 1585}};

// The first rule ties the lead-out controls to the flag that check box 1603 stores. The check box
// itself is not in the list, since disabling it with the flag off would leave no way to turn the
// flag on again.
const RuleSpec CONSTANT_CUT_RULES[] = {
    {RuleSpec::ENABLE,
     {1605, 1575, 1576, 1566, 1567, 1595, 1599, 1585},
     [](const PageEngine& page) { return page.flag(P::LINKING_LEAD_OUT_ENABLED); }},
    // A read-only sheet disables these besides making them read-only.
    {.effect = RuleSpec::ENABLE,
     .controls = {1561, 1562, 1579, 1038, 1040, 1637},
     .when = alwaysEnabled,
     .lockedDisables = true},
};

const LinkingSpec CONSTANT_CUT_PAGE{
    .page =
        {
            .pageClass = PageClass::CONSTANT_CUT_SURFACE,
            .templateName = ConstantCutSurfacePropertyPage::TEMPLATE_NAME,
            .fields = CONSTANT_CUT_FIELDS,
            .checks = CONSTANT_CUT_CHECKS,
            .combos = CONSTANT_CUT_COMBOS,
            .texts = CONSTANT_CUT_TEXTS,
            .toolTips = CONSTANT_CUT_TOOL_TIPS,
            .percentPairs = CONSTANT_CUT_PERCENT_PAIRS,
            .rules = CONSTANT_CUT_RULES,
        },
    .sharedTexts = linkingTexts(),
    .sharedToolTips = linkingToolTips(),
    .explicitLeadOut = 1603,
    .mirrors = CONSTANT_CUT_MIRRORS,
};

}  // namespace
}  // namespace constantcutpage

// The tables are reachable here because names of an unnamed namespace are visible through the
// namespace around it.
ConstantCutSurfacePropertyPage::ConstantCutSurfacePropertyPage()
    : LinkingPage(constantcutpage::CONSTANT_CUT_PAGE) {}

const LinkingSpec& constantCutSurfacePageSpec() { return constantcutpage::CONSTANT_CUT_PAGE; }

namespace constantcutpage {
namespace {

// Defined for the effect of its initializer, which registers the class at load.
const bool registered = registerPage<ConstantCutSurfacePropertyPage>(PageClass::CONSTANT_CUT_SURFACE);

}  // namespace
}  // namespace constantcutpage
