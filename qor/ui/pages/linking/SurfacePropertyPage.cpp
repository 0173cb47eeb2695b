/*
 * Describes the general linking page, one template that holds the controls of many strategies and
 * shows those the current one needs. As on the other linking pages, constant tables bind control
 * ids to parameters and the LinkingPage base runs them. What differs is that most rules ask
 * linkingLayout, which works from the strategy and the ramping style, whether a group of controls
 * is shown. A control added to the template therefore needs its row and, if it is not for every
 * strategy, a place in a SHOW rule.
 */
#include "qor/ui/pages/linking/SurfacePropertyPage.h"

#include "qor/ui/pages/tables/LinkingLayout.h"
#include "qor/ui/pages/tables/LinkingRows.h"

// The page's tables keep names of their own: sources compile in batches.
namespace surfacepage {
namespace {

using namespace linkingrows;

// Two sets of rows store the same minimum profile diameter parameters: 1597 with 1272, where the
// percentage resets to 50, and 1741 with 1743, where it resets to 0. The layout decides through
// separate SHOW rules which set is visible, so a change to the parameter concerns both.
const FieldSpec SURFACE_FIELDS[] = {
    clearanceHeight(),
    retractHeight(),
    safeDistance(),
    percent(1570, P::LINKING_VERTICAL_LEAD_RADIUS_PERCENT, 20, 25),
    length(1571, 1572, P::LINKING_VERTICAL_LEAD_RADIUS),
    percent(1575, P::LINKING_VERTICAL_LEAD_OUT_RADIUS_PERCENT, 21, 25),
    length(1576, 1577, P::LINKING_VERTICAL_LEAD_OUT_RADIUS),
    percent(1561, P::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT, 22, 25),
    length(1562, 1563, P::LINKING_HORIZONTAL_LEAD_RADIUS),
    percent(1566, P::LINKING_HORIZONTAL_LEAD_OUT_RADIUS_PERCENT, 23, 25),
    length(1567, 1568, P::LINKING_HORIZONTAL_LEAD_OUT_RADIUS),
    sweep(1579, 1581, P::LINKING_HORIZONTAL_LEAD_SWEEP, 26, 90),
    sweep(1585, 1586, P::LINKING_HORIZONTAL_LEAD_OUT_SWEEP, 27, 90),
    percent(1588, P::LINKING_LINEAR_LEAD_DISTANCE_PERCENT, 24, 0),
    length(1589, 1590, P::LINKING_LINEAR_LEAD_DISTANCE),
    percent(1595, P::LINKING_LINEAR_LEAD_OUT_DISTANCE_PERCENT, 25, 0),
    length(1599, 1602, P::LINKING_LINEAR_LEAD_OUT_DISTANCE),
    keepToolDown(),
    maximumTransition(),
    liftHeight(),
    backFeedrate(),
    contactRampAngle(),
    rampAngle({3, 3}),
    length(1302, 1301, P::LINKING_RAMPING_Z_CLEARANCE, NO_PICK_TARGET, {0.12, 3}),
    percent(1597, P::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER_PERCENT, NO_PICK_TARGET, 50),
    length(1272, 1273, P::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER),
    percent(1741, P::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER_PERCENT, NO_PICK_TARGET, 0),
    length(1743, 1744, P::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER),
    percent(1596, P::LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER_PERCENT, NO_PICK_TARGET, FULL),
    length(1598, 1600, P::LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER),
    percent(1622, P::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH_PERCENT, NO_PICK_TARGET, FULL),
    length(1621, 1623, P::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH),
    percent(1626, P::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH_PERCENT, NO_PICK_TARGET, FULL),
    length(1625, 1627, P::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH),
};

const CheckSpec SURFACE_CHECKS[] = {
    {.control = 1028, .parameter = P::LINKING_CLEARANCE_HEIGHT_ABSOLUTE},
    {.control = 1027, .parameter = P::LINKING_RETRACT_HEIGHT_ABSOLUTE},
    {.control = 1031, .parameter = P::LINKING_ALLOW_RAPID_RETRACT_ENABLED},
    {.control = 1606, .parameter = P::LINKING_TRANSITION_ON_SURFACE_ENABLED},
    {.control = 1607, .parameter = P::LINKING_ALLOW_3D_LEADS_ENABLED},
    {.control = 1603, .parameter = P::LINKING_LEAD_OUT_ENABLED},
    {.control = 1604, .parameter = P::LINKING_PERPENDICULAR_LEAD_IN_ENABLED},
    {.control = 1605, .parameter = P::LINKING_PERPENDICULAR_LEAD_OUT_ENABLED},
};

// The two lists run in parallel: the third button, 1236, stands for the third value, RAMP_ZIG_ZAG.
// Reordering one list alone would store the wrong style.
const RadioGroupSpec SURFACE_RADIOS[] = {
    {{1238, 1237, 1236, 1234, 1235},
     {RAMP_PREDRILL, RAMP_PLUNGE, RAMP_ZIG_ZAG, RAMP_PROFILE, RAMP_HELIX},
     P::LINKING_RAMPING_STYLE},
};

const ComboSpec SURFACE_COMBOS[] = {retractionPolicy()};

// Only the strategy is known here, not the page's ramping style, so the layout is asked with the
// fixed style RAMP_PROFILE. The choice of list thus depends on the strategy alone and does not
// change when the user picks another ramping style.
std::span<const ValueItem> contactRampItems(Strategy::Type strategy) {
    return linkingLayout(strategy, RAMP_PROFILE).loop ? contactRampWithLoop(strategy)
                                                      : contactRampWithoutLoop(strategy);
}

// Besides the list, this entry names picture control 1247 and its bitmaps, which the other linking
// pages leave out.
const ValueComboSpec SURFACE_VALUE_COMBOS[] = {
    {.control = 1085,
     .parameter = P::LINKING_CONTACT_RAMP_POLICY,
     .items = contactRampItems,
     .picture = 1247,
     .bitmaps = CONTACT_RAMP_BITMAPS},
};

const PictureMap SURFACE_PICTURES[] = {{1233, P::LINKING_RAMPING_STYLE, RAMPING_BITMAPS}};

// Percentage control first, length control second, which for the zig zag rows means the higher id
// comes first: 1622 is the percentage and 1621 the length. Both sets of minimum diameter rows have
// a pair of their own.
constexpr PercentPair SURFACE_PERCENT_PAIRS[] = {
    {1570, 1571}, {1575, 1576}, {1561, 1562}, {1566, 1567}, {1588, 1589}, {1595, 1599},
    {1597, 1272}, {1741, 1743}, {1596, 1598}, {1622, 1621}, {1626, 1625},
};

// Lead in first, lead out second; the sweeps 1579 and 1585 are joined directly, the rest by
// percentage.
constexpr LeadMirror SURFACE_MIRRORS[] = {{1570, 1575}, {1561, 1566}, {1588, 1595}, {1579, 1585}};

// Worked out anew on each call from the page's present values, so a rule evaluated after a change
// of ramping style sees the new layout.
LinkingLayout layoutOf(const PageEngine& page) {
    return linkingLayout(page.strategy(), page.integer(P::LINKING_RAMPING_STYLE));
}
bool explicitLeadOut(const PageEngine& page) { return page.flag(P::LINKING_LEAD_OUT_ENABLED); }
// Transitions on the surface and their angle belong to straight and curved contact ramps.
bool contactRampOnSurface(const PageEngine& page) {
    // Policies 0 and 1 count as on the surface, any other value does not. The rules use this both
    // ways: policy 1 enables 1606 and disables 1607, policy 2 does the reverse.
    const int32_t policy = page.integer(P::LINKING_CONTACT_RAMP_POLICY);
    return policy == 0 || policy == 1;
}

// ENABLE and SHOW are separate questions, and a control may stand under both: 1575 is shown when
// the layout has leads and enabled when the lead-out flag is set. The leads are split over two
// SHOW rules with the same condition, which must stay alike or half the group would remain
// visible. The transition frames 1183, 1649 and 1650 compare one layout value with three sizes, so
// at most one shows.
const RuleSpec SURFACE_RULES[] = {
    {RuleSpec::ENABLE, {1605, 1575, 1576, 1595, 1599}, explicitLeadOut},
    {RuleSpec::ENABLE,
     {1566, 1567, 1585},
     [](const PageEngine& page) {
         // The horizontal lead-out fields need both the flag and a layout that allows them; with
         // the flag on but explicitHorizontalLeadOut false, 1575 is enabled while 1566 stays
         // disabled.
         return explicitLeadOut(page) && layoutOf(page).explicitHorizontalLeadOut;
     }},
    {RuleSpec::ENABLE, {1606}, contactRampOnSurface},
    {.effect = RuleSpec::ENABLE, .controls = {1558}, .when = contactRampOnSurface, .lockedDisables = true},
    {RuleSpec::ENABLE, {1607}, [](const PageEngine& page) { return !contactRampOnSurface(page); }},
    {RuleSpec::ENABLE,
     {1238, 1236, 1234},
     [](const PageEngine& page) { return !layoutOf(page).onlyPlungeAndHelix; }},
    {.effect = RuleSpec::ENABLE,
     .controls = {1561, 1562, 1579, 1038, 1040, 1637},
     .when = alwaysEnabled,
     .lockedDisables = true},
    {RuleSpec::SHOW,
     {1213, 1603, 1604, 1605, 1569, 1570, 1571, 1574, 1575, 1576, 1560, 1561, 1562, 1565, 1566, 1567},
     [](const PageEngine& page) { return layoutOf(page).leads; }},
    {RuleSpec::SHOW,
     {1578, 1579, 1583, 1585, 1587, 1588, 1589, 1592, 1595, 1599, 1631, 1630, 1636, 1637},
     [](const PageEngine& page) { return layoutOf(page).leads; }},
    {RuleSpec::SHOW,
     {1183},
     [](const PageEngine& page) { return layoutOf(page).transition == TransitionBox::SHORT; }},
    {RuleSpec::SHOW,
     {1649},
     [](const PageEngine& page) { return layoutOf(page).transition == TransitionBox::MIDDLE; }},
    {RuleSpec::SHOW,
     {1650},
     [](const PageEngine& page) { return layoutOf(page).transition == TransitionBox::TALL; }},
    {RuleSpec::SHOW,
     {1178, 1085, 1247, 1557, 1558},
     [](const PageEngine& page) { return layoutOf(page).contactRamp; }},
    {RuleSpec::SHOW, {1606, 1607}, [](const PageEngine& page) { return layoutOf(page).surfaceTransitions; }},
    {RuleSpec::SHOW,
     {1108, 1038, 1109, 1040},
     [](const PageEngine& page) { return layoutOf(page).liftAndBackFeed; }},
    {RuleSpec::SHOW,
     {1179, 1238, 1237, 1236, 1234, 1235, 1233},
     [](const PageEngine& page) { return layoutOf(page).ramping; }},
    {RuleSpec::SHOW, {1219, 1220}, [](const PageEngine& page) { return layoutOf(page).rampAngle; }},
    {RuleSpec::SHOW, {1300, 1302}, [](const PageEngine& page) { return layoutOf(page).zClearance; }},
    {RuleSpec::SHOW,
     {1271, 1597, 1272},
     [](const PageEngine& page) { return layoutOf(page).minimumProfileDiameter; }},
    {RuleSpec::SHOW, {1593, 1596, 1598}, [](const PageEngine& page) { return layoutOf(page).helixDiameter; }},
    {RuleSpec::SHOW,
     {1620, 1622, 1621, 1624, 1626, 1625},
     [](const PageEngine& page) { return layoutOf(page).zigZag; }},
    {RuleSpec::SHOW,
     {1742, 1741, 1743},
     [](const PageEngine& page) { return layoutOf(page).secondMinimumDiameter; }},
};

// Covers the 3D and the 2D variant, so both get the reset below.
bool adaptive(Strategy::Type strategy) {
    return strategy == Strategy::ADAPTIVE_CLEARING || strategy == Strategy::ADAPTIVE_CLEARING_2D;
}
// For these strategies control 1630 resets to the pair {2, 50}, the pair the constant cut page
// gives its maximum transition row; other strategies keep the row's own reset.
const StrategyReset SURFACE_RESETS[] = {{1630, adaptive, {2, 50}}};

// Unlike the other linking pages, this one sets no texts or tooltips of its own and relies on the
// shared ones.
const LinkingSpec SURFACE_PAGE{
    .page =
        {
            .pageClass = PageClass::SURFACE,
            .templateName = SurfacePropertyPage::TEMPLATE_NAME,
            .fields = SURFACE_FIELDS,
            .checks = SURFACE_CHECKS,
            .radioGroups = SURFACE_RADIOS,
            .combos = SURFACE_COMBOS,
            .percentPairs = SURFACE_PERCENT_PAIRS,
            .rules = SURFACE_RULES,
        },
    .sharedTexts = linkingTexts(),
    .sharedToolTips = linkingToolTips(),
    .strategyResets = SURFACE_RESETS,
    .valueCombos = SURFACE_VALUE_COMBOS,
    .pictures = SURFACE_PICTURES,
    .explicitLeadOut = 1603,
    .mirrors = SURFACE_MIRRORS,
};

}  // namespace
}  // namespace surfacepage

SurfacePropertyPage::SurfacePropertyPage() : LinkingPage(surfacepage::SURFACE_PAGE) {}

// Returns the very object the pages are constructed with, not a copy.
const LinkingSpec& surfacePageSpec() { return surfacepage::SURFACE_PAGE; }

namespace surfacepage {
namespace {

// The sheet makes the general linking page through this.
const bool registered = registerPage<SurfacePropertyPage>(PageClass::SURFACE);

}  // namespace
}  // namespace surfacepage
