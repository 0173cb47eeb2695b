#pragma once
// Listeners of the localization: windows learn through it that a text was
// requested or pointed at, that a locale file was read, and above all that the
// current locale changed. Every hook is empty here; a listener overrides what it
// needs. Listeners are added, removed and called on the user-interface thread.

#include <cstdint>
#include <string>

class Locale;

class LocaleListener {
public:
    virtual void messageNotRegistered(const uint32_t& id);
    virtual void messageRequested(const uint32_t& id);
    virtual void textSelected(const std::u16string& text);
    virtual void localeChanged(Locale* const& locale);
    virtual void localeLoaded(Locale* const& locale);
    virtual void reserved(void* data);

protected:
    // Listeners are not deleted through this interface.
    ~LocaleListener() = default;
};

// Adding a listener twice keeps one; removing an absent one does nothing.
void addLocaleListener(LocaleListener* listener);
void removeLocaleListener(LocaleListener* listener);

// Broadcasts in the order of the listener set (by address). The set must not
// change during a broadcast.
void notifyMessageRequested(uint32_t id);  // nothing for id 0
void notifyTextSelected(const std::u16string& text);
void notifyLocaleChanged(Locale* locale);
void notifyLocaleLoaded(Locale* locale);
