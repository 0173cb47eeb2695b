/*
 * Describes a linking page with one lead radius and one linear distance for each of lead in and
 * lead out, as constant tables run by the LinkingPage base. Field rows bind control ids to
 * parameters; pairs, mirrors and rules pick out the same ids, so the tables have to be changed
 * together. There are no horizontal lead or sweep rows, and no ramping rows.
 */
#include "qor/ui/pages/linking/FacingSurfacePropertyPage.h"

#include "qor/ui/pages/tables/LinkingRows.h"

// The page's tables keep names of their own: sources compile in batches.
namespace facingsurfacepage {
namespace {

using namespace linkingrows;

// Only the lead-in length 1571 names a pick target (10) and a reset pair of its own; the other
// length rows leave both to the defaults of length().
const FieldSpec FACING_FIELDS[] = {
    clearanceHeight(),
    retractHeight(),
    safeDistance(),
    percent(1570, P::LINKING_VERTICAL_LEAD_RADIUS_PERCENT, 20, 25),
    length(1571, 1572, P::LINKING_VERTICAL_LEAD_RADIUS, 10, {0.08, 2}),
    percent(1575, P::LINKING_VERTICAL_LEAD_OUT_RADIUS_PERCENT, 21, 25),
    length(1576, 1577, P::LINKING_VERTICAL_LEAD_OUT_RADIUS),
    percent(1588, P::LINKING_LINEAR_LEAD_DISTANCE_PERCENT, 24, 0),
    length(1589, 1590, P::LINKING_LINEAR_LEAD_DISTANCE),
    percent(1595, P::LINKING_LINEAR_LEAD_OUT_DISTANCE_PERCENT, 25, 0),
    length(1599, 1602, P::LINKING_LINEAR_LEAD_OUT_DISTANCE),
    keepToolDown(),
    maximumTransition(),
};

const CheckSpec FACING_CHECKS[] = {
    {.control = 1028, .parameter = P::LINKING_CLEARANCE_HEIGHT_ABSOLUTE},
    {.control = 1027, .parameter = P::LINKING_RETRACT_HEIGHT_ABSOLUTE},
    {.control = 1031, .parameter = P::LINKING_ALLOW_RAPID_RETRACT_ENABLED},
    {.control = 1603, .parameter = P::LINKING_LEAD_OUT_ENABLED},
};

const ComboSpec FACING_COMBOS[] = {retractionPolicy()};

// The function itself is stored, not its result, so the items can be asked for per strategy.
const ValueComboSpec FACING_VALUE_COMBOS[] = {
    {.control = 1085, .parameter = P::LINKING_CONTACT_RAMP_POLICY, .items = contactRampWithoutLoop},
};

// The captions say just "Lead radius", but the rows behind them store the VERTICAL lead
// parameters.
const TextSpec FACING_TEXTS[] = {
    {1569, "Lead radius"},
    {1574, "Lead out radius"},
    {1183, "Transition"},
};

const ToolTipSpec FACING_TOOL_TIPS[] = {
    {{1571, 1572}, "The lead radius."},
    {{1576, 1577}, "The lead out radius."},
};

// Percentage control first, length control second, one pair for each percent row above.
constexpr PercentPair FACING_PERCENT_PAIRS[] = {{1570, 1571}, {1575, 1576}, {1588, 1589}, {1595, 1599}};

// Lead-in percentage first, lead-out percentage second; the lengths 1571 and 1589 are tied in only
// through the percent pairs.
constexpr LeadMirror FACING_MIRRORS[] = {{1570, 1575}, {1588, 1595}};

// The lead-out fields follow the flag of check box 1603, so with the flag off 1575, 1576, 1595 and
// 1599 are disabled. The condition of the second rule holds at all times, so only a locked sheet
// disables 1637.
const RuleSpec FACING_RULES[] = {
    {RuleSpec::ENABLE,
     {1575, 1576, 1595, 1599},
     [](const PageEngine& page) { return page.flag(P::LINKING_LEAD_OUT_ENABLED); }},
    {.effect = RuleSpec::ENABLE, .controls = {1637}, .when = alwaysEnabled, .lockedDisables = true},
};

const LinkingSpec FACING_PAGE{
    .page =
        {
            .pageClass = PageClass::FACING_SURFACE,
            .templateName = FacingSurfacePropertyPage::TEMPLATE_NAME,
            .fields = FACING_FIELDS,
            .checks = FACING_CHECKS,
            .combos = FACING_COMBOS,
            .texts = FACING_TEXTS,
            .toolTips = FACING_TOOL_TIPS,
            .percentPairs = FACING_PERCENT_PAIRS,
            .rules = FACING_RULES,
        },
    .sharedTexts = linkingTexts(),
    .sharedToolTips = linkingToolTips(),
    .valueCombos = FACING_VALUE_COMBOS,
    .explicitLeadOut = 1603,
    .mirrors = FACING_MIRRORS,
};

}  // namespace
}  // namespace facingsurfacepage

FacingSurfacePropertyPage::FacingSurfacePropertyPage() : LinkingPage(facingsurfacepage::FACING_PAGE) {}

const LinkingSpec& facingSurfacePageSpec() { return facingsurfacepage::FACING_PAGE; }

namespace facingsurfacepage {
namespace {

const bool registered = registerPage<FacingSurfacePropertyPage>(PageClass::FACING_SURFACE);

}  // namespace
}  // namespace facingsurfacepage
