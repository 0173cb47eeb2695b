/*
 * Keeps the installed callbacks in two atomics, so they can be replaced while other threads ask.
 * Each release store pairs with an acquire load, and a null hook brings back the default answer.
 */
#include "base/LocaleHooks.h"

#include <atomic>

namespace {

std::atomic<uint32_t (*)()> languageHook{nullptr};
std::atomic<std::u16string (*)(uint32_t)> messageTextHook{nullptr};

}  // namespace

void installLocaleHooks(const LocaleHooks& hooks) {
    languageHook.store(hooks.currentLanguageIdentifier, std::memory_order_release);
    messageTextHook.store(hooks.messageText, std::memory_order_release);
}

uint32_t currentLanguageIdentifier() {
    // Loaded once, so the pointer tested is the pointer called.
    const auto hook = languageHook.load(std::memory_order_acquire);
    return hook != nullptr ? hook() : 1033;
}

std::u16string currentMessageText(uint32_t id) {
    const auto hook = messageTextHook.load(std::memory_order_acquire);
    return hook != nullptr ? hook(id) : std::u16string();
}
