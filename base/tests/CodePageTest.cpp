/*
 * Checks the conversions between UTF-16 and narrow text in UTF-8, single-byte and multi-byte code
 * pages, and the cutting of text at a byte limit. Two replacement rules run through the tests: the
 * UTF-8 functions put U+FFFD in place of bad input, while toNarrow writes an underscore for what
 * the code page cannot hold. Tables give exact bytes for edge cases, and longer texts exercise
 * output growth and round trips. Some string literals are split because a following letter such as
 * b would otherwise be read as part of the hex escape.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CodePage.h"

namespace {

TEST(CodePage, AnsiCodePageIsUTF8) {
    EXPECT_EQ(getCodePage(), 65001u);
    EXPECT_EQ(toNarrow(u"a\u00e9\u20ac"), "a\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(toWide("a\xc3\xa9\xe2\x82\xac"), u"a\u00e9\u20ac");
    EXPECT_EQ(toNarrow(u""), "");
    EXPECT_EQ(toWide(""), u"");
    // A lone surrogate has no place in UTF-8 and takes the default character;
    // a pair is one character (the UTF-8 conversion itself gives U+FFFD).
    const std::u16string lone{
        u'a', char16_t(0xD800), u'b', char16_t(0xD83D), char16_t(0xDE00), char16_t(0xDC00)};
    // Two lone surrogates give two underscores, while the pair between them becomes one four-byte
    // character.
    EXPECT_EQ(toNarrow(lone), "a_b\xF0\x9F\x98\x80_");
    EXPECT_EQ(toNarrow(std::u16string(1, u'\xDBFF'), CP_UTF8), "_");
}

// A pair of texts used in both directions: utf8 is the expected result in the first test and the
// input in the second, where wide holds the expected replacements.
struct Utf8Case {
    const char* name;
    std::u16string wide;
    std::string utf8;
};

TEST(CodePage, UTF16ToUTF8) {
    // The bytes EF BF BD are U+FFFD in UTF-8. A swapped pair is two lone surrogates and so gives
    // two of them.
    const Utf8Case cases[] = {
        {"ascii", u"Hello, world", "Hello, world"},
        {"embedded zero", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"two bytes", u"\u00e9\u07ff", "\xc3\xa9\xdf\xbf"},
        {"three bytes", u"\u0800\u20ac\uffff", "\xe0\xa0\x80\xe2\x82\xac\xef\xbf\xbf"},
        {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"highest", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
        {"lone high", std::u16string{u'a', char16_t(0xD800), u'b'},
         "a\xef\xbf\xbd"
         "b"},
        {"lone low", std::u16string{char16_t(0xDC00)}, "\xef\xbf\xbd"},
        {"high at end", std::u16string{u'x', char16_t(0xDBFF)}, "x\xef\xbf\xbd"},
        {"swapped pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xef\xbf\xbd\xef\xbf\xbd"},
        {"long ascii then other", u"abcdefghijklmnop\u00e9abcdefgh",
         "abcdefghijklmnop\xc3\xa9"
         "abcdefgh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUTF8(c.wide), c.utf8) << c.name;
    }
}

TEST(CodePage, UTF8ToUTF16ReplacesEachMaximalInvalidSubpart) {
    // A subpart is the longest start of a sequence that could still have become valid. E2 82
    // before z is such a start and gives one replacement. E0 cannot be followed by 80, so E0 80 AF
    // gives three, one per byte.
    const Utf8Case cases[] = {
        {"valid mix", u"a\u00e9\u20ac\U0001F600", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"lone continuation",
         u"a\ufffd"
         u"b",
         "a\x80"
         "b"},
        {"overlong two", u"\ufffd\ufffd", "\xc0\xaf"},
        {"overlong three", u"\ufffd\ufffd\ufffd", "\xe0\x80\xaf"},
        {"encoded surrogate", u"\ufffd\ufffd\ufffd", "\xed\xa0\x80"},
        {"above U+10FFFF", u"\ufffd\ufffd\ufffd\ufffd", "\xf4\x90\x80\x80"},
        {"F5 lead", u"\ufffd", "\xf5"},
        {"truncated three",
         u"\ufffd"
         u"z",
         "\xe2\x82z"},
        {"truncated four at end", u"\ufffd", "\xf0\x9f\x98"},
        {"invalid after ascii run", u"abcdefgh\ufffd", "abcdefgh\xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromUTF8(c.utf8), c.wide) << c.name;
        // Valid input survives the round trip unchanged. A replaced byte comes back as EF BF BD,
        // which differs from the input, so the comparison yields the expected validity.
        EXPECT_EQ(isValidUTF8(c.utf8), toUTF8(c.wide) == c.utf8) << c.name;
    }
}

TEST(CodePage, EveryByteOf1252RoundTripsThroughUTF16AndUTF8) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    std::u16string wide = toWide(all, 1252);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(wide[0x80], u'\u20ac');
    EXPECT_EQ(wide[0x81], u'\u0081');  // undefined bytes map to the C1 controls, as Windows does
    EXPECT_EQ(wide[0x8D], u'\u008d');
    EXPECT_EQ(wide[0x9F], u'\u0178');
    EXPECT_EQ(wide[0xE9], u'\u00e9');
    for (int b = 0; b < 256; ++b) {
        // Converts each byte by itself, so a failure names the byte. For example 0x80 becomes
        // U+20AC, passes through UTF-8 as three bytes and returns as 0x80.
        std::string one(1, static_cast<char>(b));
        std::u16string unit = toWide(one, 1252);
        EXPECT_EQ(fromUTF8(toUTF8(unit)), unit) << b;
        EXPECT_EQ(toNarrow(fromUTF8(toUTF8(unit)), 1252), one) << b;
    }
    EXPECT_EQ(toNarrow(wide, 1252), all);
}

TEST(CodePage, UnrepresentableCharactersBecomeUnderscore) {
    EXPECT_EQ(toNarrow(u"a\u20ac\u4e2d", 1252), "a\x80_");
    EXPECT_EQ(toNarrow(u"\U0001F600x", 1252), "_x");  // a surrogate pair is one character
    EXPECT_EQ(toNarrow(u"\u0080", 1252), "_");        // C1 control without a byte of its own
    // Code page 1251 has no accented e; it becomes an underscore and not a plain e.
    EXPECT_EQ(toNarrow(u"a\u4e2d\u00e9", 1251), "a__");
    EXPECT_EQ(toNarrow(u"\u0416\u20ac", 1251), "\xc6\x88");
    EXPECT_EQ(toNarrow(u"\U0001F600", 932), "_");
}

TEST(CodePage, MultiByteCodePagesConvertWholeTexts) {
    // Each kanji takes two bytes, more than the first guess of the output size for the mixed text.
    std::u16string kanji;
    // 15000 characters, which come to 30000 bytes in code page 932.
    for (int i = 0; i < 5000; ++i) {
        kanji += u"\u65e5\u672c\u8a9e";
    }
    std::string sjis = toNarrow(kanji, 932);
    ASSERT_EQ(sjis.size(), kanji.size() * 2);
    EXPECT_EQ(sjis.substr(0, 6), "\x93\xfa\x96\x7b\x8c\xea");
    EXPECT_EQ(toWide(sjis, 932), kanji);
    EXPECT_EQ(toWide("\x93\xfa\x96", 932), u"\u65e5\ufffd");  // cut after a lead byte
    // Four bytes per code unit: more than twice the first guess, so the output buffer grows.
    std::u16string latin(3000, u'\u00c0');
    // GB18030 needs four bytes for this letter, so 3000 characters become 12000 bytes.
    std::string gb18030 = toNarrow(latin, 54936);
    ASSERT_EQ(gb18030.size(), latin.size() * 4);
    EXPECT_EQ(gb18030.substr(0, 4), "\x81\x30\x86\x38");
    EXPECT_EQ(toWide(gb18030, 54936), latin);
    EXPECT_EQ(toWide("a\xa4\xa4", 950), u"a\u4e2d");
    // The Korean decoder takes an invalid pair in at the end before it says so:
    // its replacement ends the text, which is not read past.
    EXPECT_EQ(toWide("\x82\xa0\x82\x30\xa2\xe8", 949), u"\uad87\ufffd0\ufffd");
    // The limit equals the length, so the text comes back whole even though parts of it do not
    // decode.
    EXPECT_EQ(cutToByteLimit("\x82\xa0\x82\x30\xa2\xe8", 6, 949), "\x82\xa0\x82\x30\xa2\xe8");
    EXPECT_EQ(toWide("\xc6", 1251), u"\u0416");
}

TEST(CodePage, ComposingCodePagesKeepTheirLastLetter) {
    // These decoders hold a letter back in case a combining mark follows.
    EXPECT_EQ(toWide("ab\xff", 1258), u"ab\u00ff");
    // In code page 1258 the byte EC is a combining acute accent, which joins the held a into one
    // character.
    EXPECT_EQ(toWide("a\xec", 1258), u"\u00e1");
    // The text ends while the letter is still held back, so the conversion has to release it at
    // the end.
    EXPECT_EQ(toWide("\xe0", 1255), u"\u05d0");
    // FF is undefined in this code page; the held letter must come out before the replacement.
    EXPECT_EQ(toWide("\xe0\xff", 1255), u"\u05d0\ufffd");
}

TEST(CodePage, UnknownCodePageGivesEmptyText) {
    // An unknown code page gives empty text in both directions, not an exception and not a copy of
    // the ASCII characters.
    EXPECT_EQ(toNarrow(u"abc", 4711), "");
    EXPECT_EQ(toWide("abc", 4711), u"");
}

TEST(CodePage, TextOfUnlabelledFiles) {
    EXPECT_EQ(fromUTF8Or1252("caf\xc3\xa9"), u"caf\u00e9");
    // E9 followed by a space is not valid UTF-8, so the whole text is read as 1252, where 80 is
    // the euro sign.
    EXPECT_EQ(fromUTF8Or1252("caf\xe9 \x80"), u"caf\u00e9 \u20ac");
}

TEST(CodePage, ToWideASCIIKeepsLengthAndZeroesHighBytes) {
    // The result has one unit per byte, with a zero in place of the byte above 7F, so positions
    // stay aligned.
    EXPECT_EQ(toWideASCII(std::string_view("a\xe9"
                                           "b")),
              (std::u16string{u'a', 0, u'b'}));
    // Without a length the text ends at its first zero byte, and a null pointer counts as empty
    // text.
    EXPECT_EQ(toWideASCII("ab\0cd"), u"ab");
    EXPECT_EQ(toWideASCII(static_cast<const char*>(nullptr)), u"");
}

// The limit counts bytes, and the expected text is the longest run of whole characters that fits.
struct CutCase {
    std::string text;
    size_t limit;
    uint32_t codePage;
    std::string expected;
};

TEST(CodePage, CuttingAtAByteLimitNeverSplitsACharacter) {
    const std::string euro = "\xe2\x82\xac";
    // The euro sign takes three bytes, so "ab" plus euro at limit 4 would keep E2 82; the cut
    // steps back to 2. In 932, limit 4 falls after the lead byte 96, which is dropped, leaving 3
    // bytes. A limit on a character boundary cuts exactly there.
    const CutCase cases[] = {
        {"abcdef", 4, CP_ACP, "abcd"},
        {"abc", 10, CP_ACP, "abc"},
        {"ab" + euro, 3, CP_ACP, "ab"},
        {"ab" + euro, 4, CP_ACP, "ab"},
        {"ab" + euro, 5, CP_ACP, "ab" + euro},
        {"ab" + euro + "c", 5, CP_UTF8, "ab" + euro},
        {"a\xf0\x9f\x98\x80", 4, CP_ACP, "a"},
        {"a\xc3\xa9", 2, CP_ACP, "a"},
        {"\xff\xfe\xfd", 2, CP_ACP, "\xff\xfe"},  // invalid bytes are cut as single bytes
        {"a\x80\x80\x80\x80", 3, CP_ACP, "a\x80\x80"},
        {"ab\xe9", 2, 1252, "ab"},
        {"a\x93\xfa\x96\x7b", 4, 932, "a\x93\xfa"},
        {"a\x93\xfa\x96\x7b", 3, 932, "a\x93\xfa"},
        {"\x93\xfa\x96\x7b", 3, 932, "\x93\xfa"},
        {"", 0, CP_ACP, ""},
        {euro, 0, CP_ACP, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cutToByteLimit(c.text, c.limit, c.codePage), c.expected) << c.text << " / " << c.limit;
    }
}

}  // namespace
