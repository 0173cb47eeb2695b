// The list view: report columns with callback texts, item states with the
// parent's say, finding, the icon and report layouts, and a person's keys
// and clicks.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::Recorder;
using uitest::UiTest;

// Every list is made as a child of the one parent window, so its notifications arrive there as
// WM_NOTIFY. A test answers them by setting the Recorder's handler. Returning a value from that
// handler answers the message, and returning nullopt leaves it unanswered.
class ListViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        parent_ = topLevel();
    }
    WindowHandle makeList(uint32_t style, int32_t width = 300, int32_t height = 100) {
        return createWindow(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, parent_,
                            9);
    }
    // Each item carries 100 plus its index as its parameter, so the third item has 102. The search
    // by parameter relies on this.
    void fill(WindowHandle list, std::initializer_list<const char16_t*> texts) {
        int32_t i = 0;
        for (const char16_t* text : texts) {
            insertListItem(list, i, text, 100 + i);
            ++i;
        }
    }
    // The mask 0xFFFF asks for the low 16 state bits together, so a result of 0 means neither
    // selected nor focused.
    static uint32_t stateOf(WindowHandle list, int32_t index) {
        return static_cast<uint32_t>(sendMessage(list, LVM_GETITEMSTATE, static_cast<WParam>(index), 0xFFFF));
    }
    // The items whose state has the bits, in order.
    static std::vector<int32_t> having(WindowHandle list, uint32_t bits) {
        std::vector<int32_t> out;
        // LVM_GETNEXTITEM looks after the index it is given and answers -1 when nothing is left,
        // so -1 both starts the walk and ends it. With items 1 and 3 selected, i runs -1, 1, 3, -1
        // and the result is {1, 3}.
        for (int32_t i = -1;
             (i = static_cast<int32_t>(sendMessage(list, LVM_GETNEXTITEM, static_cast<WParam>(i),
                                                   static_cast<LParam>(bits)))) >= 0;) {
            out.push_back(i);
        }
        return out;
    }
    WindowHandle parent_ = nullptr;
};

// Row 0 stores its texts in the list, while row 1 stores none and has the parent supply them.
// Comparing the two shows which reads cause a request.
TEST_F(ListViewTest, ReportColumnsShowSubItemsAndAskForCallbackTexts) {
    WindowHandle list = makeList(LVS_REPORT);
    EXPECT_EQ(insertListColumn(list, 0, u"Name", 100), 0);
    EXPECT_EQ(insertListColumn(list, 1, u"Size", 60, LVCFMT_RIGHT), 1);
    const auto header = reinterpret_cast<WindowHandle>(sendMessage(list, LVM_GETHEADER));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(sendMessage(header, HDM_GETITEMCOUNT), 2);

    fill(list, {u"plain"});
    setListItemText(list, 0, 1, u"12");
    ListItem callback;
    callback.mask = LVIF_TEXT | LVIF_PARAM;
    callback.item = 1;
    // LPSTR_TEXTCALLBACKW is a marker value and not a pointer to characters. The list then asks
    // the parent with LVN_GETDISPINFOW when it needs the text.
    callback.text = LPSTR_TEXTCALLBACKW;
    callback.param = 7;
    ASSERT_EQ(sendMessage(list, LVM_INSERTITEMW, 0, reinterpret_cast<LParam>(&callback)), 1);
    // LVM_SETITEMTEXTW takes the row in wParam, here 1, so the record needs just the column and
    // the text.
    ListItem callbackCell;
    callbackCell.subItem = 1;
    callbackCell.text = LPSTR_TEXTCALLBACKW;
    sendMessage(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LParam>(&callbackCell));
    std::vector<std::pair<int32_t, int32_t>> asked;
    Recorder::instance().handler = [&](WindowHandle, uint32_t message, WParam,
                                       LParam lParam) -> std::optional<LResult> {
        // WM_NOTIFY carries a different record for each code, so the common header is checked
        // before the pointer is used as display info.
        if (message != WM_NOTIFY || reinterpret_cast<const NotifyHeader*>(lParam)->code != LVN_GETDISPINFOW) {
            return std::nullopt;
        }
        auto* info = reinterpret_cast<NotifyListDisplayInfo*>(lParam);
        asked.emplace_back(info->item.item, info->item.subItem);
        // The request brings back the parameter given at insertion, by which a parent can find its
        // own data for the row.
        EXPECT_EQ(info->item.param, 7);
        const std::u16string text = info->item.subItem == 0 ? u"asked" : u"34";
        // The text goes into the buffer the list supplied. std::u16string::copy writes no
        // terminator, so the zero is added by hand.
        text.copy(info->item.text, text.size());
        info->item.text[text.size()] = 0;
        return 0;
    };
    EXPECT_EQ(getListItemText(list, 0, 0), u"plain");
    EXPECT_EQ(getListItemText(list, 0, 1), u"12");
    EXPECT_EQ(getListItemText(list, 1, 0), u"asked");
    EXPECT_EQ(getListItemText(list, 1, 1), u"34");
    // The two reads of row 0 caused no request, and the two of row 1 caused one each, with the row
    // and column asked for.
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {1, 1}}));
    // A column past the last one reads as empty text.
    EXPECT_EQ(getListItemText(list, 0, 5), u"");

    // Eight characters leave room for "Size" and its terminating zero. textMax must not exceed the
    // size of this array.
    char16_t title[8];
    ListColumn column;
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    column.text = title;
    column.textMax = 8;
    ASSERT_NE(sendMessage(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LParam>(&column)), 0);
    EXPECT_EQ(std::u16string(title), u"Size");
    EXPECT_EQ(column.format, LVCFMT_RIGHT);
    // The handler has to be still in place here, because measuring the column needs the text of
    // row 1, which the list does not hold.
    sendMessage(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
    // As wide as the wider of "plain" and "asked" in the list's font, and a margin.
    EXPECT_EQ(sendMessage(list, LVM_GETCOLUMNWIDTH, 0),
              std::max(detail::textWidth(nullptr, u"plain"), detail::textWidth(nullptr, u"asked")) + 12);
}

// The handler logs each change as code, item, old state and new state, and its answer to
// LVN_ITEMCHANGING decides whether the change goes ahead.
TEST_F(ListViewTest, StateChangesAskTheParentAndKeepOneFocusAndOneSingleSelection) {
    WindowHandle list = makeList(LVS_REPORT | LVS_SINGLESEL);
    fill(list, {u"a", u"b", u"c"});
    std::vector<std::tuple<uint32_t, int32_t, uint32_t, uint32_t>> heard;
    // A nonzero answer to LVN_ITEMCHANGING refuses the change. The handler reads this variable by
    // reference, so the test can switch between consent and refusal.
    LResult veto = 0;
    Recorder::instance().handler = [&](WindowHandle, uint32_t message, WParam,
                                       LParam lParam) -> std::optional<LResult> {
        if (message != WM_NOTIFY) {
            return std::nullopt;
        }
        const auto* notify = reinterpret_cast<const NotifyListView*>(lParam);
        if (notify->header.code == LVN_ITEMCHANGING || notify->header.code == LVN_ITEMCHANGED) {
            heard.emplace_back(notify->header.code, notify->item, notify->oldState, notify->newState);
            return notify->header.code == LVN_ITEMCHANGING ? veto : 0;
        }
        return std::nullopt;
    };
    EXPECT_TRUE(setListItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    // Drops what was heard while item 0 was set, so that the comparison below holds just the move
    // from item 0 to item 2.
    heard.clear();
    EXPECT_TRUE(setListItemState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    using Heard = std::tuple<uint32_t, int32_t, uint32_t, uint32_t>;
    const uint32_t both = LVIS_SELECTED | LVIS_FOCUSED;
    // Item 0 gives up both bits before item 2 receives them, and each of the two changes is asked
    // about first and reported after. At no point are two items selected or focused.
    EXPECT_EQ(heard,
              (std::vector<Heard>{Heard{LVN_ITEMCHANGING, 0, both, 0}, Heard{LVN_ITEMCHANGED, 0, both, 0},
                                  Heard{LVN_ITEMCHANGING, 2, 0, both}, Heard{LVN_ITEMCHANGED, 2, 0, both}}));
    EXPECT_EQ(having(list, LVNI_SELECTED), std::vector<int32_t>{2});
    EXPECT_EQ(sendMessage(list, LVM_GETSELECTEDCOUNT), 1);

    veto = 1;
    // The refusal shows in two ways: the call returns false and the item's state stays 0.
    EXPECT_FALSE(setListItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(stateOf(list, 1), 0u);

    // Without LVS_SINGLESEL, index -1 changes every item.
    WindowHandle multi = makeList(LVS_REPORT);
    fill(multi, {u"a", u"b", u"c"});
    // The same handler serves the second list too, so the refusal must be lifted before its states
    // are set.
    veto = 0;
    EXPECT_TRUE(setListItemState(multi, -1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(having(multi, LVNI_SELECTED), (std::vector<int32_t>{0, 1, 2}));
    // Selecting all three items focused none of them, so the search for a focused item finds
    // nothing.
    EXPECT_EQ(sendMessage(multi, LVM_GETNEXTITEM, static_cast<WParam>(-1), LVNI_FOCUSED), -1);
}

TEST_F(ListViewTest, FindMatchesValuesAndTextsFromAfterTheStart) {
    WindowHandle list = makeList(LVS_REPORT);
    fill(list, {u"Alpha", u"beta", u"Alphabet", u"gamma"});
    struct Case {
        intptr_t start;
        uint32_t flags;
        const char16_t* text;
        LParam param;
        int32_t expected;
    };
    // The search begins after the start index, so -1 includes item 0, while 0 passes over "Alpha"
    // and finds "Alphabet" at 2. Case is ignored, as "BETA" finding item 1 shows. Without
    // LVFI_PARTIAL the whole text must match, so "Alph" finds nothing. From 2, "alpha" is found at
    // 0 just when LVFI_WRAP lets the search go round.
    for (const Case& c :
         {Case{-1, LVFI_PARAM, nullptr, 102, 2}, Case{-1, LVFI_STRING, u"BETA", 0, 1},
          Case{0, LVFI_PARTIAL, u"alpha", 0, 2}, Case{2, LVFI_STRING, u"alpha", 0, -1},
          Case{2, LVFI_STRING | LVFI_WRAP, u"alpha", 0, 0}, Case{-1, LVFI_STRING, u"Alph", 0, -1}}) {
        ListFindInfo info{c.flags, c.text, c.param};
        EXPECT_EQ(
            sendMessage(list, LVM_FINDITEMW, static_cast<WParam>(c.start), reinterpret_cast<LParam>(&info)),
            c.expected)
            << c.start << " " << c.flags;
    }
}

TEST_F(ListViewTest, HitTestsAndRectanglesFollowTheLayoutOfEachView) {
    // Report: rows under the header, scrolled by whole rows.
    WindowHandle report = makeList(LVS_REPORT, 300, kListHeaderHeight + 3 * kListRowHeight);
    // The list is as high as its header and three rows, so two of the five items do not fit. The
    // columns add up to 160, which is where a row's bounds end although the list is 300 wide.
    insertListColumn(report, 0, u"Name", 100);
    insertListColumn(report, 1, u"Size", 60);
    fill(report, {u"a", u"b", u"c", u"d", u"e"});
    Rect bounds;
    ASSERT_TRUE(getListItemRect(report, 1, LVIR_BOUNDS, bounds));
    EXPECT_EQ(bounds,
              (Rect{0, kListHeaderHeight + kListRowHeight, 160, kListHeaderHeight + 2 * kListRowHeight}));
    // x = 120 is past the first column's 100 and so falls in column 1. y is three pixels into the
    // second row, which gives item 1.
    ListHitTest test{{120, kListHeaderHeight + kListRowHeight + 3}};
    EXPECT_EQ(sendMessage(report, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LParam>(&test)), 1);
    EXPECT_EQ(test.subItem, 1);
    EXPECT_EQ(test.flags, LVHT_ONITEMLABEL);
    // y is level with the first row, but x = 200 is beyond the 160 the columns cover, so no item
    // is hit.
    test = ListHitTest{{200, kListHeaderHeight + 2}};
    EXPECT_EQ(sendMessage(report, LVM_HITTEST, 0, reinterpret_cast<LParam>(&test)), -1);
    EXPECT_EQ(test.flags, LVHT_NOWHERE);
    EXPECT_EQ(sendMessage(report, LVM_GETCOUNTPERPAGE), 3);
    // Item 4 becomes the last of the three visible rows, so the top row is 4 - 3 + 1 = 2.
    EXPECT_NE(sendMessage(report, LVM_ENSUREVISIBLE, 4, 0), 0);
    EXPECT_EQ(sendMessage(report, LVM_GETTOPINDEX), 2);
    // The distance is given in pixels, so minus one row height moves the top row from 2 to 1.
    sendMessage(report, LVM_SCROLL, 0, -kListRowHeight);
    EXPECT_EQ(sendMessage(report, LVM_GETTOPINDEX), 1);

    // Icons: cells of the icon spacing filling rows, or columns with LVS_ALIGNLEFT.
    const int32_t cell = getSystemMetrics(SM_CXICONSPACING);
    // Two cells fit in each direction. With LVS_ALIGNTOP the first two items fill the top row and
    // the third starts the next row at (0, cell). With LVS_ALIGNLEFT they fill the left column and
    // the third starts the next column at (cell, 0).
    for (uint32_t align : {LVS_ALIGNTOP, LVS_ALIGNLEFT}) {
        WindowHandle icons = makeList(LVS_ICON | align, 2 * cell + 10, 2 * cell + 10);
        fill(icons, {u"one", u"two", u"three"});
        Rect third;
        ASSERT_TRUE(getListItemRect(icons, 2, LVIR_BOUNDS, third));
        const Point expected = align == LVS_ALIGNTOP ? Point{0, cell} : Point{cell, 0};
        EXPECT_EQ((Point{third.left, third.top}), expected) << align;
        Rect icon;
        getListItemRect(icons, 2, LVIR_ICON, icon);
        // The middle of the icon's rectangle is tested, so the hit must name the icon and not the
        // label.
        ListHitTest onIcon{{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2}};
        EXPECT_EQ(sendMessage(icons, LVM_HITTEST, 0, reinterpret_cast<LParam>(&onIcon)), 2);
        EXPECT_EQ(onIcon.flags, LVHT_ONITEMICON);
    }
}

TEST_F(ListViewTest, ClicksAndKeysSelectAsAPersonExpects) {
    // There is room for ten rows but there are five items, so a click on row 8 lands inside the
    // list on empty space.
    WindowHandle list = makeList(LVS_REPORT, 300, kListHeaderHeight + 10 * kListRowHeight);
    insertListColumn(list, 0, u"Name", 100);
    fill(list, {u"a", u"b", u"c", u"d", u"e"});
    // The codes live only during the send, so they are taken as they come.
    std::vector<uint32_t> codes;
    Recorder::instance().handler = [&](WindowHandle, uint32_t message, WParam,
                                       LParam lParam) -> std::optional<LResult> {
        if (message == WM_NOTIFY) {
            const uint32_t code = reinterpret_cast<const NotifyHeader*>(lParam)->code;
            if (code == NM_CLICK || code == LVN_KEYDOWN) {
                codes.push_back(code);
            }
        }
        return std::nullopt;
    };
    // x = 10 lies within the first column, and y is four pixels below the upper edge of the row.
    const auto rowPoint = [](int32_t row) {
        return pointToLParam({10, kListHeaderHeight + row * kListRowHeight + 4});
    };
    struct Step {
        uint32_t message;
        WParam wParam;
        LParam lParam;
        std::vector<int32_t> selected;
        int32_t focused;
    };
    // The steps build on one another. The second Ctrl click on row 1 deselects it but leaves it
    // focused and makes it the anchor, so the Shift click on row 4 selects 1 to 4. Up then moves
    // the focus from 4 to 3 and selects that row alone. The last click clears the selection while
    // the focus stays on row 0.
    const Step steps[] = {
        {WM_LBUTTONDOWN, 0, rowPoint(1), {1}, 1},
        {WM_LBUTTONDOWN, MK_CONTROL, rowPoint(3), {1, 3}, 3},
        {WM_LBUTTONDOWN, MK_CONTROL, rowPoint(1), {3}, 1},
        {WM_LBUTTONDOWN, MK_SHIFT, rowPoint(4), {1, 2, 3, 4}, 4},
        {WM_KEYDOWN, VK_UP, 0, {3}, 3},
        {WM_KEYDOWN, VK_HOME, 0, {0}, 0},
        {WM_LBUTTONDOWN, 0, rowPoint(8), {}, 0},  // empty space clears the selection
    };
    for (const Step& s : steps) {
        sendMessage(list, s.message, s.wParam, s.lParam);
        // Each press is followed by its release, so no button or key is still down when the next
        // step begins.
        sendMessage(list, s.message == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_KEYUP, 0, s.lParam);
        EXPECT_EQ(having(list, LVNI_SELECTED), s.selected) << s.message << " " << s.wParam;
        EXPECT_EQ(having(list, LVNI_FOCUSED), std::vector<int32_t>{s.focused})
            << s.message << " " << s.wParam;
    }
    // Each of the seven steps gives one notification. The click on empty space is reported as
    // well.
    EXPECT_EQ(codes, (std::vector<uint32_t>{NM_CLICK, NM_CLICK, NM_CLICK, NM_CLICK, LVN_KEYDOWN, LVN_KEYDOWN,
                                            NM_CLICK}));
}

TEST_F(ListViewTest, DeletingAllMayBeAnsweredOnceForEveryItem) {
    // Answering LVN_DELETEALLITEMS with 0 lets LVN_DELETEITEM follow for each of the three items,
    // and answering 1 suppresses these. The list is emptied either way.
    for (LResult answer : {LResult{0}, LResult{1}}) {
        WindowHandle list = makeList(LVS_ICON);
        fill(list, {u"a", u"b", u"c"});
        int deleted = 0;
        Recorder::instance().handler = [&](WindowHandle, uint32_t message, WParam,
                                           LParam lParam) -> std::optional<LResult> {
            if (message != WM_NOTIFY) {
                return std::nullopt;
            }
            const uint32_t code = reinterpret_cast<const NotifyHeader*>(lParam)->code;
            deleted += code == LVN_DELETEITEM ? 1 : 0;
            return code == LVN_DELETEALLITEMS ? answer : 0;
        };
        EXPECT_NE(sendMessage(list, LVM_DELETEALLITEMS), 0);
        EXPECT_EQ(sendMessage(list, LVM_GETITEMCOUNT), 0);
        EXPECT_EQ(deleted, answer == 0 ? 3 : 0);
        // The count has been compared by now, so notifications sent while the window is destroyed
        // cannot affect the result.
        destroyWindow(list);
        Recorder::instance().handler = nullptr;  // it holds this round's counter
    }
}

}  // namespace
