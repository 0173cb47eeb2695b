/*
 * Describes the radial page as constant tables and leaves the work to the shared StrategyPage.
 * Fields, checks and combos tie dialog control numbers to parameters, texts and tooltips name the
 * same numbers, and rules read parameters through PageEngine to enable or hide controls. PAGE
 * gathers the tables, and both the registration and the constructor receive that one object.
 * Control numbers are what link the tables, so a number changed in one has to change in the others
 * too.
 */
#include "qor/ui/pages/strategy/RadialPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace radialpage {
namespace {

using P = ParameterID;

const FieldSpec FIELDS[] = {
    toleranceField(254),
    {.control = 1050, .spin = 1079, .parameter = P::ANGLE_RANGE_FROM, .range = ANGLES, .pickTarget = 258},
    {.control = 1051,
     .spin = 1085,
     .parameter = P::ANGLE_RANGE_TO,
     .range = ANGLES,
     .pickTarget = 259,
     .reset = {360, 360}},
    lengthField(1052, 1086, P::RADIUS_RANGE_INNER, 260),
    lengthField(1053, 1087, P::RADIUS_RANGE_OUTER, 261, {4, 100}),
    lengthField(1752, 1753, P::STEP_ALONG_LENGTH),
    stockField(255),
    axialStockField(256),
    checkStockField(),
    axialCheckStockField(),
    stepoverField(257),
    lengthField(1637, 1638, P::FINISHING_STEPDOWN),
    {.control = 1056,
     .spin = 1076,
     .parameter = P::FINISHING_NUMBER_OF_STEPS,
     .kind = FieldKind::INTEGER,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS},
    lengthField(1261, 1263, P::SHALLOW_OVERLAP),
    lengthField(1662, 1663, P::SHALLOW_ANGLE),
    slopeFromField(262),
    slopeToField(263),
    lengthField(1779, 1778, P::EXTEND_TOOLPATH_DISTANCE),
};

// USE_OUTER_RADIUS also drives the rule for field 1053, and the two axial switches are the first
// members of STOCK_PAIRS. Control 1748 means the 3D extension here but center passes on the
// scallop page, so numbers hold for one page only.
const CheckSpec CHECKS[] = {
    {.control = 1755, .parameter = P::ALLOW_UNDERCUT},
    {.control = 1750, .parameter = P::INSIDE_OUT},
    {.control = 1014, .parameter = P::OPTIMIZE_CUT_ORDER},
    {.control = 1684, .parameter = P::USE_OUTER_RADIUS},
    AXIAL_STOCK_SWITCH,
    AXIAL_CHECK_STOCK_SWITCH,
    {.control = 1078, .parameter = P::TOOL_CONTACT_CONDITIONS_CONTACT_ONLY},
    {.control = 1748, .parameter = P::EXTEND_TOOLPATH_3D},
};

// The combo gives no values for these items, so their position is what tells them apart; add or
// move one only together with the bitmaps.
const Message DIRECTIONS[] = {"One way", "Other way", "Both ways", "Down milling", "Up milling"};
// Runs parallel to DIRECTIONS: the fourth item, "Down milling", goes with 1020.
constexpr int32_t DIRECTION_BITMAPS[] = {1017, 1018, 1019, 1020, 1021};

// Both parameter slots name DIRECTION, so reading either one reaches the same setting.
const ComboSpec COMBOS[] = {
    {.control = 1034,
     .items = DIRECTIONS,
     .parameters = {P::DIRECTION, P::DIRECTION},
     .picture = 1123,
     .bitmaps = DIRECTION_BITMAPS},
};

// In the order the page sets them.
const TextSpec TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1176, "Ste&pover"},
    {1163, "&Stock to leave"},
    {1347, "Axial stoc&k to leave"},
    {1732, "Stock to leave on check"},
    {1733, "Axial stock to leave on check"},
    {1636, "Stepdown"},
    {1182, "Number of steps"},
    {1177, "Ang&le from (deg)"},
    {1179, "Angl&e to (deg)"},
    {1181, "&Inner radius"},
    {1180, "Outer ra&dius"},
    {1174, "Confine slope"},
    {1168, "&From slope angle (deg)"},
    {1169, "To slope an&gle (deg)"},
    {1078, "Contact onl&y"},
    {1755, "Allow undercut"},
    {1014, "Optimize cut order"},
    {1754, "Step along"},
    {1184, "Step along length"},
    {1750, "Inside out"},
    {1109, "Direction"},
    {1661, "Up / Down mill"},
    {1660, "Shallow angle"},
    {1262, "Overlap"},
};

// Only tips worded for this page stand here; the common ones come through sharedToolTips. An entry
// names a field and its spin together so both show one text. Neighbouring literals join into a
// single string, so the space at the end of a piece must stay or two words run together.
const ToolTipSpec TOOL_TIPS[] = {
    {{1046, 1071}, "The sideways step value at the outer radius."},
    {{1637, 1638}, "Stepdown is used to calculate offset value between cuts if several steps are used."},
    {{1056, 1076}, "The number of steps used in toolpath if material should be removed in several cuts."},
    {{1050, 1079},
     "The Radial toolpath can be limited to a circle sector. With the start angle you specify the first "
     "angle "
     "at which a radial pass will be carried out."},
    {{1051, 1085},
     "The Radial toolpath can be limited to a circle sector. With the end angle you specify the last angle "
     "at "
     "which a radial pass will be carried out."},
    {{1052, 1086},
     "The Radial strategy naturally restricts the toolpath to the area between an inner and an outer circle "
     "or "
     "arc. The inner radius specifies the radius of the inner limiting circle."},
    {{1053, 1087},
     "The Radial strategy naturally restricts the toolpath to the area between an inner and an outer circle "
     "or "
     "arc. The outer radius specifies the radius of the outer limiting circle. If Outer radius is not "
     "provided "
     "by user, Lumaro will calculate the outer radius automatically."},
    {{1078},
     "Enable this option to create only toolpath fragments for which the cutter is in contact with "
     "surfaces."},
    {{1752, 1753},
     "Allows you to split the toolpath into several bands to avoid small stepover near the inner radius."},
    {{1750}, "Enables inside out direction for steps along."},
};

// The lower bound comes first: inner before outer radius, slope from before slope to. The sector's
// angles 1050 and 1051 are not listed, so no order is declared between them.
constexpr OrderedPair ORDERED_PAIRS[] = {{1052, 1053}, {1047, 1048}};

// Conditions look at parameters, not at controls: with USE_OUTER_RADIUS off, 1053 is disabled. The
// shallow angle and overlap follow the direction through upDownMilling, which takes the parameter
// to test as its template argument.
const RuleSpec RULES[] = {
    {RuleSpec::ENABLE, {1053}, [](const PageEngine& page) { return page.flag(P::USE_OUTER_RADIUS); }},
    {RuleSpec::ENABLE, {1662, 1261}, upDownMilling<P::DIRECTION>},
    // Contact only is kept as stored and never offered.
    {RuleSpec::SHOW, {1078}, [](const PageEngine&) { return false; }},
};

// Must stay above the registration, since objects in one source file are initialised from top to
// bottom. The number in toleranceField has to match the control set by the toleranceField helper.
// No base is named, so the page gets the default one with the depth block, unlike the swarf page.
const PageSpec PAGE{
    .pageClass = PageClass::RADIAL,
    .templateName = RadialPropertyPage::TEMPLATE_NAME,
    .fields = FIELDS,
    .checks = CHECKS,
    .combos = COMBOS,
    .texts = TEXTS,
    .toolTips = TOOL_TIPS,
    .sharedToolTips = {toleranceToolTips(), stockToolTips(), checkStockToolTips(), slopeToolTips(),
                       upDownToolTips(), undercutAndOrderToolTips(), extendToolTips()},
    .axialStock = STOCK_PAIRS,
    .orderedPairs = ORDERED_PAIRS,
    .toleranceField = 1044,
    .rules = RULES,
};

// The sheet makes the page through this.
const StrategyPageRegistration<RadialPropertyPage> registered(PAGE);

}  // namespace
}  // namespace radialpage

// Adds no behaviour of its own; what sets this page apart is in PAGE.
RadialPropertyPage::RadialPropertyPage() : StrategyPage(radialpage::PAGE) {}

// PAGE has internal linkage, so other sources reach it through this function. The reference stays
// valid until the program ends, but don't use it from another file's static initialiser, where
// PAGE may not be built yet.
const PageSpec& radialPageSpec() { return radialpage::PAGE; }
