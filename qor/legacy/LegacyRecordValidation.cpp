// LegacyParameterRecord::validate: the first of a fixed sequence of checks that
// fails, with its translated text; lengths in the record's unit, angles in
// degrees. Conditions are written as the comparisons are made, so that a NaN
// fails "not (a > b)" but passes "a < b".

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/ReportOnce.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordChecks.h"

namespace {

// Judges the settings of a legacy record and hands back either a valid result or the text of a
// single failure. Each strategy block has a check function that fills a Sequence of its own, and
// validate joins these results in a Sequence with then, so the first failure in calling order is
// the one kept. The tool and the linking settings come first, because strategy cases divide by the
// cutter diameter. The common checks come last and use the stock to leave that the switch took
// from the active block. The order of the checks thus decides which text a record with several
// faults gets.
const Message TAPER_RANGE = "Taper angle must be in the range from 0 to 180 degrees.";
const Message DIAMETER_POSITIVE = "Cutter diameter must be greater than 0.";
const Message FLUTE_POSITIVE = "The flute length must be greater than 0.";
const Message SHOULDER_BELOW_FLUTE = "The shoulder length must be greater than or equal to the flute length.";
const Message BODY_BELOW_SHOULDER = "The body length must be greater than or equal to the shoulder length.";
const Message ARBOR_NEGATIVE = "The arbor diameter must be greater than or equal to 0.";
const Message CORNER_NEGATIVE = "The corner radius must be greater than or equal to 0.";
// A text with %1 has to go through the form of fail that takes a limit, since only that form hands
// format a value to put there.
const Message CORNER_ABOVE = "The corner radius must be less than or equal to %1.";

const Message OPTIMAL_LOAD_75 = "The optimal load must be less than or equal to 75%%.";
const Message GLOBAL_FILTER_ABOVE = "The global filter tolerance must be less than or equal to %1.";
const Message TAPERED_TOP =
    "The top of stock must be set to 0 relative to the contour plane when using tapered walls.";
const Message RETRACT_ABOVE_TOP = "The retract height must be greater than top of stock.";
const Message WALL_TAPER = "The wall taper angle must be identical to the tool taper angle %1deg.";
const Message MINIMUM_ABOVE_RADIUS = "The minimum stepover must not exceed the cutter radius.";
// Used for the stepover limits of the 2D pocket; checkClearingClass has its own text for the same
// relation, MINIMUM_ABOVE_MAXIMUM_STEPOVER.
const Message MINIMUM_ABOVE_MAXIMUM = "The minimum stepover must not exceed the maximum stepover.";
const Message FINISHING_ABOVE_ROUGHING =
    "The maximum finishing stepover must not exceed the maximum roughing stepover.";
const Message TAPERED_TOP_UNROUNDED =
    "The top of stock must be set to 0 relative to the contour plane when using tapered walls and rounded "
    "walls "
    "disabled.";

const Message HOLDER_CLEARANCE = "The holder clearance must be greater than or equal to 0.";
const Message EFFECTIVE_STOCK_SMALL = "The effective stock to leave is too small for the specified tool.";
const Message EFFECTIVE_STOCK = "The effective stock to leave must be greater than or equal to %1.";
// With a separate vertical stock, the strategy's stock is judged as radial and the vertical one as
// axial, each with its own text. Without it, one value serves for both and STOCK is used.
const Message RADIAL_STOCK = "The radial stock to leave must be greater than or equal to %1.";
const Message AXIAL_STOCK = "The axial stock to leave must be greater than or equal to %1.";
const Message STOCK = "The stock to leave must be greater than or equal to %1.";
const Message STL_FILE = "The stereolithography file must be specified.";
const Message TOLERANCE_RATIO = "The geometry tolerance ratio must be greater than 0%% and less than 100%%.";
const Message ARC_RADII =
    "The arc minimum radius must be greater than or equal to 0 and less than or equal to the maximum arc "
    "radius.";
const Message ARC_CHORD = "The minimum arc chord length must be greater than or equal to 0.";
const Message ARC_TOLERANCE = "The arc linearization tolerance must be greater than 0.";
const Message GLOBAL_FILTER_POSITIVE = "The global filter tolerance must be greater than 0.";

// Depth is named from the top down: the minimum is the higher Z and the maximum the lower one, so
// a minimum of 0 with a maximum of -20 is a proper pair.
const Message DEPTH_LIMIT =
    "The minimum depth (highest Z-level) must be greater than or equal to the maximum depth (lowest "
    "Z-level).";
const Message SLOPE_RANGE = "The slope from must be less than or equal to the slope to.";
const Message STEPDOWN_POSITIVE = "The stepdown must be greater than 0.";
const Message CORNER_DEVIATION = "The corner deviation must be greater than or equal to 0.";
const Message MINIMUM_CORNER_RADIUS = "The minimum corner radius must be greater than or equal to 0.";
const Message MINIMUM_STEPOVER_POSITIVE = "The minimum stepover must be greater than 0.";
const Message MAXIMUM_STEPOVER_POSITIVE = "The maximum stepover must be greater than 0.";
const Message MINIMUM_ABOVE_MAXIMUM_STEPOVER =
    "The minimum stepover must be less than or equal to the maximum stepover.";
const Message MAXIMUM_ABOVE_TWICE =
    "The maximum stepover must be less than or equal to twice the minimum stepover.";
const Message PREVIOUS_DIAMETER = "The cutter diameter of the previous tool must be greater than 0.";
const Message PREVIOUS_CORNER = "The corner radius must not exceed the cutter radius for the previous tool.";
const Message REST_MODEL = "The rest material model must be specified.";
const Message REST_OFFSET = "The rest material adjustment offset must be greater than or equal to 0.";
const Message RAMP_ANGLE_2D = "The maximum ramp angle must be greater than 0 and less than 90 degrees.";
const Message RAMP_CLEARANCE = "The ramp clearance must be greater than 0.";
const Message HORIZONTAL_ARC =
    "The horizontal lead in and out arc radius must be greater than or equal to 0.";
const Message HORIZONTAL_OUT = "The horizontal lead out radius must be greater than or equal to 0.";
const Message VERTICAL_ARC = "The vertical lead in and out arc radius must be greater than or equal to 0.";
const Message PROFILE_DIAMETER = "The minimum profile diameter must be greater than or equal to 0.";
const Message TRANSITION_DISTANCE = "The maximum transition distance must be greater than or equal to 0.";
const Message FEED_HEIGHT = "The feed height must be greater than 0.";

const Message TOLERANCE_POSITIVE = "The tolerance must be greater than 0.";
const Message STEPOVER_POSITIVE = "The stepover must be greater than 0.";
const Message SHALLOW_STEPDOWN =
    "The minimum stepdown must be greater than 0 and less than or equal to the maximum stepdown.";
const Message RAMPING_ANGLE =
    "The ramping angle must be greater than or equal to 0 and less than or equal to 90 degrees.";
const Message RAMPING_DIAMETER = "The minimum ramping profile diameter must be greater than 0.";
const Message BITANGENT = "The bitangent angle must be greater than 0.";
const Message INNER_RADIUS = "The inner radius must be greater than or equal to 0.";
const Message OUTER_RADIUS = "The outer radius must be greater than the inner radius.";
const Message OPTIMAL_LOAD = "The optimal load must be greater than 0.";
const Message MINIMUM_CUTTING_RADIUS = "The minimum cutting radius must be greater than or equal to 0.";
const Message MAXIMUM_STEPDOWN = "The maximum stepdown must be greater than 0.";

ValidationResult failed(const Message& message) {
    // Through format, so that "%%" shows as one "%".
    return ValidationResult{false, format(getMessageText(message))};
}
// The limit goes into the text as the caller computed it, in the unit of the value judged; nothing
// is converted here.
ValidationResult failed(const Message& message, double limit) {
    return ValidationResult{false, format(getMessageText(message), limit)};
}
// The state each Sequence starts from: one with no failing check returns a copy of this.
const ValidationResult kValid = makeValidResult();

// Runs checks in order and keeps the first failure.
class Sequence {
public:
    // Fails with `message` when `condition` holds.
    Sequence& fail(bool condition, const Message& message) {
        // Once a failure is stored, later conditions are ignored and their texts are not built.
        // The condition itself is an argument and so has been computed before the call, which
        // means that it must be harmless to evaluate even after an earlier failure.
        if (result_.valid && condition) {
            result_ = failed(message);
        }
        return *this;
    }
    Sequence& fail(bool condition, const Message& message, double limit) {
        if (result_.valid && condition) {
            result_ = failed(message, limit);
        }
        return *this;
    }
    // Takes over the outcome of a nested group of checks. The group has already run in full when
    // this is called; its failure counts only if nothing failed before it, which keeps the order
    // across groups the same as within one.
    Sequence& then(const ValidationResult& result) {
        if (result_.valid && !result.valid) {
            result_ = result;
        }
        return *this;
    }
    // Lets a caller stop between groups, before work that relies on values the earlier checks have
    // established.
    bool valid() const { return result_.valid; }
    ValidationResult result() const { return result_; }

private:
    ValidationResult result_ = kValid;
};

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Mode 0 switches the limit off, and the two depths may then hold anything. Equal depths pass.
ValidationResult checkDepthLimit(const LegacyDepthLimit& d) {
    return Sequence().fail(d.mode != 0 && d.maximum > d.minimum, DEPTH_LIMIT).result();
}

// Equal slopes pass, so a range may shrink to one angle; from 30 to 20 fails.
ValidationResult checkSlopeRange(const LegacyContactConditions& c) {
    return Sequence().fail(c.slopeFrom > c.slopeTo, SLOPE_RANGE).result();
}

// Serves the blocks that have a stepdown, a corner deviation and a cutting radius: contour, pocket
// and horizontal clearing. Zero is allowed for the last two but not for the stepdown, whose
// negated comparison also turns down a NaN.
template <class Block>
ValidationResult checkContourClass(const Block& b) {
    return Sequence()
        .fail(!(b.stepdown > 0), STEPDOWN_POSITIVE)
        .fail(b.cornerDeviation < 0, CORNER_DEVIATION)
        .fail(b.cuttingRadius < 0, MINIMUM_CORNER_RADIUS)
        .result();
}

// The range counts only while legacyBool49 is set. Both ends must be positive before they are
// compared, and the maximum may reach twice the minimum: 2 with 4 passes, 2 with 4.1 fails.
ValidationResult checkClearingClass(const LegacyStepoverRange& s) {
    Sequence checks;
    if (s.legacyBool49) {
        checks.fail(!(s.minimumStepover > 0), MINIMUM_STEPOVER_POSITIVE)
            .fail(!(s.maximumStepover > 0), MAXIMUM_STEPOVER_POSITIVE)
            .fail(s.minimumStepover > s.maximumStepover, MINIMUM_ABOVE_MAXIMUM_STEPOVER)
            .fail(s.maximumStepover > 2 * s.minimumStepover, MAXIMUM_ABOVE_TWICE);
    }
    return checks.result();
}

// The previous tool's dimensions are judged whatever the source is, unlike in
// checkRestMaterialInline; only the model file depends on it. A corner radius of 5 on a diameter
// of 10 passes, being exactly the cutter radius, while 5.1 fails.
ValidationResult checkRestMaterial(const LegacyRestMaterialSettings& r) {
    return Sequence()
        .fail(!(r.toolCutterDiameter > 0), PREVIOUS_DIAMETER)
        .fail(2 * r.toolCornerRadius > r.toolCutterDiameter, PREVIOUS_CORNER)
        .fail(r.source == 2 && r.modelUrl.empty(), REST_MODEL)
        .result();
}

// The pocket's and the adaptive clearing's own settings, judged by source.
ValidationResult checkRestMaterialInline(const LegacyRestMaterialSettings& r) {
    // Only the values that the chosen source uses are judged: the model for 2, the previous tool
    // and the offset for 3. With another source the settings pass unread, so leftover values do no
    // harm.
    Sequence checks;
    if (r.source == 2) {
        checks.fail(r.modelUrl.empty(), REST_MODEL);
    } else if (r.source == 3) {
        checks.fail(!(r.toolCutterDiameter > 0), PREVIOUS_DIAMETER)
            .fail(2 * r.toolCornerRadius > r.toolCutterDiameter, PREVIOUS_CORNER)
            .fail(r.adjustment < 0, REST_OFFSET);
    }
    return checks.result();
}

// Both ends of the angle range are excluded, and a NaN fails either check because the comparisons
// are negated.
ValidationResult checkRamp2D(double angle, double clearance) {
    return Sequence()
        .fail(!(angle > 0 && angle < 90), RAMP_ANGLE_2D)
        .fail(!(clearance > 0), RAMP_CLEARANCE)
        .result();
}

// The lead out radius matters only when it is set separately; otherwise a negative value left in
// it is ignored.
ValidationResult checkHorizontalLeads(const LegacyHorizontalClearingBlock& b) {
    return Sequence()
        .fail(b.leadArcRadius < 0, HORIZONTAL_ARC)
        .fail(b.separateLeadOut && b.leadOutRadius < 0, HORIZONTAL_OUT)
        .result();
}

// The profile diameter and the contact distance are each judged only while their own switch is on,
// so a disabled one may hold a leftover value.
ValidationResult checkLinking(const LegacyLinkingSettings& l) {
    return Sequence()
        .fail(l.verticalLeadRadius < 0, VERTICAL_ARC)
        .fail(l.minimumProfileDiameterEnabled && l.minimumProfileDiameter < 0, PROFILE_DIAMETER)
        .fail(l.keepContactEnabled && l.keepContactDistance < 0, TRANSITION_DISTANCE)
        .fail(l.safeDistance < 0, FEED_HEIGHT)
        .result();
}

// When the rest material comes from a tool, the stock may go below zero by
// no more than that tool's corner radius.
Sequence& stockRule(Sequence& checks, const LegacyRestMaterialSettings& r, double stockToLeave) {
    // With a previous tool of corner radius 2 a stock of -2 still passes, while -2.5 fails and the
    // text names -2. A sharp-cornered tool has limit 0, so no negative stock is allowed with it.
    return checks.fail(r.source == 3 && stockToLeave < -r.toolCornerRadius, STOCK, -r.toolCornerRadius);
}

// This helper and those below return the Sequence they were given, not a new one, so the caller
// can go on chaining on the result or on its own variable alike.
Sequence& tolerance(Sequence& checks, double value) { return checks.fail(!(value > 0), TOLERANCE_POSITIVE); }
Sequence& stepover(Sequence& checks, double value) { return checks.fail(!(value > 0), STEPOVER_POSITIVE); }

// Judged only when shallow areas are enabled. The minimum stepdown may equal the block's stepdown
// but not exceed it: with a stepdown of 3, 3 passes and 3.5 fails. Callers run checkContourClass
// first, so a stepdown that is itself wrong is named before this pair.
template <class Block>
Sequence& shallowPair(Sequence& checks, const Block& b) {
    if (b.shallowEnabled) {
        checks
            .fail(!(b.shallowMinimumStepdown > 0 && b.shallowMinimumStepdown <= b.stepdown), SHALLOW_STEPDOWN)
            .fail(!(b.shallowStepover > 0), STEPOVER_POSITIVE);
    }
    return checks;
}

// Unlike checkRamp2D, this range includes both 0 and 90 degrees.
template <class Block>
Sequence& ramping(Sequence& checks, const Block& b) {
    return checks.fail(!(b.rampAngle >= 0 && b.rampAngle <= 90), RAMPING_ANGLE);
}

// The diameter is read only when the record sets it explicitly; then zero and NaN fail.
template <class Block>
Sequence& rampingDiameter(Sequence& checks, const Block& b) {
    return checks.fail(b.rampingExplicitMinimumProfileDiameter && !(b.rampingMinimumProfileDiameter > 0),
                       RAMPING_DIAMETER);
}

// The overloads named check are picked by block type, so validate writes the same call for most
// strategies, and a new block needs only its own overload.
ValidationResult check(const LegacyContourBlock& b) {
    Sequence checks;
    checks.then(checkSlopeRange(b.contact)).then(checkContourClass(b)).then(checkDepthLimit(b.depthLimit));
    tolerance(checks, b.tolerance);
    return shallowPair(checks, b).result();
}

// Rest material goes through the inline form here, so the previous tool's dimensions matter only
// when the source is that tool.
ValidationResult check(const LegacyPocketBlock& b) {
    Sequence checks;
    checks.then(checkClearingClass(b.stepover))
        .then(checkContourClass(b))
        .then(checkDepthLimit(b.depthLimit));
    tolerance(checks, b.tolerance);
    shallowPair(checks, b);
    ramping(checks, b).then(checkRestMaterialInline(b.restMaterial));
    return rampingDiameter(checks, b).result();
}

ValidationResult check(const LegacyHorizontalClearingBlock& b) {
    Sequence checks;
    checks.then(checkClearingClass(b.stepover))
        .then(checkContourClass(b))
        .then(checkHorizontalLeads(b))
        .then(checkDepthLimit(b.depthLimit));
    tolerance(checks, b.tolerance);
    ramping(checks, b);
    // The rest material is checked before the stock rule, because that rule takes its limit from
    // the previous tool's corner radius.
    rampingDiameter(checks, b).then(checkRestMaterial(b.restMaterial));
    return stockRule(checks, b.restMaterial, b.stockToLeave).result();
}

ValidationResult check(const LegacyScallopBlock& b) {
    Sequence checks;
    checks.then(checkSlopeRange(b.contact)).then(checkDepthLimit(b.depthLimit));
    return tolerance(checks, b.tolerance).result();
}

ValidationResult check(const LegacyPencilBlock& b) {
    Sequence checks;
    checks.then(checkSlopeRange(b.contact)).then(checkDepthLimit(b.depthLimit));
    tolerance(checks, b.tolerance)
        .fail(!(b.bitangentAngle > 0), BITANGENT)
        .then(checkRestMaterial(b.restMaterial));
    return stockRule(checks, b.restMaterial, b.stockToLeave).result();
}

ValidationResult check(const LegacyParallelBlock& b) {
    Sequence checks;
    checks.then(checkSlopeRange(b.contact)).then(checkDepthLimit(b.depthLimit));
    tolerance(checks, b.tolerance);
    stepover(checks, b.stepover).then(checkRestMaterial(b.restMaterial));
    return stockRule(checks, b.restMaterial, b.stockToLeave).result();
}

// One body for radial and spiral, which share the field names it uses. The radii must leave a ring
// of some width: 0 to 5 passes, 5 to 5 fails.
template <class Block>
ValidationResult checkRadialOrSpiral(const Block& b) {
    Sequence checks;
    checks.then(checkSlopeRange(b.contact)).then(checkDepthLimit(b.depthLimit));
    tolerance(checks, b.tolerance);
    stepover(checks, b.stepover)
        .fail(b.radiusRangeInner < 0, INNER_RADIUS)
        .fail(b.radiusRangeInner >= b.radiusRangeOuter, OUTER_RADIUS)
        .then(checkRestMaterial(b.restMaterial));
    return stockRule(checks, b.restMaterial, b.stockToLeave).result();
}

ValidationResult check(const LegacyAdaptiveClearingBlock& b) {
    Sequence checks;
    checks.then(checkDepthLimit(b.depthLimit));
    // The load is only required to be positive here; its upper limit depends on the cutter
    // diameter, which the block does not know, so validate adds that check.
    tolerance(checks, b.tolerance)
        .fail(!(b.optimalLoad > 0), OPTIMAL_LOAD)
        .fail(b.cuttingRadius < 0, MINIMUM_CUTTING_RADIUS)
        .fail(!(b.stepdownMaximum > 0), MAXIMUM_STEPDOWN)
        .then(checkRestMaterialInline(b.restMaterial));
    return checks.result();
}

ValidationResult check(const LegacyProjectBlock& b) {
    Sequence checks;
    checks.then(checkSlopeRange(b.contact)).then(checkDepthLimit(b.depthLimit));
    tolerance(checks, b.tolerance);
    // The finishing stepover takes the place that the plain stepover has in the parallel block,
    // with the same rule and text.
    stepover(checks, b.finishingStepover).then(checkRestMaterial(b.restMaterial));
    return stockRule(checks, b.restMaterial, b.stockToLeave).result();
}

ValidationResult check(const LegacyHybridBlock& b) {
    Sequence checks;
    checks.then(checkDepthLimit(b.depthLimit));
    tolerance(checks, b.tolerance);
    stepover(checks, b.finishingStepover).then(checkRestMaterial(b.restMaterial));
    return stockRule(checks, b.restMaterial, b.stockToLeave).result();
}

// One flag for all records, at namespace scope, and atomic so that validations in several threads
// can share it. The warnings keep a flag of their own, so a report from one does not use up the
// other's.
std::atomic<bool> unhandledReported{false};

}  // namespace

ValidationResult validateLegacyTool(const ToolSpecification& tool) {
    Sequence checks;
    // The lengths must not decrease from flute to shoulder to body: 20, 25 and 40 pass, and equal
    // lengths do too. The taper and the corner are judged only for tool types that have them, so
    // other types may carry leftover values there.
    checks.fail(hasTaperAngle(tool.type) && !(tool.taperAngle >= 0 && tool.taperAngle <= 180), TAPER_RANGE)
        .fail(!(tool.diameter > 0), DIAMETER_POSITIVE)
        .fail(!(tool.fluteLength > 0), FLUTE_POSITIVE)
        .fail(tool.shoulderLength < tool.fluteLength, SHOULDER_BELOW_FLUTE)
        .fail(tool.bodyLength < tool.shoulderLength, BODY_BELOW_SHOULDER)
        .fail(tool.getShaftDiameter() < 0, ARBOR_NEGATIVE)
        .fail(isToolTypeWithTip(tool.type) && tool.cornerRadius < 0, CORNER_NEGATIVE);
    // The corner limit is worked out only for a tool that has passed so far, which guarantees a
    // positive diameter below.
    if (checks.valid() && tool.type != 5 && tool.type != 6) {
        // The largest corner radius a tapered flank leaves room for.
        const double radius = tool.diameter / 2 < 1e-9 ? 0.0 : tool.diameter / 2;
        const double corner = tool.cornerRadius < 1e-9 ? 0.0 : tool.cornerRadius;
        // The range check lets a taper reach 180 degrees, but the formula below holds from 0 to
        // 90, so larger angles count as 90; a negative one, possible on types without a taper,
        // counts as 0.
        double angle = std::clamp(tool.taperAngle, 0.0, 90.0);
        angle = angle < 1e-9 ? 0.0 : angle;
        // Without a taper the corner can be no larger than the cutter radius, 5 for a diameter of
        // 10.
        double limit = radius;
        if (angle >= 1e-9) {
            // By the cosine rule this equals radius * sqrt((1 + sin a) / (1 - sin a)) for a taper
            // a. A radius of 5 at 30 degrees gives 5 * sqrt(3), about 8.66. At 90 degrees the
            // divisor is 0 and the limit becomes infinite, so a finite corner passes.
            limit = std::sqrt(2 * radius * radius * (1 - std::cos(radians(90 + angle))) /
                              (2 * (1 - std::cos(radians(90 - angle)))));
        }
        // The slack of 1e-9 keeps a ball-shaped cutter, whose corner equals the limit, from
        // failing through rounding. The text names the limit without the slack.
        checks.fail(!(limit + 1e-9 >= corner), CORNER_ABOVE, limit);
    }
    return checks.result();
}

ValidationResult validateLegacyDrilling(const LegacyDrillingBlock& b) {
    Sequence checks;
    checks.then(checkDepthLimit(b.depthLimit));
    return tolerance(checks, b.tolerance).result();
}

ValidationResult LegacyParameterRecord::validate() const {
    const ToolSpecification& t = tool.tool;
    Sequence checks;
    checks.then(validateLegacyTool(t)).then(checkLinking(linking));
    // From here on the diameter is known to be positive, which the divisions by D need. Going on
    // would not change the result, as the first failure is kept, but a record with a bad tool
    // could then also report an unhandled strategy.
    if (!checks.valid()) {
        return checks.result();
    }

    const double D = t.diameter;
    // Adds to the same Sequence by reference. The filter may use up half of the strategy's
    // tolerance: 0.1 allows up to 0.05. With global filtering off the value is not compared.
    const auto globalFilter = [&](double strategyTolerance) {
        const double limit = strategyTolerance / 2;
        checks.fail(globalFilteringEnabled && globalFilteringTolerance > limit, GLOBAL_FILTER_ABOVE, limit);
    };
    // The active strategy's stock to leave, needed by the common checks after the switch. It stays
    // 0 where a case does not set it.
    double s = 0;
    // Only the block of the active strategy is judged; the other blocks of the record are not
    // looked at.
    switch (strategy) {
        case 0:
            checks.then(check(contour));
            s = contour.stockToLeave;
            break;
        case 1:
            checks.then(check(pocket));
            s = pocket.stockToLeave;
            break;
        case 2:
            checks.then(check(horizontalClearing));
            s = horizontalClearing.stockToLeave;
            break;
        case 3:
            checks.then(check(scallop));
            s = scallop.stockToLeave;
            break;
        case 4:
            checks.then(check(pencil));
            s = pencil.stockToLeave;
            break;
        case 5:
            checks.then(check(parallel));
            s = parallel.stockToLeave;
            break;
        case 6:
            checks.then(checkRadialOrSpiral(radial));
            s = radial.stockToLeave;
            break;
        case 7:
            checks.then(checkRadialOrSpiral(spiral));
            s = spiral.stockToLeave;
            break;
        case 8:
            // The load is judged as a share of the diameter: for a cutter of 10, 7.5 passes and
            // 7.6 fails. The block's own checks come first, so a load of 0 or less gets its own
            // text.
            checks.then(check(adaptiveClearing))
                .fail(adaptiveClearing.optimalLoad / D > 0.75, OPTIMAL_LOAD_75);
            globalFilter(adaptiveClearing.tolerance);
            s = adaptiveClearing.stockToLeave;
            break;
        case 9: {
            const Legacy2DAdaptiveClearingBlock& b = adaptiveClearing2D;
            checks.then(checkRamp2D(b.maximumRampAngle, b.rampClearance))
                .fail(b.optimalLoad / D > 0.75, OPTIMAL_LOAD_75);
            globalFilter(b.tolerance);
            // With tapered walls the top of stock must be relative, and must not lie above 0.
            checks.fail(b.wallTaperAngle != 0 && (b.topOfStockAbsolute || b.topOfStock > 0), TAPERED_TOP);
            s = b.stockToLeave;
            break;
        }
        case 11: {
            const Legacy2DPocketBlock& b = pocket2D;
            // The retract height and the top of stock are compared only when both are absolute or
            // both relative, as they otherwise have different origins; equal heights fail. A
            // tapered tool demands exactly its own angle on the wall. The stepover limits and the
            // finishing stepover count only while their options are in use, and rounded walls lift
            // the rule on the top of stock.
            checks.then(checkRamp2D(b.maximumRampAngle, b.rampClearance))
                .fail(linking.retractHeightAbsolute == b.topOfStockAbsolute &&
                          b.topOfStock >= linking.retractHeight,
                      RETRACT_ABOVE_TOP)
                .fail(t.taperAngle > 0 && b.wallTaperAngle != t.taperAngle, WALL_TAPER, t.taperAngle)
                .fail(b.stepoverLimits && b.minimumStepover > D / 2, MINIMUM_ABOVE_RADIUS)
                .fail(b.stepoverLimits && b.minimumStepover > b.maximumStepover, MINIMUM_ABOVE_MAXIMUM)
                .fail(b.finishingPasses != 0 && b.maximumFinishingStepover > b.maximumStepover,
                      FINISHING_ABOVE_ROUGHING)
                .fail(b.wallTaperAngle != 0 && !b.roundedWalls && (b.topOfStockAbsolute || b.topOfStock > 0),
                      TAPERED_TOP_UNROUNDED);
            break;
        }
        case 16:
            checks.then(check(project));
            s = project.stockToLeave;
            break;
        case 18:
            checks.then(check(hybrid));
            s = hybrid.stockToLeave;
            break;
        default:
            // A strategy without a case does not make the record invalid: it is reported, and the
            // common checks still run with a stock of 0.
            reportOnce(unhandledReported, u"Unhandled strategy.",
                       SourceLocation{u"qor/Parameters", __LINE__, u""});
            break;
    }
    // The common checks could not replace a failure already stored, so returning here only spares
    // their work.
    if (!checks.valid()) {
        return checks.result();
    }

    // The common checks.
    const double R = D / 2;
    const double r = t.cornerRadius;
    const double F = t.fluteLength;
    const bool V = stockToLeaveVerticalEnabled;
    const double v = stockToLeaveVertical;
    // The tool grown by the stock on each side must keep a body beyond its corner.
    const auto effectiveStock = [&] {
        // A vertical stock cancels out as much of the strategy's stock, so only the difference
        // changes the diameter. For a cutter of 10 with stocks of -3.5 and 0 the result is 10 - 7
        // = 3. Without a vertical stock the tool keeps its size.
        const double grown = D + (V ? 2 * (s - v) : 0.0);
        const double x = grown / 2 - r;
        // A corner that takes up the whole radius, as on a ball-shaped cutter, counts as exactly
        // 0, so that rounding cannot push it below 0 and fail the check.
        if (x > -1e-9 && x < 1e-9) {
            return 0.0;
        }
        const double taper = radians(t.taperAngle);
        // Without a taper the middle term vanishes and half the grown diameter less the corner
        // remains: 1.5 - 2 = -0.5 for a grown diameter of 3 and a corner of 2, which fails. At 45
        // degrees the term adds 2 * 0.586, about 1.17, and the result of 0.67 passes.
        return grown / 2 + r * (1 - 1 / std::cos(taper) + std::tan(taper)) - r;
    };
    const LegacyFilteringSettings& f = filtering;
    // Limits are inclusive: with a radius of 5 and a flute length of 20, a separate vertical stock
    // may go down to -20 and the radial one to -5. The tolerance ratio is a fraction although its
    // text speaks of percent, so 0.5 means 50% and both 0 and 1 fail. The global filter tolerance
    // must be positive even when global filtering is off.
    checks.fail(holder.holderClearance < 0, HOLDER_CLEARANCE)
        .fail(effectiveStock() < 0, EFFECTIVE_STOCK_SMALL)
        .fail(V && s - v < -R, EFFECTIVE_STOCK, -R)
        .fail(V && s < -R, RADIAL_STOCK, -R)
        .fail(V && v < -F, AXIAL_STOCK, -F)
        .fail(!V && s < -F, STOCK, -F)
        .fail(geometry.stlPolicy == 2 && geometry.sourceUrl.empty(), STL_FILE)
        .fail(!(geometry.toleranceRatio > 0 && geometry.toleranceRatio < 1), TOLERANCE_RATIO)
        .fail(f.arcMinimumRadius < 0 || f.arcMinimumRadius > f.arcMaximumRadius, ARC_RADII)
        .fail(f.arcMinimumChordLength < 0, ARC_CHORD)
        .fail(!(f.arcTolerance > 0), ARC_TOLERANCE)
        .fail(!(globalFilteringTolerance > 0), GLOBAL_FILTER_POSITIVE);
    return checks.result();
}
