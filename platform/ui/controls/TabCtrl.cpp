/*
 * Wraps the tab control's messages in methods of a window object. The object keeps no tabs of its
 * own: each call goes by SendMessage to the control, whose procedure holds the state and gives the
 * answer. Methods that take an index turn a negative one away here, because as an unsigned WParam
 * it would become a very large number.
 */
#include "platform/ui/controls/TabCtrl.h"

#include <vector>

#include "platform/ui/core/Messages.h"

namespace platform::ui {

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

bool CTabCtrl::Create(uint32_t style, const Rect& rect, CWnd* parent, int32_t id) {
    return CreateEx(0, WC_TABCONTROL, u"", style | WS_CHILD, rect, parent, id);
}

int32_t CTabCtrl::InsertItem(int32_t index, std::u16string_view text) {
    // The view need not end in a terminator and TabItem wants a writable pointer, so a terminated
    // copy is passed; the control makes its own copy during the call.
    std::u16string copy(text);
    TabItem item{TCIF_TEXT, 0, 0, copy.data()};
    return InsertItem(index, item);
}

int32_t CTabCtrl::InsertItem(int32_t index, const TabItem& item) {
    // Without this, -1 would reach the control as an index past the end and append the tab.
    if (index < 0) {
        return -1;
    }
    return static_cast<int32_t>(
        SendMessage(TCM_INSERTITEMW, static_cast<WParam>(index), reinterpret_cast<LParam>(&item)));
}

bool CTabCtrl::GetItem(int32_t index, TabItem& item) const {
    return index >= 0 &&
           SendMessage(TCM_GETITEMW, static_cast<WParam>(index), reinterpret_cast<LParam>(&item)) != 0;
}

bool CTabCtrl::SetItem(int32_t index, const TabItem& item) {
    return index >= 0 &&
           SendMessage(TCM_SETITEMW, static_cast<WParam>(index), reinterpret_cast<LParam>(&item)) != 0;
}

std::u16string CTabCtrl::GetItemText(int32_t index) const {
    // Room for 1023 characters and the terminator; a longer text comes back cut.
    std::vector<char16_t> buffer(1024, u'\0');
    TabItem item{TCIF_TEXT, 0, 0, buffer.data(), static_cast<int32_t>(buffer.size())};
    return GetItem(index, item) ? std::u16string(buffer.data()) : std::u16string();
}

bool CTabCtrl::DeleteItem(int32_t index) {
    return index >= 0 && SendMessage(TCM_DELETEITEM, static_cast<WParam>(index)) != 0;
}

bool CTabCtrl::DeleteAllItems() { return SendMessage(TCM_DELETEALLITEMS) != 0; }

int32_t CTabCtrl::GetItemCount() const { return static_cast<int32_t>(SendMessage(TCM_GETITEMCOUNT)); }

int32_t CTabCtrl::GetCurSel() const { return static_cast<int32_t>(SendMessage(TCM_GETCURSEL)); }

int32_t CTabCtrl::SetCurSel(int32_t index) {
    // The answer -1 means either an index outside the tabs or no earlier selection.
    return index < 0 ? -1 : static_cast<int32_t>(SendMessage(TCM_SETCURSEL, static_cast<WParam>(index)));
}

bool CTabCtrl::GetItemRect(int32_t index, Rect& rect) const {
    return index >= 0 &&
           SendMessage(TCM_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&rect)) != 0;
}

int32_t CTabCtrl::HitTest(TabHitTest& test) const {
    return static_cast<int32_t>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LParam>(&test)));
}

void CTabCtrl::AdjustRect(bool larger, Rect& rect) const {
    SendMessage(TCM_ADJUSTRECT, larger ? 1 : 0, reinterpret_cast<LParam>(&rect));
}

CWnd* CTabCtrl::GetToolTips() const {
    const auto tips = reinterpret_cast<WindowHandle>(SendMessage(TCM_GETTOOLTIPS));
    return tips != nullptr ? CWnd::FromHandle(tips) : nullptr;
}

void CTabCtrl::SetToolTips(CWnd* toolTips) {
    SendMessage(TCM_SETTOOLTIPS, reinterpret_cast<WParam>(toolTips != nullptr ? toolTips->m_hWnd : nullptr));
}

}  // namespace platform::ui
