#pragma once
// The toolkit's tree control: branch-wide expand and collapse, deletion that
// keeps a selection, moving a subtree, and label edits that keep Enter,
// Escape and Delete from the dialog.

#include "platform/ui/controls/TreeCtrl.h"

namespace mfcutil::widgets {

class TreeWidget : public platform::ui::CTreeCtrl {
    DECLARE_DYNAMIC(TreeWidget)

public:
    bool PreTranslateMessage(platform::ui::Message& message) override;

    // Deletes the item; when it was selected, the next visible item (else the
    // previous one) becomes the caret.
    bool deleteItemSelectNeighbour(platform::ui::TreeItemHandle item);
    void collapseBranch(platform::ui::TreeItemHandle item);
    void collapseAll();
    // TVI_ROOT expands the whole tree.
    void expandBranch(platform::ui::TreeItemHandle item);
    void expandAll();
    // A copy of the item with its subtree under `newParent` after `insertAfter`;
    // the source goes (its data cleared first, so a deletion handler does not
    // release what the copy now carries). Null for a null item or parent.
    platform::ui::TreeItemHandle moveItem(platform::ui::TreeItemHandle item,
                                          platform::ui::TreeItemHandle newParent,
                                          platform::ui::TreeItemHandle insertAfter);
};

// Holds a window's drawing off (WM_SETREDRAW) for its lifetime.
class CHoldRedraw {
public:
    explicit CHoldRedraw(platform::ui::WindowHandle window);
    virtual ~CHoldRedraw();
    CHoldRedraw(const CHoldRedraw&) = delete;
    CHoldRedraw& operator=(const CHoldRedraw&) = delete;

private:
    platform::ui::WindowHandle window_;
};

}  // namespace mfcutil::widgets
