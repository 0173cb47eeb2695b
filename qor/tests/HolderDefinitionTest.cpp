/*
 * Fixes the text form of a tool holder in both directions: getHolderDefinition turns
 * "$holder{...}" into sections of two numbers, and getHolderDefinitionString writes them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qor/mastercam/HolderDefinition.h"

namespace {

using Sections = std::vector<ToolGeometry::Section>;

// A fault is not an error for the caller: the result stays valid and holds the sections completed
// before it, possibly none.
TEST(HolderDefinitionTest, ReadsTheFirstDefinitionAndStopsAtAFault) {
    struct Case {
        const char* text;
        Sections sections;
    };
    // "<" repeats the number at the same place in the previous section, so "0 40 35<" gives {0,
    // 40} and {35, 40}. Before the first section it stands for 0.
    const Case cases[] = {
        {"$holder{0 40 35<0 63 20<}", {{0, 40}, {35, 40}, {0, 63}, {20, 63}}},
        {"tool $holder{ 10 20 5 < }", {{10, 20}, {5, 20}}},
        {"$HOLDER{1 2}", {{1, 2}}},
        {"$Holder \t{1.5e1 2<}", {{15, 2}}},
        {"$holders{1 2}", {}},  // the word must be followed by "{"
        {"$holder{<<}", {{0, 0}}},
        {"$holder{1 2 3", {{1, 2}}},  // no closing brace
        {"$holder{1 x 3 4}", {}},
        {"$holder{1 2 3 x}", {{1, 2}}},
        {"$holder{}", {}},
        {"no definition", {}},
        {"cost $5 $holder{1 2}", {}},  // only the first "$" counts
        {"$holder 1 2}", {}},
        {"$holder{1 2} trailing $holder{3 4}", {{1, 2}}},
    };
    for (const Case& c : cases) {
        Validified<Sections> holder = getHolderDefinition(c.text);
        EXPECT_TRUE(holder.isValid()) << c.text;
        EXPECT_EQ(holder.getValue(), c.sections) << c.text;
    }
}

TEST(HolderDefinitionTest, WritesTheSameFormAndReadsItBack) {
    struct Case {
        Sections sections;
        const char* text;
    };
    // A number almost equal to its predecessor becomes "<", as 1e-12 after 0 does.
    const Case cases[] = {
        {{{0, 40}, {35, 40}, {0, 63}, {20, 63}}, "$holder{0 40 35<0 63 20<}"},
        {{{0, 0.5}, {1e-12, 0.5}}, "$holder{0 .5<<}"},
        {{}, "$holder{}"},
        {{{-0.25, 1e-10}, {2.5, 100000}}, "$holder{-0.25 0 2.5 100000}"},
        {{{1234567, 0.125}}, "$holder{1.23457e+06 .125}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getHolderDefinitionString(c.sections), c.text);
        // Only the count is compared, since writing rounds: 1234567 comes back as 1234570.
        Sections back = getHolderDefinition(c.text).getValue();
        ASSERT_EQ(back.size(), c.sections.size()) << c.text;
    }
    // What "<" stands for comes back exactly.
    Sections stepped = {{0, 40}, {35, 40}, {0, 63}, {20, 63}};
    EXPECT_EQ(getHolderDefinition(getHolderDefinitionString(stepped)).getValue(), stepped);
}

}  // namespace
