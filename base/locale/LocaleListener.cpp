/*
 * Keeps the set of localization listeners in the shared LocaleState and broadcasts events to them.
 * The default hooks do nothing, so a listener overrides only what it needs. The functions here
 * take no lock, which is why adding, removing and notifying belong on one thread.
 */
#include "base/locale/LocaleListener.h"

#include "base/locale/LocaleState.h"

void LocaleListener::messageNotRegistered(const uint32_t&) {}
void LocaleListener::messageRequested(const uint32_t&) {}
void LocaleListener::textSelected(const std::u16string&) {}
void LocaleListener::localeChanged(Locale* const&) {}
void LocaleListener::localeLoaded(Locale* const&) {}
void LocaleListener::reserved(void*) {}

void addLocaleListener(LocaleListener* listener) {
    // Keeps null out of the set, so the broadcasts can call each entry unchecked.
    if (listener != nullptr) {
        localeState().listeners.insert(listener);
    }
}

void removeLocaleListener(LocaleListener* listener) { localeState().listeners.erase(listener); }

void notifyMessageRequested(uint32_t id) {
    // Id 0 is the sentinel, not a real message.
    if (id == 0) {
        return;
    }
    for (LocaleListener* listener : localeState().listeners) {
        listener->messageRequested(id);
    }
}

void notifyTextSelected(const std::u16string& text) {
    for (LocaleListener* listener : localeState().listeners) {
        listener->textSelected(text);
    }
}

void notifyLocaleChanged(Locale* locale) {
    for (LocaleListener* listener : localeState().listeners) {
        listener->localeChanged(locale);
    }
}

void notifyLocaleLoaded(Locale* locale) {
    for (LocaleListener* listener : localeState().listeners) {
        listener->localeLoaded(locale);
    }
}
