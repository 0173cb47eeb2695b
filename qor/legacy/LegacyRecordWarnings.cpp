// LegacyParameterRecord::getWarnings: legal but doubtful values of a legacy
// record, every one that applies, in a fixed order. Conditions are written as
// the comparisons are made.

#include <atomic>

#include "base/Exception.h"
#include "base/ReportOnce.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "geometry/Unit.h"
#include "qor/legacy/LegacyParameterRecord.h"

namespace {

// Collects texts about values that are allowed but probably not intended, and changes nothing in
// the record. getWarnings first lets the tool add its own texts, then converts a copy of the tool
// to the record's unit and compares the settings with that copy through the Warnings helper. The
// switch judges only the active strategy's block and keeps its stock to leave, which is weighed
// against the safe distance afterwards. Unlike in validation nothing stops at the first hit, so
// the order of the calls is the order of the texts.
const Message CLEARANCE_BELOW_RETRACT = "The clearance height is less than the retract height.";
const Message STEPDOWN_FLUTE = "The stepdown is greater than or equal to the flute length.";
const Message STEPDOWN_TOLERANCE = "The stepdown is less than or equal to the tolerance.";
const Message DIAMETER_TOLERANCE = "The cutter diameter is less than or equal to the tolerance.";
const Message REST_TOOL_SMALLER =
    "The cutter diameter of the tool used to calculate the remaining stock is smaller than the cutter "
    "diameter of "
    "tool used to machine the remaining stock.";
const Message MINIMUM_STEPOVER_TIP =
    "The minimum stepover is greater than or equal to the flat tip of the tool.";
const Message STEPOVER_DIAMETER = "The stepover is greater than or equal to the cutter diameter.";
const Message SMOOTHING_STEPOVER = "The smoothing value is more than half the stepover.";
const Message FINISHING_SMOOTHING =
    "The finishing smoothing deviation is greater than the roughing smoothing deviation.";
const Message NEGATIVE_STOCK = "The safe distance does not make up for the negative stock to leave.";
const Message NEGATIVE_VERTICAL_STOCK =
    "The safe distance does not make up for the negative vertical stock to leave.";
const Message ZERO_SAFE_DISTANCE = "The safe distance is 0.";
const Message ARC_RADIUS_LOW = "The minimum arc radius seems to be too low.";
const Message CHORD_LENGTH_LOW = "The minimum chord length for arcs seems to be too low.";
const Message HIGH_FEED_LOW = "High feedrate is less than the cutting feedrate.";

std::atomic<bool> unhandledReported{false};

// Holds references to the list it fills and to the tool it compares with, so both must outlive it;
// getWarnings declares them before it for that reason.
class Warnings {
public:
    Warnings(std::vector<std::u16string>& texts, const ToolSpecification& tool)
        : texts_(texts), tool_(tool) {}

    // The text is added as it stands, without format, so the messages of this file must not use %1
    // or a doubled percent sign. A comparison with a NaN is false and gives no warning.
    void warn(bool condition, const Message& message) {
        if (condition) {
            texts_.push_back(getMessageText(message));
        }
    }
    // A stepdown against the flutes, a stepdown and the cutter against the tolerance.
    void stepdown(double stepdown, double tolerance) {
        warn(stepdown >= tool_.fluteLength, STEPDOWN_FLUTE);
        warn(stepdown <= tolerance, STEPDOWN_TOLERANCE);
        // Includes the cutter check, so a strategy that calls stepdown must not call cutter as
        // well, or the same text would appear twice.
        cutter(tolerance);
    }
    void cutter(double tolerance) { warn(tool_.diameter <= tolerance, DIAMETER_TOLERANCE); }
    void rest(const LegacyRestMaterialSettings& r) {
        // The previous tool is compared only when it is the source of the rest material. A
        // previous cutter of 8 before one of 10 is warned about; equal diameters are not.
        warn(r.source == 3 && r.toolCutterDiameter < tool_.diameter, REST_TOOL_SMALLER);
    }
    void flatTip(const LegacyStepoverRange& s) {
        // The flat tip is what the corner leaves of the diameter: 10 with a corner of 1 has a tip
        // of 8, so a minimum stepover of 8 already warns. A ball-shaped cutter has a tip of 0, and
        // any positive minimum warns.
        warn(s.legacyBool49 && s.minimumStepover >= tool_.diameter - 2 * tool_.cornerRadius,
             MINIMUM_STEPOVER_TIP);
    }
    void stepover(double stepover) { warn(stepover >= tool_.diameter, STEPOVER_DIAMETER); }

private:
    std::vector<std::u16string>& texts_;
    const ToolSpecification& tool_;
};

}  // namespace

std::vector<std::u16string> LegacyParameterRecord::getWarnings(int32_t unit) const {
    std::vector<std::u16string> texts;
    // Runs on the record's own tool, before the conversion, so these texts come first and refer to
    // the tool in its own unit.
    tool.tool.validate(texts);

    // The tool in the record's unit, its feed rates with it.
    ToolSpecification judged = tool.tool;
    // Has to be taken before setUnit, while judged.unit still names the unit converted from. From
    // inches to millimetres it is 25.4, so a feed rate of 10 becomes 254.
    const double factor = getUnitFactor(judged.unit, unit);
    judged.cuttingFeedrate *= factor;
    judged.plungeFeedrate *= factor;
    judged.retractionFeedrate *= factor;
    judged.setUnit(unit);

    Warnings w(texts, judged);
    const LegacyLinkingSettings& l = linking;
    // Heights are comparable only when both are absolute or both relative; equal heights give no
    // warning.
    w.warn(l.clearanceHeightAbsolute == l.retractHeightAbsolute && l.clearanceHeight < l.retractHeight,
           CLEARANCE_BELOW_RETRACT);

    // Remains 0 for a strategy that does not set it, which skips the check for negative stock
    // below.
    double s = 0;
    switch (strategy) {
        case 0:
            s = contour.stockToLeave;
            w.stepdown(contour.stepdown, contour.tolerance);
            w.rest(contour.restMaterial);
            break;
        case 1:
            s = pocket.stockToLeave;
            w.stepdown(pocket.stepdown, pocket.tolerance);
            w.flatTip(pocket.stepover);
            w.rest(pocket.restMaterial);
            break;
        case 2:
            s = horizontalClearing.stockToLeave;
            w.stepdown(horizontalClearing.stepdown, horizontalClearing.tolerance);
            w.flatTip(horizontalClearing.stepover);
            break;
        case 3:
            s = scallop.stockToLeave;
            w.cutter(scallop.tolerance);
            // With a stepover of 1 a smoothing value of 0.5 is accepted and 0.6 is warned about.
            w.warn(scallop.smoothingValue > scallop.stepover / 2, SMOOTHING_STEPOVER);
            w.rest(scallop.restMaterial);
            break;
        case 4:
            s = pencil.stockToLeave;
            w.cutter(pencil.tolerance);
            w.rest(pencil.restMaterial);
            break;
        case 5:
            s = parallel.stockToLeave;
            w.cutter(parallel.tolerance);
            w.stepover(parallel.stepover);
            w.rest(parallel.restMaterial);
            break;
        case 6:
            s = radial.stockToLeave;
            w.cutter(radial.tolerance);
            w.stepover(radial.stepover);
            w.rest(radial.restMaterial);
            break;
        case 7:
            s = spiral.stockToLeave;
            w.cutter(spiral.tolerance);
            w.stepover(spiral.stepover);
            w.rest(spiral.restMaterial);
            break;
        case 8:
            s = adaptiveClearing.stockToLeave;
            w.stepdown(adaptiveClearing.stepdownMaximum, adaptiveClearing.tolerance);
            break;
        case 9:
            s = adaptiveClearing2D.stockToLeave;
            w.stepdown(adaptiveClearing2D.maximumStepdown, adaptiveClearing2D.tolerance);
            break;
        case 11:
            w.warn(pocket2D.finishingSmoothingDeviation > pocket2D.roughingSmoothingDeviation,
                   FINISHING_SMOOTHING);
            break;
        default:
            // The record still gets the warnings that do not depend on the strategy.
            reportOnce(unhandledReported, u"Unhandled strategy.",
                       SourceLocation{u"qor/Parameters", __LINE__, u""});
            break;
    }

    // The safe distance must make up for a negative stock to leave.
    const double sd = l.safeDistance;
    // Cleared once a stock warning is given, so that a safe distance of 0 is not criticised twice.
    bool safeDistanceCounts = true;
    if (s < 0) {
        // A stock of -0.5 needs a safe distance of at least 0.5; 0.3 is warned about. The vertical
        // stock is looked at only if this holds, so at most one of the two texts is given.
        if (sd < -s) {
            w.warn(true, NEGATIVE_STOCK);
            safeDistanceCounts = false;
        } else if (stockToLeaveVerticalEnabled && stockToLeaveVertical < 0 && sd < -stockToLeaveVertical) {
            w.warn(true, NEGATIVE_VERTICAL_STOCK);
            safeDistanceCounts = false;
        }
    }
    // Strategies 8 and 9 get no warning for a safe distance of 0, though they are still judged on
    // negative stock above.
    w.warn(strategy != 8 && strategy != 9 && safeDistanceCounts && sd == 0, ZERO_SAFE_DISTANCE);

    // A thousandth of a millimetre in the record's unit.
    const double small = 0.001 * getUnitFactor(UNIT_MILLIMETERS, unit);
    // The threshold follows the unit: 0.001 in millimetres, about 0.00004 in inches. A value equal
    // to it gives no warning.
    w.warn(filtering.arcMinimumRadius < small, ARC_RADIUS_LOW);
    w.warn(filtering.arcMinimumChordLength < small, CHORD_LENGTH_LOW);
    // The high feed rate is in the record's unit, which is why the tool's feed rates were
    // converted above; it matters only when rapid filtering is on.
    w.warn(filtering.rapidFilteringPolicy != 0 && filtering.rapidHighFeedRate < judged.cuttingFeedrate,
           HIGH_FEED_LOW);
    return texts;
}
