/*
 * Checks the names of key codes, the accelerator texts built from them with their modifiers, and
 * how both follow the current locale. The tables pin the code numbers themselves, so moving a code
 * fails here.
 */
#include "qor/ui/preferences/KeyboardShortcuts.h"

#include <gtest/gtest.h>

#include <string>

#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/KeyBinding.h"

namespace {

using mfcutil::widgets::KeyBinding;

// The current locale outlives a test, and TranslatedNames leaves its own one set. Putting the
// native locale back on both sides keeps the English expectations independent of test order.
class KeyboardShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override { setCurrentLocale(native); }
    void TearDown() override { setCurrentLocale(native); }
    Locale* native = getNativeLocale(u"Built-in");
};

TEST_F(KeyboardShortcutsTest, KeyNamesByCode) {
    // The rows take both ends of the runs: 6 to 15 numpad digits, 33 to 56 F1 to F24, 57 to 66
    // digits, 67 to 92 letters. Code 93 and negative codes have no name.
    const struct {
        int32_t key;
        const char16_t* name;
    } cases[] = {
        {0, u"Left Shift"}, {5, u"Right Alt"}, {6, u"Numpad 0"}, {15, u"Numpad 9"}, {16, u"Tab"},
        {25, u"Next"},      {26, u"Prior"},    {30, u"Down"},    {31, u"+"},        {32, u"-"},
        {33, u"F1"},        {56, u"F24"},      {57, u"0"},       {66, u"9"},        {67, u"A"},
        {92, u"Z"},         {93, u"Unknown"},  {-1, u"Unknown"}, {-7, u"Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyName(c.key), c.name) << c.key;
    }
}

// Modifiers always come as Ctrl, Alt, Shift; a binding without a key has no
// text whatever its modifiers; codes from 93 are their characters.
TEST_F(KeyboardShortcutsTest, AcceleratorTexts) {
    // Modifiers are bits: 1 Shift, 2 Ctrl, 4 Alt, so 3 reads Ctrl+Shift. Character 0x10000 does
    // not fit one UTF-16 unit and reads Unknown.
    const struct {
        KeyBinding binding;
        const char16_t* text;
    } cases[] = {
        {{35, 3}, u"Ctrl+Shift+F3"},    {{67, 4}, u"Alt+A"},
        {{67, 7}, u"Ctrl+Alt+Shift+A"}, {{93 + u'#', 0}, u"#"},
        {{93 + u'+', 2}, u"Ctrl++"},    {{-1, 7}, u""},
        {{18, 1}, u"Shift+Escape"},     {{93 + 0x10000, 0}, u"Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(::acceleratorText(c.binding), c.text) << c.binding.key << " " << c.binding.modifiers;
    }
}

// Names of codes 0 to 30 and the modifiers follow the locale; the others
// and the characters stay as they are.
TEST_F(KeyboardShortcutsTest, TranslatedNames) {
    // Registers the texts.
    EXPECT_EQ(::acceleratorText({16, 2}), u"Ctrl+Tab");
    EXPECT_EQ(keyName(200), u"Unknown");
    Locale* german = findOrCreateLocale(u"de-shortcuts-test");
    german->setMessage(findMessageId(u"Ctrl"), u"Strg");
    german->setMessage(findMessageId(u"Tab"), u"Tabulator");
    german->setMessage(findMessageId(u"Unknown"), u"Unbekannt");
    // The same bindings now read differently, so a text must be looked up at each call and not
    // kept from the first.
    setCurrentLocale(german);
    EXPECT_EQ(::acceleratorText({16, 2}), u"Strg+Tabulator");
    EXPECT_EQ(::acceleratorText({67, 2}), u"Strg+A");
    EXPECT_EQ(keyName(200), u"Unbekannt");
    EXPECT_EQ(::acceleratorText({200, 0}), u"k");  // 200 - 93 = 107
}

}  // namespace
