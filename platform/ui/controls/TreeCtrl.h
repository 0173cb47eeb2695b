#pragma once
// CTreeCtrl: a window object over the tree view (TreeView.h), made with
// Create or bound to a template's control by subclassing. Items are the
// view's handles; the calls are its messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Wnd.h"

namespace platform::ui {

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)

public:
    CTreeCtrl() = default;

    using CWnd::Create;
    bool Create(uint32_t style, const Rect& rect, CWnd* parent, int32_t id);

    // The new item, or null.
    TreeItemHandle InsertItem(const TreeInsert& insert);
    TreeItemHandle InsertItem(std::u16string_view text, TreeItemHandle parent = TVI_ROOT,
                              TreeItemHandle insertAfter = TVI_LAST);
    TreeItemHandle InsertItem(std::u16string_view text, int32_t image, int32_t selectedImage,
                              TreeItemHandle parent = TVI_ROOT, TreeItemHandle insertAfter = TVI_LAST);
    // Deletes the item with its children (TVI_ROOT: every item).
    bool DeleteItem(TreeItemHandle item);
    bool DeleteAllItems();
    bool Expand(TreeItemHandle item, WParam code);

    TreeItemHandle GetNextItem(TreeItemHandle item, WParam code) const;
    TreeItemHandle GetRootItem() const;
    TreeItemHandle GetChildItem(TreeItemHandle item) const;
    TreeItemHandle GetNextSiblingItem(TreeItemHandle item) const;
    TreeItemHandle GetPrevSiblingItem(TreeItemHandle item) const;
    TreeItemHandle GetParentItem(TreeItemHandle item) const;
    TreeItemHandle GetNextVisibleItem(TreeItemHandle item) const;
    TreeItemHandle GetFirstVisibleItem() const;
    TreeItemHandle GetSelectedItem() const;
    TreeItemHandle GetDropHilightItem() const;
    bool ItemHasChildren(TreeItemHandle item) const;
    uint32_t GetCount() const;
    uint32_t GetVisibleCount() const;

    // Selecting tells the parent (TVN_SELCHANGING / TVN_SELCHANGED); null selects nothing.
    bool SelectItem(TreeItemHandle item);
    bool SelectDropTarget(TreeItemHandle item);
    bool Select(TreeItemHandle item, WParam code);

    bool GetItem(TreeItem& item) const;
    bool SetItem(const TreeItem& item);
    // Empty for an item that is not in the tree.
    std::u16string GetItemText(TreeItemHandle item) const;
    bool SetItemText(TreeItemHandle item, std::u16string_view text);
    uintptr_t GetItemData(TreeItemHandle item) const;
    bool SetItemData(TreeItemHandle item, uintptr_t data);
    uint32_t GetItemState(TreeItemHandle item, uint32_t stateMask) const;
    bool SetItemState(TreeItemHandle item, uint32_t state, uint32_t stateMask);
    bool GetItemImage(TreeItemHandle item, int32_t& image, int32_t& selectedImage) const;
    bool SetItemImage(TreeItemHandle item, int32_t image, int32_t selectedImage);
    // With check boxes: the state image 2 is checked, 1 unchecked.
    bool GetCheck(TreeItemHandle item) const;
    bool SetCheck(TreeItemHandle item, bool check = true);

    // The item under a client point, or null; `flags` gets the TVHT_* part.
    TreeItemHandle HitTest(Point point, uint32_t* flags = nullptr) const;
    TreeItemHandle HitTest(TreeHitTest& test) const;
    bool GetItemRect(TreeItemHandle item, Rect& rect, bool textOnly) const;
    bool EnsureVisible(TreeItemHandle item);

    // The label's edit control, or null when the parent refused the edit.
    CWnd* EditLabel(TreeItemHandle item);
    CWnd* GetEditControl() const;
    bool EndEditLabelNow(bool cancel);

    // The list used before, or null.
    ImageListHandle SetImageList(ImageListHandle list, WParam which);
    ImageListHandle GetImageList(WParam which) const;
    bool SetInsertMark(TreeItemHandle item, bool after = true);
    int32_t GetItemHeight() const;
    int32_t SetItemHeight(int32_t height);
    uint32_t GetIndent() const;
    void SetIndent(uint32_t indent);
};

}  // namespace platform::ui
