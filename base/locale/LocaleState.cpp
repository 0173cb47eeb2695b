#include "base/locale/LocaleState.h"

#include "base/locale/Locale.h"
#include "base/locale/Message.h"

namespace {
// No record carries this text, so id 0 never names a real message.
constexpr char SENTINEL_TEXT[] = "\x01\x02\x03\x04\x05\x06\x07";
}  // namespace

LocaleState::LocaleState() { resetLocaleState(*this); }

LocaleState::~LocaleState() {
    // Teardown at unload: free the locales, then leave only the sentinel.
    std::lock_guard guard(lock);
    for (Locale* locale : locales) {
        delete locale;
    }
    resetLocaleState(*this);
}

LocaleState& localeState() {
    static LocaleState state;
    return state;
}

void resetLocaleState(LocaleState& state) {
    // Every record registered so far registers again, under a new id, when next used.
    messagedetail::generation.fetch_add(1, std::memory_order_acq_rel);
    state.nativeTable.clear();
    state.textIndex.clear();
    state.locales.clear();
    state.localesByName.clear();
    state.listeners.clear();
    state.current.store(nullptr, std::memory_order_release);
    state.native = nullptr;
    state.nativeTable.push_back(NativeMessage{});
    state.textIndex.emplace(SENTINEL_TEXT, 0u);
    state.nextId.store(1, std::memory_order_release);
}
