#pragma once
// The one process-wide record of the localization: registration (native table,
// text index, next id), the locale table and the current and native locale.
// Internal to base/locale; other code goes through the operations of Message.h,
// Locale.h, LocaleTable.h and LocaleListener.h.
//
// The state is built on first use, so no order of static initialisation between
// archives decides whether it exists. Its lock is re-entrant: registration holds
// it while the native locale's setMessage takes it again.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Locale;
class LocaleListener;

struct NativeMessage {
    std::string text;
    int32_t usageFlags = 0;
    int32_t formatKind = 0;
};

// Hashes a message text held or only viewed, so a look-up makes no copy.
struct MessageTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct LocaleState {
    LocaleState();
    ~LocaleState();
    LocaleState(const LocaleState&) = delete;
    LocaleState& operator=(const LocaleState&) = delete;

    std::recursive_mutex lock;
    // Written under the lock; read without it only as a bound.
    std::atomic<uint32_t> nextId{0};
    std::vector<NativeMessage> nativeTable;  // index = message id
    std::unordered_map<std::string, uint32_t, MessageTextHash, std::equal_to<>> textIndex;
    std::list<Locale*> locales;  // owned, in creation order
    std::map<std::u16string, Locale*, std::less<>> localesByName;
    std::atomic<Locale*> current{nullptr};
    Locale* native = nullptr;
    std::set<LocaleListener*> listeners;  // user-interface thread only
};

LocaleState& localeState();

// Finds or registers a text with the lock held; a new text gets the given usage
// flags and format kind and is handed to the native locale when one exists.
uint32_t findOrRegisterText(LocaleState& state, std::string_view text, int32_t usageFlags, bool single);

// Empties the registration (records registered so far register again when
// next used), the locale list and map, the listener set and the current and
// native locale (without freeing locales), then adds the sentinel as id 0. The
// caller holds the lock.
void resetLocaleState(LocaleState& state);
