#include "platform/os/Utf8.h"

#include <gtest/gtest.h>

// Both ways, with what a page or a file name may hold: characters of every
// length, pairs of surrogates, and the broken forms of each.
TEST(Utf8Test, TextConvertsBothWaysAndBrokenFormsBecomeTheReplacement) {
    struct Case {
        std::u16string wide;
        std::string narrow;
    };
    const Case cases[] = {
        {u"", ""},
        {u"Tool 4 \u00f8 10 mm", "Tool 4 \xc3\xb8 10 mm"},
        {u"\u20ac\u4e2d", "\xe2\x82\xac\xe4\xb8\xad"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::utf8FromUtf16(c.wide), c.narrow);
        EXPECT_EQ(platform::utf16FromUtf8(c.narrow), c.wide);
    }
    EXPECT_EQ(platform::utf8FromUtf16(std::u16string(1, u'\xD800') + u"a"),
              "\xef\xbf\xbd"
              "a");
    EXPECT_EQ(platform::utf8FromUtf16(std::u16string(1, u'\xDC00')), "\xef\xbf\xbd");
    for (const char* broken : {"\x80", "\xc3", "\xe2\x82", "\xc0\xaf", "\xff", "\xf0\x9f\x98"}) {
        EXPECT_EQ(platform::utf16FromUtf8(broken).front(), u'\uFFFD') << broken;
    }
    EXPECT_EQ(platform::utf16FromUtf8("\xc3(x"), u"\uFFFD(x");
}
