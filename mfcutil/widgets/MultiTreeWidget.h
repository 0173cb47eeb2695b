#pragma once
// A tree with a selection model of its own: any number of selected items,
// Ctrl and Shift rules with an anchor, rubber-band selection, keyboard
// navigation, per-item colours and fonts through custom draw, selection
// notifications sent to the parent as the tree would (with isNotifying() set
// while they go), and drag and drop of one item with its subtree.
//
// Queries see visible items only: a selected item inside a collapsed branch
// is not reported (collapsing deselects the branch anyway).

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "mfcutil/widgets/TreeWidget.h"
#include "platform/ui/core/Input.h"

namespace platform::ui {
class CImageList;
}

namespace mfcutil::widgets {

struct TreeItemState {
    platform::ui::TreeItemHandle item = nullptr;
    bool selected = false;
    uint32_t textColour = 0xFFFFFFFF;              // -1: the tree's
    uint32_t backgroundColour = 0xFFFFFFFF;        // -1: the tree's
    platform::ui::GdiObjectHandle font = nullptr;  // null: the tree's; not owned
};

class MultiTreeWidget : public TreeWidget {
    DECLARE_DYNAMIC(MultiTreeWidget)

public:
    static constexpr uint32_t kNoColour = 0xFFFFFFFF;
    static constexpr uintptr_t kBandTimer = 1;
    static constexpr uintptr_t kScrollTimer = 2;
    static constexpr uintptr_t kExpandTimer = 3;
    static constexpr uintptr_t kEditTimer = 4;

    MultiTreeWidget();
    ~MultiTreeWidget() override;

    // A handler's failure goes here (with the catching place) instead of
    // escaping into the message loop; called inside the catch block.
    static void setFailureReporter(std::function<void(const char* where)> reporter);

    bool PreTranslateMessage(platform::ui::Message& message) override;

    platform::ui::TreeItemHandle getFirstSelectedItem() const;
    platform::ui::TreeItemHandle getNextSelectedItem(platform::ui::TreeItemHandle item) const;
    uint32_t getSelectedCount() const;
    // In display order.
    void getSelectedItems(std::vector<platform::ui::TreeItemHandle>& items) const;
    platform::ui::TreeItemHandle getCaretItem() const;
    bool isSelected(platform::ui::TreeItemHandle item) const;
    uint32_t getItemState(platform::ui::TreeItemHandle item, uint32_t mask) const;
    TreeItemState* findItemState(platform::ui::TreeItemHandle item);
    bool isMultiSelect() const { return multiSelect_; }
    bool isNotifying() const { return notifying_; }
    platform::ui::CWnd* editLabel(platform::ui::TreeItemHandle item);
    platform::ui::TreeItemHandle getLastVisibleItem() const;

    // The one place where selection and focus change.
    uint32_t setItemState(platform::ui::TreeItemHandle item, uint32_t state, uint32_t mask);
    void selectAll(bool select);
    void selectAllExcept(bool select, platform::ui::TreeItemHandle except);
    void selectSingle(platform::ui::TreeItemHandle item);
    void selectRange(platform::ui::TreeItemHandle from, platform::ui::TreeItemHandle to, bool clearOthers);
    // Whether any child walked was the caret.
    bool setDescendantsSelected(platform::ui::TreeItemHandle item, bool select, bool recursive);
    void setFocusItem(platform::ui::TreeItemHandle item);
    bool setMultiSelect(bool on);
    bool setBandLabelOnly(bool labelOnly);
    virtual bool invalidateItem(platform::ui::TreeItemHandle item, bool textOnly, bool erase);

    // The selection rules of a press on an item (flags: MK_SHIFT, MK_CONTROL).
    void preselectItem(platform::ui::TreeItemHandle item, bool left, uint32_t flags);
    // The click-or-drag loop after a press on an item, for owners that want
    // items to be dragged or clicked with the tree's own rules.
    void trackItemClick(platform::ui::TreeItemHandle item, bool left, uint32_t flags,
                        platform::ui::Point press);
    // One step of a band: `band` in client coordinates, `preselected` the items
    // selected when the band began with Shift or Ctrl (Shift takes items out).
    void updateBandSelection(const platform::ui::Rect& band, uint32_t flags,
                             std::vector<platform::ui::TreeItemHandle>& preselected);

    // Drag and drop. The owner may set an image list before each drag (the
    // widget deletes it when the drag ends).
    void setDragImageList(platform::ui::CImageList* images);
    bool isDragging() const { return dragging_; }
    platform::ui::TreeItemHandle getDragItem() const { return dragItem_; }
    platform::ui::TreeItemHandle getDropTarget() const { return dropTarget_; }
    platform::ui::CursorHandle moveCursor() const { return moveCursor_; }
    platform::ui::CursorHandle copyCursor() const { return copyCursor_; }
    platform::ui::CursorHandle noDropCursor() const { return noDropCursor_; }
    void dragMove(platform::ui::Point point);
    // Ends a drag; the branch is dropped on the target when acceptDrop agrees.
    void endDrag();
    // Ends a drag with nothing dropped (Escape, a right press).
    void cancelDrag();

    virtual platform::ui::TreeItemHandle copyItem(platform::ui::TreeItemHandle item,
                                                  platform::ui::TreeItemHandle parent,
                                                  platform::ui::TreeItemHandle insertAfter);
    virtual platform::ui::TreeItemHandle copyBranch(platform::ui::TreeItemHandle item,
                                                    platform::ui::TreeItemHandle parent,
                                                    platform::ui::TreeItemHandle insertAfter);
    virtual bool hasSingleDragItem();
    virtual bool canDropOnTarget();
    virtual bool acceptDrop(bool& copy);

    // The walk the queries make: the visible item after `item` (null: the first).
    platform::ui::TreeItemHandle nextVisible(platform::ui::TreeItemHandle item) const;

protected:
    platform::ui::LResult WindowProc(uint32_t message, platform::ui::WParam wParam,
                                     platform::ui::LParam lParam) override;
    bool OnChildNotify(uint32_t message, platform::ui::WParam wParam, platform::ui::LParam lParam,
                       platform::ui::LResult* result) override;

private:
    platform::ui::LResult handle(uint32_t message, platform::ui::WParam wParam, platform::ui::LParam lParam);
    bool handleNotify(platform::ui::LParam lParam, platform::ui::LResult* result);
    platform::ui::LResult sendToParent(uint32_t code, platform::ui::TreeItemHandle oldItem,
                                       platform::ui::TreeItemHandle newItem, platform::ui::Point point = {});
    void buttonDown(bool left, uint32_t flags, platform::ui::Point point);
    void trackBand(bool left, uint32_t flags, platform::ui::Point press);
    bool keyDown(uint32_t key);
    void focusChanged();
    void timer(uintptr_t id);
    void scrollTick();
    void expandTick();
    void beginDrag(platform::ui::TreeItemHandle item, platform::ui::Point point);
    void setDragCursor();
    void killTimers();

    bool multiSelect_ = true;
    platform::ui::TreeItemHandle anchorItem_ = nullptr;
    bool notifying_ = false;
    bool bandLabelOnly_ = true;
    std::unordered_map<platform::ui::TreeItemHandle, TreeItemState> registry_;
    platform::ui::CImageList* dragImageList_ = nullptr;
    platform::ui::TreeItemHandle dragItem_ = nullptr;
    platform::ui::TreeItemHandle dropTarget_ = nullptr;
    platform::ui::TreeItemHandle hoverItem_ = nullptr;
    platform::ui::Point dropPoint_;
    bool dragging_ = false;
    uintptr_t expandTimer_ = 0;
    uintptr_t scrollTimer_ = 0;
    int32_t scrollTicks_ = 0;
    platform::ui::CursorHandle savedCursor_ = nullptr;
    platform::ui::CursorHandle moveCursor_ = nullptr;
    platform::ui::CursorHandle copyCursor_ = nullptr;
    platform::ui::CursorHandle noDropCursor_ = nullptr;
    uintptr_t editTimer_ = 0;
};

}  // namespace mfcutil::widgets
