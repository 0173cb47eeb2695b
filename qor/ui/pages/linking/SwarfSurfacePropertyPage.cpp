/*
 * Describes the swarf linking page as constant tables and leaves all behaviour to LinkingPage. The
 * tables are gathered into one LinkingSpec, which the constructor hands to the base and
 * swarfSurfacePageSpec() returns, so both work from the same object. Control numbers tie the
 * tables together: a number in a percent pair or a mirror is that of a control in the field table.
 * The static at the end registers the class under its page class.
 */
#include "qor/ui/pages/linking/SwarfSurfacePropertyPage.h"

#include "qor/ui/pages/tables/LinkingRows.h"

// The page's tables keep names of their own: sources compile in batches.
namespace swarfsurfacepage {
namespace {

using namespace linkingrows;

// Each lead radius and linear distance has two entries, a percentage and a length, stored in
// parameters of their own; SWARF_PERCENT_PAIRS joins their controls.
const FieldSpec SWARF_FIELDS[] = {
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
    percent(1588, P::LINKING_LINEAR_LEAD_DISTANCE_PERCENT, 24, 0),
    length(1589, 1590, P::LINKING_LINEAR_LEAD_DISTANCE),
    percent(1595, P::LINKING_LINEAR_LEAD_OUT_DISTANCE_PERCENT, 25, 0),
    length(1599, 1602, P::LINKING_LINEAR_LEAD_OUT_DISTANCE),
    sweep(1579, 1581, P::LINKING_HORIZONTAL_LEAD_SWEEP, 26, 90),
    sweep(1585, 1586, P::LINKING_HORIZONTAL_LEAD_OUT_SWEEP, 27, 90),
    maximumTransition(),
    keepToolDown(),
};

const CheckSpec SWARF_CHECKS[] = {
    {.control = 1028, .parameter = P::LINKING_CLEARANCE_HEIGHT_ABSOLUTE},
    {.control = 1027, .parameter = P::LINKING_RETRACT_HEIGHT_ABSOLUTE},
    {.control = 1031, .parameter = P::LINKING_ALLOW_RAPID_RETRACT_ENABLED},
    {.control = 1603, .parameter = P::LINKING_LEAD_OUT_ENABLED},
    {.control = 1604, .parameter = P::LINKING_PERPENDICULAR_LEAD_IN_ENABLED},
    {.control = 1605, .parameter = P::LINKING_PERPENDICULAR_LEAD_OUT_ENABLED},
};

const ComboSpec SWARF_COMBOS[] = {retractionPolicy()};

// A stored policy the list lacks (a curve) shows, and is stored, as none.
const ValueComboSpec SWARF_VALUE_COMBOS[] = {
    {.control = 1085,
     .parameter = P::LINKING_CONTACT_RAMP_POLICY,
     .items = contactRampWithoutCurve,
     .missing = MissingValue::SELECT_FALLBACK,
     .fallback = 3,
     .picture = 1247,
     .bitmaps = CONTACT_RAMP_BITMAPS},
};

// Percentage control first, length control second. The numbers are not always neighbours: 1595
// goes with 1599.
constexpr PercentPair SWARF_PERCENT_PAIRS[] = {{1570, 1571}, {1575, 1576}, {1561, 1562},
                                               {1566, 1567}, {1588, 1589}, {1595, 1599}};

// Lead-in control first, its lead-out counterpart second. Radii and distances are listed by their
// percentage control, the sweep by its only one.
constexpr LeadMirror SWARF_MIRRORS[] = {{1570, 1575}, {1561, 1566}, {1588, 1595}, {1579, 1585}};

// The first rule ties the lead-out controls to the stored lead-out flag. Check 1603, which sets
// that flag, is left out, since it could not be switched on again once it had disabled itself.
const RuleSpec SWARF_RULES[] = {
    {RuleSpec::ENABLE,
     {1605, 1575, 1576, 1566, 1567, 1595, 1599, 1585},
     [](const PageEngine& page) { return page.flag(P::LINKING_LEAD_OUT_ENABLED); }},
    // A read-only sheet disables these besides making them read-only.
    {.effect = RuleSpec::ENABLE,
     .controls = {1561, 1562, 1579, 1637},
     .when = alwaysEnabled,
     .lockedDisables = true},
};

const LinkingSpec SWARF_PAGE{
    .page =
        {
            .pageClass = PageClass::SWARF_SURFACE,
            .templateName = SwarfSurfacePropertyPage::TEMPLATE_NAME,
            .fields = SWARF_FIELDS,
            .checks = SWARF_CHECKS,
            .combos = SWARF_COMBOS,
            .percentPairs = SWARF_PERCENT_PAIRS,
            .rules = SWARF_RULES,
        },
    .sharedTexts = linkingTexts(),
    .sharedToolTips = linkingToolTips(),
    .valueCombos = SWARF_VALUE_COMBOS,
    .explicitLeadOut = 1603,
    .mirrors = SWARF_MIRRORS,
};

}  // namespace
}  // namespace swarfsurfacepage

SwarfSurfacePropertyPage::SwarfSurfacePropertyPage() : LinkingPage(swarfsurfacepage::SWARF_PAGE) {}

const LinkingSpec& swarfSurfacePageSpec() { return swarfsurfacepage::SWARF_PAGE; }

namespace swarfsurfacepage {
namespace {

// Stands below the tables because definitions within one source are initialised in order, so the
// page is registered after its spec exists.
const bool registered = registerPage<SwarfSurfacePropertyPage>(PageClass::SWARF_SURFACE);

}  // namespace
}  // namespace swarfsurfacepage
