// The roles of chains as the geometry page names, offers and defaults them.

#include "qor/ui/pages/common/ChainTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "qor/Options.h"

namespace {

class ChainTypesTest : public ::testing::Test {
protected:
    // The labels are compared as English text, so the built-in locale is chosen and the result
    // does not depend on the machine's language.
    void SetUp() override { setCurrentLocale(getNativeLocale(u"Built-in")); }
    // The options are shared by the whole process. Beta mode is turned off here even if a test
    // fails midway, because it changes the lists offered.
    void TearDown() override { Options::options().setBetaMode(false); }
};

// "value text" of each entry, in the order offered.
std::vector<std::string> entries(const chaintypes::TypeItems& items) {
    std::vector<std::string> out;
    for (const auto& [value, text] : items) {
        out.push_back(std::to_string(value) + " " + toUTF8(text));
    }
    return out;
}

}  // namespace

TEST_F(ChainTypesTest, TheTypeListsOfferWhatTheStrategyUses) {
    struct Case {
        Strategy::Type strategy;
        bool point;
        std::vector<std::string> offered;
    };
    // The text of a value depends on the strategy and on whether the chain is a point chain: 2
    // reads "Stock" for a pocket's curves, "Predrill" for its points and "Drill" for drilling. The
    // order of the entries is checked too.
    const Case cases[] = {
        {Strategy::CONTOUR, false, {"11 Tilt", "1 Machining", "7 Contact"}},
        {Strategy::SCALLOP, false, {"11 Tilt", "8 Curve", "1 Machining", "7 Contact"}},
        {Strategy::POCKET, false, {"11 Tilt", "1 Machining", "2 Stock"}},
        {Strategy::POCKET_2D, false, {"1 Machining"}},
        {Strategy::SWARF, false, {"10 Bottom Curve", "9 Top Curve"}},
        {Strategy::MORPH, false, {"8 Curve"}},
        {Strategy::DRILLING, true, {"1 Entry", "2 Drill", "6 Home"}},
        {Strategy::POCKET_2D, true, {"1 Entry", "2 Predrill", "6 Home"}},
        {Strategy::POCKET, true, {"1 Entry", "2 Predrill", "12 Z-Level", "6 Home"}},
        {Strategy::RADIAL, true, {"3 Center", "1 Entry", "6 Home"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.strategy));
        EXPECT_EQ(entries(chaintypes::chainTypeItems(c.strategy, c.point)), c.offered);
    }
    // The silhouette: morph works on curves alone; adaptive clearing offers
    // tilt only in beta mode.
    EXPECT_EQ(entries(chaintypes::silhouetteTypeItems(Strategy::MORPH)), std::vector<std::string>{"8 Curve"});
    // This check needs beta mode off, so it has to come before the switch below, which adds tilt
    // at the front of the same list.
    EXPECT_EQ(entries(chaintypes::silhouetteTypeItems(Strategy::ADAPTIVE_CLEARING)),
              (std::vector<std::string>{"1 Machining", "2 Stock"}));
    Options::options().setBetaMode(true);
    EXPECT_EQ(entries(chaintypes::silhouetteTypeItems(Strategy::ADAPTIVE_CLEARING)),
              (std::vector<std::string>{"11 Tilt", "1 Machining", "2 Stock"}));
}

TEST_F(ChainTypesTest, TheSilhouetteKeepsItsOwnNumbers) {
    // (list value, silhouette type) both ways.
    const std::pair<int32_t, int32_t> pairs[] = {{2, 1}, {7, 2}, {8, 3}, {11, 6}};
    // The two numberings agree on none of these pairs, so the functions are checked as inverses of
    // each other: tilt is 11 in the list and 6 as a silhouette.
    for (const auto& [value, silhouette] : pairs) {
        EXPECT_EQ(chaintypes::silhouetteTypeOfListValue(value), silhouette);
        EXPECT_EQ(chaintypes::listValueOfSilhouetteType(silhouette), value);
    }
    // Anything else is machining.
    for (int32_t value : {1, 9, 10, 12, -1}) {
        EXPECT_EQ(chaintypes::silhouetteTypeOfListValue(value), 0) << value;
    }
    // The numbers 4 and 5 lie between known silhouette types and still fall back to machining.
    for (int32_t silhouette : {0, 4, 5, 7, 99}) {
        EXPECT_EQ(chaintypes::listValueOfSilhouetteType(silhouette), 1) << silhouette;
        EXPECT_EQ(toUTF8(chaintypes::silhouetteLabel(silhouette)), "Silhouette (Machining)");
    }
    EXPECT_EQ(toUTF8(chaintypes::silhouetteLabel(6)), "Silhouette (Tilt)");
}

TEST_F(ChainTypesTest, LabelsNameTheTypeAndTheClosure) {
    // Each case gives the label with type and closure and also the one used on renaming, which
    // counts entities instead. The count has no part in the first label.
    struct Case {
        bool point;
        bool closed;
        int32_t type;
        Strategy::Type strategy;
        const char* label;
        int32_t entities;
        const char* renamed;
    };
    // For curves the renamed label mentions closure only when closed and adds the type for stock
    // but not for machining, and a single entity is written in the singular. Point chains show
    // just their type, in lower case when renamed. Type 0 is named "Invalid", while a number
    // without a name, such as 3 for a curve, leaves its place empty.
    const Case cases[] = {
        {false, true, 1, Strategy::CONTOUR, "Chain 1 (Machining - Closed)", 4,
         "Chain 1 (4 entities - closed)"},
        {false, false, 0, Strategy::CONTOUR, "Chain 1 (Invalid - Open)", 1, "Chain 1 (1 entity)"},
        {false, true, 3, Strategy::CONTOUR, "Chain 1 ( - Closed)", 3, "Chain 1 (3 entities - closed)"},
        {false, true, 2, Strategy::POCKET, "Chain 1 (Stock - Closed)", 3,
         "Chain 1 (3 entities - closed - stock)"},
        {false, false, 10, Strategy::SWARF, "Chain 1 (Bottom Guide - Open)", 2, "Chain 1 (2 entities)"},
        {true, false, 2, Strategy::DRILLING, "Chain 1 (Drill)", 4, "Chain 1 (drill)"},
        {true, false, 2, Strategy::POCKET, "Chain 1 (Predrilled)", 4, "Chain 1 (predrilled)"},
        {true, false, 12, Strategy::POCKET, "Chain 1 (Z-Level)", 1, "Chain 1 (z-level)"},
        {true, false, 7, Strategy::POCKET, "Chain 1 ()", 1, "Chain 1 ()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(toUTF8(chaintypes::chainLabel(u"Chain 1", c.point, c.closed, c.type, c.strategy)), c.label);
        EXPECT_EQ(toUTF8(chaintypes::renamedChainLabel(u"Chain 1", c.point, c.closed, c.type, c.entities,
                                                       c.strategy)),
                  c.renamed);
    }
}

TEST_F(ChainTypesTest, UntypedChainsTakeTheirStrategysDefault) {
    // Swarf's guides alternate from the type of the chain before each.
    EXPECT_EQ(chaintypes::defaultChainType(Strategy::SWARF, false, true, 0), chaintypes::BOTTOM_GUIDE);
    // The caller passes the type of the chain before, so a run of untyped swarf chains goes
    // bottom, top, bottom and so on. Passing the wrong one would put two equal guides side by
    // side.
    EXPECT_EQ(chaintypes::defaultChainType(Strategy::SWARF, false, false, chaintypes::BOTTOM_GUIDE),
              chaintypes::TOP_GUIDE);
    EXPECT_EQ(chaintypes::defaultChainType(Strategy::SWARF, false, false, chaintypes::TOP_GUIDE),
              chaintypes::BOTTOM_GUIDE);
    // A point chain is not a guide, so even under swarf it takes the machining type.
    EXPECT_EQ(chaintypes::defaultChainType(Strategy::SWARF, true, true, 0), chaintypes::MACHINING);
    // Curve is the one type the list offers for morph, so the default has to match it.
    EXPECT_EQ(chaintypes::defaultChainType(Strategy::MORPH, false, false, 0), chaintypes::CURVE);
    EXPECT_EQ(chaintypes::defaultChainType(Strategy::PROJECT, true, false, 0), chaintypes::MACHINING);
    EXPECT_EQ(chaintypes::defaultChainType(Strategy::POCKET_2D, false, true, 0), chaintypes::MACHINING);
}
