/*
 * Checks a scanner that walks through a text with a public cursor: matchIgnoreCase steps over a
 * keyword and readDouble over a number, while callers move the cursor themselves past anything
 * else. The scanner works on its own copy of the text, so cursor and end point into that copy and
 * must be set anew when a scanner is copied. A failed match or read leaves the cursor where it
 * was, which lets a caller try something else from the same place.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>

#include "base/Exception.h"
#include "base/TextScanner.h"
#include "testsupport/TestEnvironment.h"

namespace {

// A keyword must match as a whole before the cursor moves: "hold" agrees with the first four
// letters of "holder" and still leaves it at 0. An empty keyword matches without moving.
TEST(TextScanner, MatchIgnoreCase) {
    struct Case {
        const char* text;
        const char* keyword;
        bool matches;
        size_t cursorAfter;
    } cases[] = {
        {"HOLDER{", "holder", true, 6},
        {"holder{", "HoLdEr", true, 6},
        {"hold", "holder", false, 0},  // meets the end of the text
        {"", "holder", false, 0},
        {"holder", "", true, 0},
        {"$Holder{1}", "$holder{", true, 8},
        {"[older", "{older", false, 0},  // '[' is not a case of '{'
        {"\xC4X", "\xE4x", false, 0},    // only A to Z fold
    };
    for (const auto& c : cases) {
        TextScanner scanner{std::string_view(c.text)};
        EXPECT_EQ(scanner.matchIgnoreCase(c.keyword), c.matches) << c.text << " / " << c.keyword;
        // The offset is taken from the scanner's own text, as the cursor does not point into
        // c.text.
        EXPECT_EQ(static_cast<size_t>(scanner.cursor - scanner.getText().data()), c.cursorAfter) << c.text;
    }
}

TEST(TextScanner, WideMatchIgnoreCase) {
    struct Case {
        const char16_t* text;
        bool matches;
        char16_t atCursor;
    } cases[] = {
        {u"FILE:///C:/x", true, u'C'},
        {u"file:///home/a", true, u'h'},
        {u"File:///", true, 0},
        {u"file://host/share", false, u'f'},
        {u"file:", false, u'f'},
        {u"\u0130ile:///x", false, u'\u0130'},  // dotted capital I is not ASCII
    };
    for (const auto& c : cases) {
        WideTextScanner scanner{std::u16string_view(c.text)};
        EXPECT_EQ(scanner.matchIgnoreCase(u"file:///"), c.matches);
        EXPECT_EQ(*scanner.cursor, c.atCursor);
    }
}

TEST(TextScanner, ScannerOwnsItsCopy) {
    std::string buffer = "1.59";
    TextScanner scanner{std::string_view(buffer).substr(0, 3)};
    // Overwrites the source text. A scanner that still pointed into it would now read nines.
    buffer = "9999";
    EXPECT_EQ(scanner.readDouble(), 1.5);  // the copy ends where the view ended
    EXPECT_EQ(scanner.cursor, scanner.end);
    EXPECT_EQ(*scanner.end, '\0');

    TextScanner first{std::string_view("ab 7")};
    first.cursor += 2;
    // Copied after the cursor has moved, so the copy has to start at offset 2 of its own text.
    // Taking over the pointer would leave it in the text of `first`.
    TextScanner second = first;
    first.cursor = first.end;
    EXPECT_EQ(second.readDouble(), 7.0);  // the copy keeps its own position in its own text
    EXPECT_EQ(second.end - second.getText().data(), 4);
}

// For a row that throws, the value is not looked at.
struct DoubleCase {
    const char* text;
    bool throws;
    double value;
    size_t cursorAfter;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// The cursor offset includes skipped blanks: "  +7}" ends at 4. Overflow yields infinity, but a
// nonzero number that underflows to zero throws, while the subnormal 1e-310 is still returned.
const DoubleCase kDoubleCases[] = {
    {"2.5,3", false, 2.5, 3},  {"1,5", false, 1.0, 1},  // a comma is never a decimal point
    {"  +7}", false, 7.0, 4},  {"\t-0.25e2 ", false, -25.0, 8},
    {"5e", false, 5.0, 1},     {"0x10", false, 16.0, 4},
    {"1e400", false, kInf, 5}, {"-1e400", false, -kInf, 6},
    {"inf", false, kInf, 3},   {"1e-310", false, 1e-310, 6},  // below the normal range but not zero
    {"0", false, 0.0, 1},      {"x", true, 0, 0},
    {"", true, 0, 0},          {".", true, 0, 0},
    {"-", true, 0, 0},         {" ", true, 0, 0},
    {"1e-400", true, 0, 0},  // underflows to zero
    {"-1e-400", true, 0, 0},
};

// Run by two tests, once without a change of locale and once under the German one, with the same
// expectations.
void checkDoubleCases() {
    for (const auto& c : kDoubleCases) {
        TextScanner scanner{std::string_view(c.text)};
        const char* start = scanner.cursor;
        if (c.throws) {
            // Caught by hand because the class name and the empty message are checked as well as
            // the throw.
            try {
                scanner.readDouble();
                ADD_FAILURE() << "no exception for '" << c.text << "'";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.getClassName(), "ParseException") << c.text;
                EXPECT_TRUE(e.getMessage().empty());
            }
        } else {
            EXPECT_EQ(scanner.readDouble(), c.value) << c.text;
        }
        // Checked after a throw too, where the expected offset is 0.
        EXPECT_EQ(static_cast<size_t>(scanner.cursor - start), c.cursorAfter) << c.text;
    }
    // NaN equals nothing, so it can't be a row of the table. Its bracketed part belongs to the
    // number, which leaves the cursor on the x.
    TextScanner notANumber{std::string_view("nan(1)x")};
    EXPECT_TRUE(std::isnan(notANumber.readDouble()));
    EXPECT_EQ(*notANumber.cursor, 'x');
}

TEST(TextScanner, ReadDouble) { checkDoubleCases(); }

TEST(TextScanner, ReadDoubleIgnoresTheProcessLocale) {
    QOR_REQUIRE_LOCALE("de_DE.UTF-8");
    qortest::ScopedCLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok());
    checkDoubleCases();
}

TEST(TextScanner, ReadDoubleAfterAnEarlierRangeError) {
    TextScanner scanner{std::string_view("1e-400 0")};
    EXPECT_THROW(scanner.readDouble(), ParseException);
    // The failed read did not move the cursor, so the six characters of 1e-400 are skipped by
    // hand.
    scanner.cursor += 6;
    // A stale range error together with a result of 0 looks just like an underflow. The reader
    // must not judge by an errno that was set before its call.
    errno = ERANGE;
    EXPECT_EQ(scanner.readDouble(), 0.0);
    EXPECT_EQ(scanner.cursor, scanner.end);
}

TEST(TextScanner, WalksAHolderDefinition) {
    TextScanner scanner{std::string_view("$HOLDER{ 10.5, 20 }")};
    ASSERT_TRUE(scanner.matchIgnoreCase("$holder{"));
    EXPECT_EQ(scanner.readDouble(), 10.5);
    ASSERT_EQ(*scanner.cursor, ',');
    ++scanner.cursor;
    EXPECT_EQ(scanner.readDouble(), 20.0);
    // readDouble skips blanks before a number but not after it, so they have to be passed here
    // before the brace can match.
    while (scanner.cursor != scanner.end && *scanner.cursor == ' ') {
        ++scanner.cursor;
    }
    EXPECT_TRUE(scanner.matchIgnoreCase("}"));
    EXPECT_EQ(scanner.cursor, scanner.end);
    EXPECT_THROW(scanner.readDouble(), ParseException);
}

}  // namespace
