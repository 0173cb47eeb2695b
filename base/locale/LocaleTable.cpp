/*
 * Finds, creates, fills, copies, renames and frees the locales of the process. The list in
 * LocaleState owns them and gives their order, while the map finds the same objects by
 * description, so both must change together under the state's lock. That lock is re-entrant, which
 * lets operations here call one another while holding it.
 */
#include "base/locale/LocaleTable.h"

#include <memory>
#include <mutex>

#include "base/locale/Locale.h"
#include "base/locale/LocaleState.h"

namespace {

Locale* findLocaleLocked(LocaleState& state, const std::u16string& description) {
    auto found = state.localesByName.find(description);
    return found != state.localesByName.end() ? found->second : nullptr;
}

// The caller holds the lock and has checked that the description is free: emplace would keep an
// existing map entry, while the list would still grow.
Locale* addLocaleLocked(LocaleState& state, std::unique_ptr<Locale> locale,
                        const std::u16string& description) {
    Locale* added = locale.get();
    state.localesByName.emplace(description, added);
    state.locales.push_back(locale.release());
    return added;
}

}  // namespace

Locale* findLocale(const std::u16string& description) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    return findLocaleLocked(state, description);
}

Locale* findOrCreateLocale(const std::u16string& description) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    if (Locale* found = findLocaleLocked(state, description)) {
        return found;
    }
    return addLocaleLocked(state, std::make_unique<Locale>(description), description);
}

Locale* findOrCreateLocale(const std::u16string& description,
                           const std::vector<std::u16string>& translations) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    Locale* locale = findLocaleLocked(state, description);
    // Owns a new locale until it is filled, so an exception on the way frees it and the table
    // never shows it half done.
    std::unique_ptr<Locale> created;
    if (locale == nullptr) {
        created = std::make_unique<Locale>(description);
        locale = created.get();
    }
    // Shrinks as well as grows: with 512 entries held and 256 translations given, ids 256 to 511
    // lose theirs. Empty translations below the new size leave old entries alone, so a reload does
    // not clear them.
    locale->messages_.resize(translations.size());
    for (std::size_t id = 0; id < translations.size(); ++id) {
        if (translations[id].empty()) {
            continue;
        }
        // An entry already there takes the text into the storage it has (a reload).
        std::unique_ptr<LocaleMessage>& entry = locale->messages_[id];
        if (entry) {
            entry->state = 0;
            entry->text = translations[id];
        } else {
            entry = std::make_unique<LocaleMessage>(LocaleMessage{0, translations[id]});
        }
    }
    if (created) {
        addLocaleLocked(state, std::move(created), description);
    }
    return locale;
}

Locale* getNativeLocale(const std::u16string& description) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    if (state.native == nullptr) {
        state.native = findOrCreateLocale(description);
    }
    return state.native;
}

bool selectLocaleForLanguage(uint16_t language) {
    const std::u16string code = getCountryCode(language);
    Locale* match = nullptr;
    {
        // The block ends the lock before setCurrentLocale runs.
        LocaleState& state = localeState();
        std::lock_guard guard(state.lock);
        for (Locale* locale : state.locales) {
            if (Locale::getCountry(locale) == code) {
                match = locale;
                break;
            }
        }
    }
    if (match == nullptr) {
        return false;
    }
    setCurrentLocale(match);
    return true;
}

Locale* copyLocale(const std::u16string& description, Locale* source) {
    if (source == nullptr) {
        return nullptr;
    }
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    Locale* copy = findOrCreateLocale(description);
    // Copying a locale onto itself would change nothing, so it is skipped.
    if (copy != source) {
        // The copies are built aside and moved in at the end, so a failed allocation leaves the
        // target's messages as they were. Empty slots stay empty.
        std::vector<std::unique_ptr<LocaleMessage>> messages(source->messages_.size());
        for (std::size_t id = 0; id < messages.size(); ++id) {
            if (source->messages_[id]) {
                messages[id] = std::make_unique<LocaleMessage>(*source->messages_[id]);
            }
        }
        copy->messages_ = std::move(messages);
    }
    return copy;
}

bool renameLocale(const std::u16string& oldDescription, const std::u16string& newDescription) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    // Also refuses renaming a locale to the description it already has.
    if (state.localesByName.count(newDescription) != 0) {
        return false;
    }
    auto found = state.localesByName.find(oldDescription);
    if (found == state.localesByName.end()) {
        return false;
    }
    Locale* locale = found->second;
    // A map key cannot be changed in place, so the entry is replaced. The Locale object stays the
    // same, and with it its place in the list and any current or native pointer to it.
    state.localesByName.erase(found);
    state.localesByName.emplace(newDescription, locale);
    locale->description_ = newDescription;
    return true;
}

std::vector<std::u16string> getLocaleNames() {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    std::vector<std::u16string> names;
    for (const Locale* locale : state.locales) {
        names.push_back(Locale::getDescription(locale));
    }
    return names;
}

void destroyLocales() {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    while (!state.locales.empty()) {
        Locale* locale = state.locales.front();
        state.locales.pop_front();
        delete locale;
    }
    // Frees nothing itself, so it has to follow the loop; it clears the map, whose pointers are
    // stale by now, under the same hold of the lock. It also empties the listener set, so
    // listeners must be added again.
    resetLocaleState(state);
}
