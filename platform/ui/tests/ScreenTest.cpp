/*
 * Checks a modelled desktop through its window, monitor and clipboard calls: metrics, colours,
 * monitor geometry, coordinate mapping, show states, size limits, owned pop-ups and clipboard
 * text. Tests make windows, act on them, then compare rectangles and state, or the messages a
 * shared Recorder has kept, which they clear first so that creation traffic is not counted. Some
 * tests also install a Recorder handler to answer messages themselves. Monitors and colours are
 * state outside any one window, so a test that changes them must have them put back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "platform/ui/core/Clipboard.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/tests/UiTestSupport.h"

using namespace uitest;

namespace {

class ScreenTest : public UiTest {
protected:
    void TearDown() override {
        // Tests here replace the monitor list, so a single 1920 x 1080 screen with a 40-pixel
        // strip outside its work area is put back even when an assertion ends a test early.
        setMonitors({Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}});
        UiTest::TearDown();
    }
};

TEST_F(ScreenTest, MetricsAndColoursOfTheModelledSystem) {
    struct Case {
        int index;
        int32_t value;
    };
    // The last two rows hold the rule for unknown indices, negative or too large: the answer is 0.
    const Case cases[] = {
        {SM_CXSCREEN, 1920},
        {SM_CYSCREEN, 1080},
        {SM_CXICON, 32},
        {SM_CYICON, 32},
        {SM_CXSMICON, 16},
        {SM_CXDRAG, 4},
        {SM_CYDRAG, 4},
        {SM_CXVSCROLL, 17},
        {SM_CXEDGE, 2},
        {SM_CMONITORS, 1},
        {SM_REMOTESESSION, 0},
        {SM_CYCAPTION, 23},
        {-5, 0},
        {9999, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getSystemMetrics(c.index), c.value) << c.index;
    }
    EXPECT_EQ(getSysColor(COLOR_BTNFACE), 0xF0F0F0u);
    EXPECT_EQ(getSysColor(COLOR_WINDOW), 0xFFFFFFu);
    // Colours are laid out as 0x00BBGGRR, so this is blue D7, green 78, red 00.
    EXPECT_EQ(getSysColor(COLOR_HIGHLIGHT), 0xD77800u);
    EXPECT_EQ(getSysColor(99), 0u);
    setSysColor(COLOR_INFOBK, 0x123456);
    EXPECT_EQ(getSysColor(COLOR_INFOBK), 0x123456u);
    // TearDown above resets only the monitors, so the changed colour is set again here.
    setSysColor(COLOR_INFOBK, 0xE1FFFF);
}

TEST_F(ScreenTest, MonitorsOfAConfiguredScreen) {
    setMonitors({Monitor{{0, 0, 1600, 900}, {0, 0, 1600, 860}},
                 Monitor{{-1280, 100, 0, 1124}, {-1280, 100, 0, 1124}}});
    EXPECT_EQ(getSystemMetrics(SM_CMONITORS), 2);
    // The virtual screen is the box around both monitors: left is min(0, -1280), width 1600 + 1280
    // = 2880, and height runs from min(0, 100) = 0 to max(900, 1124) = 1124.
    EXPECT_EQ(getSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(getSystemMetrics(SM_CXVIRTUALSCREEN), 2880);
    EXPECT_EQ(getSystemMetrics(SM_CYVIRTUALSCREEN), 1124);
    MonitorInfo info;
    ASSERT_TRUE(getMonitorInfo(monitorFromPoint({-10, 500}, MONITOR_DEFAULTTONULL), info));
    EXPECT_FALSE(info.primary);
    EXPECT_EQ(monitorFromPoint({5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    // The point is 3400 right of and 4100 below the primary, but 5000 right of and 3876 below the
    // other, so the primary is nearer in a straight line.
    ASSERT_TRUE(getMonitorInfo(monitorFromPoint({5000, 5000}, MONITOR_DEFAULTTONEAREST), info));
    EXPECT_TRUE(info.primary);
    const WindowHandle w = createWindow(0, kTestClass, u"w", WS_POPUP, -900, 200, 600, 300, nullptr, 0);
    ASSERT_TRUE(getMonitorInfo(monitorFromWindow(w, MONITOR_DEFAULTTONULL), info));
    EXPECT_EQ(info.area.left, -1280);
    int count = 0;
    // Returning true asks for the next monitor; the limit of 5 only stops a runaway enumeration,
    // so a count of 2 means the list ended by itself.
    enumDisplayMonitors([&](MonitorHandle, const Rect&) { return ++count < 5; });
    EXPECT_EQ(count, 2);
}

TEST_F(ScreenTest, FramesClientAreasAndMappedPoints) {
    const WindowHandle top = topLevel(u"top", WS_OVERLAPPEDWINDOW);  // at (10, 20), 300 x 200
    Rect r;
    ASSERT_TRUE(getWindowRect(top, r));
    EXPECT_EQ(r, (Rect{10, 20, 310, 220}));
    ASSERT_TRUE(getClientRect(top, r));
    EXPECT_EQ(r, (Rect{0, 0, 292, 169}));  // a sizing frame of 4 and a caption of 23
    const WindowHandle c =
        createWindow(WS_EX_CLIENTEDGE, kTestClass, u"", WS_CHILD | WS_VISIBLE, 30, 40, 100, 50, top, 1);
    ASSERT_TRUE(getWindowRect(c, r));
    // Child positions count from the parent's client origin, which is (10 + 4, 20 + 4 + 23) = (14,
    // 47) on the screen; adding (30, 40) gives (44, 87).
    EXPECT_EQ(r, (Rect{44, 87, 144, 137}));
    Point p{0, 0};
    clientToScreen(c, p);
    // The client edge takes 2 pixels on each side, so the child's client area starts at (44 + 2,
    // 87 + 2).
    EXPECT_EQ(p, (Point{46, 89}));
    Point q{1, 1};
    mapWindowPoints(c, top, &q, 1);
    // Through the screen: (1, 1) becomes (47, 90), less the parent's origin (14, 47).
    EXPECT_EQ(q, (Point{33, 43}));
    screenToClient(c, p);
    EXPECT_EQ(p, (Point{0, 0}));

    Recorder::instance().clear();
    moveWindow(c, 10, 10, 120, 50);
    const auto sizes =
        Recorder::instance().only({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE});
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[2].message, WM_SIZE);
    // WM_SIZE carries the client size, 120 - 4 by 50 - 4, and WM_MOVE below the client origin
    // within the parent, 10 + 2, not the outer corner.
    EXPECT_EQ(sizes[2].lParam, makeLParam(116, 46));
    EXPECT_EQ(sizes[3].message, WM_MOVE);
    EXPECT_EQ(lParamToPoint(sizes[3].lParam), (Point{12, 12}));
}

TEST_F(ScreenTest, ShowStatesAndPlacement) {
    const WindowHandle w = topLevel(u"w", WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(isWindowVisible(w));
    Recorder::instance().clear();
    // The result tells whether the window was visible before the call, not whether the call
    // worked.
    EXPECT_FALSE(showWindow(w, SW_SHOW));
    EXPECT_TRUE(isWindowVisible(w));
    EXPECT_EQ(getActiveWindow(), w);
    const auto shows = Recorder::instance().only({WM_SHOWWINDOW});
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].wParam, 1u);

    showWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(isZoomed(w));
    Rect r;
    getWindowRect(w, r);
    EXPECT_EQ(r, (Rect{0, 0, 1920, 1040}));
    WindowPlacement placement;
    ASSERT_TRUE(getWindowPlacement(w, placement));
    EXPECT_EQ(placement.showCommand, SW_SHOWMAXIMIZED);
    // Maximising leaves the normal rectangle alone, which is what the second restore below returns
    // to.
    EXPECT_EQ(placement.normalPosition, (Rect{10, 20, 310, 220}));
    showWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(isIconic(w));
    showWindow(w, SW_RESTORE);  // back to maximised, as it was before
    EXPECT_TRUE(isZoomed(w));
    showWindow(w, SW_RESTORE);
    getWindowRect(w, r);
    EXPECT_EQ(r, (Rect{10, 20, 310, 220}));

    // The normal rectangle is in work-area coordinates.
    setMonitors({Monitor{{0, 0, 1920, 1080}, {0, 40, 1920, 1080}}});
    placement = {};
    placement.showCommand = SW_SHOWNORMAL;
    placement.normalPosition = {-5, 10, 395, 310};
    ASSERT_TRUE(setWindowPlacement(w, placement));
    getWindowRect(w, r);
    // The work area now starts at y = 40, so 10 and 310 become 50 and 350 on the screen; reading
    // the placement back takes the 40 off again.
    EXPECT_EQ(r, (Rect{-5, 50, 395, 350}));
    ASSERT_TRUE(getWindowPlacement(w, placement));
    EXPECT_EQ(placement.normalPosition, (Rect{-5, 10, 395, 310}));
    EXPECT_TRUE(showWindow(w, SW_HIDE));
    EXPECT_FALSE(isWindowVisible(w));
    EXPECT_EQ(getActiveWindow(), nullptr);
}

// A window answering WM_GETMINMAXINFO is sized, made and maximised within its
// limits; pop-ups without a sizing frame and children are not limited.
TEST_F(ScreenTest, SizingAndMaximisingKeepToTheWindowsLimits) {
    Recorder::instance().handler = [](WindowHandle, uint32_t message, WParam,
                                      LParam lParam) -> std::optional<LResult> {
        if (message != WM_GETMINMAXINFO || lParam == 0) {
            return std::nullopt;
        }
        auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
        // Least and largest height are both 150, which pins the height, while the largest width
        // keeps the value it came with.
        info->minTrackSize = {400, 150};
        info->maxTrackSize.y = 150;
        return 0;
    };
    struct Case {
        uint32_t style;
        bool limited;
    };
    // The sizing frame decides: the last style has a caption but no WS_THICKFRAME, so its sizes go
    // through as asked.
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW, true},
        {WS_POPUP | WS_CAPTION | WS_THICKFRAME, true},
        {WS_POPUP | WS_CAPTION, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Made at 300 x 200: no narrower than 400, no higher than 150.
        const WindowHandle w = topLevel(u"limited", c.style);
        Rect r;
        getWindowRect(w, r);
        EXPECT_EQ(r.width(), c.limited ? 400 : 300);
        EXPECT_EQ(r.height(), c.limited ? 150 : 200);
        setWindowPos(w, nullptr, 0, 0, 100, 600, SWP_NOMOVE | SWP_NOZORDER);
        getWindowRect(w, r);
        EXPECT_EQ(r.width(), c.limited ? 400 : 100);
        EXPECT_EQ(r.height(), c.limited ? 150 : 600);
        // Maximised: the work area, no higher than the largest height.
        showWindow(w, SW_MAXIMIZE);
        getWindowRect(w, r);
        // Only the height is capped, min(1040, 150); the width still fills the work area.
        EXPECT_EQ(r, (Rect{0, 0, 1920, c.limited ? 150 : 1040}));
        destroyWindow(w);
    }
    // A child is never limited.
    const WindowHandle parent = topLevel(u"parent", WS_POPUP);
    const WindowHandle inner = child(parent, 7);
    // The handler is still installed, so limits wrongly applied to a child would show here as 400
    // x 150.
    setWindowPos(inner, nullptr, 0, 0, 30, 300, SWP_NOMOVE | SWP_NOZORDER);
    Rect r;
    getWindowRect(inner, r);
    EXPECT_EQ(r.width(), 30);
    EXPECT_EQ(r.height(), 300);
}

TEST_F(ScreenTest, OwnedPopUpsGoAndComeWithTheirOwner) {
    const WindowHandle owner = topLevel(u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // For a pop-up the window argument names an owner, not a parent, so its position is in screen
    // coordinates.
    const WindowHandle shown =
        createWindow(0, uitest::kTestClass, u"shown", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner, 0);
    const WindowHandle hidden =
        createWindow(0, uitest::kTestClass, u"hidden", WS_POPUP, 0, 0, 50, 50, owner, 0);
    Recorder::instance().clear();
    showWindow(owner, SW_MINIMIZE);
    EXPECT_FALSE(isWindowVisible(shown));
    showWindow(owner, SW_RESTORE);
    EXPECT_TRUE(isWindowVisible(shown));
    EXPECT_FALSE(isWindowVisible(hidden));  // only what went with the owner comes back
    const auto shows = Recorder::instance().only({WM_SHOWWINDOW});
    // One hide and one show leave no room for a message to the pop-up that was hidden all along.
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].window, shown);
    EXPECT_EQ(shows[0].wParam, 0u);
    EXPECT_EQ(shows[0].lParam, SW_PARENTCLOSING);
    EXPECT_EQ(shows[1].wParam, 1u);
    EXPECT_EQ(shows[1].lParam, SW_PARENTOPENING);

    // The owner is active again before its pop-ups come back, so one that
    // takes the focus as it shows keeps it.
    Recorder::instance().handler = [shown](WindowHandle window, uint32_t message, WParam,
                                           LParam lParam) -> std::optional<LResult> {
        // Taking the focus in the middle of the restore tests the order: were the owner activated
        // afterwards, it would take the focus away again.
        if (window == shown && message == WM_SHOWWINDOW && lParam == SW_PARENTOPENING) {
            setFocus(shown);
        }
        return std::nullopt;
    };
    showWindow(owner, SW_MINIMIZE);
    showWindow(owner, SW_RESTORE);
    EXPECT_EQ(getFocus(), shown);
    EXPECT_EQ(getActiveWindow(), shown);
}

TEST_F(ScreenTest, ClipboardTextOpenByOneThreadAtATime) {
    const WindowHandle w = topLevel(u"w", WS_POPUP);
    EXPECT_FALSE(setClipboardText(u"x"));
    EXPECT_EQ(getLastError(), kErrorClipboardNotOpen);
    ASSERT_TRUE(openClipboard(w));
    // Starts as true so that the check passes only if the thread really ran and was refused.
    bool otherOpened = true;
    std::thread([&] { otherOpened = openClipboard(nullptr); }).join();
    EXPECT_FALSE(otherOpened);
    // Emptying is what makes the window that opened the clipboard its owner, and it stays so after
    // closing.
    ASSERT_TRUE(emptyClipboard());
    ASSERT_TRUE(setClipboardText(u"Gr\u00FC\u00DFe 25.4"));
    ASSERT_TRUE(closeClipboard());
    EXPECT_EQ(getClipboardOwner(), w);
    // Only UTF-16 text was stored; the narrow form is offered and converted from it, as UTF-8.
    EXPECT_TRUE(isClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(getClipboardText(), std::u16string(u"Gr\u00FC\u00DFe 25.4"));
    // The literal is split because the e would otherwise be read as another hex digit of \x9F.
    EXPECT_EQ(getClipboardAnsiText(), std::string("Gr\xC3\xBC\xC3\x9F"
                                                  "e 25.4"));
    ASSERT_TRUE(openClipboard(nullptr));
    ASSERT_TRUE(setClipboardAnsiText("bad \xFF byte"));
    closeClipboard();
    // A byte that is not valid UTF-8 becomes U+FFFD and the text around it survives.
    EXPECT_EQ(getClipboardText(), std::u16string(u"bad \uFFFD byte"));
    ASSERT_TRUE(openClipboard(nullptr));
    emptyClipboard();
    closeClipboard();
    // An emptied clipboard gives no value at all, which callers can tell from an empty string.
    EXPECT_FALSE(getClipboardText().has_value());
    EXPECT_FALSE(isClipboardFormatAvailable(CF_UNICODETEXT));
}

}  // namespace
