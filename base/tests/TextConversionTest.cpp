/*
 * Checks conversion between numbers and text in both directions: integer, hex, real and byte-count
 * output, readers that take a whole text, and scanDouble, which reads a number at the start of a
 * text and reports how far it got. Fixed expectations cover the known limits, and scanDouble is
 * also compared with strtod_l on thousands of random texts. The tests share no data. One of them
 * switches the process locale to German and repeats some conversions, because the decimal point
 * must not follow the user's settings.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "base/TextConversion.h"
#include "testsupport/TestEnvironment.h"

namespace {

// The smallest signed values matter because their magnitude does not fit their own type: 128 is no
// signed char, so a conversion that negates in the argument's type would overflow. int64_t and
// long long can be distinct types of the same width, so both are called.
TEST(TextConversion, DecimalTextsCoverTheFullRangeOfEachType) {
    // The character types must come out as numbers, not as the character with that code.
    EXPECT_EQ(toText(static_cast<signed char>(-128)), u"-128");
    EXPECT_EQ(toText(static_cast<unsigned char>(255)), u"255");
    EXPECT_EQ(toText(static_cast<short>(-32768)), u"-32768");
    EXPECT_EQ(toText(0), u"0");
    EXPECT_EQ(toText(INT32_MIN), u"-2147483648");
    EXPECT_EQ(toText(4294967295u), u"4294967295");
    EXPECT_EQ(toText(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
    EXPECT_EQ(toText(std::numeric_limits<uint64_t>::max()), u"18446744073709551615");
    EXPECT_EQ(toText(std::numeric_limits<long long>::min()), u"-9223372036854775808");
    EXPECT_EQ(toNarrowText(-42), "-42");
    EXPECT_EQ(toNarrowText(std::numeric_limits<unsigned long long>::max()), "18446744073709551615");
}

// HEX_PAD fills up to two digits per byte of the argument's type, so 0x1f gives "001f" as
// uint16_t, and 5 gives "05" as uint8_t. Without it leading zeros are dropped, but zero still
// keeps one digit. Digits are lower case.
TEST(TextConversion, HexTexts) {
    EXPECT_EQ(toHexText(uint16_t(0x1f), HEX_PREFIX | HEX_PAD), u"0x001f");
    EXPECT_EQ(toHexText(uint16_t(0x1f), HEX_PAD), u"001f");
    EXPECT_EQ(toHexText(uint16_t(0x1f), 0), u"1f");
    EXPECT_EQ(toHexText(uint32_t(0), 0), u"0");
    EXPECT_EQ(toHexText(uint32_t(0), HEX_PREFIX), u"0x0");
    // A negative value is written as the bit pattern of its own width: 32 bits of ones give eight
    // f, not the sixteen that widening to 64 bits first would give.
    EXPECT_EQ(toHexText(int32_t(-1), HEX_PAD), u"ffffffff");
    EXPECT_EQ(toHexText(uint8_t(0xAB), HEX_PAD), u"ab");
    EXPECT_EQ(toHexText(uint8_t(5), HEX_PAD), u"05");
    EXPECT_EQ(toHexText(uint64_t(0xDEADBEEF), HEX_PREFIX | HEX_PAD), u"0x00000000deadbeef");
    EXPECT_EQ(toHexText(UINT64_MAX, 0), u"ffffffffffffffff");
    // Pointers take no flags: they have the prefix and sixteen digits, and null is written the
    // same way rather than as a word.
    EXPECT_EQ(toHexText(reinterpret_cast<const void*>(0x1234)), u"0x0000000000001234");
    EXPECT_EQ(toHexText(static_cast<const void*>(nullptr)), u"0x0000000000000000");
    EXPECT_EQ(toNarrowHexText(reinterpret_cast<const void*>(0xabcdef)), "0x0000000000abcdef");
}

struct RealCase {
    double value;
    const char16_t* text;
};

// Below one the text has at most seven decimals and loses its trailing zeros but not the point:
// 1e-8 rounds to 0.0000000 and ends as "0.", and 0.99999999 becomes "1.". From one upwards it has
// six significant digits in the manner of printf's %g, so 1234567 turns into 1.23457e+06.
TEST(TextConversion, CompactRealText) {
    // The first rows fix where a value counts as plain zero: 5e-10 of either sign gives "0", while
    // -1e-9 is already treated as a number and keeps its sign and point.
    const RealCase cases[] = {
        {0.0, u"0"},
        {0.0000000005, u"0"},
        {-0.0000000005, u"0"},
        {-1e-9, u"-0."},
        {1e-8, u"0."},
        {0.99999999, u"1."},
        {0.25, u"0.25"},
        {-0.5, u"-0.5"},
        {-0.0625, u"-0.0625"},
        {0.12345678, u"0.1234568"},
        {0.1, u"0.1"},
        {1.0, u"1"},
        {123.4567, u"123.457"},
        {1234567.0, u"1.23457e+06"},
        {123456789.0, u"1.23457e+08"},
        {-2.5, u"-2.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toText(c.value), c.text) << c.value;
    }
}

// The G texts follow %g with six significant digits. The exponent form starts below 1e-4 and at
// 1e6, so 0.0001 and 123456 stay plain while 1e-5 and 1e6 do not.
TEST(TextConversion, PrintfGAndFixedTexts) {
    EXPECT_EQ(toTextG(0.0), u"0");
    EXPECT_EQ(toTextG(1e-5), u"1e-05");
    EXPECT_EQ(toTextG(0.0001), u"0.0001");
    EXPECT_EQ(toTextG(123456.0), u"123456");
    EXPECT_EQ(toTextG(1e6), u"1e+06");
    EXPECT_EQ(toTextG(1e100), u"1e+100");
    EXPECT_EQ(toTextG(2.5f), u"2.5");
    EXPECT_EQ(toTextG(static_cast<long double>(1.0 / 3.0)), u"0.333333");
    EXPECT_EQ(toNarrowTextG(-1.5e-7), "-1.5e-07");
    EXPECT_EQ(toTextG(std::numeric_limits<double>::infinity()), u"inf");

    EXPECT_EQ(toTextFixed(3.14159, 2), u"3.14");
    // 2.5 is held exactly in binary, so this is a true tie, and it goes to the even neighbour 2
    // rather than up to 3.
    EXPECT_EQ(toTextFixed(2.5, 0), u"2");
    EXPECT_EQ(toTextFixed(1.0, 100), u"1." + std::u16string(64, u'0'));  // precision capped at 64
    // 301 integer digits, the point and two decimals make 304 characters. A text that is too long
    // gives an empty result, not a shortened number that would look valid.
    EXPECT_EQ(toTextFixed(1e300, 2), u"");                               // more than 255 characters
    const double twoTo800 = std::ldexp(1.0, 800);                        // 241 integer digits
    // 241 digits, the point and 13 decimals make exactly 255. One more decimal in the next check
    // makes 256, and the result is empty.
    EXPECT_EQ(toTextFixed(twoTo800, 13).size(), 255u);                   // exactly 255 still fits
    EXPECT_EQ(toTextFixed(twoTo800, 14), u"");
}

// Units change at powers of 1024, and a negative count gives a bare "0" without a unit, unlike a
// true zero.
TEST(TextConversion, ByteCountText) {
    EXPECT_EQ(toByteCountText(-5), u"0");
    EXPECT_EQ(toByteCountText(0), u"0 bytes");
    EXPECT_EQ(toByteCountText(1023), u"1023 bytes");
    EXPECT_EQ(toByteCountText(1024), u"1kb");
    EXPECT_EQ(toByteCountText(1536), u"1.5kb");
    // The tenths are cut, not rounded: 1048575 / 1024 is 1023.999, and rounding would show 1024kb,
    // a value that belongs to the next unit.
    EXPECT_EQ(toByteCountText(1048575), u"1023.9kb");
    EXPECT_EQ(toByteCountText(1048576), u"1Mb");
    // The LL is needed because 5 * 2^30 is 5368709120, which does not fit a 32-bit int.
    EXPECT_EQ(toByteCountText(5LL << 30), u"5Gb");
    EXPECT_EQ(toByteCountText(INT64_MAX), u"8.58993e+09Gb");  // beyond the 32-bit cut, no overflow
}

// The integer readers accept a text only as a whole: white space on either side, a lone sign or a
// trailing letter makes the result invalid. Leading zeros are allowed. A plus sign is taken by
// parseInt32 but refused by parseUInt32.
TEST(TextConversion, IntegerReaders) {
    struct Case {
        const char16_t* text;
        bool valid;
        int32_t value;
    };
    // Both limits appear with their first neighbour outside the range. The row of twenty nines
    // exceeds 64 bits as well, so a reader that notices overflow only after adding up in a wider
    // integer would be caught.
    const Case int32Cases[] = {
        {u"0", true, 0},
        {u"-2147483648", true, INT32_MIN},
        {u"2147483647", true, INT32_MAX},
        {u"2147483648", false, 0},
        {u"-2147483649", false, 0},
        {u"+17", true, 17},
        {u"007", true, 7},
        {u"+", false, 0},
        {u"-", false, 0},
        {u"", false, 0},
        {u" 1", false, 0},
        {u"1 ", false, 0},
        {u"1a", false, 0},
        {u"--1", false, 0},
        {u"99999999999999999999", false, 0},
    };
    for (const auto& c : int32Cases) {
        Validified<int32_t> parsed = parseInt32(c.text);
        // The text is narrowed unit by unit just for the failure message, which is enough because
        // the rows hold ASCII.
        EXPECT_EQ(parsed.isValid(), c.valid)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        if (c.valid) {
            EXPECT_EQ(parsed.getValue(), c.value);
        }
    }
    EXPECT_EQ(parseUInt32(u"4294967295"), Validified<uint32_t>(4294967295u));
    EXPECT_EQ(parseUInt32(u"0042"), Validified<uint32_t>(42u));
    EXPECT_FALSE(parseUInt32(u"4294967296").isValid());
    EXPECT_FALSE(parseUInt32(u"+1").isValid());
    EXPECT_FALSE(parseUInt32(u"").isValid());
    EXPECT_FALSE(parseUInt32(u"\uff11").isValid());  // full-width digit
}

// Leading white space is skipped, but anything after the number, even one blank, makes the text
// invalid. This differs from scanDouble, which stops there and reports the length.
TEST(TextConversion, RealReaderTakesTheWholeText) {
    EXPECT_EQ(parseDouble(u"1.5"), Validified<double>(1.5));
    EXPECT_EQ(parseDouble(u" 1.5"), Validified<double>(1.5));
    EXPECT_EQ(parseDouble(u"\t-2.5e3"), Validified<double>(-2500.0));
    EXPECT_EQ(parseDouble(u"+1.5"), Validified<double>(1.5));
    EXPECT_EQ(parseDouble(u".5"), Validified<double>(0.5));
    EXPECT_FALSE(parseDouble(u"1.5 ").isValid());
    EXPECT_FALSE(parseDouble(u"").isValid());
    EXPECT_FALSE(parseDouble(u" ").isValid());
    EXPECT_FALSE(parseDouble(u"1,5").isValid());
    EXPECT_FALSE(parseDouble(u"1.5\u00e9").isValid());
    // The length is given because the pointer constructor would stop at the null, and the literal
    // is split so that the 2 is not taken into the octal escape. A reader that relied on the
    // terminator would see just "1" and accept the text.
    EXPECT_FALSE(parseDouble(std::u16string(u"1\0"
                                            u"2",
                                            3))
                     .isValid());
    EXPECT_FALSE(parseDouble(u"1.5\uff10").isValid());  // a unit whose low byte is '0' is not a digit
    // 205 units in all, so neither a long text nor a long run of blanks may cut off the number at
    // the end.
    std::u16string longText(200, u' ');
    longText += u"12.25";
    EXPECT_EQ(parseDouble(longText), Validified<double>(12.25));

    // The forms strtod accepts stay valid; overflow gives infinity.
    EXPECT_TRUE(std::isinf(parseDouble(u"1e999").getValue()));
    EXPECT_TRUE(parseDouble(u"1e999").isValid());
    // NaN is unequal even to itself, so it can't be compared with an expected value.
    EXPECT_TRUE(std::isnan(parseDouble(u"nan").getValue()));
    EXPECT_TRUE(parseDouble(u"-inf").isValid());
    // parseFiniteDouble refuses what parseDouble accepts as infinity or NaN: 1e999 is valid above
    // and invalid here.
    EXPECT_FALSE(parseFiniteDouble(u"1e999").isValid());
    EXPECT_FALSE(parseFiniteDouble(u"nan").isValid());
    EXPECT_FALSE(parseFiniteDouble(u"inf").isValid());
    EXPECT_EQ(parseFiniteDouble(u" 2"), Validified<double>(2.0));
}

// German writes a decimal comma, and plain strtod and printf follow the process locale. Without
// care "1.5" would stop being a whole number and 0.25 would be written as "0,25".
TEST(TextConversion, ReadersIgnoreTheProcessLocale) {
    QOR_REQUIRE_LOCALE("de_DE.UTF-8");
    qortest::ScopedCLocale german("de_DE.UTF-8");
    // If the locale were not in force, the checks below would pass without proving anything.
    ASSERT_TRUE(german.ok());
    EXPECT_EQ(parseDouble(u"+1.5"), Validified<double>(1.5));
    EXPECT_EQ(parseDouble(u" 2"), Validified<double>(2.0));
    EXPECT_FALSE(parseDouble(u"1,5").isValid());
    // Under German rules strtod would take all three characters as 1.5. The scan has to stop in
    // front of the comma with length 1.
    ScannedDouble prefix = scanDouble("1,5");
    EXPECT_EQ(prefix.length, 1u);
    EXPECT_EQ(prefix.value, 1.0);
    EXPECT_EQ(toText(0.25), u"0.25");
    EXPECT_EQ(toTextG(1234.5), u"1234.5");
    EXPECT_EQ(toTextFixed(1.5, 2), u"1.50");
    EXPECT_EQ(toByteCountText(1536), u"1.5kb");
}

// The length counts from the start of the text, skipped blanks included: two blanks and the six
// characters of -3.5e2 make 8. A length of 0 means that no number was found.
TEST(TextConversion, ScanDoubleReportsLengthAndRange) {
    EXPECT_EQ(scanDouble("").length, 0u);
    EXPECT_EQ(scanDouble("x1").length, 0u);
    EXPECT_EQ(scanDouble("  -3.5e2xyz").length, 8u);
    EXPECT_EQ(scanDouble("  -3.5e2xyz").value, -350.0);
    // 1e-400 is smaller than the smallest subnormal double, about 4.9e-324, while 1e-300 is still
    // an ordinary value.
    EXPECT_TRUE(scanDouble("1e-400").outOfRange);
    EXPECT_FALSE(scanDouble("1e-300").outOfRange);
    // The view is not terminated after its second character, so a scan that looked for a null
    // would run on and report 5.
    EXPECT_EQ(scanDouble(std::string_view("12345", 2)).length, 2u);  // stops at the view's end
}

// scanDouble reads decimal numbers in place; strtod in the "C" locale over a
// terminated copy is what it must agree with, on numbers and on anything else.
TEST(TextConversion, ScanDoubleAgreesWithStrtod) {
    // The locale is passed to strtod_l explicitly, which keeps the reference reading independent
    // of the process locale.
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(c, nullptr);
    // Compares length, range flag and value for one text. A failing ASSERT returns from this
    // lambda only, so the loops go on with their next text, and the message names the one that
    // failed.
    auto check = [&](const std::string& text) {
        char* end = nullptr;
        // strtod_l sets errno on a range error but never clears it, so an older ERANGE would be
        // taken for one of this call.
        errno = 0;
        double expected = strtod_l(text.c_str(), &end, c);
        // Read straight after the call, before anything else can change errno.
        bool range = errno == ERANGE;
        ScannedDouble scanned = scanDouble(text);
        ASSERT_EQ(scanned.length, static_cast<size_t>(end - text.c_str())) << text;
        ASSERT_EQ(scanned.outOfRange, range) << text;
        // NaNs are compared by kind and sign alone, so a payload as in "nan(123)" may differ.
        if (std::isnan(expected)) {
            ASSERT_TRUE(std::isnan(scanned.value)) << text;
            ASSERT_EQ(std::signbit(scanned.value), std::signbit(expected)) << text;
        } else {
            // A comparison of bytes tells -0.0 from 0.0, which == treats as equal, and demands the
            // same rounding down to the last bit.
            ASSERT_EQ(std::memcmp(&scanned.value, &expected, sizeof expected), 0) << text;
        }
    };
    // Broken forms show how far a number reaches: "1e+" is read as 1 with length 1, and "0x" as 0
    // with length 1. Others sit at the edges of the range: 1.7976931348623157e308 is the largest
    // double, while the same text ending in 159 already overflows.
    for (const char* text : {"0",
                             "-0",
                             "+0.0",
                             "+-1",
                             "-+1",
                             "--1",
                             ".5",
                             "-.5",
                             ".",
                             "-.",
                             "+.e1",
                             "1.",
                             "1e",
                             "1e+",
                             "1e-5x",
                             "0x1p3",
                             "-0X1.8p1",
                             "0x",
                             "00x5",
                             "inf",
                             "-Infinity",
                             "nan",
                             "nan(123)",
                             "1e400",
                             "-1e400",
                             "1e-400",
                             "4e-320",
                             "2.2250738585072014e-308",
                             "2.2250738585072011e-308",
                             "2.225073858507201e-308",
                             " \t\n1.5",
                             "1,5",
                             "1.7976931348623157e308",
                             "1.7976931348623159e308",
                             "123456789012345678901234567890",
                             "0.000000000000000000000000000001e-290"}) {
        check(text);
    }
    // Around the limits of short numbers read exactly in one step.
    const char* const shortLimits[] = {"9007199254740992",
                                       "9007199254740993",
                                       "-9007199254740993e-5",
                                       "900719925474099.3",
                                       "1234567890123456789",
                                       "12345678901234567890",
                                       "0.0000000000000000001",
                                       "0.00000000000000000001",
                                       "1e22",
                                       "1e23",
                                       "3e-22",
                                       "3e-23",
                                       "1.5e+0022",
                                       "1e00001",
                                       "-0e5",
                                       "-0.0",
                                       "5.",
                                       "5.e3",
                                       ".5e-3",
                                       "1e+5x",
                                       "7x",
                                       "0X",
                                       "2E-3"};
    // 9007199254740992 is 2^53, and the integer after it has no double of its own. 10^22 is the
    // largest power of ten that a double holds exactly. The texts of 19 and 20 digits lie on
    // either side of the digit limit.
    for (const char* text : shortLimits) {
        check(text);
    }
    // Random decimal numbers of every size, and random strings of number characters.
    std::mt19937 random(25);
    // The generator has a fixed seed, so a failing text comes up again in the next run with the
    // same standard library.
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> small(0, 25);
    // Exponents to 340 either way pass both ends of the double range, so overflow and underflow
    // are drawn too.
    std::uniform_int_distribution<int> exponent(-340, 340);
    // The remainders of i choose the parts independently: i = 0 gives a minus and a fraction but
    // no exponent, i = 1 gives neither sign nor fraction but an exponent.
    for (int i = 0; i < 20000; ++i) {
        std::string text = i % 3 == 0 ? "-" : "";
        // The count may be 0, so texts without digits, such as "-." or "e12", occur as well.
        for (int n = small(random); n-- > 0;)
            text += char('0' + digit(random));
        if (i % 2 == 0) {
            text += '.';
            for (int n = small(random); n-- > 0;)
                text += char('0' + digit(random));
        }
        if (i % 4 != 0)
            text += "e" + std::to_string(exponent(random));
        check(text);
    }
    // Short numbers, as mesh and NC files hold them, at and beyond the limits
    // of the exact one-step reading (19 digits, 2^53, powers of ten up to 22).
    std::uniform_int_distribution<int> shortExponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        std::string text = i % 2 == 0 ? "-" : "";
        // Gives 1 to 20 digits, one more than the 19 that the one-step reading takes.
        int length = 1 + small(random) % 20;
        // Ranges from 0 to length + 1. A point at 0 comes before the first digit, and the two
        // highest values are never reached by the loop, which leaves an integer: with 3 digits, 3
        // and 4 mean no point.
        int point = small(random) % (length + 2);
        for (int n = 0; n < length; ++n) {
            if (n == point) {
                text += '.';
            }
            text += char('0' + digit(random));
        }
        if (i % 3 != 0)
            text += (i % 5 == 0 ? "E" : "e") + std::to_string(shortExponent(random));
        check(text);
    }
    // These characters can build signs, exponents, hex numbers, infinities and NaNs, along with
    // many near misses. Texts have 0 to 7 of them, so the empty text is tried too.
    const std::string alphabet = "0123456789.eE+-xXpPinfaINFANy( \t";
    std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = small(random) % 8; n-- > 0;)
            text += alphabet[letter(random)];
        check(text);
    }
    freelocale(c);
}

// Each entry of the table is compared with whole masks, not tested for single bits, so an entry
// that mixed two classes would be missing from the class counts.
TEST(TextConversion, CharacterClassTable) {
    int lineEnds = 0, digits = 0, lower = 0, upper = 0, other = 0;
    for (uint32_t mask : characterClasses) {
        lineEnds += mask == CHARACTER_LINE_END;
        digits += mask == CHARACTER_DIGIT;
        lower += mask == CHARACTER_LOWER_HEX;
        upper += mask == CHARACTER_UPPER_HEX;
        // Counts each nonzero entry, those of the four classes included.
        other += mask != 0;
    }
    EXPECT_EQ(lineEnds, 2);
    EXPECT_EQ(digits, 10);
    EXPECT_EQ(lower, 6);
    EXPECT_EQ(upper, 6);
    // 2 + 10 + 6 + 6 is 24, so no entry outside the four classes is set.
    EXPECT_EQ(other, 24);
    EXPECT_EQ(characterClasses['\r'], CHARACTER_LINE_END);
    EXPECT_EQ(characterClasses['7'], CHARACTER_DIGIT);
    EXPECT_EQ(characterClasses['f'], CHARACTER_LOWER_HEX);
    EXPECT_EQ(characterClasses['F'], CHARACTER_UPPER_HEX);
    EXPECT_EQ(characterClasses['g'], 0u);
}

}  // namespace
