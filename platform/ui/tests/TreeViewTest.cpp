// The tree view driven as a program and a person would: the hierarchy and
// its relations, deletion, selection and expansion with the parent's say,
// the row layout, label editing, check boxes, keys, clicks and custom draw.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::Recorder;
using uitest::UiTest;

// Gives each test a parent window whose side of the conversation is kept in three members: heard_
// logs the notification codes, looks_ holds callbacks that inspect a notification, and answers_
// holds the values sent back. Tests make their tree with makeTree, usually fill it, and then steer
// the parent with answer().
class TreeViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        parent_ = topLevel();
        listen();
    }
    // The client area is 200 wide and exactly five rows high, so the five items of fill() fit even
    // when fully expanded. A test that wants to scroll has to add items first.
    WindowHandle makeTree(uint32_t style = TVS_HASBUTTONS | TVS_LINESATROOT) {
        return createWindow(0, WC_TREEVIEW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200,
                            5 * kTreeItemHeight, parent_, 7);
    }
    // root "A" with children "A1" (with "A1a") and "A2"; root "B".
    void fill(WindowHandle tree) {
        // The last argument is the item's own data. The values differ from each other, so a test
        // can tell from the data alone which item a notification is about.
        a_ = insertTreeItem(tree, TVI_ROOT, TVI_LAST, u"A", 1);
        a1_ = insertTreeItem(tree, a_, TVI_LAST, u"A1", 11);
        a1a_ = insertTreeItem(tree, a1_, TVI_LAST, u"A1a", 111);
        a2_ = insertTreeItem(tree, a_, TVI_LAST, u"A2", 12);
        b_ = insertTreeItem(tree, TVI_ROOT, TVI_LAST, u"B", 2);
    }
    // The parent hears every notification here: its code is kept (the
    // structure lives only during the send), `looks_` see it, `answers_` answer it.
    void listen() {
        Recorder::instance().handler = [this](WindowHandle, uint32_t message, WParam,
                                              LParam lParam) -> std::optional<LResult> {
            // Only WM_NOTIFY carries a header in lParam; reading one from another message would
            // follow a meaningless pointer.
            if (message != WM_NOTIFY) {
                return std::nullopt;
            }
            const uint32_t code = reinterpret_cast<const NotifyHeader*>(lParam)->code;
            heard_.push_back(code);
            // The look runs before the answer is returned, so a test can examine the tree in the
            // state it has while the parent is still deciding.
            if (const auto look = looks_.find(code); look != looks_.end()) {
                look->second(lParam);
            }
            if (const auto given = answers_.find(code); given != answers_.end()) {
                return given->second;
            }
            // A code without an entry gets no answer at all, which is different from answering 0
            // on the parent's behalf.
            return std::nullopt;
        };
    }
    // The notification codes the parent heard, of the kinds asked (all when none).
    std::vector<uint32_t> codes(std::initializer_list<uint32_t> only = {}) const {
        // The order of arrival and repeated codes are kept, so the result serves both for
        // comparing sequences and for counting.
        std::vector<uint32_t> out;
        for (uint32_t code : heard_) {
            if (only.size() == 0 || std::find(only.begin(), only.end(), code) != only.end()) {
                out.push_back(code);
            }
        }
        return out;
    }
    // From now on the parent answers `value` to `code` (and nothing else) and lets `look` see it.
    void answer(uint32_t code, LResult value, std::function<void(LParam)> look = nullptr) {
        // The whole map is replaced, so an earlier answer ends here. After a veto on
        // TVN_SELCHANGING, for example, calling this for TVN_SELCHANGED lifts the veto.
        answers_ = {{code, value}};
        // Old looks go too, as they usually refer to locals of the test. A test that needs a
        // second look adds it to looks_ after this call. The log in heard_ is left alone.
        looks_.clear();
        if (look) {
            looks_[code] = std::move(look);
        }
    }
    static bool expand(WindowHandle tree, TreeItemHandle item, WParam action = TVE_EXPAND) {
        return sendMessage(tree, TVM_EXPAND, action, reinterpret_cast<LParam>(item)) != 0;
    }
    static bool select(WindowHandle tree, TreeItemHandle item) {
        // TVGN_CARET makes this a change of selection. The result is false when the parent refuses
        // it.
        return sendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LParam>(item)) != 0;
    }
    static uint32_t stateOf(WindowHandle tree, TreeItemHandle item) {
        // The mask 0xFFFF asks for the state image bits as well as the flags, since the check box
        // tests read the box's state out of this value.
        return static_cast<uint32_t>(
            sendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WParam>(item), 0xFFFF));
    }
    static Point centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    WindowHandle parent_ = nullptr;
    std::vector<uint32_t> heard_;
    std::map<uint32_t, std::function<void(LParam)>> looks_;
    std::map<uint32_t, LResult> answers_;
    TreeItemHandle a_ = nullptr, a1_ = nullptr, a1a_ = nullptr, a2_ = nullptr, b_ = nullptr;
};

// Relations come in two kinds. Parent, child and sibling follow the hierarchy whatever is
// expanded, while the visible ones follow the rows and so change when a branch opens.
TEST_F(TreeViewTest, RelationsFollowTheHierarchyAndTheExpandedRows) {
    WindowHandle tree = makeTree();
    fill(tree);
    EXPECT_EQ(sendMessage(tree, TVM_GETCOUNT), 5);
    struct Case {
        TreeItemHandle from;
        WParam relation;
        TreeItemHandle expected;
    };
    // With A collapsed the rows are just A and B. The next visible row after A is therefore B, and
    // A1, which has no row, has no visible successor. The root and last visible relations need no
    // starting item.
    for (const Case& c :
         {Case{nullptr, TVGN_ROOT, a_}, Case{a_, TVGN_NEXT, b_}, Case{b_, TVGN_PREVIOUS, a_},
          Case{a1_, TVGN_PARENT, a_}, Case{a_, TVGN_CHILD, a1_}, Case{TVI_ROOT, TVGN_CHILD, a_},
          Case{a2_, TVGN_NEXT, nullptr}, Case{a_, TVGN_NEXTVISIBLE, b_},  // A is collapsed
          Case{a1_, TVGN_NEXTVISIBLE, nullptr}, Case{nullptr, TVGN_LASTVISIBLE, b_}}) {
        EXPECT_EQ(getNextTreeItem(tree, c.from, c.relation), c.expected) << c.relation;
    }
    // Both branches must be open before A1a gets a row; opening A alone would show only A1 and A2.
    ASSERT_TRUE(expand(tree, a_));
    ASSERT_TRUE(expand(tree, a1_));
    std::vector<std::u16string> rows;
    // Walks the rows from the top until the relation yields null, which proves the order and also
    // that the chain ends.
    for (TreeItemHandle i = getNextTreeItem(tree, nullptr, TVGN_FIRSTVISIBLE); i != nullptr;
         i = getNextTreeItem(tree, i, TVGN_NEXTVISIBLE)) {
        rows.push_back(getTreeItemText(tree, i));
    }
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"A", u"A1", u"A1a", u"A2", u"B"}));
    EXPECT_EQ(getNextTreeItem(tree, b_, TVGN_PREVIOUSVISIBLE), a2_);

    // First, sorted and after a given sibling; a sibling of another parent is refused.
    const TreeItemHandle first = insertTreeItem(tree, a_, TVI_FIRST, u"A0");
    // At this point the children are A0, A1 and A2, and "A15" sorts after "A1" and before "A2".
    const TreeItemHandle sorted = insertTreeItem(tree, a_, TVI_SORT, u"A15");
    // A sibling's handle in place of a TVI constant means directly after that sibling, so A3 ends
    // up last.
    const TreeItemHandle after = insertTreeItem(tree, a_, a2_, u"A3");
    std::vector<TreeItemHandle> children;
    for (TreeItemHandle i = getNextTreeItem(tree, a_, TVGN_CHILD); i != nullptr;
         i = getNextTreeItem(tree, i, TVGN_NEXT)) {
        children.push_back(i);
    }
    EXPECT_EQ(children, (std::vector<TreeItemHandle>{first, a1_, sorted, a2_, after}));
    // A2 is a child of A, so it cannot mark a place among the children of B. The insertion fails
    // and is not moved to another position.
    EXPECT_EQ(insertTreeItem(tree, b_, a2_, u"x"), nullptr);
    // A parent handle that names no item is refused with null.
    EXPECT_EQ(insertTreeItem(tree, reinterpret_cast<TreeItemHandle>(uintptr_t{999999}), TVI_LAST, u"x"),
              nullptr);
}

// A subclass sees each insertion, as the tree's own procedure makes the item.
WindowProcedure gTreeProcedure = nullptr;
// Global because a window procedure is a plain function and cannot capture. The test resets the
// count before it installs the procedure.
int gInsertions = 0;
LResult countingTree(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == TVM_INSERTITEMW) {
        ++gInsertions;
    }
    // Everything is passed on, the counted message included; otherwise the tree would neither
    // insert the items nor handle its other messages.
    return callWindowProcedure(gTreeProcedure, window, message, wParam, lParam);
}

TEST_F(TreeViewTest, InsertionsGoThroughTheWindowProcedure) {
    WindowHandle tree = makeTree();
    gInsertions = 0;
    // Setting the procedure returns the previous one, which countingTree needs in order to pass
    // messages on. It has to be stored before the first insertion.
    gTreeProcedure = reinterpret_cast<WindowProcedure>(
        setWindowLongPtr(tree, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&countingTree)));
    fill(tree);
    // One message for each of the five items shows that the insertTreeItem helper does not reach
    // past a subclass straight into the tree.
    EXPECT_EQ(gInsertions, 5);
    EXPECT_EQ(getTreeItemText(tree, a1a_), u"A1a");
}

TEST_F(TreeViewTest, DeletingTellsTheParentChildrenFirst) {
    WindowHandle tree = makeTree();
    fill(tree);
    // Selects the deepest item of the branch about to go, so that the deletion also has to clear
    // the selection.
    select(tree, a1a_);
    std::vector<std::pair<TreeItemHandle, LParam>> gone;
    answer(TVN_DELETEITEM, 0, [&](LParam lParam) {
        const auto* notify = reinterpret_cast<const NotifyTreeView*>(lParam);
        // The data is copied out during the call, since this is the parent's last chance to
        // release what it stored with the item.
        gone.emplace_back(notify->itemOld.item, notify->itemOld.param);
        // The item is still there while its parent hears of it.
        EXPECT_EQ(getTreeItemText(tree, notify->itemOld.item).empty(), false);
    });
    EXPECT_TRUE(sendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LParam>(a_)) != 0);
    // Children come before their parent and siblings in order: A1a, A1, A2, then A. A parent
    // releasing its data can thus still rely on the data of the items above.
    EXPECT_EQ(gone,
              (std::vector<std::pair<TreeItemHandle, LParam>>{{a1a_, 111}, {a1_, 11}, {a2_, 12}, {a_, 1}}));
    // The selected item is gone, and the selection does not jump to the remaining B.
    EXPECT_EQ(getNextTreeItem(tree, nullptr, TVGN_CARET), nullptr);
    EXPECT_EQ(getNextTreeItem(tree, nullptr, TVGN_ROOT), b_);
    EXPECT_EQ(sendMessage(tree, TVM_GETCOUNT), 1);
    EXPECT_EQ(sendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LParam>(a_)), 0);  // gone already

    // TVI_ROOT empties the tree; new items get new handles.
    gone.clear();
    // Only B is left, so one notification is expected.
    EXPECT_NE(sendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LParam>(TVI_ROOT)), 0);
    EXPECT_EQ(gone.size(), 1u);
    EXPECT_EQ(sendMessage(tree, TVM_GETCOUNT), 0);
    const TreeItemHandle fresh = insertTreeItem(tree, TVI_ROOT, TVI_LAST, u"new");
    // A handle is not given out again, so a stale one cannot come to mean a different item. Asking
    // for the text of the deleted A gives an empty string.
    EXPECT_NE(fresh, a_);
    EXPECT_EQ(getTreeItemText(tree, a_), u"");

    // Destroying the tree lets its parent release every item's data.
    gone.clear();
    destroyWindow(tree);
    // The item named "new" is the only one left. It is reported although nobody deleted it
    // explicitly, and its text can still be read at that time.
    EXPECT_EQ(gone.size(), 1u);
}

TEST_F(TreeViewTest, AParentVetoingTheSelectionChangeKeepsEverything) {
    WindowHandle tree = makeTree();
    fill(tree);
    ASSERT_TRUE(select(tree, a_));
    // Drops the codes of the first selection, so the list below holds only what the refused change
    // caused.
    heard_.clear();
    // A nonzero answer refuses the change; 0, or no answer, allows it.
    answer(TVN_SELCHANGING, 1);
    EXPECT_FALSE(select(tree, b_));
    EXPECT_EQ(getNextTreeItem(tree, nullptr, TVGN_CARET), a_);
    EXPECT_NE(stateOf(tree, a_) & TVIS_SELECTED, 0u);
    EXPECT_EQ(stateOf(tree, b_) & TVIS_SELECTED, 0u);
    // The parent is asked but never told of a change, because none took place.
    EXPECT_EQ(codes({TVN_SELCHANGING, TVN_SELCHANGED}), std::vector<uint32_t>{TVN_SELCHANGING});

    // Allowed, the change is told with the old and new item; a hidden item's branch opens.
    std::vector<std::pair<TreeItemHandle, TreeItemHandle>> told;
    // This also removes the refusal set above, which is why the next selection succeeds.
    answer(TVN_SELCHANGED, 0, [&](LParam lParam) {
        const auto* notify = reinterpret_cast<const NotifyTreeView*>(lParam);
        told.emplace_back(notify->itemOld.item, notify->itemNew.item);
        // A selection made by message has no user action behind it; the click test expects
        // TVC_BYMOUSE in the same field.
        EXPECT_EQ(notify->action, TVC_UNKNOWN);
    });
    heard_.clear();
    EXPECT_TRUE(select(tree, a1a_));
    EXPECT_EQ(told, (std::vector<std::pair<TreeItemHandle, TreeItemHandle>>{{a_, a1a_}}));
    EXPECT_EQ(stateOf(tree, a_) & TVIS_SELECTED, 0u);
    EXPECT_NE(stateOf(tree, a1_) & TVIS_EXPANDED, 0u);
    // Selecting A1a has to open its two ancestors, and each sends an expanding and an expanded
    // notification: 2 * 2 = 4.
    EXPECT_EQ(codes({TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}).size(), 4u);  // A and A1 opened
}

TEST_F(TreeViewTest, ExpandingAsksTheParentAndCollapsingPullsTheSelectionUp) {
    WindowHandle tree = makeTree();
    fill(tree);
    // Any branch the parent refuses to open stays closed, and the message reports failure.
    answer(TVN_ITEMEXPANDING, 1);
    EXPECT_FALSE(expand(tree, a_));
    EXPECT_EQ(stateOf(tree, a_) & TVIS_EXPANDED, 0u);
    EXPECT_FALSE(expand(tree, b_, TVE_EXPAND));  // nothing to open

    answer(TVN_ITEMEXPANDING, 0);
    // A is still collapsed after the refusal, so a toggle opens it.
    EXPECT_TRUE(expand(tree, a_, TVE_TOGGLE));
    EXPECT_EQ(getNextTreeItem(tree, a_, TVGN_NEXTVISIBLE), a1_);
    // The selection is put inside the branch on purpose: collapsing would leave it on an item
    // without a row, so it moves up to A.
    select(tree, a2_);
    EXPECT_TRUE(expand(tree, a_, TVE_COLLAPSE));
    EXPECT_EQ(getNextTreeItem(tree, nullptr, TVGN_CARET), a_);
    EXPECT_EQ(getNextTreeItem(tree, a_, TVGN_NEXTVISIBLE), b_);

    // A collapse that resets drops the children.
    expand(tree, a_);
    // The reset removes A1, A1a and A2, so of the five items A and B remain. The branch can then
    // be filled afresh.
    EXPECT_TRUE(expand(tree, a_, TVE_COLLAPSE | TVE_COLLAPSERESET));
    EXPECT_EQ(getNextTreeItem(tree, a_, TVGN_CHILD), nullptr);
    EXPECT_EQ(sendMessage(tree, TVM_GETCOUNT), 2);
}

TEST_F(TreeViewTest, HitTestsAndRectanglesFollowTheRowLayout) {
    WindowHandle tree = makeTree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
    // The list is made for 16 by 16 icons, which sets the width of the icon column between the
    // check box and the label.
    const ImageListHandle icons = imageListCreate(16, 16, ILC_COLOR32, 0, 1);
    sendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LParam>(icons));
    fill(tree);
    expand(tree, a_);
    // Row 1 is A1 at depth 1: button in [19, 38), check box [38, 54), icon [54, 70), label from 70.
    Rect label;
    ASSERT_TRUE(getTreeItemRect(tree, a1_, true, label));
    // The label's rectangle is the measured text plus 4, so the expected value is computed with
    // the same measuring function and does not depend on the font.
    EXPECT_EQ(label, (Rect{70, 16, 70 + detail::textWidth(nullptr, u"A1") + 4, 32}));
    Rect row;
    ASSERT_TRUE(getTreeItemRect(tree, a1_, false, row));
    EXPECT_EQ(row, (Rect{0, 16, 200, 32}));
    EXPECT_FALSE(getTreeItemRect(tree, a1a_, true, row));  // inside a collapsed branch

    // Rows are 16 high, so y = 20 falls on A1 and y = 40 on A2. The four rows end at 64, so y = 70
    // is inside the 80 high window but on no item. The points at -3 and 250 lie outside the window
    // and name the side they missed it on.
    struct Case {
        Point point;
        uint32_t flags;
        TreeItemHandle item;
    };
    for (const Case& c : {Case{{5, 20}, TVHT_ONITEMINDENT, a1_}, Case{{25, 20}, TVHT_ONITEMBUTTON, a1_},
                          Case{{40, 20}, TVHT_ONITEMSTATEICON, a1_}, Case{{60, 20}, TVHT_ONITEMICON, a1_},
                          Case{{75, 20}, TVHT_ONITEMLABEL, a1_}, Case{{150, 20}, TVHT_ONITEMRIGHT, a1_},
                          Case{{25, 40}, TVHT_ONITEMINDENT, a2_},  // a leaf has no button
                          Case{{75, 70}, TVHT_NOWHERE, nullptr}, Case{{75, -3}, TVHT_ABOVE, nullptr},
                          Case{{250, 20}, TVHT_TORIGHT, nullptr}}) {
        // One structure carries the question and the reply: the point goes in, the flags come
        // back, and the item is the message's result.
        TreeHitTest test{c.point};
        EXPECT_EQ(reinterpret_cast<TreeItemHandle>(
                      sendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LParam>(&test))),
                  c.item)
            << c.point.x << "," << c.point.y;
        EXPECT_EQ(test.flags, c.flags) << c.point.x << "," << c.point.y;
    }

    // Scrolling a line moves every row up (once there are more rows than fit).
    insertTreeItem(tree, TVI_ROOT, TVI_LAST, u"C");
    // With D there are six rows, A, A1, A2, B, C and D, for five places, so the view can scroll by
    // one.
    insertTreeItem(tree, TVI_ROOT, TVI_LAST, u"D");
    sendMessage(tree, WM_VSCROLL, 1 /* SB_LINEDOWN */);
    // A has left the view at the top, and A1, formerly at 16, now starts at 0.
    EXPECT_EQ(getNextTreeItem(tree, nullptr, TVGN_FIRSTVISIBLE), a1_);
    ASSERT_TRUE(getTreeItemRect(tree, a1_, true, label));
    EXPECT_EQ(label.top, 0);
    imageListDestroy(icons);
}

TEST_F(TreeViewTest, LabelEditsEndOnEnterEscapeAndFocusLossWithTheParentDeciding) {
    // One way to end an edit: the action, the parent's answer to TVN_ENDLABELEDIT, whether the
    // notification should carry a text, and the label expected afterwards.
    struct Case {
        const char* name;
        std::function<void(WindowHandle edit)> end;
        LResult answer;
        bool textSent;
        std::u16string after;
    };
    // A new label needs two things, a text in the notification and a nonzero answer. Enter with
    // answer 0 has only the first and Escape only the second, so in both cases the label stays
    // "A". Losing the focus counts as finishing the edit, like Enter.
    const Case cases[] = {
        {"Enter kept", [](WindowHandle edit) { sendMessage(edit, WM_KEYDOWN, VK_RETURN); }, 1, true,
         u"typed"},
        {"Enter refused", [](WindowHandle edit) { sendMessage(edit, WM_KEYDOWN, VK_RETURN); }, 0, true, u"A"},
        {"Escape", [](WindowHandle edit) { sendMessage(edit, WM_KEYDOWN, VK_ESCAPE); }, 1, false, u"A"},
        {"focus loss", [this](WindowHandle) { setFocus(parent_); }, 1, true, u"typed"},
    };
    for (const Case& c : cases) {
        WindowHandle tree = makeTree(TVS_EDITLABELS);
        fill(tree);
        std::optional<std::u16string> sent;
        bool ended = false;
        answer(TVN_ENDLABELEDIT, c.answer, [&](LParam lParam) {
            const auto* info = reinterpret_cast<const NotifyTreeDisplayInfo*>(lParam);
            ended = true;
            EXPECT_EQ(info->item.item, a_);
            // A null text marks a cancelled edit. A real text is copied, because the checks run
            // after the notification has ended.
            sent = info->item.text != nullptr ? std::optional<std::u16string>(info->item.text) : std::nullopt;
        });
        const auto edit = reinterpret_cast<WindowHandle>(
            sendMessage(tree, TVM_EDITLABELW, 0, reinterpret_cast<LParam>(a_)));
        ASSERT_NE(edit, nullptr) << c.name;
        EXPECT_EQ(reinterpret_cast<WindowHandle>(sendMessage(tree, TVM_GETEDITCONTROL)), edit);
        EXPECT_EQ(getFocus(), edit);
        EXPECT_EQ(getWindowText(edit), u"A");
        // Selects the whole text, so the first typed character replaces "A" and the result is
        // "typed" with nothing left in front.
        sendMessage(edit, EM_SETSEL, 0, -1);
        for (char16_t ch : std::u16string(u"typed")) {
            sendMessage(edit, WM_CHAR, ch);
        }
        c.end(edit);
        EXPECT_TRUE(ended) << c.name;
        EXPECT_EQ(sent.has_value(), c.textSent) << c.name;
        EXPECT_EQ(getTreeItemText(tree, a_), c.after) << c.name;
        // Ending the edit destroys its window, and the tree must forget the handle too, so that
        // TVM_GETEDITCONTROL does not return a dead window.
        EXPECT_FALSE(isWindow(edit)) << c.name;
        EXPECT_EQ(sendMessage(tree, TVM_GETEDITCONTROL), 0) << c.name;
        destroyWindow(tree);
    }

    // The parent may refuse to let an edit begin.
    WindowHandle tree = makeTree(TVS_EDITLABELS);
    fill(tree);
    // Nonzero stops the edit before a window is made, and the message returns null. The call also
    // drops the look that refers to locals of the finished loop.
    answer(TVN_BEGINLABELEDIT, 1);
    EXPECT_EQ(sendMessage(tree, TVM_EDITLABELW, 0, reinterpret_cast<LParam>(b_)), 0);
}

TEST_F(TreeViewTest, KeysReachTheParentFirstAndMoveTheSelection) {
    WindowHandle tree = makeTree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
    fill(tree);
    setFocus(tree);
    std::vector<uint16_t> keys;
    answer(TVN_KEYDOWN, 0,
           [&](LParam lParam) { keys.push_back(reinterpret_cast<const NotifyTreeKeyDown*>(lParam)->key); });
    // A key and the state expected after it. The steps build on one another, so their order
    // matters.
    struct Step {
        uint8_t key;
        const TreeItemHandle* caret;
        bool aExpanded;
    };
    // Down selects A from no selection. The first Right opens A and the second enters it. Down
    // then goes from A1 to A2, because A1 is closed and A1a has no row. Left mirrors Right: it
    // first climbs to the parent, then closes it. End and Home go to the last and first row.
    for (const Step& s : {Step{VK_DOWN, &a_, false}, Step{VK_RIGHT, &a_, true}, Step{VK_RIGHT, &a1_, true},
                          Step{VK_DOWN, &a2_, true}, Step{VK_LEFT, &a_, true}, Step{VK_LEFT, &a_, false},
                          Step{VK_END, &b_, false}, Step{VK_HOME, &a_, false}}) {
        sendMessage(tree, WM_KEYDOWN, s.key);
        EXPECT_EQ(getNextTreeItem(tree, nullptr, TVGN_CARET), *s.caret) << int(s.key);
        EXPECT_EQ((stateOf(tree, a_) & TVIS_EXPANDED) != 0, s.aExpanded) << int(s.key);
    }
    // Eight steps give eight notifications, so the parent hears each key once, also those that
    // only open or close a branch.
    EXPECT_EQ(keys.size(), 8u);

    // Check boxes start unchecked (state image 1); Space and a click on the box toggle them.
    EXPECT_EQ(stateImageIndex(stateOf(tree, a_)), 1u);
    sendMessage(tree, WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(stateImageIndex(stateOf(tree, a_)), 2u);
    Rect label;
    getTreeItemRect(tree, b_, true, label);
    // This tree has no icons, so the 16 wide check box ends where the label starts, and 8 to the
    // left is its middle.
    sendMessage(tree, WM_LBUTTONDOWN, MK_LBUTTON, pointToLParam({label.left - 8, label.top + 4}));
    EXPECT_EQ(stateImageIndex(stateOf(tree, b_)), 2u);
    EXPECT_EQ(getNextTreeItem(tree, nullptr, TVGN_CARET), a_);  // the box does not select
}

TEST_F(TreeViewTest, AClickSelectsByMouseAndADragIsAnnounced) {
    struct Case {
        uint32_t style;
        bool right;
        uint32_t dragCode;
    };
    // The left and right buttons announce a drag with different codes. A code of 0 stands for no
    // announcement, expected where the style turns dragging off.
    for (const Case& c : {Case{0, false, TVN_BEGINDRAG}, Case{0, true, TVN_BEGINRDRAG},
                          Case{TVS_DISABLEDRAGDROP, false, 0}}) {
        WindowHandle tree = makeTree(c.style);
        fill(tree);
        heard_.clear();
        // A value that is no expected action, so the later check cannot pass unless the
        // notification really arrived.
        uint32_t action = 99;
        TreeItemHandle dragged = nullptr;
        answer(TVN_SELCHANGED, 0,
               [&](LParam lParam) { action = reinterpret_cast<const NotifyTreeView*>(lParam)->action; });
        if (c.dragCode != 0) {
            // Added directly, since a second call of answer() would throw away the look for the
            // selection.
            looks_[c.dragCode] = [&](LParam lParam) {
                dragged = reinterpret_cast<const NotifyTreeView*>(lParam)->itemNew.item;
            };
        }
        Rect label;
        getTreeItemRect(tree, b_, true, label);
        const Point at = centre(label);
        const uint32_t down = c.right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        const uint32_t up = c.right ? WM_RBUTTONUP : WM_LBUTTONUP;
        // A click: select on the press, NM_CLICK on the release.
        sendMessage(tree, down, 0, pointToLParam(at));
        sendMessage(tree, up, 0, pointToLParam(at));
        EXPECT_EQ(getFocus(), tree);
        // Selection is checked for the left button only; for the right one the test makes no
        // demand beyond the focus and the click code.
        if (!c.right) {
            EXPECT_EQ(getNextTreeItem(tree, nullptr, TVGN_CARET), b_);
            EXPECT_EQ(action, TVC_BYMOUSE);
        }
        EXPECT_EQ(codes({NM_CLICK, NM_RCLICK}), std::vector<uint32_t>{c.right ? NM_RCLICK : NM_CLICK});
        // A press and a move past the drag distance.
        sendMessage(tree, down, 0, pointToLParam(at));
        // One pixel more than the system's drag distance, so the move counts as a drag and not as
        // an unsteady click.
        sendMessage(tree, WM_MOUSEMOVE, 0, pointToLParam({at.x + getSystemMetrics(SM_CXDRAG) + 1, at.y}));
        sendMessage(tree, up, 0, pointToLParam(at));
        EXPECT_EQ(dragged, c.dragCode != 0 ? b_ : nullptr);
        // The log was not cleared after the first click, so the count stays at 1 only if the
        // second press and release added none. That holds with dragging turned off as well.
        EXPECT_EQ(codes({NM_CLICK, NM_RCLICK}).size(), 1u);  // a drag is no click
        destroyWindow(tree);
    }
}

TEST_F(TreeViewTest, CustomDrawLetsTheParentColourEachItem) {
    WindowHandle tree = makeTree();
    fill(tree);
    select(tree, b_);
    setFocus(tree);
    // Colours are stored with red in the lowest byte, so 0x0000FF is pure red.
    constexpr uint32_t kRed = 0x0000FF;
    constexpr uint32_t kGrey = 0xC0C0C0;
    LogFont heavy;
    heavy.weight = FW_BOLD;
    const GdiObjectHandle bold = createFontIndirect(heavy);
    std::vector<uint32_t> stages;
    // Replaces the fixture's handler for this test, so heard_, looks_ and answers_ play no part
    // here.
    Recorder::instance().handler = [&](WindowHandle, uint32_t message, WParam,
                                       LParam lParam) -> std::optional<LResult> {
        if (message != WM_NOTIFY || reinterpret_cast<const NotifyHeader*>(lParam)->code != NM_CUSTOMDRAW) {
            return std::nullopt;
        }
        auto* draw = reinterpret_cast<NotifyTreeCustomDraw*>(lParam);
        stages.push_back(draw->customDraw.drawStage);
        if (draw->customDraw.drawStage == CDDS_PREPAINT) {
            // The parent has to ask for the later stages. Without these flags in the first answer
            // the item and post-paint notifications would not come.
            return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        }
        const auto item = reinterpret_cast<TreeItemHandle>(draw->customDraw.itemSpec);
        if (draw->customDraw.drawStage == CDDS_ITEMPREPAINT && item == a_) {
            // An item can be changed in two ways: colours through fields of the structure, and the
            // font by selecting it into the context, which CDRF_NEWFONT then reports to the tree.
            draw->textColor = kRed;
            selectObject(draw->customDraw.hdc, bold);
            return CDRF_NEWFONT;
        }
        if (draw->customDraw.drawStage == CDDS_ITEMPREPAINT && item == b_) {
            setBkColor(draw->customDraw.hdc, kGrey);  // a selected item shows the context's colours
        }
        return CDRF_DODEFAULT;
    };
    const std::vector<TreeItemPaint> painted = paintTreeView(tree);
    // A is collapsed, so just A and B have rows and are painted.
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[0].item, a_);
    EXPECT_EQ(painted[0].textColor, kRed);
    // The parent changed only A's text colour; its background stays the ordinary window colour.
    EXPECT_EQ(painted[0].backgroundColor, getSysColor(COLOR_WINDOW));
    EXPECT_EQ(painted[0].font, bold);
    // B shows the focus state because the tree received the focus before painting.
    EXPECT_EQ(painted[1].itemState, CDIS_SELECTED | CDIS_FOCUS);
    EXPECT_EQ(painted[1].textColor, getSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(painted[1].backgroundColor, kGrey);
    // The bold font chosen for A must not carry over to the next item.
    EXPECT_EQ(painted[1].font, nullptr);
    // One stage before all items, one for each of the two items, and one after them.
    EXPECT_EQ(stages,
              (std::vector<uint32_t>{CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT, CDDS_POSTPAINT}));
    EXPECT_TRUE(deleteObject(bold));  // the tree's context let it go
}

}  // namespace
