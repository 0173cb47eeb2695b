// The window objects over the tree and list views: each call reaches the
// view as its message and reads back what the view holds.

#include <string>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::UiTest;

class ControlObjectsTest : public UiTest {};

TEST_F(ControlObjectsTest, TheTreeObjectWrapsItsMessages) {
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_CHECKBOXES, Rect{0, 0, 200, 200},
                            CWnd::FromHandle(topLevel()), 9));
    const TreeItemHandle tools = tree.InsertItem(u"Tools");
    const TreeItemHandle mill = tree.InsertItem(u"Mill", 1, 2, tools);
    const TreeItemHandle drill = tree.InsertItem(u"Drill", tools);
    const TreeItemHandle first = tree.InsertItem(u"First", TVI_ROOT, TVI_FIRST);
    ASSERT_NE(mill, nullptr);
    EXPECT_EQ(tree.GetCount(), 4u);
    EXPECT_EQ(tree.GetRootItem(), first);
    EXPECT_EQ(tree.GetNextSiblingItem(first), tools);
    EXPECT_EQ(tree.GetChildItem(tools), mill);
    EXPECT_EQ(tree.GetPrevSiblingItem(drill), mill);
    EXPECT_EQ(tree.GetParentItem(drill), tools);
    EXPECT_TRUE(tree.ItemHasChildren(tools));
    EXPECT_FALSE(tree.ItemHasChildren(mill));
    EXPECT_EQ(tree.GetItemText(mill), u"Mill");
    EXPECT_TRUE(tree.SetItemText(mill, u"End mill"));
    EXPECT_EQ(tree.GetItemText(mill), u"End mill");
    int32_t image = 0;
    int32_t selected = 0;
    ASSERT_TRUE(tree.GetItemImage(mill, image, selected));
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(tree.SetItemData(drill, 0xD811));
    EXPECT_EQ(tree.GetItemData(drill), 0xD811u);
    EXPECT_TRUE(tree.SetCheck(drill));
    EXPECT_TRUE(tree.GetCheck(drill));
    EXPECT_FALSE(tree.GetCheck(mill));

    EXPECT_TRUE(tree.Expand(tools, TVE_EXPAND));
    EXPECT_EQ(tree.GetItemState(tools, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_TRUE(tree.SelectItem(drill));
    EXPECT_EQ(tree.GetSelectedItem(), drill);
    // The item's row is where a hit test finds it.
    Rect row;
    ASSERT_TRUE(tree.GetItemRect(mill, row, true));
    uint32_t flags = 0;
    EXPECT_EQ(tree.HitTest(Point{row.left + 1, row.top + 1}, &flags), mill);
    EXPECT_NE(flags & TVHT_ONITEMLABEL, 0u);
    EXPECT_FALSE(tree.GetItemRect(nullptr, row, false));

    EXPECT_TRUE(tree.DeleteItem(tools));  // with its children
    EXPECT_EQ(tree.GetCount(), 1u);
    EXPECT_EQ(tree.GetItemText(mill), u"");
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

TEST_F(ControlObjectsTest, TheListObjectWrapsItsMessages) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, Rect{0, 0, 300, 200},
                            CWnd::FromHandle(topLevel()), 11));
    EXPECT_EQ(list.InsertColumn(0, u"Name", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(list.InsertColumn(1, u"Size"), 1);
    EXPECT_EQ(list.InsertColumn(-1, u"bad"), -1);
    EXPECT_EQ(list.GetColumnWidth(0), 120);
    EXPECT_TRUE(list.SetColumnWidth(1, 80));
    EXPECT_EQ(list.GetColumnWidth(1), 80);

    EXPECT_EQ(list.InsertItem(0, u"b.nc"), 0);
    EXPECT_EQ(list.InsertItem(0, u"a.nc", 3), 0);
    EXPECT_EQ(list.InsertItem(9, u"c.nc"), 2);  // past the end: appended
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_TRUE(list.SetItemText(1, 1, u"12 kB"));
    EXPECT_EQ(list.GetItemText(1, 0), u"b.nc");
    EXPECT_EQ(list.GetItemText(1, 1), u"12 kB");
    EXPECT_EQ(list.GetItemText(-1, 0), u"");
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(list.SetItemData(i, static_cast<uintptr_t>(30 - i)));
    }
    EXPECT_EQ(list.GetItemData(2), 28u);

    EXPECT_TRUE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_TRUE(list.SetCheck(0));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_FALSE(list.GetCheck(1));

    std::u16string wanted = u"b.nc";
    ListFindInfo find;
    find.flags = LVFI_STRING;
    find.text = wanted.c_str();
    EXPECT_EQ(list.FindItem(find), 1);

    // Sorting by the items' data turns the order round.
    EXPECT_TRUE(list.SortItems(
        [](LParam a, LParam b, LParam) -> int32_t { return a < b ? -1 : (a > b ? 1 : 0); }, 0));
    EXPECT_EQ(list.GetItemText(0, 0), u"c.nc");

    Rect bounds;
    ASSERT_TRUE(list.GetItemRect(0, bounds, LVIR_BOUNDS));
    EXPECT_EQ(list.HitTest(Point{bounds.left + 2, bounds.top + 2}), 0);
    Rect cell;
    ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell));
    EXPECT_EQ(cell.left, bounds.left + 120);
    EXPECT_EQ(cell.right - cell.left, 80);

    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_FALSE(list.DeleteItem(-1));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

}  // namespace
