// Window objects: the handle map, subclassing, message maps with their base
// classes, routing of commands and notifications with reflection, the
// pre-translation walk, run-time classes, threads and resource modules.

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/core/DispatchErrors.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Object.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/WinThread.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/tests/UiTestSupport.h"

// Run-time classes are looked up by name, so they live outside the unnamed namespace.
namespace frameworktest {

using platform::ui::CWnd;

// Can be made from its bare name at run time; the lookup in the test does not use the namespace.
class Creatable : public platform::ui::CWnd {
    DECLARE_DYNCREATE(Creatable)
};
IMPLEMENT_DYNCREATE(Creatable, CWnd)

class OnlyDynamic : public platform::ui::CWnd {
    // Has run-time class information but no way to be created by name, so `FromName` finds it
    // while `CreateObject` gives null.
    DECLARE_DYNAMIC(OnlyDynamic)
};
IMPLEMENT_DYNAMIC(OnlyDynamic, CWnd)

}  // namespace frameworktest

namespace {

using namespace platform::ui;
using frameworktest::Creatable;
using frameworktest::OnlyDynamic;
using uitest::Recorder;
using uitest::UiTest;

// The order in which handlers ran, shared by the tests below. Each test that compares it clears it
// first, since it outlives a single test.
std::vector<std::string>& trail() {
    static std::vector<std::string> t;
    return t;
}

// Counted from WM_APP, the start of the range left to applications, so these do not collide with
// system messages.
constexpr uint32_t kPing = WM_APP + 1;
// Has an entry in the base map alone, which makes it the probe for the walk from a derived map to
// its base.
constexpr uint32_t kBaseOnly = WM_APP + 2;

class BaseWnd : public CWnd {
public:
    // Becomes true only if the handle was already cleared when `PostNcDestroy` ran.
    bool destroyedAfterLastMessage = false;

protected:
    LResult onPing(WParam, LParam) {
        trail().push_back("base ping");
        return 1;
    }
    LResult onBaseOnly(WParam wParam, LParam) {
        trail().push_back("base only");
        // Doubling the argument shows that both parameter and result survive the routing: 21 goes
        // in and 42 comes back.
        return static_cast<LResult>(wParam) * 2;
    }
    void OnTimer(uintptr_t id) {
        trail().push_back("timer " + std::to_string(id));
        // The base handler passes the message on to the window's earlier procedure. Without this
        // call the timer would end here and the recorder would not see it.
        CWnd::OnTimer(id);
    }
    void PostNcDestroy() override { destroyedAfterLastMessage = m_hWnd == nullptr; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
ON_MESSAGE(kPing, &BaseWnd::onPing)
ON_MESSAGE(kBaseOnly, &BaseWnd::onBaseOnly)
ON_WM_TIMER()
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
protected:
    // Not virtual: the derived map's own entry is what makes this run in place of the base
    // handler, and the result 2 tells it from the base's 1.
    LResult onPing(WParam, LParam) {
        trail().push_back("derived ping");
        return 2;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
ON_MESSAGE(kPing, &DerivedWnd::onPing)
END_MESSAGE_MAP()

using FrameworkTest = UiTest;

// Follows one window through attaching, routing, detaching and destruction. The recorder stands
// behind the window's own procedure, so it shows what the maps let through.
TEST_F(FrameworkTest, SubclassedWindowRunsTheMapChainThenItsOldProcedure) {
    const WindowHandle window = topLevel();
    DerivedWnd wnd;
    trail().clear();
    ASSERT_TRUE(wnd.SubclassWindow(window));
    EXPECT_EQ(CWnd::FromHandlePermanent(window), &wnd);
    EXPECT_EQ(CWnd::FromHandle(window), &wnd);
    // The second object is refused and destroyed at the end of the statement; the checks below
    // show that the first one stays attached.
    EXPECT_FALSE(DerivedWnd().SubclassWindow(window));  // one object a window

    Recorder::instance().clear();
    EXPECT_EQ(sendMessage(window, kPing), 2);           // the derived entry first
    EXPECT_EQ(sendMessage(window, kBaseOnly, 21), 42);  // then the base class's
    EXPECT_EQ(sendMessage(window, WM_TIMER, 5), 0);     // handled, then passed on
    EXPECT_EQ(trail(), (std::vector<std::string>{"derived ping", "base only", "timer 5"}));
    // Only what the map passed on reached the window's own procedure.
    EXPECT_EQ(Recorder::instance().only({kPing, kBaseOnly}).size(), 0u);
    EXPECT_EQ(Recorder::instance().only({WM_TIMER}).size(), 1u);

    // Detaching gives the handle back and restores the old procedure, so the next ping reaches the
    // recorder and not the map.
    EXPECT_EQ(wnd.UnsubclassWindow(), window);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
    sendMessage(window, kPing);
    EXPECT_EQ(Recorder::instance().only({kPing}).size(), 1u);

    // Attached again to check the other way to lose a window. The object lives on the stack and
    // outlasts it, so its handle must be cleared and its entry in the handle map removed.
    ASSERT_TRUE(wnd.SubclassWindow(window));
    destroyWindow(window);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_TRUE(wnd.destroyedAfterLastMessage);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
}

TEST_F(FrameworkTest, TemporaryObjectsStandForWindowsWithoutOne) {
    const WindowHandle window = topLevel();
    CWnd* temporary = CWnd::FromHandle(window);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->m_hWnd, window);
    // Asking twice gives the same object while the temporary map lives, but it never counts as a
    // permanent one.
    EXPECT_EQ(CWnd::FromHandle(window), temporary);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    // Frees the temporary objects, so `temporary` must not be used after this line.
    CWnd::DeleteTempMap();
    EXPECT_TRUE(isWindow(window));  // freeing a temporary object leaves its window
}

TEST_F(FrameworkTest, CreatedWindowGetsItsFirstMessagesThroughTheObject) {
    class Creating : public CWnd {
    public:
        std::vector<uint32_t> seen;

    protected:
        // Overridden to note each message before the maps see it; passing it on is needed for
        // creation to go ahead.
        LResult WindowProc(uint32_t message, WParam wParam, LParam lParam) override {
            seen.push_back(message);
            return CWnd::WindowProc(message, wParam, lParam);
        }
    };
    Creating wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, uitest::kTestClass, u"made", WS_OVERLAPPEDWINDOW, {0, 0, 100, 80}, nullptr, 0));
    ASSERT_GE(wnd.seen.size(), 2u);
    // WM_GETMINMAXINFO comes even before WM_NCCREATE. Seeing it here means the object was tied to
    // the window before the first message, not after creation returned.
    EXPECT_EQ(wnd.seen[0], WM_GETMINMAXINFO);
    EXPECT_EQ(wnd.seen[1], WM_NCCREATE);
    EXPECT_EQ(wnd.GetWindowText(), u"made");
    Creating refused;
    // An unknown window class makes creation fail with false, and the object is left without a
    // handle.
    EXPECT_FALSE(refused.CreateEx(0, u"NoSuchClass", u"", 0, {}, nullptr, 0));
    EXPECT_EQ(refused.m_hWnd, nullptr);
    // Copied now, because the object gives up its handle when the window is destroyed.
    const WindowHandle window = wnd.m_hWnd;
    {
        // A second object is alive while the first window is destroyed, and then leaves its scope
        // with its own window still open.
        Creating scoped;
        ASSERT_TRUE(scoped.CreateEx(0, uitest::kTestClass, u"", WS_OVERLAPPEDWINDOW, {}, nullptr, 0));
        wnd.DestroyWindow();
        EXPECT_FALSE(isWindow(window));
    }
}

// A control that takes its own focus-loss notification back, answering as told.
class ReflectingEdit : public CWnd {
public:
    // The answer of the reflected handler: true keeps the notification from the parent, false lets
    // the parent have it too.
    bool keep = false;

protected:
    bool onKillFocus() {
        trail().push_back("edit kill focus");
        return keep;
    }
    // The value stored in `result` becomes the answer to WM_NOTIFY; 7 here against 9 in the parent
    // tells who answered.
    void onClick(NotifyHeader* header, LResult* result) {
        trail().push_back("edit click " + std::to_string(header->idFrom));
        *result = 7;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingEdit, CWnd)
ON_CONTROL_REFLECT_EX(EN_KILLFOCUS, &ReflectingEdit::onKillFocus)
ON_NOTIFY_REFLECT(NM_CLICK, &ReflectingEdit::onClick)
END_MESSAGE_MAP()

class ParentWnd : public CWnd {
protected:
    void onEditKillFocus() { trail().push_back("parent kill focus"); }
    void onClick(NotifyHeader*, LResult* result) {
        trail().push_back("parent click");
        *result = 9;
    }
    // Returning true marks the notification as handled. The entry spans the ids 0 to 0xFFFF, so
    // the id is passed in to tell the controls apart.
    bool onAnyDoubleClick(uint32_t id, NotifyHeader*, LResult*) {
        trail().push_back("parent double click " + std::to_string(id));
        return true;
    }
    void onCommand() { trail().push_back("command"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentWnd, CWnd)
ON_EN_KILLFOCUS(1001, &ParentWnd::onEditKillFocus)
ON_NOTIFY(NM_CLICK, 1001, &ParentWnd::onClick)
ON_NOTIFY(NM_CLICK, 1002, &ParentWnd::onClick)
ON_NOTIFY_EX_RANGE(NM_DBLCLK, 0, 0xFFFF, &ParentWnd::onAnyDoubleClick)
ON_COMMAND(40001, &ParentWnd::onCommand)
END_MESSAGE_MAP()

TEST_F(FrameworkTest, ReflectedNotificationsGoToTheControlFirst) {
    // The parent has entries for both edits, but only edit 1001 gets an object that reflects. Edit
    // 1002 is the plain case, whose notifications go straight to the parent's map.
    ParentWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, uitest::kTestClass, u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                {0, 0, 300, 200}, nullptr, 0));
    const WindowHandle edit =
        createWindow(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent.m_hWnd, 1001);
    const WindowHandle other =
        createWindow(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, parent.m_hWnd, 1002);
    ReflectingEdit reflecting;
    ASSERT_TRUE(reflecting.SubclassWindow(edit));

    // An _EX handler answering TRUE keeps EN_KILLFOCUS from the parent's map; FALSE lets it through.
    for (const bool keep : {true, false}) {
        reflecting.keep = keep;
        // The focus is put into the edit before the trail is cleared, so the trail holds only what
        // the loss causes.
        setFocus(edit);
        trail().clear();
        setFocus(other);
        const std::vector<std::string> expected =
            keep ? std::vector<std::string>{"edit kill focus"}
                 : std::vector<std::string>{"edit kill focus", "parent kill focus"};
        EXPECT_EQ(trail(), expected) << "keep " << keep;
    }

    // The plain reflected form keeps the notification and answers for the parent.
    trail().clear();
    // Built by hand and sent to the parent as a control would do it. The parent has a click entry
    // for 1001 as well, yet the reflected handler answers first and "parent click" appears once,
    // for 1002.
    NotifyHeader fromEdit{edit, 1001, NM_CLICK};
    EXPECT_EQ(sendMessage(parent.m_hWnd, WM_NOTIFY, 1001, reinterpret_cast<LParam>(&fromEdit)), 7);
    NotifyHeader fromOther{other, 1002, NM_CLICK};
    EXPECT_EQ(sendMessage(parent.m_hWnd, WM_NOTIFY, 1002, reinterpret_cast<LParam>(&fromOther)), 9);
    NotifyHeader doubleClick{other, 1002, NM_DBLCLK};
    sendMessage(parent.m_hWnd, WM_NOTIFY, 1002, reinterpret_cast<LParam>(&doubleClick));
    // High word and `lParam` are both 0, the form of a menu command, so there is no control to
    // reflect it to.
    sendMessage(parent.m_hWnd, WM_COMMAND, 40001, 0);  // a command without a control
    EXPECT_EQ(trail(), (std::vector<std::string>{"edit click 1001", "parent click",
                                                 "parent double click 1002", "command"}));
}

// Notes its name when a key press is offered to it before dispatch, so the trail shows the path of
// the walk.
class Translating : public CWnd {
public:
    explicit Translating(std::string name, bool keep = false) : name_(std::move(name)), keep_(keep) {}
    bool PreTranslateMessage(Message& message) override {
        if (message.message == WM_KEYDOWN) {
            trail().push_back(name_);
        }
        // True claims the message, which ends the walk and stops the dispatch. It applies to any
        // message, though only key presses are noted.
        return keep_;
    }

private:
    std::string name_;
    bool keep_;
};

// The chain is `leaf`, `inner`, `middle`, `top`, with `owner` behind the pop-up. `inner`
// deliberately gets no object.
TEST_F(FrameworkTest, PreTranslationWalksFromTheTargetUpToItsTopLevelWindow) {
    const WindowHandle owner = topLevel(u"owner");
    // For a pop-up the window given here is its owner and not its parent, and the walk stops at
    // the pop-up.
    const WindowHandle top =
        createWindow(0, uitest::kTestClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, owner, 0);
    const WindowHandle middle = child(top, 1);
    const WindowHandle inner = child(middle, 2);
    const WindowHandle leaf = child(inner, 3);
    Translating ownerWnd("owner");
    Translating topWnd("top");
    Translating middleWnd("middle");
    Translating leafWnd("leaf");
    ASSERT_TRUE(ownerWnd.SubclassWindow(owner) && topWnd.SubclassWindow(top) &&
                middleWnd.SubclassWindow(middle) && leafWnd.SubclassWindow(leaf));
    trail().clear();
    Recorder::instance().clear();
    // Posted rather than sent, because pre-translation belongs to the message loop and a sent
    // message goes directly to the window procedure.
    postMessage(leaf, WM_KEYDOWN, 'A');
    pumpPending();
    // The window without an object is passed over; the owner of the pop-up is not asked.
    EXPECT_EQ(trail(), (std::vector<std::string>{"leaf", "middle", "top"}));
    // No object claimed the key, so it was dispatched, and once only.
    EXPECT_EQ(Recorder::instance().only({WM_KEYDOWN}).size(), 1u);

    Translating keeping("keeping", true);
    // The old object has to let go first, since a window takes one object at a time.
    middleWnd.UnsubclassWindow();
    ASSERT_TRUE(keeping.SubclassWindow(middle));
    trail().clear();
    Recorder::instance().clear();
    postMessage(leaf, WM_KEYDOWN, 'A');
    pumpPending();
    // `top` is missing because `keeping` claimed the key before the walk got there.
    EXPECT_EQ(trail(), (std::vector<std::string>{"leaf", "keeping"}));
    EXPECT_TRUE(Recorder::instance().only({WM_KEYDOWN}).empty());  // kept: never dispatched
}

TEST(RuntimeClassTest, ClassesAreMadeByNameAndKnowTheirBases) {
    // The caller owns an object made by name, hence the smart pointer.
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("Creatable"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(Creatable));
    // The whole line of bases counts, up to `CObject`; a sibling class under the same base does
    // not.
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(OnlyDynamic)));
    EXPECT_EQ(CRuntimeClass::FromName("OnlyDynamic"), RUNTIME_CLASS(OnlyDynamic));
    EXPECT_EQ(CRuntimeClass::CreateObject("OnlyDynamic"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("creatable"), nullptr);  // names are exact
    EXPECT_EQ(CRuntimeClass::FromName("Missing"), nullptr);
}

// Both modules hold a dialog under the same name and number, and the caption tells which one
// answered. With no current module the search follows the chain and finds "first".
TEST(ResourceTest, TheCurrentModuleComesFirstThenTheChainInOrder) {
    const ResourceModule first = resourceModule(u"test first");
    const ResourceModule second = resourceModule(u"test second");
    // Module names ignore case, so this returns the existing module and does not make another.
    EXPECT_EQ(resourceModule(u"TEST FIRST"), first);
    addDialogTemplates(first, "DIALOG \"Test.Guarded\", 7001\nCAPTION \"first\"\n", "first.dlg");
    addDialogTemplates(second, "DIALOG \"test.guarded\", 7001\nCAPTION \"second\"\n", "second.dlg");
    // Stored in the second module alone. Finding it later with no current module shows that the
    // search goes on past a module that lacks it.
    addResource(second, u"binary", u"Frame.TGA", "bytes");

    DialogTemplate found;
    ASSERT_TRUE(findDialogTemplate(u"TEST.GUARDED", found));
    EXPECT_EQ(found.caption, u"first");
    {
        // Makes the second module current for this block, so it is searched ahead of the chain.
        // Guards nest: the inner one takes over and then hands back to `second`, not to none.
        ResourceModuleGuard guard(second);
        ASSERT_TRUE(findDialogTemplate(7001, found));
        EXPECT_EQ(found.caption, u"second");
        {
            ResourceModuleGuard inner(first);
            ASSERT_TRUE(findDialogTemplate(u"test.guarded", found));
            EXPECT_EQ(found.caption, u"first");
        }
        EXPECT_EQ(currentResourceModule(), second);
    }
    EXPECT_EQ(currentResourceModule(), nullptr);
    std::string bytes;
    EXPECT_TRUE(findResource(u"BINARY", u"frame.tga", bytes));
    EXPECT_EQ(bytes, "bytes");
    // The number 7001 is in use, but for a dialog; a resource is found by its type and its name or
    // number together.
    EXPECT_FALSE(findResource(u"binary", 7001, bytes));
    EXPECT_FALSE(findDialogTemplate(u"test.missing", found));
}

// Idle work runs with counts 0, 1 and 2. The first two answer true to ask for another round; the
// third posts the quit message and answers false, which makes three calls.
TEST_F(FrameworkTest, ThreadRunsIdleWorkThenPumpsUntilQuit) {
    class Thread : public CWinThread {
    public:
        int idleCalls = 0;
        bool OnIdle(long count) override {
            ++idleCalls;
            CWinThread::OnIdle(count);
            if (count == 2) {
                // The exit code given here is what `Run` returns.
                postQuitMessage(3);
            }
            return count < 2;
        }
    };
    Thread thread;
    // Constructing the object is enough to make it the current thread.
    EXPECT_EQ(AfxGetThread(), &thread);
    Translating mainWnd("main");
    const WindowHandle window = topLevel();
    ASSERT_TRUE(mainWnd.SubclassWindow(window));
    thread.m_pMainWnd = &mainWnd;
    const WindowHandle otherTop = topLevel(u"other");
    trail().clear();
    Recorder::instance().clear();
    // `otherTop` has no object of its own, so "main" in the trail comes from the main window being
    // asked as well. It does not claim the key, which is therefore still dispatched.
    postMessage(otherTop, WM_KEYDOWN, 'B');  // another top-level window: the main window sees it too
    EXPECT_EQ(thread.Run(), 3);
    EXPECT_EQ(thread.idleCalls, 3);
    EXPECT_EQ(trail(), (std::vector<std::string>{"main"}));
    EXPECT_EQ(Recorder::instance().only({WM_KEYDOWN}).size(), 1u);
}

// A window whose ping handler fails.
class FailingWnd : public BaseWnd {
protected:
    LResult onPing(WParam, LParam) {
        trail().push_back("failing ping");
        // Leaves the handler on purpose; the dispatching code has to catch it.
        throw std::runtime_error("the handler failed");
    }
    // The map continues into `BaseWnd`, so `kBaseOnly` still works on this window and can prove
    // that the loop survived.
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FailingWnd, BaseWnd)
ON_MESSAGE(kPing, &FailingWnd::onPing)
END_MESSAGE_MAP()

// A dialog whose Keep box fails when clicked.
class FailingDialog : public CDialog {
public:
    // Depends on a registered template of this name that has a control 1005, the one the map and
    // the test click.
    FailingDialog() : CDialog(u"qor.dialog.sample") {}

protected:
    void onKeep() { throw std::logic_error("the click failed"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FailingDialog, CDialog)
ON_BN_CLICKED(1005, &FailingDialog::onKeep)
END_MESSAGE_MAP()

std::vector<std::string>& reported() {
    // Kept outside the test because the reporter is a plain function and cannot capture a local
    // list.
    static std::vector<std::string> r;
    return r;
}

// An exception pointer gives no access to its text, so the exception is thrown again and caught
// here. The message number is added to show which message failed.
void recordFailure(std::exception_ptr error, WindowHandle, uint32_t message) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        reported().push_back(std::string(exception.what()) + " at " + std::to_string(message));
    }
}

TEST_F(FrameworkTest, WhatAHandlerLetsOutGoesToTheReporterAndTheLoopGoesOn) {
    reported().clear();
    trail().clear();
    // The reporter is shared state, so the previous one is kept and put back at the end.
    const DispatchErrorReporter previous = setDispatchErrorReporter(&recordFailure);
    FailingWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(topLevel()));
    postMessage(wnd.m_hWnd, kPing);
    // Queued behind the failing ping; "base only" in the trail shows that the loop went on to it.
    postMessage(wnd.m_hWnd, kBaseOnly, 1);
    EXPECT_TRUE(pumpPending());
    // A sent message is guarded too: the failure is reported a second time and the sender gets 0
    // instead of an exception.
    EXPECT_EQ(sendMessage(wnd.m_hWnd, kPing), 0);
    EXPECT_EQ(trail(), (std::vector<std::string>{"failing ping", "base only", "failing ping"}));
    const std::string ping = " at " + std::to_string(kPing);
    EXPECT_EQ(reported(),
              (std::vector<std::string>{"the handler failed" + ping, "the handler failed" + ping}));

    // Within a modal run: the dialog stays open and ends as asked.
    FailingDialog dialog;
    InteractionScript script;
    // The step runs inside the modal loop. The button turns BM_CLICK into WM_COMMAND for the
    // dialog, and the handler throws there, so the report names WM_COMMAND. The next step can
    // still press OK, which ends the run normally.
    script.act([](const Interaction& step) { sendMessage(getDlgItem(step.window, 1005), BM_CLICK); })
        .click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The list was not cleared since the two pings, so the dialog's failure is the third entry;
    // the check also guards the index below.
    ASSERT_EQ(reported().size(), 3u);
    EXPECT_EQ(reported()[2], "the click failed at " + std::to_string(WM_COMMAND));
    setDispatchErrorReporter(previous);
}

// The application object registers itself when constructed and withdraws when destroyed. The test
// therefore needs a process in which no other application object is alive.
TEST_F(FrameworkTest, ApplicationIsTheProcessesOne) {
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        CWinApp app(u"qor");
        EXPECT_EQ(AfxGetApp(), &app);
        // The application is also the current thread, so both lookups give the same object and
        // both are null again after the block.
        EXPECT_EQ(AfxGetThread(), &app);
        EXPECT_EQ(app.m_pszAppName, u"qor");
        CWnd main;
        app.m_pMainWnd = &main;
        EXPECT_EQ(AfxGetMainWnd(), &main);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetThread(), nullptr);
}

}  // namespace
