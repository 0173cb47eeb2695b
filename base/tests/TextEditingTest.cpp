/*
 * Checks the small text edits: lower case, prefix comparison, trimming, escaping and line ends,
 * mostly for both wide and byte text or with characters just outside the range concerned. Each
 * check is a single call with a fixed result, and nothing is shared between the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/TextEditing.h"

namespace {

// '@' and '[' are the ASCII neighbours of A and Z. The two accented capitals have lower-case forms
// in Unicode but must stay as they are.
TEST(TextEditing, LowerASCIIOnly) { EXPECT_EQ(toLowerASCII(u"AbZ@[\u00c9\u0130"), u"abz@[\u00c9\u0130"); }

TEST(TextEditing, PrefixIgnoringASCIICase) {
    EXPECT_TRUE(startsWithIgnoreCase(u"FILE:///x", u"file:"));
    EXPECT_TRUE(startsWithIgnoreCase(u"http:", u"HTTP:"));
    EXPECT_TRUE(startsWithIgnoreCase(u"", u""));
    EXPECT_FALSE(startsWithIgnoreCase(u"fil", u"file"));
    EXPECT_FALSE(startsWithIgnoreCase(u"\u00c9x", u"\u00e9"));  // only ASCII letters fold
    // The codes of '[' and '{' differ by 0x20, just like those of a letter pair, so blindly
    // folding that bit would match them.
    EXPECT_FALSE(startsWithIgnoreCase(u"[x", u"{"));            // '[' is not a letter
    EXPECT_TRUE(startsWithIgnoreCase("LocalHost/x", "localhost/"));
    EXPECT_FALSE(startsWithIgnoreCase("local", "localhost/"));
}

// Wide text also loses Unicode spaces such as U+3000, while in byte text 0xA0 stays.
TEST(TextEditing, Trim) {
    EXPECT_EQ(trim(u"  a b  "), u"a b");
    EXPECT_EQ(trim(u"   "), u"");
    EXPECT_EQ(trim(u""), u"");
    EXPECT_EQ(trim(u"\t\r\n\v\fx\u00a0\u3000\u2028"), u"x");
    EXPECT_EQ(trim(u"\u200bx"), u"\u200bx");  // a zero-width space is not white space
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("\t\v\f\r\nx\xa0"), "x\xa0");  // bytes are classified as in the "C" locale
}

TEST(TextEditing, Escapes) {
    EXPECT_EQ(escapeControlCharacters(u"\t\x1bx"), u"\\t\\033x");
    EXPECT_EQ(escapeControlCharacters(std::u16string(u"\a\b\t\n\v\f\r\0\x01\x1f", 10)),
              u"\\a\\b\\t\\n\\v\\f\\r\\000\\001\\037");
    EXPECT_EQ(escapeControlCharacters(u"a\\b \u00e9\u20ac"), u"a\\b \u00e9\u20ac");
    // A unit above ASCII is written as its low byte in octal: U+20AC has the low byte 0xAC, which
    // is 254.
    EXPECT_EQ(escapeNonASCII(u"\u00e9\u20ac\x7f~\n"), u"\\351\\254\x7f~\\n");
    EXPECT_EQ(escapeNonASCII(u"\U0001F600"), u"\\075\\000");  // each surrogate by its low byte
}

TEST(TextEditing, LineEnds) {
    EXPECT_EQ(toCRLF(u"a\nb"), u"a\r\nb");
    // A return already in front of the line feed is not recognised, so converting twice doubles
    // it.
    EXPECT_EQ(toCRLF(u"a\r\n"), u"a\r\r\n");
    EXPECT_EQ(toCRLF(u"\n\n"), u"\r\n\r\n");
    EXPECT_EQ(removeCarriageReturns(u"a\r\n\r"), u"a\n");
}

}  // namespace
