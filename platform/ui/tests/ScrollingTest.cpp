// Controls whose content runs past them, worked as a person does: a report
// list, a tree and multi-line edits show a scroll bar only when what they
// hold does not fit, and reach every row and line by the wheel, the bar's
// arrows, its track and its thumb; a report's columns scroll across; a log
// shows its newest lines; Ctrl+Enter breaks the line of a multi-line edit;
// and a row of tabs too long for its control scrolls with its arrows.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::Picture;
using uitest::UiTest;

constexpr int32_t kList = 1101;
constexpr int32_t kTree = 1102;
constexpr int32_t kEdit = 1103;
constexpr int32_t kReturnEdit = 1104;
constexpr int32_t kLog = 1105;

std::u16string numbered(const char16_t* word, int32_t i) {
    std::u16string text = word;
    for (const char c : std::to_string(i)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

class ScrollingTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        dialog_ = showDialog(u"qor.dialog.scrolling");
        ASSERT_NE(dialog_, nullptr);
        ui_.attach(dialog_);
        insertListColumn(ui_.control(kList), 0, u"Name", 80);
    }
    Rect client(int32_t id) const {
        Rect r;
        getClientRect(ui_.control(id), r);
        return r;
    }
    // Whether the picture of the control shows a bar down its right edge:
    // most of the strip's pixels not the window colour.
    bool showsBar(int32_t id) const {
        const WindowHandle window = ui_.control(id);
        const Picture picture(window);
        Point origin{0, 0};
        clientToScreen(window, origin);
        Rect outer;
        getWindowRect(window, outer);
        const int32_t left = origin.x - outer.left;
        const int32_t top = origin.y - outer.top;
        const Rect inside = client(id);
        const Rect strip{left + inside.right - detail::kScrollBarSize + 2, top + 2, left + inside.right - 2,
                         top + inside.bottom - 2};
        const int lit =
            picture.count(strip, [](uint32_t pixel) { return pixel != getSysColor(COLOR_WINDOW); });
        return lit * 2 > strip.width() * strip.height();
    }
    // The vertical bar's arrows and a point of its track near its bottom, in the control's client.
    Point downArrow(int32_t id) const {
        const Rect r = client(id);
        return {r.right - detail::kScrollBarSize / 2, r.bottom - detail::kScrollBarSize / 2};
    }
    Point upArrow(int32_t id, int32_t top = 0) const {
        return {client(id).right - detail::kScrollBarSize / 2, top + detail::kScrollBarSize / 2};
    }
    Point lowTrack(int32_t id) const {
        return {client(id).right - detail::kScrollBarSize / 2,
                client(id).bottom - detail::kScrollBarSize - 3};
    }
    // A press at `from` dragged to `to` and let go there (client points of the control).
    void drag(int32_t id, Point from, Point to) {
        const WindowHandle window = ui_.control(id);
        clientToScreen(window, from);
        clientToScreen(window, to);
        mouseButton(MouseButton::Left, true, from);
        ui_.pump();
        mouseMove(to);
        ui_.pump();
        mouseButton(MouseButton::Left, false, to);
        ui_.pump();
    }

    WindowHandle dialog_ = nullptr;
    UiDriver ui_;
};

// One control of each kind: how to fill it with n rows or lines, which is
// the first it shows, how many it shows, and where its bar starts.
struct Kind {
    const char* name;
    int32_t id;
    std::function<void(WindowHandle, int32_t)> fill;
    std::function<int32_t(WindowHandle)> first;
    std::function<int32_t(WindowHandle)> page;
    int32_t barTop;
};

std::vector<Kind> kinds() {
    const auto fillEdit = [](WindowHandle edit, int32_t lines) {
        std::u16string text;
        for (int32_t i = 0; i < lines; ++i) {
            text += (i > 0 ? u"\r\n" : u"") + numbered(u"line ", i);
        }
        setWindowText(edit, text);
    };
    const auto editFirst = [](WindowHandle edit) {
        return static_cast<int32_t>(sendMessage(edit, EM_GETFIRSTVISIBLELINE));
    };
    return {
        {"list", kList,
         [](WindowHandle list, int32_t rows) {
             for (int32_t i = 0; i < rows; ++i) {
                 insertListItem(list, i, numbered(u"row ", i));
             }
         },
         [](WindowHandle list) { return static_cast<int32_t>(sendMessage(list, LVM_GETTOPINDEX)); },
         [](WindowHandle list) { return static_cast<int32_t>(sendMessage(list, LVM_GETCOUNTPERPAGE)); },
         kListHeaderHeight},
        {"tree", kTree,
         [](WindowHandle tree, int32_t rows) {
             for (int32_t i = 0; i < rows; ++i) {
                 insertTreeItem(tree, TVI_ROOT, TVI_LAST, numbered(u"item ", i));
             }
         },
         [](WindowHandle tree) {
             const TreeItemHandle top = getNextTreeItem(tree, nullptr, TVGN_FIRSTVISIBLE);
             int32_t index = 0;
             for (TreeItemHandle item = getNextTreeItem(tree, nullptr, TVGN_ROOT);
                  item != nullptr && item != top; item = getNextTreeItem(tree, item, TVGN_NEXT)) {
                 ++index;
             }
             return index;
         },
         [](WindowHandle tree) { return static_cast<int32_t>(sendMessage(tree, TVM_GETVISIBLECOUNT)); }, 0},
        {"edit", kEdit, fillEdit, editFirst, nullptr, 0},
        {"log", kLog, fillEdit, editFirst, nullptr, 0},
    };
}

TEST_F(ScrollingTest, ABarShowsOnlyWhenTheContentRunsPastAndEveryRowIsReachedByWheelArrowsTrackAndThumb) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const WindowHandle window = ui_.control(kind.id);
        kind.fill(window, 2);
        ui_.pump();
        EXPECT_FALSE(showsBar(kind.id));
        EXPECT_EQ(kind.first(window), 0);

        sendMessage(window,
                    kind.id == kList   ? LVM_DELETEALLITEMS
                    : kind.id == kTree ? TVM_DELETEITEM
                                       : WM_SETTEXT,
                    0, kind.id == kTree ? reinterpret_cast<LParam>(TVI_ROOT) : reinterpret_cast<LParam>(u""));
        constexpr int32_t kRows = 40;
        kind.fill(window, kRows);
        ui_.pump();
        EXPECT_TRUE(showsBar(kind.id));
        EXPECT_EQ(kind.first(window), 0);

        // A notch of the wheel towards the person moves three rows; back up again.
        ASSERT_TRUE(ui_.wheel(kind.id, -120));
        EXPECT_EQ(kind.first(window), 3);
        ASSERT_TRUE(ui_.wheel(kind.id, 120));
        EXPECT_EQ(kind.first(window), 0);
        // The arrows move a row; the up arrow stops at the top.
        ASSERT_TRUE(ui_.clickAt(kind.id, downArrow(kind.id)));
        ASSERT_TRUE(ui_.clickAt(kind.id, downArrow(kind.id)));
        EXPECT_EQ(kind.first(window), 2);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(ui_.clickAt(kind.id, upArrow(kind.id, kind.barTop)));
        }
        EXPECT_EQ(kind.first(window), 0);
        // The track below the thumb moves a page.
        ASSERT_TRUE(ui_.clickAt(kind.id, lowTrack(kind.id)));
        const int32_t page = kind.first(window);
        EXPECT_GT(page, 1);
        if (kind.page) {
            EXPECT_EQ(page, kind.page(window));
        }
        // The thumb dragged from the top to the bottom shows the last rows, and no row past them.
        ASSERT_TRUE(ui_.wheel(kind.id, 120 * kRows));
        ASSERT_EQ(kind.first(window), 0);
        const Point thumb{upArrow(kind.id).x, kind.barTop + detail::kScrollBarSize + 4};
        drag(kind.id, thumb, {thumb.x, client(kind.id).bottom + 40});
        EXPECT_EQ(kind.first(window), kRows - page);
        EXPECT_EQ(getCapture(), nullptr);
        // Further turns and clicks stay at the end.
        ASSERT_TRUE(ui_.wheel(kind.id, -360));
        ASSERT_TRUE(ui_.clickAt(kind.id, downArrow(kind.id)));
        EXPECT_EQ(kind.first(window), kRows - page);
    }
}

TEST_F(ScrollingTest, TheLastRowOfAFullListLiesAboveItsBottomEdgeWhenScrolledThere) {
    const WindowHandle list = ui_.control(kList);
    for (int32_t i = 0; i < 215; ++i) {
        insertListItem(list, i, numbered(u"row ", i));
    }
    ui_.pump();
    ASSERT_TRUE(ui_.listKey(kList, VK_END));
    Rect last;
    ASSERT_TRUE(getListItemRect(list, 214, LVIR_BOUNDS, last));
    EXPECT_LE(last.bottom, client(kList).bottom);
    EXPECT_GE(last.top, kListHeaderHeight);
    // A click on the bar beside the last row picks no row and scrolls no further.
    const auto top = sendMessage(list, LVM_GETTOPINDEX);
    EXPECT_EQ(top, 215 - sendMessage(list, LVM_GETCOUNTPERPAGE));
    ASSERT_TRUE(ui_.clickAt(kList, {client(kList).right - 3, last.top + 3}));
    EXPECT_EQ(sendMessage(list, LVM_GETTOPINDEX), top);
    EXPECT_EQ(sendMessage(list, LVM_GETNEXTITEM, static_cast<WParam>(-1), LVNI_SELECTED), 214);
}

TEST_F(ScrollingTest, AReportWhoseColumnsRunPastScrollsAcrossWithItsTitles) {
    const WindowHandle list = ui_.control(kList);
    for (int32_t column = 1; column < 6; ++column) {
        insertListColumn(list, column, numbered(u"Column ", column), 80);
    }
    for (int32_t i = 0; i < 30; ++i) {
        insertListItem(list, i, numbered(u"row ", i));
    }
    ui_.pump();
    const Rect r = client(kList);
    const auto columnLeft = [&](int32_t column) {
        Rect cell{LVIR_LABEL, column, 0, 0};
        sendMessage(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LParam>(&cell));
        return cell.left;
    };
    const int32_t before = columnLeft(5);
    // The horizontal bar's right arrow, left of the corner the vertical bar leaves.
    const Point right{r.right - detail::kScrollBarSize - detail::kScrollBarSize / 2,
                      r.bottom - detail::kScrollBarSize / 2};
    ASSERT_TRUE(ui_.clickAt(kList, right));
    EXPECT_EQ(columnLeft(5), before - 8);
    // Dragged to the end, the last column ends inside the view.
    drag(kList, {detail::kScrollBarSize + 4, right.y}, {r.right + 50, right.y});
    Rect cell{LVIR_LABEL, 5, 0, 0};
    sendMessage(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LParam>(&cell));
    EXPECT_EQ(cell.right, r.right - detail::kScrollBarSize);
    // The rows still scroll down.
    ASSERT_TRUE(ui_.wheel(kList, -120));
    EXPECT_EQ(sendMessage(list, LVM_GETTOPINDEX), 3);
}

TEST_F(ScrollingTest, ALogAppendedToShowsItsNewestLines) {
    for (const int32_t id : {kLog, kEdit}) {
        const WindowHandle log = ui_.control(id);
        int32_t lines = 0;
        for (; lines < 60; ++lines) {
            sendMessage(log, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
            const std::u16string line = numbered(u"warning ", lines) + u"\r\n";
            sendMessage(log, EM_REPLACESEL, 0, reinterpret_cast<LParam>(line.c_str()));
        }
        ui_.pump();
        // The empty line after the last break is the caret's, at the bottom of the view.
        const auto first = static_cast<int32_t>(sendMessage(log, EM_GETFIRSTVISIBLELINE));
        EXPECT_GT(first, 40) << id;
        ASSERT_TRUE(ui_.clickAt(id, downArrow(id)));
        EXPECT_EQ(sendMessage(log, EM_GETFIRSTVISIBLELINE), first) << id;
        // Home goes back to the first line.
        setFocus(log);
        ui_.key(VK_HOME);
        EXPECT_EQ(sendMessage(log, EM_GETFIRSTVISIBLELINE), 0) << id;
    }
}

TEST_F(ScrollingTest, CtrlEnterBreaksTheLineOfEveryMultiLineEditAndEnterOnlyWhereItIsWanted) {
    // Modal, so that the dialog manager sees the keys first.
    CDialog dialog(u"qor.dialog.scrolling");
    std::u16string wanting;
    std::u16string plain;
    InteractionScript script;
    script.act(
        [&](const Interaction& step) {
            UiDriver ui(step.window);
            for (const int32_t id : {kReturnEdit, kEdit}) {
                ui.type(id, u"a");
                ui.key(VK_RETURN, kControl);
                ui.key('B');
            }
            // Enter breaks the line of the edit that asks for it; in the other it presses OK.
            ui.type(kReturnEdit, u"c");
            ui.key(VK_RETURN);
            wanting = ui.text(kReturnEdit);
            ui.type(kEdit, u"c");
            plain = ui.text(kEdit);
            ui.key(VK_RETURN);
        },
        u"qor.dialog.scrolling");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(wanting, u"a\r\nbc\r\n");
    EXPECT_EQ(plain, u"a\r\nbc");
}

TEST_F(ScrollingTest, ARowOfTabsTooLongScrollsWithItsArrowsAndKeepsTheChosenTabInView) {
    const WindowHandle owner = topLevel(u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const WindowHandle tabs =
        createWindow(0, WC_TABCONTROL, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 240, 60, owner, 1200);
    UiDriver ui(owner);
    const auto add = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            std::u16string text = numbered(u"Werkzeugweg ", i);
            TabItem item{TCIF_TEXT, 0, 0, text.data(), 0};
            sendMessage(tabs, TCM_INSERTITEMW, static_cast<WParam>(i), reinterpret_cast<LParam>(&item));
        }
    };
    const auto rectOf = [&](int32_t index) {
        Rect r;
        sendMessage(tabs, TCM_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&r));
        return r;
    };
    Rect back;
    Rect forward;
    add(2);
    EXPECT_FALSE(getTabScrollArrows(tabs, back, forward));
    sendMessage(tabs, TCM_DELETEALLITEMS);
    constexpr int32_t kTabs = 8;
    add(kTabs);
    ASSERT_TRUE(getTabScrollArrows(tabs, back, forward));
    EXPECT_EQ(forward.right, 240);
    EXPECT_GT(rectOf(kTabs - 1).right, back.left);

    // A click where a tab lies under the arrows presses the arrow, not the tab.
    ASSERT_TRUE(ui.clickAt(1200, {forward.left + 3, forward.top + 3}));
    EXPECT_EQ(sendMessage(tabs, TCM_GETCURSEL), 0);
    EXPECT_LT(rectOf(0).right, 2 + 1);
    ASSERT_TRUE(ui.clickAt(1200, {back.left + 3, back.top + 3}));
    EXPECT_EQ(rectOf(0).left, 2);

    // Every tab is reached by the mouse, and the last one shows whole.
    for (const int32_t index : {kTabs - 1, 0, kTabs / 2}) {
        ASSERT_TRUE(ui.clickTab(index)) << index;
        EXPECT_EQ(sendMessage(tabs, TCM_GETCURSEL), index);
        EXPECT_GE(rectOf(index).left, 0);
        EXPECT_LE(rectOf(index).right, back.left);
    }
    // And by the keys: each step right brings the chosen tab into view.
    ASSERT_TRUE(ui.clickTab(0));
    for (int32_t index = 1; index < kTabs; ++index) {
        ui.key(VK_RIGHT);
        ASSERT_EQ(sendMessage(tabs, TCM_GETCURSEL), index);
        EXPECT_LE(rectOf(index).right, back.left) << index;
    }
    // Scrolled to its end, the row goes no further.
    const Rect last = rectOf(kTabs - 1);
    ASSERT_TRUE(ui.clickAt(1200, {forward.left + 3, forward.top + 3}));
    EXPECT_EQ(rectOf(kTabs - 1), last);
}

}  // namespace
