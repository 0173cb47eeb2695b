// The trees with their own selection model: what the queries see, the
// parent's veto, keyboard and band selection, custom-draw colours, moving
// subtrees and dragging a branch with its cancel gestures.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "mfcutil/widgets/MultiTreeWidget.h"
#include "platform/ui/controls/CustomDraw.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace {

namespace ui = platform::ui;
using mfcutil::widgets::MultiTreeWidget;
using mfcutil::widgets::TreeItemState;
using ui::TreeItemHandle;

constexpr char16_t kParentClass[] = u"QorTreeWidgetsParent";
constexpr int32_t kTreeId = 7;

// Hears the tree's notifications after the tree had its reflected look.
class Parent : public ui::CWnd {
public:
    // Codes in order of arrival, without custom draw. The list below gets its entry at the same
    // moment, so equal indices belong to the same notification.
    std::vector<uint32_t> heard;
    std::vector<bool> emulated;  // the tree's isNotifying() at each
    // A code listed here is answered with its value and counts as handled. Any other code gets 0
    // and counts as unhandled.
    std::map<uint32_t, ui::LResult> answers;
    MultiTreeWidget* tree = nullptr;

protected:
    bool OnNotify(ui::WParam wParam, ui::LParam lParam, ui::LResult* result) override {
        // The base class goes first and passes the notification back to the tree. What is handled
        // there ends here and is neither recorded nor answered from the table.
        if (ui::CWnd::OnNotify(wParam, lParam, result)) {
            return true;
        }
        const uint32_t code = reinterpret_cast<const ui::NotifyHeader*>(lParam)->code;
        // Painting would otherwise mix its own notifications into the sequences the tests compare.
        if (code != ui::NM_CUSTOMDRAW) {
            heard.push_back(code);
            emulated.push_back(tree != nullptr && tree->isNotifying());
        }
        const auto found = answers.find(code);
        *result = found != answers.end() ? found->second : 0;
        return found != answers.end();
    }
};

// Builds a fresh parent and tree for each test, with six items in a known shape and everything
// expanded. Input reaches the tree as messages sent straight to its window, and results are read
// back through the widget's queries and the codes the parent heard.
class TreeWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs once for each test, but the window class outlives the windows, so it is
        // registered only the first time.
        if (!ui::isClassRegistered(kParentClass)) {
            ui::registerClass(kParentClass, ui::defWindowProcedure);
        }
        ASSERT_TRUE(parent_.CreateEx(0, kParentClass, u"parent", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE,
                                     {0, 0, 400, 300}, nullptr, 0));
        // Ten rows high for six items: the rows with index 6 to 9 stay empty, and the tests use
        // the last of them as empty space.
        ASSERT_TRUE(tree_.Create(ui::WS_VISIBLE | ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT,
                                 {0, 0, 200, 10 * ui::kTreeItemHeight}, &parent_, kTreeId));
        // Set only once the tree exists. Until then the parent records false for the notifying
        // flag.
        parent_.tree = &tree_;
        fill();
    }
    // "A" (data 1) with "A1" (with "A1a") and "A2"; "B"; "C".
    void fill() {
        // The image pairs 1, 2 and 3, 4 and the data 1 and 11 are distinct so that the move and
        // drag tests can tell whether each value came along with its item.
        a_ = tree_.InsertItem(u"A", 1, 2);
        a1_ = tree_.InsertItem(u"A1", 3, 4, a_);
        a1a_ = tree_.InsertItem(u"A1a", a1_);
        a2_ = tree_.InsertItem(u"A2", a_);
        b_ = tree_.InsertItem(u"B");
        c_ = tree_.InsertItem(u"C");
        tree_.SetItemData(a_, 1);
        tree_.SetItemData(a1_, 11);
        // Tests that need rows or ranges rely on every item being visible from the start.
        tree_.expandAll();
        ui::pumpPending();
    }
    // Gives the tree its starting shape again within one test. All six handles are assigned anew,
    // so copies taken before the call must not be used after it.
    void refill() {
        tree_.DeleteAllItems();
        tree_.selectAll(false);
        fill();
    }
    void TearDown() override {
        // Key state is set through global calls and not held by the tree, so a key left down would
        // reach into the next test. Both are released whether or not the test pressed them.
        for (uint8_t key : {ui::VK_SHIFT, ui::VK_CONTROL}) {
            ui::keyUp(key);
        }
        ui::pumpPending();
        parent_.DestroyWindow();
    }
    // The items come in display order from top to bottom, not in the order they were selected, and
    // expected lists must be written that way.
    std::vector<TreeItemHandle> selected() const {
        std::vector<TreeItemHandle> items;
        tree_.getSelectedItems(items);
        return items;
    }
    // Uses the rectangle of the text only, in the tree's client coordinates. The item must be
    // visible, since one in a closed branch has no rectangle.
    ui::Point labelCentre(TreeItemHandle item) const {
        ui::Rect rect;
        tree_.GetItemRect(item, rect, true);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // Goes through the widget's own setItemState, not the control's SetItemState, so the selection
    // model is updated and the parent is asked and told about each item.
    void select(std::initializer_list<TreeItemHandle> items) {
        tree_.selectAll(false);
        for (TreeItemHandle item : items) {
            tree_.setItemState(item, ui::TVIS_SELECTED, ui::TVIS_SELECTED);
        }
    }
    // The drag the tree's click-or-drag loop announces, as it reaches the parent.
    void beginDrag(TreeItemHandle item) {
        // Sent to the parent, not the tree: the parent's OnNotify hands it back to the tree, which
        // starts the drag from there. That spares the test the modal mouse loop.
        ui::NotifyTreeView notify;
        notify.header.windowFrom = tree_.m_hWnd;
        notify.header.idFrom = kTreeId;
        notify.header.code = ui::TVN_BEGINDRAGW;
        notify.itemNew.mask = ui::TVIF_HANDLE | ui::TVIF_PARAM;
        notify.itemNew.item = item;
        notify.dragPoint = labelCentre(item);
        parent_.SendMessage(ui::WM_NOTIFY, kTreeId, reinterpret_cast<ui::LParam>(&notify));
    }
    // A key message carries no modifiers, so the held keys are put into the key state first and
    // must stay down until SendMessage returns.
    void key(uint8_t virtualKey, const std::vector<uint8_t>& held = {}) {
        for (uint8_t k : held) {
            ui::keyDown(k);
        }
        tree_.SendMessage(ui::WM_KEYDOWN, virtualKey, 0);
        for (uint8_t k : held) {
            ui::keyUp(k);
        }
        ui::pumpPending();
    }

    Parent parent_;
    MultiTreeWidget tree_;
    TreeItemHandle a_{}, a1_{}, a1a_{}, a2_{}, b_{}, c_{};
};

TEST_F(TreeWidgetsTest, SelectionsInCollapsedBranchesAreNotReportedAndCollapsingDeselectsThem) {
    select({a1a_, a2_, b_});
    EXPECT_EQ(tree_.getSelectedCount(), 3u);
    // Closing the branch clears the selection of both the child a2_ and the grandchild a1a_, while
    // b_ outside it keeps its own.
    tree_.Expand(a_, ui::TVE_COLLAPSE);
    EXPECT_FALSE(tree_.isSelected(a1a_));
    EXPECT_FALSE(tree_.isSelected(a2_));
    // An item selected while its branch is closed is in the model but not reported.
    tree_.setItemState(a2_, ui::TVIS_SELECTED, ui::TVIS_SELECTED);
    EXPECT_TRUE(tree_.isSelected(a2_));
    EXPECT_EQ(selected(), std::vector<TreeItemHandle>{b_});
    EXPECT_EQ(tree_.getFirstSelectedItem(), b_);
    EXPECT_EQ(tree_.getNextSelectedItem(b_), nullptr);
    EXPECT_EQ(tree_.getSelectedCount(), 1u);
    tree_.Expand(a_, ui::TVE_EXPAND);
    // a2_ was selected after b_ yet comes first, as the order is that of the rows. a1a_ does not
    // come back, because the collapse had really deselected it.
    EXPECT_EQ(selected(), (std::vector<TreeItemHandle>{a2_, b_}));
    // A deleted item's record goes with it.
    tree_.DeleteItem(b_);
    EXPECT_EQ(tree_.findItemState(b_), nullptr);
    EXPECT_EQ(selected(), std::vector<TreeItemHandle>{a2_});
}

TEST_F(TreeWidgetsTest, AVetoingParentLeavesRecordStateAndDrawingUnchanged) {
    // A nonzero answer to this notification refuses the change.
    parent_.answers[ui::TVN_SELCHANGING] = 1;
    // Marks the whole tree as painted, so that a repaint asked for by the refused change would
    // show up in needsPaint below.
    ui::validateRect(tree_.m_hWnd);
    parent_.heard.clear();
    parent_.emulated.clear();
    // The result tells whether the change was made: 0 when refused, 1 when carried out, as further
    // down.
    EXPECT_EQ(tree_.setItemState(b_, ui::TVIS_SELECTED, ui::TVIS_SELECTED), 0u);
    EXPECT_FALSE(tree_.isSelected(b_));
    // The record and the control's own item state are kept in step, so both are checked.
    EXPECT_EQ(tree_.GetItemState(b_, ui::TVIS_SELECTED), 0u);
    EXPECT_FALSE(ui::needsPaint(tree_.m_hWnd));
    EXPECT_EQ(parent_.heard, std::vector<uint32_t>{ui::TVN_SELCHANGING});
    // The tree raises its notifying flag while it asks the parent, and by the end of the call it
    // must be down again.
    EXPECT_EQ(parent_.emulated, std::vector<bool>{true});
    // Allowed, the change is stored, drawn and told.
    parent_.answers.clear();
    parent_.heard.clear();
    EXPECT_EQ(tree_.setItemState(b_, ui::TVIS_SELECTED, ui::TVIS_SELECTED), 1u);
    EXPECT_TRUE(tree_.isSelected(b_));
    EXPECT_EQ(tree_.GetItemState(b_, ui::TVIS_SELECTED), ui::TVIS_SELECTED);
    EXPECT_EQ(parent_.heard, (std::vector<uint32_t>{ui::TVN_SELCHANGING, ui::TVN_SELCHANGED}));
    EXPECT_FALSE(tree_.isNotifying());
    // An item without record answers 0.
    EXPECT_EQ(tree_.setItemState(nullptr, ui::TVIS_SELECTED, ui::TVIS_SELECTED), 0u);
}

TEST_F(TreeWidgetsTest, KeysMakeRangesFromTheAnchorMoveTheCaretAndToggle) {
    tree_.SetFocus();
    // Puts both the anchor and the caret on a1_, where the first step starts.
    tree_.selectSingle(a1_);
    struct Step {
        const char* what;
        uint8_t key;
        std::vector<uint8_t> held;
        std::vector<TreeItemHandle> selected;
        TreeItemHandle caret;
    };
    // The steps build on each other, so their order matters. Two Shift+Down from the anchor a1_
    // reach a2_, and Shift+Up takes the caret back to a1a_, leaving a1_ and a1a_. The plain Down
    // then moves on from that caret to a2_ and drops the range. Ctrl+A leaves the caret where it
    // was, on b_.
    const std::vector<Step> steps = {
        {"Shift+Down from the caret", ui::VK_DOWN, {ui::VK_SHIFT}, {a1_, a1a_}, a1a_},
        {"Shift+Down extends from the same anchor", ui::VK_DOWN, {ui::VK_SHIFT}, {a1_, a1a_, a2_}, a2_},
        {"Shift+Up shrinks it", ui::VK_UP, {ui::VK_SHIFT}, {a1_, a1a_}, a1a_},
        {"a plain Down selects only the caret", ui::VK_DOWN, {}, {a2_}, a2_},
        {"Ctrl+Down moves the caret only", ui::VK_DOWN, {ui::VK_CONTROL}, {a2_}, b_},
        {"Space selects the caret", ui::VK_SPACE, {}, {a2_, b_}, b_},
        {"Space again keeps it", ui::VK_SPACE, {}, {a2_, b_}, b_},
        {"Ctrl+Space toggles it off", ui::VK_SPACE, {ui::VK_CONTROL}, {a2_}, b_},
        {"Ctrl+A selects every visible item", 'A', {ui::VK_CONTROL}, {a_, a1_, a1a_, a2_, b_, c_}, b_},
        {"Home selects the first root", ui::VK_HOME, {}, {a_}, a_},
        {"End the last visible item", ui::VK_END, {}, {c_}, c_},
    };
    for (const Step& step : steps) {
        key(step.key, step.held);
        EXPECT_EQ(selected(), step.selected) << step.what;
        EXPECT_EQ(tree_.getCaretItem(), step.caret) << step.what;
    }
}

TEST_F(TreeWidgetsTest, BandSelectionFollowsTheBandAndCtrlTogglesBack) {
    tree_.setBandLabelOnly(false);  // whole rows: a band across the rows meets them all
    ui::Rect first;
    ui::Rect last;
    // Makes a band from the first row to the last. It is drawn in by 2 at the top and bottom so
    // that it does not touch the neighbouring rows.
    const auto rows = [&](TreeItemHandle from, TreeItemHandle to) {
        tree_.GetItemRect(from, first, false);
        tree_.GetItemRect(to, last, false);
        return ui::Rect{first.left, first.top + 2, first.right, last.bottom - 2};
    };
    // Without modifiers the band selects what it meets and lets go what it leaves.
    std::vector<TreeItemHandle> none;
    tree_.updateBandSelection(rows(a1_, a2_), 0, none);
    EXPECT_EQ(selected(), (std::vector<TreeItemHandle>{a1_, a1a_, a2_}));
    // The band shrinks to one row, so a1a_ and a2_ are let go.
    tree_.updateBandSelection(rows(a1_, a1_), 0, none);
    EXPECT_EQ(selected(), std::vector<TreeItemHandle>{a1_});
    // Started with Ctrl over selected items: inside the band they are off, outside back on.
    select({a1_, b_});
    std::vector<TreeItemHandle> before = selected();
    // The starting selection is a1_ and b_. The band covers a_ and a1_: a_ was off and goes on,
    // a1_ was on and goes off, and b_ outside keeps its state, which gives a_ and b_.
    tree_.updateBandSelection(rows(a_, a1_), ui::MK_CONTROL, before);
    EXPECT_EQ(selected(), (std::vector<TreeItemHandle>{a_, b_}));
    // With the band now on c_ alone, a_ falls back to off and a1_ to on, each as it was before the
    // band began.
    tree_.updateBandSelection(rows(c_, c_), ui::MK_CONTROL, before);
    EXPECT_EQ(selected(), (std::vector<TreeItemHandle>{a1_, b_, c_}));
    // With Shift an item the band met leaves the pre-selection for good.
    select({a1_});
    before = selected();
    // The list is changed by the call: a1_ is taken out of it, so it is not restored once the band
    // moves on to c_.
    tree_.updateBandSelection(rows(a1_, a1_), ui::MK_SHIFT, before);
    EXPECT_TRUE(before.empty());
    tree_.updateBandSelection(rows(c_, c_), ui::MK_SHIFT, before);
    EXPECT_EQ(selected(), std::vector<TreeItemHandle>{c_});
}

TEST_F(TreeWidgetsTest, PressesFollowTheModifierRulesAndEmptySpaceClears) {
    const auto press = [&](TreeItemHandle item, ui::WParam flags) {
        // A null item stands for empty space: row index 9, well below the six items in rows 0 to
        // 5.
        const ui::Point at = item != nullptr ? labelCentre(item) : ui::Point{150, 9 * ui::kTreeItemHeight};
        // The band's loop ends on the release already waiting.
        tree_.PostMessage(ui::WM_LBUTTONUP, flags, ui::pointToLParam(at));
        // The release has to be posted before this call, because SendMessage does not return until
        // the press has been dealt with.
        tree_.SendMessage(ui::WM_LBUTTONDOWN, flags, ui::pointToLParam(at));
        ui::pumpPending();
    };
    press(a1_, 0);
    EXPECT_EQ(selected(), std::vector<TreeItemHandle>{a1_});
    // The plain press before it set the anchor on a1_, so Shift selects the four rows from there
    // down to b_.
    press(b_, ui::MK_SHIFT);
    EXPECT_EQ(selected(), (std::vector<TreeItemHandle>{a1_, a1a_, a2_, b_}));
    EXPECT_EQ(tree_.getCaretItem(), b_);
    // Ctrl on empty space keeps the selection, whereas the plain press further down clears it.
    press(nullptr, ui::MK_CONTROL);
    EXPECT_EQ(selected().size(), 4u);
    parent_.heard.clear();
    press(nullptr, 0);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(std::count(parent_.heard.begin(), parent_.heard.end(), ui::NM_CLICK), 1);
    // The click is reported once and last, after the notifications of the items being deselected,
    // so a parent that reacts to it already sees the empty selection.
    EXPECT_EQ(parent_.heard.back(), ui::NM_CLICK);
}

TEST_F(TreeWidgetsTest, CustomDrawShowsTheHighlightWithFocusAndGreyWithout) {
    select({b_});
    TreeItemState* record = tree_.findItemState(c_);
    ASSERT_NE(record, nullptr);
    // c_ is left unselected, as its own colours are to be seen without the highlight.
    record->textColour = ui::rgb(255, 0, 0);
    record->backgroundColour = ui::rgb(0, 0, 255);
    // Paints the whole tree anew at each call, so it shows the current focus. An item that was not
    // painted yields a default record, which fails the colour checks.
    const auto paintOf = [&](TreeItemHandle item) {
        for (const ui::TreeItemPaint& paint : ui::paintTreeView(tree_.m_hWnd)) {
            if (paint.item == item) {
                return paint;
            }
        }
        return ui::TreeItemPaint{};
    };
    struct Case {
        bool focused;
        uint32_t background;
    };
    // Only the background of a selected item depends on the focus; its text colour is the same in
    // both cases. The colours set for c_ must hold in both as well.
    for (const Case& c :
         {Case{true, ui::getSysColor(ui::COLOR_HIGHLIGHT)}, Case{false, ui::rgb(192, 192, 192)}}) {
        if (c.focused) {
            tree_.SetFocus();
        } else {
            parent_.SetFocus();
        }
        const ui::TreeItemPaint selectedPaint = paintOf(b_);
        EXPECT_EQ(selectedPaint.textColor, ui::getSysColor(ui::COLOR_HIGHLIGHTTEXT)) << c.focused;
        EXPECT_EQ(selectedPaint.backgroundColor, c.background) << c.focused;
        const ui::TreeItemPaint coloured = paintOf(c_);
        EXPECT_EQ(coloured.textColor, ui::rgb(255, 0, 0));
        EXPECT_EQ(coloured.backgroundColor, ui::rgb(0, 0, 255));
    }
}

TEST_F(TreeWidgetsTest, MovingAndExpandingKeepTheSubtree) {
    tree_.collapseAll();
    // With everything closed, the row after a_ is the next root and not a1_.
    EXPECT_EQ(tree_.GetNextVisibleItem(a_), b_);
    // The root handle stands for the whole tree, so the nested a1_ is opened too.
    tree_.expandBranch(ui::TVI_ROOT);
    EXPECT_EQ(tree_.GetNextVisibleItem(a1_), a1a_);
    tree_.collapseBranch(b_);  // a leaf: nothing
    // The moved branch is reached through the returned handle from here on, not through a_ and its
    // old children. Text, data, images and the order of children must all arrive, and b_ becomes
    // the first root.
    const TreeItemHandle moved = tree_.moveItem(a_, c_, ui::TVI_LAST);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(tree_.GetParentItem(moved), c_);
    EXPECT_EQ(tree_.GetItemData(moved), 1u);
    int32_t image = 0;
    int32_t selectedImage = 0;
    tree_.GetItemImage(moved, image, selectedImage);
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selectedImage, 2);
    const TreeItemHandle first = tree_.GetChildItem(moved);
    EXPECT_EQ(tree_.GetItemText(first), u"A1");
    EXPECT_EQ(tree_.GetItemData(first), 11u);
    EXPECT_EQ(tree_.GetItemText(tree_.GetChildItem(first)), u"A1a");
    EXPECT_EQ(tree_.GetItemText(tree_.GetNextSiblingItem(first)), u"A2");
    EXPECT_EQ(tree_.GetRootItem(), b_);
    EXPECT_EQ(tree_.moveItem(nullptr, c_, ui::TVI_LAST), nullptr);
}

// How a drag ends, and what the tree holds afterwards.
TEST_F(TreeWidgetsTest, DragAndDropCopiesMovesRefusesAndCancels) {
    enum class End { Release, ReleaseWithCtrl, Escape, RightPress, ReleaseOverEmptySpace };
    struct Case {
        // Each row names the items selected first, the item dragged, the item under the mouse and
        // the way the drag ends. When nothing is dropped, the source stays by definition.
        const char* what;
        std::vector<int> selectedBefore;  // indices into items
        int dragged;
        int target;
        End end;
        bool dropped;
        bool sourceStays;
    };
    // 0 A, 1 A1, 2 A1a, 3 A2, 4 B, 5 C
    const std::vector<Case> cases = {
        {"move under B", {1}, 1, 4, End::Release, true, false},
        {"copy with Ctrl", {1}, 1, 4, End::ReleaseWithCtrl, true, true},
        {"an unselected item is the one dragged", {5}, 1, 4, End::Release, true, false},
        {"two selected: no drag", {1, 5}, 1, 4, End::Release, false, true},
        {"onto its own descendant", {1}, 1, 2, End::Release, false, true},
        {"onto itself", {1}, 1, 1, End::Release, false, true},
        {"Escape", {1}, 1, 4, End::Escape, false, true},
        {"a right press", {1}, 1, 4, End::RightPress, false, true},
        {"released over empty space", {1}, 1, 4, End::ReleaseOverEmptySpace, false, true},
    };
    for (const Case& c : cases) {
        // Earlier cases may have moved or copied the branch, so each starts from a new tree, and
        // the handles are collected only after that.
        refill();
        // State image 2 is the checked box, which GetCheck must find again on the dropped copy.
        tree_.SetItemState(a1_, ui::indexToStateImageMask(2), ui::TVIS_STATEIMAGEMASK);
        const std::vector<TreeItemHandle> items = {a_, a1_, a1a_, a2_, b_, c_};
        tree_.selectAll(false);
        for (int index : c.selectedBefore) {
            tree_.setItemState(items[index], ui::TVIS_SELECTED, ui::TVIS_SELECTED);
        }
        const TreeItemHandle dragged = items[c.dragged];
        const TreeItemHandle target = items[c.target];
        const uint32_t countBefore = tree_.GetCount();
        beginDrag(dragged);
        // A drag starts only with exactly one item selected. With two, the messages that follow
        // must leave the tree as it was.
        EXPECT_EQ(tree_.isDragging(), c.selectedBefore.size() == 1) << c.what;
        tree_.SendMessage(ui::WM_MOUSEMOVE, 0, ui::pointToLParam(labelCentre(target)));
        if (c.dropped) {
            EXPECT_EQ(ui::getCursor(), tree_.moveCursor()) << c.what;
        }
        switch (c.end) {
            case End::Release:
                tree_.SendMessage(ui::WM_LBUTTONUP, 0, ui::pointToLParam(labelCentre(target)));
                break;
            case End::ReleaseWithCtrl:
                // Ctrl is given both in the key state and in the message flags. It goes down only
                // after the first move, so the cursor is seen to change from move to copy during
                // the drag.
                ui::keyDown(ui::VK_CONTROL);
                tree_.SendMessage(ui::WM_MOUSEMOVE, ui::MK_CONTROL, ui::pointToLParam(labelCentre(target)));
                EXPECT_EQ(ui::getCursor(), tree_.copyCursor()) << c.what;
                tree_.SendMessage(ui::WM_LBUTTONUP, ui::MK_CONTROL, ui::pointToLParam(labelCentre(target)));
                ui::keyUp(ui::VK_CONTROL);
                break;
            case End::Escape:
                tree_.SendMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
                break;
            case End::RightPress:
                tree_.SendMessage(ui::WM_RBUTTONDOWN, 0, ui::pointToLParam(labelCentre(target)));
                break;
            case End::ReleaseOverEmptySpace: {
                const ui::Point empty{150, 9 * ui::kTreeItemHeight};
                // The target was valid a moment ago, so this move checks that leaving it also
                // withdraws the permission to drop.
                tree_.SendMessage(ui::WM_MOUSEMOVE, 0, ui::pointToLParam(empty));
                EXPECT_EQ(ui::getCursor(), tree_.noDropCursor()) << c.what;
                tree_.SendMessage(ui::WM_LBUTTONUP, 0, ui::pointToLParam(empty));
                break;
            }
        }
        ui::pumpPending();
        EXPECT_FALSE(tree_.isDragging()) << c.what;
        // However the drag ended, the mouse capture must be given up, or the tree would go on
        // receiving all mouse input.
        EXPECT_EQ(ui::getCapture(), nullptr) << c.what;
        if (!c.dropped) {
            EXPECT_EQ(tree_.GetCount(), countBefore) << c.what;
            EXPECT_EQ(tree_.GetParentItem(a1_), a_) << c.what;
            continue;
        }
        // The branch now under the target, last, selected alone and focused.
        TreeItemHandle copy = tree_.GetChildItem(target);
        while (tree_.GetNextSiblingItem(copy) != nullptr) {
            copy = tree_.GetNextSiblingItem(copy);
        }
        ASSERT_NE(copy, nullptr) << c.what;
        EXPECT_EQ(tree_.GetItemText(copy), u"A1") << c.what;
        EXPECT_EQ(tree_.GetItemData(copy), 11u) << c.what;
        int32_t image = 0;
        int32_t selectedImage = 0;
        tree_.GetItemImage(copy, image, selectedImage);
        EXPECT_EQ(image, 3) << c.what;
        EXPECT_EQ(selectedImage, 4) << c.what;
        EXPECT_TRUE(tree_.GetCheck(copy)) << c.what;
        EXPECT_EQ(tree_.GetItemText(tree_.GetChildItem(copy)), u"A1a") << c.what;
        std::vector<TreeItemHandle> now;
        tree_.getSelectedItems(now);
        EXPECT_EQ(now, std::vector<TreeItemHandle>{copy}) << c.what;
        EXPECT_EQ(tree_.getCaretItem(), copy) << c.what;
        // The branch has two items, A1 and A1a: a copy raises the count from 6 to 8, while a move
        // leaves it at 6.
        EXPECT_EQ(tree_.GetCount(), countBefore + (c.sourceStays ? 2u : 0u)) << c.what;
        // a1_ is still the first child of a_ only if the source was kept; after a move a2_ takes
        // that place.
        EXPECT_EQ(tree_.GetChildItem(a_) == a1_, c.sourceStays) << c.what;
    }
}

TEST_F(TreeWidgetsTest, TimersStartADelayedLabelEditAndOpenABranchUnderADrag) {
    // Label editing is off in the fixture's tree and is needed only here.
    tree_.ModifyStyle(0, ui::TVS_EDITLABELS);
    tree_.SetFocus();
    // The item must already be selected and hold the caret, as only such a press leads to an edit.
    tree_.selectSingle(b_);
    const ui::LParam onB = ui::pointToLParam(labelCentre(b_));
    // A press on the selected caret's label edits it after the double-click time...
    tree_.SendMessage(ui::WM_LBUTTONDOWN, 0, onB);
    EXPECT_EQ(tree_.GetEditControl(), nullptr);
    ui::advance(ui::getDoubleClickTime());
    ASSERT_NE(tree_.GetEditControl(), nullptr);
    // Ends the edit as cancelled, so the text of b_ stays and the next press starts without an
    // edit box.
    tree_.EndEditLabelNow(true);
    // ...a double click within it does not.
    tree_.SendMessage(ui::WM_LBUTTONDOWN, 0, onB);
    // The second click must stop the delay begun by the first, so nothing opens even after the
    // full time has passed.
    tree_.SendMessage(ui::WM_LBUTTONDBLCLK, 0, onB);
    ui::advance(ui::getDoubleClickTime());
    EXPECT_EQ(tree_.GetEditControl(), nullptr);

    // Resting over a closed branch for 5 seconds while dragging opens it.
    tree_.collapseBranch(a1_);
    select({c_});
    beginDrag(c_);
    ASSERT_TRUE(tree_.isDragging());
    ui::Point over = labelCentre(a1_);
    tree_.SendMessage(ui::WM_MOUSEMOVE, 0, ui::pointToLParam(over));
    ui::clientToScreen(tree_.m_hWnd, over);
    // The mouse message takes client coordinates and the cursor position takes screen coordinates,
    // so the point is converted in between and both name the same spot.
    ui::setCursorPosition(over);
    // Stops 100 ms short of the 5000 to show that the branch is still closed; the next step
    // completes the time.
    ui::advance(4900);
    EXPECT_EQ(tree_.GetItemState(a1_, ui::TVIS_EXPANDED), 0u);
    ui::advance(100);
    EXPECT_EQ(tree_.GetItemState(a1_, ui::TVIS_EXPANDED), ui::TVIS_EXPANDED);
    // Ends the drag without a drop, so c_ must still be a root item although a branch opened on
    // the way.
    tree_.cancelDrag();
    EXPECT_EQ(tree_.GetParentItem(c_), nullptr);
    EXPECT_EQ(tree_.GetRootItem(), a_);
}

}  // namespace
