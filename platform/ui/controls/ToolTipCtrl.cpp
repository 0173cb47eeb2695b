/*
 * Wraps a tooltip control window in an object whose methods turn their arguments into TTM_*
 * messages and hand back the answers. It keeps no list of tools itself; the control holds them, so
 * Create must succeed before the other calls have an effect. Methods that concern one tool build
 * its identity with toolOf, so a tool is found again only with the window and id it was added
 * with.
 */
#include "platform/ui/controls/ToolTipCtrl.h"

#include <array>

#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"

namespace platform::ui {

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

bool CToolTipCtrl::Create(CWnd* parent, uint32_t style) {
    if (parent == nullptr || parent->m_hWnd == nullptr) {
        return false;
    }
    return CreateEx(0, TOOLTIPS_CLASS, u"", WS_POPUP | style, Rect{}, parent, 0);
}

ToolInfo CToolTipCtrl::toolOf(CWnd* window, uintptr_t id) const {
    ToolInfo info;
    if (window == nullptr) {
        return info;
    }
    if (id == 0) {
        // The whole window: known by its handle, in its parent's name.
        info.flags = TTF_IDISHWND | TTF_SUBCLASS;
        // The parent is named because callback texts are asked of this window. It is looked up on
        // each call, so a control moved to another parent no longer matches the tool added before.
        CWnd* parent = window->GetParent();
        info.window = parent != nullptr ? parent->m_hWnd : window->m_hWnd;
        info.id = reinterpret_cast<uintptr_t>(window->m_hWnd);
    } else {
        info.flags = TTF_SUBCLASS;
        info.window = window->m_hWnd;
        info.id = id;
    }
    return info;
}

namespace {

// The text as the control takes it: the callback marker as it is, null as empty.
char16_t* textOf(const char16_t* text, std::u16string& copy) {
    if (text == LPSTR_TEXTCALLBACKW) {
        return LPSTR_TEXTCALLBACKW;
    }
    copy = text != nullptr ? text : u"";
    return copy.data();
}

}  // namespace

bool CToolTipCtrl::AddTool(CWnd* window, const char16_t* text, const Rect* rect, uintptr_t id) {
    // A rectangle needs a nonzero id: with 0 the tool is the whole window, and its rectangle would
    // be ignored.
    if (window == nullptr || window->m_hWnd == nullptr || (rect != nullptr && id == 0)) {
        return false;
    }
    ToolInfo info = toolOf(window, id);
    if (rect != nullptr) {
        info.rect = *rect;
    }
    std::u16string copy;
    info.text = textOf(text, copy);
    return SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&info)) != 0;
}

void CToolTipCtrl::DelTool(CWnd* window, uintptr_t id) {
    ToolInfo info = toolOf(window, id);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LParam>(&info));
}

void CToolTipCtrl::UpdateTipText(const char16_t* text, CWnd* window, uintptr_t id) {
    ToolInfo info = toolOf(window, id);
    std::u16string copy;
    info.text = textOf(text, copy);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LParam>(&info));
}

std::u16string CToolTipCtrl::GetText(CWnd* window, uintptr_t id) const {
    // Holds up to 1023 characters and the terminator; longer text is cut. A callback tool gives an
    // empty text, as its window is not asked here.
    std::array<char16_t, 1024> buffer{};
    ToolInfo info = toolOf(window, id);
    info.text = buffer.data();
    SendMessage(TTM_GETTEXTW, buffer.size(), reinterpret_cast<LParam>(&info));
    return std::u16string(buffer.data());
}

int32_t CToolTipCtrl::GetToolCount() const { return static_cast<int32_t>(SendMessage(TTM_GETTOOLCOUNT)); }

void CToolTipCtrl::Activate(bool active) { SendMessage(TTM_ACTIVATE, active ? 1 : 0); }

int32_t CToolTipCtrl::SetMaxTipWidth(int32_t width) {
    return static_cast<int32_t>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width));
}

void CToolTipCtrl::SetDelayTime(uint32_t which, int32_t milliseconds) {
    // The control reads the low word as signed, so -1 travels as 65535 and arrives as -1.
    SendMessage(TTM_SETDELAYTIME, which, static_cast<LParam>(static_cast<uint16_t>(milliseconds)));
}

int32_t CToolTipCtrl::GetDelayTime(uint32_t which) const {
    return static_cast<int32_t>(SendMessage(TTM_GETDELAYTIME, which));
}

void CToolTipCtrl::RelayEvent(Message* message) {
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LParam>(message));
}

}  // namespace platform::ui
