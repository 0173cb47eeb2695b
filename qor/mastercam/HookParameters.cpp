/*
 * Loads an operation's parameters into a local set and hands it over only at the end, so the
 * caller's object receives either the complete set, marked valid, or a default one marked invalid.
 * The reference answered is the argument itself, which lets a caller test the result directly.
 */
#include "qor/mastercam/HookParameters.h"

#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/mastercam/HostMessage.h"

namespace {

const Message INCOMPATIBLE_OPERATION =
    "The operation has been created by an incompatible version %1.%2.%3.%4.";
const Message INVALID_OPERATION_CAPTION = "Error: invalid operation";
const Message UPGRADE_WARNINGS_CAPTION = "Upgrade warnings";

}  // namespace

Validified<Parameters>& loadHookParameters(Validified<Parameters>& parameters, uint32_t operationId) {
    try {
        Parameters loaded;
        std::vector<std::u16string> warnings;
        if (!Parameters::loadFromOperation(operationId, loaded, warnings)) {
            // A refused set may lack some version numbers, and a missing one counts as 0: with
            // just 3 for MAJOR and 1 for MINOR the box names version 3.1.0.0.
            auto version = [&loaded](ParameterID id) {
                return loaded.contains(id) ? loaded.getInteger(id) : 0;
            };
            showHostMessage(
                format(getMessageText(INCOMPATIBLE_OPERATION), version(ParameterID::MAJOR),
                       version(ParameterID::MINOR), version(ParameterID::MICRO), version(ParameterID::BUILD)),
                getMessageText(INVALID_OPERATION_CAPTION));
            parameters = Validified<Parameters>();
            return parameters;
        }
        if (!warnings.empty()) {
            std::u16string text;
            for (const std::u16string& warning : warnings) {
                text += warning + u"\n";
            }
            showHostMessage(text, getMessageText(UPGRADE_WARNINGS_CAPTION));
        }
        // Reached after the warnings box, so an Exception thrown while loading or while building
        // or showing a message ends in the handler below with an invalid set.
        parameters = Validified<Parameters>(std::move(loaded));
    } catch (const Exception&) {
        parameters = Validified<Parameters>();
    }
    return parameters;
}
