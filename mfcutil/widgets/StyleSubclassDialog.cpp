/*
 * Forwards the menu messages of a subclassed window to MenuLook, which prepares, measures and
 * draws the items. Initialising and measuring are always answered here, while drawing and key
 * presses fall back to the default processing when MenuLook does not take them.
 */
#include "mfcutil/widgets/StyleSubclassDialog.h"

#include "mfcutil/widgets/MenuLook.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

BEGIN_MESSAGE_MAP(StyleSubclassDialog, platform::ui::CWnd)
ON_MESSAGE(platform::ui::WM_INITMENUPOPUP, &StyleSubclassDialog::onInitMenuPopup)
ON_MESSAGE(platform::ui::WM_MEASUREITEM, &StyleSubclassDialog::onMeasureItem)
ON_MESSAGE(platform::ui::WM_DRAWITEM, &StyleSubclassDialog::onDrawItem)
ON_MESSAGE(platform::ui::WM_MENUCHAR, &StyleSubclassDialog::onMenuChar)
END_MESSAGE_MAP()

// Unlike the dialogs, the menu is prepared without the default processing first.
ui::LResult StyleSubclassDialog::onInitMenuPopup(ui::WParam wParam, ui::LParam) {
    MenuLook::initMenuPopup(m_hWnd, reinterpret_cast<ui::MenuHandle>(wParam), true, false);
    return 0;
}

ui::LResult StyleSubclassDialog::onMeasureItem(ui::WParam, ui::LParam lParam) {
    if (auto* record = reinterpret_cast<ui::MeasureItem*>(lParam)) {
        MenuLook::measureItem(*record);
    }
    return 1;
}

ui::LResult StyleSubclassDialog::onDrawItem(ui::WParam, ui::LParam lParam) {
    const auto* record = reinterpret_cast<const ui::DrawItem*>(lParam);
    // False from drawItem means the record was not drawn, so the window's earlier handling gets
    // it.
    if (record != nullptr && MenuLook::drawItem(*record, m_hWnd)) {
        return 1;
    }
    return Default();
}

ui::LResult StyleSubclassDialog::onMenuChar(ui::WParam wParam, ui::LParam lParam) {
    const auto menu = reinterpret_cast<ui::MenuHandle>(lParam);
    if (!MenuLook::isOwnerDrawMenu(menu)) {
        return Default();
    }
    // WM_MENUCHAR carries the character in the low word and the kind of menu in the high word.
    return MenuLook::onMenuChar(menu, static_cast<char16_t>(ui::loWord(wParam)), ui::hiWord(wParam));
}

}  // namespace mfcutil::widgets
