#pragma once
// formatMessage(MSG, arguments...): the current-locale text of a message record
// with its numbered placeholders "%1" ... "%9" filled from the arguments, as
// format() fills them. The usual way to build a user-visible text:
//
//     static Message saved{"Saved %1 (%2)."};
//     showInformation(formatMessage(saved, path, toByteCountText(size)));

#include <string>

#include "base/Format.h"
#include "base/locale/LocaleText.h"

template <class... Arguments>
std::u16string formatMessage(const Message& message, const Arguments&... arguments) {
    return format(std::u16string_view(getMessageText(message)), arguments...);
}

template <class... Arguments>
std::u16string formatMessage(const WideMessage& message, const Arguments&... arguments) {
    return format(std::u16string_view(getMessageText(message)), arguments...);
}
