/*
 * Turns typed calls into list view messages to the control's window, directly or through helper
 * functions that take its handle. No item, column or colour is stored here: the control holds
 * them, and the getters ask it anew. Structures and text copies live on the stack, which works
 * because SendMessage returns only when the message has been handled. Many calls turn away a
 * negative index themselves, since a cast to the unsigned WParam would make it a huge number.
 */
#include "platform/ui/controls/ListCtrl.h"

#include <vector>

#include "platform/ui/core/Messages.h"

namespace platform::ui {

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

bool CListCtrl::Create(uint32_t style, const Rect& rect, CWnd* parent, int32_t id) {
    // WS_CHILD is added whatever style the caller gives, so it can't be left out by mistake.
    return CreateEx(0, WC_LISTVIEW, u"", style | WS_CHILD, rect, parent, id);
}

// Returns the index the item really got, which in a sorted list can differ from the one asked for,
// or -1 on failure.
int32_t CListCtrl::InsertItem(const ListItem& item) {
    return static_cast<int32_t>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LParam>(&item)));
}

int32_t CListCtrl::InsertItem(int32_t index, std::u16string_view text) {
    // A string_view need not end in a null and is read-only, while the item needs a terminated,
    // writable pointer. The copy must outlive the send.
    std::u16string copy(text);
    ListItem item;
    item.mask = LVIF_TEXT;
    item.item = index;
    item.text = copy.data();
    return InsertItem(item);
}

int32_t CListCtrl::InsertItem(int32_t index, std::u16string_view text, int32_t image) {
    std::u16string copy(text);
    ListItem item;
    // The control reads only the fields named in the mask; without LVIF_IMAGE the image index
    // would be ignored.
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.item = index;
    item.text = copy.data();
    item.image = image;
    return InsertItem(item);
}

int32_t CListCtrl::InsertColumn(int32_t index, std::u16string_view heading, int32_t format, int32_t width,
                                int32_t subItem) {
    std::u16string copy(heading);
    ListColumn column;
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.format = format;
    column.text = copy.data();
    // -1 stands for "not given", here and for subItem below: the mask bit stays clear and the
    // control uses its own default.
    if (width != -1) {
        column.mask |= LVCF_WIDTH;
        column.width = width;
    }
    if (subItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.subItem = subItem;
    }
    // A negative index gives -1, the same answer as a failed insert.
    return index < 0 ? -1
                     : static_cast<int32_t>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WParam>(index),
                                                        reinterpret_cast<LParam>(&column)));
}

bool CListCtrl::DeleteItem(int32_t index) {
    return index >= 0 && SendMessage(LVM_DELETEITEM, static_cast<WParam>(index)) != 0;
}

bool CListCtrl::DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS) != 0; }

bool CListCtrl::DeleteColumn(int32_t column) {
    return column >= 0 && SendMessage(LVM_DELETECOLUMN, static_cast<WParam>(column)) != 0;
}

int32_t CListCtrl::GetItemCount() const { return static_cast<int32_t>(SendMessage(LVM_GETITEMCOUNT)); }

bool CListCtrl::GetItem(ListItem& item) const {
    return SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LParam>(&item)) != 0;
}

bool CListCtrl::SetItem(const ListItem& item) {
    return SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LParam>(&item)) != 0;
}

std::u16string CListCtrl::GetItemText(int32_t index, int32_t subItem) const {
    // A negative index gives an empty string, which looks the same as an item without text.
    return index < 0 ? std::u16string() : getListItemText(m_hWnd, index, subItem);
}

bool CListCtrl::SetItemText(int32_t index, int32_t subItem, std::u16string_view text) {
    return index >= 0 && setListItemText(m_hWnd, index, subItem, text);
}

uintptr_t CListCtrl::GetItemData(int32_t index) const {
    ListItem item;
    item.mask = LVIF_PARAM;
    item.item = index;
    // 0 means either that the item couldn't be read or that its data is 0.
    return GetItem(item) ? static_cast<uintptr_t>(item.param) : 0;
}

bool CListCtrl::SetItemData(int32_t index, uintptr_t data) {
    ListItem item;
    // Only the data is named in the mask, so the item's text, image and state stay as they are.
    item.mask = LVIF_PARAM;
    item.item = index;
    item.param = static_cast<LParam>(data);
    return SetItem(item);
}

// Returns just the state bits asked for in the mask, and 0 for a negative index.
uint32_t CListCtrl::GetItemState(int32_t index, uint32_t mask) const {
    return index < 0 ? 0
                     : static_cast<uint32_t>(SendMessage(LVM_GETITEMSTATE, static_cast<WParam>(index),
                                                         static_cast<LParam>(mask)));
}

bool CListCtrl::SetItemState(int32_t index, uint32_t state, uint32_t mask) {
    return setListItemState(m_hWnd, index, state, mask);
}

bool CListCtrl::GetCheck(int32_t index) const {
    // Bits 12 to 15 hold the number of the state image: 1 is an empty box and 2 a ticked one. So
    // 0x2000 >> 12 = 2 is checked, while 0x1000 gives 1 and an item without a box gives 0, both
    // false.
    return (GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool CListCtrl::SetCheck(int32_t index, bool check) {
    // Writes 0x2000 for checked or 0x1000 for unchecked; the mask leaves selection and focus bits
    // alone.
    return SetItemState(index, (check ? 2u : 1u) << 12, LVIS_STATEIMAGEMASK);
}

int32_t CListCtrl::GetNextItem(int32_t start, uint32_t flags) const {
    // The search begins after `start`, and -1 means from the top. Going through intptr_t keeps -1
    // as -1 at the full width of WParam. FindItem does the same.
    return static_cast<int32_t>(SendMessage(
        LVM_GETNEXTITEM, static_cast<WParam>(static_cast<intptr_t>(start)), static_cast<LParam>(flags)));
}

uint32_t CListCtrl::GetSelectedCount() const {
    return static_cast<uint32_t>(SendMessage(LVM_GETSELECTEDCOUNT));
}

int32_t CListCtrl::GetSelectionMark() const {
    return static_cast<int32_t>(SendMessage(LVM_GETSELECTIONMARK));
}

int32_t CListCtrl::SetSelectionMark(int32_t index) {
    return static_cast<int32_t>(SendMessage(LVM_SETSELECTIONMARK, 0, static_cast<LParam>(index)));
}

int32_t CListCtrl::FindItem(const ListFindInfo& info, int32_t start) const {
    return static_cast<int32_t>(SendMessage(LVM_FINDITEMW, static_cast<WParam>(static_cast<intptr_t>(start)),
                                            reinterpret_cast<LParam>(&info)));
}

uint32_t CListCtrl::SetExtendedStyle(uint32_t styles) {
    // The zero WParam means no mask, so the new styles replace the whole set. To add one style,
    // combine it with GetExtendedStyle first. The old styles are returned.
    return static_cast<uint32_t>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LParam>(styles)));
}

uint32_t CListCtrl::GetExtendedStyle() const {
    return static_cast<uint32_t>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
}

int32_t CListCtrl::GetColumnWidth(int32_t column) const {
    return column < 0 ? 0
                      : static_cast<int32_t>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WParam>(column)));
}

bool CListCtrl::SetColumnWidth(int32_t column, int32_t width) {
    return column >= 0 &&
           SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WParam>(column), static_cast<LParam>(width)) != 0;
}

bool CListCtrl::GetColumn(int32_t column, ListColumn& info) const {
    // The caller sets the mask in `info` beforehand to say which fields it wants; for text it must
    // also supply a buffer and its size.
    return column >= 0 &&
           SendMessage(LVM_GETCOLUMNW, static_cast<WParam>(column), reinterpret_cast<LParam>(&info)) != 0;
}

bool CListCtrl::SetColumn(int32_t column, const ListColumn& info) {
    return column >= 0 &&
           SendMessage(LVM_SETCOLUMNW, static_cast<WParam>(column), reinterpret_cast<LParam>(&info)) != 0;
}

int32_t CListCtrl::HitTest(Point point, uint32_t* flags) const {
    // The flags say where the point fell even when the index is -1; a caller that only needs the
    // index passes null.
    ListHitTest test;
    test.point = point;
    const int32_t index = HitTest(test);
    if (flags != nullptr) {
        *flags = test.flags;
    }
    return index;
}

int32_t CListCtrl::HitTest(ListHitTest& test) const {
    return static_cast<int32_t>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LParam>(&test)));
}

// Also fills in the column that was hit, which HitTest doesn't report.
int32_t CListCtrl::SubItemHitTest(ListHitTest& test) const {
    return static_cast<int32_t>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LParam>(&test)));
}

bool CListCtrl::GetItemRect(int32_t index, Rect& rect, int32_t part) const {
    return index >= 0 && getListItemRect(m_hWnd, index, part, rect);
}

bool CListCtrl::GetSubItemRect(int32_t index, int32_t subItem, int32_t part, Rect& rect) const {
    if (index < 0) {
        return false;
    }
    // The column goes in as the top, the part as the left.
    rect = Rect{part, subItem, 0, 0};
    // `rect` carries both the request and the answer, so the caller's old values are gone even
    // when the call fails.
    return SendMessage(LVM_GETSUBITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&rect)) != 0;
}

bool CListCtrl::EnsureVisible(int32_t index, bool partialOk) {
    return index >= 0 && SendMessage(LVM_ENSUREVISIBLE, static_cast<WParam>(index), partialOk ? 1 : 0) != 0;
}

int32_t CListCtrl::GetTopIndex() const { return static_cast<int32_t>(SendMessage(LVM_GETTOPINDEX)); }

int32_t CListCtrl::GetCountPerPage() const { return static_cast<int32_t>(SendMessage(LVM_GETCOUNTPERPAGE)); }

bool CListCtrl::SortItems(ListCompare compare, uintptr_t data) {
    // The comparison function receives the data of two items, not their indexes, with `data` as
    // its third argument, so the items' data must be enough to order them.
    return SendMessage(LVM_SORTITEMS, static_cast<WParam>(data), reinterpret_cast<LParam>(compare)) != 0;
}

ImageListHandle CListCtrl::SetImageList(ImageListHandle list, WParam which) {
    // `which` picks the large, small or state images. The list used until now is returned, so the
    // caller can destroy it or put it back.
    return reinterpret_cast<ImageListHandle>(
        SendMessage(LVM_SETIMAGELIST, which, reinterpret_cast<LParam>(list)));
}

ImageListHandle CListCtrl::GetImageList(WParam which) const {
    return reinterpret_cast<ImageListHandle>(SendMessage(LVM_GETIMAGELIST, which));
}

uint32_t CListCtrl::GetBkColor() const { return static_cast<uint32_t>(SendMessage(LVM_GETBKCOLOR)); }
bool CListCtrl::SetBkColor(uint32_t color) {
    return SendMessage(LVM_SETBKCOLOR, 0, static_cast<LParam>(color)) != 0;
}
uint32_t CListCtrl::GetTextColor() const { return static_cast<uint32_t>(SendMessage(LVM_GETTEXTCOLOR)); }
bool CListCtrl::SetTextColor(uint32_t color) {
    return SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LParam>(color)) != 0;
}
uint32_t CListCtrl::GetTextBkColor() const { return static_cast<uint32_t>(SendMessage(LVM_GETTEXTBKCOLOR)); }
// Colours the ground behind the text only; SetBkColor colours the rest of the control.
bool CListCtrl::SetTextBkColor(uint32_t color) {
    return SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LParam>(color)) != 0;
}

}  // namespace platform::ui
