/*
 * Builds the page that edits the completion beep and e-mail settings and can try the mail settings
 * at once. The base page serves the check boxes and text fields from the control table, while the
 * minutes field, its spin buttons and the send button are handled here through onOtherControl.
 * Edits end up in options_, but the test message takes its addresses from the fields. A click on
 * the e-mail box comes back through controlStored, which enables or disables the controls that
 * depend on it.
 */
#include "qor/ui/preferences/NotificationOptionsDialog.h"

#include <exception>
#include <optional>
#include <string>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/net/Smtp.h"
#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "mfcutil/widgets/UnsignedIntEditWidget.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "qor/Product.h"

namespace ui = platform::ui;
namespace widgets = mfcutil::widgets;
using Values = Options::Values;
using Kind = OptionsPage::Control::Kind;

namespace {

// The control rows keep the addresses of these messages and look the texts up later, so the
// messages must outlive the page; namespace scope ensures that.
const Message NOTIFICATION_GROUP_TEXT = "Notification";
const Message BEEP_ON_COMPLETION_TEXT = "&Beep on completion";
const Message BEEP_ON_COMPLETION_TIP =
    "Makes the system beep once on successful completion and twice on failure if this option is enabled.";
const Message EMAIL_GROUP_TEXT = "E-mail notification";
const Message SEND_EMAIL_TEXT = "Send &e-mail on completion";
const Message SEND_EMAIL_TIP =
    "Enable this option to send and e-mail on completion of the toolpath generation.";
const Message MINUTES_LABEL_TEXT = "Minimum completion &time";
const Message MINUTES_TIP =
    "Specifies the minimum completion time in minutes for the toolpath generation before an e-mail is sent "
    "out.";
const Message SENDER_LABEL_TEXT = "&Sender of e-mail";
const Message SENDER_TIP = "The e-mail address of the sender.";
const Message RECIPIENT_LABEL_TEXT = "&Recipient of e-mail";
const Message RECIPIENT_TIP = "The e-mail address of the recipient of the messages.";
// The keyboard letter is M because S already belongs to the sender label.
const Message SERVER_LABEL_TEXT = "S&MTP server";
const Message SERVER_TIP = "The address of the SMTP server.";
const Message SEND_NOW_TEXT = "Send &now";
const Message TEST_EMAIL_BODY = "Testing notification by e-mail.";
const Message TEST_EMAIL_CAPTION = "E-mail notification";
const Message TEST_EMAIL_CONNECT_FAILED = "Failed to connect to SMTP server.";
const Message TEST_EMAIL_DELIVERY_FAILED = "Failed to deliver e-mail to SMTP server.";

constexpr uint32_t MAXIMUM_MINUTES = 1000;
// The test runs on the interface thread: a server that stops answering, or
// answers each command just before a reply's time-out, must not hold the host
// for long, so the whole exchange has this time.
constexpr int64_t TEST_EMAIL_TIMEOUT = 15000000;

// Pass the pointer that fits the kind: a CHECK row needs flag and a TEXT row needs string, since
// the base page dereferences them without a null test. LABEL and OTHER rows leave both null.
OptionsPage::Control notificationRow(int32_t id, Kind kind, const Message* text, const Message* tip,
                                     bool Values::*flag = nullptr, std::u16string Values::*string = nullptr) {
    return {.id = id, .kind = kind, .text = text, .toolTip = tip, .flag = flag, .string = string};
}

}  // namespace

NotificationOptionsDialog::NotificationOptionsDialog()
    : OptionsPage(
          TEMPLATE_NAME,
          {
              notificationRow(1120, Kind::LABEL, &NOTIFICATION_GROUP_TEXT, nullptr),
              notificationRow(1007, Kind::CHECK, &BEEP_ON_COMPLETION_TEXT, &BEEP_ON_COMPLETION_TIP,
                              &Values::beepOnCompletion),
              notificationRow(1121, Kind::LABEL, &EMAIL_GROUP_TEXT, nullptr),
              notificationRow(SEND_EMAIL, Kind::CHECK, &SEND_EMAIL_TEXT, &SEND_EMAIL_TIP,
                              &Values::sendEmailOnCompletion),
              notificationRow(1332, Kind::LABEL, &MINUTES_LABEL_TEXT, nullptr),
              notificationRow(MINUTES, Kind::OTHER, nullptr, &MINUTES_TIP),
              notificationRow(MINUTES_SPIN, Kind::OTHER, nullptr, &MINUTES_TIP),
              notificationRow(1252, Kind::LABEL, &SENDER_LABEL_TEXT, nullptr),
              notificationRow(SENDER, Kind::TEXT, nullptr, &SENDER_TIP, nullptr, &Values::senderOfEmail),
              notificationRow(1335, Kind::LABEL, &RECIPIENT_LABEL_TEXT, nullptr),
              notificationRow(RECIPIENT, Kind::TEXT, nullptr, &RECIPIENT_TIP, nullptr,
                              &Values::recipientOfEmail),
              notificationRow(1306, Kind::LABEL, &SERVER_LABEL_TEXT, nullptr),
              notificationRow(SERVER, Kind::TEXT, nullptr, &SERVER_TIP, nullptr, &Values::smtpServer),
              notificationRow(SEND_NOW, Kind::OTHER, &SEND_NOW_TEXT, nullptr),
          }) {
    // The base constructor makes widgets for CHECK and TEXT rows but none for OTHER rows, so these
    // three are bound here, before DoDataExchange has to attach them.
    bindWidget(MINUTES, std::make_unique<widgets::UnsignedIntEditWidget>());
    bindWidget(MINUTES_SPIN, std::make_unique<widgets::SpinWidget>());
    bindWidget(SEND_NOW, std::make_unique<widgets::ButtonWidget>());
}

bool NotificationOptionsDialog::OnInitDialog() {
    // The limits go in before the base call, during which the widgets are attached to their
    // controls.
    auto& spin = widget<widgets::SpinWidget>(MINUTES_SPIN);
    spin.minimum = 0;
    spin.maximum = MAXIMUM_MINUTES;
    return OptionsPage::OnInitDialog();
}

void NotificationOptionsDialog::updateControls() {
    // The base call comes first because it sets the e-mail box that enableEmailControls reads.
    OptionsPage::updateControls();
    if (m_hWnd == nullptr || options_ == nullptr) {
        return;
    }
    // The minutes have no pointer in the control table, so the base page cannot show them.
    widget<widgets::UnsignedIntEditWidget>(MINUTES).setValue(options_->emailMinimumCompletionTime);
    enableEmailControls();
}

void NotificationOptionsDialog::enableEmailControls() {
    // The state is read from the box and not from options_; both callers run after the two have
    // been made equal.
    const bool on = widget<widgets::CheckWidget>(SEND_EMAIL).GetCheck() == 1;
    for (int32_t id : {MINUTES, MINUTES_SPIN, SENDER, RECIPIENT, SERVER, SEND_NOW}) {
        enableItem(id, on);
    }
}

void NotificationOptionsDialog::controlStored(int32_t id) {
    if (id == SEND_EMAIL) {
        enableEmailControls();
    }
}

// The base handlers return early while options_ is null, so it needs no test here.
void NotificationOptionsDialog::onOtherControl(int32_t id, uint32_t code) {
    if (id == MINUTES && code == ui::EN_KILLFOCUS) {
        // A text that is no number gives way to the stored one.
        auto& minutes = widget<widgets::UnsignedIntEditWidget>(MINUTES);
        // With 15 stored, typing 20 and leaving the field stores 20; leaving it with a text that
        // does not parse shows 15 again.
        if (const std::optional<uint32_t> value = minutes.getValue()) {
            options_->emailMinimumCompletionTime = *value;
        } else {
            minutes.setValue(options_->emailMinimumCompletionTime);
        }
    } else if (id == MINUTES && code == ui::EN_CHANGE && ui::getFocus() != getItemHandle(MINUTES)) {
        // The spin buttons change the number without the field having the
        // focus, so no focus loss would store it.
        if (const std::optional<uint32_t> value =
                widget<widgets::UnsignedIntEditWidget>(MINUTES).getValue()) {
            // A text that does not parse is left alone here, unlike on focus loss: rewriting the
            // field from its own change notification could raise another one.
            options_->emailMinimumCompletionTime = *value;
        }
    } else if (id == SEND_NOW && code == ui::BN_CLICKED) {
        sendTestEmail();
    }
}

// The two flags record how far the exchange came: no connection, connected but not sent, or sent,
// which ends without a message box. An exception leaves them as they were, so a throw inside send
// is reported as a failed delivery, and one inside disconnect, after sent is set, is not reported.
void NotificationOptionsDialog::sendTestEmail() {
    const std::u16string sender = widget<widgets::EditWidget>(SENDER).getText();
    const std::u16string recipient = widget<widgets::EditWidget>(RECIPIENT).getText();
    const std::u16string server = widget<widgets::EditWidget>(SERVER).getText();
    bool connected = false;
    bool sent = false;
    {
        // The inner block ends the life of the Smtp object before an error box opens, so it does
        // not stay alive while the user reads the message.
        Smtp smtp;
        smtp.setConnectTimeout(TEST_EMAIL_TIMEOUT);
        smtp.setReplyTimeout(TEST_EMAIL_TIMEOUT);
        smtp.setExchangeTimeout(TEST_EMAIL_TIMEOUT);
        smtp.sender = toNarrow(sender);
        smtp.to.push_back(Smtp::Recipient{toNarrow(recipient), std::string()});
        smtp.subject = toNarrow(Product::getTitle());
        smtp.body = toNarrow(getMessageText(TEST_EMAIL_BODY));
        try {
            connected = smtp.connect(toNarrow(server), 0);
            if (connected) {
                sent = smtp.send();
                smtp.disconnect();
            }
        } catch (const Exception&) {
            // A server that stopped answering: told below as a failed step.
        } catch (const std::exception&) {
        }
    }
    if (!connected) {
        widgets::showErrorMessage(m_hWnd, getMessageText(TEST_EMAIL_CAPTION),
                                  getMessageText(TEST_EMAIL_CONNECT_FAILED));
    } else if (!sent) {
        widgets::showErrorMessage(m_hWnd, getMessageText(TEST_EMAIL_CAPTION),
                                  getMessageText(TEST_EMAIL_DELIVERY_FAILED));
    }
}
