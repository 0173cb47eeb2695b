// The backplot and verify panels over a toolpath of the test's making, on the
// window system's virtual clock (the performance counter follows it): the
// speed table, playing forwards and backwards with and without loop, the
// tail, the status texts, the coalesced refresh, the close, and the verify
// panel's switches and its save of the stock.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/system/Registry.h"
#include "geometry/BinarySTLReader.h"
#include "geometry/FacetContainer.h"
#include "nc/NCToolpath.h"
#include "platform/os/Clock.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ToolBarCtrl.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/ui/manager/BackplotDialog.h"
#include "qor/ui/manager/BackplotSettings.h"
#include "qor/ui/manager/VerifyDialog.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/SessionControl.h"
#include "testsupport/TestEnvironment.h"

namespace ui = platform::ui;
namespace control = mastercam::control;
using panels::BackplotDialog;
using panels::BackplotSettings;
using panels::VerifyDialog;

namespace {

// 10,000,000 counts per second: 10,000 per millisecond of the virtual clock.
int64_t virtualCounter() { return static_cast<int64_t>(ui::getTickCount64()) * 10000; }

// A straight toolpath along X of `length`, in `moves` equal motions, with one
// section (tool, spindle, operation).
NCToolpath lineToolpath(double length, int moves, double diameter, double spindle = -1, bool clockwise = true,
                        uint32_t operation = 0) {
    // Builds moves + 1 points, the first at 0: a length of 10 in 4 moves gives x = 0, 2.5, 5, 7.5
    // and 10, each at feed 250. The index is built once the fragment is in, and the cursor is
    // placed by distance last.
    NCToolpath toolpath;
    NCToolpath::Section& section = toolpath.sections.emplace_back();
    section.placement.setIdentity();
    section.tool.diameter = diameter;
    section.spindleSpeed = spindle;
    section.clockwise = clockwise;
    section.operationId = operation;
    NCToolpath::Fragment fragment;
    for (int i = 0; i <= moves; ++i) {
        toolpath.appendMove(Vector3D(length * i / moves, 0, 0), 250, fragment, 2);
    }
    toolpath.addFragment(fragment);
    toolpath.buildDistanceIndex();
    toolpath.moveTo(0);
    return toolpath;
}

// Holds a panel over a live toolpath, both made anew for each test. The panel is given a pointer
// to live, so live is declared first and is destroyed after it.
class BackplotPanelTest : public ::testing::Test {
protected:
    qortest::TempFolder home;
    control::HostScope host;
    Global::LiveToolpath live;
    BackplotDialog panel;

    void SetUp() override {
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        // Set before the panel exists, so that the times it measures come from the virtual clock
        // and a test's advance gives exact distances.
        platform::setPerformanceCounterSource(&virtualCounter);
        // The settings are one static object that outlives the fixture, so they are put back to
        // their defaults here and again in TearDown.
        BackplotSettings::settings = BackplotSettings();
        control::setScreenUnitSize(1, 1);
        setToolpath(lineToolpath(100, 100, 6));
        ASSERT_TRUE(panel.create(nullptr));
        panel.setToolpath(&live);
    }
    void TearDown() override {
        panel.destroy();
        platform::setPerformanceCounterSource(nullptr);
        BackplotSettings::settings = BackplotSettings();
    }
    // The second step rebuilds the index and sets the cursor to 0 for what was moved in.
    // lineToolpath has already done so, but a plain NCToolpath() has not.
    void setToolpath(NCToolpath toolpath) {
        live.apply([&](NCToolpath& played) { played = std::move(toolpath); });
        live.apply([](NCToolpath& played) {
            played.buildDistanceIndex();
            played.moveTo(0);
        });
    }
    double distance() {
        double d = 0;
        live.apply([&](NCToolpath& toolpath) { d = toolpath.current.distance; });
        return d;
    }
    std::u16string itemText(int32_t id) const { return ui::getWindowText(ui::getDlgItem(panel.m_hWnd, id)); }
    // TBM_SETPOS moves the thumb without telling the parent, so the scroll message a user's drag
    // would end with is sent by hand. Its last argument is the slider's handle, by which a parent
    // tells its sliders apart.
    void setSpeedSlider(int32_t position) {
        const ui::WindowHandle slider = ui::getDlgItem(panel.m_hWnd, BackplotDialog::SPEED);
        ui::sendMessage(slider, ui::TBM_SETPOS, 1, position);
        ui::sendMessage(panel.m_hWnd, ui::WM_HSCROLL, ui::TB_ENDTRACK, reinterpret_cast<ui::LParam>(slider));
    }
    void command(uint32_t id) { ui::sendMessage(panel.m_hWnd, ui::WM_COMMAND, id, 0); }
};

}  // namespace

TEST(BackplotSpeedTest, SliderPositionsGiveTheSpeedTable) {
    // Right of the middle the values follow 100^((position - 7500) / 2500), so 7500 gives 1 and
    // 10000 gives 100; the left side mirrors them with a minus sign, and 5000 itself is 0.
    const std::pair<int32_t, double> table[] = {
        {7500, 1.0}, {10000, 100.0}, {2500, -1.0}, {0, -100.0}, {5000, 0}};
    for (const auto& [position, speed] : table) {
        EXPECT_NEAR(BackplotDialog::speedOfSliderPosition(position), speed, 1e-12) << position;
    }
    // One step off the middle already gives 100^(-2499/2500), about 0.01002, so the scale jumps
    // from 0 to 0.01 instead of growing from nothing.
    EXPECT_NEAR(BackplotDialog::speedOfSliderPosition(5001), 0.01, 0.0001);
    EXPECT_NEAR(BackplotDialog::speedOfSliderPosition(4999), -0.01, 0.0001);
}

// The middle of the speed slider stops the timer but the panel stays playing;
// moving off the middle plays on.
TEST_F(BackplotPanelTest, TheMiddleOfTheSpeedSliderHoldsThePlayWithoutStoppingIt) {
    command(BackplotDialog::START_ANIMATION);
    setSpeedSlider(5000);
    ui::advance(100);
    EXPECT_TRUE(panel.isPlaying());
    EXPECT_DOUBLE_EQ(distance(), 0);
    setSpeedSlider(7500);
    ui::advance(100);
    // The 100 ms held in the middle aren't made up for: just the 100 ms after it count, and they
    // give 0.02.
    EXPECT_NEAR(distance(), 0.02, 1e-9);
}

// 100 ms at speed 1 with a view of two units per pixel pair move the cursor by
// 0.02; the end stops the play, or with loop starts again at 0; backwards play
// stops at 0, or with loop goes round to the end.
TEST_F(BackplotPanelTest, PlayingFollowsTheVirtualClockAndEndsOrLoops) {
    struct Case {
        const char* name;
        double start;
        int32_t speedSlider;
        bool loop;
        uint32_t milliseconds;
        double end;
        bool playing;
    };
    // At speed 1 the cursor moves 0.0002 a millisecond, at speed 100 it moves 0.02. From 99.9 in
    // 100 ms that would be 101.9, so the cursor stops at 100. With loop, the wrap lands exactly on
    // 0 or 100 and drops the overshoot; these waits are 10 ms, as a longer one would play on from
    // there.
    const Case cases[] = {
        {"forwards", 0, 7500, false, 100, 0.02, true},
        {"fast to the end", 99.9, 10000, false, 100, 100, false},
        {"fast round with loop", 99.9, 10000, true, 10, 0, true},
        {"backwards", 50, 2500, false, 100, 49.98, true},
        {"backwards to the start", 0.01, 0, false, 100, 0, false},
        {"backwards round with loop", 0.01, 0, true, 10, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackplotSettings::settings.loopAnimation = c.loop;
        live.apply([&](NCToolpath& toolpath) { toolpath.moveTo(c.start); });
        setSpeedSlider(c.speedSlider);
        command(BackplotDialog::START_ANIMATION);
        ui::advance(c.milliseconds);
        EXPECT_NEAR(distance(), c.end, 1e-9);
        EXPECT_EQ(panel.isPlaying(), c.playing);
        command(BackplotDialog::STOP_ANIMATION);
    }
}

// An empty toolpath has no length to play along or to place on the slider.
TEST_F(BackplotPanelTest, AnEmptyToolpathStopsThePlayAndKeepsTheSliderAtZero) {
    setToolpath(NCToolpath());
    command(BackplotDialog::START_ANIMATION);
    ui::advance(50);
    EXPECT_FALSE(panel.isPlaying());
    command(BackplotDialog::GO_TO_END);
    // The slider shows the distance as a share of the length. An empty toolpath has length 0 and
    // so no share, and the slider stays at 0.
    EXPECT_EQ(ui::sendMessage(ui::getDlgItem(panel.m_hWnd, BackplotDialog::POSITION), ui::TBM_GETPOS), 0);
}

TEST_F(BackplotPanelTest, TheTailIsATenthOfThePathAndAtMostFiftyToolDiameters) {
    BackplotSettings::settings.toolpathMode = BackplotSettings::MODE_TAIL;
    // The tail is the lesser of length / 10 and 50 times the tool diameter of 6, which is 300:
    // 2000 gives 200, while 10000 would give 1000 and is cut to 300.
    const std::pair<double, double> table[] = {{200, 20}, {2000, 200}, {10000, 300}};
    for (const auto& row : table) {
        const double length = row.first;
        const double tail = row.second;
        setToolpath(lineToolpath(length, 10, 6));
        NCToolpath::Position end;
        live.apply([&](NCToolpath& toolpath) { end = toolpath.endPosition(); });
        EXPECT_TRUE(panel.setPosition(end));
        live.apply([&](NCToolpath& toolpath) {
            EXPECT_NEAR(panel.tailLength(toolpath, toolpath.current), tail, 1e-9) << length;
            // With the cursor at the end, the tail starts its own length before it: 10000 - 300 =
            // 9700.
            EXPECT_NEAR(toolpath.tailStart.distance, length - tail, 1e-6) << length;
        });
    }
}

// The status of the shown motion, and the title from its section's operation.
TEST_F(BackplotPanelTest, TheStatusShowsPointFeedSpindleAndTitle) {
    struct Case {
        double spindle;
        bool clockwise;
        std::u16string shown;
    };
    // A spindle speed of -1 shows an empty text, and 800.4 is shown as a whole number, 800.
    const Case cases[] = {{-1, true, u""}, {12000, true, u"12000 CW"}, {800.4, false, u"800 CCW"}};
    for (const Case& c : cases) {
        setToolpath(lineToolpath(10, 4, 6, c.spindle, c.clockwise));
        panel.setToolpath(&live);
        // Four equal motions over 10 put the first end at 2.5, the value the checks after the loop
        // expect for X and the distance.
        command(BackplotDialog::NEXT_MOTION);
        EXPECT_EQ(itemText(BackplotDialog::SPINDLE_SPEED), c.shown);
    }
    EXPECT_EQ(itemText(BackplotDialog::X), u"2.5000");
    EXPECT_EQ(itemText(BackplotDialog::Y), u"0.0000");
    EXPECT_EQ(itemText(BackplotDialog::DISTANCE), u"2.5000");
    EXPECT_EQ(itemText(BackplotDialog::FEEDRATE), u"250.0000");
    // The section has no operation: the title is the panel's own.
    EXPECT_EQ(ui::getWindowText(panel.m_hWnd), u"Backplot");
    // A position before the start only refreshes the status.
    const int repaints = control::repaintCount();
    // A Position left at its defaults counts as before the start: setPosition returns false, the
    // cursor stays at 2.5 and nothing is repainted.
    NCToolpath::Position before;
    EXPECT_FALSE(panel.setPosition(before));
    EXPECT_DOUBLE_EQ(distance(), 2.5);
    EXPECT_EQ(control::repaintCount(), repaints);
}

// Keys on the position slider step by motions; none left is swallowed.
TEST_F(BackplotPanelTest, ArrowKeysOnThePositionSliderStepByMotions) {
    setToolpath(lineToolpath(10, 4, 6));
    const ui::WindowHandle slider = ui::getDlgItem(panel.m_hWnd, BackplotDialog::POSITION);
    auto press = [&](uintptr_t key) {
        // The key is posted to the slider as a real one would be, and advance(0) works off the
        // queue without moving the clock.
        ui::postMessage(slider, ui::WM_KEYDOWN, key, 0);
        ui::advance(0);
    };
    press(ui::VK_RIGHT);
    press(ui::VK_RIGHT);
    EXPECT_DOUBLE_EQ(distance(), 5);
    EXPECT_EQ(ui::sendMessage(slider, ui::TBM_GETPOS), 500000);
    press(ui::VK_LEFT);
    press(ui::VK_LEFT);
    // Two presses bring the cursor from 5 back to 0; the third finds no motion left and changes
    // nothing.
    press(ui::VK_LEFT);
    EXPECT_DOUBLE_EQ(distance(), 0);
}

// A running regeneration's many refresh requests give one repaint after five
// seconds; a refresh repaints at once under its title.
TEST_F(BackplotPanelTest, RefreshRequestsWithinFiveSecondsGiveOneRepaint) {
    const int before = control::repaintCount();
    // The requests come at 0, 500, 1000, 1500 and 2000 ms, and the loop ends at 2500 ms with the
    // repaint still outstanding.
    for (int i = 0; i < 5; ++i) {
        panel.requestRefresh();
        ui::advance(500);
    }
    EXPECT_TRUE(panel.isRefreshPending());
    EXPECT_EQ(control::repaintCount(), before);
    // Brings the clock to 5100 ms: past five seconds from the first request but just 3100 ms after
    // the last. The repaint coming now shows that later requests don't restart the wait, so a
    // steady stream of them can't hold it off.
    ui::advance(2600);
    EXPECT_EQ(control::repaintCount(), before + 1);
    EXPECT_FALSE(panel.isRefreshPending());
    ui::advance(10000);
    EXPECT_EQ(control::repaintCount(), before + 1);

    panel.refresh(u"Backplot - Done");
    ui::advance(0);
    EXPECT_EQ(control::repaintCount(), before + 2);
    EXPECT_EQ(ui::getWindowText(panel.m_hWnd), u"Backplot - Done");
}

// The options menu toggles the settings it shows checked; the tool's look
// moves the tool revision on.
TEST_F(BackplotPanelTest, TheOptionsMenuTogglesTheSettings) {
    ui::InteractionScript script;
    // The choices are used in this order, one for each menu the OPTIONS command opens below, and
    // remaining() at 0 proves that all three menus came up.
    script.chooseMenu(u"Show &Points").chooseMenu(u"&Hollow Tool").chooseMenu(u"Quality/Nicest");
    for (int i = 0; i < 3; ++i) {
        command(BackplotDialog::OPTIONS);
    }
    const BackplotSettings& settings = BackplotSettings::settings;
    EXPECT_TRUE(settings.showPoints);
    EXPECT_TRUE(settings.hollowTool);
    EXPECT_TRUE(settings.showTool);
    EXPECT_EQ(settings.toolRevision, 3u);
    EXPECT_EQ(settings.quality, 2);
    EXPECT_EQ(script.remaining(), 0u);
    BackplotSettings wrapped;
    // At the greatest value the next revision is 1, so the wrap skips 0.
    wrapped.toolRevision = UINT32_MAX;
    wrapped.nextToolRevision();
    EXPECT_EQ(wrapped.toolRevision, 1u);
}

// The toolbar's options button drops its menu down from its arrow as well.
TEST_F(BackplotPanelTest, TheOptionsArrowDropsTheSameMenuDown) {
    ui::InteractionScript script;
    script.chooseMenu(u"Show &Points");
    const ui::WindowHandle toolBar = ui::getDlgItem(panel.m_hWnd, BackplotDialog::TOOLBAR);
    // The style makes the arrow a part of its own that reports a drop-down; the mask leaves the
    // toolbar's other extended styles out of the comparison.
    EXPECT_EQ(ui::sendMessage(toolBar, ui::TB_GETEXTENDEDSTYLE) & ui::TBSTYLE_EX_DRAWDDARROWS,
              ui::TBSTYLE_EX_DRAWDDARROWS);
    ASSERT_TRUE(ui::pressToolBarDropDown(toolBar, static_cast<int32_t>(BackplotDialog::OPTIONS)));
    EXPECT_TRUE(BackplotSettings::settings.showPoints);
    EXPECT_EQ(script.remaining(), 0u);
}

// Both sliders show their ticks: every 50,000 of the position, every 500 of the speed.
TEST_F(BackplotPanelTest, TheSlidersTickEveryTwentiethOfTheirRange) {
    for (const int32_t id : {BackplotDialog::POSITION, BackplotDialog::SPEED}) {
        const ui::WindowHandle slider = ui::getDlgItem(panel.m_hWnd, id);
        // Twenty steps have 21 ticks, both ends counted. TBM_GETTIC leaves the ends out, so index
        // 0 is the first tick inside the range: 1,000,000 / 20 = 50,000 and 10,000 / 20 = 500.
        EXPECT_EQ(ui::sendMessage(slider, ui::TBM_GETNUMTICS), 21) << id;
        EXPECT_EQ(ui::sendMessage(slider, ui::TBM_GETTIC, 0), id == BackplotDialog::POSITION ? 50000 : 500);
    }
}

// The panel only grows in width: no narrower than its position slider was
// made, as high as the layout's frame whether full or minimized.
TEST_F(BackplotPanelTest, SizingKeepsTheLayoutsHeightAndTheSlidersWidth) {
    ui::Rect before;
    ui::getWindowRect(panel.m_hWnd, before);
    ui::setWindowPos(panel.m_hWnd, nullptr, 0, 0, 20, 20, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    ui::Rect small;
    ui::getWindowRect(panel.m_hWnd, small);
    EXPECT_EQ(small.height(), before.height());
    EXPECT_GE(small.width(), 100);
    EXPECT_LE(small.width(), before.width());
    ui::setWindowPos(panel.m_hWnd, nullptr, 0, 0, before.width() + 300, before.height() + 300,
                     ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    ui::Rect large;
    ui::getWindowRect(panel.m_hWnd, large);
    EXPECT_EQ(large.width(), before.width() + 300);
    EXPECT_EQ(large.height(), before.height());
    command(BackplotDialog::MINIMIZE);
    // Asks for the full height again while minimized; the lower layout's height must win, so the
    // limit follows the state of the panel.
    ui::setWindowPos(panel.m_hWnd, nullptr, 0, 0, large.width(), before.height(),
                     ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    ui::Rect minimized;
    ui::getWindowRect(panel.m_hWnd, minimized);
    EXPECT_LT(minimized.height(), before.height());
}

// Closing hides the panel, clears "show toolpath", keeps the placement and
// posts one Escape to the host's main window.
TEST_F(BackplotPanelTest, CloseSavesThePlacementAndPostsEscapeOnce) {
    control::setMainFrame(true);
    BackplotSettings::settings.showToolpath = true;
    // Shown first, since a panel that was never visible would pass the hidden check without any
    // close.
    panel.showBehind();
    ui::setWindowPos(panel.m_hWnd, nullptr, 40, 50, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER);
    ui::sendMessage(panel.m_hWnd, ui::WM_COMMAND, ui::IDCANCEL, 0);
    EXPECT_FALSE(BackplotSettings::settings.showToolpath);
    EXPECT_FALSE(ui::isWindowVisible(panel.m_hWnd));
    int escapes = 0;
    ui::Message message;
    // Each pass takes one key message from the main window's queue and counts it if it is Escape,
    // so a second one would be noticed.
    while (ui::peekMessage(message, MasterCam::getMainWindowHandle(), ui::WM_KEYDOWN, ui::WM_KEYDOWN)) {
        escapes += message.wParam == ui::VK_ESCAPE ? 1 : 0;
    }
    EXPECT_EQ(escapes, 1);
    const RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\ui\\backplot dialog",
                          RegistryKey::kRead, RegistryKey::kDefaultView);
    // The first ten characters hold the left and top corner set above; what follows isn't
    // compared. A missing value reads as empty text and fails the check.
    EXPECT_EQ(key.getText(u"geometry").valueOr(u"").substr(0, 10), u"((40, 50),");
}

namespace {

class VerifyPanelTest : public ::testing::Test {
protected:
    qortest::TempFolder home;
    control::HostScope host;
    VerifyDialog panel;

    void SetUp() override {
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        BackplotSettings::settings = BackplotSettings();
        ASSERT_TRUE(panel.create(nullptr));
    }
    void TearDown() override {
        panel.destroy();
        BackplotSettings::settings = BackplotSettings();
    }
    // BM_CLICK makes the button act as if pressed, so its state changes and the parent is told
    // without further messages.
    void click(int32_t id) { ui::sendMessage(ui::getDlgItem(panel.m_hWnd, id), ui::BM_CLICK, 0, 0); }
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE that a
    // user's choice would send follows by hand.
    void select(int32_t id, int32_t index) {
        const ui::WindowHandle combo = ui::getDlgItem(panel.m_hWnd, id);
        ui::sendMessage(combo, ui::CB_SETCURSEL, static_cast<ui::WParam>(index), 0);
        ui::sendMessage(panel.m_hWnd, ui::WM_COMMAND,
                        ui::makeWParam(static_cast<uint16_t>(id), ui::CBN_SELCHANGE),
                        reinterpret_cast<ui::LParam>(combo));
    }
};

}  // namespace

// No smaller than its frame, no higher; the slider keeps its margins.
TEST_F(VerifyPanelTest, SizingKeepsTheFramesSizeAsTheLeastAndItsHeight) {
    ui::Rect before;
    ui::getWindowRect(panel.m_hWnd, before);
    ui::setWindowPos(panel.m_hWnd, nullptr, 0, 0, 10, 10, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    ui::Rect small;
    ui::getWindowRect(panel.m_hWnd, small);
    EXPECT_GE(small.width(), before.width() - 2);
    EXPECT_EQ(small.height(), before.height());
    ui::setWindowPos(panel.m_hWnd, nullptr, 0, 0, before.width() + 200, before.height() + 200,
                     ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    ui::Rect large;
    ui::getWindowRect(panel.m_hWnd, large);
    EXPECT_EQ(large.width(), before.width() + 200);
    EXPECT_EQ(large.height(), before.height());
    ui::Rect client;
    ui::getClientRect(panel.m_hWnd, client);
    const ui::WindowHandle slider = ui::getDlgItem(panel.m_hWnd, VerifyDialog::SLIDER);
    ui::Rect place;
    ui::getWindowRect(slider, place);
    ui::Point corners[2] = {{place.left, place.top}, {place.right, place.bottom}};
    // Window rectangles are in screen coordinates; a null source window means the screen, and the
    // corners come out relative to the panel's client area. The slider's right margin must then
    // equal its left one after the widening.
    ui::mapWindowPoints(nullptr, panel.m_hWnd, corners, 2);
    EXPECT_EQ(client.right - corners[1].x, corners[0].x);
    EXPECT_EQ(ui::sendMessage(slider, ui::TBM_GETNUMTICS), 21);
}

TEST_F(VerifyPanelTest, SwitchesChangeTheSharedSettings) {
    // Starts in tail mode so that the switch to MODE_ALL by the toolpath box can be seen.
    BackplotSettings::settings.toolpathMode = BackplotSettings::MODE_TAIL;
    click(VerifyDialog::SHOW_TOOLPATH);
    EXPECT_TRUE(BackplotSettings::settings.showToolpath);
    EXPECT_EQ(BackplotSettings::settings.toolpathMode, BackplotSettings::MODE_ALL);
    click(VerifyDialog::TRANSPARENT);
    click(VerifyDialog::STOCK_SIDES);
    click(VerifyDialog::DYNAMIC_ROTATION);
    EXPECT_TRUE(BackplotSettings::settings.transparentStock);
    EXPECT_FALSE(BackplotSettings::settings.stockSides);
    EXPECT_FALSE(BackplotSettings::settings.dynamicRotation);

    // The quality already chosen repaints nothing; another does.
    const int before = control::repaintCount();
    // Index 2 is the quality the panel starts with, so the selection message brings no change and
    // no repaint.
    select(VerifyDialog::QUALITY, 2);
    EXPECT_EQ(control::repaintCount(), before);
    select(VerifyDialog::QUALITY, 4);
    EXPECT_EQ(control::repaintCount(), before + 1);
    EXPECT_EQ(BackplotSettings::settings.verifyQuality, 4);
}

// Each save dialog proposes the next number, even after a cancel; a confirmed
// one writes the stock as binary STL and keeps the folder.
TEST_F(VerifyPanelTest, SaveProposesNumberedNamesAndWritesTheStock) {
    PrimaryFacetContainer stock;
    Facet facet{};
    const float normal[3] = {0, 0, 1};
    const float p0[3] = {0, 0, 0};
    const float p1[3] = {1, 0, 0};
    const float p2[3] = {0, 1, 0};
    facet.set(normal, p0, p1, p2);
    stock.begin();
    stock.addFacet(facet);
    stock.addFacet(facet);
    stock.end();
    panel.setStock(&stock);

    const std::filesystem::path target = home.path() / "stock.stl";
    std::vector<ui::FileDialogRequest> requests;
    int answers = 0;
    ui::CommonDialogProvider provider;
    provider.file = [&](const ui::FileDialogRequest& request) {
        requests.push_back(request);
        ui::FileDialogOutcome outcome;
        // Accepts the second request alone: answers is 0 for the first, which is thus cancelled,
        // and 1 for the second.
        outcome.accepted = answers++ == 1;
        outcome.result = target.u16string();
        return outcome;
    };
    const ui::CommonDialogProviderScope scope(provider);
    // Read before the saves, as the counter is shared by the process and may have moved on.
    // Reading it doesn't use the number up: the first dialog proposes this very one.
    const uint32_t first = VerifyDialog::nextSaveNumber();
    click(VerifyDialog::SAVE);
    click(VerifyDialog::SAVE);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].initialName, u"verify" + std::u16string(1, char16_t(u'0' + first)) + u".stl");
    EXPECT_EQ(requests[1].initialName, u"verify" + std::u16string(1, char16_t(u'0' + first + 1)) + u".stl");
    EXPECT_EQ(requests[1].filter.substr(0, 25), u"Stereolithography (*.stl)");
    ASSERT_TRUE(std::filesystem::exists(target));
    // Binary STL has an 80-byte header, a 4-byte count and 50 bytes for each facet: 84 + 2 * 50 =
    // 184.
    EXPECT_EQ(std::filesystem::file_size(target), 84u + 2 * 50u);
    const RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\ui",
                                              RegistryKey::kRead, RegistryKey::kDefaultView);
    EXPECT_EQ(key.getText(u"import and export folder").valueOr(u""), home.path().u16string());
}

// Without a simulated stock nothing is written and the user is told.
TEST_F(VerifyPanelTest, SaveWithoutAStockWritesNothing) {
    const std::filesystem::path target = home.path() / "none.stl";
    ui::CommonDialogProvider provider;
    provider.file = [&](const ui::FileDialogRequest&) {
        ui::FileDialogOutcome outcome;
        // The dialog is confirmed, so the file is absent for want of a stock and not because of a
        // cancel.
        outcome.accepted = true;
        outcome.result = target.u16string();
        return outcome;
    };
    const ui::CommonDialogProviderScope scope(provider);
    ui::InteractionScript script;
    script.answer(ui::IDOK);
    click(VerifyDialog::SAVE);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(script.remaining(), 0u);
}
