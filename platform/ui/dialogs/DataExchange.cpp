/*
 * Moves values between a dialog's controls and the variables bound to them: with
 * m_bSaveAndValidate true the controls are read, otherwise they are filled. Each DDX function
 * first offers its id to Collect, which, when a bindings list is set, records it and ends the call
 * before a window is touched. Otherwise PrepareCtrl finds the control and remembers it, so that a
 * later Fail can focus it before throwing DataExchangeFailure.
 */
#include "platform/ui/dialogs/DataExchange.h"

#include <charconv>
#include <climits>
#include <string>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/dialogs/DialogManager.h"

namespace platform::ui {

CDataExchange::CDataExchange(CWnd* dialog, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

// Does not return null: a missing control leaves through the exception.
WindowHandle CDataExchange::PrepareCtrl(int32_t id) {
    const WindowHandle control = getDlgItem(m_pDlgWnd->m_hWnd, id);
    if (control == nullptr) {
        Fail();
    }
    lastControl_ = control;
    return control;
}

// Never returns, and callers rely on that by going on without a return of their own. When saving,
// the whole text is selected so that typing replaces it.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && lastControl_ != nullptr) {
        setFocus(lastControl_);
        sendMessage(lastControl_, EM_SETSEL, 0, -1);
    }
    throw DataExchangeFailure();
}

bool CDataExchange::Collect(int32_t id, const char* className) {
    if (m_bindings == nullptr) {
        return false;
    }
    m_bindings->push_back({id, className});
    return true;
}

void DDX_Control(CDataExchange* exchange, int32_t id, CWnd& control) {
    if (exchange->Collect(id, control.GetRuntimeClass()->m_lpszClassName)) {
        return;
    }
    // A control that already has a window is left alone, so repeated exchanges subclass it once.
    if (control.m_hWnd == nullptr) {
        const WindowHandle window = exchange->PrepareCtrl(id);
        if (!control.SubclassWindow(window)) {
            exchange->Fail();
        }
    }
}

void DDX_Text(CDataExchange* exchange, int32_t id, std::u16string& value) {
    if (exchange->Collect(id, "")) {
        return;
    }
    const WindowHandle control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate) {
        value = getWindowText(control);
    } else {
        setWindowText(control, value);
    }
}

void DDX_Text(CDataExchange* exchange, int32_t id, int& value) {
    if (exchange->Collect(id, "")) {
        return;
    }
    const WindowHandle control = exchange->PrepareCtrl(id);
    if (!exchange->m_bSaveAndValidate) {
        const std::string text = std::to_string(value);
        setWindowText(control, std::u16string(text.begin(), text.end()));
        return;
    }
    std::string text;
    for (char16_t c : getWindowText(control)) {
        // Checked before the narrowing, which could otherwise turn another character into a digit.
        if (c >= 0x80) {
            exchange->Fail();
        }
        text.push_back(static_cast<char>(c));
    }
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) {
        exchange->Fail();
    }
    const std::string_view digits(text.data() + first, last - first + 1);
    // from_chars does not accept a plus sign, so it is skipped: " +12 " is trimmed to "+12" and
    // read as 12.
    const char* begin = digits.data() + (digits.front() == '+' ? 1 : 0);
    int parsed = 0;
    const auto [end, ec] = std::from_chars(begin, digits.data() + digits.size(), parsed);
    // "12x" fails because parsing stops early, and a number too large for int fails through ec.
    // The caller's value is assigned only after this.
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        exchange->Fail();
    }
    value = parsed;
}

void DDX_Check(CDataExchange* exchange, int32_t id, int& value) {
    if (exchange->Collect(id, "")) {
        return;
    }
    const WindowHandle control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate) {
        value = static_cast<int>(sendMessage(control, BM_GETCHECK));
    } else {
        sendMessage(control, BM_SETCHECK, static_cast<WParam>(value));
    }
}

// The id is the group's first button; the group runs through the following siblings up to the next
// one with WS_GROUP. Each sibling counts, so value 1 checks the second window and unchecks the
// others, and -1 means none.
void DDX_Radio(CDataExchange* exchange, int32_t id, int& value) {
    if (exchange->Collect(id, "")) {
        return;
    }
    const WindowHandle first = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate) {
        value = -1;
    }
    int index = 0;
    for (WindowHandle button = first; button != nullptr; button = getWindow(button, GW_HWNDNEXT), ++index) {
        if (button != first && (getWindowLongPtr(button, GWL_STYLE) & WS_GROUP) != 0) {
            break;
        }
        if (exchange->m_bSaveAndValidate) {
            if (sendMessage(button, BM_GETCHECK) == BST_CHECKED) {
                value = index;
            }
        } else {
            sendMessage(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

}  // namespace platform::ui
