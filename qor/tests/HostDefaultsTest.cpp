/*
 * Writes raw values into the host's globals and checks what the MasterCam calls make of them, then
 * goes the other way for the setters. The fixture gives each test a host of its own. Numbers, misc
 * values and the C-hook prefix are read through getters, while the prefix and display setters are
 * checked by reading back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "qor/mastercam/Coolant.h"
#include "qor/mastercam/MasterCam.h"

namespace {

class HostDefaultsTest : public ::testing::Test {
protected:
    // Runs before the host member is destroyed, so the session ends while its host still exists.
    void TearDown() override { MasterCam::invalidateSession(); }

    mastercam::control::HostScope host;
};

}  // namespace

// A negative number is clamped to 0, not wrapped into a huge unsigned one: -5 reads 0, while 12
// stays 12.
TEST_F(HostDefaultsTest, NegativeHostNumbersReadZero) {
    struct Case {
        int32_t program;
        int16_t start;
        int16_t increment;
        uint32_t expectedProgram, expectedStart, expectedIncrement;
    };
    for (const Case& c :
         {Case{-5, -1, -32768, 0, 0, 0}, Case{12, 100, 2, 12, 100, 2}, Case{0, 0, 0, 0, 0, 0}}) {
        mastercam::globals().program_number = c.program;
        mastercam::globals().seq_num = c.start;
        mastercam::globals().seq_num_inc = c.increment;
        // The globals are set before the session begins, and each case ends its own, so no case
        // leans on the session before it.
        MasterCam::beginSession();
        EXPECT_EQ(MasterCam::getProgramNumber(), c.expectedProgram);
        EXPECT_EQ(MasterCam::getSequenceStart(), c.expectedStart);
        EXPECT_EQ(MasterCam::getSequenceIncrement(), c.expectedIncrement);
        MasterCam::invalidateSession();
    }
}

TEST_F(HostDefaultsTest, DefaultCoolantAndMiscValues) {
    const Coolant coolant;
    EXPECT_EQ(coolant.mode, 8);
    EXPECT_TRUE(
        std::all_of(coolant.channels.begin(), coolant.channels.end(), [](int16_t v) { return v == 0; }));

    // Eleven host entries are filled but ten are compared, one place on: integers[0] is 101 from
    // host entry 1, and the 100 in entry 0 is not among them.
    for (int i = 0; i <= 10; ++i) {
        mastercam::globals().misc_integers[i] = 100 + i;
        mastercam::globals().misc_reals[i] = 0.5 * i;
    }
    const MiscValues values = MasterCam::getHostMiscValues();
    EXPECT_TRUE(values.flag);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(values.integers[i], 101 + i);
        EXPECT_EQ(values.reals[i], 0.5 * (i + 1));
    }
}

TEST_F(HostDefaultsTest, ChookPrefixReadsToItsFirstZeroOrItsWholeWidth) {
    std::fill(std::begin(mastercam::globals().chook_prefix), std::end(mastercam::globals().chook_prefix),
              u'a');
    EXPECT_EQ(MasterCam::getChookPrefix(), std::u16string(520, u'a'));
    // The characters behind the zero are still 'a', so the result shows that reading stops at
    // index 3.
    mastercam::globals().chook_prefix[3] = 0;
    EXPECT_EQ(MasterCam::getChookPrefix(), u"aaa");
}

TEST_F(HostDefaultsTest, SetChookPrefixStoresOnlyWhatFits) {
    // The doubled slash is collapsed and a closing one is added.
    MasterCam::setChookPrefix(u"/opt/cam//chooks");
    EXPECT_EQ(MasterCam::getChookPrefix(), u"/opt/cam/chooks/");

    // An empty prefix is ignored and the former one stays.
    MasterCam::setChookPrefix(u"");
    EXPECT_EQ(MasterCam::getChookPrefix(), u"/opt/cam/chooks/");

    // 174 characters and the separator make 175: too long, nothing changes.
    MasterCam::setChookPrefix(u"/" + std::u16string(173, u'x'));
    EXPECT_EQ(MasterCam::getChookPrefix(), u"/opt/cam/chooks/");

    // 173 characters and the separator make 174, the longest prefix that is stored.
    const std::u16string fits = u"/" + std::u16string(172, u'x');
    MasterCam::setChookPrefix(fits);
    EXPECT_EQ(MasterCam::getChookPrefix(), fits + u"/");
}

TEST_F(HostDefaultsTest, DisplaySwitches) {
    MasterCam::setToolDisplayed(true);
    EXPECT_TRUE(MasterCam::isToolDisplayed());
    EXPECT_EQ(mastercam::globals().display_tool, 1);
    MasterCam::setToolDisplayed(false);
    EXPECT_FALSE(MasterCam::isToolDisplayed());
    MasterCam::setToolpathDisplayed(true);
    EXPECT_EQ(mastercam::globals().display_toolpath, 1);
    MasterCam::setToolpathDisplayed(false);
    EXPECT_EQ(mastercam::globals().display_toolpath, 0);
}
