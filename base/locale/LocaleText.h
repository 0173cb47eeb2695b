#pragma once
// Text lookups of the current locale, through which every window and message
// takes its texts, and two small text helpers that sit with them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Message;
class WideMessage;

// Copy of the text of an id in the current locale (any thread). Without a
// current locale, the native text.
std::u16string getMessageText(uint32_t id);
// The same for a record: its text in the current locale (registering it first when
// it is new). Callers write getMessageText(MSG) in place of getMessageText(MSG.getId()).
std::u16string getMessageText(const Message& message);
std::u16string getMessageText(const WideMessage& message);
// The terminated characters of the text of an id in the current locale. They
// belong to the locale: for the user-interface thread, which alone changes it.
const char16_t* getMessageChars(uint32_t id);
// The text of an id followed by a suffix, and a prefix followed by the text.
std::u16string getMessageTextPlus(uint32_t id, std::u16string_view suffix);
std::u16string prefixedMessageText(std::u16string_view prefix, uint32_t id);

// The count characters, cut before the first zero character among them.
std::u16string textFromBuffer(const char16_t* characters, std::size_t count);
// A narrow text from the ANSI code page.
std::u16string toWideText(std::string_view text);
