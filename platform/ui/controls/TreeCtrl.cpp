/*
 * Gives a tree view window an object interface by turning calls into TVM_* messages for the window
 * the object is bound to. The object keeps no tree data of its own: item handles, texts and states
 * live in the view, so an answer is as current as the message that fetched it. The short calls
 * fill a TreeItem or TreeInsert and go through GetItem, SetItem or the general InsertItem, while
 * the navigation calls differ just in the relation code given to GetNextItem. Since messages are
 * sent synchronously, structures and text buffers on the stack are enough to carry arguments and
 * results.
 */
#include "platform/ui/controls/TreeCtrl.h"

#include <cstring>
#include <vector>

#include "platform/ui/core/Messages.h"

namespace platform::ui {

namespace {

LParam handleParam(TreeItemHandle item) { return reinterpret_cast<LParam>(item); }

}  // namespace

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

bool CTreeCtrl::Create(uint32_t style, const Rect& rect, CWnd* parent, int32_t id) {
    return CreateEx(0, WC_TREEVIEW, u"", style | WS_CHILD, rect, parent, id);
}

TreeItemHandle CTreeCtrl::InsertItem(const TreeInsert& insert) {
    return reinterpret_cast<TreeItemHandle>(
        SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LParam>(&insert)));
}

TreeItemHandle CTreeCtrl::InsertItem(std::u16string_view text, TreeItemHandle parent,
                                     TreeItemHandle insertAfter) {
    // A string_view need not end in a terminator, and the item structure wants a writable,
    // terminated pointer. The local copy supplies both and outlives the message, during which the
    // view takes its own copy.
    std::u16string copy(text);
    TreeInsert insert;
    insert.parent = parent;
    insert.insertAfter = insertAfter;
    insert.item.mask = TVIF_TEXT;
    insert.item.text = copy.data();
    return InsertItem(insert);
}

TreeItemHandle CTreeCtrl::InsertItem(std::u16string_view text, int32_t image, int32_t selectedImage,
                                     TreeItemHandle parent, TreeItemHandle insertAfter) {
    std::u16string copy(text);
    TreeInsert insert;
    insert.parent = parent;
    insert.insertAfter = insertAfter;
    // The view reads just the fields named in the mask, so both image bits are needed here or the
    // indices would be ignored.
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.text = copy.data();
    insert.item.image = image;
    insert.item.selectedImage = selectedImage;
    return InsertItem(insert);
}

bool CTreeCtrl::DeleteItem(TreeItemHandle item) {
    return SendMessage(TVM_DELETEITEM, 0, handleParam(item)) != 0;
}

// False for a tree that was already empty, because the view reports whether something was deleted.
bool CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }

// True when the item ends up as asked, including an expand of an item already open. Collapsing a
// closed item, or a refusal by the parent, gives false.
bool CTreeCtrl::Expand(TreeItemHandle item, WParam code) {
    return SendMessage(TVM_EXPAND, code, handleParam(item)) != 0;
}

TreeItemHandle CTreeCtrl::GetNextItem(TreeItemHandle item, WParam code) const {
    return reinterpret_cast<TreeItemHandle>(SendMessage(TVM_GETNEXTITEM, code, handleParam(item)));
}

TreeItemHandle CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
TreeItemHandle CTreeCtrl::GetChildItem(TreeItemHandle item) const { return GetNextItem(item, TVGN_CHILD); }
TreeItemHandle CTreeCtrl::GetNextSiblingItem(TreeItemHandle item) const {
    return GetNextItem(item, TVGN_NEXT);
}
TreeItemHandle CTreeCtrl::GetPrevSiblingItem(TreeItemHandle item) const {
    return GetNextItem(item, TVGN_PREVIOUS);
}
TreeItemHandle CTreeCtrl::GetParentItem(TreeItemHandle item) const { return GetNextItem(item, TVGN_PARENT); }
TreeItemHandle CTreeCtrl::GetNextVisibleItem(TreeItemHandle item) const {
    return GetNextItem(item, TVGN_NEXTVISIBLE);
}
TreeItemHandle CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
TreeItemHandle CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
TreeItemHandle CTreeCtrl::GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }

// A child count set by the program wins over the real children, so an item can report children
// before they are inserted. An item not in the tree has none.
bool CTreeCtrl::ItemHasChildren(TreeItemHandle item) const {
    TreeItem info;
    info.mask = TVIF_CHILDREN | TVIF_HANDLE;
    info.item = item;
    return GetItem(info) && info.children != 0;
}

uint32_t CTreeCtrl::GetCount() const { return static_cast<uint32_t>(SendMessage(TVM_GETCOUNT)); }
uint32_t CTreeCtrl::GetVisibleCount() const {
    return static_cast<uint32_t>(SendMessage(TVM_GETVISIBLECOUNT));
}

// The code picks what is set: the selection, the drop highlight or the first row shown. Other
// codes give false.
bool CTreeCtrl::Select(TreeItemHandle item, WParam code) {
    return SendMessage(TVM_SELECTITEM, code, handleParam(item)) != 0;
}
bool CTreeCtrl::SelectItem(TreeItemHandle item) { return Select(item, TVGN_CARET); }
bool CTreeCtrl::SelectDropTarget(TreeItemHandle item) { return Select(item, TVGN_DROPHILITE); }

bool CTreeCtrl::GetItem(TreeItem& item) const {
    return SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LParam>(&item)) != 0;
}

bool CTreeCtrl::SetItem(const TreeItem& item) {
    return SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LParam>(&item)) != 0;
}

std::u16string CTreeCtrl::GetItemText(TreeItemHandle item) const {
    // Room for 1023 characters and the terminator; the view cuts a longer text to fit.
    std::vector<char16_t> buffer(1024, u'\0');
    TreeItem info;
    info.mask = TVIF_TEXT | TVIF_HANDLE;
    info.item = item;
    info.text = buffer.data();
    info.textMax = static_cast<int32_t>(buffer.size());
    return GetItem(info) ? std::u16string(buffer.data()) : std::u16string();
}

bool CTreeCtrl::SetItemText(TreeItemHandle item, std::u16string_view text) {
    std::u16string copy(text);
    TreeItem info;
    info.mask = TVIF_TEXT | TVIF_HANDLE;
    info.item = item;
    info.text = copy.data();
    return SetItem(info);
}

// A result of 0 can mean either stored data of 0 or an item that is not in the tree.
uintptr_t CTreeCtrl::GetItemData(TreeItemHandle item) const {
    TreeItem info;
    info.mask = TVIF_PARAM | TVIF_HANDLE;
    info.item = item;
    return GetItem(info) ? static_cast<uintptr_t>(info.param) : 0;
}

bool CTreeCtrl::SetItemData(TreeItemHandle item, uintptr_t data) {
    TreeItem info;
    info.mask = TVIF_PARAM | TVIF_HANDLE;
    info.item = item;
    info.param = static_cast<LParam>(data);
    return SetItem(info);
}

uint32_t CTreeCtrl::GetItemState(TreeItemHandle item, uint32_t stateMask) const {
    return static_cast<uint32_t>(
        SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WParam>(item), static_cast<LParam>(stateMask)));
}

// Bits outside stateMask keep their value. With a mask covering just the expanded bit, for
// instance, the check box and the selection stay as they were.
bool CTreeCtrl::SetItemState(TreeItemHandle item, uint32_t state, uint32_t stateMask) {
    TreeItem info;
    info.mask = TVIF_STATE | TVIF_HANDLE;
    info.item = item;
    info.state = state;
    info.stateMask = stateMask;
    return SetItem(info);
}

// Both outputs keep their old values when the item is not in the tree.
bool CTreeCtrl::GetItemImage(TreeItemHandle item, int32_t& image, int32_t& selectedImage) const {
    TreeItem info;
    info.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    info.item = item;
    if (!GetItem(info)) {
        return false;
    }
    image = info.image;
    selectedImage = info.selectedImage;
    return true;
}

bool CTreeCtrl::SetItemImage(TreeItemHandle item, int32_t image, int32_t selectedImage) {
    TreeItem info;
    info.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    info.item = item;
    info.image = image;
    info.selectedImage = selectedImage;
    return SetItem(info);
}

bool CTreeCtrl::GetCheck(TreeItemHandle item) const {
    // State image 2 is the checked box. Index 1, and also index 0 for an item without a state
    // image, read as unchecked.
    return stateImageIndex(GetItemState(item, TVIS_STATEIMAGEMASK)) == 2;
}

bool CTreeCtrl::SetCheck(TreeItemHandle item, bool check) {
    // The mask limits the change to the state image bits, so checking an item doesn't disturb its
    // selection or expansion.
    return SetItemState(item, indexToStateImageMask(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

TreeItemHandle CTreeCtrl::HitTest(Point point, uint32_t* flags) const {
    TreeHitTest test;
    test.point = point;
    const TreeItemHandle item = HitTest(test);
    if (flags != nullptr) {
        *flags = test.flags;
    }
    return item;
}

TreeItemHandle CTreeCtrl::HitTest(TreeHitTest& test) const {
    return reinterpret_cast<TreeItemHandle>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LParam>(&test)));
}

// With textOnly the label's rectangle is returned, otherwise the full row across the client area.
// False when the item is unknown or hidden under a collapsed branch.
bool CTreeCtrl::GetItemRect(TreeItemHandle item, Rect& rect, bool textOnly) const {
    // The item goes in at the start of the rectangle.
    static_assert(sizeof(Rect) >= sizeof(TreeItemHandle));
    // This overwrites the caller's rectangle before the message goes out, so after a false result
    // it doesn't hold its former values.
    std::memcpy(static_cast<void*>(&rect), &item, sizeof item);
    return SendMessage(TVM_GETITEMRECT, textOnly ? 1 : 0, reinterpret_cast<LParam>(&rect)) != 0;
}

bool CTreeCtrl::EnsureVisible(TreeItemHandle item) {
    return SendMessage(TVM_ENSUREVISIBLE, 0, handleParam(item)) != 0;
}

// A null handle is sorted out before FromHandle, so a refused edit comes back as a plain null
// pointer.
CWnd* CTreeCtrl::EditLabel(TreeItemHandle item) {
    const auto edit = reinterpret_cast<WindowHandle>(SendMessage(TVM_EDITLABELW, 0, handleParam(item)));
    return edit != nullptr ? CWnd::FromHandle(edit) : nullptr;
}

CWnd* CTreeCtrl::GetEditControl() const {
    const auto edit = reinterpret_cast<WindowHandle>(SendMessage(TVM_GETEDITCONTROL));
    return edit != nullptr ? CWnd::FromHandle(edit) : nullptr;
}

// With cancel the typed text is dropped; otherwise the parent decides whether it is kept. False
// when no edit is open.
bool CTreeCtrl::EndEditLabelNow(bool cancel) { return SendMessage(TVM_ENDEDITLABELNOW, cancel ? 1 : 0) != 0; }

// The previous list goes back to the caller, who has to keep or destroy it.
ImageListHandle CTreeCtrl::SetImageList(ImageListHandle list, WParam which) {
    return reinterpret_cast<ImageListHandle>(
        SendMessage(TVM_SETIMAGELIST, which, reinterpret_cast<LParam>(list)));
}

ImageListHandle CTreeCtrl::GetImageList(WParam which) const {
    return reinterpret_cast<ImageListHandle>(SendMessage(TVM_GETIMAGELIST, which));
}

bool CTreeCtrl::SetInsertMark(TreeItemHandle item, bool after) {
    return SendMessage(TVM_SETINSERTMARK, after ? 1 : 0, handleParam(item)) != 0;
}

int32_t CTreeCtrl::GetItemHeight() const { return static_cast<int32_t>(SendMessage(TVM_GETITEMHEIGHT)); }

int32_t CTreeCtrl::SetItemHeight(int32_t height) {
    // The widening through intptr_t keeps the sign, so -1 arrives as -1, which the view takes as a
    // request for its default height. The result is the height used before.
    return static_cast<int32_t>(
        SendMessage(TVM_SETITEMHEIGHT, static_cast<WParam>(static_cast<intptr_t>(height))));
}

uint32_t CTreeCtrl::GetIndent() const { return static_cast<uint32_t>(SendMessage(TVM_GETINDENT)); }

void CTreeCtrl::SetIndent(uint32_t indent) { SendMessage(TVM_SETINDENT, indent); }

}  // namespace platform::ui
