/*
 * Checks a bounded list of recent texts, newest first. Adding a non-empty text puts it at the
 * front, removes its earlier copy along with empty and duplicate items, and cuts the list to its
 * maximum; the constructor merely cuts. A table of cases runs construct, add and compare, and two
 * further tests cover construction and many adds in a row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/locale/RecentList.h"

namespace {

using Items = std::vector<std::u16string>;

TEST(RecentList, Add) {
    const Items nine = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
    struct Case {
        const char* what;
        Items items;
        uint32_t maximum;
        std::u16string added;
        Items expected;
    } cases[] = {
        {"moves a present text first", {u"a", u"b", u"c"}, 9, u"b", {u"b", u"a", u"c"}},
        {"the oldest falls off", nine, 9, u"10", {u"10", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"}},
        {"case matters", {u"a", u"B"}, 9, u"b", {u"b", u"a", u"B"}},
        {"empty and duplicate items drop out", {u"a", u"", u"a"}, 9, u"c", {u"c", u"a"}},
        {"maximum 0 keeps the added text", {u"a", u"b"}, 0, u"c", {u"c"}},
        {"maximum 1", {u"a", u"b"}, 1, u"a", {u"a"}},
        {"an empty text changes nothing", {u"a", u"", u"a"}, 9, u"", {u"a", u"", u"a"}},
        {"into an empty list", {}, 9, u"C:\\x.nci", {u"C:\\x.nci"}},
        {"already first", {u"a", u"b"}, 2, u"a", {u"a", u"b"}},
        {"non-ASCII compared exactly", {u"\u00e4", u"\u00c4"}, 9, u"\u00c4", {u"\u00c4", u"\u00e4"}},
    };
    for (const auto& c : cases) {
        RecentList list(c.items, c.maximum);
        list.add(c.added);
        EXPECT_EQ(list.getItems(), c.expected) << c.what;
    }
}

TEST(RecentList, ConstructionKeepsTheFirstMaximumItemsAsTheyAre) {
    RecentList list({u"a", u"", u"a", u"b"}, 3);
    EXPECT_EQ(list.getItems(), (Items{u"a", u"", u"a"}));
    EXPECT_EQ(RecentList({u"a"}, 0).getItems(), Items{});
    EXPECT_EQ(list.get(0), u"a");
    // Index 3 is one past the end and gives an empty text.
    EXPECT_EQ(list.get(3), u"");
}

TEST(RecentList, RepeatedAddsStayBounded) {
    RecentList list({}, 9);
    for (int i = 0; i < 100; ++i) {
        // With 13 letters in turn, a letter comes back after 12 others, when a list of 9 has
        // already dropped it. The last add is i = 99, and 99 % 13 = 8 gives the letter i.
        list.add(std::u16string(1, static_cast<char16_t>(u'a' + i % 13)));
    }
    ASSERT_EQ(list.getItems().size(), 9u);
    EXPECT_EQ(list.get(0), std::u16string(1, static_cast<char16_t>(u'a' + 99 % 13)));
}

}  // namespace
