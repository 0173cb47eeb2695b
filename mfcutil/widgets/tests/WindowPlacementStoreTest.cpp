/*
 * Checks that a window placement survives the trip through the registry and reaches real windows.
 * The fixture opens one key that the storing and reading tests share, so what storeWindowPlacement
 * writes as text under "geometry" is what loadWindowPlacement parses next, and a test can also
 * plant its own text there. Applying is tested on windows of a class the fixture registers, and
 * centring needs only the screen size, so it runs without the fixture.
 */
#include "mfcutil/widgets/WindowPlacementStore.h"

#include <gtest/gtest.h>

#include "base/system/Registry.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "testsupport/TestEnvironment.h"

using namespace mfcutil::widgets;
namespace ui = platform::ui;

namespace {

class WindowPlacementStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        key_ = RegistryKey::open(RegistryKey::kCurrentUser, std::u16string(u"Software\\qor tests\\placement"),
                                 RegistryKey::kReadWrite, 0);
        // A fatal failure here keeps the test body from running, so no test works on a null key.
        ASSERT_FALSE(key_.isNull());
        ui::registerClass(u"PlacementWindow", &ui::defWindowProcedure);
    }
    // The rectangle is {30, 40, 330, 240} in edges, the one the apply test puts back between its
    // rows. The caller destroys the window.
    ui::WindowHandle makeWindow(uint32_t style) {
        return ui::createWindow(0, u"PlacementWindow", u"w", style, 30, 40, 300, 200, nullptr, 0);
    }
    static ui::WindowPlacement placement(ui::Rect rect, uint32_t show) {
        ui::WindowPlacement p;
        p.showCommand = show;
        p.normalPosition = rect;
        return p;
    }
    qortest::TempFolder home_;
    RegistryKey key_;
};

TEST_F(WindowPlacementStoreTest, StoresAndReadsBackTheValue) {
    struct Case {
        ui::Rect rect;
        uint32_t show;
        std::u16string text;
        uint32_t readShow;  // read into a record showing normally
    };
    // The record holds edges and the text holds origin and size: {120, 80, 760, 560} becomes (760
    // - 120, 560 - 80) = (640, 480), and -900 - (-1700) gives the width 800.
    const Case cases[] = {
        {{120, 80, 760, 560}, ui::SW_SHOWMAXIMIZED, u"((120, 80), (640, 480)) max", ui::SW_SHOWMAXIMIZED},
        {{-1700, -20, -900, 580}, ui::SW_SHOWNORMAL, u"((-1700, -20), (800, 600))", ui::SW_SHOWNORMAL},
        {{5, 6, 15, 26}, ui::SW_MINIMIZE, u"((5, 6), (10, 20)) min", ui::SW_MINIMIZE},
        // Minimised by the user: no state word, so the window's own state stays.
        {{5, 6, 15, 26}, ui::SW_SHOWMINIMIZED, u"((5, 6), (10, 20))", ui::SW_SHOWNORMAL},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(storeWindowPlacement(placement(c.rect, c.show), key_));
        EXPECT_EQ(*key_.getText(std::u16string(u"geometry")), c.text);
        ui::WindowPlacement read = placement({}, ui::SW_SHOWNORMAL);
        ASSERT_TRUE(loadWindowPlacement(read, key_));
        EXPECT_EQ(read.showCommand, c.readShow) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(read.normalPosition.left, c.rect.left);
        EXPECT_EQ(read.normalPosition.top, c.rect.top);
        EXPECT_EQ(read.normalPosition.right, c.rect.right);
        EXPECT_EQ(read.normalPosition.bottom, c.rect.bottom);
    }
    // Empty and inverted rectangles are never stored.
    key_.setText(std::u16string(u"geometry"), u"kept");
    EXPECT_FALSE(storeWindowPlacement(placement({10, 20, 10, 90}, ui::SW_SHOWNORMAL), key_));
    EXPECT_FALSE(storeWindowPlacement(placement({10, 20, 5, 90}, ui::SW_SHOWNORMAL), key_));
    // The planted text is still there, so neither refused call wrote anything.
    EXPECT_EQ(*key_.getText(std::u16string(u"geometry")), u"kept");
}

TEST_F(WindowPlacementStoreTest, ReadsOnlyTheFormat) {
    struct Case {
        std::u16string text;
        bool read;
        ui::Rect rect;
        uint32_t show;
    };
    // Edges come back as origin plus size, (10 + 30, 20 + 40) = (40, 60). A zero size loads
    // although it is not stored. A state word counts only when whole, so "maximum" leaves the
    // state alone, while extra spaces before it or a missing last bracket do no harm. 4294967296
    // would wrap to 0 in 32 bits and 2147483000 + 4000 exceeds 2147483647, so both rows must fail.
    const Case cases[] = {
        {u"((10, 20), (0, 0))", true, {10, 20, 10, 20}, ui::SW_SHOWNORMAL},
        {u"((10, 20), (30, 40))   max", true, {10, 20, 40, 60}, ui::SW_SHOWMAXIMIZED},
        {u"((10, 20), (30, 40)) maximum", true, {10, 20, 40, 60}, ui::SW_SHOWNORMAL},
        {u"((10, 20), (30, 40)) maxmaxmaxmaxmaxmax", true, {10, 20, 40, 60}, ui::SW_SHOWNORMAL},
        {u"((10, 20), (30, 40)", true, {10, 20, 40, 60}, ui::SW_SHOWNORMAL},
        {u"", false, {}, 0},
        {u"((10, 20), (30))", false, {}, 0},
        {u"((10,20), (30, 40))", false, {}, 0},
        {u"((10, 20), (-30, 40))", false, {}, 0},
        {u"((10, 20), (4294967296, 40))", false, {}, 0},
        {u"((2147483000, 20), (4000, 40))", false, {}, 0},
    };
    for (const Case& c : cases) {
        key_.setText(std::u16string(u"geometry"), c.text);
        // A failed load must leave the record as it was, so the expected values fall back to this
        // copy.
        const ui::WindowPlacement before = placement({1, 2, 3, 4}, ui::SW_SHOWNORMAL);
        ui::WindowPlacement read = before;
        const std::string name(c.text.begin(), c.text.end());
        ASSERT_EQ(loadWindowPlacement(read, key_), c.read) << name;
        const ui::Rect expected = c.read ? c.rect : before.normalPosition;
        EXPECT_EQ(read.normalPosition.left, expected.left) << name;
        EXPECT_EQ(read.normalPosition.top, expected.top) << name;
        EXPECT_EQ(read.normalPosition.right, expected.right) << name;
        EXPECT_EQ(read.normalPosition.bottom, expected.bottom) << name;
        EXPECT_EQ(read.showCommand, c.read ? c.show : before.showCommand) << name;
    }
}

TEST_F(WindowPlacementStoreTest, AnEmptyRectangleOrAFixedBorderOnlyMovesTheWindow) {
    const ui::WindowHandle sizable = makeWindow(ui::WS_OVERLAPPEDWINDOW);
    const ui::WindowHandle fixed = makeWindow(ui::WS_OVERLAPPED | ui::WS_CAPTION);
    struct Case {
        ui::WindowHandle window;
        ui::Rect stored;
        ui::Rect expected;
    };
    // Moving keeps the 300 by 200 size: 10 + 300 = 310 and 20 + 200 = 220. The fixed border
    // ignores the stored 500 by 500 and ends at -50 + 300 = 250, while the sizable window takes it
    // whole.
    const Case cases[] = {
        {sizable, {10, 20, 10, 20}, {10, 20, 310, 220}},
        {fixed, {-50, 20, 450, 520}, {-50, 20, 250, 220}},
        {sizable, {-50, 20, 450, 520}, {-50, 20, 450, 520}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(applyWindowPlacement(placement(c.stored, ui::SW_SHOWNORMAL), c.window));
        const ui::Rect now = getWindowPlacement(c.window).normalPosition;
        EXPECT_EQ(now.left, c.expected.left);
        EXPECT_EQ(now.top, c.expected.top);
        EXPECT_EQ(now.right, c.expected.right);
        EXPECT_EQ(now.bottom, c.expected.bottom);
        // Puts the starting rectangle back so that no row depends on the one before; the sizable
        // window serves two of them.
        ui::setWindowPlacement(c.window, placement({30, 40, 330, 240}, ui::SW_SHOWNORMAL));
    }
    ui::destroyWindow(sizable);
    ui::destroyWindow(fixed);
}

TEST(CenterOnScreen, CentresTheSizeLimitedToTheScreen) {
    const int32_t w = ui::getSystemMetrics(ui::SM_CXSCREEN);
    const int32_t h = ui::getSystemMetrics(ui::SM_CYSCREEN);
    ui::WindowPlacement p;
    centerOnScreen(p, 301, 200);
    // Screen and size are halved separately with integer division, 301 / 2 = 150. On a screen 1920
    // wide left is 960 - 150 = 810, while halving the difference would give 809.
    EXPECT_EQ(p.normalPosition.left, w / 2 - 150);
    EXPECT_EQ(p.normalPosition.top, h / 2 - 100);
    EXPECT_EQ(p.normalPosition.right, w / 2 - 150 + 301);
    centerOnScreen(p, w + 100, h * 3);
    EXPECT_EQ(p.normalPosition.left, 0);
    EXPECT_EQ(p.normalPosition.bottom - p.normalPosition.top, h);
}

}  // namespace
