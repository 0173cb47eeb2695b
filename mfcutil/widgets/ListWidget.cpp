/*
 * Adds cell editing, hit-testing and selection helpers to a report list. editCell lays an
 * InPlaceEdit over a cell; Enter, Escape or a scroll of the list moves the focus away, and that
 * loss of focus is the one path that reports the result, destroys the window and so deletes the
 * object. Callers must therefore not keep the edit's pointer beyond that moment. The list stores
 * no edited text itself: the owner gets a notification and decides.
 */
#include "mfcutil/widgets/ListWidget.h"

#include <algorithm>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

using platform::ui::CListCtrl;
IMPLEMENT_DYNAMIC(ListWidget, CListCtrl)

int32_t ListWidget::columnCount() const {
    int32_t count = 0;
    ui::ListColumn column;
    column.mask = ui::LVCF_FMT;
    // Asking for a column past the last one fails, which ends the count.
    while (GetColumn(count, column)) {
        ++count;
    }
    return count;
}

InPlaceEdit* ListWidget::editCell(int32_t item, int32_t column) {
    // Scrolls the row fully into view first, since the rectangle read below depends on the scroll
    // position.
    if (!EnsureVisible(item, true) || column < 0 || column >= columnCount()) {
        return nullptr;
    }
    const int32_t width = GetColumnWidth(column);
    if (width <= 4) {
        return nullptr;
    }
    int32_t offset = 0;
    for (int32_t c = 0; c < column; ++c) {
        offset += GetColumnWidth(c);
    }
    ui::Rect rect;
    ui::Rect client;
    if (!GetItemRect(item, rect, ui::LVIR_BOUNDS)) {
        return nullptr;
    }
    ui::getClientRect(m_hWnd, client);
    // A cell that starts outside the client area is scrolled to its left edge. With an offset of
    // 180 and a row starting at -200 the cell starts at -20; scrolling by -20 moves the row to
    // -180 and the cell to 0.
    if (offset + rect.left < 0 || offset + rect.left > client.right) {
        const int32_t shift = offset + rect.left;
        SendMessage(ui::LVM_SCROLL, static_cast<ui::WParam>(shift), 0);
        rect.left -= shift;
    }
    ui::ListColumn format;
    format.mask = ui::LVCF_FMT;
    GetColumn(column, format);
    const int32_t left = rect.left + offset;
    // The edit ends at the client's border even when the column runs on beyond it.
    const ui::Rect place{left, rect.top, std::min(left + width, client.right), rect.bottom};
    // Keeps the list from painting over the edit.
    ModifyStyle(0, ui::WS_CLIPCHILDREN);
    uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER | ui::ES_AUTOHSCROLL;
    if ((format.format & ui::LVCFMT_RIGHT) != 0) {
        style |= ui::ES_RIGHT;
    } else if ((format.format & ui::LVCFMT_CENTER) != 0) {
        style |= ui::ES_CENTER;
    }
    // Owned by its window once that exists: PostNcDestroy deletes it.
    auto* edit = new InPlaceEdit(item, column, getCellText(item, column));
    if (!edit->CreateEx(0, u"Edit", u"", style, place, this, InPlaceEdit::kControlId)) {
        delete edit;  // a window that never came has no destruction to delete it
        return nullptr;
    }
    return edit;
}

std::u16string ListWidget::getCellText(int32_t item, int32_t column) const {
    return GetItemText(item, column);
}

// The row comes from HitTest, and the walk over the visible rows finds the column. Views other
// than report have no columns and answer column 0.
std::pair<int32_t, int32_t> ListWidget::hitTestCell(ui::Point point) const {
    const int32_t item = HitTest(point);
    if ((GetStyle() & ui::LVS_TYPEMASK) != ui::LVS_REPORT) {
        return {item, 0};
    }
    const int32_t top = GetTopIndex();
    const int32_t last = std::min(top + GetCountPerPage(), GetItemCount());
    const int32_t columns = columnCount();
    // Goes one row past the full page to take in a row cut off at the bottom: with top row 10 and
    // 5 rows to a page, rows 10 to 15 are tried.
    for (int32_t row = top; row <= last && row < GetItemCount(); ++row) {
        ui::Rect rect;
        if (!GetItemRect(row, rect, ui::LVIR_BOUNDS) || point.y < rect.top || point.y >= rect.bottom) {
            continue;
        }
        int32_t left = rect.left;
        for (int32_t column = 0; column < columns; ++column) {
            const int32_t width = GetColumnWidth(column);
            // Both edges count, so a point on a shared border belongs to the left column, which is
            // tested first.
            if (left <= point.x && point.x <= left + width) {
                return {item, column};
            }
            left += width;
        }
    }
    return {-1, -1};
}

int32_t ListWidget::getSelectedItem() const { return GetNextItem(-1, ui::LVNI_SELECTED); }

int32_t ListWidget::getFocusedItem() const { return GetNextItem(-1, ui::LVNI_FOCUSED); }

void ListWidget::getSelectedItems(std::vector<int32_t>& items) const {
    items.clear();
    items.reserve(GetSelectedCount());
    for (int32_t index = GetNextItem(-1, ui::LVNI_SELECTED); index >= 0;
         index = GetNextItem(index, ui::LVNI_SELECTED)) {
        items.push_back(index);
    }
}

bool ListWidget::hasSelection() const { return GetSelectedCount() > 0; }

// Item -1 stands for all items at once.
void ListWidget::selectAll() { SetItemState(-1, ui::LVIS_SELECTED, ui::LVIS_SELECTED); }

void ListWidget::invertSelection() {
    const int32_t count = GetItemCount();
    for (int32_t index = 0; index < count; ++index) {
        SetItemState(index, GetItemState(index, ui::LVIS_SELECTED) ^ ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    }
}

void ListWidget::selectItem(int32_t index, bool exclusive) {
    if (exclusive) {
        SetItemState(-1, 0, ui::LVIS_SELECTED);
    } else {
        // The mark is the anchor from which a later Shift selection extends.
        SetSelectionMark(index);
    }
    SetItemState(index, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
}

// Growing appends the missing items; shrinking empties the list and builds it again. From 4 to 10
// inserts items 4 to 9, while from 10 to 4 deletes ten and inserts 0 to 3, which also drops the
// selection.
void ListWidget::setItemCount(int32_t n) {
    int32_t count = GetItemCount();
    if (count == n) {
        return;
    }
    if (n < count) {
        DeleteAllItems();
        count = 0;
    } else {
        // Merely reserves room ahead of the insertions; the items are still made by the loop
        // below.
        SendMessage(ui::LVM_SETITEMCOUNT, static_cast<ui::WParam>(n), 0);
    }
    // Every item is a text callback item alike, so appending them makes the
    // same list as inserting each at the top, without moving the others.
    for (int32_t i = count; i < n; ++i) {
        ui::ListItem item;
        item.mask = ui::LVIF_TEXT;
        item.item = i;
        item.text = ui::LPSTR_TEXTCALLBACKW;
        InsertItem(item);
    }
}

void ListWidget::redrawVisibleItems() {
    const int32_t count = GetItemCount();
    if (count > 0) {
        // Starts one row above the top one; the range runs to the last item, not to the last
        // visible one.
        const int32_t first = std::max(0, GetTopIndex() - 1);
        SendMessage(ui::LVM_REDRAWITEMS, static_cast<ui::WParam>(first), count - 1);
    }
}

ui::LResult ListWidget::WindowProc(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    if ((message == ui::WM_HSCROLL || message == ui::WM_VSCROLL) && ui::getFocus() != m_hWnd) {
        // Ends a running in-place edit through its loss of focus.
        SetFocus();
    }
    return ui::CListCtrl::WindowProc(message, wParam, lParam);
}

InPlaceEdit::InPlaceEdit(int32_t item, int32_t column, std::u16string initialText)
    : item_(item), column_(column), initialText_(std::move(initialText)) {}

// Wheel messages are dropped. The keys listed, and any key pressed with Ctrl, go straight to the
// edit, so that a dialog or an accelerator table does not take Enter, Escape or Delete first.
bool InPlaceEdit::PreTranslateMessage(ui::Message& message) {
    if (message.message == ui::WM_MOUSEWHEEL) {
        return true;
    }
    if (message.message == ui::WM_KEYDOWN &&
        (message.wParam == ui::VK_RETURN || message.wParam == ui::VK_ESCAPE ||
         message.wParam == ui::VK_DELETE || ui::isKeyDown(ui::VK_CONTROL))) {
        ui::translateMessage(message);
        ui::dispatchMessage(message);
        return true;
    }
    return ui::CWnd::PreTranslateMessage(message);
}

ui::LResult InPlaceEdit::WindowProc(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    switch (message) {
        case ui::WM_CREATE: {
            // The base class goes first, because font, text and selection need a finished edit
            // control.
            const ui::LResult created = EditWidget::WindowProc(message, wParam, lParam);
            if (created == -1) {
                return -1;
            }
            if (ui::CWnd* list = GetParent()) {
                SendMessage(ui::WM_SETFONT, static_cast<ui::WParam>(list->SendMessage(ui::WM_GETFONT)), 0);
            }
            SetWindowText(initialText_);
            SetFocus();
            SetSel(0, -1, false);
            return created;
        }
        case ui::WM_CHAR:
            if (wParam == ui::VK_ESCAPE || wParam == ui::VK_RETURN) {
                cancelled_ = wParam == ui::VK_ESCAPE;
                if (ui::CWnd* list = GetParent()) {
                    // Moving the focus sends WM_KILLFOCUS at once, which reports, destroys the
                    // window and deletes this object. cancelled_ must be set before, and no member
                    // may be used afterwards.
                    list->SetFocus();
                }
                return 0;
            } else {
                const ui::LResult result = EditWidget::WindowProc(message, wParam, lParam);
                // Runs after the base class has put in the character, so the new text is measured.
                widenToText();
                return result;
            }
        case ui::WM_KILLFOCUS: {
            const ui::LResult result = EditWidget::WindowProc(message, wParam, lParam);
            // The report reads the text from the window, so it comes before the destruction.
            // DestroyWindow deletes this object, which is why the result waits in a local
            // variable.
            tellParent();
            DestroyWindow();
            return result;
        }
        default:
            return EditWidget::WindowProc(message, wParam, lParam);
    }
}

void InPlaceEdit::widenToText() {
    ui::CWnd* list = GetParent();
    if (list == nullptr) {
        return;
    }
    const std::u16string text = GetWindowText();
    const ui::DeviceContextHandle dc = ui::getDC(list->m_hWnd);
    const auto font = reinterpret_cast<ui::GdiObjectHandle>(list->SendMessage(ui::WM_GETFONT));
    const ui::GdiObjectHandle old = font != nullptr ? ui::selectObject(dc, font) : nullptr;
    ui::Size extent;
    ui::getTextExtentPoint32(dc, text, extent);
    if (old != nullptr) {
        ui::selectObject(dc, old);
    }
    ui::releaseDC(list->m_hWnd, dc);
    ui::Rect rect;
    ui::getWindowRect(m_hWnd, rect);
    ui::Point topLeft{rect.left, rect.top};
    ui::screenToClient(list->m_hWnd, topLeft);
    const int32_t width = rect.right - rect.left;
    // Grows the edit but never narrows it. An 80 wide edit at x 60 with a text of 120 wants 125;
    // in a client area 160 wide it ends at 160 and becomes 100 wide.
    if (width < extent.cx + 5) {
        ui::Rect client;
        ui::getClientRect(list->m_hWnd, client);
        const int32_t right = std::min(topLeft.x + extent.cx + 5, client.right);
        ui::moveWindow(m_hWnd, topLeft.x, topLeft.y, right - topLeft.x, rect.bottom - rect.top);
    }
}

// Sends the notification in the list's name to the list's parent. The text pointer refers to a
// local string, so the receiver must copy what it wants to keep before it returns.
void InPlaceEdit::tellParent() {
    ui::CWnd* list = GetParent();
    ui::CWnd* owner = list != nullptr ? list->GetParent() : nullptr;
    if (owner == nullptr) {
        return;
    }
    std::u16string text = GetWindowText();
    ui::NotifyListDisplayInfo info;
    info.header.windowFrom = list->m_hWnd;
    info.header.idFrom = kControlId;
    info.header.code = ui::LVN_ENDLABELEDITW;
    info.item.mask = ui::LVIF_TEXT;
    info.item.item = item_;
    info.item.subItem = column_;
    info.item.text = cancelled_ ? nullptr : text.data();
    info.item.textMax = static_cast<int32_t>(text.size());
    owner->SendMessage(ui::WM_NOTIFY, static_cast<ui::WParam>(list->GetDlgCtrlID()),
                       reinterpret_cast<ui::LParam>(&info));
}

void InPlaceEdit::PostNcDestroy() { delete this; }

}  // namespace mfcutil::widgets
