#include "qor/tools/ToolSpecification.h"

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"

namespace {

const Message HOLDER_BELOW_ARBOR = "The holder diameter is less than the arbor diameter.";
const Message HOLDER_WITHOUT_LENGTH = "The holder diameter is set without a holder length.";
const Message HOLDER_WITHOUT_DIAMETER = "The holder length is set without a holder diameter.";
const Message NO_SPINDLE_SPEED = "The spindle RPM is set to zero with non-zero feedrates.";
const Message CUTTING_ABOVE_RETRACTION = "The cutting feedrate is higher than the retraction feedrate.";
const Message PLUNGE_ABOVE_RETRACTION = "The plunge feedrate is higher than the retraction feedrate.";

}  // namespace

ToolSpecification::ToolSpecification() { type = TOOL_BULL_NOSE_END_MILL; }

void ToolSpecification::validate(std::vector<std::u16string>& warnings) const {
    // Each holder section is a diameter and a length; each text is given once.
    const double arbor = getShaftDiameter();
    bool belowArbor = false;
    bool withoutLength = false;
    bool withoutDiameter = false;
    for (const Section& section : holderSections) {
        belowArbor = belowArbor || (section.diameter > 0 && section.diameter < arbor);
        withoutLength = withoutLength || (section.diameter > 0 && !(section.length > 0));
        withoutDiameter = withoutDiameter || (section.length > 0 && !(section.diameter > 0));
    }
    const auto warn = [&warnings](bool condition, const Message& message) {
        if (condition) {
            warnings.push_back(getMessageText(message));
        }
    };
    warn(belowArbor, HOLDER_BELOW_ARBOR);
    warn(withoutLength, HOLDER_WITHOUT_LENGTH);
    warn(withoutDiameter, HOLDER_WITHOUT_DIAMETER);
    warn(spindleSpeed == 0 && (cuttingFeedrate > 0 || plungeFeedrate > 0 || retractionFeedrate > 0),
         NO_SPINDLE_SPEED);
    warn(cuttingFeedrate > retractionFeedrate, CUTTING_ABOVE_RETRACTION);
    warn(plungeFeedrate > retractionFeedrate, PLUNGE_ABOVE_RETRACTION);
}
