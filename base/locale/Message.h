#pragma once
// Localizable text records and their registration. Every user-visible text is
// written in the code as a Message (narrow) or WideMessage (wide) record holding
// its English text and a message id word. The first use of a record registers
// its text: the text gets the next message id (1, 2, 3, ... in order of first
// registration; one id per distinct text until the registration is reset) and
// the id is stored in the record, so later uses cost two atomic loads.
//
// Record texts must be 7-bit ASCII: the constructors reject anything else at
// compile time. Records are ordinary writable objects; the id word is atomic, so
// records may be used from any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Usage flags of a native message (the hint of its first registration).
constexpr int32_t MESSAGE_FROM_FILE = 1;  // known only from a locale file

// Format kind bits of a native message.
constexpr int32_t MESSAGE_KIND_NUMBERED = 0x10;  // a valid "%1"-style template
constexpr int32_t MESSAGE_KIND_PRINTF = 0x08;    // not that, but a valid printf format
constexpr int32_t MESSAGE_KIND_SINGLE = 0x02;    // registered on first use, not in bulk

namespace messagedetail {
// Deliberately not constexpr: reaching it while a record is built at compile
// time makes the build fail, which is how non-ASCII record texts are refused.
void messageTextMustBeASCII();

template <class Char, std::size_t N>
consteval void checkASCII(const Char (&text)[N]) {
    for (std::size_t i = 0; i < N && text[i] != 0; ++i) {
        if (static_cast<uint32_t>(text[i]) > 127) {
            messageTextMustBeASCII();
        }
    }
}

// The registration's generation: a reset of the localization state
// (destroyLocales) starts the next one, and a record's id counts only in the
// generation that gave it, so no record keeps an id that a later registration
// gives to another text.
extern std::atomic<uint32_t> generation;

// A record's id word: its generation in the high half, its id in the low half.
inline uint32_t currentId(uint64_t word) {
    return static_cast<uint32_t>(word >> 32) == generation.load(std::memory_order_acquire)
               ? static_cast<uint32_t>(word)
               : 0;
}
inline uint64_t wordOf(uint32_t id) {
    return uint64_t{generation.load(std::memory_order_acquire)} << 32 | id;
}
}  // namespace messagedetail

class Message;
class WideMessage;

uint32_t registerMessage(const Message& record, int32_t usageFlags);
uint32_t registerMessage(const WideMessage& record, int32_t usageFlags);

class Message {
public:
    template <std::size_t N>
    consteval Message(const char (&text)[N]) : text_(text) {
        messagedetail::checkASCII(text);
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // The record's message id, registering its text on first use.
    uint32_t getId(int32_t usageFlags = 0) const {
        uint32_t id = getStoredId();
        return id != 0 ? id : registerMessage(*this, usageFlags);
    }
    // The id as it stands: 0 while the record is not registered (in this
    // generation of the registration).
    uint32_t getStoredId() const { return messagedetail::currentId(id_.load(std::memory_order_acquire)); }
    const char* getText() const { return text_; }

private:
    friend uint32_t registerMessage(const Message&, int32_t);
    friend void registerMessages(const Message* const*, std::size_t);
    mutable std::atomic<uint64_t> id_{0};  // messagedetail::wordOf
    const char* text_;
};

class WideMessage {
public:
    template <std::size_t N>
    consteval WideMessage(const char16_t (&text)[N]) : text_(text) {
        messagedetail::checkASCII(text);
    }
    WideMessage(const WideMessage&) = delete;
    WideMessage& operator=(const WideMessage&) = delete;

    uint32_t getId(int32_t usageFlags = 0) const {
        uint32_t id = getStoredId();
        return id != 0 ? id : registerMessage(*this, usageFlags);
    }
    uint32_t getStoredId() const { return messagedetail::currentId(id_.load(std::memory_order_acquire)); }
    const char16_t* getText() const { return text_; }

private:
    friend uint32_t registerMessage(const WideMessage&, int32_t);
    friend void registerWideMessages(const WideMessage* const*, std::size_t);
    mutable std::atomic<uint64_t> id_{0};  // messagedetail::wordOf
    const char16_t* text_;
};

// Registers every record of the table that is not registered, under one lock; texts
// new to the table get format kinds without MESSAGE_KIND_SINGLE and usage flags 0.
void registerMessages(const Message* const* records, std::size_t count);
void registerWideMessages(const WideMessage* const* records, std::size_t count);

// Registers texts in bulk as registerMessages does, for records that are not
// at hand (those of other sources, found by their text on first use); a null
// text ends the table early.
void registerNativeTexts(const char* const* texts, std::size_t count);

// The id of a text read as a message name from a locale file; a new text is
// registered with usage flags MESSAGE_FROM_FILE.
uint32_t registerFileMessage(std::string_view text);
// The id of "Internal error: Invalid message", registered when new.
uint32_t getInvalidMessageId();

// The id of a registered text, 0 when it is not registered. The wide form first
// converts the text to the ANSI code page.
uint32_t findMessageId(std::string_view text);
uint32_t findMessageId(std::u16string_view text);

// The id the next new text will receive (the number of native entries).
uint32_t getNextMessageId();
// Copy of the native text of an id: empty for ids that were never handed out,
// "Internal error: Native locale has not been registered." while no native locale
// exists.
std::string getNativeText(uint32_t id);
// Copies of every native text in id order, the empty text of id 0 first.
std::vector<std::string> getNativeTexts();
// Usage flags and format kind of an id; 0 for unknown ids and while no native
// locale exists.
int32_t getMessageFlags(uint32_t id);
int32_t getMessageKind(uint32_t id);
