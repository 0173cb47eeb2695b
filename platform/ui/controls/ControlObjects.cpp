/*
 * Turns calls on control objects into messages to the window behind them. The objects keep no copy
 * of a control's state: getters send a message and narrow its result to int32_t, so negative codes
 * such as -1 come through as they are. Text crosses as pointers to null-terminated UTF-16 carried
 * in lParam, so the buffers behind them must last until SendMessage returns.
 */
#include "platform/ui/controls/ControlObjects.h"

#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"

namespace platform::ui {

IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

void CEdit::SetSel(int32_t start, int32_t end, bool noScroll) {
    SendMessage(EM_SETSEL, static_cast<WParam>(start), static_cast<LParam>(end));
    if (!noScroll) {
        SendMessage(EM_SCROLLCARET);
    }
}

int32_t CButton::GetCheck() const { return static_cast<int32_t>(SendMessage(BM_GETCHECK)); }

void CButton::SetCheck(int32_t check) { SendMessage(BM_SETCHECK, static_cast<WParam>(check)); }

int32_t CComboBox::AddString(std::u16string_view text) {
    // A string_view need not end in a null, which the message requires; the copy adds one and
    // stays alive through the call.
    const std::u16string copy(text);
    return static_cast<int32_t>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LParam>(copy.c_str())));
}

void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }

int32_t CComboBox::GetCount() const { return static_cast<int32_t>(SendMessage(CB_GETCOUNT)); }

int32_t CComboBox::GetCurSel() const { return static_cast<int32_t>(SendMessage(CB_GETCURSEL)); }

int32_t CComboBox::SetCurSel(int32_t index) {
    return static_cast<int32_t>(SendMessage(CB_SETCURSEL, static_cast<WParam>(index)));
}

std::u16string CComboBox::GetLBText(int32_t index) const {
    const auto length = static_cast<int32_t>(SendMessage(CB_GETLBTEXTLEN, static_cast<WParam>(index)));
    // A negative length is the control's error answer for a bad index; it must be caught before it
    // is cast to size_t.
    if (length < 0) {
        return {};
    }
    // The reported length leaves out the terminator, hence the extra element.
    std::vector<char16_t> buffer(static_cast<size_t>(length) + 1, u'\0');
    SendMessage(CB_GETLBTEXT, static_cast<WParam>(index), reinterpret_cast<LParam>(buffer.data()));
    return std::u16string(buffer.data());
}

int32_t CComboBox::SetDroppedWidth(int32_t width) {
    return static_cast<int32_t>(SendMessage(CB_SETDROPPEDWIDTH, static_cast<WParam>(width)));
}

int32_t CComboBox::GetDroppedWidth() const { return static_cast<int32_t>(SendMessage(CB_GETDROPPEDWIDTH)); }

CWnd* CSpinButtonCtrl::GetBuddy() const {
    const auto buddy = reinterpret_cast<WindowHandle>(SendMessage(UDM_GETBUDDY));
    return buddy != nullptr ? CWnd::FromHandle(buddy) : nullptr;
}

int32_t CSpinButtonCtrl::SetPos(int32_t position) {
    // Only 16 bits of the position are sent: -5 stays -5, but 70000 arrives as 4464.
    return static_cast<int32_t>(
        SendMessage(UDM_SETPOS, 0, static_cast<LParam>(static_cast<int16_t>(position))));
}

// The position is the low word; the high word flags a buddy that does not read.
int32_t CSpinButtonCtrl::GetPos() const {
    // The cast to int16_t restores the sign: a low word of 0xFFFB reads as -5.
    return static_cast<int16_t>(loWord(static_cast<uintptr_t>(SendMessage(UDM_GETPOS))));
}

int32_t CProgressCtrl::SetPos(int32_t position) {
    return static_cast<int32_t>(SendMessage(PBM_SETPOS, static_cast<WParam>(position)));
}

int32_t CProgressCtrl::GetPos() const { return static_cast<int32_t>(SendMessage(PBM_GETPOS)); }

int32_t CSliderCtrl::GetPos() const { return static_cast<int32_t>(SendMessage(TBM_GETPOS)); }

// The 1 in wParam asks the slider to redraw at the new position.
void CSliderCtrl::SetPos(int32_t position) { SendMessage(TBM_SETPOS, 1, static_cast<LParam>(position)); }

}  // namespace platform::ui
