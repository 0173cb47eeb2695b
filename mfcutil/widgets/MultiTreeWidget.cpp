/*
 * Adds multiple selection, rubber-band selection, per-row fonts and colours, and single-row drag
 * and drop to a tree control that has just one selected row of its own. The registry holds the
 * selected flag of each row. Mouse and keyboard handlers change it through setItemState, which
 * asks the parent first and reports afterwards, and custom drawing paints rows from it. The
 * control's own caret serves as the focus row, and anchorItem_ is the fixed end of Shift ranges.
 * Window messages enter through WindowProc, and notifications sent back by the control enter
 * through OnChildNotify. Inserting a row creates its record and deleting the row erases it.
 */
#include "mfcutil/widgets/MultiTreeWidget.h"

#include <algorithm>
#include <string>

#include "platform/ui/controls/CustomDraw.h"
#include "platform/ui/controls/ImageListObject.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;
using ui::TreeItemHandle;

namespace {

constexpr char kWhere[] = "mfcutil/widgets/MultiTreeWidget";

// The function-local static is built on first use, and every widget in the program shares it.
// Until a reporter is set the function is empty, and reportFailure then does nothing.
std::function<void(const char*)>& failureReporter() {
    static std::function<void(const char*)> reporter;
    return reporter;
}

void reportFailure() {
    if (const auto& reporter = failureReporter()) {
        reporter(kWhere);
    }
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not intersect: one
// spanning x 0 to 10 and one spanning 10 to 20 fail the test because 10 < 10 is false.
bool intersects(const ui::Rect& a, const ui::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool controlDown() { return ui::isKeyDown(ui::VK_CONTROL); }

// Restores the flag's previous value when the send is over.
class NotifyingScope {
public:
    // Saving the old value, instead of writing false at the end, matters when a parent's handler
    // changes another row and causes a nested send: the flag then stays true until the outermost
    // send returns.
    explicit NotifyingScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~NotifyingScope() { flag_ = saved_; }
    NotifyingScope(const NotifyingScope&) = delete;
    NotifyingScope& operator=(const NotifyingScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

}  // namespace

IMPLEMENT_DYNAMIC(MultiTreeWidget, TreeWidget)

MultiTreeWidget::MultiTreeWidget() = default;

MultiTreeWidget::~MultiTreeWidget() {
    // The widget owns the drag image list from setDragImageList on, and this covers a list that no
    // finished drag has released.
    delete dragImageList_;
    registry_.clear();
}

void MultiTreeWidget::setFailureReporter(std::function<void(const char*)> reporter) {
    failureReporter() = std::move(reporter);
}

// ---- queries ----

TreeItemHandle MultiTreeWidget::nextVisible(TreeItemHandle item) const {
    // Null stands for "before the first row", so getNextSelectedItem(nullptr) yields the first
    // selected row and a caller can loop by feeding back each result.
    return item == nullptr ? GetRootItem() : GetNextVisibleItem(item);
}

TreeItemHandle MultiTreeWidget::getFirstSelectedItem() const { return getNextSelectedItem(nullptr); }

// The walk follows rows whose ancestors are expanded, including those scrolled out of view. Rows
// inside a collapsed branch are not reached; handleNotify deselects them when their branch
// collapses, so the displayed rows carry the selection.
TreeItemHandle MultiTreeWidget::getNextSelectedItem(TreeItemHandle item) const {
    for (TreeItemHandle next = nextVisible(item); next != nullptr; next = GetNextVisibleItem(next)) {
        if (isSelected(next)) {
            return next;
        }
    }
    return nullptr;
}

// Counted by walking the displayed rows on each call, so the cost grows with the tree and not with
// the size of the selection.
uint32_t MultiTreeWidget::getSelectedCount() const {
    uint32_t count = 0;
    for (TreeItemHandle item = GetRootItem(); item != nullptr; item = GetNextVisibleItem(item)) {
        count += isSelected(item) ? 1 : 0;
    }
    return count;
}

void MultiTreeWidget::getSelectedItems(std::vector<TreeItemHandle>& items) const {
    items.clear();
    for (TreeItemHandle item = GetRootItem(); item != nullptr; item = GetNextVisibleItem(item)) {
        if (isSelected(item)) {
            items.push_back(item);
        }
    }
}

TreeItemHandle MultiTreeWidget::getCaretItem() const { return GetNextItem(nullptr, ui::TVGN_CARET); }

// The registry decides, not the control's TVIS_SELECTED bit, which also follows the caret. A row
// without a record, null included, counts as not selected.
bool MultiTreeWidget::isSelected(TreeItemHandle item) const {
    const auto found = registry_.find(item);
    return found != registry_.end() && found->second.selected;
}

uint32_t MultiTreeWidget::getItemState(TreeItemHandle item, uint32_t mask) const {
    // The focus bit is left out of the request because it is answered from the caret below. The
    // selected bit is replaced with the registry's flag for the same reason: the control's own bit
    // does not describe the multiple selection.
    uint32_t state = GetItemState(item, mask & ~ui::TVIS_FOCUSED);
    if ((mask & ui::TVIS_FOCUSED) != 0 && item != nullptr && item == getCaretItem()) {
        state |= ui::TVIS_FOCUSED;
    }
    if ((mask & ui::TVIS_SELECTED) != 0) {
        state = (state & ~ui::TVIS_SELECTED) | (isSelected(item) ? ui::TVIS_SELECTED : 0);
    }
    return state;
}

// Returns null for a row without a record. The pointer goes stale when the row is deleted, so look
// it up again after anything that can run a parent's handler, as setItemState does.
TreeItemState* MultiTreeWidget::findItemState(TreeItemHandle item) {
    const auto found = registry_.find(item);
    return found == registry_.end() ? nullptr : &found->second;
}

ui::CWnd* MultiTreeWidget::editLabel(TreeItemHandle item) {
    return item == nullptr ? nullptr : EditLabel(item);
}

// Finds the last top-level row by its siblings, then walks the displayed rows below it. This skips
// the branches of the earlier top-level rows. An empty tree gives null.
TreeItemHandle MultiTreeWidget::getLastVisibleItem() const {
    TreeItemHandle last = GetRootItem();
    for (TreeItemHandle next = last; next != nullptr; next = GetNextSiblingItem(next)) {
        last = next;
    }
    for (TreeItemHandle next = last; next != nullptr; next = GetNextVisibleItem(next)) {
        last = next;
    }
    return last;
}

// ---- commands ----

ui::LResult MultiTreeWidget::sendToParent(uint32_t code, TreeItemHandle oldItem, TreeItemHandle newItem,
                                          ui::Point point) {
    ui::CWnd* parent = GetParent();
    // Without a parent the answer is 0, which setItemState reads as consent, so a parentless tree
    // can still change its selection.
    if (parent == nullptr) {
        return 0;
    }
    ui::NotifyTreeView notify;
    notify.header.windowFrom = m_hWnd;
    notify.header.idFrom = static_cast<uintptr_t>(GetDlgCtrlID());
    notify.header.code = code;
    notify.dragPoint = point;
    // Fills the handle and the item data, and the mask names just those two. A null item leaves
    // its half of the notification as constructed, which is how the parent tells a selection from
    // a deselection.
    const auto fill = [this](ui::TreeItem& out, TreeItemHandle item) {
        if (item != nullptr) {
            out.mask = ui::TVIF_HANDLE | ui::TVIF_PARAM;
            out.item = item;
            out.param = static_cast<ui::LParam>(GetItemData(item));
        }
    };
    fill(notify.itemOld, oldItem);
    fill(notify.itemNew, newItem);
    NotifyingScope scope(notifying_);
    // The send is synchronous, so the notification can live on the stack; a handler must not keep
    // the pointer. The parent's result goes back to the caller, and for TVN_SELCHANGING a nonzero
    // one is a refusal.
    return parent->SendMessage(ui::WM_NOTIFY, notify.header.idFrom, reinterpret_cast<ui::LParam>(&notify));
}

uint32_t MultiTreeWidget::setItemState(TreeItemHandle item, uint32_t state, uint32_t mask) {
    // With multiple selection off, the control's own state is the truth, and neither the registry
    // nor the notifications sent here take part.
    if (!multiSelect_) {
        return SetItemState(item, state, mask) ? 1 : 0;
    }
    TreeItemState* record = findItemState(item);
    if (record == nullptr) {
        return 0;
    }
    // Focus is handled before selection and means moving the control's caret. If the parent then
    // refuses the selection, the function returns 0 although the caret has already moved. Clearing
    // focus touches the caret just when it is on this item.
    if ((mask & ui::TVIS_FOCUSED) != 0) {
        if ((state & ui::TVIS_FOCUSED) == 0) {
            if (getCaretItem() == item) {
                Select(nullptr, ui::TVGN_CARET);
            }
        } else if (!Select(item, ui::TVGN_CARET)) {
            return 0;
        }
    }
    // A request for focus alone ends here, with no selection notifications and no repaint of the
    // row.
    if ((mask & ~ui::TVIS_FOCUSED) == 0) {
        return 1;
    }
    const bool wanted = (state & ui::TVIS_SELECTED) != 0;
    if ((mask & ui::TVIS_SELECTED) != 0 && wanted != record->selected) {
        // The parent is asked before anything changes. A row being selected travels as the new
        // item, a row being deselected as the old one. Nothing is sent when the flag already has
        // the wanted value.
        if (sendToParent(ui::TVN_SELCHANGING, wanted ? nullptr : item, wanted ? item : nullptr) != 0) {
            return 0;
        }
        // The parent's handler may have deleted the item.
        record = findItemState(item);
        if (record == nullptr) {
            return 0;
        }
        record->selected = wanted;
        // Copies the new flag into the control's own state, so the two agree before TVN_SELCHANGED
        // lets the parent look at the row.
        SetItemState(item, state & ui::TVIS_SELECTED, ui::TVIS_SELECTED);
        sendToParent(ui::TVN_SELCHANGED, wanted ? nullptr : item, wanted ? item : nullptr);
    }
    // Painting at once, instead of waiting for the next WM_PAINT, keeps the row current while
    // trackBand runs its own message loop.
    if (invalidateItem(item, false, true)) {
        ui::updateWindow(m_hWnd);
    }
    // Remaining bits, such as the state image that copyItem sets, go straight to the control, and
    // its success becomes the result.
    const uint32_t others = mask & ~(ui::TVIS_FOCUSED | ui::TVIS_SELECTED);
    if (others != 0) {
        return SetItemState(item, state, others) ? 1 : 0;
    }
    return 1;
}

// A row scrolled out of view has nothing to draw.
bool MultiTreeWidget::invalidateItem(TreeItemHandle item, bool textOnly, bool erase) {
    ui::Rect rect;
    ui::Rect client;
    // The rectangle call fails for a row that is not displayed, and the overlap test covers one
    // scrolled away. The result says whether a repaint was requested, which setItemState uses to
    // decide on an immediate update.
    if (!GetItemRect(item, rect, textOnly) || !ui::getClientRect(m_hWnd, client) ||
        !intersects(rect, client)) {
        return false;
    }
    return ui::invalidateRect(m_hWnd, &rect, erase);
}

void MultiTreeWidget::selectAll(bool select) { selectAllExcept(select, nullptr); }

// Rows already in the wanted state are skipped, so the parent hears about real changes alone. Each
// change is asked for separately, and a refused row keeps its state while the walk goes on.
void MultiTreeWidget::selectAllExcept(bool select, TreeItemHandle except) {
    for (TreeItemHandle item = GetRootItem(); item != nullptr; item = GetNextVisibleItem(item)) {
        if (item != except && isSelected(item) != select) {
            setItemState(item, select ? ui::TVIS_SELECTED : 0, ui::TVIS_SELECTED);
        }
    }
}

void MultiTreeWidget::selectSingle(TreeItemHandle item) {
    if (!multiSelect_) {
        Select(item, ui::TVGN_CARET);
        return;
    }
    if (item != nullptr) {
        // The item is selected before the others are cleared, so the tree does not pass through an
        // empty selection on the way.
        setItemState(item, ui::TVIS_SELECTED | ui::TVIS_FOCUSED, ui::TVIS_SELECTED | ui::TVIS_FOCUSED);
        selectAllExcept(false, item);
    } else if (TreeItemHandle caret = getCaretItem()) {
        setItemState(caret, 0, ui::TVIS_SELECTED | ui::TVIS_FOCUSED);
    }
}

// Works in three stretches over the displayed rows: before the range, the range with both ends,
// and after it. The outer two are cleared on request. The ends may come in either order, so with
// rows A to E the calls (D, B) and (B, D) both select B, C and D.
void MultiTreeWidget::selectRange(TreeItemHandle from, TreeItemHandle to, bool clearOthers) {
    TreeItemHandle item = GetRootItem();
    for (; item != nullptr && item != from && item != to; item = GetNextVisibleItem(item)) {
        if (clearOthers && isSelected(item)) {
            setItemState(item, 0, ui::TVIS_SELECTED);
        }
    }
    if (item != nullptr) {
        // The walk stopped at whichever end comes first, so the remaining end closes the range.
        // When both are the same row, the loop below handles that one row and leaves.
        const TreeItemHandle other = item == from ? to : from;
        for (;;) {
            if (!isSelected(item)) {
                setItemState(item, ui::TVIS_SELECTED, ui::TVIS_SELECTED);
            }
            // Noted before advancing, so that the closing row is itself selected and the stretch
            // after it starts at the next row.
            const bool last = item == other;
            item = GetNextVisibleItem(item);
            if (last || item == nullptr) {
                break;
            }
        }
    }
    for (; clearOthers && item != nullptr; item = GetNextVisibleItem(item)) {
        if (isSelected(item)) {
            setItemState(item, 0, ui::TVIS_SELECTED);
        }
    }
}

// Returns whether the caret was among the visited rows. The item itself is neither changed nor
// tested, and a recursive call descends through expanded children alone.
bool MultiTreeWidget::setDescendantsSelected(TreeItemHandle item, bool select, bool recursive) {
    bool caretMet = false;
    const TreeItemHandle caret = getCaretItem();
    for (TreeItemHandle child = GetChildItem(item); child != nullptr; child = GetNextSiblingItem(child)) {
        caretMet = caretMet || child == caret;
        if (isSelected(child) != select) {
            setItemState(child, select ? ui::TVIS_SELECTED : 0, ui::TVIS_SELECTED);
        }
        if (recursive && (GetItemState(child, ui::TVIS_EXPANDED) & ui::TVIS_EXPANDED) != 0) {
            // The recursive call stands first in the expression: after caretMet became true, the
            // other order would skip it by short-circuit and leave the deeper rows unchanged.
            caretMet = setDescendantsSelected(child, select, true) || caretMet;
        }
    }
    return caretMet;
}

// Moves the caret without touching the registry's selection; null takes the caret away altogether.
void MultiTreeWidget::setFocusItem(TreeItemHandle item) {
    if (item != nullptr) {
        setItemState(item, ui::TVIS_FOCUSED, ui::TVIS_FOCUSED);
    } else if (TreeItemHandle caret = getCaretItem()) {
        setItemState(caret, 0, ui::TVIS_FOCUSED);
    }
}

bool MultiTreeWidget::setMultiSelect(bool on) {
    const bool previous = multiSelect_;
    if (on) {
        multiSelect_ = true;
        return previous;
    }
    const TreeItemHandle caret = getCaretItem();
    // Turning the mode off keeps the caret row when it is selected, and otherwise leaves no row
    // selected. The clearing has to come before multiSelect_ turns false, because setItemState
    // bypasses the registry from then on.
    if (caret == nullptr || isSelected(caret)) {
        selectAllExcept(false, caret);
        multiSelect_ = false;
        if (caret != nullptr) {
            Select(caret, ui::TVGN_CARET);
        }
    } else {
        selectAll(false);
        multiSelect_ = false;
    }
    return previous;
}

bool MultiTreeWidget::setBandLabelOnly(bool labelOnly) {
    // The flag goes to GetItemRect in updateBandSelection: true tests the band against the label's
    // rectangle, false against the whole row's. It is read on each update, so a change takes
    // effect at the next one.
    const bool previous = bandLabelOnly_;
    bandLabelOnly_ = labelOnly;
    return previous;
}

// ---- mouse ----

void MultiTreeWidget::preselectItem(TreeItemHandle item, bool left, uint32_t flags) {
    const bool shift = (flags & ui::MK_SHIFT) != 0;
    const bool control = (flags & ui::MK_CONTROL) != 0;
    if (left) {
        if (shift) {
            // The first Shift press takes the caret row as the fixed end, and the anchor survives
            // further Shift presses, so each of them stretches or shrinks the range from the same
            // row. Ctrl with Shift adds the range without clearing the others.
            if (anchorItem_ == nullptr) {
                anchorItem_ = getCaretItem();
            }
            selectRange(anchorItem_, item, !control);
            setFocusItem(item);
        } else if (control) {
            anchorItem_ = nullptr;
        } else {
            // Pressing a row that is already selected leaves the other selected rows alone;
            // pressing an unselected one clears them first.
            if (!isSelected(item)) {
                selectAllExcept(false, item);
            }
            setItemState(item, ui::TVIS_SELECTED | ui::TVIS_FOCUSED, ui::TVIS_SELECTED | ui::TVIS_FOCUSED);
            anchorItem_ = nullptr;
        }
    } else if (!shift) {
        if (control) {
            // A right press with Ctrl just moves the anchor, and one with Shift changes nothing.
            // Without either key it selects like a plain left press but leaves the anchor where it
            // was.
            anchorItem_ = item;
        } else {
            if (!isSelected(item)) {
                selectAllExcept(false, item);
            }
            setItemState(item, ui::TVIS_SELECTED | ui::TVIS_FOCUSED, ui::TVIS_SELECTED | ui::TVIS_FOCUSED);
        }
    }
}

void MultiTreeWidget::trackItemClick(TreeItemHandle item, bool left, uint32_t flags, ui::Point press) {
    ui::setCapture(m_hWnd);
    const int32_t dx = ui::getSystemMetrics(ui::SM_CXDRAG);
    const int32_t dy = ui::getSystemMetrics(ui::SM_CYDRAG);
    enum class End { None, Click, Drag } end = End::None;
    ui::Message message;
    while (ui::getCapture() == m_hWnd && ui::getMessage(message)) {
        if (message.message == ui::WM_MOUSEMOVE && message.window == m_hWnd) {
            const ui::Point at = ui::lParamToPoint(message.lParam);
            if (std::abs(at.x - press.x) > dx || std::abs(at.y - press.y) > dy) {
                end = End::Drag;
                break;
            }
        } else if (message.message == ui::WM_LBUTTONUP || message.message == ui::WM_RBUTTONUP) {
            end = End::Click;
            break;
        }
        ui::translateMessage(message);
        ui::dispatchMessage(message);
    }
    if (message.message == ui::WM_QUIT) {
        ui::postQuitMessage(static_cast<int>(message.wParam));
    }
    if (ui::getCapture() == m_hWnd) {
        ui::releaseCapture();
    }
    if (end == End::Click) {
        if (left && (flags & ui::MK_SHIFT) == 0) {
            if ((flags & ui::MK_CONTROL) != 0) {
                setItemState(item, isSelected(item) ? 0 : ui::TVIS_SELECTED, ui::TVIS_SELECTED);
            } else {
                selectAllExcept(false, item);
                setItemState(item, ui::TVIS_SELECTED, ui::TVIS_SELECTED);
            }
            setFocusItem(item);
        }
        SetFocus();
        sendToParent(left ? ui::NM_CLICK : ui::NM_RCLICK, nullptr, nullptr);
        ui::dispatchMessage(message);
    } else if (end == End::Drag) {
        setItemState(item, ui::TVIS_SELECTED | ui::TVIS_FOCUSED, ui::TVIS_SELECTED | ui::TVIS_FOCUSED);
        if ((GetStyle() & ui::TVS_DISABLEDRAGDROP) == 0) {
            sendToParent(left ? ui::TVN_BEGINDRAGW : ui::TVN_BEGINRDRAGW, nullptr, item, press);
        }
    }
}

void MultiTreeWidget::buttonDown(bool left, uint32_t flags, ui::Point point) {
    SetFocus();
    // A new press withdraws a label edit still waiting for its timer, so a later press cannot be
    // interrupted by it.
    if (editTimer_ != 0) {
        ui::killTimer(m_hWnd, editTimer_);
        editTimer_ = 0;
    }
    const uint32_t message = left ? ui::WM_LBUTTONDOWN : ui::WM_RBUTTONDOWN;
    if (!multiSelect_) {
        TreeWidget::WindowProc(message, flags, ui::pointToLParam(point));
        return;
    }
    uint32_t hit = 0;
    const TreeItemHandle item = HitTest(point, &hit);
    // Expand buttons and check boxes keep the control's own behaviour, and such a press leaves the
    // selection to the control.
    if ((hit & ui::TVHT_ONITEMBUTTON) != 0 ||
        (left && (GetStyle() & ui::TVS_CHECKBOXES) != 0 && (hit & ui::TVHT_ONITEMSTATEICON) != 0)) {
        TreeWidget::WindowProc(message, flags, ui::pointToLParam(point));
        return;
    }
    const bool modifiers = (flags & (ui::MK_SHIFT | ui::MK_CONTROL)) != 0;
    // A plain press on the label of the row that already is the selected caret schedules an edit.
    // This must be tested before preselectItem, which makes the pressed row the selected caret: in
    // the other order the first click on any label would qualify. The delay of one double-click
    // time lets WM_LBUTTONDBLCLK cancel the edit.
    if (left && item != nullptr && (hit & ui::TVHT_ONITEMLABEL) != 0 && item == getCaretItem() &&
        isSelected(item) && (GetStyle() & ui::TVS_EDITLABELS) != 0 && !modifiers) {
        editTimer_ = ui::setTimer(m_hWnd, kEditTimer, ui::getDoubleClickTime());
    }
    // Blank space, the indent and the area right of a label start a band even though the last two
    // belong to a row. Anything else on a row selects.
    if (item == nullptr || (hit & (ui::TVHT_NOWHERE | ui::TVHT_ONITEMINDENT | ui::TVHT_ONITEMRIGHT)) != 0) {
        trackBand(left, flags, point);
    } else {
        preselectItem(item, left, flags);
    }
}

void MultiTreeWidget::trackBand(bool left, uint32_t flags, ui::Point press) {
    SetFocus();
    ui::setCapture(m_hWnd);
    // Shift or Ctrl keeps the existing selection as the starting point, and the list records it
    // for updateBandSelection. Without them the list stays empty.
    const bool keep = (flags & (ui::MK_SHIFT | ui::MK_CONTROL)) != 0;
    std::vector<TreeItemHandle> preselected;
    if (keep) {
        getSelectedItems(preselected);
    }
    // The 75 ms timer keeps the tree scrolling while the cursor rests outside the window, where no
    // further mouse moves arrive.
    ui::setTimer(m_hWnd, kBandTimer, 75);
    const auto scrolledTop = [this] {
        // Rows scrolled away above the first visible one.
        int32_t rows = 0;
        const TreeItemHandle first = GetFirstVisibleItem();
        for (TreeItemHandle item = GetRootItem(); item != nullptr && item != first;
             item = GetNextVisibleItem(item)) {
            ++rows;
        }
        return rows;
    };
    const int32_t height = GetItemHeight() > 0 ? GetItemHeight() : ui::kTreeItemHeight;
    // The origin is stored relative to the first row of the tree, not the window, so it stays with
    // its rows as they scroll. With rows 16 high, 3 rows scrolled away and a press at y 20 it is
    // 68; once 5 rows are scrolled away, it maps back to 68 - 80 = -12, above the window.
    const ui::Point origin{press.x, scrolledTop() * height + press.y};
    const int32_t dx = ui::getSystemMetrics(ui::SM_CXDRAG);
    const int32_t dy = ui::getSystemMetrics(ui::SM_CYDRAG);
    bool started = false;
    ui::Message message;
    // The loop takes messages itself until a button is released, Escape is pressed or the capture
    // is lost. Messages it does not use are dispatched, so painting goes on meanwhile.
    while (ui::getCapture() == m_hWnd && ui::getMessage(message)) {
        ui::Point at;
        if (message.message == ui::WM_KEYDOWN && message.wParam == ui::VK_ESCAPE) {
            selectAll(false);
            break;
        }
        if (message.message == ui::WM_TIMER && message.window == m_hWnd && message.wParam == kBandTimer) {
            at = ui::getCursorPosition();
            ui::screenToClient(m_hWnd, at);
            ui::Rect client;
            ui::getClientRect(m_hWnd, client);
            // Inside the window the mouse moves already drive the band, so the timer counts just
            // when the cursor is outside.
            if (at.x >= client.left && at.x < client.right && at.y >= client.top && at.y < client.bottom) {
                continue;
            }
        } else if (message.message == ui::WM_MOUSEMOVE && message.window == m_hWnd) {
            at = ui::lParamToPoint(message.lParam);
        } else if (message.message == ui::WM_LBUTTONUP || message.message == ui::WM_RBUTTONUP) {
            break;
        } else {
            ui::translateMessage(message);
            ui::dispatchMessage(message);
            continue;
        }
        if (!started) {
            // Within the system's drag distance the press still counts as a click, and the
            // selection is not touched yet.
            if (std::abs(at.x - press.x) <= dx && std::abs(at.y - press.y) <= dy) {
                continue;
            }
            started = true;
            if (!keep) {
                selectAll(false);
                ui::updateWindow(m_hWnd);
            }
        }
        ui::Rect client;
        ui::getClientRect(m_hWnd, client);
        if (at.y <= client.top) {
            SendMessage(ui::WM_VSCROLL, ui::SB_LINEUP, 0);
        } else if (at.y >= client.bottom - 1) {
            SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
        }
        if (at.x <= client.left) {
            SendMessage(ui::WM_HSCROLL, ui::SB_LINELEFT, 0);
        } else if (at.x >= client.right - 1) {
            SendMessage(ui::WM_HSCROLL, ui::SB_LINERIGHT, 0);
        }
        // The band stops at the window's edge. The inner max keeps the upper limit from falling
        // below 0 in an empty window, since std::clamp requires the limits to be in order.
        at.x = std::clamp(at.x, 0, std::max(0, client.right - 1));
        at.y = std::clamp(at.y, 0, std::max(0, client.bottom - 1));
        const int32_t originY = origin.y - scrolledTop() * height;
        // One is added because right and bottom are exclusive: a band without width or height
        // still covers one pixel and can meet a row. The origin is recomputed here as the
        // scrolling above may have moved the rows.
        const ui::Rect band{std::min(origin.x, at.x), std::min(originY, at.y), std::max(origin.x, at.x) + 1,
                            std::max(originY, at.y) + 1};
        updateBandSelection(band, flags, preselected);
    }
    ui::killTimer(m_hWnd, kBandTimer);
    if (ui::getCapture() == m_hWnd) {
        ui::releaseCapture();
    }
    // A click on empty space without Shift or Ctrl clears the selection.
    if (!started && !keep) {
        selectAll(false);
    }
    sendToParent(left ? ui::NM_CLICK : ui::NM_RCLICK, nullptr, nullptr);
    // The loop took the button release out of the queue, so it is passed on here for the window's
    // normal handling, after the click notification.
    if (message.message == ui::WM_LBUTTONUP || message.message == ui::WM_RBUTTONUP) {
        ui::dispatchMessage(message);
    }
}

// Recomputes each displayed row from the band and the selection held before it. Newly met rows are
// selected and rows the band has left return to their former state. With Ctrl, rows selected
// beforehand are deselected while the band covers them. With Shift they stay selected but leave
// the list, so they are deselected once the band moves off them.
void MultiTreeWidget::updateBandSelection(const ui::Rect& band, uint32_t flags,
                                          std::vector<TreeItemHandle>& preselected) {
    const bool control = (flags & ui::MK_CONTROL) != 0;
    const bool shift = (flags & ui::MK_SHIFT) != 0;
    // The pre-selection list is short next to the tree; sort once for the look-ups.
    std::vector<TreeItemHandle> sorted(preselected);
    std::sort(sorted.begin(), sorted.end());
    const auto inList = [&](TreeItemHandle item) {
        return std::binary_search(sorted.begin(), sorted.end(), item);
    };
    std::vector<TreeItemHandle> removed;
    // Rows follow each other from the first one in view; only rows across the
    // band's height are asked for their rectangles.
    const TreeItemHandle firstInView = GetFirstVisibleItem();
    const int32_t height = GetItemHeight() > 0 ? GetItemHeight() : ui::kTreeItemHeight;
    bool inView = false;
    int32_t top = 0;
    for (TreeItemHandle item = GetRootItem(); item != nullptr; item = GetNextVisibleItem(item)) {
        inView = inView || item == firstInView;
        bool meets = false;
        if (inView) {
            // Uses row arithmetic to avoid asking for rectangles that cannot match. With a height
            // of 16 and a band from y 20 to 40, the rows at 16 and 32 are asked for, and those at
            // 0 and 48 are not.
            if (top < band.bottom && top + height > band.top) {
                ui::Rect rect;
                meets = GetItemRect(item, rect, bandLabelOnly_) && intersects(rect, band);
            }
            top += height;
        }
        const bool listed = !sorted.empty() && inList(item);
        const bool selected = isSelected(item);
        if (meets && listed) {
            // Ctrl is tested first, so it decides when both keys are held.
            if (control) {
                if (selected) {
                    setItemState(item, 0, ui::TVIS_SELECTED);
                }
            } else if (shift) {
                removed.push_back(item);
            }
        } else if (meets && !selected) {
            setItemState(item, ui::TVIS_SELECTED, ui::TVIS_SELECTED);
        } else if (!meets && listed && !selected) {
            setItemState(item, ui::TVIS_SELECTED, ui::TVIS_SELECTED);
        } else if (!meets && !listed && selected) {
            setItemState(item, 0, ui::TVIS_SELECTED);
        }
    }
    // The caller's list is trimmed after the walk, so the look-ups during the walk all see the
    // same list. The trimmed list carries over to the next update of the same band.
    if (!removed.empty()) {
        std::sort(removed.begin(), removed.end());
        std::erase_if(preselected, [&](TreeItemHandle item) {
            return std::binary_search(removed.begin(), removed.end(), item);
        });
    }
    ui::updateWindow(m_hWnd);
}

// ---- keys ----

bool MultiTreeWidget::keyDown(uint32_t key) {
    // True means the key is used up; false sends it on to the control's own handling. The switch
    // picks a target row, and the code after it applies the Shift and Ctrl rules, so the movement
    // keys share one ending.
    const bool shift = ui::isKeyDown(ui::VK_SHIFT);
    const bool control = ui::isKeyDown(ui::VK_CONTROL);
    TreeItemHandle current = getCaretItem();
    if (current == nullptr) {
        current = GetRootItem();
    }
    // Set before the movement, so a first Shift+Down extends the range from the row where the
    // caret was and not from the one it reaches.
    if (anchorItem_ == nullptr) {
        anchorItem_ = current;
    }
    TreeItemHandle target = nullptr;
    switch (key) {
        case ui::VK_SPACE:
            if (current != nullptr) {
                if (!control) {
                    if (!isSelected(current)) {
                        setItemState(current, ui::TVIS_SELECTED, ui::TVIS_SELECTED);
                    }
                } else {
                    setItemState(current, isSelected(current) ? 0 : ui::TVIS_SELECTED, ui::TVIS_SELECTED);
                }
            }
            return true;
        case 'A':
            if (control) {
                selectAll(true);
            }
            return true;
        case ui::VK_F2:
            // F2 clears the other rows before editing. When the tree does not allow label edits,
            // or Shift or Ctrl is held, the key goes to the control.
            if (!shift && !control && (GetStyle() & ui::TVS_EDITLABELS) != 0 && current != nullptr) {
                selectAllExcept(false, current);
                editLabel(current);
                return true;
            }
            return false;
        case ui::VK_UP:
            target = current != nullptr ? GetNextItem(current, ui::TVGN_PREVIOUSVISIBLE) : nullptr;
            break;
        case ui::VK_DOWN:
            target = current != nullptr ? GetNextVisibleItem(current) : nullptr;
            break;
        case ui::VK_PRIOR:
        case ui::VK_NEXT: {
            ui::Rect client;
            ui::getClientRect(m_hWnd, client);
            const int32_t height = GetItemHeight() > 0 ? GetItemHeight() : ui::kTreeItemHeight;
            // A page is one row less than fits, so one row of context remains, and at least 1. A
            // client height of 200 with rows 16 high gives 12 - 1 = 11 steps. The loop below stops
            // early at the first or last row.
            const int32_t steps = std::max(1, client.bottom / height - 1);
            const ui::WParam relation = key == ui::VK_PRIOR ? ui::TVGN_PREVIOUSVISIBLE : ui::TVGN_NEXTVISIBLE;
            target = current;
            for (int32_t i = 0; i < steps && target != nullptr; ++i) {
                const TreeItemHandle next = GetNextItem(target, relation);
                if (next == nullptr) {
                    break;
                }
                target = next;
            }
            break;
        }
        case ui::VK_HOME:
            target = GetRootItem();
            break;
        case ui::VK_END:
            target = getLastVisibleItem();
            break;
        case ui::VK_LEFT:
        case ui::VK_RIGHT:
            // The control expands, collapses or moves by its own rules, and the caret it leaves
            // behind becomes the target for the common ending.
            TreeWidget::WindowProc(ui::WM_KEYDOWN, key, 0);
            target = getCaretItem();
            break;
        default:
            return false;
    }
    // At the top or bottom the caret row stands in as target, so Up on the first row still reduces
    // the selection to that row. In an empty tree both are null and the key is simply used up.
    if (target == nullptr) {
        target = current;
    }
    if (target == nullptr) {
        return true;
    }
    // Shift moves the focus and rebuilds the range from an unchanged anchor. A plain key moves
    // selection and anchor together. Ctrl moves the focus alone, so Ctrl+Space can then toggle a
    // distant row.
    if (shift) {
        setFocusItem(target);
        selectRange(anchorItem_, target, true);
    } else if (!control) {
        selectSingle(target);
        anchorItem_ = target;
    } else {
        setFocusItem(target);
    }
    EnsureVisible(target);
    return true;
}

bool MultiTreeWidget::PreTranslateMessage(ui::Message& message) {
    // A running drag takes Escape before a label edit does. Returning true keeps the message from
    // being dispatched.
    if (message.message == ui::WM_KEYDOWN && message.wParam == ui::VK_ESCAPE && dragging_) {
        cancelDrag();
        return true;
    }
    // While a label is edited, the keyboard focus is in the edit control, so its Enter and Escape
    // would not reach this window's own WM_KEYDOWN case. Escape discards the text and Enter
    // accepts it.
    if (message.message == ui::WM_KEYDOWN &&
        (message.wParam == ui::VK_RETURN || message.wParam == ui::VK_ESCAPE) && GetEditControl() != nullptr) {
        EndEditLabelNow(message.wParam == ui::VK_ESCAPE);
        return true;
    }
    if (message.message == ui::WM_RBUTTONDOWN && dragging_ && message.window == m_hWnd) {
        cancelDrag();
        return true;
    }
    return ui::CWnd::PreTranslateMessage(message);
}

// ---- messages ----

void MultiTreeWidget::focusChanged() {
    // Selected rows are drawn in the highlight colour with focus and in grey without it, so both
    // gaining and losing focus must repaint them. Other rows look the same either way.
    if (!multiSelect_) {
        return;
    }
    for (TreeItemHandle item = GetRootItem(); item != nullptr; item = GetNextVisibleItem(item)) {
        if (isSelected(item)) {
            invalidateItem(item, true, true);
        }
    }
}

void MultiTreeWidget::killTimers() {
    // Zeroing each id along with the timer keeps the rule that a nonzero id means a running timer,
    // which other methods test.
    for (uintptr_t* id : {&editTimer_, &expandTimer_, &scrollTimer_}) {
        if (*id != 0) {
            ui::killTimer(m_hWnd, *id);
            *id = 0;
        }
    }
}

void MultiTreeWidget::timer(uintptr_t id) {
    if (id == kEditTimer && editTimer_ != 0) {
        // System timers repeat, so this one is stopped at its first tick to open the editor once.
        // The caret is read now and may have moved since the press.
        ui::killTimer(m_hWnd, editTimer_);
        editTimer_ = 0;
        if (TreeItemHandle caret = getCaretItem()) {
            selectAllExcept(false, caret);
            editLabel(caret);
        }
    } else if (id == kScrollTimer) {
        scrollTick();
    } else if (id == kExpandTimer) {
        expandTick();
    }
}

ui::LResult MultiTreeWidget::WindowProc(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    // The system calls the window procedure, and an exception must not unwind through its frames.
    // A failure is reported and the message answered with 0.
    try {
        return handle(message, wParam, lParam);
    } catch (...) {
        reportFailure();
        return 0;
    }
}

ui::LResult MultiTreeWidget::handle(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    switch (message) {
        case ui::TVM_INSERTITEMW: {
            // The control inserts first, because the handle that keys the record is its answer. A
            // failed insertion gives null and gets no record. Catching the message itself covers
            // insertions whichever way they are sent.
            const ui::LResult made = TreeWidget::WindowProc(message, wParam, lParam);
            const auto item = reinterpret_cast<TreeItemHandle>(made);
            if (item != nullptr) {
                registry_.try_emplace(item, TreeItemState{item});
            }
            return made;
        }
        case ui::WM_SETFOCUS:
        case ui::WM_KILLFOCUS: {
            // The control handles the focus change before the selected rows are marked for
            // repainting, since their colour depends on who has the focus.
            const ui::LResult result = TreeWidget::WindowProc(message, wParam, lParam);
            focusChanged();
            return result;
        }
        case ui::WM_LBUTTONDOWN:
        case ui::WM_RBUTTONDOWN:
            if (message == ui::WM_RBUTTONDOWN && dragging_) {
                cancelDrag();
                return 0;
            }
            buttonDown(message == ui::WM_LBUTTONDOWN, static_cast<uint32_t>(wParam),
                       ui::lParamToPoint(lParam));
            return 0;
        case ui::WM_LBUTTONDBLCLK:
            // The second press of a double click arrives as this message, not as a button press,
            // so the pending label edit has to be withdrawn here as well.
            if (editTimer_ != 0) {
                ui::killTimer(m_hWnd, editTimer_);
                editTimer_ = 0;
            }
            return TreeWidget::WindowProc(message, wParam, lParam);
        case ui::WM_MOUSEMOVE: {
            const ui::LResult result = TreeWidget::WindowProc(message, wParam, lParam);
            dragMove(ui::lParamToPoint(lParam));
            return result;
        }
        case ui::WM_LBUTTONUP: {
            // Releasing the left button completes a drag; without one, endDrag merely removes the
            // insertion mark.
            const ui::LResult result = TreeWidget::WindowProc(message, wParam, lParam);
            endDrag();
            return result;
        }
        case ui::WM_KEYDOWN:
            if (wParam == ui::VK_ESCAPE && dragging_) {
                cancelDrag();
                return 0;
            }
            if ((wParam == ui::VK_ESCAPE || wParam == ui::VK_RETURN) && GetEditControl() != nullptr) {
                EndEditLabelNow(wParam == ui::VK_ESCAPE);
                return 0;
            }
            if (multiSelect_ && keyDown(static_cast<uint32_t>(wParam))) {
                return 0;
            }
            return TreeWidget::WindowProc(message, wParam, lParam);
        case ui::WM_TIMER:
            if (wParam == kScrollTimer) {
                scrollTick();
                return 0;
            }
            // The timer method ignores ids it does not know, and the base still receives the
            // message because the tree control may run timers of its own.
            timer(wParam);
            return TreeWidget::WindowProc(message, wParam, lParam);
        case ui::WM_DESTROY:
            // Stopped before the base handles the destruction, while the window handle still
            // identifies the timers.
            killTimers();
            return TreeWidget::WindowProc(message, wParam, lParam);
        default:
            return TreeWidget::WindowProc(message, wParam, lParam);
    }
}

bool MultiTreeWidget::OnChildNotify(uint32_t message, ui::WParam wParam, ui::LParam lParam,
                                    ui::LResult* result) {
    if (message != ui::WM_NOTIFY) {
        return TreeWidget::OnChildNotify(message, wParam, lParam, result);
    }
    try {
        return handleNotify(lParam, result);
    } catch (...) {
        reportFailure();
        return false;
    }
}

bool MultiTreeWidget::handleNotify(ui::LParam lParam, ui::LResult* result) {
    const auto* header = reinterpret_cast<const ui::NotifyHeader*>(lParam);
    switch (header->code) {
        case ui::TVN_ITEMEXPANDINGW: {
            const auto* notify = reinterpret_cast<const ui::NotifyTreeView*>(lParam);
            // Runs before the branch closes. Its rows are deselected now because the walks over
            // displayed rows could not reach them afterwards. If the caret was inside and the
            // closing row is not selected, the caret is removed too. Returning false leaves the
            // notification to the parent.
            if (multiSelect_ &&
                (notify->action == ui::TVE_COLLAPSE || notify->action == ui::TVE_COLLAPSERESET)) {
                const TreeItemHandle item = notify->itemNew.item;
                if (setDescendantsSelected(item, false, true) && !isSelected(item)) {
                    Select(nullptr, ui::TVGN_CARET);
                }
            }
            *result = 0;
            return false;
        }
        case ui::TVN_DELETEITEMW: {
            const auto* notify = reinterpret_cast<const ui::NotifyTreeView*>(lParam);
            // The record must go with the row, and so must an anchor on it: a later row could
            // receive the same handle value and would inherit either.
            registry_.erase(notify->itemOld.item);
            if (anchorItem_ == notify->itemOld.item) {
                anchorItem_ = nullptr;
            }
            return false;
        }
        case ui::TVN_BEGINDRAGW: {
            const auto* notify = reinterpret_cast<const ui::NotifyTreeView*>(lParam);
            beginDrag(notify->itemNew.item, notify->dragPoint);
            *result = 0;
            return true;
        }
        case ui::NM_CUSTOMDRAW: {
            auto* draw = reinterpret_cast<ui::NotifyTreeCustomDraw*>(lParam);
            // The control sends no per-row drawing notices unless they are requested at this first
            // stage of each paint.
            if (draw->customDraw.drawStage == ui::CDDS_PREPAINT) {
                *result |= ui::CDRF_NOTIFYITEMDRAW | ui::CDRF_NOTIFYPOSTPAINT | ui::CDRF_NOTIFYPOSTERASE;
                return true;
            }
            if (draw->customDraw.drawStage != ui::CDDS_ITEMPREPAINT) {
                return false;
            }
            const TreeItemState* record =
                findItemState(reinterpret_cast<TreeItemHandle>(draw->customDraw.itemSpec));
            if (record == nullptr) {
                return false;
            }
            // The registry's flag picks the colours. A selected row gets the system highlight with
            // focus and grey without it, and its own colours are ignored while it is selected.
            if (record->selected) {
                draw->textColor = ui::getSysColor(ui::COLOR_HIGHLIGHTTEXT);
                draw->textBackgroundColor =
                    ui::getFocus() == m_hWnd ? ui::getSysColor(ui::COLOR_HIGHLIGHT) : ui::rgb(192, 192, 192);
                ui::setTextColor(draw->customDraw.hdc, draw->textColor);
                ui::setBkColor(draw->customDraw.hdc, draw->textBackgroundColor);
            } else {
                if (record->textColour != kNoColour) {
                    draw->textColor = record->textColour;
                }
                if (record->backgroundColour != kNoColour) {
                    draw->textBackgroundColor = record->backgroundColour;
                }
                // The control can consider a row selected that the registry does not, such as a
                // caret moved with Ctrl. Setting the ordinary colours makes such a row look
                // unselected.
                if ((draw->customDraw.itemState & ui::CDIS_SELECTED) != 0) {
                    // The control draws its own selection with the context's colours.
                    const auto colour = [this](uint32_t own, uint32_t message, int system) {
                        // The first colour that is set wins: the row's own, then the tree's, then
                        // the system's. kNoColour marks an unset one at either of the first two
                        // steps.
                        if (own != kNoColour) {
                            return own;
                        }
                        const auto tree = static_cast<uint32_t>(SendMessage(message));
                        return tree != kNoColour ? tree : ui::getSysColor(system);
                    };
                    ui::setTextColor(draw->customDraw.hdc,
                                     colour(record->textColour, ui::TVM_GETTEXTCOLOR, ui::COLOR_WINDOWTEXT));
                    ui::setBkColor(draw->customDraw.hdc,
                                   colour(record->backgroundColour, ui::TVM_GETBKCOLOR, ui::COLOR_WINDOW));
                }
            }
            if (record->font != nullptr) {
                ui::selectObject(draw->customDraw.hdc, record->font);
            }
            *result |= ui::CDRF_NEWFONT;
            return false;
        }
        default:
            return false;
    }
}

// ---- drag and drop ----

void MultiTreeWidget::setDragImageList(ui::CImageList* images) {
    // Takes ownership of the new list and deletes the one before. Passing the list already held
    // must do nothing, or it would be deleted and then kept.
    if (images != dragImageList_) {
        delete dragImageList_;
        dragImageList_ = images;
    }
}

void MultiTreeWidget::beginDrag(TreeItemHandle item, ui::Point point) {
    // A label edit, pending or open, is dropped first so that no editor appears or stays open
    // during the drag.
    if (editTimer_ != 0) {
        ui::killTimer(m_hWnd, editTimer_);
        editTimer_ = 0;
    }
    if (GetEditControl() != nullptr) {
        EndEditLabelNow(true);
    }
    dragItem_ = item;
    dropTarget_ = nullptr;
    // The cursors are loaded at the first drag and kept for later ones.
    if (moveCursor_ == nullptr) {
        moveCursor_ = ui::loadNamedCursor(u"drag_move.cur");
        copyCursor_ = ui::loadNamedCursor(u"drag_copy.cur");
        noDropCursor_ = ui::loadCursor(ui::kCursorNo);
    }
    savedCursor_ = ui::getCursor();
    // A drag starts just when exactly one displayed row is selected. Otherwise dragging_ stays
    // false, and later mouse moves and the button release do nothing for it.
    if (!hasSingleDragItem()) {
        return;
    }
    SetFocus();
    dragging_ = true;
    if (dragImageList_ != nullptr) {
        int32_t width = 0;
        int32_t height = 0;
        dragImageList_->GetIconSize(width, height);
        // The hot spot is the middle of the image: a 32 by 32 image hangs at (16, 16) from the
        // cursor.
        dragImageList_->BeginDrag(0, {width / 2, height / 2});
        ui::Point screen = point;
        ui::clientToScreen(m_hWnd, screen);
        // With no window given, the image is drawn over the whole screen, so its positions are
        // screen coordinates. That is why dragMove converts the point as well.
        ui::CImageList::DragEnter(nullptr, screen);
    }
    ui::setCapture(m_hWnd);
    scrollTimer_ = ui::setTimer(m_hWnd, kScrollTimer, 75);
}

void MultiTreeWidget::setDragCursor() {
    // Reads dropTarget_, so callers set that first. Ctrl is sampled at each mouse move, and
    // pressing it during the drag changes the cursor at the next one.
    if (canDropOnTarget()) {
        ui::setCursor(controlDown() ? copyCursor_ : moveCursor_);
    } else {
        ui::setCursor(noDropCursor_);
        SetInsertMark(nullptr);
    }
}

void MultiTreeWidget::dragMove(ui::Point point) {
    if (!dragging_) {
        return;
    }
    ui::Point screen = point;
    ui::clientToScreen(m_hWnd, screen);
    ui::CImageList::DragMove(screen);
    const TreeItemHandle item = HitTest(point);
    if (item == nullptr) {
        dropTarget_ = nullptr;
        SelectDropTarget(nullptr);
        setDragCursor();
        return;
    }
    // The image is hidden while the highlight changes beneath it and shown again at the end;
    // otherwise the repainted rows and the image would leave traces of each other.
    ui::CImageList::DragShowNolock(false);
    if (hoverItem_ == nullptr) {
        hoverItem_ = GetDropHilightItem();
    }
    SelectDropTarget(item);
    dropTarget_ = item;
    dropPoint_ = point;
    setDragCursor();
    // Starts the five-second wait before a branch under the cursor opens or closes. Setting a
    // timer with the same id restarts it, so moves over hoverItem_ keep pushing the moment back.
    if (expandTimer_ == 0 || item == hoverItem_) {
        expandTimer_ = ui::setTimer(m_hWnd, kExpandTimer, 5000);
    }
    ui::CImageList::DragShowNolock(true);
}

void MultiTreeWidget::scrollTick() {
    ++scrollTicks_;
    ui::Point cursor = ui::getCursorPosition();
    ui::CImageList::DragMove(cursor);
    const TreeItemHandle first = GetFirstVisibleItem();
    ui::Rect client;
    ui::getClientRect(m_hWnd, client);
    ui::Point topLeft{client.left, client.top};
    ui::Point bottomRight{client.right, client.bottom};
    ui::clientToScreen(m_hWnd, topLeft);
    ui::clientToScreen(m_hWnd, bottomRight);
    const auto due = [this](int32_t distance) {
        // The farther the cursor is past the 10-pixel edge zone, the more often the tree scrolls.
        // A distance of 45 gives n = 2, so every fourth tick of 75 ms counts, or one line per 300
        // ms. From 100 on each tick counts. Testing n >= 6 first keeps the divisor from reaching
        // zero.
        const int32_t n = distance / 20;
        return n >= 6 || scrollTicks_ % (6 - n) == 0;
    };
    TreeItemHandle highlighted = nullptr;
    if (cursor.y < topLeft.y + 10) {
        if (!due(topLeft.y + 10 - cursor.y)) {
            return;
        }
        ui::CImageList::DragShowNolock(false);
        SendMessage(ui::WM_VSCROLL, ui::SB_LINEUP, 0);
        highlighted = first;
        SelectDropTarget(highlighted);
    } else if (cursor.y > bottomRight.y - 10) {
        if (!due(cursor.y - (bottomRight.y - 10))) {
            return;
        }
        ui::CImageList::DragShowNolock(false);
        SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
        // The first row was read before the scroll, so the walk counts from the former top row:
        // with 10 visible rows it takes 9 steps, to the tenth.
        const uint32_t visible = GetVisibleCount();
        highlighted = first;
        for (uint32_t i = 1; i < visible && highlighted != nullptr; ++i) {
            highlighted = GetNextVisibleItem(highlighted);
        }
        if (highlighted != nullptr) {
            SelectDropTarget(highlighted);
        }
    } else {
        return;
    }
    // The highlighted row also becomes the drop target, so releasing the button after a scroll,
    // without another mouse move, drops on the row shown.
    dropTarget_ = highlighted;
    ui::CImageList::DragShowNolock(true);
}

void MultiTreeWidget::expandTick() {
    // The wait is for a single action, so the timer stops here, and a zero id lets dragMove start
    // the next one.
    if (expandTimer_ != 0) {
        ui::killTimer(m_hWnd, expandTimer_);
        expandTimer_ = 0;
    }
    ui::Point cursor = ui::getCursorPosition();
    ui::screenToClient(m_hWnd, cursor);
    const TreeItemHandle item = HitTest(cursor);
    // The row must be under the cursor, highlighted and the current drop target all at once; if
    // the cursor moved on in the meantime, nothing opens. An open branch is closed and a closed
    // one opened.
    if (item != nullptr && GetDropHilightItem() == item && item == dropTarget_ && ItemHasChildren(item)) {
        const bool expanded = (GetItemState(item, ui::TVIS_EXPANDED) & ui::TVIS_EXPANDED) != 0;
        Expand(item, expanded ? ui::TVE_COLLAPSE : ui::TVE_EXPAND);
        ui::invalidateRect(m_hWnd, nullptr, true);
    }
}

void MultiTreeWidget::cancelDrag() {
    // Clearing the target makes acceptDrop refuse, so a cancelled drag shares endDrag's clean-up
    // without copying or moving anything.
    dropTarget_ = nullptr;
    endDrag();
}

void MultiTreeWidget::endDrag() {
    SetInsertMark(nullptr);
    if (!dragging_) {
        return;
    }
    // Cleared before the rest of the clean-up, so a call arriving during it returns at the test
    // above.
    dragging_ = false;
    if (dragImageList_ != nullptr) {
        ui::CImageList::DragLeave(this);
        ui::CImageList::EndDrag();
    }
    if (ui::getCapture() == m_hWnd) {
        ui::releaseCapture();
    }
    ui::setCursor(savedCursor_);
    // Frees the image list, which serves one drag, and must follow the calls that take the image
    // off the screen.
    setDragImageList(nullptr);
    SelectDropTarget(nullptr);
    hoverItem_ = nullptr;
    for (uintptr_t* id : {&expandTimer_, &scrollTimer_}) {
        if (*id != 0) {
            ui::killTimer(m_hWnd, *id);
            *id = 0;
        }
    }
    // The copy flag is passed by reference, so acceptDrop can change the operation; the one here
    // leaves it as the Ctrl key set it.
    bool copy = controlDown();
    if (!acceptDrop(copy)) {
        return;
    }
    const TreeItemHandle target = dropTarget_;
    // The branch is copied in full before the source is removed, so a failed insertion of its top
    // row leaves the tree as it was. The copy becomes the target's last child.
    const TreeItemHandle made = copyBranch(dragItem_, target, ui::TVI_LAST);
    if (made == nullptr) {
        return;
    }
    invalidateItem(made, false, true);
    if (!copy) {
        // The parent is read before the deletion, as the dragged row's handle is no longer valid
        // after it.
        const TreeItemHandle parent = GetParentItem(dragItem_);
        deleteItemSelectNeighbour(dragItem_);
        if (parent != nullptr) {
            invalidateItem(parent, false, true);
        }
    }
    selectAll(false);
    setItemState(made, ui::TVIS_SELECTED | ui::TVIS_FOCUSED, ui::TVIS_SELECTED | ui::TVIS_FOCUSED);
    Expand(target, ui::TVE_EXPAND);
    SetInsertMark(nullptr);
}

TreeItemHandle MultiTreeWidget::copyItem(TreeItemHandle item, TreeItemHandle parent,
                                         TreeItemHandle insertAfter) {
    // A local copy, because the insertion record holds just a pointer to the text, which must stay
    // alive until InsertItem returns.
    std::u16string text = GetItemText(item);
    int32_t image = 0;
    int32_t selectedImage = 0;
    GetItemImage(item, image, selectedImage);
    ui::TreeInsert insert;
    insert.parent = parent;
    insert.insertAfter = insertAfter;
    insert.item.mask = ui::TVIF_TEXT | ui::TVIF_IMAGE | ui::TVIF_SELECTEDIMAGE | ui::TVIF_PARAM;
    insert.item.text = text.data();
    insert.item.image = image;
    insert.item.selectedImage = selectedImage;
    // The data value itself is copied, so during a move source and copy hold the same one until
    // the source is deleted.
    insert.item.param = static_cast<ui::LParam>(GetItemData(item));
    const TreeItemHandle made = InsertItem(insert);
    if (made != nullptr) {
        // Carries over the state image, such as a check mark. It is set after the insertion
        // because setItemState needs the record that the insertion creates.
        setItemState(made, GetItemState(item, ui::TVIS_STATEIMAGEMASK), ui::TVIS_STATEIMAGEMASK);
    }
    return made;
}

TreeItemHandle MultiTreeWidget::copyBranch(TreeItemHandle item, TreeItemHandle parent,
                                           TreeItemHandle insertAfter) {
    const TreeItemHandle made = copyItem(item, parent, insertAfter);
    if (made == nullptr) {
        return nullptr;
    }
    // Children are copied depth first, each placed last, which preserves their order. The
    // destination must lie outside the copied branch: inside it, the walk would meet its own new
    // rows and not end. canDropOnTarget refuses such targets.
    for (TreeItemHandle child = GetChildItem(item); child != nullptr; child = GetNextSiblingItem(child)) {
        copyBranch(child, made, ui::TVI_LAST);
    }
    invalidateItem(parent, false, true);
    return made;
}

bool MultiTreeWidget::hasSingleDragItem() {
    if (dragItem_ == nullptr) {
        return false;
    }
    const TreeItemHandle first = getFirstSelectedItem();
    // A second selected row is enough to refuse, so the search stops there without counting the
    // rest.
    return first != nullptr && getNextSelectedItem(first) == nullptr;
}

// An empty target refuses: a release over empty space drops nothing.
bool MultiTreeWidget::canDropOnTarget() {
    if (dropTarget_ == nullptr || dragItem_ == nullptr) {
        return false;
    }
    // Climbs from the target to the root and refuses if the dragged row is on the way, which rules
    // out dropping a row on itself or on a descendant. Its current parent is accepted, and the row
    // then becomes the last child there.
    for (TreeItemHandle item = dropTarget_; item != nullptr; item = GetParentItem(item)) {
        if (item == dragItem_) {
            return false;
        }
    }
    return true;
}

bool MultiTreeWidget::acceptDrop(bool&) { return canDropOnTarget(); }

}  // namespace mfcutil::widgets
