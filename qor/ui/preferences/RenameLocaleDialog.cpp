/*
 * Lets the user edit three texts of a locale in a modal form. The public strings are the master
 * copy: applyTexts writes them into the edit fields, and the change handlers copy edits back, so
 * the strings are current whenever the dialog closes. The flag filling_ stands between the two
 * directions and mutes the handlers while the dialog writes the fields itself. Tooltip requests
 * reach one notification handler, which finds the text by control.
 */
#include "qor/ui/preferences/RenameLocaleDialog.h"

#include "base/TextEditing.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ui/DialogToolTips.h"

namespace ui = platform::ui;

namespace {

const Message RENAME_TITLE = "Rename locale";
const Message RENAME_NAME_LABEL = "Enter the desired name of the locale";
const Message RENAME_COUNTRY_LABEL = "Enter the country code of the locale";
const Message RENAME_INFORMATION_LABEL = "Additional information";
const Message RENAME_OK = "Ok";
const Message RENAME_CANCEL = "Cancel";
const Message RENAME_TIP_OK = "Click to accept changes.";
const Message RENAME_TIP_CANCEL = "Click to cancel changes.";
const Message RENAME_TIP_NAME = "The name of the locale.";
const Message RENAME_TIP_COUNTRY = "The ISO country code (e.g. 'de' for German) of the locale.";
const Message RENAME_TIP_INFORMATION =
    "Additional information associated with the locale. Press CTRL + ENTER to insert new line.";

}  // namespace

namespace panels {

// The tooltip entry spans the whole identifier range, so a single handler answers for every
// control, whichever one the mouse rests on.
BEGIN_MESSAGE_MAP(RenameLocaleDialog, mfcutil::widgets::ApplicationDialog)
ON_EN_CHANGE(RenameLocaleDialog::NAME, &RenameLocaleDialog::onNameChanged)
ON_EN_CHANGE(RenameLocaleDialog::COUNTRY, &RenameLocaleDialog::onCountryChanged)
ON_EN_CHANGE(RenameLocaleDialog::INFORMATION, &RenameLocaleDialog::onInformationChanged)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &RenameLocaleDialog::onToolTipText)
END_MESSAGE_MAP()

RenameLocaleDialog::RenameLocaleDialog(ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {}

void RenameLocaleDialog::DoDataExchange(ui::CDataExchange* exchange) {
    mfcutil::widgets::ApplicationDialog::DoDataExchange(exchange);
    ui::DDX_Control(exchange, NAME, name_);
    ui::DDX_Control(exchange, COUNTRY, country_);
    ui::DDX_Control(exchange, INFORMATION, information_);
}

bool RenameLocaleDialog::OnInitDialog() {
    // The base call has to come first: as in MFC, it runs DoDataExchange, which binds the three
    // edit widgets that applyTexts writes to.
    mfcutil::widgets::ApplicationDialog::OnInitDialog();
    enableDialogToolTips(*this);
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    applyTexts();
    return true;
}

void RenameLocaleDialog::applyTexts() {
    // Without a window there are no controls to write to. Nothing is lost, because OnInitDialog
    // calls this again once they exist.
    if (m_hWnd == nullptr) {
        return;
    }
    setTitle(getMessageText(RENAME_TITLE));
    setItemText(1111, getMessageText(RENAME_NAME_LABEL));
    setItemText(1258, getMessageText(RENAME_COUNTRY_LABEL));
    setItemText(1259, getMessageText(RENAME_INFORMATION_LABEL));
    setItemText(ui::IDOK, getMessageText(RENAME_OK));
    setItemText(ui::IDCANCEL, getMessageText(RENAME_CANCEL));
    // The members hold what was typed, so the fields keep it.
    filling_ = true;
    // Setting the text of an edit control can raise EN_CHANGE before the call returns. The
    // handlers must find filling_ set then, or they would read the field back into the member
    // being shown.
    name_.setText(name);
    country_.setText(country);
    information_.setMultilineText(information);
    filling_ = false;
}

// The member changes at once and not on Ok, so after Cancel it holds the edited text too. A caller
// must look at the dialog's result before using it.
void RenameLocaleDialog::onNameChanged() {
    if (!filling_) {
        name = name_.getText();
    }
}

void RenameLocaleDialog::onCountryChanged() {
    if (!filling_) {
        country = country_.getText();
    }
}

void RenameLocaleDialog::onInformationChanged() {
    if (!filling_) {
        // A multi-line edit control parts its lines with CR LF, while the member keeps LF alone:
        // two lines "a" and "b" arrive as "a\r\nb" and are stored as "a\nb".
        information = removeCarriageReturns(information_.getText());
    }
}

// Gives no text when tooltips are not wanted or the control is not one of the five listed; the
// message is then not reported as requested either.
std::optional<std::u16string> RenameLocaleDialog::getToolTipText(int32_t controlId) const {
    if (!toolTipsWanted()) {
        return std::nullopt;
    }
    const Message* tip = nullptr;
    switch (controlId) {
        case ui::IDOK:
            tip = &RENAME_TIP_OK;
            break;
        case ui::IDCANCEL:
            tip = &RENAME_TIP_CANCEL;
            break;
        case NAME:
            tip = &RENAME_TIP_NAME;
            break;
        case COUNTRY:
            tip = &RENAME_TIP_COUNTRY;
            break;
        case INFORMATION:
            tip = &RENAME_TIP_INFORMATION;
            break;
        default:
            return std::nullopt;
    }
    notifyMessageRequested(tip->getId());
    return getMessageText(*tip);
}

// As with MFC's extended notification handlers, the returned value tells whether the notification
// was handled. An absent text is passed on as well, so answerToolTip settles that case.
bool RenameLocaleDialog::onToolTipText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    return answerToolTip(header, getToolTipText(ui::toolTipControlId(header)));
}

}  // namespace panels
