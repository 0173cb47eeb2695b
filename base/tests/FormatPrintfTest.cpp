/*
 * Tests formatPrintf, which fills printf templates in UTF-8 or UTF-16 from typed arguments. Text
 * arguments of either width may be mixed and are converted to that of the template. A template
 * that does not fit its arguments, or a result that is too long, gives an empty text instead of an
 * error or a shortened result. The limits are 4096 bytes for narrow results and 4095 code units
 * for wide ones. Numbers must look the same whatever locale the process has set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/FormatPrintf.h"
#include "testsupport/TestEnvironment.h"

namespace {

TEST(FormatPrintf, NarrowConversions) {
    // The rows do their formatting while the table is built, so the loop only compares.
    struct Case {
        std::string actual;
        const char* expected;
    };
    const std::string name = "mill";
    // A negative int under %u is read at its own 32 bits: -1 gives 4294967295. I64 and I32 are the
    // length prefixes of Microsoft's printf and work beside the standard h, l and ll. A star takes
    // width or precision from the arguments. As in C, a negative width aligns left, so -4 and 3
    // give a 3 with three blanks after it, and a negative precision counts as none, so 1.5 is
    // written with six decimals.
    const Case cases[] = {
        {formatPrintf("plain"), "plain"},
        {formatPrintf("100%%"), "100%"},
        {formatPrintf("%d|%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42, 42), "42|   42|42   |00042|+42| 42"},
        {formatPrintf("%i", -7), "-7"},
        {formatPrintf("%u", -1), "4294967295"},
        {formatPrintf("%x|%X|%08x|%#x|%o", 255u, 255u, 255u, 255u, 8u), "ff|FF|000000ff|0xff|10"},
        {formatPrintf("%I64d", std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {formatPrintf("%I64u|%llu|%lu", UINT64_MAX, UINT64_MAX, UINT64_MAX),
         "18446744073709551615|18446744073709551615|18446744073709551615"},
        {formatPrintf("%I32d|%hu|%hd|%ld", 5, static_cast<unsigned short>(65535), static_cast<short>(-2), 7L),
         "5|65535|-2|7"},
        {formatPrintf("%g|%g|%g", 123456789.0, 0.5, 1e-5), "1.23457e+08|0.5|1e-05"},
        {formatPrintf("%.2f|%8.3f|%-8.1f|%e|%E", 3.14159, 2.5, 2.5, 12345.678, 0.5),
         "3.14|   2.500|2.5     |1.234568e+04|5.000000E-01"},
        {formatPrintf("%.1f%%", 25.0), "25.0%"},
        {formatPrintf("%f", 2.5f), "2.500000"},
        {formatPrintf("%F|%G|%a", 1.5, 1e-10, 1.0), "1.500000|1E-10|0x1p+0"},
        {formatPrintf("%s|%6s|%-6s|%.2s", "abc", name, "ab", std::string_view("xyz")),
         "abc|  mill|ab    |xy"},
        {formatPrintf("%s", u"wide \u00e9"), "wide \xc3\xa9"},
        {formatPrintf("%S", "capital"), "capital"},
        {formatPrintf("%s", static_cast<const char*>(nullptr)), "(null)"},
        {formatPrintf("[%s%s]", std::string_view(), std::u16string_view()), "[]"},
        {formatPrintf("%.1s|", "\xc3\xa9z"), "|"},  // the precision never splits a character
        {formatPrintf("%c%c|%3c|%-3c|", 'o', 'k', 'a', 'b'), "ok|  a|b  |"},
        {formatPrintf("%c", 65), "A"},
        {formatPrintf("%c", u'\u00e9'), "\xc3\xa9"},
        {formatPrintf("%*d|%-*d|%*d|%.*f", 4, 1, 4, 2, -4, 3, 2, 1.0), "   1|2   |3   |1.00"},
        {formatPrintf("%*s|%.*s", 3, "a", 1, "bc"), "  a|b"},
        {formatPrintf("%.*f|%.*s|%-*d|", -1, 1.5, -1, "abc", -3, 1), "1.500000|abc|1  |"},
        {formatPrintf("%d %s", true, "x"), "1 x"},
        {formatPrintf("a", 1, 2), "a"},  // unused arguments are ignored
        {formatPrintf("%u.%u.%u.%u", 192u, 168u, 0u, 1u), "192.168.0.1"},
        {formatPrintf("{}{%d}", 1), "{}{1}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(FormatPrintf, WideConversions) {
    // Each of these three characters is one UTF-16 unit but three UTF-8 bytes. A width of 5 must
    // therefore add two blanks; counting bytes would add none.
    const std::u16string wide = u"\u65e5\u672c\u8a9e";
    EXPECT_EQ(formatPrintf(u"%.1f%%", 25.0), u"25.0%");
    EXPECT_EQ(formatPrintf(u"Time Zone: %c%02u:%02u", u'+', 1u, 0u), u"Time Zone: +01:00");
    EXPECT_EQ(formatPrintf(u"(%g, %g, %g)", 1.0, -2.5, 1e7), u"(1, -2.5, 1e+07)");
    EXPECT_EQ(formatPrintf(u"%u.%u Build %u %s", 6u, 2u, 9200u, u"SP1"), u"6.2 Build 9200 SP1");
    EXPECT_EQ(formatPrintf(u"part%u.stl", 3u), u"part3.stl");
    EXPECT_EQ(formatPrintf(u"Maximum radial step (%%)"), u"Maximum radial step (%)");
    EXPECT_EQ(formatPrintf(u"Failed to create secondary dom document (0x%08x).", 0x80004005u),
              u"Failed to create secondary dom document (0x80004005).");
    // Widths and precisions count UTF-16 code units; a surrogate pair is never split.
    EXPECT_EQ(formatPrintf(u"[%5s][%.2s][%-4s]", wide, wide, u"\u00e9"),
              u"[  \u65e5\u672c\u8a9e][\u65e5\u672c][\u00e9   ]");
    // This character takes two code units, so a precision of 1 leaves nothing of it and a
    // precision of 2 keeps it whole.
    EXPECT_EQ(formatPrintf(u"[%.1s][%.2s]", u"\U0001F600", u"\U0001F600"), u"[][\U0001F600]");
    EXPECT_EQ(formatPrintf(u"%s and %s", "narrow", wide), u"narrow and " + wide);
    EXPECT_EQ(formatPrintf(u"\u00e9%d\u20ac", 5), u"\u00e95\u20ac");
    EXPECT_EQ(formatPrintf(u"%c", u'\u20ac'), u"\u20ac");
}

TEST(FormatPrintf, MismatchedTemplatesGiveEmptyText) {
    // Templates from edited translations: no undefined behaviour, just an empty result.
    EXPECT_EQ(formatPrintf("%s", 5), "");
    EXPECT_EQ(formatPrintf("%s", 2.5), "");
    EXPECT_EQ(formatPrintf("%d", "text"), "");
    // Integers and floating-point numbers are not converted into each other, in either direction.
    EXPECT_EQ(formatPrintf("%f", 5), "");
    EXPECT_EQ(formatPrintf("%d", 2.5), "");
    EXPECT_EQ(formatPrintf("%c", 2.5), "");
    EXPECT_EQ(formatPrintf("%p", 5), "");
    // A missing argument spoils the whole result, while surplus arguments are merely ignored.
    EXPECT_EQ(formatPrintf("%d %d", 1), "");
    EXPECT_EQ(formatPrintf("%s"), "");
    // In C this conversion writes through its argument; here it is refused like the unknown %y.
    EXPECT_EQ(formatPrintf("%n", 1), "");
    EXPECT_EQ(formatPrintf("%y", 1), "");
    // A single percent sign at the end is an incomplete conversion and not literal text.
    EXPECT_EQ(formatPrintf("50%", 1), "");
    EXPECT_EQ(formatPrintf("%1$d", 1), "");
    // The star needs an integer for the width, so a text in its place is a mismatch.
    EXPECT_EQ(formatPrintf("%*d", "x", 1), "");
    EXPECT_EQ(formatPrintf(u"%s (%s)", u"a"), u"");
    EXPECT_EQ(formatPrintf(u"%.1f%%", u"25"), u"");
    EXPECT_EQ(formatPrintf(u"%s", 42), u"");
}

TEST(FormatPrintf, ResultLimits) {
    const std::string narrow4096(4096, 'x');
    EXPECT_EQ(formatPrintf("%s", narrow4096), narrow4096);
    // One byte over the limit empties the result; it is not cut to 4096.
    EXPECT_EQ(formatPrintf("%s!", narrow4096), "");
    // The wide limit is one lower, so the text that just fitted above is too long here.
    EXPECT_EQ(formatPrintf(u"%s", narrow4096), u"");
    const std::u16string wide4095(4095, u'\u00e9');  // 8190 UTF-8 bytes on the way, counted as 4095 units
    EXPECT_EQ(formatPrintf(u"%s", wide4095), wide4095);
    EXPECT_EQ(formatPrintf(u"%s", wide4095 + u"x"), u"");
    EXPECT_EQ(formatPrintf("%4097d", 1), "");
    EXPECT_EQ(formatPrintf("%4096d", 1).size(), 4096u);
    EXPECT_EQ(formatPrintf("%*d", std::numeric_limits<int>::max(), 1), "");
    EXPECT_EQ(formatPrintf("%.999999999f", 1.0), "");
    // %g drops trailing zeros and %s takes its precision as an upper bound, so both results stay
    // short. The %f before them would really have to write 999999999 decimals.
    EXPECT_EQ(formatPrintf("%.999999999g", 0.5), "0.5");
    EXPECT_EQ(formatPrintf("%.999999999s", "abc"), "abc");
}

TEST(FormatPrintf, NumbersIgnoreTheProcessLocale) {
    QOR_REQUIRE_LOCALE("de_DE.UTF-8");
    // German uses a decimal comma, so output that followed the process locale would give 1,50. The
    // object has to live until the last check.
    qortest::ScopedCLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok());
    EXPECT_EQ(formatPrintf("%.2f|%g|%d", 1.5, 1234.5, 1234567), "1.50|1234.5|1234567");
    EXPECT_EQ(formatPrintf(u"%.1f%%", 25.0), u"25.0%");
}

}  // namespace
