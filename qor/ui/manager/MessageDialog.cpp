/*
 * Shows stored messages in a rich edit that fills the whole client area. setMessages and setTitle
 * only store their values, and OnInitDialog writes them to the new window. Later additions go
 * straight to the control through appendKind, which picks the format, so the stored list and the
 * visible log can differ. A right click in the log arrives as a notification and opens the menu
 * for copying, selecting and clearing.
 */
#include "qor/ui/manager/MessageDialog.h"

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/ContextMenu.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/ui/manager/MessageLog.h"

namespace ui = platform::ui;

namespace {

const Message MENU_COPY = "&Copy";
const Message MENU_SELECT_ALL = "Select &all";
const Message MENU_CLEAR_ALL = "C&lear all";

}  // namespace

namespace panels {

BEGIN_MESSAGE_MAP(MessageDialog, mfcutil::widgets::ApplicationDialog)
ON_WM_SIZE()
ON_NOTIFY(ui::EN_MSGFILTER, MessageDialog::LOG, &MessageDialog::onLogMessageFilter)
END_MESSAGE_MAP()

MessageDialog::MessageDialog(ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {}

// Keeps a copy, so the caller's list may go away afterwards. A window already open does not
// change, since messages_ is read only in OnInitDialog.
void MessageDialog::setMessages(const std::vector<QueuedMessage>& messages) {
    if (&messages != &messages_) {
        messages_ = messages;
    }
}

void MessageDialog::setTitle(const std::u16string& title) {
    if (&title != &title_) {
        title_ = title;
    }
}

void MessageDialog::appendKind(int32_t kind, const std::u16string& text) {
    if (kind == PLAIN) {
        appendFormattedLine(getItemHandle(LOG), text, ui::CFE_BOLD, 0);
        return;
    }
    // The check guards the cast, because the kind becomes a table index in appendMessageLine.
    // Kinds 0 to 4 pass, 5 was handled above as PLAIN, and -1 or 6 writes nothing.
    if (kind >= 0 && kind <= static_cast<int32_t>(MessageKind::DEBUG)) {
        appendMessageLine(getItemHandle(LOG), static_cast<MessageKind>(kind), text);
    }
}

void MessageDialog::addInformationMessage(const std::u16string& text) { appendKind(0, text); }
void MessageDialog::addErrorMessage(const std::u16string& text) { appendKind(1, text); }
void MessageDialog::addWarningMessage(const std::u16string& text) { appendKind(2, text); }
void MessageDialog::addHintMessage(const std::u16string& text) { appendKind(3, text); }
void MessageDialog::addDebugMessage(const std::u16string& text) { appendKind(4, text); }
void MessageDialog::addPlainMessage(const std::u16string& text) { appendKind(PLAIN, text); }
void MessageDialog::addMessage(const QueuedMessage& message) { appendKind(message.kind, message.text); }

void MessageDialog::fitLog() {
    // A size message can arrive while the window is being created, before the log exists.
    if (const ui::WindowHandle log = getItemHandle(LOG)) {
        ui::Rect client;
        ui::getClientRect(m_hWnd, client);
        ui::moveWindow(log, client.left, client.top, client.right - client.left, client.bottom - client.top);
    }
}

bool MessageDialog::OnInitDialog() {
    mfcutil::widgets::ApplicationDialog::OnInitDialog();
    // The product's icon, where the resources carry one.
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    fitLog();
    const ui::WindowHandle log = getItemHandle(LOG);
    ui::sendMessage(log, ui::EM_SETREADONLY, 1, 0);
    // The old mask is read first and extended, so events already asked for stay on. Without
    // ENM_MOUSEEVENTS the control would not report the right click that opens the menu.
    const ui::LResult mask = ui::sendMessage(log, ui::EM_GETEVENTMASK, 0, 0);
    ui::sendMessage(log, ui::EM_SETEVENTMASK, 0, mask | ui::ENM_MOUSEEVENTS);
    for (const QueuedMessage& message : messages_) {
        addMessage(message);
    }
    if (!title_.empty()) {
        // Qualified on purpose: the setTitle of this class would only store the text and leave the
        // caption alone.
        mfcutil::widgets::Dialog::setTitle(title_);
    }
    // The caret at the end of the log; posted, since the focus the dialog
    // gives back to the log when it is first shown selects the whole text.
    ui::setFocus(log);
    ui::postMessage(log, ui::EM_SETSEL, static_cast<ui::WParam>(-1), -1);
    // The focus is set here.
    return false;
}

void MessageDialog::OnSize(uint32_t, int32_t, int32_t) { fitLog(); }

void MessageDialog::onLogMessageFilter(ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    // The notification's structure begins with the header, so the header's address is also that of
    // the whole structure.
    const auto* filter = reinterpret_cast<const ui::MessageFilter*>(header);
    // The zero result lets the control process the event as usual, so other mouse messages keep
    // working.
    if (filter->message != ui::WM_RBUTTONDOWN) {
        return;
    }
    mfcutil::widgets::ContextMenu menu;
    if (!menu.CreatePopupMenu()) {
        return;
    }
    menu.appendItem(COPY, getMessageText(MENU_COPY));
    menu.appendItem(SELECT_ALL, getMessageText(MENU_SELECT_ALL));
    menu.appendItem(CLEAR_ALL, getMessageText(MENU_CLEAR_ALL));
    const ui::WindowHandle log = getItemHandle(LOG);
    switch (trackPopupMenuAtCursor(this, menu.GetSafeHmenu())) {
        case COPY:
            ui::sendMessage(log, ui::WM_COPY, 0, 0);
            break;
        case SELECT_ALL: {
            // From 0 to -1 means the whole text, whatever its length.
            ui::CharRange all{0, -1};
            ui::sendMessage(log, ui::EM_EXSETSEL, 0, reinterpret_cast<ui::LParam>(&all));
            break;
        }
        case CLEAR_ALL:
            // Empties only the control. messages_ keeps its entries, so a window created later
            // shows them again.
            ui::setWindowText(log, u"");
            break;
        default:
            break;
    }
}

void MessageDialog::showOnTop() {
    if (m_hWnd == nullptr) {
        return;
    }
    ShowWindow(ui::SW_SHOWNORMAL);
    // Only the stacking order changes; the two flags make the zero position and size ignored.
    ui::setWindowPos(m_hWnd, ui::kTop, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
}

}  // namespace panels
