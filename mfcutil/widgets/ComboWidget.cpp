/*
 * Extends the combo box with a fitted drop-down width, a hover border and a list whose entries
 * carry whole numbers. The window calls are guarded by a null test of m_hWnd, so the objects can
 * be used before their window exists. The hover flag set by hoverMove and cleared by hoverLeave
 * decides which frame drawBorder paints. In the sorted list setItems rebuilds two maps, position
 * to value and value to position, which the selection methods then read.
 */
#include "mfcutil/widgets/ComboWidget.h"

#include <algorithm>

#include "base/locale/LanguageRules.h"
#include "base/locale/Locale.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

std::u16string ComboWidget::getText() const { return m_hWnd != nullptr ? GetWindowText() : std::u16string(); }

void ComboWidget::setText(std::u16string_view text) {
    if (m_hWnd != nullptr) {
        SetWindowText(text);
    }
}

std::u16string ComboWidget::getItemText(int32_t index) const {
    return m_hWnd != nullptr ? GetLBText(index) : std::u16string();
}

// Measures the entries on the combo's own device context and takes the widest. With a widest text
// of 120 pixels, a scroll bar of 17 and a "0" of 7 the list becomes 144 wide; an empty list gets
// just the width of "0". Call it again after the entries or the font change.
void ComboWidget::fitDroppedWidth() {
    if (m_hWnd == nullptr) {
        return;
    }
    const ui::DeviceContextHandle dc = ui::getDC(m_hWnd);
    // A fresh device context does not carry the control's font, so without this the widths would
    // be measured in another one. A null answer means the control uses the system font.
    const auto font = reinterpret_cast<ui::GdiObject>(SendMessage(ui::WM_GETFONT));
    const ui::GdiObject previous = font != nullptr ? ui::selectObject(dc, font) : nullptr;
    const auto widthOf = [dc](std::u16string_view text) {
        ui::Size size;
        ui::getTextExtentPoint32(dc, text, size);
        return size.cx;
    };
    int32_t widest = 0;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        widest = std::max(widest, widthOf(GetLBText(i)) + ui::getSystemMetrics(ui::SM_CXVSCROLL));
    }
    widest += widthOf(u"0");
    // The font belongs to the control: it is taken out of the device context before the release
    // and not deleted here.
    if (previous != nullptr) {
        ui::selectObject(dc, previous);
    }
    ui::releaseDC(m_hWnd, dc);
    SetDroppedWidth(widest);
}

// The window system has no leave tracking to request; the owner calls
// hoverLeave when the mouse goes.
void ComboWidget::hoverMove() {
    // The flag lets just the first move through, so further mouse moves do not set the style and
    // repaint again.
    if (!hover && m_hWnd != nullptr) {
        hover = true;
        ui::setWindowLongPtr(m_hWnd, ui::GWL_EXSTYLE,
                             static_cast<intptr_t>(GetExStyle() | ui::WS_EX_CLIENTEDGE));
        ui::invalidateRect(m_hWnd);
    }
}

void ComboWidget::hoverLeave() {
    // Cleared before the window test, so the flag does not outlast a window that has gone.
    hover = false;
    if (m_hWnd != nullptr) {
        ui::setWindowLongPtr(m_hWnd, ui::GWL_EXSTYLE,
                             static_cast<intptr_t>(GetExStyle() & ~ui::WS_EX_CLIENTEDGE));
        ui::invalidateRect(m_hWnd);
    }
}

void ComboWidget::drawBorder() {
    if (m_hWnd == nullptr) {
        return;
    }
    ui::Rect rect;
    ui::getClientRect(m_hWnd, rect);
    const int32_t dx = ui::getSystemMetrics(ui::SM_CXEDGE);
    const int32_t dy = ui::getSystemMetrics(ui::SM_CYEDGE);
    rect = {rect.left - dx, rect.top - dy, rect.right + dx, rect.bottom + dy};
    const ui::DeviceContextHandle dc = ui::getDC(m_hWnd);
    if ((GetStyle() & ui::WS_DISABLED) != 0 || !hover) {
        const ui::GdiObject pen = ui::createPen(ui::PS_SOLID, 1, ui::rgb(128, 128, 128));
        const ui::GdiObject oldPen = ui::selectObject(dc, pen);
        // Rectangle also fills its inside with the selected brush; the null brush keeps the
        // combo's contents from being painted over.
        const ui::GdiObject oldBrush = ui::selectObject(dc, ui::getStockObject(ui::NULL_BRUSH));
        ui::rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
        // The old objects go back first, because a pen still selected into a device context must
        // not be deleted.
        ui::selectObject(dc, oldBrush);
        ui::selectObject(dc, oldPen);
        ui::deleteObject(pen);
    } else {
        ui::drawEdge(dc, rect, ui::EDGE_SUNKEN, ui::BF_TOP | ui::BF_LEFT | ui::BF_BOTTOM);
    }
    ui::releaseDC(m_hWnd, dc);
}

// Positions in the maps are the loop's own count, not what AddString answers, so the control must
// append entries and not sort them itself. The items (5, "b") and (2, "A") end as position 0 with
// value 2 and position 1 with value 5. Without a window the maps are still filled, but no text is
// added.
void SortedIntComboWidget::setItems(const std::vector<Item>& items) {
    const int32_t selection = m_hWnd != nullptr ? GetCurSel() : -1;
    if (m_hWnd != nullptr) {
        SetCurSel(-1);
        ResetContent();
    }
    valueByIndex_.clear();
    indexByValue_.clear();
    std::vector<Item> sorted = items;
    if (!keepOrder) {
        Locale* locale = getCurrentLocale();
        std::stable_sort(sorted.begin(), sorted.end(), [locale](const Item& a, const Item& b) {
            const int32_t order = locale != nullptr ? locale->compareIgnoreCase(a.second, b.second)
                                                    : compareIgnoreCaseByLanguage(1033, a.second, b.second);
            return order < 0;
        });
    }
    for (size_t i = 0; i < sorted.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        if (m_hWnd != nullptr) {
            AddString(sorted[i].second);
        }
        valueByIndex_[index] = sorted[i].first;
        // When a value occurs twice the later position wins here, while both positions still lead
        // back to the value.
        indexByValue_[sorted[i].first] = index;
    }
    // The position is restored, not the value.
    if (m_hWnd != nullptr) {
        SetCurSel(selection);
    }
}

void SortedIntComboWidget::setItems(const std::map<int32_t, std::u16string>& items) {
    // A map hands its entries over by ascending value, which is the order shown with keepOrder and
    // the order among equal texts without it.
    setItems(std::vector<Item>(items.begin(), items.end()));
}

// An entry whose value is 0 gives the same answer as no selection; callers that must tell them
// apart need GetCurSel.
int32_t SortedIntComboWidget::getSelectedValue() const {
    const int32_t selection = m_hWnd != nullptr ? GetCurSel() : -1;
    if (selection < 0) {
        return 0;
    }
    const auto found = valueByIndex_.find(selection);
    return found != valueByIndex_.end() ? found->second : 0;
}

void SortedIntComboWidget::selectValue(int32_t value) {
    const int32_t index = indexOfValue(value);
    if (index >= 0 && m_hWnd != nullptr) {
        SetCurSel(index);
    }
}

int32_t SortedIntComboWidget::indexOfValue(int32_t value) const {
    const auto found = indexByValue_.find(value);
    return found != indexByValue_.end() ? found->second : -1;
}

}  // namespace mfcutil::widgets
