// The completion notice of a long regeneration, by e-mail through the mail
// server the preferences name. The notice goes out in clear, without
// authentication.

#include <string>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/HostNames.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/net/Smtp.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/regeneration/Regenerate.h"

namespace {

constexpr Message NOT_SET("Failed to deliver notification by e-mail.");
constexpr Message CONNECT_FAILED("Failed to connect to SMTP server %1.");
constexpr Message DELIVERY_FAILED("Failed to deliver e-mail to %1 through SMTP server %2.");
constexpr Message BODY("Operation %1 has completed on host %2.");

constexpr int64_t MICROSECONDS_PER_MINUTE = 60000000;

// An address goes between "<" and ">" of a mail command: nothing in it may
// end the command or the address early.
bool isUsableAddress(const std::u16string& address) {
    return !address.empty() && address.find_first_of(u"\r\n<>") == std::u16string::npos;
}

}  // namespace

bool Regenerate::sendCompletionEmail() {
    const Options::Values preferences = Options::options().get();
    if (!preferences.sendEmailOnCompletion) {
        return true;
    }
    const int64_t minutes =
        (currentTimeMicroseconds() - clock.startTime.getValue()) / MICROSECONDS_PER_MINUTE;
    if (minutes < static_cast<int64_t>(preferences.emailMinimumCompletionTime)) {
        return true;
    }
    const std::u16string& sender = preferences.senderOfEmail;
    const std::u16string& recipient = preferences.recipientOfEmail;
    const std::u16string& server = preferences.smtpServer;
    if (!isUsableAddress(sender) || !isUsableAddress(recipient) || server.empty()) {
        addWarningMessage(getMessageText(NOT_SET));
        return true;
    }
    try {
        Smtp smtp;
        smtp.setConnectTimeout(clock.mailTimeout);
        smtp.setReplyTimeout(clock.mailTimeout);
        smtp.setExchangeTimeout(clock.mailDeadline);
        smtp.sender = toNarrow(sender);
        smtp.to.push_back(Smtp::Recipient{toNarrow(recipient), std::string()});
        smtp.subject = toNarrow(Product::getTitle());
        smtp.body = toNarrow(formatMessage(BODY, snapshot.index, toWide(getLocalHostName())));
        log.write(format(u"Sending e-mail to %1 through %2.", recipient, server));
        if (!smtp.connect(toNarrow(server), 0)) {
            addWarningMessage(formatMessage(CONNECT_FAILED, server));
            return true;
        }
        const bool sent = smtp.send();
        smtp.disconnect();
        if (!sent) {
            addWarningMessage(formatMessage(DELIVERY_FAILED, recipient, server));
        }
    } catch (...) {
        // A broken or silent connection: the run goes on to its end all the same.
        addWarningMessage(formatMessage(DELIVERY_FAILED, recipient, server));
    }
    return true;
}
