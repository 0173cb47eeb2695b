// The objects over controls, menus, image lists and device contexts: each
// call reaches what the object holds, and what it owns goes with it.

#include <string>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ControlObjects.h"
#include "platform/ui/controls/ImageListObject.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/controls/TreeCtrl.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/MenuObject.h"
#include "platform/ui/gdi/DeviceContextObject.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Paint.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::UiTest;

// Each test builds one or more objects and checks them by their own calls, by the plain functions
// on their handles, or by both. Inner scopes end an object's life early, so that a handle copied
// out beforehand can show whether the thing behind it went with the object or stayed. The steps
// within a test build on one another, so their order matters.
class ControlObjectsTest : public UiTest {};

TEST_F(ControlObjectsTest, TheTreeObjectWrapsItsMessages) {
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_CHECKBOXES, Rect{0, 0, 200, 200},
                            CWnd::FromHandle(topLevel()), 9));
    const TreeItemHandle tools = tree.InsertItem(u"Tools");
    const TreeItemHandle mill = tree.InsertItem(u"Mill", 1, 2, tools);
    const TreeItemHandle drill = tree.InsertItem(u"Drill", tools);
    // TVI_FIRST puts First ahead of Tools although it is inserted last. The roots therefore run
    // First, Tools, and the children of Tools run Mill, Drill, which the sibling and parent checks
    // below rely on.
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

    // Mill is a child of Tools, so the branch is opened before Mill's row is measured and hit
    // further down.
    EXPECT_TRUE(tree.Expand(tools, TVE_EXPAND));
    EXPECT_EQ(tree.GetItemState(tools, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_TRUE(tree.SelectItem(drill));
    EXPECT_EQ(tree.GetSelectedItem(), drill);
    // The item's row is where a hit test finds it.
    Rect row;
    // With true the rectangle covers the label alone, so a point one pixel in from its corner must
    // hit the label and not just the row.
    ASSERT_TRUE(tree.GetItemRect(mill, row, true));
    uint32_t flags = 0;
    EXPECT_EQ(tree.HitTest(Point{row.left + 1, row.top + 1}, &flags), mill);
    EXPECT_NE(flags & TVHT_ONITEMLABEL, 0u);
    EXPECT_FALSE(tree.GetItemRect(nullptr, row, false));

    // Of the four items, Tools goes with Mill and Drill, which leaves First. The handle of Mill is
    // stale from here on, and asking for its text gives an empty string.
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
    // A negative column index is refused with -1 and adds nothing, so the two columns keep their
    // indices 0 and 1.
    EXPECT_EQ(list.InsertColumn(-1, u"bad"), -1);
    EXPECT_EQ(list.GetColumnWidth(0), 120);
    EXPECT_TRUE(list.SetColumnWidth(1, 80));
    EXPECT_EQ(list.GetColumnWidth(1), 80);

    EXPECT_EQ(list.InsertItem(0, u"b.nc"), 0);
    // Inserting at 0 pushes b.nc down to row 1. With c.nc appended the rows read a.nc, b.nc, c.nc,
    // the order the checks up to the sort count on.
    EXPECT_EQ(list.InsertItem(0, u"a.nc", 3), 0);
    EXPECT_EQ(list.InsertItem(9, u"c.nc"), 2);  // past the end: appended
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_TRUE(list.SetItemText(1, 1, u"12 kB"));
    EXPECT_EQ(list.GetItemText(1, 0), u"b.nc");
    EXPECT_EQ(list.GetItemText(1, 1), u"12 kB");
    EXPECT_EQ(list.GetItemText(-1, 0), u"");
    for (int32_t i = 0; i < 3; ++i) {
        // The data fall as the rows rise: 30, 29, 28. A comparison that sorts them upwards must
        // therefore reverse the rows.
        EXPECT_TRUE(list.SetItemData(i, static_cast<uintptr_t>(30 - i)));
    }
    EXPECT_EQ(list.GetItemData(2), 28u);

    EXPECT_TRUE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    // The search begins after the given row, so -1 takes in row 0 as well.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_TRUE(list.SetCheck(0));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_FALSE(list.GetCheck(1));

    std::u16string wanted = u"b.nc";
    ListFindInfo find;
    find.flags = LVFI_STRING;
    // The search record holds a bare pointer into wanted, so the string has to stay alive and
    // unchanged until FindItem returns.
    find.text = wanted.c_str();
    EXPECT_EQ(list.FindItem(find), 1);

    // Sorting by the items' data turns the order round.
    EXPECT_TRUE(list.SortItems(
        [](LParam a, LParam b, LParam) -> int32_t { return a < b ? -1 : (a > b ? 1 : 0); }, 0));
    // The callback compares the items' data and not their texts or rows. The data now run 28, 29,
    // 30, which brings c.nc from row 2 to row 0.
    EXPECT_EQ(list.GetItemText(0, 0), u"c.nc");

    Rect bounds;
    ASSERT_TRUE(list.GetItemRect(0, bounds, LVIR_BOUNDS));
    EXPECT_EQ(list.HitTest(Point{bounds.left + 2, bounds.top + 2}), 0);
    Rect cell;
    ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell));
    // The first column is 120 wide, so the second cell starts 120 to the right of the row's left
    // edge. Its width is the 80 set by SetColumnWidth.
    EXPECT_EQ(cell.left, bounds.left + 120);
    EXPECT_EQ(cell.right - cell.left, 80);

    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_FALSE(list.DeleteItem(-1));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ControlObjectsTest, AMenuObjectOwnsItsMenuUntilDetached) {
    CWnd* owner = CWnd::FromHandle(topLevel());
    MenuHandle kept = nullptr;
    {
        // The scope ends the lives of menu and other, while kept carries one handle out of it to
        // be tested afterwards.
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_FALSE(menu.CreateMenu());  // it holds one already
        EXPECT_TRUE(menu.AppendMenu(MF_STRING, 10, u"&Open"));
        EXPECT_TRUE(menu.AppendMenu(MF_STRING | MF_GRAYED, 11, u"&Save"));
        // By position 0 the new entry goes in front, so the ids run 9, 10, 11 although 9 was added
        // last.
        EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 9, u"&New"));
        EXPECT_EQ(menu.GetMenuItemCount(), 3);
        EXPECT_EQ(menu.GetMenuItemID(0), 9u);
        EXPECT_EQ(menu.GetMenuString(11, MF_BYCOMMAND), u"&Save");
        // The result is the state before the call, hence MF_UNCHECKED here. The new state has to
        // be read with GetMenuState. EnableMenuItem below answers in the same way, with the
        // MF_GRAYED that entry 11 was appended with.
        EXPECT_EQ(menu.CheckMenuItem(10, MF_CHECKED), MF_UNCHECKED);
        EXPECT_EQ(menu.GetMenuState(10, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
        EXPECT_EQ(menu.EnableMenuItem(11, MF_ENABLED), MF_GRAYED);
        InteractionScript script;
        // The scripted answer takes the place of a person's pick and has to be set before the menu
        // is tracked. With TPM_RETURNCMD the picked id is the result of the call; without an owner
        // window the result is 0.
        script.answer(11);
        EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, owner), 11);
        EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 0);
        CMenu other;
        ASSERT_TRUE(other.CreateMenu());
        // Detach hands the menu to the caller. The end of other must then leave it alone, and it
        // lives on until adopted destroys it.
        kept = other.Detach();
        EXPECT_FALSE(other.DestroyMenu());  // nothing held any more
    }
    EXPECT_TRUE(isMenu(kept));
    CMenu adopted;
    ASSERT_TRUE(adopted.Attach(kept));
    EXPECT_TRUE(adopted.DestroyMenu());
    EXPECT_FALSE(isMenu(kept));
    // The handle no longer names a menu, so Attach refuses it even though adopted is empty again.
    EXPECT_FALSE(adopted.Attach(kept));
}

TEST_F(ControlObjectsTest, ContextAndImageListObjectsDrawAndClearUp) {
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    const GdiObjectHandle bitmap = createCompatibleBitmap(memory.m_hDC, 4, 2);
    const GdiObjectHandle previous = memory.SelectObject(bitmap);
    memory.FillSolidRect({0, 0, 2, 2}, rgb(255, 0, 0));
    memory.FillSolidRect({2, 0, 4, 2}, rgb(0, 0, 255));
    // The white pixel is set after the red fill, which would otherwise cover it. White is the
    // colour the image list is told to leave out.
    memory.SetPixel({0, 0}, rgb(255, 255, 255));
    EXPECT_EQ(memory.GetPixel({3, 1}), rgb(0, 0, 255));
    TextMetrics metrics;
    ASSERT_TRUE(memory.GetTextMetrics(metrics));
    Size extent;
    ASSERT_TRUE(getTextExtentPoint32(memory.m_hDC, u"abc", extent));
    EXPECT_EQ(memory.GetTextExtent(u"abc"), extent);
    EXPECT_EQ(extent.cy, metrics.height);

    CImageList images;
    ASSERT_TRUE(images.Create(2, 2, ILC_COLOR32 | ILC_MASK, 0, 4));
    EXPECT_FALSE(images.Create(2, 2, ILC_COLOR32, 0, 4));
    // The bitmap is taken out of the context before the image list reads it, since a bitmap should
    // not be selected anywhere while it is being added.
    memory.SelectObject(previous);
    // The strip is 4 wide and an image 2 wide, so one call adds two images. The result is the
    // index of the first of them, 0.
    EXPECT_EQ(images.Add(bitmap, rgb(255, 255, 255)), 0);
    EXPECT_EQ(images.GetImageCount(), 2);

    // Drawn into a second context over a green bitmap: the white corner stays out.
    CDC target;
    ASSERT_TRUE(target.CreateCompatibleDC(&memory));
    const GdiObjectHandle canvas = createCompatibleBitmap(target.m_hDC, 4, 2);
    const GdiObjectHandle before = target.SelectObject(canvas);
    target.FillSolidRect({0, 0, 4, 2}, rgb(0, 255, 0));
    EXPECT_TRUE(images.Draw(target.m_hDC, 0, {0, 0}, ILD_TRANSPARENT));
    EXPECT_EQ(target.GetPixel({0, 0}), rgb(0, 255, 0));
    EXPECT_EQ(target.GetPixel({1, 1}), rgb(255, 0, 0));

    // The drag calls go in this order: begin, enter, move, leave, end. All but BeginDrag are
    // static and work on one shared drag state, so a drag not ended here would still be running
    // for whoever begins the next.
    EXPECT_TRUE(images.BeginDrag(1, {1, 1}));
    EXPECT_TRUE(CImageList::DragEnter(nullptr, {5, 6}));
    EXPECT_TRUE(CImageList::DragMove({7, 8}));
    EXPECT_EQ(getDragImageState().position, (Point{7, 8}));
    EXPECT_TRUE(CImageList::DragLeave(nullptr));
    CImageList::EndDrag();
    EXPECT_FALSE(getDragImageState().dragging);

    // The handle is copied first, so that it can still be tested once the object has given it up.
    const ImageListHandle list = images.m_hImageList;
    images.DeleteImageList();
    EXPECT_FALSE(isImageList(list));
    // The earlier bitmap goes back in before canvas is deleted, because a bitmap still selected
    // into a context cannot be deleted.
    target.SelectObject(before);
    deleteObject(canvas);
    deleteObject(bitmap);

    // An attached context is not the object's to delete; a window's goes back.
    const DeviceContextHandle raw = createCompatibleDC(nullptr);
    {
        CDC attached;
        ASSERT_TRUE(attached.Attach(raw));
    }
    EXPECT_TRUE(isDeviceContext(raw));
    deleteDC(raw);
    CWnd* window = CWnd::FromHandle(topLevel());
    // The window is made to need painting first. Otherwise needsPaint being false inside the scope
    // would not show that CPaintDC had dealt with it.
    invalidateRect(window->m_hWnd);
    DeviceContextHandle painted = nullptr;
    {
        CPaintDC paint(window);
        painted = paint.m_hDC;
        EXPECT_TRUE(isDeviceContext(painted));
        EXPECT_FALSE(needsPaint(window->m_hWnd));
    }
    EXPECT_FALSE(isDeviceContext(painted));
}

TEST_F(ControlObjectsTest, DrawingObjectsPaintAndGoWithTheirOwner) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 10, 10));
    EXPECT_FALSE(bitmap.CreateCompatibleBitmap(&dc, 4, 4));  // it holds one already
    const GdiObjectHandle previous = dc.SelectObject(&bitmap);
    dc.FillSolidRect({0, 0, 10, 10}, rgb(255, 255, 255));

    // A frame: the outer square less the inner one, filled with a brush.
    CRgn outer;
    CRgn inner;
    CRgn frame;
    ASSERT_TRUE(outer.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(inner.CreateRectRgn(3, 3, 7, 7));
    // CombineRgn writes into a region that exists already, so frame starts as an empty one.
    ASSERT_TRUE(frame.CreateRectRgn(0, 0, 0, 0));
    // A square with a hole cannot be a single rectangle, hence COMPLEXREGION. The bounding box
    // ignores the hole and is still the whole outer square.
    EXPECT_EQ(frame.CombineRgn(&outer, &inner, RGN_DIFF), COMPLEXREGION);
    EXPECT_TRUE(frame.PtInRegion({1, 1}));
    EXPECT_FALSE(frame.PtInRegion({5, 5}));
    Rect box;
    frame.GetRgnBox(box);
    EXPECT_EQ(box, (Rect{0, 0, 10, 10}));
    CBrush red;
    ASSERT_TRUE(red.CreateSolidBrush(rgb(255, 0, 0)));
    EXPECT_TRUE(dc.FillRgn(&frame, &red));
    // The point (1, 1) lies in the band three pixels wide around the hole and turns red. The point
    // (5, 5) lies in the hole, which spans 3 to 6 both ways, and keeps the white background.
    EXPECT_EQ(dc.GetPixel({1, 1}), rgb(255, 0, 0));
    EXPECT_EQ(dc.GetPixel({5, 5}), rgb(255, 255, 255));

    // A pen draws a line; the object can be read back.
    CPen blue;
    ASSERT_TRUE(blue.CreatePen(PS_SOLID, 1, rgb(0, 0, 255)));
    const GdiObjectHandle oldPen = dc.SelectObject(&blue);
    dc.MoveTo({0, 9});
    // A line leaves out its end point, so the check looks at the middle of the row and not at (9,
    // 9). The row was red from the frame, which makes the blue the pen's own.
    dc.LineTo({9, 9});
    EXPECT_EQ(dc.GetPixel({4, 9}), rgb(0, 0, 255));
    dc.SelectObject(oldPen);
    LogFont font;
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole cell.
    font.height = -13;
    CFont label;
    ASSERT_TRUE(label.CreateFontIndirect(font));
    BitmapRecord record;
    EXPECT_GT(bitmap.GetObject(static_cast<int>(sizeof record), &record), 0);
    EXPECT_EQ(record.width, 10);

    // Detached, an object outlives its owner; attached again, it goes with the new one.
    const GdiObjectHandle kept = inner.Detach();
    EXPECT_FALSE(inner.DeleteObject());
    EXPECT_EQ(getRgnBox(kept, box), SIMPLEREGION);
    {
        CRgn again;
        ASSERT_TRUE(again.Attach(kept));
        // Refused, as again already holds a region. The first one stays attached and goes when the
        // scope ends.
        EXPECT_FALSE(again.Attach(kept));
    }
    EXPECT_EQ(getRgnBox(kept, box), 0);
    // Locals are destroyed in reverse order, so bitmap goes before dc. It has to be out of the
    // context by then, or it could not be deleted.
    dc.SelectObject(previous);
}

}  // namespace

namespace {

TEST_F(ControlObjectsTest, TheStandardControlObjectsForwardTheirCalls) {
    CWnd* parent = CWnd::FromHandle(topLevel());
    CEdit edit;
    ASSERT_TRUE(edit.CreateEx(0, u"Edit", u"hello", WS_CHILD | WS_VISIBLE, {0, 0, 80, 20}, parent, 1));
    edit.SetSel(1, 3, true);
    // EM_GETSEL without pointers packs the start into the low word and the end into the high word,
    // here 1 and 3.
    const auto selection = static_cast<uintptr_t>(edit.SendMessage(EM_GETSEL));
    EXPECT_EQ(loWord(selection), 1);
    EXPECT_EQ(hiWord(selection), 3);

    CButton check;
    ASSERT_TRUE(
        check.CreateEx(0, u"Button", u"Keep", WS_CHILD | BS_AUTOCHECKBOX, {0, 30, 80, 50}, parent, 2));
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);

    CComboBox combo;
    ASSERT_TRUE(combo.CreateEx(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWNLIST, {0, 60, 80, 80}, parent, 3));
    EXPECT_EQ(combo.AddString(u"one"), 0);
    EXPECT_EQ(combo.AddString(u"two"), 1);
    EXPECT_EQ(combo.GetCount(), 2);
    combo.SetCurSel(1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.GetLBText(1), u"two");
    EXPECT_EQ(combo.GetLBText(5), u"");
    combo.SetDroppedWidth(120);
    EXPECT_EQ(combo.GetDroppedWidth(), 120);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);

    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.CreateEx(0, UPDOWN_CLASS, u"", WS_CHILD | UDS_AUTOBUDDY, {80, 0, 90, 20}, parent, 4));
    // Addresses are compared, so the buddy's handle must lead back to the very object that created
    // it. A window created between combo and spin would become the buddy instead.
    EXPECT_EQ(spin.GetBuddy(), &combo);  // the window before it
    spin.SetPos(5);
    EXPECT_EQ(spin.GetPos(), 5);

    CProgressCtrl progress;
    ASSERT_TRUE(progress.CreateEx(0, PROGRESS_CLASS, u"", WS_CHILD, {0, 90, 80, 100}, parent, 5));
    progress.SetPos(40);
    EXPECT_EQ(progress.GetPos(), 40);
}

}  // namespace
