/*
 * Gives each distinct native text one id and answers questions about registered ids. The
 * registration paths all end in findOrRegisterText, which looks the text up in textIndex and
 * appends a new one to nativeTable, so an id is also the index of its entry. The record functions
 * then store the id with the current generation in the record, which spares later uses the lock.
 * The lookups read the same LocaleState under its lock, except getNextMessageId, which reads only
 * the atomic counter. Bulk registration calls getInvalidMessageId with the lock held, so
 * state.lock has to be recursive.
 */
#include "base/locale/Message.h"

#include <mutex>

#include "base/CodePage.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleState.h"
#include "base/locale/MessageTemplate.h"

namespace {

constexpr char INVALID_MESSAGE_TEXT[] = "Internal error: Invalid message";
constexpr char NO_NATIVE_LOCALE_TEXT[] = "Internal error: Native locale has not been registered.";

// Record texts are ASCII (checked when the record is built), so each code unit
// is its own byte.
std::string narrowRecordText(const char16_t* text) {
    std::string narrow;
    for (const char16_t* c = text; *c != 0; ++c) {
        narrow.push_back(static_cast<char>(*c));
    }
    return narrow;
}

// A text without "%" passes both tests, so their order decides: "Save" counts as numbered, "%d
// files" as printf, and "100%" as neither, which gives 0.
int32_t formatKindOf(std::string_view text) {
    if (isNumberedTemplate(text)) {
        return MESSAGE_KIND_NUMBERED;
    }
    return isPrintfTemplate(text) ? MESSAGE_KIND_PRINTF : 0;
}

}  // namespace

// Generation 2 and id 5 make the word 0x0000000200000005; once the generation is 3, that word
// reads as 0 and the record registers again. A new record's zero word matches generation 0, but
// its id half is 0 and so still means "not registered".
std::atomic<uint32_t> messagedetail::generation{0};

// The caller holds state.lock. Apart from the file case below, the first registration fixes flags
// and kind: a text registered in bulk and later through a record's getId stays without
// MESSAGE_KIND_SINGLE.
uint32_t findOrRegisterText(LocaleState& state, std::string_view text, int32_t usageFlags, bool single) {
    auto found = state.textIndex.find(text);
    if (found != state.textIndex.end()) {
        // A text a locale file named before the program registered it is the
        // program's from now on: kept as "known only from a file", the editor
        // would offer it as deprecated and drop its translation on saving.
        NativeMessage& entry = state.nativeTable[found->second];
        if (entry.usageFlags == MESSAGE_FROM_FILE && usageFlags != MESSAGE_FROM_FILE) {
            entry.usageFlags = usageFlags;
            entry.formatKind = formatKindOf(text) | (single ? MESSAGE_KIND_SINGLE : 0);
        }
        return found->second;
    }
    uint32_t id = state.nextId.load(std::memory_order_relaxed);
    int32_t kind = formatKindOf(text) | (single ? MESSAGE_KIND_SINGLE : 0);
    // Index, table and counter have to move together, because the id taken above must equal the
    // position push_back fills. The counter is raised last, since getNextMessageId reads it
    // without the lock.
    state.textIndex.emplace(std::string(text), id);
    state.nativeTable.push_back(NativeMessage{std::string(text), usageFlags, kind});
    state.nextId.store(id + 1, std::memory_order_release);
    // A native locale that already exists is given the new text at once; until there is one, only
    // the table holds it.
    if (state.native != nullptr) {
        state.native->setMessage(id, toWideASCII(text));
    }
    return id;
}

uint32_t registerMessage(const Message& record, int32_t usageFlags) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    // Two threads can both see the record unregistered and arrive here; the second finds the text
    // in the index and stores the same id.
    uint32_t id = findOrRegisterText(state, record.text_, usageFlags, true);
    record.id_.store(messagedetail::wordOf(id), std::memory_order_release);
    return id;
}

uint32_t registerMessage(const WideMessage& record, int32_t usageFlags) {
    // The index is keyed by narrow text, so a WideMessage and a Message with the same text share
    // one id.
    std::string text = narrowRecordText(record.text_);
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    uint32_t id = findOrRegisterText(state, text, usageFlags, true);
    record.id_.store(messagedetail::wordOf(id), std::memory_order_release);
    return id;
}

void registerMessages(const Message* const* records, std::size_t count) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    // Registered ahead of the loop, so this text has a lower id than any text the loop adds.
    getInvalidMessageId();
    for (std::size_t i = 0; i < count; ++i) {
        const Message* record = records[i];
        // A null entry is passed over and does not end the table; a record registered in this
        // generation keeps its id.
        if (record == nullptr || record->getStoredId() != 0) {
            continue;
        }
        record->id_.store(messagedetail::wordOf(findOrRegisterText(state, record->text_, 0, false)),
                          std::memory_order_release);
    }
}

void registerWideMessages(const WideMessage* const* records, std::size_t count) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    getInvalidMessageId();
    for (std::size_t i = 0; i < count; ++i) {
        const WideMessage* record = records[i];
        if (record == nullptr || record->getStoredId() != 0) {
            continue;
        }
        uint32_t id = findOrRegisterText(state, narrowRecordText(record->text_), 0, false);
        record->id_.store(messagedetail::wordOf(id), std::memory_order_release);
    }
}

void registerNativeTexts(const char* const* texts, std::size_t count) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    getInvalidMessageId();
    for (std::size_t i = 0; i < count && texts[i] != nullptr; ++i) {
        findOrRegisterText(state, texts[i], 0, false);
    }
}

uint32_t registerFileMessage(std::string_view text) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    // A text the program has already registered keeps its flags and kind, because the file flag
    // never replaces others.
    return findOrRegisterText(state, text, MESSAGE_FROM_FILE, false);
}

uint32_t getInvalidMessageId() {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    return findOrRegisterText(state, INVALID_MESSAGE_TEXT, 0, false);
}

uint32_t findMessageId(std::string_view text) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    auto found = state.textIndex.find(text);
    return found != state.textIndex.end() ? found->second : 0;
}

uint32_t findMessageId(std::u16string_view text) { return findMessageId(toNarrow(text)); }

uint32_t getNextMessageId() { return localeState().nextId.load(std::memory_order_acquire); }

std::string getNativeText(uint32_t id) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    if (state.native == nullptr) {
        // Tested before the table, so even a registered id yields this text until a native locale
        // exists.
        return NO_NATIVE_LOCALE_TEXT;
    }
    return id < state.nativeTable.size() ? state.nativeTable[id].text : std::string();
}

std::vector<std::string> getNativeTexts() {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    std::vector<std::string> texts;
    texts.reserve(state.nativeTable.size());
    for (const NativeMessage& entry : state.nativeTable) {
        texts.push_back(entry.text);
    }
    return texts;
}

int32_t getMessageFlags(uint32_t id) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    if (state.native == nullptr || id >= state.nativeTable.size()) {
        // Ordinary registered texts have the flags value 0 too, so the result does not tell an
        // unknown id apart.
        return 0;
    }
    return state.nativeTable[id].usageFlags;
}

int32_t getMessageKind(uint32_t id) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    if (state.native == nullptr || id >= state.nativeTable.size()) {
        return 0;
    }
    return state.nativeTable[id].formatKind;
}
