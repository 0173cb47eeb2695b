// Property sheets over pages made from templates held in memory, the tab
// control under them, and tooltips asking their owner for text.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/PropertySheet.h"
#include "platform/ui/gdi/Png.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::Recorder;
using uitest::UiTest;

// The id of the one edit control on each page made here. pageTemplate writes the same number out
// in its template text, so the two must change together.
constexpr int32_t kField = 1001;

// Writes a dialog template as text, parses it and returns the first dialog found. The name goes
// between quotes unescaped, so it must hold no quote of its own. With nothing parsed, at(0) throws
// instead of reading from an empty list.
DialogTemplate pageTemplate(const char* name) {
    const std::string text = std::string("DIALOG \"") + name + "\"\nSIZE 0, 0, 120, 80\nCAPTION \"" + name +
                             "\"\nFONT 8, \"MS Shell Dlg\"\nSTYLE WS_CHILD\n"
                             "CONTROL \"\", 1001, \"Edit\", WS_TABSTOP, 5, 5, 60, 12\n";
    DialogTemplateParse parse = parseDialogTemplates(text, "test");
    EXPECT_EQ(parse.error, "");
    return parse.dialogs.at(0);
}

// Counts what the sheet asks of it; `keep` refuses to let go.
class CountingPage : public CPropertyPage {
public:
    explicit CountingPage(const DialogTemplate& dialog) : CPropertyPage(dialog) {}
    // Each counter goes up by one per call, so a test can tell that a call came once and not
    // twice.
    int inits = 0, setActive = 0, killActive = 0, oks = 0, cancels = 0, applies = 0, helps = 0;
    bool keep = false;
    bool OnInitDialog() override {
        ++inits;
        return CPropertyPage::OnInitDialog();
    }
    bool OnSetActive() override {
        ++setActive;
        return true;
    }
    // False is the refusal. The count goes up before the answer, so killActive tells how often the
    // page was asked, not how often it was left.
    bool OnKillActive() override {
        ++killActive;
        return !keep;
    }
    // OnOK and OnCancel only count; the base versions are not run.
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    bool OnApply() override {
        ++applies;
        return true;
    }
    // Help has no override of its own to count in, so it is picked out by the code in the header
    // lParam points to. Every notification still goes on to the base, counted or not.
    bool OnNotify(WParam wParam, LParam lParam, LResult* result) override {
        helps += reinterpret_cast<const NotifyHeader*>(lParam)->code == PSN_HELP ? 1 : 0;
        return CPropertyPage::OnNotify(wParam, lParam, result);
    }
};

// Holds three templates and a page for each. The pages get a window only once a sheet holding them
// shows them, so a test may set flags or `keep` on them beforehand.
class PropertySheetTest : public UiTest {
protected:
    PropertySheetTest() {
        for (const char* name : {"First", "Second", "Third"}) {
            templates_.push_back(pageTemplate(name));
        }
        // Starts only when all templates are in place: a later push_back could move the elements
        // that the pages were given references to.
        for (const DialogTemplate& t : templates_) {
            pages_.push_back(std::make_unique<CountingPage>(t));
        }
    }
    // The sheet gets plain pointers and pages_ stays the owner. The tests keep their sheet as a
    // local, so it is gone before the fixture drops the pages.
    void addPages(CPropertySheet& sheet) {
        for (auto& page : pages_) {
            sheet.AddPage(page.get());
        }
    }
    // Handles what is still waiting after the key press, so the caller can check the outcome on
    // its next line.
    static void ctrlKey(uint8_t key) {
        pressKey(key, kControl);
        pumpPending();
    }
    // Declared before pages_, and so destroyed after it: the templates outlive the pages built
    // from them.
    std::vector<DialogTemplate> templates_;
    std::vector<std::unique_ptr<CountingPage>> pages_;
};

// Goes from page 0 to 1, back to 0 and to 1 again. Page 2 is never visited, so its window must
// still be null at the end.
TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndKeyboardSwitchesTabs) {
    CPropertySheet sheet(u"Settings");
    addPages(sheet);
    ASSERT_TRUE(sheet.Create());
    EXPECT_NE(pages_[0]->m_hWnd, nullptr);
    EXPECT_EQ(pages_[1]->m_hWnd, nullptr);
    EXPECT_EQ(pages_[0]->inits, 1);

    // Puts the focus into the first page's field, so that finding it in the second page's field
    // later shows that the switch moved it.
    setFocus(getDlgItem(pages_[0]->m_hWnd, kField));
    ctrlKey(VK_NEXT);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    ASSERT_NE(pages_[1]->m_hWnd, nullptr);
    EXPECT_EQ(pages_[1]->inits, 1);
    EXPECT_EQ(pages_[0]->killActive, 1);
    EXPECT_EQ(pages_[1]->setActive, 1);
    EXPECT_FALSE(isWindowVisible(pages_[0]->m_hWnd));
    EXPECT_TRUE(isWindowVisible(pages_[1]->m_hWnd));
    EXPECT_EQ(getFocus(), getDlgItem(pages_[1]->m_hWnd, kField));  // the focus follows into the page shown

    ctrlKey(VK_PRIOR);
    ctrlKey(VK_NEXT);
    EXPECT_EQ(pages_[1]->inits, 1);  // made once, shown again
    EXPECT_EQ(pages_[2]->m_hWnd, nullptr);
    // The tab control keeps a selection of its own beside the sheet's active index, so it is asked
    // separately to show that the two agree.
    EXPECT_EQ(sendMessage(sheet.GetTabControl(), TCM_GETCURSEL), 1);
    EXPECT_EQ(reinterpret_cast<WindowHandle>(sendMessage(sheet.m_hWnd, PSM_GETTABCONTROL)),
              sheet.GetTabControl());
}

// The page lies over the tab control's display area: the mouse over a page's
// field reaches the field, and a click on a tab still switches pages.
TEST_F(PropertySheetTest, ClicksOnThePageReachItsControls) {
    CPropertySheet sheet(u"Settings");
    addPages(sheet);
    ASSERT_TRUE(sheet.Create());
    const WindowHandle field = getDlgItem(pages_[0]->m_hWnd, kField);
    Rect rect;
    ASSERT_TRUE(getWindowRect(field, rect));
    const Point inside{rect.left + 3, rect.top + 3};
    EXPECT_EQ(windowFromPoint(inside), field);  // where the mouse's messages go

    Rect tab;
    // The rectangle comes in the tab control's client coordinates, so its middle has to be turned
    // into a screen point before the click.
    ASSERT_TRUE(sendMessage(sheet.GetTabControl(), TCM_GETITEMRECT, 1, reinterpret_cast<LParam>(&tab)) != 0);
    Point second{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ASSERT_TRUE(clientToScreen(sheet.GetTabControl(), second));
    click(second);
    pumpPending();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // The rectangle is read again because the field under test now belongs to the second page.
    ASSERT_TRUE(getWindowRect(getDlgItem(pages_[1]->m_hWnd, kField), rect));
    EXPECT_EQ(windowFromPoint({rect.left + 3, rect.top + 3}), getDlgItem(pages_[1]->m_hWnd, kField));
}

// Initialises once its window, tabs and start page are there.
class InitialisedSheet : public CPropertySheet {
public:
    using CPropertySheet::CPropertySheet;
    int inits = 0;
    bool startPageMade = false;
    int32_t tabs = 0;
    // Takes its notes during the call. Looking at the sheet after Create has returned would not
    // show whether the tabs and the start page were there before this ran or came after it.
    bool OnInitDialog() override {
        ++inits;
        startPageMade = GetActivePage() != nullptr && GetActivePage()->m_hWnd != nullptr;
        tabs = static_cast<int32_t>(sendMessage(GetTabControl(), TCM_GETITEMCOUNT));
        return CPropertySheet::OnInitDialog();
    }
};

TEST_F(PropertySheetTest, SheetInitialisesAfterItsTabsAndStartPage) {
    InitialisedSheet sheet(u"Settings");
    addPages(sheet);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(sheet.inits, 1);
    EXPECT_TRUE(sheet.startPageMade);
    EXPECT_EQ(sheet.tabs, 3);
    // Page 2 has not been shown before, so this makes a new page; that must not initialise the
    // sheet a second time.
    sheet.SetActivePage(2);
    EXPECT_EQ(sheet.inits, 1);
}

// Tries to leave the page by key, by choosing a tab and by calling SetActivePage. Each attempt
// must leave both the sheet's index and the tab control's selection at 0.
TEST_F(PropertySheetTest, APageRefusingToLetGoKeepsItsTab) {
    CPropertySheet sheet(u"Settings");
    addPages(sheet);
    ASSERT_TRUE(sheet.Create());
    pages_[0]->keep = true;
    // The key now starts from the tab control, where the earlier keyboard test starts from a field
    // inside the page.
    setFocus(sheet.GetTabControl());
    ctrlKey(VK_NEXT);
    EXPECT_FALSE(chooseTab(sheet.GetTabControl(), 2));
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sendMessage(sheet.GetTabControl(), TCM_GETCURSEL), 0);
    // The refusal comes before the next page is made, so a switch that fails leaves no window
    // behind.
    EXPECT_EQ(pages_[1]->m_hWnd, nullptr);
    // OK needs the active page's consent too.
    sendMessage(getDlgItem(sheet.m_hWnd, IDOK), BM_CLICK);
    EXPECT_TRUE(isWindow(sheet.m_hWnd));
    // The page was asked whether it lets go and refused, so OnOK was not reached.
    EXPECT_EQ(pages_[0]->oks, 0);
}

TEST_F(PropertySheetTest, OkAndCancelReachEveryPageThatWasMade) {
    struct Case {
        int32_t button;
        intptr_t result;
        // A pointer to member, so that one loop body can check `oks` in the first round and
        // `cancels` in the second.
        int CountingPage::*counter;
    };
    for (const Case& c :
         {Case{IDOK, IDOK, &CountingPage::oks}, Case{IDCANCEL, IDCANCEL, &CountingPage::cancels}}) {
        // The test framework has run SetUp once before the body. Calling it at the head of each
        // round lets the second case start from it just as the first does.
        PropertySheetTest::SetUp();
        // New pages for each round, as the counters would otherwise carry over. They are declared
        // before the sheet and so outlive it.
        std::vector<std::unique_ptr<CountingPage>> pages;
        for (const DialogTemplate& t : templates_) {
            pages.push_back(std::make_unique<CountingPage>(t));
        }
        // Starts at page 2 and the script then chooses tab 0, so pages 0 and 2 get made and page 1
        // does not. The counters must read 1, 0, 1.
        CPropertySheet sheet(u"Settings", nullptr, 2);
        for (auto& page : pages) {
            sheet.AddPage(page.get());
        }
        // DoModal does not return while the sheet is up, so what happens to the sheet has to be
        // set up before the call. The script finds its window by the title.
        InteractionScript script;
        script.act(
            [&](const Interaction& step) {
                EXPECT_EQ(step.window, sheet.m_hWnd);
                chooseTab(sheet.GetTabControl(), 0);
                sendMessage(getDlgItem(sheet.m_hWnd, c.button), BM_CLICK);
            },
            u"Settings");
        EXPECT_EQ(sheet.DoModal(), c.result);
        EXPECT_EQ((*pages[0]).*c.counter, 1);
        EXPECT_EQ((*pages[1]).*c.counter, 0);  // never shown, never made
        EXPECT_EQ((*pages[2]).*c.counter, 1);
        EXPECT_EQ(pages[1]->inits, 0);
        EXPECT_TRUE(unscriptedInteractions().empty());
    }
}

TEST_F(PropertySheetTest, ButtonsFollowTheSheetFlagsAndApplyTheModifiedPages) {
    CPropertySheet plain(u"Plain");
    // The flag is added before Create, since the buttons are looked up as soon as the sheet
    // exists.
    plain.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    plain.AddPage(pages_[0].get());
    ASSERT_TRUE(plain.Create());
    EXPECT_NE(getDlgItem(plain.m_hWnd, IDOK), nullptr);
    EXPECT_NE(getDlgItem(plain.m_hWnd, IDCANCEL), nullptr);
    EXPECT_EQ(getDlgItem(plain.m_hWnd, ID_APPLY_NOW), nullptr);
    EXPECT_EQ(getDlgItem(plain.m_hWnd, IDHELP), nullptr);

    CPropertySheet full(u"Full");
    full.m_psh.dwFlags |= PSH_HASHELP;
    // Takes a different page from the first sheet's, because both sheets are alive at the same
    // time.
    full.AddPage(pages_[1].get());
    ASSERT_TRUE(full.Create());
    EXPECT_NE(getDlgItem(full.m_hWnd, IDHELP), nullptr);
    const WindowHandle apply = getDlgItem(full.m_hWnd, ID_APPLY_NOW);
    // Apply follows the page's state: disabled at first, enabled by SetModified, and disabled
    // again once the change has been applied.
    EXPECT_FALSE(isWindowEnabled(apply));
    pages_[1]->SetModified();
    EXPECT_TRUE(isWindowEnabled(apply));
    sendMessage(apply, BM_CLICK);
    EXPECT_EQ(pages_[1]->applies, 1);
    EXPECT_FALSE(isWindowEnabled(apply));
    EXPECT_TRUE(isWindow(full.m_hWnd));  // Apply keeps the sheet open
    sendMessage(getDlgItem(full.m_hWnd, IDOK), BM_CLICK);
    EXPECT_FALSE(isWindow(full.m_hWnd));  // a modeless sheet closes on OK
    EXPECT_EQ(pages_[1]->oks, 1);
}

TEST_F(PropertySheetTest, TabsAskTheirParentAndLayOutInARow) {
    WindowHandle parent = topLevel();
    WindowHandle tabs = createWindow(0, WC_TABCONTROL, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, parent, 7);
    // Both tabs ask for position 9, which is past the end, and are appended in the order given:
    // Geometry becomes 0 and Tool becomes 1.
    for (const char16_t* text : {u"Geometry", u"Tool"}) {
        TabItem item{TCIF_TEXT, 0, 0, const_cast<char16_t*>(text)};
        sendMessage(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LParam>(&item));
    }
    Rect second;
    ASSERT_EQ(sendMessage(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LParam>(&second)), 1);
    // One pixel inside the second tab's corner. The same point serves for the mouse click further
    // down.
    TabHitTest hit{{second.left + 1, second.top + 1}};
    EXPECT_EQ(sendMessage(tabs, TCM_HITTEST, 0, reinterpret_cast<LParam>(&hit)), 1);

    // The handler holds this by reference, so setting it to 0 later changes the answer without
    // installing a new handler. A nonzero answer to TCN_SELCHANGING forbids the change.
    LResult veto = 1;
    std::vector<uint32_t> codes;
    Recorder::instance().handler = [&](WindowHandle, uint32_t message, WParam,
                                       LParam lParam) -> std::optional<LResult> {
        // Only notifications are recorded and answered; with nullopt the handler gives no answer
        // of its own to other messages.
        if (message != WM_NOTIFY) {
            return std::nullopt;
        }
        codes.push_back(reinterpret_cast<const NotifyHeader*>(lParam)->code);
        return veto;
    };
    sendMessage(tabs, WM_LBUTTONDOWN, MK_LBUTTON, pointToLParam(hit.point));
    EXPECT_EQ(sendMessage(tabs, TCM_GETCURSEL), 0);
    veto = 0;
    EXPECT_TRUE(chooseTab(tabs, 1));
    EXPECT_EQ(sendMessage(tabs, TCM_GETCURSEL), 1);
    // The refused click gives the first TCN_SELCHANGING. The allowed choice gives the second,
    // followed by TCN_SELCHANGE, which is sent only once the selection has changed.
    EXPECT_EQ(codes, (std::vector<uint32_t>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));
    char16_t buffer[4];
    // The size of 4 counts the terminator, so three characters of "Geometry" fit.
    TabItem read{TCIF_TEXT, 0, 0, buffer, 4};
    sendMessage(tabs, TCM_GETITEMW, 0, reinterpret_cast<LParam>(&read));
    EXPECT_EQ(std::u16string(buffer), u"Geo");  // cut to the buffer
}

TEST_F(PropertySheetTest, HoverAsksTheOwnerForCallbackTexts) {
    WindowHandle owner = topLevel();
    WindowHandle field = child(owner, 5);
    WindowHandle other = child(owner, 6);
    WindowHandle tips = createWindow(0, TOOLTIPS_CLASS, u"", WS_POPUP, 0, 0, 0, 0, owner, 0);
    // With TTF_IDISHWND the tool's id is a window handle, and the whole window is the tool. The
    // handler below therefore compares idFrom with the field's handle.
    ToolInfo callback{sizeof(ToolInfo), TTF_IDISHWND, owner, reinterpret_cast<uintptr_t>(field), {}};
    // Stands in place of a text and makes the tooltip ask the owner with TTN_NEEDTEXT when it
    // needs one.
    callback.text = LPSTR_TEXTCALLBACKW;
    ToolInfo fixed{sizeof(ToolInfo), TTF_IDISHWND, owner, reinterpret_cast<uintptr_t>(other), {}};
    fixed.text = const_cast<char16_t*>(u"Fixed text");
    EXPECT_EQ(sendMessage(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&callback)), 1);
    EXPECT_EQ(sendMessage(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&fixed)), 1);

    Recorder::instance().handler = [&](WindowHandle window, uint32_t message, WParam,
                                       LParam lParam) -> std::optional<LResult> {
        if (message != WM_NOTIFY || window != owner) {
            return std::nullopt;
        }
        auto* request = reinterpret_cast<NotifyToolTipText*>(lParam);
        EXPECT_EQ(request->header.code, TTN_NEEDTEXT);
        // Only the field's tip may ask. If the tool with the fixed text sent a request as well,
        // this check would fail.
        EXPECT_EQ(request->header.idFrom, reinterpret_cast<uintptr_t>(field));
        request->text = const_cast<char16_t*>(u"Asked of the owner");
        return 0;
    };
    EXPECT_EQ(hover(field), std::u16string(u"Asked of the owner"));
    EXPECT_EQ(hover(other), std::u16string(u"Fixed text"));
    EXPECT_EQ(hover(owner), std::nullopt);
    // Switches the tooltip off without removing its tools, so a field that had a tip a moment ago
    // now shows none.
    sendMessage(tips, TTM_ACTIVATE, 0);
    EXPECT_EQ(hover(field), std::nullopt);
}

// The tip drawn as it shows, below the pointer resting on the control's
// centre, broken into lines at the tooltip's widest tip; a control without a
// tip gives the reason.
TEST_F(PropertySheetTest, AHoveredTipIsDrawnBelowThePointer) {
    WindowHandle owner = topLevel();
    showWindow(owner, SW_SHOW);
    WindowHandle field = child(owner, 5);
    WindowHandle other = child(owner, 6);
    WindowHandle tips = createWindow(0, TOOLTIPS_CLASS, u"", WS_POPUP, 0, 0, 0, 0, owner, 0);
    ToolInfo fixed{sizeof(ToolInfo), TTF_IDISHWND, owner, reinterpret_cast<uintptr_t>(field), {}};
    fixed.text = const_cast<char16_t*>(u"A tip long enough to take two lines at the widest tip");
    sendMessage(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&fixed));
    sendMessage(tips, TTM_SETMAXTIPWIDTH, 0, 150);
    const std::string path = (std::filesystem::path(QOR_BINARY_DIR) / "hovered-tip.png").string();
    // The result is empty on success and otherwise holds the reason, so the text itself is
    // compared.
    EXPECT_EQ(saveHoverAsPng(other, path), "no tooltip shows over the control");
    ASSERT_EQ(saveHoverAsPng(field, path), "");
    PixelImage image;
    ASSERT_EQ(readPng(path, image), "");
    Rect window;
    getWindowRect(owner, window);
    Point pointer{25, 10};  // the field's centre
    clientToScreen(field, pointer);
    // The picture begins at the owner window's corner, so the pointer's screen position is made
    // relative to that. The tip's top edge lies 20 pixels below the pointer.
    const int32_t left = pointer.x - window.left;
    const int32_t top = pointer.y + 20 - window.top;
    const uint32_t ref = getSysColor(COLOR_INFOBK);  // 0xBBGGRR; the picture's pixels are 0xRRGGBB
    // Swaps the red and blue bytes and leaves green in place: 0xE1FFFF, for example, becomes
    // 0xFFFFE1.
    const uint32_t info = ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
    EXPECT_EQ(image.at(left + 2, top + 2), info);
    // Measures the tip's width by walking right along a row near its top edge for as long as the
    // pixels have the background colour. The image's width bounds the walk.
    int32_t right = left + 1;
    while (right < image.width && image.at(right, top + 2) == info) {
        ++right;
    }
    // Leaves 12 pixels beyond the 150 set for the text. A tip that ignored the limit and stayed on
    // one line would run past it.
    EXPECT_LE(right - left, 150 + 12) << "the lines break at the widest tip";
    // Measures the height in the same way, down a column close to the left edge.
    int32_t bottom = top + 2;
    while (bottom < image.height && image.at(left + 2, bottom) == info) {
        ++bottom;
    }
    EXPECT_GE(bottom - top, 2 * 13) << "two lines";
}

TEST_F(PropertySheetTest, HelpIsForThePagesThatHaveIt) {
    CPropertySheet sheet(u"Settings");
    sheet.m_psh.dwFlags |= PSH_HASHELP;
    // The sheet's flag creates the Help button and the page's flag enables it. Only page 0 gets
    // the page flag, so the button must go grey on page 1.
    pages_[0]->m_psp.dwFlags |= PSP_HASHELP;
    addPages(sheet);
    ASSERT_TRUE(sheet.Create());
    const WindowHandle help = getDlgItem(sheet.m_hWnd, IDHELP);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(isWindowEnabled(help));
    sendMessage(help, BM_CLICK);
    EXPECT_EQ(pages_[0]->helps, 1);
    ASSERT_TRUE(chooseTab(sheet.GetTabControl(), 1));
    EXPECT_FALSE(isWindowEnabled(help));
    // The button is disabled by now, so the command is sent straight to the sheet instead of
    // through a click.
    sendMessage(sheet.m_hWnd, WM_COMMAND, makeWParam(IDHELP, BN_CLICKED), reinterpret_cast<LParam>(help));
    EXPECT_EQ(pages_[1]->helps, 1);  // a command from elsewhere still reaches the page shown
    EXPECT_EQ(pages_[0]->helps, 1);
}

TEST_F(PropertySheetTest, TheTabControlObjectWrapsItsMessages) {
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, Rect{0, 0, 300, 100}, CWnd::FromHandle(topLevel()), 7));
    EXPECT_EQ(tabs.GetDlgCtrlID(), 7);
    EXPECT_EQ(tabs.InsertItem(0, u"Geometry"), 0);
    // Position 5 is past the end, so the tab is appended and the index it really got, 1, comes
    // back. A negative position is refused with -1 and adds nothing.
    EXPECT_EQ(tabs.InsertItem(5, u"Tool"), 1);
    EXPECT_EQ(tabs.InsertItem(-1, u"bad"), -1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetItemText(1), u"Tool");
    EXPECT_EQ(tabs.GetItemText(2), u"");
    // Returns the tab that was selected before, here the first.
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    Rect first;
    ASSERT_TRUE(tabs.GetItemRect(0, first));
    TabHitTest test{{first.left + 1, first.top + 1}};
    EXPECT_EQ(tabs.HitTest(test), 0);
    Rect area{0, 0, 300, 100};
    // False turns the control's rectangle into the area left for a page, and true goes the other
    // way. Doing both must give back the rectangle started from.
    tabs.AdjustRect(false, area);
    Rect back = area;
    tabs.AdjustRect(true, back);
    EXPECT_EQ(back, (Rect{0, 0, 300, 100}));
    EXPECT_TRUE(tabs.DeleteItem(0));
    EXPECT_EQ(tabs.GetItemCount(), 1);
    // Tool was selected at index 1. With the tab before it deleted it moves to 0, and the
    // selection moves with it.
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs.GetToolTips(), nullptr);
}

// A page whose field checks what it holds as it is left, as the toolkit's
// number fields do: a refused entry gets an error box and keeps the focus.
class CheckingPage : public CountingPage {
public:
    using CountingPage::CountingPage;
    // Counts each time the field is left, so a second check set off by the error box or by moving
    // the focus back would show.
    int checks = 0;
    bool refuse = false;

protected:
    void onLeaveField() {
        ++checks;
        if (refuse) {
            const WindowHandle field = getDlgItem(m_hWnd, kField);
            // The box comes before setFocus because it takes the focus itself while it is open;
            // the field gets it back once the box is closed.
            messageBox(field, u"Out of range", u"Check", MB_OK);
            setFocus(field);
        }
    }
    DECLARE_MESSAGE_MAP()
};

// Sends the edit control's EN_KILLFOCUS to onLeaveField, so the check runs whenever the field
// loses the focus.
BEGIN_MESSAGE_MAP(CheckingPage, CountingPage)
ON_EN_KILLFOCUS(kField, &CheckingPage::onLeaveField)
END_MESSAGE_MAP()

TEST_F(PropertySheetTest, ATabClickChecksTheFieldOnceBeforeThePageChanges) {
    CheckingPage first(templates_[0]);
    CPropertySheet sheet(u"Settings");
    sheet.AddPage(&first);
    sheet.AddPage(pages_[1].get());
    ASSERT_TRUE(sheet.Create());
    UiDriver ui(sheet.m_hWnd);
    const WindowHandle field = getDlgItem(first.m_hWnd, kField);
    ASSERT_TRUE(ui.type(kField, u"500"));
    // Set only after the typing, so the refusal applies to the tab click that follows.
    first.refuse = true;
    clearMessageBoxLog();
    InteractionScript script;
    // Closes the error box that the click brings up, which would otherwise wait for an answer.
    script.answer(IDOK);

    // True means that the click was carried out, not that the page changed: here it returns true
    // although page 0 stays active.
    EXPECT_TRUE(ui.clickTab(1)) << uitest::printable(ui.dump());
    EXPECT_EQ(first.checks, 1);
    EXPECT_EQ(messageBoxLog().size(), 1u);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);  // the refused check keeps the page
    // The refused field stops the switch early, before the page is even asked whether it lets go.
    EXPECT_EQ(first.killActive, 0);
    EXPECT_EQ(pages_[1]->m_hWnd, nullptr);
    EXPECT_EQ(getFocus(), field);

    first.refuse = false;
    EXPECT_TRUE(ui.clickTab(1));
    // One more check for the second click. It passes, so the message box log stays at the one
    // entry from before.
    EXPECT_EQ(first.checks, 2);
    EXPECT_EQ(messageBoxLog().size(), 1u);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(getFocus(), sheet.GetTabControl());  // not a hidden field of the page left

    // A page whose own check refuses keeps its tab as well.
    pages_[1]->keep = true;
    EXPECT_TRUE(ui.clickTab(0));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(pages_[1]->killActive, 1);
}

TEST_F(PropertySheetTest, AModelessSheetGivesTheFirstFocusToItsPageAsAModalOneDoes) {
    CPropertySheet modeless(u"Modeless");
    modeless.AddPage(pages_[0].get());
    ASSERT_TRUE(modeless.Create());
    EXPECT_EQ(getFocus(), getDlgItem(pages_[0]->m_hWnd, kField));
    // Closes the first sheet, so the focus found during the second part can only come from the
    // modal one.
    modeless.DestroyWindow();

    CPropertySheet modal(u"Modal");
    modal.AddPage(pages_[1].get());
    // Noted by the script while the sheet is up, because its windows are gone once DoModal has
    // returned.
    bool onField = false;
    InteractionScript script;
    script
        .act([&](const Interaction&) { onField = getFocus() == getDlgItem(pages_[1]->m_hWnd, kField); },
             u"Modal")
        .answer(IDCANCEL);
    modal.DoModal();
    EXPECT_TRUE(onField);
}

// A page with tooltips for its controls, and a sheet with tooltips for its tabs.
class TippedPage : public CountingPage {
public:
    using CountingPage::CountingPage;
    bool OnInitDialog() override {
        CountingPage::OnInitDialog();
        EnableToolTips();
        return true;
    }

protected:
    bool onToolTipText(uint32_t, NotifyHeader* request, LResult* result) {
        // Puts the control's id into the text, so the tip over field 1001 must read "Tip 1001" and
        // shows that the right control was asked about.
        const std::string text = "Tip " + std::to_string(toolTipControlId(request));
        // Widens the text character by character, which is enough because it holds nothing but
        // ASCII.
        answerToolTip(request, std::u16string(text.begin(), text.end()));
        *result = 0;
        return true;
    }
    DECLARE_MESSAGE_MAP()
};

// The range covers every 32-bit id, so a single handler answers for all of the page's tools.
BEGIN_MESSAGE_MAP(TippedPage, CountingPage)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &TippedPage::onToolTipText)
END_MESSAGE_MAP()

// Answers a tab's tip with one of two texts, or with the tab's title when
// `titled`, so that a tip tells which tab it is about.
class TippedSheet : public CPropertySheet {
public:
    using CPropertySheet::CPropertySheet;
    bool titled = false;

protected:
    bool onTabTip(uint32_t, NotifyHeader* request, LResult*) {
        if (!titled) {
            // Here idFrom is the tab's index, so 0 stands for the first tab.
            answerToolTip(request, request->idFrom == 0 ? u"First tab" : u"Another tab");
            return true;
        }
        const CPropertyPage* page = GetPage(toolTipTab(GetTabControl(), request));
        // Without a page for the tab there is no title to give, and false leaves the request
        // unanswered.
        if (page == nullptr) {
            return false;
        }
        answerToolTip(request, page->Title());
        return true;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TippedSheet, CPropertySheet)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &TippedSheet::onTabTip)
END_MESSAGE_MAP()

TEST_F(PropertySheetTest, PagesAndTabsShowTooltipsTheirOwnersGive) {
    TippedPage page(templates_[0]);
    TippedSheet sheet(u"Settings");
    sheet.AddPage(&page);
    sheet.AddPage(pages_[1].get());
    ASSERT_TRUE(sheet.Create());
    UiDriver ui(sheet.m_hWnd);
    EXPECT_EQ(ui.hover(kField), std::u16string(u"Tip 1001"));
    EXPECT_EQ(ui.hoverTab(0), std::u16string(u"First tab"));
    EXPECT_EQ(ui.hoverTab(1), std::u16string(u"Another tab"));
    EXPECT_EQ(ui.hover(IDOK), std::nullopt);  // the sheet's buttons have none
    page.EnableToolTips(false);
    EXPECT_EQ(ui.hover(kField), std::nullopt);
}

TEST_F(PropertySheetTest, TheTipOverATabIsThatTabsAfterTheRowScrollsAndTabsComeAndGo) {
    std::vector<DialogTemplate> titled;
    // Nine titles are enough to make the row wider than the sheet, and without that there would be
    // no scroll arrows to click.
    for (int i = 0; i < 9; ++i) {
        titled.push_back(pageTemplate(("Weg " + std::to_string(i)).c_str()));
    }
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    for (const DialogTemplate& t : titled) {
        pages.push_back(std::make_unique<CPropertyPage>(t));
    }
    TippedSheet sheet(u"Settings");
    sheet.titled = true;
    // Adds eight of the nine pages; the last is held back to be added once the row has been
    // scrolled.
    for (size_t i = 0; i + 1 < pages.size(); ++i) {
        sheet.AddPage(pages[i].get());
    }
    ASSERT_TRUE(sheet.Create());
    UiDriver ui(sheet.m_hWnd);
    const WindowHandle tabs = sheet.GetTabControl();
    const int32_t tabsId = getDlgCtrlId(tabs);
    Rect back;
    Rect forward;
    ASSERT_TRUE(getTabScrollArrows(tabs, back, forward));
    // Every tab wholly in view shows its own title; the point where a tab
    // scrolled out of view stood shows none but that of the tab there now.
    const auto expectOwnTips = [&](const char* when) {
        int32_t inView = 0;
        for (int32_t i = 0; i < sheet.GetPageCount(); ++i) {
            Rect r;
            ASSERT_NE(
                sendMessage(tabs, TCM_GETITEMRECT, static_cast<WParam>(i), reinterpret_cast<LParam>(&r)), 0);
            // Wholly in view means starting at 0 or later and ending no further right than the
            // back arrow. Tabs cut off at either side are passed over.
            if (r.left >= 0 && r.right <= back.left) {
                ++inView;
                EXPECT_EQ(ui.hoverTab(i), sheet.GetPage(i)->Title()) << when << ", tab " << i;
            }
        }
        // Keeps the check from passing with hardly a tab looked at.
        EXPECT_GT(inView, 1) << when;
    };
    expectOwnTips("at first");
    ASSERT_TRUE(ui.clickAt(tabsId, {forward.left + 3, forward.top + 3}));
    ASSERT_TRUE(ui.clickAt(tabsId, {forward.left + 3, forward.top + 3}));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);  // the arrows scroll, they choose no tab
    expectOwnTips("scrolled on by two");
    ASSERT_TRUE(ui.clickTab(sheet.GetPageCount() - 1));
    expectOwnTips("scrolled to the last tab");
    // Moves every later tab down by one index, so a tip still tied to the old positions would show
    // its neighbour's title.
    sheet.RemovePage(1);
    expectOwnTips("with a tab taken out");
    sheet.AddPage(pages.back().get());
    ASSERT_TRUE(ui.clickTab(sheet.GetPageCount() - 1));
    expectOwnTips("with a tab added at the end");
    ASSERT_TRUE(ui.clickTab(0));
    expectOwnTips("scrolled back to the first");
    // A tab's tip is a tab's only while the tab control hands the request on.
    NotifyHeader other;
    // This header did not come from a tab's tip, so it names no tab, and the answer is -1.
    EXPECT_EQ(toolTipTab(tabs, &other), -1);
}

TEST_F(PropertySheetTest, TheSheetAndWhatItMakesLaterSpeakInThePagesFont) {
    CPropertySheet sheet(u"Settings");
    addPages(sheet);
    ASSERT_TRUE(sheet.Create());
    const auto fontOf = [](WindowHandle window) { return sendMessage(window, WM_GETFONT); };
    const LResult font = fontOf(pages_[0]->m_hWnd);
    // WM_GETFONT gives 0 when no font was set. Without this check the comparisons below would also
    // hold if no window had a font.
    ASSERT_NE(font, 0);
    EXPECT_EQ(fontOf(getDlgItem(pages_[0]->m_hWnd, kField)), font);
    EXPECT_EQ(fontOf(sheet.m_hWnd), font);
    EXPECT_EQ(fontOf(getDlgItem(sheet.m_hWnd, IDOK)), font);
    // Created after the sheet is already up, so it must get the font as it is made and not from a
    // pass over the existing controls.
    CWnd reset;
    ASSERT_TRUE(reset.Create(u"Button", u"Reset", WS_VISIBLE, Rect{4, 4, 60, 24}, &sheet, 4242));
    EXPECT_EQ(fontOf(reset.m_hWnd), font);
}

}  // namespace
