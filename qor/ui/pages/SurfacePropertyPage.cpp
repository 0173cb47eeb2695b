/*
 * Describes the linking page for surface operations almost wholly as data: tables tie numeric
 * control ids to operation parameters, captions, tool tips and pictures, and rules decide which
 * controls are shown or enabled. SURFACE_PAGE gathers the tables into one spec, which the
 * constructor hands to LinkingPage and surfacePageSpec returns to other callers. The rule
 * predicates read the page's current strategy and parameters, mostly through linkingLayout, so a
 * control's state follows from those values and is not stored here. A static initialiser at the
 * end registers the page class under PageClass::SURFACE. An id usually occurs in several tables,
 * so a control that is added or renumbered must be followed through all of them.
 */
#include "qor/ui/pages/SurfacePropertyPage.h"

#include "qor/ui/pages/LinkingLayout.h"
#include "qor/ui/pages/LinkingRows.h"

// The page's tables keep names of their own: sources compile in batches.
namespace surfacepage {
namespace {

using namespace linkingrows;

// Most lead and ramping sizes take two rows, a percent parameter and a length parameter, which
// SURFACE_PERCENT_PAIRS joins again by control id. The minimum profile diameter has two sets of
// controls, 1597 with 1272 and 1741 with 1743, bound to the same two parameters; separate rules
// show each set, and the last argument of their percent rows differs, 50 against 0. Rows that
// cannot be picked pass NO_PICK_TARGET where the lead rows pass a number, and those numbers, 20 to
// 27, are each used once.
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

// Each check box writes one flag. Three of these flags feed back into the page's own behaviour or
// layout tables by id: 1603 decides through explicitLeadOut whether the lead out controls are
// enabled, while 1606 and 1607 are enabled in turn by the contact ramp policy.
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

// The two lists match by position: 1238 stands for RAMP_PREDRILL, 1236 for RAMP_ZIG_ZAG and 1235
// for RAMP_HELIX. The ids do not run in sequence, 1234 and 1235 coming last, so reordering one
// list alone would store a style other than the one the button's caption names.
const RadioGroupSpec SURFACE_RADIOS[] = {
    {{1238, 1237, 1236, 1234, 1235},
     {RAMP_PREDRILL, RAMP_PLUNGE, RAMP_ZIG_ZAG, RAMP_PROFILE, RAMP_HELIX},
     P::LINKING_RAMPING_STYLE},
};

const ComboSpec SURFACE_COMBOS[] = {retractionPolicy()};

// The choice of list depends on the strategy alone. The layout is asked for with RAMP_PROFILE
// fixed, not with the style selected on the page, so changing the ramping style never changes
// which contact ramps are offered.
std::span<const ValueItem> contactRampItems(Strategy::Type strategy) {
    return linkingLayout(strategy, RAMP_PROFILE).loop ? contactRampWithLoop(strategy)
                                                      : contactRampWithoutLoop(strategy);
}

// The items are given as a function and not as a fixed list, because the policies on offer differ
// by strategy. Picture 1247 belongs to this combo, and one SHOW rule covers both it and 1085, so
// they appear and disappear together.
const ValueComboSpec SURFACE_VALUE_COMBOS[] = {
    {.control = 1085,
     .parameter = P::LINKING_CONTACT_RAMP_POLICY,
     .items = contactRampItems,
     .picture = 1247,
     .bitmaps = CONTACT_RAMP_BITMAPS},
};

// Picture 1233 follows the same parameter that the radio group writes, so RAMPING_BITMAPS has to
// fit the RAMP_ values used there.
const PictureMap SURFACE_PICTURES[] = {{1233, P::LINKING_RAMPING_STYLE, RAMPING_BITMAPS}};

// In the order the page sets them.
const TextSpec SURFACE_TEXTS[] = {
    {1100, "Retraction"},
    {1101, "&Clearance height"},
    {1102, "Retract &height"},
    {1107, "&Safe distance"},
    {1103, "&Retraction policy"},
    {1031, "Allow rapid retract"},
    {1183, "&Transition"},
    {1650, "&Transition"},
    {1649, "&Transition"},
    {1631, "&Max transition distance"},
    {1213, "Lead In/Out"},
    {1603, "Explicit lead out"},
    {1604, "Perpendicular lead"},
    {1605, "Perpendicular lead out"},
    {1569, "Vertical lead radius"},
    {1574, "Vertical lead out radius"},
    {1560, "Horizontal lead radius"},
    {1565, "Horizontal lead out radius"},
    {1578, "Sweep"},
    {1583, "Sweep"},
    {1587, "Linear lead distance"},
    {1592, "Linear lead out distance"},
    {1179, "Ramping"},
    {1219, "&Ramp angle (deg)"},
    {1300, "&Z clearance"},
    {1238, "Predrill"},
    {1237, "Plunge"},
    {1236, "Zig zag ramping"},
    {1234, "&Profile ramping"},
    {1235, "&Helix ramping"},
    {1271, "&Minimum diameter"},
    {1593, "&Maximum helix diameter"},
    {1620, "&Maximum length"},
    {1624, "&Maximum width"},
    {1178, "Contact ramp policy"},
    {1557, "Contact ramp angle"},
    {1108, "Lift height"},
    {1636, "Keep down distance"},
    {1606, "Transition on surface"},
    {1607, "Allow 3D leads"},
};

// One text serves every id in its list, so a field and its companion control share a tip. The
// lists can also join separate fields: the sweep tip covers 1579 and 1581 for the lead in as well
// as 1585 and 1586 for the lead out.
const ToolTipSpec SURFACE_TOOL_TIPS[] = {
    {{1025, 1026},
     "The clearance height used at the start and end of the operation. This value is relative to the tool "
     "view "
     "if absolute is checked."},
    {{1028},
     "Enable to make the clearance height absolute. When this flag is disabled the value is relative to the "
     "highest point on the surface."},
    {{1023, 1024},
     "The retract height used for full retraction. This value is relative to the tool view if absolute is "
     "checked."},
    {{1027},
     "Enable to make the retract height absolute. When this flag is disabled the value is relative to the "
     "highest point on the surface."},
    {{1033, 1036},
     "The minimum distance between the cutter and the surface during rapid transitions. The distance is "
     "measured after the stock to leave has been applied hence you must pay special attention when using a "
     "negative stock to leave."},
    {{1031}, "Specifies that the tool may be retracted vertically within the safe distance."},
    {{1062},
     "This option controls the retraction movement from one pass to another. You can choose between the "
     "shortest path, minimum retraction, and full retraction."},
    {{1603}, "Enable to define the lead out parameters independently from the lead in parameters."},
    {{1604},
     "Enable to define that a movement which is perpendicular to the lead in arc should replace tangential "
     "extension of the arc."},
    {{1605},
     "Enable to define that a movement which is perpendicular to the lead out arc should replace tangential "
     "extension of the arc."},
    {{1571, 1572}, "The vertical lead radius."},
    {{1576, 1577}, "The vertical lead out radius."},
    {{1562, 1563}, "The horizontal lead radius."},
    {{1567, 1568}, "The horizontal lead out radius."},
    {{1579, 1581, 1585, 1586},
     "Sweep angle between the linear segment component of the lead in/out movement and the toolpath."},
    {{1588, 1589, 1590}, "The length of the linear segment component of the lead in movement."},
    {{1595, 1599, 1602}, "The length of the linear segment component of the lead out movement."},
    {{1637, 1638},
     "The length below which retracts are avoided. Lead-in/out moves are still generated below this length, "
     "but the tool is only lifted up slightly."},
    {{1630, 1632}, "Maximum allowed length for transitions between cutting passes."},
    {{1038, 1039}, "The lift height between passes without retraction."},
    {{1040, 1041},
     "The feedrate of the backwards motion, when the tool is slightly lifted up from the part as specified "
     "by "
     "the lift height."},
    {{1085}, "The ramping policy employed during contacting transitions from one pass to another."},
    {{1558, 1559}, "The ramping angle of contact transitions from one pass to another."},
    {{1607}, "Allows 3D leads for loop transitions."},
    {{1238}, "Selects predrilling. Pockets without predrilling positions are not machined."},
    {{1237}, "Selects plunging."},
    {{1236}, "Selects zig zag ramping."},
    {{1234}, "Selects smoothed profile ramping."},
    {{1235},
     "Selects helical ramping but fallbacks to profile ramping if there is not enough room for the helical "
     "ramp."},
    {{1220, 1221}, "The slope in degrees from a level to the level below."},
    {{1301, 1302}, "The clearance height above the stock to begin ramping."},
    {{1272, 1273, 1743, 1744}, "This value specifies the minimum profile diameter for which to ramp."},
    {{1596, 1598, 1600}, "This value specifies the maximum allowed helix diameter."},
};

// Percent control first, length control second. Every percent row of SURFACE_FIELDS has its pair
// here, 11 in all, and a new percent row with a matching length needs one too. The length id
// cannot be worked out from the percent id: 1570 goes with 1571, but 1595 goes with 1599 and 1622
// with 1621.
constexpr PercentPair SURFACE_PERCENT_PAIRS[] = {
    {1570, 1571}, {1575, 1576}, {1561, 1562}, {1566, 1567}, {1588, 1589}, {1595, 1599},
    {1597, 1272}, {1741, 1743}, {1596, 1598}, {1622, 1621}, {1626, 1625},
};

// Lead in control first, its lead out counterpart second: 1570, the vertical lead radius percent,
// stands beside 1575, the vertical lead out radius percent. The radii and the linear distance are
// listed by their percent controls only; the sweep has no percent and is listed by its own field,
// 1579 with 1585.
constexpr LeadMirror SURFACE_MIRRORS[] = {{1570, 1575}, {1561, 1566}, {1588, 1595}, {1579, 1585}};

// Works the layout out afresh on each call from the strategy and the ramping style parameter.
// Nothing is cached, so a rule run after the style has changed sees the new layout.
LinkingLayout layoutOf(const PageEngine& page) {
    return linkingLayout(page.strategy(), page.integer(P::LINKING_RAMPING_STYLE));
}
// Reads the parameter and not the check box. Control 1603 is bound to this parameter in
// SURFACE_CHECKS, so the answer changes once the box's state has been stored.
bool explicitLeadOut(const PageEngine& page) { return page.flag(P::LINKING_LEAD_OUT_ENABLED); }
// Transitions on the surface and their angle belong to straight and curved contact ramps.
bool contactRampOnSurface(const PageEngine& page) {
    // The rules use this test for 1606 and its negation for 1607, so one of the two is enabled
    // whatever the policy. With policy 1, 1606 is enabled and 1607 is not; with policy 2, or any
    // value other than 0 and 1, it is the other way round.
    const int32_t policy = page.integer(P::LINKING_CONTACT_RAMP_POLICY);
    return policy == 0 || policy == 1;
}

// Each row applies one predicate to a list of controls, either to enable or to show them. The two
// effects are separate: 1576 is shown when the layout has leads, yet enabled only with an explicit
// lead out. Captions 1183, 1649 and 1650 carry the same text and are compared with one layout
// value, so no more than one of them is shown. The leads test fills two rows with the same
// predicate, and a change to that condition must be made in both.
const RuleSpec SURFACE_RULES[] = {
    {RuleSpec::ENABLE, {1605, 1575, 1576, 1595, 1599}, explicitLeadOut},
    {RuleSpec::ENABLE,
     {1566, 1567, 1585},
     [](const PageEngine& page) {
         // The horizontal lead out needs both conditions. With the flag set but a layout that has
         // no explicit horizontal lead out, 1566, 1567 and 1585 stay disabled while the vertical
         // and linear lead out controls of the row above are enabled.
         return explicitLeadOut(page) && layoutOf(page).explicitHorizontalLeadOut;
     }},
    {RuleSpec::ENABLE, {1606}, contactRampOnSurface},
    {RuleSpec::ENABLE,
     {1558},
     [](const PageEngine& page) { return contactRampOnSurface(page) && editable(page); }},
    {RuleSpec::ENABLE, {1607}, [](const PageEngine& page) { return !contactRampOnSurface(page); }},
    {RuleSpec::ENABLE,
     {1238, 1236, 1234},
     [](const PageEngine& page) { return !layoutOf(page).onlyPlungeAndHelix; }},
    {RuleSpec::ENABLE, {1038, 1040, 1637}, editable},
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

// Serves as the condition of the strategy reset below, which must name both adaptive types to
// cover the 2D variant as well.
bool adaptive(Strategy::Type strategy) {
    return strategy == Strategy::ADAPTIVE_CLEARING || strategy == Strategy::ADAPTIVE_CLEARING_2D;
}
// Concerns control 1630, the maximum transition length, and applies only where the predicate
// accepts the strategy.
const StrategyReset SURFACE_RESETS[] = {{1630, adaptive, {2, 50}}};

// Namespace-scope objects in one source are initialised from top to bottom, so the tables are
// ready before this spec, and the spec before the registration at the end. The id 1603 is repeated
// here as explicitLeadOut, beside the mirrors that pair lead in with lead out controls, and must
// stay the same as in SURFACE_CHECKS.
const LinkingSpec SURFACE_PAGE{
    .page =
        {
            .pageClass = PageClass::SURFACE,
            .templateName = SurfacePropertyPage::TEMPLATE_NAME,
            .fields = SURFACE_FIELDS,
            .checks = SURFACE_CHECKS,
            .radioGroups = SURFACE_RADIOS,
            .combos = SURFACE_COMBOS,
            .texts = SURFACE_TEXTS,
            .toolTips = SURFACE_TOOL_TIPS,
            .percentPairs = SURFACE_PERCENT_PAIRS,
            .rules = SURFACE_RULES,
        },
    .strategyResets = SURFACE_RESETS,
    .valueCombos = SURFACE_VALUE_COMBOS,
    .pictures = SURFACE_PICTURES,
    .explicitLeadOut = 1603,
    .mirrors = SURFACE_MIRRORS,
};

}  // namespace
}  // namespace surfacepage

// The class adds no behaviour in its constructor; the spec is what makes a LinkingPage this page,
// and every instance is given the same constant object.
SurfacePropertyPage::SurfacePropertyPage() : LinkingPage(surfacepage::SURFACE_PAGE) {}

// Gives other sources access to the spec, which has internal linkage here. The reference stays
// valid for the life of the program, but a static initialiser in another source may run before the
// spec is filled.
const LinkingSpec& surfacePageSpec() { return surfacepage::SURFACE_PAGE; }

namespace surfacepage {
namespace {

// The sheet makes the general linking page through this.
const bool registered = registerPage<SurfacePropertyPage>(PageClass::SURFACE);

}  // namespace
}  // namespace surfacepage
