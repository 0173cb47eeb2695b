/*
 * Hands a dialog's menu messages to MenuLook, passes the selected menu text on, and tries Alt
 * characters as mnemonics before normal message translation. What a handler does not settle itself
 * goes to the default handling.
 */
#include "mfcutil/widgets/ApplicationDialog.h"

#include <atomic>
#include <string>

#include "base/locale/LocaleListener.h"
#include "mfcutil/widgets/MenuLook.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {
// Shared by all dialogs, and atomic so that it can be replaced on one thread while another reads
// it.
std::atomic<ApplicationDialog::CyclePreference> cyclePreference{nullptr};
}

BEGIN_MESSAGE_MAP(ApplicationDialog, Dialog)
ON_MESSAGE(platform::ui::WM_INITMENUPOPUP, &ApplicationDialog::onInitMenuPopup)
ON_MESSAGE(platform::ui::WM_MEASUREITEM, &ApplicationDialog::onMeasureItem)
ON_MESSAGE(platform::ui::WM_DRAWITEM, &ApplicationDialog::onDrawItem)
ON_MESSAGE(platform::ui::WM_MENUCHAR, &ApplicationDialog::onMenuChar)
ON_MESSAGE(platform::ui::WM_MENUSELECT, &ApplicationDialog::onMenuSelect)
END_MESSAGE_MAP()

ApplicationDialog::CyclePreference ApplicationDialog::setCyclePreference(CyclePreference preference) {
    // The previous function is returned so that a caller can put it back later.
    return cyclePreference.exchange(preference);
}

bool ApplicationDialog::cycleOnAccelerator() {
    // Loaded once, so a replacement made in between cannot turn the pointer null after the test
    // and before the call.
    const CyclePreference preference = cyclePreference.load();
    return preference == nullptr || preference();
}

bool ApplicationDialog::PreTranslateMessage(ui::Message& message) {
    if (isAltCharacter(message) &&
        reachMnemonic(m_hWnd, static_cast<char16_t>(message.wParam), cycleOnAccelerator())) {
        return true;
    }
    return Dialog::PreTranslateMessage(message);
}

ui::LResult ApplicationDialog::onInitMenuPopup(ui::WParam wParam, ui::LParam) {
    // Default handling runs first, so any changes it makes to the menu are in place when MenuLook
    // prepares it.
    const ui::LResult result = Default();
    MenuLook::initMenuPopup(m_hWnd, reinterpret_cast<ui::MenuHandle>(wParam), true, false);
    return result;
}

ui::LResult ApplicationDialog::onMeasureItem(ui::WParam, ui::LParam lParam) {
    if (auto* record = reinterpret_cast<ui::MeasureItem*>(lParam)) {
        MenuLook::measureItem(*record);
    }
    return 1;
}

ui::LResult ApplicationDialog::onDrawItem(ui::WParam, ui::LParam lParam) {
    const auto* record = reinterpret_cast<const ui::DrawItem*>(lParam);
    if (record != nullptr && MenuLook::drawItem(*record, m_hWnd)) {
        return 1;
    }
    return Default();
}

ui::LResult ApplicationDialog::onMenuChar(ui::WParam wParam, ui::LParam lParam) {
    const auto menu = reinterpret_cast<ui::MenuHandle>(lParam);
    if (!MenuLook::isOwnerDrawMenu(menu)) {
        return Default();
    }
    // The low word of wParam is the typed character and the high word is the menu type.
    return MenuLook::onMenuChar(menu, static_cast<char16_t>(ui::loWord(wParam)), ui::hiWord(wParam));
}

ui::LResult ApplicationDialog::onMenuSelect(ui::WParam wParam, ui::LParam) {
    if (const std::optional<std::u16string> text = selectedMenuText(wParam)) {
        notifyTextSelected(*text);
    }
    return Default();
}

}  // namespace mfcutil::widgets
