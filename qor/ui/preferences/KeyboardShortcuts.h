#pragma once
// The texts of keyboard shortcuts: the display names of the keys a shortcut
// can name, and a shortcut as menus write it ("Ctrl+Shift+F3"). A key code
// is 0 to 92 for a named key, 93 and above for the character whose UTF-16
// code unit is the code minus 93, and -1 for no key.

#include <cstdint>
#include <string>

namespace mfcutil::widgets {
struct KeyBinding;
}

inline constexpr int32_t FIRST_CHARACTER_KEY = 93;

// The name of a named key: translated for codes 0 to 30 (modifier keys,
// numpad digits, Tab to Down), fixed for 31 to 92 ("+", "-", "F1" to "F24",
// "0" to "9", "A" to "Z"); the translated "Unknown" for any other code.
std::u16string keyName(int32_t key);

// Empty without a key, whatever the modifiers; else "Ctrl+", "Alt+" and
// "Shift+" (translated) in that order as the modifiers hold them (2 Ctrl,
// 4 Alt, 1 Shift), then the key's name or, from code 93, its character.
std::u16string acceleratorText(const mfcutil::widgets::KeyBinding& binding);

// Makes acceleratorText the text menus show shortcuts with.
void installAcceleratorText();
