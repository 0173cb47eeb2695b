/*
 * Keeps one message dialog for the process and offers small helpers for tooltips, shared mnemonics
 * and information boxes. The dialog lives in a static slot that getMessageWindow fills on demand
 * and showMessageWindow may refill. The mnemonic report is built as texts first and logged in a
 * second step, so the texts can also be used alone.
 */
#include "qor/ApplicationServices.h"

#include <memory>

#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/WindowUtilities.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Messages.h"
#include "qor/ApplicationContext.h"
#include "qor/ui/manager/MessageDialog.h"
#include "standins/mastercam/Dialogs.h"

namespace {

const Message DUPLICATE_KEY_ACCELERATOR = "Duplicate key accelerator '%1' for widget '%2'.";

constexpr platform::ui::LParam kToolTipWidth = 250;
constexpr platform::ui::LParam kToolTipAutoPopMilliseconds = 10000;

// Returns the slot itself, not the dialog, so that callers can both test it and put a new dialog
// in it.
std::unique_ptr<panels::MessageDialog>& messageWindow() {
    static std::unique_ptr<panels::MessageDialog> window;
    return window;
}

mastercam::CWnd* ownerWindow() {
    const ApplicationContext* context = ApplicationContext::getInstance();
    return context != nullptr ? context->getMainWindow() : nullptr;
}

}  // namespace

panels::MessageDialog& getMessageWindow() {
    if (!messageWindow()) {
        messageWindow() = std::make_unique<panels::MessageDialog>();
    }
    return *messageWindow();
}

bool showMessageWindow() {
    std::unique_ptr<panels::MessageDialog>& window = messageWindow();
    // A dialog without a window, such as one just made by getMessageWindow, is replaced and not
    // given a window. The old object is destroyed here, so a reference obtained earlier must be
    // fetched again.
    if (!window || !window->hasWindow()) {
        window = std::make_unique<panels::MessageDialog>();
        window->createModeless();
    }
    window->showOnTop();
    return true;
}

platform::ui::WindowHandle configureToolTip(platform::ui::WindowHandle toolTip) {
    if (toolTip != nullptr) {
        platform::ui::sendMessage(toolTip, platform::ui::TTM_SETMAXTIPWIDTH, 0, kToolTipWidth);
        platform::ui::sendMessage(toolTip, platform::ui::TTM_SETDELAYTIME, platform::ui::TTDT_AUTOPOP,
                                  kToolTipAutoPopMilliseconds);
    }
    return toolTip;
}

std::vector<std::u16string> describeDuplicateKeyAccelerators(platform::ui::WindowHandle dialog) {
    std::vector<std::u16string> texts;
    for (const mfcutil::widgets::MnemonicEntry& entry : mfcutil::widgets::findDuplicateMnemonics(dialog)) {
        // The cast makes the character appear as its number: a mnemonic held as 'S' is reported as
        // 83.
        texts.push_back(format(getMessageText(DUPLICATE_KEY_ACCELERATOR),
                               static_cast<int32_t>(entry.mnemonic),
                               mfcutil::widgets::getWindowText(entry.window)));
    }
    return texts;
}

void reportDuplicateKeyAccelerators(platform::ui::WindowHandle dialog) {
    for (const std::u16string& text : describeDuplicateKeyAccelerators(dialog)) {
        logWarning(text);
    }
}

void showInformation(const std::u16string& caption, const std::u16string& text) {
    // The box takes the text before the caption, the reverse of this function's own parameters.
    mastercam::MessageBoxOk(ownerWindow(), text.c_str(), caption.c_str());
}
