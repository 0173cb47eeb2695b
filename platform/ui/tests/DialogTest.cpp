// Dialogs from templates: creation, dialog units, modal runs answered by the
// interaction script, the dialog keys and data exchange.

#include <string>
#include <vector>

#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::UiTest;

// Ids of the controls in the sample template. kFast and kSlow form one radio group, with kFast as
// its first button.
constexpr int32_t kName = 1001;
constexpr int32_t kCount = 1002;
constexpr int32_t kFast = 1003;
constexpr int32_t kSlow = 1004;
constexpr int32_t kKeep = 1005;
constexpr int32_t kHidden = 1006;

// Offers its pre-translation to the test before the dialog's.
class WatchedEdit : public CWnd {
    DECLARE_DYNAMIC(WatchedEdit)

public:
    std::vector<uint32_t> preTranslated;
    // Returning false passes the message on, so the dialog still handles its keys after the edit
    // has noted them.
    bool PreTranslateMessage(Message& message) override {
        preTranslated.push_back(message.message);
        return false;
    }
};
IMPLEMENT_DYNAMIC(WatchedEdit, CWnd)

class SampleDialog : public CDialog {
public:
    explicit SampleDialog(std::u16string_view name = u"QOR.DIALOG.SAMPLE") : CDialog(name) {}

    std::u16string name = u"initial";
    int count = 3;
    // Index within the radio group, not a control id: 0 is Fast, 1 is Slow.
    int speed = 1;
    int keep = BST_CHECKED;
    WatchedEdit nameEdit;
    // The overrides below log here before they call the base class, so an OK that the exchange
    // refuses is logged as well.
    std::vector<std::string> seen;

protected:
    // Runs in both directions: it fills the controls when the dialog starts and reads them back on
    // OK. It also serves CollectBindings, which calls for no window. A field that does not read,
    // such as letters in the count, stops the OK and leaves the dialog open.
    void DoDataExchange(CDataExchange* exchange) override {
        DDX_Control(exchange, kName, nameEdit);
        DDX_Text(exchange, kName, name);
        DDX_Text(exchange, kCount, count);
        // The group is named by its first button; the value counts from there.
        DDX_Radio(exchange, kFast, speed);
        DDX_Check(exchange, kKeep, keep);
    }
    bool OnInitDialog() override {
        seen.push_back("init");
        return CDialog::OnInitDialog();
    }
    void OnOK() override {
        seen.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override {
        seen.push_back("cancel");
        CDialog::OnCancel();
    }
};

class DialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The journal is shared by the tests, and some of them check its exact size.
        clearInteractionJournal();
    }
    // Gives a control's place in its parent's client coordinates, the ones a template lays it out
    // in. The parent's client origin, taken to the screen, is subtracted from the control's screen
    // rectangle.
    static Rect clientRectOf(WindowHandle control) {
        Rect rect;
        getWindowRect(control, rect);
        Point origin{0, 0};
        clientToScreen(getParent(control), origin);
        return {rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
    }
    static int32_t focusId() { return static_cast<int32_t>(getDlgCtrlId(getFocus())); }
};

TEST_F(DialogTest, TemplateLoadsByNameInAnyCaseAndMakesItsControlsInOrder) {
    SampleDialog dialog(u"Qor.Dialog.Sample");
    ASSERT_TRUE(dialog.Create(u"qor.dialog.SAMPLE"));
    EXPECT_EQ(getClassName(dialog.m_hWnd), u"#32770");
    EXPECT_EQ(dialog.GetWindowText(), u"Sample");
    EXPECT_EQ(dialog.seen, (std::vector<std::string>{"init"}));
    std::vector<intptr_t> ids;
    // Siblings come in the order in which the template lists them, which is also the order that
    // Tab follows.
    for (WindowHandle c = getWindow(dialog.m_hWnd, GW_CHILD); c != nullptr; c = getWindow(c, GW_HWNDNEXT)) {
        ids.push_back(getDlgCtrlId(c));
    }
    EXPECT_EQ(ids, (std::vector<intptr_t>{0xFFFF, kName, 0xFFFF, kCount, kFast, kSlow, kKeep, kHidden, IDOK,
                                          IDCANCEL}));
    EXPECT_EQ(clientRectOf(getDlgItem(dialog.m_hWnd, kName)), (Rect{75, 11, 225, 31}));
    Rect client;
    getClientRect(dialog.m_hWnd, client);
    // 200 by 120 dialog units at a base of 6 by 13: 200 * 6 / 4 = 300 and 120 * 13 / 8 = 195.
    EXPECT_EQ(client, (Rect{0, 0, 300, 195}));
    EXPECT_FALSE(isWindowVisible(dialog.m_hWnd));  // the template does not ask for WS_VISIBLE
    EXPECT_FALSE(isWindowVisible(getDlgItem(dialog.m_hWnd, kHidden)));

    Rect units{0, 0, 100, 100};
    dialog.MapDialogRect(units);
    // 100 * 13 / 8 is 162.5, which rounds up to 163.
    EXPECT_EQ(units, (Rect{0, 0, 150, 163}));
    // Across, -3 * 6 / 4 = -4.5 becomes -5 and 1.5 becomes 2; down, -4.875 becomes -5 and 1.625
    // becomes 2.
    EXPECT_EQ(dialogUnitsToPixels({-3, -3, 1, 1}), (Rect{-5, -5, 2, 2}));  // halves round away from zero
    EXPECT_EQ(dialogBaseUnits(nullptr), (Size{6, 13}));

    // A dialog in a larger font has larger base units: its size and its controls' follow them.
    DialogTemplate large;
    large.style = WS_POPUP;
    large.cx = 100;
    large.cy = 100;
    large.fontName = u"MS Shell Dlg";
    large.fontSize = 12;
    const WindowHandle big = createDialogIndirect(large, nullptr);
    ASSERT_NE(big, nullptr);
    // The base units are measured from the font the dialog really uses, so the checks below hold
    // whatever width and height that font has.
    const Size base = dialogBaseUnits(reinterpret_cast<GdiObject>(sendMessage(big, WM_GETFONT)));
    EXPECT_GT(base.cx, 6);
    EXPECT_GT(base.cy, 13);
    getClientRect(big, client);
    EXPECT_EQ(client.width(), (100 * base.cx + 2) / 4);
    // 8 units are two base widths across and one base height down, so no rounding blurs the
    // comparison.
    Rect bigUnits{0, 0, 8, 8};
    ASSERT_TRUE(mapDialogRect(big, bigUnits));
    EXPECT_EQ(bigUnits, (Rect{0, 0, 2 * base.cx, base.cy}));
    destroyWindow(big);

    // The values went into the controls at initialisation.
    EXPECT_EQ(getWindowText(getDlgItem(dialog.m_hWnd, kName)), u"initial");
    EXPECT_EQ(getWindowText(getDlgItem(dialog.m_hWnd, kCount)), u"3");
    // speed starts as 1, the second button of the group.
    EXPECT_EQ(sendMessage(getDlgItem(dialog.m_hWnd, kSlow), BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(CWnd::FromHandlePermanent(getDlgItem(dialog.m_hWnd, kName)), &dialog.nameEdit);

    CDialog missing(u"qor.dialog.missing");
    // With no template there is no window to run, and the result is -1, which differs from the ids
    // that buttons return.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(CDialog().Create(u"qor.dialog.missing"));
}

TEST_F(DialogTest, ControlOfAnUnknownClassFailsTheDialog) {
    const ResourceModule module = resourceModule(u"dialog test extra");
    addDialogTemplates(module,
                       "DIALOG \"qor.dialog.broken\"\nCONTROL \"\", 5, \"NoSuchClass\", 0, 0, 0, 9, 9\n",
                       "broken.dlg");
    CDialog broken(u"qor.dialog.broken");
    // One control that cannot be made fails the dialog as a whole: no window remains attached, and
    // the last error names the cause.
    EXPECT_EQ(broken.DoModal(), -1);
    EXPECT_EQ(broken.m_hWnd, nullptr);
    EXPECT_EQ(getLastError(), kErrorCannotFindWindowClass);
}

TEST_F(DialogTest, ModalRunTakesItsAnswersFromTheScript) {
    const struct {
        const char* what;
        std::function<void(InteractionScript&)> script;
        intptr_t result;
        // True when a step of the script brought about the end. Where no step applies, or the step
        // leaves the dialog open, the run is cancelled through OnCancel and journalled as
        // unscripted.
        bool scripted;
        // The overrides that ran. A direct answer such as 7 ends the dialog without passing
        // through OnOK or OnCancel, so "init" stands alone there.
        std::vector<std::string> seen;
    } cases[] = {
        {"click OK", [](InteractionScript& s) { s.click(IDOK); }, IDOK, true, {"init", "ok"}},
        {"no script", [](InteractionScript&) {}, IDCANCEL, false, {"init", "cancel"}},
        {"an answer", [](InteractionScript& s) { s.answer(7, u"qor.dialog.sample"); }, 7, true, {"init"}},
        {"a step for another dialog",
         [](InteractionScript& s) { s.click(IDOK, u"qor.dialog.other"); },
         IDCANCEL,
         false,
         {"init", "cancel"}},
        {"a step that leaves it open",
         [](InteractionScript& s) { s.act([](const Interaction&) {}); },
         IDCANCEL,
         false,
         {"init", "cancel"}},
        {"Escape",
         [](InteractionScript& s) { s.act([](const Interaction&) { pressKey(VK_ESCAPE); }); },
         IDCANCEL,
         true,
         {"init", "cancel"}},
        {"Enter",
         [](InteractionScript& s) { s.act([](const Interaction&) { pressKey(VK_RETURN); }); },
         IDOK,
         true,
         {"init", "ok"}},
        {"closed",
         [](InteractionScript& s) { s.act([](const Interaction& i) { sendMessage(i.window, WM_CLOSE); }); },
         IDCANCEL,
         true,
         {"init", "cancel"}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, since the checks below expect exactly one record.
        clearInteractionJournal();
        // The script is not handed to the dialog: it takes effect by existing, so it has to be
        // alive while DoModal runs.
        InteractionScript script;
        c.script(script);
        SampleDialog dialog;
        EXPECT_EQ(dialog.DoModal(), c.result) << c.what;
        EXPECT_EQ(dialog.GetModalResult(), c.result) << c.what;
        EXPECT_EQ(dialog.m_hWnd, nullptr) << c.what;
        EXPECT_EQ(dialog.seen, c.seen) << c.what;
        const std::vector<InteractionRecord> journal = interactionJournal();
        ASSERT_EQ(journal.size(), 1u) << c.what;
        EXPECT_EQ(journal[0].kind, "dialog");
        EXPECT_EQ(journal[0].name, u"QOR.DIALOG.SAMPLE");
        EXPECT_EQ(journal[0].answer, c.result);
        EXPECT_EQ(journal[0].scripted, c.scripted) << c.what;
        EXPECT_EQ(unscriptedInteractions().size(), c.scripted ? 0u : 1u) << c.what;
    }
}

TEST_F(DialogTest, ModalRunReadsTheFieldsBackAndKeepsItsOwnerDisabled) {
    // The dialog is given no owner; the modal run finds this window by itself and disables it
    // until the dialog ends.
    const WindowHandle owner = topLevel(u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    bool ownerDisabledMeanwhile = false;
    intptr_t resultMeanwhile = 0;
    InteractionScript script;
    SampleDialog dialog;
    script.act([&](const Interaction& i) {
        ownerDisabledMeanwhile = !isWindowEnabled(owner);
        // While the dialog is still running, its result reads as -1.
        resultMeanwhile = dialog.GetModalResult();
        EXPECT_TRUE(isWindowVisible(i.window));
        setWindowText(getDlgItem(i.window, kName), u"renamed");
        // Not a number, so the OK below is refused: the exchange stops at this field and puts the
        // focus on it.
        setWindowText(getDlgItem(i.window, kCount), u"x");
        sendMessage(getDlgItem(i.window, IDOK), BM_CLICK);  // the count does not read: stays open
        EXPECT_EQ(getDlgCtrlId(getFocus()), kCount);
        // Blanks around the number and a plus sign are accepted, and 12 is read.
        setWindowText(getDlgItem(i.window, kCount), u" +12 ");
        sendMessage(getDlgItem(i.window, kFast), BM_CLICK);
        // keep started out checked, so one click clears it.
        sendMessage(getDlgItem(i.window, kKeep), BM_CLICK);
    });
    // The first step leaves the dialog open, and this one then ends it. With the refused click
    // before, that makes two "ok" entries in seen.
    script.click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_EQ(resultMeanwhile, -1);
    EXPECT_TRUE(isWindowEnabled(owner));
    EXPECT_EQ(dialog.name, u"renamed");
    EXPECT_EQ(dialog.count, 12);
    EXPECT_EQ(dialog.speed, 0);
    EXPECT_EQ(dialog.keep, BST_UNCHECKED);
    EXPECT_EQ(dialog.seen, (std::vector<std::string>{"init", "ok", "ok"}));
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_TRUE(unscriptedInteractions().empty());
}

// Opens the numbered dialog from its Keep box, as a dialog that asks something more would.
class AskingDialog : public SampleDialog {
public:
    intptr_t innerResult = 0;

protected:
    // Runs a second modal loop inside the click handler, so the click on Keep does not return
    // until the inner dialog has ended.
    void onKeep() {
        // This template is known by number; scripts and the journal call it by the digits as text,
        // "301".
        CDialog inner(301, this);
        innerResult = inner.DoModal();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(AskingDialog, SampleDialog)
ON_BN_CLICKED(kKeep, &AskingDialog::onKeep)
END_MESSAGE_MAP()

TEST_F(DialogTest, NestedModalRunsTakeTheNextStepsInTurn) {
    InteractionScript script;
    // The steps are taken in this order across both dialogs. The first is still under way when the
    // inner dialog takes the second, and the outer one takes the third once the inner has closed.
    script.click(kKeep, u"qor.dialog.sample");
    script.click(IDOK, u"301");
    script.click(IDOK, u"qor.dialog.sample");
    AskingDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.innerResult, IDOK);
    EXPECT_EQ(script.remaining(), 0u);
    const std::vector<InteractionRecord> journal = interactionJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].name, u"301");  // the inner run ends first
    EXPECT_EQ(journal[1].name, u"QOR.DIALOG.SAMPLE");
    EXPECT_TRUE(unscriptedInteractions().empty());
}

TEST_F(DialogTest, ModalRunEndsWithoutAResultOnQuitOrDestruction) {
    {
        InteractionScript script;
        // A quit message ends the modal run with -1 but is not swallowed: it is put back with its
        // exit code for whichever loop runs outside.
        script.act([](const Interaction&) { postQuitMessage(4); });
        SampleDialog dialog;
        EXPECT_EQ(dialog.DoModal(), -1);
        Message quit;
        // Taking the message out also matters for the block below, whose dialog would otherwise
        // meet a quit that is not its own.
        ASSERT_TRUE(peekMessage(quit, nullptr, 0, 0, PM_REMOVE));  // left for the outer loop
        EXPECT_EQ(quit.message, WM_QUIT);
        EXPECT_EQ(quit.wParam, 4u);
    }
    {
        InteractionScript script;
        // Destroying the window inside the run, without endDialog, leaves no result, so DoModal
        // gives -1 here too.
        script.act([](const Interaction& i) { destroyWindow(i.window); });
        SampleDialog dialog;
        EXPECT_EQ(dialog.DoModal(), -1);
        EXPECT_EQ(dialog.m_hWnd, nullptr);
    }
}

void endWithFive(WindowHandle window, uint32_t, uintptr_t id, uint32_t) {
    // A timer repeats until killed, so it is stopped before the dialog is told to end.
    killTimer(window, id);
    endDialog(window, 5);
}

TEST_F(DialogTest, WaitingStepLetsTheDialogEndItself) {
    InteractionScript script;
    // This step gives no answer of its own: the run goes on until something else ends the dialog,
    // and that counts as scripted.
    script.waitForEnd();
    // A timer stands in for a worker that ends the dialog.
    class Timed : public SampleDialog {
    protected:
        bool OnInitDialog() override {
            // The window already exists at this point, so the timer can be tied to it.
            setTimer(m_hWnd, 1, 1000, &endWithFive);
            return SampleDialog::OnInitDialog();
        }
    } timed;
    EXPECT_EQ(timed.DoModal(), 5);
    EXPECT_TRUE(unscriptedInteractions().empty());
}

TEST_F(DialogTest, ChildWindowsMadeWhileTheDialogStartsBelongToTheirObjects) {
    class WithChild : public SampleDialog {
    public:
        CWnd child;

    protected:
        bool OnInitDialog() override {
            // Made before the base class runs the exchange, while the dialog is still starting.
            // The new window must attach to child and not to the dialog's object, and the exchange
            // must still bind nameEdit afterwards.
            EXPECT_TRUE(
                child.CreateEx(0, u"Static", u"made", WS_CHILD | WS_VISIBLE, Rect{0, 0, 10, 10}, this, 77));
            return SampleDialog::OnInitDialog();
        }
    } dialog;
    InteractionScript script;
    ScriptStep step;
    // A step can carry both an action and an answer: the action looks at the live dialog, then the
    // answer ends it.
    step.act = [&](const Interaction&) {
        EXPECT_EQ(CWnd::FromHandlePermanent(getDlgItem(dialog.m_hWnd, 77)), &dialog.child);
        EXPECT_EQ(CWnd::FromHandlePermanent(getDlgItem(dialog.m_hWnd, kName)), &dialog.nameEdit);
    };
    step.answer = IDCANCEL;
    script.then(step);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Later windows are made as usual.
    CWnd after;
    // Shows that nothing from the dialog's start lingers to claim a window made later.
    EXPECT_TRUE(after.CreateEx(0, u"Static", u"later", WS_POPUP, Rect{0, 0, 10, 10}, nullptr, 0));
    EXPECT_EQ(CWnd::FromHandlePermanent(after.m_hWnd), &after);
    after.DestroyWindow();
}

TEST_F(DialogTest, DialogKeysMoveTheFocusAndPressButtons) {
    SampleDialog dialog;
    ASSERT_TRUE(dialog.Create(u"qor.dialog.sample"));
    // Create makes a modeless dialog, and the template does not ask for it to be visible, so it is
    // shown before keys are sent.
    dialog.ShowWindow(SW_SHOW);
    ASSERT_EQ(focusId(), kName);  // the first tab stop

    // The checked radio button (Slow, from the exchange) is its group's tab stop.
    const struct {
        uint8_t key;
        uint32_t modifiers;
        int32_t focus;
    } walk[] = {
        {VK_TAB, 0, kCount},    {VK_TAB, 0, kSlow},      {VK_UP, 0, kFast},       {VK_TAB, 0, kKeep},
        {VK_TAB, 0, IDOK},      {VK_TAB, 0, IDCANCEL},   {VK_TAB, 0, kName},      {VK_TAB, kShift, IDCANCEL},
        {VK_TAB, kShift, IDOK}, {VK_TAB, kShift, kKeep}, {VK_TAB, kShift, kFast}, {'N', kAlt, kName},
        {'C', kAlt, kCount},    {VK_DOWN, 0, kCount},
    };
    // Tab goes from Count straight to Slow, the checked button, and Up moves on to Fast. The
    // hidden control is skipped and the ends wrap around: Tab on Cancel reaches Name, Shift+Tab on
    // Name reaches Cancel. On the way back the group is entered at Fast, now the checked one. Alt
    // with a letter jumps to the field of that mnemonic, and Down in the Count edit leaves the
    // focus where it is.
    for (const auto& step : walk) {
        pressKey(step.key, step.modifiers);
        // pressKey is followed by a pump, because the dialog acts on the keys as the queued
        // messages are dispatched.
        pumpPending();
        EXPECT_EQ(focusId(), step.focus) << "key " << int{step.key} << " modifiers " << step.modifiers;
    }
    // Arrows in the radio group checked the button they reached, which took the tab stop.
    EXPECT_EQ(sendMessage(getDlgItem(dialog.m_hWnd, kFast), BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(sendMessage(getDlgItem(dialog.m_hWnd, kSlow), BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(getWindowLongPtr(getDlgItem(dialog.m_hWnd, kSlow), GWL_STYLE) & WS_TABSTOP, 0);

    pressKey('K', kAlt);  // a check box's mnemonic clicks it
    pumpPending();
    EXPECT_EQ(focusId(), kKeep);
    EXPECT_EQ(sendMessage(getDlgItem(dialog.m_hWnd, kKeep), BM_GETCHECK), BST_UNCHECKED);

    // Enter on the focused Cancel button presses it, not the default button.
    setFocus(getDlgItem(dialog.m_hWnd, IDCANCEL));
    pressKey(VK_RETURN);
    pumpPending();
    EXPECT_EQ(dialog.seen.back(), "cancel");
    intptr_t result = 0;
    // Ending a dialog made by Create hides it and keeps the result, but the window lives on, so
    // its handle can still be asked.
    EXPECT_TRUE(isDialogEnded(dialog.m_hWnd, &result));
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(isWindowVisible(dialog.m_hWnd));
}

TEST_F(DialogTest, TabWalksIntoTheControlsOfAnInnerDialog) {
    addDialogTemplates(resourceModule(u"dialog test extra"),
                       "DIALOG \"qor.dialog.outer\"\nSTYLE WS_POPUP\n"
                       "CONTROL \"\", 10, \"Edit\", WS_TABSTOP, 0, 0, 10, 10\n"
                       "CONTROL \"OK\", 1, \"Button\", WS_TABSTOP, 0, 20, 10, 10\n"
                       "DIALOG \"qor.dialog.inner\"\nSTYLE WS_CHILD | WS_VISIBLE | DS_CONTROL\n"
                       "CONTROL \"\", 20, \"Edit\", WS_TABSTOP, 0, 0, 10, 10\n",
                       "nested.dlg");
    CDialog outer(u"qor.dialog.outer");
    ASSERT_TRUE(outer.Create(u"qor.dialog.outer"));
    DialogTemplate inner;
    ASSERT_TRUE(findDialogTemplate(u"qor.dialog.inner", inner));
    // Created after the outer controls, the inner dialog comes last among the children. Tab
    // therefore goes 10, 1, then into the inner dialog to 20, and wraps back to 10.
    ASSERT_NE(createDialogIndirect(inner, outer.m_hWnd), nullptr);
    outer.ShowWindow(SW_SHOW);
    ASSERT_EQ(focusId(), 10);
    for (const int32_t expected : {1, 20, 10}) {
        pressKey(VK_TAB);
        pumpPending();
        EXPECT_EQ(focusId(), expected);
    }
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndTheFocusedControlSeesKeysFirst) {
    SampleDialog dialog;
    ASSERT_TRUE(dialog.Create(u"qor.dialog.sample"));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(dialog.GetDefID(), IDOK);
    // Forgets what the edit saw during creation and showing, so that the check below covers the
    // one key press.
    dialog.nameEdit.preTranslated.clear();
    uitest::Recorder::instance().clear();
    pressKey(VK_RETURN);
    pumpPending();
    // No WM_CHAR between the two: the dialog takes the Enter for its default button before it is
    // translated into a character.
    EXPECT_EQ(dialog.nameEdit.preTranslated, (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP}));
    EXPECT_EQ(dialog.seen.back(), "ok");
    EXPECT_TRUE(isDialogEnded(dialog.m_hWnd));

    SampleDialog other;
    ASSERT_TRUE(other.Create(300));
    other.ShowWindow(SW_SHOW);
    // Moves the default from OK to Cancel; OK must drop back to a plain push button, or two
    // buttons would carry the default style.
    other.SetDefID(IDCANCEL);
    EXPECT_EQ(other.GetDefID(), IDCANCEL);
    EXPECT_EQ(getWindowLongPtr(getDlgItem(other.m_hWnd, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    // The focus goes to an edit, because Enter on a focused button would press that button and not
    // test the default.
    setFocus(getDlgItem(other.m_hWnd, kCount));
    pressKey(VK_RETURN);
    pumpPending();
    EXPECT_EQ(other.seen.back(), "cancel");
}

// Ends the dialog with the command it is given, as a dialog procedure of its own would.
LResult endOnCommand(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_COMMAND) {
        // The low word of a WM_COMMAND is the control's id, so IDOK or IDCANCEL becomes the
        // dialog's result.
        endDialog(window, loWord(wParam));
        return 0;
    }
    return defDialogProcedure(window, message, wParam, lParam);
}

TEST_F(DialogTest, DialogWithoutAFrameworkObjectRunsTheSameKeys) {
    DialogTemplate numbered;
    ASSERT_TRUE(findDialogTemplate(301, numbered));
    const struct {
        uint8_t key;
        intptr_t result;
    } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};  // Escape cancels without a Cancel button too
    for (const auto& c : cases) {
        const WindowHandle dialog = createDialogIndirect(numbered, nullptr);
        ASSERT_NE(dialog, nullptr);
        // Swaps in the test's procedure on a bare window. Other messages than WM_COMMAND still
        // reach defDialogProcedure.
        setWindowLongPtr(dialog, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&endOnCommand));
        InteractionScript script;
        // The key is pressed from within the modal run, so it is the run's own key handling that
        // turns it into a command.
        script.act([&c](const Interaction&) { pressKey(c.key); });
        EXPECT_EQ(runModalDialog(dialog, u"301", true), c.result);
        EXPECT_TRUE(unscriptedInteractions().empty());
        // The modal run ends the dialog but leaves the window to its caller.
        destroyWindow(dialog);
    }
}

TEST_F(DialogTest, SampleDialogBindsOnlyControlsOfItsTemplate) {
    DialogTemplate sample;
    ASSERT_TRUE(findDialogTemplate(u"qor.dialog.sample", sample));
    SampleDialog dialog;
    const std::vector<TemplateBinding> bindings = dialog.CollectBindings();
    // One binding for each exchange call in DoDataExchange, so kName counts twice: once for the
    // control and once for its text.
    ASSERT_EQ(bindings.size(), 5u);
    EXPECT_EQ(bindings[0].className, "WatchedEdit");
    // An empty list means that the bindings found matching controls in the template.
    EXPECT_EQ(checkDialogTemplate(sample, bindings), std::vector<std::string>{});
    // The bindings were gathered without creating a window.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

}  // namespace
