/*
 * Describes a linking page with a lead radius, a sweep and a linear distance for each of lead in
 * and lead out, plus perpendicular leads, as constant tables run by the LinkingPage base. The
 * control id is the link between the tables: a row binds it to a parameter, and pairs, mirrors and
 * rules refer back to it. The page object gets the finished spec in its constructor, and the class
 * is registered separately during static initialization.
 */
#include "qor/ui/pages/linking/ParallelSurfacePropertyPage.h"

#include "qor/ui/pages/tables/LinkingRows.h"

// The page's tables keep names of their own: sources compile in batches.
namespace parallelsurfacepage {
namespace {

using namespace linkingrows;

const FieldSpec PARALLEL_FIELDS[] = {
    clearanceHeight(),
    retractHeight(),
    safeDistance(),
    percent(1570, P::LINKING_VERTICAL_LEAD_RADIUS_PERCENT, 20, 25),
    length(1571, 1572, P::LINKING_VERTICAL_LEAD_RADIUS, 10, {0.08, 2}),
    percent(1575, P::LINKING_VERTICAL_LEAD_OUT_RADIUS_PERCENT, 21, 25),
    length(1576, 1577, P::LINKING_VERTICAL_LEAD_OUT_RADIUS),
    // The sweeps of this page reset to 0 and offer no picking.
    sweep(1579, 1581, P::LINKING_HORIZONTAL_LEAD_SWEEP, NO_PICK_TARGET, 0),
    sweep(1585, 1586, P::LINKING_HORIZONTAL_LEAD_OUT_SWEEP, NO_PICK_TARGET, 0),
    percent(1588, P::LINKING_LINEAR_LEAD_DISTANCE_PERCENT, 24, 0),
    length(1589, 1590, P::LINKING_LINEAR_LEAD_DISTANCE),
    percent(1595, P::LINKING_LINEAR_LEAD_OUT_DISTANCE_PERCENT, 25, 0),
    length(1599, 1602, P::LINKING_LINEAR_LEAD_OUT_DISTANCE),
    keepToolDown(),
    maximumTransition(),
};

// Box 1603 stores the flag that the first rule below reads, and the spec names the same box as its
// explicit lead-out control; the three places have to agree.
const CheckSpec PARALLEL_CHECKS[] = {
    {.control = 1028, .parameter = P::LINKING_CLEARANCE_HEIGHT_ABSOLUTE},
    {.control = 1027, .parameter = P::LINKING_RETRACT_HEIGHT_ABSOLUTE},
    {.control = 1031, .parameter = P::LINKING_ALLOW_RAPID_RETRACT_ENABLED},
    {.control = 1603, .parameter = P::LINKING_LEAD_OUT_ENABLED},
    {.control = 1604, .parameter = P::LINKING_PERPENDICULAR_LEAD_IN_ENABLED},
    {.control = 1605, .parameter = P::LINKING_PERPENDICULAR_LEAD_OUT_ENABLED},
};

const ComboSpec PARALLEL_COMBOS[] = {retractionPolicy()};

const ValueComboSpec PARALLEL_VALUE_COMBOS[] = {
    {.control = 1085, .parameter = P::LINKING_CONTACT_RAMP_POLICY, .items = contactRampWithoutLoop},
};

const TextSpec PARALLEL_TEXTS[] = {
    {1569, "Lead radius"},
    {1574, "Lead out radius"},
    {1183, "Transition"},
};

const ToolTipSpec PARALLEL_TOOL_TIPS[] = {
    {{1571, 1572}, "The lead radius."},
    {{1576, 1577}, "The lead out radius."},
};

// Percentage control first, length control second. The sweeps are angles without a percentage row,
// so they have no pair.
constexpr PercentPair PARALLEL_PERCENT_PAIRS[] = {{1570, 1571}, {1575, 1576}, {1588, 1589}, {1595, 1599}};

// Lead in first, lead out second. The last entry joins the two sweeps directly, the others join
// percentages.
constexpr LeadMirror PARALLEL_MIRRORS[] = {{1570, 1575}, {1588, 1595}, {1579, 1585}};

// With the lead-out flag off, the perpendicular lead-out box 1605 goes grey with the lead-out
// fields, while its lead-in twin 1604 is in neither rule and stays as it is. The lead-in sweep
// 1579 does not depend on the flag; only a locked sheet disables it.
const RuleSpec PARALLEL_RULES[] = {
    {RuleSpec::ENABLE,
     {1605, 1575, 1576, 1585, 1595, 1599},
     [](const PageEngine& page) { return page.flag(P::LINKING_LEAD_OUT_ENABLED); }},
    {.effect = RuleSpec::ENABLE, .controls = {1579, 1637}, .when = alwaysEnabled, .lockedDisables = true},
};

// The spec refers to the tables above, so it stands after them and they share its static lifetime.
const LinkingSpec PARALLEL_PAGE{
    .page =
        {
            .pageClass = PageClass::PARALLEL_SURFACE,
            .templateName = ParallelSurfacePropertyPage::TEMPLATE_NAME,
            .fields = PARALLEL_FIELDS,
            .checks = PARALLEL_CHECKS,
            .combos = PARALLEL_COMBOS,
            .texts = PARALLEL_TEXTS,
            .toolTips = PARALLEL_TOOL_TIPS,
            .percentPairs = PARALLEL_PERCENT_PAIRS,
            .rules = PARALLEL_RULES,
        },
    .sharedTexts = linkingTexts(),
    .sharedToolTips = linkingToolTips(),
    .valueCombos = PARALLEL_VALUE_COMBOS,
    .explicitLeadOut = 1603,
    .mirrors = PARALLEL_MIRRORS,
};

}  // namespace
}  // namespace parallelsurfacepage

ParallelSurfacePropertyPage::ParallelSurfacePropertyPage()
    : LinkingPage(parallelsurfacepage::PARALLEL_PAGE) {}

const LinkingSpec& parallelSurfacePageSpec() { return parallelsurfacepage::PARALLEL_PAGE; }

namespace parallelsurfacepage {
namespace {

// Needs no table: the registration passes only the class, and the spec comes in when a page is
// constructed.
const bool registered = registerPage<ParallelSurfacePropertyPage>(PageClass::PARALLEL_SURFACE);

}  // namespace
}  // namespace parallelsurfacepage
