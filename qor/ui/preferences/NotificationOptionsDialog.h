#pragma once
// The Notification page of the preferences dialog: the completion beep and
// the completion e-mail. "Send now" sends a test e-mail with the texts shown
// in the sender, recipient and server fields, stored or not, so the mail
// settings can be tried before a long regeneration depends on them; it
// blocks the page until the exchange with the server ends.

#include <cstdint>

#include "qor/ui/preferences/OptionsPages.h"

class NotificationOptionsDialog final : public OptionsPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.preferences.notification-page";
    static constexpr int32_t SEND_EMAIL = 1008;
    static constexpr int32_t MINUTES = 1333;
    static constexpr int32_t MINUTES_SPIN = 1334;
    static constexpr int32_t SENDER = 1064;
    static constexpr int32_t RECIPIENT = 1331;
    static constexpr int32_t SERVER = 1017;
    static constexpr int32_t SEND_NOW = 1056;

    NotificationOptionsDialog();

    bool OnInitDialog() override;
    // The check boxes, the minutes and the three texts from the working copy,
    // then the e-mail controls enabled exactly when e-mail is on.
    void updateControls() override;

protected:
    void onOtherControl(int32_t id, uint32_t code) override;
    void controlStored(int32_t id) override;

private:
    void enableEmailControls();
    void sendTestEmail();
};
