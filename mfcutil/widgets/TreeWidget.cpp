/*
 * Extends the tree control with operations on whole branches, built by recursion over first child
 * and next sibling. expandAll and collapseAll start that recursion at the top of the tree.
 * moveItem copies an item, moves its children under the copy one at a time, then removes the
 * source through deleteItemSelectNeighbour. CHoldRedraw stands apart and can be put around such
 * bulk changes to keep the window from redrawing at each step.
 */
#include "mfcutil/widgets/TreeWidget.h"

#include <string>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

using platform::ui::CTreeCtrl;
IMPLEMENT_DYNAMIC(TreeWidget, CTreeCtrl)

bool TreeWidget::PreTranslateMessage(ui::Message& message) {
    if (message.message == ui::WM_KEYDOWN && GetEditControl() != nullptr &&
        (message.wParam == ui::VK_RETURN || message.wParam == ui::VK_ESCAPE ||
         message.wParam == ui::VK_DELETE)) {
        // The key goes straight to the label's edit control, and answering true ends its handling
        // before a dialog could take Enter or Escape as its own button.
        ui::translateMessage(message);
        ui::dispatchMessage(message);
        return true;
    }
    return ui::CWnd::PreTranslateMessage(message);
}

bool TreeWidget::deleteItemSelectNeighbour(ui::TreeItemHandle item) {
    const bool selected = (GetItemState(item, ui::TVIS_SELECTED) & ui::TVIS_SELECTED) != 0;
    // The neighbour has to be found before DeleteItem, because afterwards the item's handle can no
    // longer be asked for one.
    ui::TreeItemHandle neighbour = GetNextItem(item, ui::TVGN_NEXTVISIBLE);
    if (neighbour == nullptr) {
        neighbour = GetNextItem(item, ui::TVGN_PREVIOUSVISIBLE);
    }
    const bool deleted = DeleteItem(item);
    if (deleted && selected && neighbour != nullptr) {
        Select(neighbour, ui::TVGN_CARET);
    }
    return deleted;
}

// The test for children ends the recursion at leaves. Inner branches are collapsed too, so opening
// the item again shows just its direct children.
void TreeWidget::collapseBranch(ui::TreeItemHandle item) {
    if (!ItemHasChildren(item)) {
        return;
    }
    Expand(item, ui::TVE_COLLAPSE);
    for (ui::TreeItemHandle child = GetChildItem(item); child != nullptr; child = GetNextSiblingItem(child)) {
        collapseBranch(child);
    }
}

void TreeWidget::collapseAll() {
    for (ui::TreeItemHandle root = GetRootItem(); root != nullptr; root = GetNextSiblingItem(root)) {
        collapseBranch(root);
    }
}

void TreeWidget::expandBranch(ui::TreeItemHandle item) {
    // TVI_ROOT is a marker and no real item, so it is neither asked for children nor expanded; its
    // children start at GetRootItem.
    if (item != ui::TVI_ROOT && !ItemHasChildren(item)) {
        return;
    }
    if (item != ui::TVI_ROOT) {
        Expand(item, ui::TVE_EXPAND);
    }
    ui::TreeItemHandle child = item == ui::TVI_ROOT ? GetRootItem() : GetChildItem(item);
    for (; child != nullptr; child = GetNextSiblingItem(child)) {
        expandBranch(child);
    }
}

void TreeWidget::expandAll() { expandBranch(ui::TVI_ROOT); }

ui::TreeItemHandle TreeWidget::moveItem(ui::TreeItemHandle item, ui::TreeItemHandle newParent,
                                        ui::TreeItemHandle insertAfter) {
    if (item == nullptr || newParent == nullptr) {
        return nullptr;
    }
    // The local copy must live until InsertItem, since the insert record only points at its
    // characters.
    std::u16string text = GetItemText(item);
    ui::TreeItem read;
    read.mask = ui::TVIF_HANDLE | ui::TVIF_IMAGE | ui::TVIF_SELECTEDIMAGE | ui::TVIF_PARAM | ui::TVIF_STATE;
    read.item = item;
    read.stateMask = ~0u;
    if (!GetItem(read)) {
        return nullptr;
    }
    ui::TreeInsert insert;
    insert.parent = newParent;
    insert.insertAfter = insertAfter;
    insert.item.mask =
        ui::TVIF_TEXT | ui::TVIF_IMAGE | ui::TVIF_SELECTEDIMAGE | ui::TVIF_PARAM | ui::TVIF_STATE;
    insert.item.text = text.data();
    insert.item.image = read.image;
    insert.item.selectedImage = read.selectedImage;
    insert.item.param = read.param;
    // Selection and drop highlight stay behind; other state bits, such as expanded or bold, travel
    // with the copy.
    insert.item.stateMask = ~(ui::TVIS_SELECTED | ui::TVIS_DROPHILITED);
    insert.item.state = read.state & insert.item.stateMask;
    const ui::TreeItemHandle copy = InsertItem(insert);
    if (copy == nullptr) {
        return nullptr;
    }
    // Each move deletes the child it moved, so the first child is always the next one.
    while (ui::TreeItemHandle child = GetChildItem(item)) {
        // TVI_LAST keeps the children in their old order. A child that fails to move would be
        // returned by GetChildItem again and again, so the loop has to stop here.
        if (moveItem(child, copy, ui::TVI_LAST) == nullptr) {
            break;
        }
    }
    SetItemData(item, 0);
    deleteItemSelectNeighbour(item);
    return copy;
}

CHoldRedraw::CHoldRedraw(ui::WindowHandle window) : window_(window) {
    if (window_ != nullptr) {
        ui::sendMessage(window_, ui::WM_SETREDRAW, 0, 0);
    }
}

// WM_SETREDRAW does not count its callers: when an inner holder for the same window ends, drawing
// is on again even if an outer one still lives.
CHoldRedraw::~CHoldRedraw() {
    if (window_ != nullptr) {
        ui::sendMessage(window_, ui::WM_SETREDRAW, 1, 0);
    }
}

}  // namespace mfcutil::widgets
