/*
 * Checks how focus, activation and mouse capture move between windows and in which order the
 * windows hear of it. The fixture makes a dialog with two edit fields, puts the focus into the
 * first, and the tests then move it and compare the messages gathered by the shared `Recorder`.
 * Some tests also give the recorder a handler, which runs in the middle of a move and can move the
 * focus again from there. Because the recorder is shared, its log is cleared after preparation and
 * before the step under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/core/Hooks.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/tests/UiTestSupport.h"

using namespace uitest;

namespace {

// The focus messages and the focus notifications the parent got, as text.
class FocusTest : public UiTest {
protected:
    // The ids 101 and 102 matter: handlers in the tests recognise field `a` by 101. The log is
    // cleared last, since giving `a` the focus is itself a move that would otherwise head the
    // expected lists.
    void SetUp() override {
        UiTest::SetUp();
        dialog = topLevel(u"dialog");
        a = child(dialog, 101, u"Edit", WS_VISIBLE | WS_TABSTOP);
        b = child(dialog, 102, u"Edit", WS_VISIBLE | WS_TABSTOP);
        setFocus(a);
        Recorder::instance().clear();
    }

    // Turns handles into stable words, as their values differ from run to run. A window made
    // inside a test reads as "other".
    std::string name(WindowHandle w) const {
        return w == a ? "a" : w == b ? "b" : w == dialog ? "dialog" : w == nullptr ? "none" : "other";
    }

    // Keeps the order of arrival and drops unrelated messages. Commands count only when the dialog
    // receives them, so notifications sent to another parent stay out.
    std::vector<std::string> focusLog() {
        std::vector<std::string> out;
        for (const Logged& l : Recorder::instance().log()) {
            if (l.message == WM_SETFOCUS || l.message == WM_KILLFOCUS) {
                // `wParam` carries the other window of the move: a dialog that takes the focus
                // from `a` gives "dialog set (from a)".
                out.push_back(name(l.window) + (l.message == WM_SETFOCUS ? " set (from " : " kill (to ") +
                              name(reinterpret_cast<WindowHandle>(l.wParam)) + ")");
            } else if (l.message == WM_COMMAND && l.window == dialog) {
                // A control's notification packs its code into the high word of `wParam` and its
                // id into the low word; `lParam` is the control's handle.
                const uint16_t code = hiWord(l.wParam);
                out.push_back(std::string(code == EN_SETFOCUS ? "EN_SETFOCUS " : "EN_KILLFOCUS ") +
                              name(reinterpret_cast<WindowHandle>(l.lParam)));
            }
        }
        return out;
    }

    WindowHandle dialog = nullptr;
    WindowHandle a = nullptr;
    WindowHandle b = nullptr;
};

TEST_F(FocusTest, MovingTheFocusKillsTheOldFieldAndTellsItsParent) {
    // The edits record nothing themselves: their notifications reach the dialog.
    EXPECT_EQ(getFocus(), a);
    // `setFocus` answers with the window that had the focus before, not the one that gets it.
    EXPECT_EQ(setFocus(b), a);
    EXPECT_EQ(getFocus(), b);
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"EN_KILLFOCUS a", "EN_SETFOCUS b"}));
}

// Uses two children whose own focus messages are recorded, unlike the edits, so both sides of one
// move can be compared.
TEST_F(FocusTest, RecordingFieldsSeeKillBeforeSetAndTheNewFocusDuringKill) {
    const WindowHandle c = child(dialog, 103);
    const WindowHandle d = child(dialog, 104);
    setFocus(c);
    Recorder::instance().clear();
    WindowHandle focusDuringKill = nullptr;
    Recorder::instance().handler = [&](WindowHandle w, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (w == c && m == WM_KILLFOCUS) {
            // Asks from inside the kill message. The answer is already `d`, so code reacting to
            // the loss cannot learn the old holder from `getFocus`.
            focusDuringKill = getFocus();
        }
        return std::nullopt;
    };
    setFocus(d);
    const auto log = Recorder::instance().only({WM_KILLFOCUS, WM_SETFOCUS});
    // An assertion rather than an expectation, because the lines below index both entries.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].window, c);
    EXPECT_EQ(reinterpret_cast<WindowHandle>(log[0].wParam), d);
    EXPECT_EQ(log[1].window, d);
    EXPECT_EQ(reinterpret_cast<WindowHandle>(log[1].wParam), c);
    EXPECT_EQ(focusDuringKill, d);
}

// The inner `setFocus(a)` runs while the outer `setFocus(b)` is still telling the old field. The
// inner call has to win: the outer one must not finish by giving `b` the focus, so no "EN_SETFOCUS
// b" appears.
TEST_F(FocusTest, AHandlerThatPutsTheFocusBackWins) {
    // The field's check fails: the focus goes straight back to it.
    Recorder::instance().handler = [&](WindowHandle w, uint32_t m, WParam wParam,
                                       LParam) -> std::optional<LResult> {
        // Limited to the loss reported by field 101, so the handler does not answer notifications
        // of `b`.
        if (w == dialog && m == WM_COMMAND && hiWord(wParam) == EN_KILLFOCUS && loWord(wParam) == 101) {
            setFocus(a);
            return 0;
        }
        return std::nullopt;
    };
    setFocus(b);
    EXPECT_EQ(getFocus(), a);
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"EN_KILLFOCUS a", "EN_SETFOCUS a"}));
    // Stable: nothing more happens when the queue runs, and a second move works again.
    pumpPending();
    EXPECT_EQ(getFocus(), a);
    // The handler is removed first, or it would pull the focus back again; the empty log then
    // shows the second move alone.
    Recorder::instance().handler = nullptr;
    Recorder::instance().clear();
    setFocus(b);
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"EN_KILLFOCUS a", "EN_SETFOCUS b"}));
}

TEST_F(FocusTest, AnErrorBoxInTheKillHandlerThenFocusBackToTheField) {
    // The check shows a box that takes the focus, closes it, and puts the
    // focus back into the field; `b` never gets the focus.
    WindowHandle box = nullptr;
    Recorder::instance().handler = [&](WindowHandle w, uint32_t m, WParam wParam,
                                       LParam) -> std::optional<LResult> {
        // `box` keeps its value after the window is destroyed, so the box is shown once. A further
        // loss of field 101 during the clean-up does not open another.
        if (w == dialog && m == WM_COMMAND && hiWord(wParam) == EN_KILLFOCUS && loWord(wParam) == 101 &&
            box == nullptr) {
            box = createWindow(0, kTestClass, u"Expression", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100,
                               50, dialog, 0);
            // With BS_NOTIFY the button reports its own focus changes, but to `box`, so `focusLog`
            // leaves them out.
            const WindowHandle ok = child(box, 1, u"Button", WS_VISIBLE | BS_NOTIFY);
            setFocus(ok);
            // Closing the box while its button has the focus is the hard part: the focus is then
            // put back explicitly, still inside the first kill notification.
            destroyWindow(box);
            setFocus(a);
            return 0;
        }
        return std::nullopt;
    };
    setFocus(b);
    EXPECT_EQ(getFocus(), a);
    EXPECT_EQ(getActiveWindow(), dialog);
    const auto log = focusLog();
    // Only the first and last entries are fixed, along with the absence of a set for `b`; what
    // happens between them is left open.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "EN_KILLFOCUS a");
    EXPECT_EQ(log.back(), "EN_SETFOCUS a");
    EXPECT_EQ(std::count(log.begin(), log.end(), "EN_SETFOCUS b"), 0);
    // Every window's focus messages alternate, starting with a set.
    std::map<WindowHandle, int> held;
    // `a` starts as the holder because it got the focus before the log was cleared. Other windows
    // start at 0, the map's default, so their first message must be a set and the next a kill.
    held[a] = 1;
    for (const Logged& l : Recorder::instance().only({WM_SETFOCUS, WM_KILLFOCUS})) {
        EXPECT_EQ(held[l.window], l.message == WM_SETFOCUS ? 0 : 1) << name(l.window);
        held[l.window] = l.message == WM_SETFOCUS ? 1 : 0;
    }
}

// The focus goes to no window at all, neither to the dialog nor to the other field. Disabling
// still sends the field's kill notification.
TEST_F(FocusTest, DisablingOrDestroyingTheFocusWindowTakesTheFocus) {
    enableWindow(a, false);
    EXPECT_EQ(getFocus(), nullptr);
    EXPECT_FALSE(isWindowEnabled(a));
    EXPECT_EQ(focusLog(), (std::vector<std::string>{"EN_KILLFOCUS a"}));
    enableWindow(a, true);
    setFocus(b);
    destroyWindow(b);
    EXPECT_EQ(getFocus(), nullptr);
}

// A hook that answers nonzero to HCBT_SETFOCUS stops the move. `setFocus` then returns null and
// the focus stays; once the hook is gone the same call returns `a`, the untouched holder.
TEST_F(FocusTest, FocusHookMayRefuse) {
    const HookHandle hook = setWindowsHook(
        WH_CBT, [](int code, WParam, LParam) -> LResult { return code == HCBT_SETFOCUS ? 1 : 0; });
    EXPECT_EQ(setFocus(b), nullptr);
    EXPECT_EQ(getFocus(), a);
    unhookWindowsHook(hook);
    EXPECT_EQ(setFocus(b), a);
}

TEST_F(FocusTest, ActivationMovesBetweenTopLevelWindowsAndCarriesTheFocus) {
    const WindowHandle other = topLevel(u"other");
    Recorder::instance().clear();
    // Returns the window that was active before, here still the dialog although `other` was
    // created after it.
    EXPECT_EQ(setActiveWindow(other), dialog);
    EXPECT_EQ(getActiveWindow(), other);
    EXPECT_EQ(getForegroundWindow(), other);
    EXPECT_EQ(getFocus(), other);
    std::vector<std::pair<WindowHandle, WParam>> activations;
    for (const Logged& l : Recorder::instance().only({WM_ACTIVATE})) {
        // The low word of `wParam` is the activation state; the high word tells whether the window
        // is minimised and is cut off here.
        activations.emplace_back(l.window, loWord(l.wParam));
    }
    EXPECT_EQ(activations,
              (std::vector<std::pair<WindowHandle, WParam>>{{dialog, WA_INACTIVE}, {other, WA_ACTIVE}}));
    // Focusing a field of the inactive dialog activates the dialog first.
    setFocus(b);
    EXPECT_EQ(getActiveWindow(), dialog);
    EXPECT_EQ(getFocus(), b);
}

// The loser is told through WM_CAPTURECHANGED, whose `lParam` is the window that gains the
// capture. Passing from `c` to `d` names `d`; a plain release names none, so `lParam` is 0.
TEST_F(FocusTest, CaptureTellsTheWindowThatLosesIt) {
    const WindowHandle c = child(dialog, 103);
    const WindowHandle d = child(dialog, 104);
    EXPECT_EQ(setCapture(c), nullptr);
    EXPECT_EQ(getCapture(), c);
    Recorder::instance().clear();
    EXPECT_EQ(setCapture(d), c);
    releaseCapture();
    const auto changes = Recorder::instance().only({WM_CAPTURECHANGED});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].window, c);
    EXPECT_EQ(reinterpret_cast<WindowHandle>(changes[0].lParam), d);
    EXPECT_EQ(changes[1].window, d);
    EXPECT_EQ(changes[1].lParam, 0);
    EXPECT_EQ(getCapture(), nullptr);
}

}  // namespace
