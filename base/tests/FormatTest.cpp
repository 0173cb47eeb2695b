/*
 * Tests the replacement of numbered placeholders such as %1, in wide and narrow text.
 * substituteArguments takes arguments that are already text, format takes typed values, and
 * formatVariants takes an array of Variant, which allows numbers above nine to be tested with real
 * values. A placeholder without a matching argument vanishes without an error, and %% gives a
 * single percent sign.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Format.h"

namespace {

struct Example {
    std::u16string text;
    std::vector<std::u16string> arguments;
    std::u16string result;
};

// The worked examples and edge cases, through the wide and the narrow family.
TEST(Format, SubstitutionRules) {
    // A placeholder takes up to three digits after leading zeros: %0012 is number 12, while %1000
    // is number 100 followed by a plain 0. Number 12 with two arguments vanishes, as does number
    // 0. A percent sign with no digit behind it stays as it is. Inserted text is not searched
    // again, so an argument %1 %2 comes out unchanged. Pairs are read from the left: %%%%%1%% with
    // 7 gives %%7%.
    const std::vector<Example> examples = {
        {u"Bounding box of stock: (%1, %2, %3) -> (%4, %5, %6).",
         {u"1", u"2", u"3", u"4", u"5", u"6"},
         u"Bounding box of stock: (1, 2, 3) -> (4, 5, 6)."},
        {u"Elapsed time %1:%2:%3 and approximate processing time %1:%2:%3",
         {u"0", u"01", u"02"},
         u"Elapsed time 0:01:02 and approximate processing time 0:01:02"},
        {u"Tool view rotation: [[%1, %2, %3], [%4, %5, %6], [%7, %8, %9]]",
         {u"1", u"0", u"0", u"0", u"1", u"0", u"0", u"0", u"1"},
         u"Tool view rotation: [[1, 0, 0], [0, 1, 0], [0, 0, 1]]"},
        {u"100%% done", {u"x"}, u"100% done"},
        {u"%%1", {u"x"}, u"%1"},
        {u"a%12b", {u"x", u"y"}, u"ab"},
        {u"a%0012b", {u"x", u"y"}, u"ab"},
        {u"%1000", {u"x"}, u"0"},
        {u"%0%1", {u"x"}, u"x"},
        {u"25% more", {u"x"}, u"25% more"},
        {u"Ends in %", {u"x"}, u"Ends in %"},
        {u"%1%", {u"x"}, u"x%"},
        {u"%2 before %1", {u"one", u"two"}, u"two before one"},
        {u"%1", {u"%1 %2"}, u"%1 %2"},
        {u"No placeholder", {u"x", u"y"}, u"No placeholder"},
        {u"", {u"x"}, u""},
        {u"%1", {}, u""},
        {u"%%%%%1%%", {u"7"}, u"%%7%"},
    };
    for (const Example& e : examples) {
        std::vector<std::u16string_view> wide(e.arguments.begin(), e.arguments.end());
        EXPECT_EQ(substituteArguments(e.text, wide.data(), wide.size()), e.result);

        std::vector<std::string> narrowTexts;
        for (const std::u16string& argument : e.arguments) {
            // This narrows each UTF-16 unit to one byte, which is right only for ASCII, so the
            // examples in the table must stay ASCII.
            narrowTexts.emplace_back(argument.begin(), argument.end());
        }
        // The views are made after the last string has been added, because a growing vector moves
        // its strings and would leave earlier views dangling.
        std::vector<std::string_view> narrow(narrowTexts.begin(), narrowTexts.end());
        const std::string narrowText(e.text.begin(), e.text.end());
        EXPECT_EQ(substituteArguments(narrowText, narrow.data(), narrow.size()),
                  std::string(e.result.begin(), e.result.end()));
    }
}

TEST(Format, TypedArgumentsInBothFamilies) {
    // Numbers come out in their shortest form, so 0.25f gives 0.25 and the 1.0 in the next check
    // gives 1.
    EXPECT_EQ(format(u"Bounding box of stock: (%1, %2, %3) -> (%4, %5, %6).", 1.5, -2, 3u, 0.25f, int64_t{5},
                     u"six"),
              u"Bounding box of stock: (1.5, -2, 3) -> (0.25, 5, six).");
    EXPECT_EQ(format("Tool view rotation: [[%1, %2, %3], [%4, %5, %6], [%7, %8, %9]]", 1.0, 0, 0, 0, 1.0, 0,
                     0, 0, 1.0),
              "Tool view rotation: [[1, 0, 0], [0, 1, 0], [0, 0, 1]]");
    EXPECT_EQ(format(u"%1 of %2", std::u16string(u"\u00e4"), true), u"\u00e4 of true");
    // A wide argument in a narrow text becomes UTF-8, so U+00E4 turns into two bytes.
    EXPECT_EQ(format("%1: %2", std::u16string(u"\u00e4"), "b"), "\xc3\xa4: b");
    EXPECT_EQ(format(u"%1|%2", std::u16string_view(u"view"), std::string_view("narrow")), u"view|narrow");
    EXPECT_EQ(format("%1|%2", std::u16string_view(u"view"), std::string_view("narrow")), "view|narrow");
    // Without arguments only "%%" is replaced and placeholders vanish.
    EXPECT_EQ(format(u"100%% of %1"), u"100% of ");
    EXPECT_EQ(format("100%% of %1"), "100% of ");
    // A byte above 127 is copied and never read as a digit.
    EXPECT_EQ(format("%\xb9\xc3\xa9%1", "x"), "%\xb9\xc3\xa9x");
    // An argument never referred to is still converted.
    EXPECT_EQ(format(u"%2", Variant(), 2), u"2");
}

TEST(Format, ManyPlaceholders) {
    std::u16string text;
    std::u16string expected;
    for (int i = 0; i < 40; ++i) {
        // Joined repeats contain %%%1, where the pair must be consumed before the placeholder
        // starts. The 200 characters shrink to 160.
        text += u"%1-%%";
        expected += u"ab-%";
    }
    EXPECT_EQ(format(text, u"ab"), expected);
}

TEST(Format, MoreThanNineVariants) {
    std::vector<Variant> values;
    for (int i = 1; i <= 12; ++i) {
        // Each value equals its own placeholder number, so the result shows which one was picked:
        // %12 must give 12 and not value 1 followed by a 2.
        values.emplace_back(i);
    }
    EXPECT_EQ(formatVariants(u"%12 %10 %1", values.data(), values.size()), u"12 10 1");
    // There is no thirteenth value, so that placeholder vanishes and the blank before it remains.
    EXPECT_EQ(formatVariants("%12 %13", values.data(), values.size()), "12 ");
}

}  // namespace
