// The system's control classes as far as the window core models them: each
// tells its parent when it gains or loses the focus, as the controls do.

#include "platform/ui/Constants.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/Windows.h"

namespace platform::ui {

namespace {

void notifyParent(WindowHandle window, uint16_t code) {
    const WindowHandle parent = getParent(window);
    if (parent != nullptr) {
        sendMessage(parent, WM_COMMAND, makeWParam(static_cast<uint16_t>(getDlgCtrlId(window)), code),
                    reinterpret_cast<LParam>(window));
    }
}

template <uint16_t SetFocus, uint16_t KillFocus, uint32_t NeedsStyle = 0>
LResult focusNotifying(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    const bool notifies =
        NeedsStyle == 0 || (static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)) & NeedsStyle) != 0;
    if (message == WM_SETFOCUS && notifies) {
        notifyParent(window, SetFocus);
        return 0;
    }
    if (message == WM_KILLFOCUS && notifies) {
        notifyParent(window, KillFocus);
        return 0;
    }
    return defWindowProcedure(window, message, wParam, lParam);
}

LResult staticProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // A label lets clicks through to what lies under it unless it notifies.
    if (message == WM_NCHITTEST && (getWindowLongPtr(window, GWL_STYLE) & SS_NOTIFY) == 0) {
        return HTTRANSPARENT;
    }
    return defWindowProcedure(window, message, wParam, lParam);
}

}  // namespace

namespace detail {

std::vector<WindowClass> systemClasses() {
    return {
        {u"Edit", focusNotifying<EN_SETFOCUS, EN_KILLFOCUS>, CS_DBLCLKS, 0},
        {u"Button", focusNotifying<BN_SETFOCUS, BN_KILLFOCUS, BS_NOTIFY>, CS_DBLCLKS, 0},
        {u"ComboBox", focusNotifying<CBN_SETFOCUS, CBN_KILLFOCUS>, CS_DBLCLKS, 0},
        {u"ListBox", focusNotifying<LBN_SETFOCUS, LBN_KILLFOCUS>, CS_DBLCLKS, 0},
        {u"Static", staticProcedure, 0, 0},
    };
}

}  // namespace detail

}  // namespace platform::ui
