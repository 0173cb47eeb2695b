/*
 * Checks creation, enumeration, destruction, subclassing, attributes and closing of windows
 * against the messages they receive and the state they report. Windows come from the fixture's
 * topLevel and child helpers, and their recording procedure logs a message in the shared Recorder
 * before a handler may answer it, so refused messages are logged too. Tests that compare message
 * sequences clear the log just before the step they examine. Handlers may capture a test's locals
 * by reference, since TearDown drops the handler before it destroys the remaining windows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/core/Hooks.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/tests/UiTestSupport.h"

using namespace uitest;

namespace {

// Keeps the log's order but drops other windows' entries, so that a parent's WM_PARENTNOTIFY does
// not show up in the child's creation sequence.
std::vector<uint32_t> messagesTo(WindowHandle window, const std::vector<Logged>& log) {
    std::vector<uint32_t> out;
    for (const Logged& l : log) {
        if (l.window == window) {
            out.push_back(l.message);
        }
    }
    return out;
}

using WindowsTest = UiTest;

TEST_F(WindowsTest, CreationSendsItsMessagesInOrderAndTellsTheParent) {
    const WindowHandle top = topLevel();
    Recorder::instance().clear();
    // Style 0 replaces the helper's default WS_VISIBLE, so the exact list below is that of a child
    // created hidden.
    const WindowHandle c = child(top, 7, kTestClass, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(messagesTo(c, Recorder::instance().log()),
              (std::vector<uint32_t>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    const auto notes = Recorder::instance().only({WM_PARENTNOTIFY});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].window, top);
    // The low word carries the event and the high word the child's id: WM_CREATE is 1 and the id
    // is 7, giving 0x00070001.
    EXPECT_EQ(notes[0].wParam, makeWParam(WM_CREATE, 7));
    EXPECT_EQ(reinterpret_cast<WindowHandle>(notes[0].lParam), c);

    EXPECT_EQ(getParent(c), top);
    EXPECT_EQ(getDlgItem(top, 7), c);
    EXPECT_EQ(getDlgCtrlId(c), 7);
    EXPECT_EQ(getClassName(c), kTestClass);
    EXPECT_TRUE(isChild(top, c));
    EXPECT_FALSE(isChild(c, top));
}

TEST_F(WindowsTest, CreationFailsClearly) {
    EXPECT_EQ(createWindow(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, 0), nullptr);
    EXPECT_EQ(getLastError(), kErrorCannotFindWindowClass);
    // A child style needs a parent, so a null one is refused even though the class exists.
    EXPECT_EQ(createWindow(0, kTestClass, u"", WS_CHILD, 0, 0, 1, 1, nullptr, 0), nullptr);
    EXPECT_EQ(getLastError(), kErrorTopLevelWithChildStyle);

    // WM_NCCREATE answering false, WM_CREATE answering -1 and the creation hook refuse a window.
    const size_t before = windowCount();
    for (uint32_t refusing : {WM_NCCREATE, WM_CREATE}) {
        Recorder::instance().handler = [refusing](WindowHandle, uint32_t m, WParam,
                                                  LParam) -> std::optional<LResult> {
            if (m == refusing) {
                // The two messages refuse differently: 0 stops creation at WM_NCCREATE but means
                // success for WM_CREATE, which needs -1.
                return refusing == WM_CREATE ? -1 : 0;
            }
            return std::nullopt;
        };
        Recorder::instance().clear();
        EXPECT_EQ(topLevel(), nullptr);
        // A refused window still gets exactly one WM_NCDESTROY, the message on which a procedure
        // can release what it attached.
        EXPECT_EQ(Recorder::instance().only({WM_NCDESTROY}).size(), 1u);
    }
    // Left in place, the handler would go on refusing WM_CREATE and the window named taken could
    // not be made.
    Recorder::instance().handler = nullptr;
    static int creations = 0;
    const HookHandle hook = setWindowsHook(WH_CBT, [](int code, WParam, LParam lParam) -> LResult {
        if (code == HCBT_CREATEWND) {
            ++creations;
            auto* cbt = reinterpret_cast<CbtCreateWindow*>(lParam);
            // A nonzero answer from the hook refuses the window.
            return cbt->parameters->name == u"refused" ? 1 : 0;
        }
        return 0;
    });
    EXPECT_EQ(topLevel(u"refused"), nullptr);
    EXPECT_NE(topLevel(u"taken"), nullptr);
    // The hook is asked for both windows, the refused one included.
    EXPECT_EQ(creations, 2);
    // The fixture does not remove hooks, so the test takes its own away.
    unhookWindowsHook(hook);
    // Only the window named taken remains; the two refused by the handler and the one refused by
    // the hook add nothing to the count.
    EXPECT_EQ(windowCount(), before + 1);
}

TEST_F(WindowsTest, ChildrenEnumerateDepthFirstAndFollowCreationOrder) {
    const WindowHandle top = topLevel();
    const WindowHandle a = child(top, 1);
    const WindowHandle a1 = child(a, 11);
    const WindowHandle a2 = child(a, 12);
    const WindowHandle a21 = child(a2, 121);
    const WindowHandle b = child(top, 2);
    const WindowHandle c = child(top, 3);
    const WindowHandle b1 = child(b, 21);

    std::vector<WindowHandle> seen;
    enumChildWindows(top, [&](WindowHandle w) {
        seen.push_back(w);
        return true;
    });
    // b1 was created last but is visited right after its parent b and before c: each window is
    // followed by its whole subtree, and siblings keep their creation order.
    EXPECT_EQ(seen, (std::vector<WindowHandle>{a, a1, a2, a21, b, b1, c}));

    EXPECT_EQ(getWindow(top, GW_CHILD), a);
    EXPECT_EQ(getWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(getWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(getWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(getWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(getWindow(a, GW_HWNDLAST), c);

    // A window put at the top of the z-order comes first; the visit may stop early.
    setWindowPos(c, kTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(getWindow(top, GW_CHILD), c);
    EXPECT_EQ(getWindow(c, GW_HWNDNEXT), a);
    // The second argument names the window to be placed behind, so the order c, a, b becomes a, c,
    // b. The zero position and size are ignored because of the two flags.
    setWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(getWindow(a, GW_HWNDNEXT), c);
    seen.clear();
    enumChildWindows(top, [&](WindowHandle w) {
        seen.push_back(w);
        // The handle is stored before the answer is given, so a1 is still seen and a2, a21, c and
        // b are not.
        return w != a1;
    });
    EXPECT_EQ(seen, (std::vector<WindowHandle>{a, a1}));
}

TEST_F(WindowsTest, DestroyNotifiesParentsFirstThenFreesChildrenFirst) {
    const WindowHandle top = topLevel();
    const WindowHandle a = child(top, 1);
    const WindowHandle a1 = child(a, 11);
    const WindowHandle b = child(top, 2);
    const WindowHandle owned = createWindow(0, kTestClass, u"owned", WS_POPUP, 0, 0, 10, 10, a, 0);
    // The child a was passed as owner, but a child cannot own a window, so ownership goes to its
    // top-level ancestor.
    EXPECT_EQ(getWindow(owned, GW_OWNER), top);
    EXPECT_EQ(getParent(owned), top);

    // While WM_DESTROY runs the children are still there.
    bool childAliveInDestroy = false;
    // Only watches: it returns nullopt for everything, so the default handling of each message
    // still runs.
    Recorder::instance().handler = [&](WindowHandle w, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (w == top && m == WM_DESTROY) {
            childAliveInDestroy = isWindow(a1);
        }
        return std::nullopt;
    };
    Recorder::instance().clear();
    ASSERT_TRUE(destroyWindow(top));
    std::vector<std::pair<WindowHandle, uint32_t>> order;
    for (const Logged& l : Recorder::instance().only({WM_DESTROY, WM_NCDESTROY})) {
        order.emplace_back(l.window, l.message);
    }
    // The owned popup is finished completely before top starts. WM_DESTROY then runs from parent
    // to child (top, a, a1, b), while WM_NCDESTROY reaches children before their parent (a1, a, b,
    // top).
    const std::vector<std::pair<WindowHandle, uint32_t>> expected{
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY}, {a, WM_DESTROY},   {a1, WM_DESTROY},
        {b, WM_DESTROY},     {a1, WM_NCDESTROY},    {a, WM_NCDESTROY}, {b, WM_NCDESTROY}, {top, WM_NCDESTROY},
    };
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(childAliveInDestroy);
    for (WindowHandle w : {top, a, a1, b, owned}) {
        EXPECT_FALSE(isWindow(w));
    }
    // The handle is already dead, so a second destroy fails and sets the error instead of sending
    // messages.
    EXPECT_FALSE(destroyWindow(top));
    EXPECT_EQ(getLastError(), kErrorInvalidWindowHandle);
}

// A subclassing procedure keeps the original in a property and puts it back
// at WM_NCDESTROY, as embedded buttons do.
constexpr char16_t kOriginal[] = u"http://www.varno.example/namespace/win32/ui/property/original-procedure";
// Kept outside the test because the window procedure is a plain function and cannot capture a
// local.
std::vector<std::string> subclassLog;

// Notes two messages and forwards every one to the original procedure. At WM_NCDESTROY it first
// takes itself out of the window, then passes that message on as well.
LResult subclassed(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // Read before the branch below removes the property, since the final call still needs the
    // pointer.
    auto original = reinterpret_cast<WindowProcedure>(getProp(window, kOriginal));
    if (message == WM_NCDESTROY) {
        subclassLog.push_back("subclass sees NCDESTROY");
        setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<intptr_t>(removeProp(window, kOriginal)));
    }
    if (message == WM_SETTEXT) {
        subclassLog.push_back("subclass sees SETTEXT");
    }
    return callWindowProcedure(original, window, message, wParam, lParam);
}

TEST_F(WindowsTest, SubclassedProcedureIsRestoredAndPropertiesGoWithTheWindow) {
    subclassLog.clear();
    const WindowHandle top = topLevel();
    const WindowHandle edit = child(top, 5);
    // The property is stored before the procedure is swapped, because the new procedure looks it
    // up on every message, starting with the first it receives.
    setProp(edit, kOriginal, reinterpret_cast<void*>(getWindowLongPtr(edit, GWLP_WNDPROC)));
    setWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&subclassed));
    int marker = 0;
    // Property names compare without regard to case.
    EXPECT_TRUE(setProp(edit, u"Left.Behind", &marker));
    EXPECT_EQ(getProp(edit, u"LEFT.BEHIND"), &marker);

    // Setting the text goes through WM_SETTEXT, which gives the first entry expected in
    // subclassLog.
    setWindowText(edit, u"12.5");
    EXPECT_EQ(getWindowText(edit), u"12.5");
    EXPECT_EQ(getWindowTextLength(edit), 4);

    Recorder::instance().clear();
    destroyWindow(top);
    EXPECT_EQ(subclassLog, (std::vector<std::string>{"subclass sees SETTEXT", "subclass sees NCDESTROY"}));
    // The original procedure got WM_NCDESTROY through the restored chain.
    const auto last = Recorder::instance().only({WM_NCDESTROY});
    ASSERT_FALSE(last.empty());
    // The child edit gets WM_NCDESTROY before its parent top, so it comes first in the log.
    EXPECT_EQ(last.front().window, edit);
    EXPECT_EQ(getProp(edit, u"Left.Behind"), nullptr);
}

TEST_F(WindowsTest, AttributesAndTheirErrors) {
    const WindowHandle top = topLevel(u"caption", WS_POPUP | WS_BORDER);
    EXPECT_EQ(getWindowText(top), u"caption");
    setWindowLongPtr(top, GWLP_USERDATA, 42);
    EXPECT_EQ(getWindowLongPtr(top, GWLP_USERDATA), 42);
    // Extra bytes of the class.
    EXPECT_EQ(setWindowLongPtr(top, 8, 99), 0);
    EXPECT_EQ(getWindowLongPtr(top, 8), 99);
    // The test class is registered with 16 extra bytes. With eight-byte pointers, a value at
    // offset 8 fills bytes 8 to 15 exactly, while one at 9 would run past the end.
    EXPECT_EQ(getWindowLongPtr(top, 9), 0);
    EXPECT_EQ(getLastError(), kErrorInvalidIndex);

    Recorder::instance().clear();
    const intptr_t old = setWindowLongPtr(top, GWL_STYLE, WS_POPUP | WS_THICKFRAME);
    // Setting the style returns the previous one, here just the bits given at creation.
    EXPECT_EQ(old, static_cast<intptr_t>(WS_POPUP | WS_BORDER));
    const auto changes = Recorder::instance().only({WM_STYLECHANGING, WM_STYLECHANGED});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].message, WM_STYLECHANGING);

    const WindowHandle gone = topLevel();
    destroyWindow(gone);
    // The unary plus turns each lambda into a plain function pointer, which gives the list a
    // single element type.
    for (auto call : {+[](WindowHandle w) { return getParent(w) == nullptr; },
                      +[](WindowHandle w) { return getWindowText(w).empty(); },
                      +[](WindowHandle w) { return !setProp(w, u"x", nullptr); },
                      +[](WindowHandle w) { return sendMessage(w, WM_USER) == 0; },
                      +[](WindowHandle w) { return !postMessage(w, WM_USER); }}) {
        // Cleared before each call, so the error checked below must come from that call and not
        // from the one before.
        setLastError(0);
        EXPECT_TRUE(call(gone));
        EXPECT_EQ(getLastError(), kErrorInvalidWindowHandle);
    }
}

TEST_F(WindowsTest, ClosingDestroysThroughTheDefaultProcedure) {
    const WindowHandle top = topLevel();
    // No handler is set, so the default procedure turns the command into WM_CLOSE and answers that
    // by destroying the window, all before sendMessage returns.
    sendMessage(top, WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(isWindow(top));
    const auto closes = Recorder::instance().only({WM_CLOSE});
    EXPECT_EQ(closes.size(), 1u);
}

}  // namespace
