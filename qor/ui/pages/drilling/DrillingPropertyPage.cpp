#include "qor/ui/pages/drilling/DrillingPropertyPage.h"

#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/pages/engine/StrategyPages.h"

// The page's tables keep names of their own: sources compile in batches.
namespace drillingpage {
namespace {

using P = ParameterID;

// In the order the page loads them.
const FieldSpec DRILLING_FIELDS[] = {
    lengthField(1044, 1068, P::TOLERANCE, 38, {0.0004, 0.01}),
    lengthField(1530, 1531, P::BREAKTHROUGH, 45),
    // With the diameter taken from the tool the window is an offset from
    // the tool's diameter, so its lower end may be negative.
    {.control = 1684,
     .spin = 1686,
     .parameter = P::MINIMUM_HOLE_DIAMETER,
     .range = OFFSETS,
     .pickTarget = 39,
     .reset = {-0.002, -0.05}},
    lengthField(1691, 1692, P::MAXIMUM_HOLE_DIAMETER, 40, {0.002, 0.05}),
    lengthField(1694, 1695, P::CHAMFER_WIDTH, 41),
    lengthField(1688, 1689, P::MINIMUM_HOLE_DEPTH, 42, {0.04, 1.0}),
    {.control = 1555, .spin = 1556, .parameter = P::BOTTOM, .range = OFFSETS, .pickTarget = 44},
    {.control = 1527,
     .spin = 1528,
     .parameter = P::TOP,
     .range = OFFSETS,
     .pickTarget = 43,
     .reset = {0.08, 2.0}},
    // The angle is read only by the five-axis operation; nothing is picked into it.
    {.control = 1639, .spin = 1640, .parameter = P::MAXIMUM_ANGLE, .range = OFFSETS},
};

const CheckSpec DRILLING_CHECKS[] = {
    {.control = 1232, .parameter = P::ADD_TIP_TO_DEPTH},
    {.control = 1234, .parameter = P::TOP_3D},
    {.control = 1226, .parameter = P::HOLE_DIAMETER_FROM_TOOL},
    {.control = 1744, .parameter = P::GOUGE_CHECK_TOOL_DIAMETER},
    {.control = 1233, .parameter = P::GOUGE_CHECK_TOOL_TIP},
    {.control = 1229, .parameter = P::BOTTOM_FROM_TOP},
    {.control = 1227, .parameter = P::TOP_FROM_BOTTOM},
    {.control = 1228, .parameter = P::TOP_ABSOLUTE},
    {.control = 1230, .parameter = P::BOTTOM_ABSOLUTE},
    {.control = 1235, .parameter = P::FIVE_AXIS},
};

// In the order the page sets them.
const TextSpec DRILLING_TEXTS[] = {
    {1160, "Basic"},
    {1161, "&Tolerance"},
    {1163, "&Hole finder"},
    {1685, "Minimum"},
    {1690, "Maximum"},
    {1162, "Depths"},
    {1526, "Top"},
    {1554, "Bottom"},
    {1529, "Breakthrough"},
    {1229, "Calculate from top"},
    {1227, "Calculate from bottom"},
    {1228, "Absolute"},
    {1230, "Absolute"},
    {1232, "Add tip to depth"},
    {1164, "Tool gouge check"},
    {1226, "Diameter from tool"},
    {1234, "3D Top"},
    {1744, "Diameter"},
    {1233, "Tip"},
    {1693, "Chamfer width"},
    {1687, "Minimum hole depth"},
};

const ToolTipSpec DRILLING_TOOL_TIPS[] = {
    {{1684, 1686}, "The minimum diameter required to detect a hole."},
    {{1691, 1692}, "The maximum diameter required to detect a hole."},
    {{1694, 1695}, "Width of chamfers to detect on top of holes."},
    {{1688, 1689}, "The minimum depth required to detect a hole."},
    {{1226},
     "Find holes of sizes relative to tool diameter. Minimum and Maximum parameters will be relative to the "
     "tool "
     "diameter."},
    {{1234}, "Specifies that only 3D top of holes should be drilled."},
    {{1527, 1528}, "Incremental height from top of hole. Absolute height if absolute check is enabled."},
    {{1555, 1556}, "Incremental height from bottom of hole. Absolute height if absolute check is enabled."},
    {{1530, 1531}, "Additional breakthrough depth for all holes."},
    {{1228}, "Use absolute top value when drilling holes."},
    {{1230}, "Use absolute bottom value when drilling holes."},
    {{1227}, "Calculate top of holes incrementally from the bottom."},
    {{1229}, "Calculate bottom of holes incrementally from the top."},
    {{1232}, "Add the tip of the tool to depth of all holes."},
    {{1233}, "Final toolpath is gouge checked if enabled."},
    {{1744}, "Final toolpath is gouge checked using tool without tip if enabled."},
};

// A height is measured one way at a time: a mode's box is offered while the
// other mode of that height is off. A box that is on stays offered, so a
// set with both modes of a height on can still be mended.
template <ParameterID own, ParameterID partner>
bool modeOffered(const PageEngine& page) {
    return page.flag(own) || !page.flag(partner);
}

const RuleSpec DRILLING_RULES[] = {
    {RuleSpec::ENABLE, {1229}, modeOffered<P::BOTTOM_FROM_TOP, P::BOTTOM_ABSOLUTE>},
    {RuleSpec::ENABLE, {1230}, modeOffered<P::BOTTOM_ABSOLUTE, P::BOTTOM_FROM_TOP>},
    {RuleSpec::ENABLE, {1227}, modeOffered<P::TOP_FROM_BOTTOM, P::TOP_ABSOLUTE>},
    {RuleSpec::ENABLE, {1228}, modeOffered<P::TOP_ABSOLUTE, P::TOP_FROM_BOTTOM>},
};

const PageSpec DRILLING_PAGE{
    .pageClass = PageClass::DRILLING,
    .templateName = DrillingPropertyPage::TEMPLATE_NAME,
    .fields = DRILLING_FIELDS,
    .checks = DRILLING_CHECKS,
    .texts = DRILLING_TEXTS,
    .toolTips = DRILLING_TOOL_TIPS,
    .sharedToolTips = {toleranceToolTips()},
    .toleranceField = 1044,
    .rules = DRILLING_RULES,
};

}  // namespace
}  // namespace drillingpage

DrillingPropertyPage::DrillingPropertyPage() : StrategyPage(drillingpage::DRILLING_PAGE) {}

const PageSpec& drillingPageSpec() { return drillingpage::DRILLING_PAGE; }

namespace drillingpage {
namespace {

// The sheet makes the drilling page through this.
const bool registered = [] {
    registerStrategyPage<DrillingPropertyPage>(DRILLING_PAGE);
    return true;
}();

}  // namespace
}  // namespace drillingpage
