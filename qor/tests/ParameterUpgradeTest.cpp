/*
 * Upgrades parameter sets stamped with chosen version numbers and checks which entries and
 * warnings come out. A test takes a strategy's default set, overwrites its version entries,
 * changes or erases the entries a conversion touches, and then calls upgrade, or
 * upgradeStrategyParameters for the strategy conversions alone. Sets lacking an entry that the
 * upgrade reads must end in std::out_of_range.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "qor/parameters/Parameters.h"

namespace {

using ID = ParameterID;
using Texts = std::vector<std::u16string>;

const std::u16string STEP_ALONG = u"'Step along' replaced by 'Step along length'";

// Starts from the strategy's default millimetre set and overwrites just the four version entries,
// so the other entries keep their defaults until a test changes them.
Parameters stamped(Strategy::Type strategy, int major, int minor, int micro, int build) {
    Parameters set(strategy, UNIT_MILLIMETERS);
    set.set(ID::MAJOR, major);
    set.set(ID::MINOR, minor);
    set.set(ID::MICRO, micro);
    set.set(ID::BUILD, build);
    return set;
}

class ParameterUpgradeTest : public testing::Test {
protected:
    void SetUp() override { getNativeLocale(u"Built-in"); }
};

TEST_F(ParameterUpgradeTest, ConversionsByVersion) {
    struct Case {
        // The mode goes into entry 10024; the sign change of 20140 depends on it.
        int major, minor, micro, build, mode;
        double offset;
        bool stepAlong;  // 10044 removed with the warning
        bool strategy;   // the swarf conversion
    };
    // The rows bracket the version limits. At 20.0.0, build 32300 in mode 1 turns 0.5 into -0.5
    // while build 32500 keeps 0.5; the swarf conversion still runs at build 32598 and no longer at
    // 32600. For 19.0.0 even build 40000 changes the sign, so a build number counts only together
    // with the numbers before it.
    const Case cases[] = {
        {24, 0, 0, 32854, 1, 0.5, false, false}, {20, 0, 0, 32300, 1, -0.5, true, true},
        {20, 0, 0, 32300, 2, 0.5, true, true},   {20, 0, 0, 32500, 1, 0.5, false, true},
        {20, 0, 0, 32598, 1, 0.5, false, true},  {20, 0, 0, 32600, 1, 0.5, false, false},
        {20, 1, 0, 30000, 1, -0.5, true, false}, {19, 0, 0, 40000, 1, -0.5, true, false},
        {21, 0, 0, 32333, 1, -0.5, true, false}, {-1, 0, 0, 40000, 1, 0.5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.major << "." << c.minor << "." << c.micro << "." << c.build << " mode " << c.mode);
        Parameters set = stamped(Strategy::SWARF, c.major, c.minor, c.micro, c.build);
        set.set(ID{10024}, c.mode);
        set.set(ID{20140}, 0.5);
        set.set(ID{10044}, 3);
        // Erased here so that its presence in the result shows the swarf conversion ran; the
        // non-zero 20025 and 10037 below show its resets to 0.
        set.erase(ID{104});
        set.set(ID{20025}, 2.0);
        set.set(ID{10037}, 4);

        Parameters result;
        // The text already in the list must survive: upgrade appends its warnings and does not
        // clear the list.
        Texts warnings = {u"earlier"};
        ASSERT_TRUE(set.upgrade(result, warnings));
        EXPECT_EQ(result.get<double>(ID{20140}), c.offset);
        EXPECT_EQ(result.contains(ID{10044}), !c.stepAlong);
        const Texts expected = c.stepAlong ? Texts{u"earlier", STEP_ALONG} : Texts{u"earlier"};
        EXPECT_EQ(warnings, expected);
        EXPECT_EQ(result.contains(ID{104}), c.strategy);
        EXPECT_EQ(result.get<double>(ID{20025}), c.strategy ? 0.0 : 2.0);
        EXPECT_EQ(result.get<int>(ID{10037}), c.strategy ? 0 : 4);
        // The version stays as stored; the rest is copied.
        EXPECT_EQ(result.get<int>(ID::BUILD), c.build);
        EXPECT_EQ(result.tool.diameter, set.tool.diameter);
    }
}

TEST_F(ParameterUpgradeTest, UnchangedCurrentSet) {
    const Parameters set(Strategy::PENCIL, UNIT_INCHES);
    Parameters result;
    Texts warnings;
    ASSERT_TRUE(set.upgrade(result, warnings));
    EXPECT_EQ(result.getEntries(), set.getEntries());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ParameterUpgradeTest, StrategyConversions) {
    for (int direction : {0, 1, 2, 3}) {
        Parameters pencil = stamped(Strategy::PENCIL, 20, 0, 0, 32500);
        pencil.set(ID{10028}, direction);
        const Parameters result = upgradeStrategyParameters(pencil);
        // Direction 3 has no counterpart in 10048 and becomes 0, while 10042 takes the direction
        // unchanged.
        EXPECT_EQ(result.get<int>(ID{10048}), direction == 3 ? 0 : direction);
        EXPECT_EQ(result.get<int>(ID{10042}), direction);
        EXPECT_FALSE(result.contains(ID{10028}));
    }
    // Without 10028 there is nothing to convert, so the 2 already in 10048 must not be
    // overwritten.
    Parameters pencil = stamped(Strategy::PENCIL, 20, 0, 0, 32500);
    pencil.erase(ID{10028});
    pencil.set(ID{10048}, 2);
    EXPECT_EQ(upgradeStrategyParameters(pencil).getEntries(), pencil.getEntries());

    for (bool on : {false, true}) {
        Parameters roughing = stamped(Strategy::PARALLEL_ROUGHING, 20, 0, 0, 32500);
        roughing.set(ID{100}, on);
        const Parameters result = upgradeStrategyParameters(roughing);
        // The switch becomes an angle-like number: true gives 90, false gives 0, and the switch
        // itself is dropped.
        EXPECT_EQ(result.get<double>(ID{20168}), on ? 90.0 : 0.0);
        EXPECT_FALSE(result.contains(ID{100}));
    }

    Parameters swarf = stamped(Strategy::SWARF, 20, 0, 0, 32500);
    swarf.erase(ID{104});
    EXPECT_TRUE(upgradeStrategyParameters(swarf).get<bool>(ID{104}));
}

TEST_F(ParameterUpgradeTest, MissingEntriesThrow) {
    Parameters result;
    Texts warnings;
    for (ID id : {ID::MAJOR, ID::MINOR, ID::MICRO, ID::BUILD}) {
        Parameters set = stamped(Strategy::CONTOUR, 24, 0, 0, 32854);
        set.erase(id);
        EXPECT_THROW(set.upgrade(result, warnings), std::out_of_range);
    }
    Parameters noMode = stamped(Strategy::CONTOUR, 20, 0, 0, 32300);
    noMode.set(ID{20140}, 0.5);
    noMode.erase(ID{10024});
    EXPECT_THROW(noMode.upgrade(result, warnings), std::out_of_range);

    // Build 32590 lies where the strategy conversions still run, so the strategy entry is looked
    // up and its absence throws.
    Parameters noStrategy = stamped(Strategy::CONTOUR, 20, 0, 0, 32590);
    noStrategy.erase(ID::STRATEGY);
    EXPECT_THROW(noStrategy.upgrade(result, warnings), std::out_of_range);
    // EXPECT_THROW discards the exception, so the call is repeated to read its message. The check
    // above has already failed if nothing is thrown.
    try {
        noStrategy.upgrade(result, warnings);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
}

}  // namespace
