// Parameters::validate: warnings about legal but doubtful values, in the order
// the regeneration reports them.

#include <atomic>

#include "base/Exception.h"
#include "base/ReportOnce.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/parameters/Parameters.h"

namespace {

using ID = ParameterID;

const Message CLEARANCE_BELOW_RETRACT = "The clearance height is less than the retract height.";
const Message STEPDOWN_FLUTE = "The stepdown is greater than or equal to the flute length.";
const Message STEPDOWN_TOLERANCE = "The stepdown is less than or equal to the tolerance.";
const Message DIAMETER_TOLERANCE = "The cutter diameter is less than or equal to the tolerance.";
const Message MINIMUM_STEPOVER_TIP =
    "The minimum stepover is greater than or equal to the flat tip of the tool.";
const Message SMOOTHING_STEPOVER = "The smoothing value is more than half the stepover.";
const Message STEPOVER_DIAMETER = "The stepover is greater than or equal to the cutter diameter.";
const Message REST_TOOL_SMALLER =
    "The cutter diameter of the tool used to calculate the remaining stock is smaller than the cutter "
    "diameter of "
    "tool used to machine the remaining stock.";
const Message NEGATIVE_STOCK = "The safe distance does not make up for the negative stock to leave.";
const Message NEGATIVE_VERTICAL_STOCK =
    "The safe distance does not make up for the negative vertical stock to leave.";
const Message ZERO_SAFE_DISTANCE = "The safe distance is 0.";
const Message ARC_RADIUS_LOW = "The minimum arc radius seems to be too low.";
const Message CHORD_LENGTH_LOW = "The minimum chord length for arcs seems to be too low.";
const Message HIGH_FEED_LOW = "High feedrate is less than the cutting feedrate.";

// The strategy checks; the conditions are written as the comparisons are made,
// so that a NaN fires "not (a > b)" but not "a >= b".
enum Check { A, B, C, M, W, O, T };

// Applies a strategy's checks to one set and its unit-converted tool. It holds only references, so
// it must not outlive the set, the tool copy and the list given to it.
class Checks {
public:
    Checks(const Parameters& set, const ToolSpecification& tool, std::vector<std::u16string>& warnings)
        : set_(set), tool_(tool), warnings_(warnings) {}

    // The order of the list is the order of the warnings. Only A and B read `stepdown`, so a list
    // without them may pass an identifier the set lacks and nothing is thrown.
    void run(std::initializer_list<Check> checks, ID stepdown) {
        for (Check check : checks) {
            run(check, stepdown);
        }
    }

private:
    double real(int id) const { return set_.get<double>(ID{id}); }

    void run(Check check, ID stepdown) {
        const double D = tool_.diameter;
        switch (check) {
            case A:
                warn(!(tool_.fluteLength > set_.get<double>(stepdown)), STEPDOWN_FLUTE);
                break;
            case B:
                warn(real(20075) >= set_.get<double>(stepdown), STEPDOWN_TOLERANCE);
                break;
            case C:
                warn(real(20075) >= D, DIAMETER_TOLERANCE);
                break;
            case M:
                // Diameter less two corner radii is the flat width of the tip: 10 with a corner of
                // 2 leaves 6, so a minimum stepover of 6 warns. With flag 49 off, 20041 is not
                // read and may be absent.
                warn(set_.get<bool>(ID{49}) && real(20041) >= D - 2 * tool_.cornerRadius,
                     MINIMUM_STEPOVER_TIP);
                break;
            case W:
                warn(real(20065) > 0.5 * real(20072), SMOOTHING_STEPOVER);
                break;
            case O:
                warn(!(D > real(20072)), STEPOVER_DIAMETER);
                break;
            case T:
                // 20108 is read only when 10017 is 3. A reference tool of equal diameter passes; 6
                // against 8 warns.
                warn(set_.get<int>(ID{10017}) == 3 && !(real(20108) >= D), REST_TOOL_SMALLER);
                break;
        }
    }

    void warn(bool condition, const Message& message) {
        if (condition) {
            warnings_.push_back(getMessageText(message));
        }
    }

    const Parameters& set_;
    const ToolSpecification& tool_;
    std::vector<std::u16string>& warnings_;
};

// A strategy number no strategy has is a programming error; it is reported once.
void reportUnhandledStrategy() {
    static std::atomic<bool> reported{false};
    reportOnce(reported, u"Unhandled strategy.", SourceLocation{u"qor/ParameterContainer", __LINE__, u""});
}

}  // namespace

// Warnings come out in the order of the statements here, so moving a check moves its text in the
// report. The tool judges itself first, in its own unit, before the converted copy is made.
std::vector<std::u16string> Parameters::validate(Unit unit) const {
    std::vector<std::u16string> warnings;
    tool.validate(warnings);
    const auto warn = [&warnings](bool condition, const Message& message) {
        if (condition) {
            warnings.push_back(getMessageText(message));
        }
    };

    // The tool as seen in the requested unit; the set's values already are.
    ToolSpecification judged = tool;
    // Feedrates are scaled on the copy only. An inch tool judged in millimetres has a factor of
    // 25.4, so a cutting feed of 40 becomes 1016.
    const double factor = getUnitFactor(tool.unit, unit);
    judged.cuttingFeedrate *= factor;
    judged.plungeFeedrate *= factor;
    judged.retractionFeedrate *= factor;
    judged.setUnit(unit);

    // The two heights are compared only when flags 83 and 84 agree, both on or both off; otherwise
    // neither height is read. Equal heights pass.
    warn(get<bool>(ID{83}) == get<bool>(ID{84}) && !(get<double>(ID{20136}) >= get<double>(ID{20137})),
         CLEARANCE_BELOW_RETRACT);

    const int strategy = get<int>(STRATEGY);
    Checks checks(*this, judged, warnings);
    switch (strategy) {
        case Strategy::CONTOUR:
            checks.run({A, B, C, T}, ID{20071});
            break;
        case Strategy::POCKET:
            checks.run({A, B, C, M, T}, ID{20071});
            break;
        case Strategy::HORIZONTAL_CLEARING:
            checks.run({A, B, C, M}, ID{20071});
            break;
        case Strategy::SCALLOP:
            checks.run({C, W, T}, ID{20071});
            break;
        case Strategy::PENCIL:
            checks.run({C, T}, ID{20071});
            break;
        case Strategy::PARALLEL:
        case Strategy::RADIAL:
        case Strategy::SPIRAL:
            checks.run({C, O, T}, ID{20071});
            break;
        case Strategy::ADAPTIVE_CLEARING:
            // This strategy's stepdown is read from 20033, not 20071, which is why `run` takes the
            // identifier as an argument.
            checks.run({A, B, C}, ID{20033});
            break;
        default:
            // The other strategies have no checks of their own.
            if (*getStrategyKeyName(static_cast<Strategy::Type>(strategy)) == '\0') {
                reportUnhandledStrategy();
            }
            break;
    }

    // A range test that relies on CONTOUR to ADAPTIVE_CLEARING being 0 to 8. Other strategies
    // count as having no stock, and 20111 is not read for them.
    const bool withStock = strategy >= Strategy::CONTOUR && strategy <= Strategy::ADAPTIVE_CLEARING;
    const double stock = withStock ? get<double>(ID{20111}) : 0.0;
    bool stockWarned = false;
    if (stock < 0) {
        const double safeDistance = get<double>(ID{20139});
        if (!(safeDistance >= -stock)) {
            warn(true, NEGATIVE_STOCK);
            stockWarned = true;
        } else if (get<bool>(ID{59})) {
            // Reached only when the first stock is negative but covered, so at most one of the two
            // stock warnings appears: stock -0.2, safe distance 0.3 and vertical -0.5 give the
            // vertical one.
            const double vertical = get<double>(ID{20112});
            stockWarned = vertical < 0 && !(safeDistance >= -vertical);
            warn(stockWarned, NEGATIVE_VERTICAL_STOCK);
        }
    }
    // A stock warning already points at the safe distance, so a zero is not reported on top of it:
    // stock -0.5 with distance 0 gives one text, not two.
    warn(strategy != Strategy::ADAPTIVE_CLEARING && strategy != Strategy::ADAPTIVE_CLEARING_2D &&
             !stockWarned && get<double>(ID{20139}) == 0,
         ZERO_SAFE_DISTANCE);

    // A thousandth of a millimetre in the judged unit, about 0.0000394 in inches; a value exactly
    // at the limit passes.
    const double smallest = 0.001 * getUnitFactor(UNIT_MILLIMETERS, unit);
    warn(!(get<double>(ID{20078}) >= smallest), ARC_RADIUS_LOW);
    warn(!(get<double>(ID{20080}) >= smallest), CHORD_LENGTH_LOW);
    // 20082 has to be present only when 10019 is non-zero. It is compared with the converted
    // cutting feed, so both sides are in `unit`.
    warn(get<int>(ID{10019}) != 0 && !(get<double>(ID{20082}) >= judged.cuttingFeedrate), HIGH_FEED_LOW);
    return warnings;
}
