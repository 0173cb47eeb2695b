/*
 * Checks how simulated keyboard and mouse input turns into window messages, and which window
 * receives them. Apart from the cursor test at the end, the tests share a fixture with a pop-up
 * and a focused child field. Where messages are checked, a test queues input, calls pumpPending to
 * deliver it, and then reads the Recorder log. That log and the keyboard state are shared between
 * tests, so the fixture resets both before a test and the keyboard again afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/core/Input.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/tests/UiTestSupport.h"

using namespace uitest;

namespace {

class InputTest : public UiTest {
protected:
    // The log is cleared last, so that anything recorded while the windows are created and focused
    // does not count as a result of the test.
    void SetUp() override {
        UiTest::SetUp();
        const uint8_t none[256] = {};
        setKeyboardState(none);
        top = topLevel(u"top", WS_POPUP | WS_VISIBLE);
        field = child(top, 100);
        setFocus(field);
        Recorder::instance().clear();
    }
    // Some tests finish with keys still held, such as Ctrl, Alt and E, so the state is cleared
    // here for whatever runs next.
    void TearDown() override {
        const uint8_t none[256] = {};
        setKeyboardState(none);
        UiTest::TearDown();
    }
    // The key and character messages the field got, as "KEYDOWN 41" / "CHAR a".
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const Logged& l : Recorder::instance().log()) {
            // Messages to the pop-up are left out, so a key delivered to the wrong window shows up
            // as a missing entry.
            if (l.window != field) {
                continue;
            }
            const char* name = nullptr;
            switch (l.message) {
                case WM_KEYDOWN:
                    name = "KEYDOWN";
                    break;
                case WM_KEYUP:
                    name = "KEYUP";
                    break;
                case WM_SYSKEYDOWN:
                    name = "SYSKEYDOWN";
                    break;
                case WM_SYSKEYUP:
                    name = "SYSKEYUP";
                    break;
                case WM_CHAR:
                    name = "CHAR";
                    break;
                case WM_SYSCHAR:
                    name = "SYSCHAR";
                    break;
                default:
                    // Inside the switch this continues the loop, so name is set whenever the code
                    // below is reached.
                    continue;
            }
            char text[32];
            if (l.message == WM_CHAR || l.message == WM_SYSCHAR) {
                std::snprintf(text, sizeof text, "%s %c", name, static_cast<char>(l.wParam));
            } else {
                // Keys are printed as two hex digits of the virtual key code, so Shift is 10 and
                // the letter X is 58.
                std::snprintf(text, sizeof text, "%s %02X", name, static_cast<unsigned>(l.wParam));
            }
            out.emplace_back(text);
        }
        return out;
    }
    WindowHandle top = nullptr;
    WindowHandle field = nullptr;
};

// keyToCharacter works from the current key state, so each case sets that state first. A result of
// 0 means the key makes no character, as with F2 or Ctrl+Alt+A, and Ctrl with a letter gives its
// place in the alphabet, so C gives 3.
TEST_F(InputTest, KeysMakeCharactersOnAUsLayout) {
    struct Case {
        uint8_t key;
        uint32_t modifiers;
        char16_t expected;
    };
    const Case cases[] = {
        {'A', 0, u'a'},
        {'A', kShift, u'A'},
        {'1', 0, u'1'},
        {'1', kShift, u'!'},
        {0x61, 0, u'1'},
        {VK_OEM_PERIOD, 0, u'.'},
        {VK_OEM_MINUS, kShift, u'_'},
        {VK_SPACE, 0, u' '},
        {'C', kControl, char16_t{3}},
        {'A', kControl | kAlt, 0},
        {VK_F2, 0, 0},
        {VK_DECIMAL, 0, u'.'},
    };
    for (const Case& c : cases) {
        // Starts from all keys up for every case, so no modifier carries over. The high bit, 0x80,
        // marks a key as down.
        uint8_t state[256] = {};
        state[VK_SHIFT] = (c.modifiers & kShift) != 0 ? 0x80 : 0;
        state[VK_CONTROL] = (c.modifiers & kControl) != 0 ? 0x80 : 0;
        state[VK_MENU] = (c.modifiers & kAlt) != 0 ? 0x80 : 0;
        setKeyboardState(state);
        // The key is cast to int because a uint8_t would be printed as a character.
        EXPECT_EQ(keyToCharacter(c.key), c.expected) << int(c.key) << " " << c.modifiers;
    }
    const uint8_t none[256] = {};
    setKeyboardState(none);
    // Caps Lock toggles on each press taken and makes capitals.
    pressKey(VK_CAPITAL);
    pumpPending();
    // The low bit holds the toggle. It is read after pumping because the state changes as the
    // press is taken, and the second press turns it off again.
    EXPECT_EQ(getKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_EQ(keyToCharacter('Q'), u'Q');
    pressKey(VK_CAPITAL);
    pumpPending();
    EXPECT_EQ(keyToCharacter('Q'), u'q');
}

TEST_F(InputTest, TypedKeysReachTheFocusWindowWithTheirCharactersBetween) {
    pressKey('X', kShift);
    // pressKey queues the whole sequence, ending with the release of Shift, so the key is already
    // up before anything is pumped.
    EXPECT_TRUE(isKeyDown(VK_SHIFT) == false);
    pumpPending();
    // The character stands between the press and the release of its own key, and the modifier's
    // messages enclose both.
    EXPECT_EQ(keys(),
              (std::vector<std::string>{"KEYDOWN 10", "KEYDOWN 58", "CHAR X", "KEYUP 58", "KEYUP 10"}));
    Recorder::instance().clear();
    typeText(u"a1?");
    pumpPending();
    const auto log = keys();
    std::u16string typed;
    // Only the characters are joined, so the Shift that the question mark needs does not disturb
    // the comparison.
    for (const Logged& l : Recorder::instance().only({WM_CHAR})) {
        typed += static_cast<char16_t>(l.wParam);
    }
    EXPECT_EQ(typed, u"a1?");
}

TEST_F(InputTest, AltMakesSystemKeysWithTheContextBit) {
    pressKey('F', kAlt);
    pumpPending();
    // The letter stays lower case because Alt does not shift it. The press and release of Alt
    // itself are system messages too.
    EXPECT_EQ(keys(), (std::vector<std::string>{"SYSKEYDOWN 12", "SYSKEYDOWN 46", "SYSCHAR f", "SYSKEYUP 46",
                                                "SYSKEYUP 12"}));
    for (const Logged& l : Recorder::instance().only({WM_SYSKEYDOWN, WM_SYSCHAR})) {
        // Bit 29 of lParam is the context bit, set while Alt is held.
        EXPECT_NE(l.lParam & (LParam{1} << 29), 0);
    }
    // Ctrl+Alt is no system key; a key held again marks its previous state.
    Recorder::instance().clear();
    // Ctrl goes down first, so Alt and E arrive with Ctrl already held and stay ordinary keys.
    keyDown(VK_CONTROL);
    keyDown(VK_MENU);
    keyDown('E');
    keyDown('E');
    pumpPending();
    const auto presses = Recorder::instance().only({WM_KEYDOWN, WM_SYSKEYDOWN});
    ASSERT_EQ(presses.size(), 4u);
    EXPECT_EQ(presses[2].message, WM_KEYDOWN);
    // Entries 0 and 1 are Ctrl and Alt, 2 and 3 the two presses of E. With no release between
    // them, only the later one has bit 30, the previous key state, set.
    EXPECT_EQ(presses[2].lParam & (LParam{1} << 30), 0);
    EXPECT_NE(presses[3].lParam & (LParam{1} << 30), 0);
}

// A window closed by a key press (Alt+C, say) before its thread took the
// release: the key state still follows the keys, so no key stays down for
// the windows after it.
TEST_F(InputTest, KeysReleasedAfterTheirWindowClosedAreNotLeftDown) {
    keyDown(VK_MENU);
    keyDown('C');
    pumpPending();
    // A negative value means that the high bit is set, so the key is down.
    EXPECT_LT(getKeyState(VK_MENU), 0);
    keyUp('C');
    keyUp(VK_MENU);
    pressKey(VK_ESCAPE);
    // The releases are still queued when the window goes, so the pump has to update the key state
    // without a focus window to deliver them to.
    destroyWindow(top);
    pumpPending();
    for (const uint8_t key : {uint8_t{VK_MENU}, uint8_t{'C'}, uint8_t{VK_ESCAPE}}) {
        // Exactly 0 is expected, so the low toggle bit has to be clear as well as the high one.
        EXPECT_EQ(getKeyState(key), 0) << int(key);
    }
}

TEST_F(InputTest, FiltersSeeInputBeforeTheWindow) {
    std::vector<uint32_t> seen;
    // Returning true swallows the message. The Escape press is stopped here, so no WM_CHAR follows
    // it and the field gets only the release.
    const uintptr_t id = addMessageFilter([&](Message& m) {
        seen.push_back(m.message);
        return m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE;  // eaten, as a dialog would
    });
    pressKey(VK_ESCAPE);
    pumpPending();
    // The filter refers to the local variable seen, so it must be removed before this function
    // returns.
    removeMessageFilter(id);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP}));
    EXPECT_EQ(keys(), (std::vector<std::string>{"KEYUP 1B"}));
}

TEST_F(InputTest, MouseGoesToTheWindowUnderTheCursorOrTheCapture) {
    // The field lies at client (5, 5) of the pop-up at (10, 20): screen (15, 25).
    Point onField{20, 30};
    click(onField);
    pumpPending();
    auto downs = Recorder::instance().only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_SETCURSOR});
    // A lower bound, because cursor messages may be counted along with the press and the release.
    ASSERT_GE(downs.size(), 2u);
    const auto buttons = Recorder::instance().only({WM_LBUTTONDOWN});
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].window, field);
    // Screen (20, 30) less the field's origin (15, 25) gives client (5, 5).
    EXPECT_EQ(lParamToPoint(buttons[0].lParam), (Point{5, 5}));
    EXPECT_EQ(buttons[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_FALSE(Recorder::instance().only({WM_SETCURSOR}).empty());

    // A second press within the double-click time on a class that wants it.
    Recorder::instance().clear();
    // The clock is moved by hand: 100 stays within the double-click time, while 600 further down
    // exceeds it and makes the press a plain one again.
    advance(100);
    click(onField);
    pumpPending();
    EXPECT_EQ(Recorder::instance().only({WM_LBUTTONDBLCLK}).size(), 1u);
    Recorder::instance().clear();
    advance(600);
    click(onField);
    pumpPending();
    EXPECT_EQ(Recorder::instance().only({WM_LBUTTONDBLCLK}).size(), 0u);

    // With the capture the window gets the mouse wherever it is.
    setCapture(field);
    Recorder::instance().clear();
    mouseMove({500, 500});
    pumpPending();
    const auto moves = Recorder::instance().only({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].window, field);
    // Still relative to the field, though far outside it: 500 - 15 = 485 and 500 - 25 = 475.
    EXPECT_EQ(lParamToPoint(moves[0].lParam), (Point{485, 475}));
    releaseCapture();
    EXPECT_EQ(windowFromPoint({500, 500}), nullptr);
    EXPECT_EQ(windowFromPoint(onField), field);
    // Screen (12, 22) is client (2, 2) of the pop-up, above and left of the field at (5, 5).
    EXPECT_EQ(windowFromPoint({12, 22}), top);
}

TEST_F(InputTest, DisabledAndTransparentChildrenLetThePointThrough) {
    const WindowHandle label =
        createWindow(0, u"Static", u"x", WS_CHILD | WS_VISIBLE, 100, 5, 50, 20, top, 1);
    const WindowHandle notifying =
        createWindow(0, u"Static", u"x", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 100, 50, 50, 20, top, 2);
    // The label covers screen (110, 25) to (160, 45), so this point is inside it, yet a static
    // without SS_NOTIFY passes the hit on to its parent.
    EXPECT_EQ(windowFromPoint({115, 30}), top);
    EXPECT_EQ(windowFromPoint({115, 75}), notifying);
    // Disabling takes away even the notifying control's claim to the point.
    enableWindow(notifying, false);
    EXPECT_EQ(windowFromPoint({115, 75}), top);
    // This search takes client coordinates of the parent and goes by position alone, so it still
    // finds the label.
    EXPECT_EQ(childWindowFromPoint(top, {105, 10}), label);
}

}  // namespace

namespace {

TEST(CursorTest, StandardShapesByIdAndTheApplicationsOwnByName) {
    using namespace platform::ui;
    EXPECT_NE(loadCursor(kCursorNo), nullptr);
    // An id that matches no standard shape gives null and not a default cursor.
    EXPECT_EQ(loadCursor(1), nullptr);
    const CursorHandle move = loadNamedCursor(u"drag_move.cur");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(loadNamedCursor(u"drag_move.cur"), move);  // one handle per name
    EXPECT_NE(loadNamedCursor(u"drag_copy.cur"), move);
    EXPECT_NE(loadNamedCursor(u"drag_copy.cur"), loadCursor(kCursorNo));
    EXPECT_EQ(loadNamedCursor(u""), nullptr);
    // setCursor returns the cursor it replaces, which is put back at the end so the change does
    // not outlast the test.
    const CursorHandle before = setCursor(move);
    EXPECT_EQ(getCursor(), move);
    setCursor(before);
}

}  // namespace
