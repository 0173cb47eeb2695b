#pragma once
// A command's keyboard shortcut as menus show it. The text of a binding comes
// from the function the preferences install (the translated key and modifier
// names); until one is installed a binding shows no text.

#include <cstdint>
#include <string>

namespace mfcutil::widgets {

struct KeyBinding {
    // -1: no key.
    int32_t key = -1;
    // 1 Shift, 2 Ctrl, 4 Alt.
    int32_t modifiers = 0;
};

using AcceleratorTextFunction = std::u16string (*)(const KeyBinding& binding);

// Empty for a binding without a key.
std::u16string acceleratorText(const KeyBinding& binding);
// Answers the function installed before; null installs none.
AcceleratorTextFunction setAcceleratorTextFunction(AcceleratorTextFunction function);

}  // namespace mfcutil::widgets
