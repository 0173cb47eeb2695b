/*
 * Turns message ids and records into text by asking the current locale, with a fallback when there
 * is none, and adds helpers for prefixes, suffixes and raw buffers.
 */
#include "base/locale/LocaleText.h"

#include <algorithm>

#include "base/CodePage.h"
#include "base/locale/Locale.h"
#include "base/locale/Message.h"

std::u16string getMessageText(uint32_t id) {
    if (Locale* locale = getCurrentLocale()) {
        return locale->getMessageText(id);
    }
    // Without a native locale, getNativeText supplies its internal error text here.
    return toWideASCII(getNativeText(id));
}

std::u16string getMessageText(const Message& message) { return getMessageText(message.getId()); }

std::u16string getMessageText(const WideMessage& message) { return getMessageText(message.getId()); }

const char16_t* getMessageChars(uint32_t id) {
    if (Locale* locale = getCurrentLocale()) {
        return locale->getMessage(id)->text.c_str();
    }
    // A literal outlives the call; a converted native text would be a temporary and leave the
    // returned pointer dangling.
    return u"";
}

std::u16string getMessageTextPlus(uint32_t id, std::u16string_view suffix) {
    std::u16string text = getMessageText(id);
    text.append(suffix);
    return text;
}

std::u16string prefixedMessageText(std::u16string_view prefix, uint32_t id) {
    std::u16string text(prefix);
    text.append(getMessageText(id));
    return text;
}

std::u16string textFromBuffer(const char16_t* characters, std::size_t count) {
    if (characters == nullptr) {
        return std::u16string();
    }
    // With count 5 and the characters a, b, 0, c, d the result is "ab". Without a zero all five
    // are kept, so the buffer needs no terminator.
    const char16_t* end = std::find(characters, characters + count, u'\0');
    return std::u16string(characters, end);
}

std::u16string toWideText(std::string_view text) { return toWide(text); }
