/*
 * Turns a key code and its modifier bits into the text a menu shows. acceleratorText writes the
 * modifiers first and then either converts a character code itself or leaves the code to keyName.
 * keyName walks through adjoining code ranges, each starting where the one before it ends, so
 * moving one boundary shifts its neighbour too.
 */
#include "qor/ui/preferences/KeyboardShortcuts.h"

#include <iterator>
#include <utility>

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/KeyBinding.h"

namespace {

const Message LEFT_SHIFT_KEY = "Left Shift";
const Message RIGHT_SHIFT_KEY = "Right Shift";
const Message LEFT_CTRL_KEY = "Left Ctrl";
const Message RIGHT_CTRL_KEY = "Right Ctrl";
const Message LEFT_ALT_KEY = "Left Alt";
const Message RIGHT_ALT_KEY = "Right Alt";
const Message NUMPAD_0_KEY = "Numpad 0";
const Message NUMPAD_1_KEY = "Numpad 1";
const Message NUMPAD_2_KEY = "Numpad 2";
const Message NUMPAD_3_KEY = "Numpad 3";
const Message NUMPAD_4_KEY = "Numpad 4";
const Message NUMPAD_5_KEY = "Numpad 5";
const Message NUMPAD_6_KEY = "Numpad 6";
const Message NUMPAD_7_KEY = "Numpad 7";
const Message NUMPAD_8_KEY = "Numpad 8";
const Message NUMPAD_9_KEY = "Numpad 9";
const Message TAB_KEY = "Tab";
const Message RETURN_KEY = "Return";
const Message ESCAPE_KEY = "Escape";
const Message SPACE_KEY = "Space";
const Message BACKSPACE_KEY = "Backspace";
const Message INSERT_KEY = "Insert";
const Message DELETE_KEY = "Delete";
const Message HOME_KEY = "Home";
const Message END_KEY = "End";
const Message NEXT_KEY = "Next";
const Message PRIOR_KEY = "Prior";
const Message LEFT_KEY = "Left";
const Message RIGHT_KEY = "Right";
const Message UP_KEY = "Up";
const Message DOWN_KEY = "Down";
const Message UNKNOWN_KEY = "Unknown";
const Message CTRL_MODIFIER = "Ctrl";
const Message ALT_MODIFIER = "Alt";
const Message SHIFT_MODIFIER = "Shift";

// Codes 0 to 30, whose names are translated.
const Message* const TRANSLATED_KEY_NAMES[] = {
    &LEFT_SHIFT_KEY, &RIGHT_SHIFT_KEY, &LEFT_CTRL_KEY, &RIGHT_CTRL_KEY, &LEFT_ALT_KEY, &RIGHT_ALT_KEY,
    &NUMPAD_0_KEY,   &NUMPAD_1_KEY,    &NUMPAD_2_KEY,  &NUMPAD_3_KEY,   &NUMPAD_4_KEY, &NUMPAD_5_KEY,
    &NUMPAD_6_KEY,   &NUMPAD_7_KEY,    &NUMPAD_8_KEY,  &NUMPAD_9_KEY,   &TAB_KEY,      &RETURN_KEY,
    &ESCAPE_KEY,     &SPACE_KEY,       &BACKSPACE_KEY, &INSERT_KEY,     &DELETE_KEY,   &HOME_KEY,
    &END_KEY,        &NEXT_KEY,        &PRIOR_KEY,     &LEFT_KEY,       &RIGHT_KEY,    &UP_KEY,
    &DOWN_KEY,
};
constexpr int32_t PLUS_KEY = 31;
constexpr int32_t MINUS_KEY = 32;
// The ranges adjoin: 33 to 56 are the 24 function keys, 57 to 66 the ten digits, 67 to 92 the 26
// letters, and 93 is FIRST_CHARACTER_KEY.
constexpr int32_t FIRST_FUNCTION_KEY = 33;  // F1 to F24
constexpr int32_t FIRST_DIGIT_KEY = 57;     // "0" to "9"
constexpr int32_t FIRST_LETTER_KEY = 67;    // "A" to "Z"

// Bits that can be combined: 3 means Ctrl with Shift.
constexpr int32_t SHIFT = 1;
constexpr int32_t CTRL = 2;
constexpr int32_t ALT = 4;

}  // namespace

std::u16string keyName(int32_t key) {
    // The test for zero keeps negative codes such as -1 from indexing the table.
    if (key >= 0 && key < static_cast<int32_t>(std::size(TRANSLATED_KEY_NAMES))) {
        return getMessageText(*TRANSLATED_KEY_NAMES[key]);
    }
    if (key == PLUS_KEY) {
        return u"+";
    }
    if (key == MINUS_KEY) {
        return u"-";
    }
    if (key >= FIRST_FUNCTION_KEY && key < FIRST_DIGIT_KEY) {
        std::u16string name = u"F";
        // Code 35 gives 35 - 33 + 1 = 3, hence "F3". The digits are ASCII, so widening them one by
        // one is enough.
        for (char c : std::to_string(key - FIRST_FUNCTION_KEY + 1)) {
            name += static_cast<char16_t>(c);
        }
        return name;
    }
    if (key >= FIRST_DIGIT_KEY && key < FIRST_LETTER_KEY) {
        // Code 59 gives "2", being two past the code of "0".
        return std::u16string(1, static_cast<char16_t>(u'0' + (key - FIRST_DIGIT_KEY)));
    }
    if (key >= FIRST_LETTER_KEY && key < FIRST_CHARACTER_KEY) {
        return std::u16string(1, static_cast<char16_t>(u'A' + (key - FIRST_LETTER_KEY)));
    }
    // Reached by negative codes and by codes from 93 up, which have no name here.
    return getMessageText(UNKNOWN_KEY);
}

std::u16string acceleratorText(const mfcutil::widgets::KeyBinding& binding) {
    if (binding.key == -1) {
        return {};
    }
    std::u16string text;
    // The order of this array, not the value of the bits, decides the order in the text: modifiers
    // 3 with key 35 give "Ctrl+Shift+F3".
    const std::pair<int32_t, const Message*> modifiers[] = {
        {CTRL, &CTRL_MODIFIER}, {ALT, &ALT_MODIFIER}, {SHIFT, &SHIFT_MODIFIER}};
    for (const auto& [bit, name] : modifiers) {
        if ((binding.modifiers & bit) != 0) {
            text += getMessageText(*name) + u"+";
        }
    }
    // Code 158 is the character 158 - 93 = 65, "A". Codes above 93 + 0xFFFF would be cut off by
    // the cast to 16 bits, so they go to keyName, which answers "Unknown".
    if (binding.key < FIRST_CHARACTER_KEY || binding.key > FIRST_CHARACTER_KEY + 0xFFFF) {
        // Beyond the last code unit no character is named.
        text += keyName(binding.key);
    } else {
        text += static_cast<char16_t>(binding.key - FIRST_CHARACTER_KEY);
    }
    return text;
}

// Hands over a plain function, so there is no object to keep alive.
void installAcceleratorText() { mfcutil::widgets::setAcceleratorTextFunction(&acceleratorText); }
