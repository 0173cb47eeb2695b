/*
 * Adds text and selection helpers to the edit control, which do nothing, or answer an empty text,
 * while no window exists. The context-menu variant turns a right press into a notification for its
 * parent.
 */
#include "mfcutil/widgets/EditWidget.h"

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

std::u16string EditWidget::getText() const { return m_hWnd != nullptr ? GetWindowText() : std::u16string(); }

void EditWidget::setText(std::u16string_view text) {
    if (m_hWnd != nullptr) {
        SetWindowText(text);
    }
}

void EditWidget::clear() { setText(u""); }

bool EditWidget::textEquals(std::u16string_view text) const { return getText() == text; }

void EditWidget::setMultilineText(std::u16string_view text) {
    std::u16string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (const char16_t c : text) {
        // Pass bare line feeds: "a\nb" becomes "a\r\nb", but a carriage return already there is
        // kept and gets a second one beside it.
        if (c == u'\n') {
            lines += u'\r';
        }
        lines += c;
    }
    setText(lines);
    if (m_hWnd != nullptr) {
        PostMessage(ui::EM_SETSEL, static_cast<ui::WParam>(-1), 0);
    }
}

void EditWidget::select(int32_t start, int32_t end, bool noScroll) {
    if (m_hWnd != nullptr) {
        SetSel(start, end, noScroll);
    }
}

// For EM_SETSEL, 0 and -1 mean the whole text, while a start of -1 removes the selection.
void EditWidget::selectAll(bool noScroll) { select(0, -1, noScroll); }

void EditWidget::selectNone(bool noScroll) { select(-1, 0, noScroll); }

BEGIN_MESSAGE_MAP(ContextMenuEditWidget, EditWidget)
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

// The dialog decides what menu, if any, to show; the edit never sees the press.
void ContextMenuEditWidget::OnRButtonDown(uint32_t, ui::Point) {
    ui::NotifyHeader header;
    header.windowFrom = m_hWnd;
    header.idFrom = static_cast<uintptr_t>(GetDlgCtrlID());
    header.code = ui::NM_RCLICK;
    if (ui::CWnd* parent = GetParent()) {
        // SendMessage returns only after the parent has handled the notice, so the header can live
        // on the stack.
        parent->SendMessage(ui::WM_NOTIFY, header.idFrom, reinterpret_cast<ui::LParam>(&header));
    }
}

}  // namespace mfcutil::widgets
