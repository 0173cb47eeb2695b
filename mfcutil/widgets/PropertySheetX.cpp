/*
 * Changes the title, tab captions and control texts of a property sheet and registers the sheet
 * for locale changes while it is open. OnInitDialog adds the sheet as a listener, and both OnClose
 * and the destructor remove it. The text setters work on the live window and do nothing before it
 * exists.
 */
#include "mfcutil/widgets/PropertySheetX.h"

#include <string>

#include "base/locale/LocaleText.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

PropertySheetX::PropertySheetX(ui::CWnd* parent) : CPropertySheet(u"Caption", parent, 0) {}

// Covers a sheet that is destroyed without passing through OnClose, so that no listener entry
// outlives the object.
PropertySheetX::~PropertySheetX() { removeLocaleListener(this); }

bool PropertySheetX::isReserved() const { return false; }

bool PropertySheetX::isAvailable() const { return true; }

void PropertySheetX::applyTexts() {}

bool PropertySheetX::OnInitDialog() {
    // Registered before the base class initialises the dialog.
    addLocaleListener(this);
    return CPropertySheet::OnInitDialog();
}

void PropertySheetX::OnClose() {
    removeLocaleListener(this);
    CPropertySheet::OnClose();
}

void PropertySheetX::setTitle(std::u16string_view text) {
    if (m_hWnd != nullptr) {
        ui::setWindowText(m_hWnd, text);
    }
}

void PropertySheetX::setTabText(int32_t index, std::u16string_view text) {
    if (m_hWnd == nullptr) {
        return;
    }
    // The sheet creates its tab control itself, so its handle has to be asked for.
    const auto tab = reinterpret_cast<ui::WindowHandle>(ui::sendMessage(m_hWnd, ui::PSM_GETTABCONTROL));
    if (tab == nullptr) {
        return;
    }
    // The tab item needs writable, null-terminated text, and a string view promises neither.
    std::u16string caption(text);
    ui::TabItem item{ui::TCIF_TEXT, 0, 0, caption.data()};
    ui::sendMessage(tab, ui::TCM_SETITEMW, static_cast<ui::WParam>(index),
                    reinterpret_cast<ui::LParam>(&item));
}

void PropertySheetX::setItemText(int32_t id, std::u16string_view text) {
    if (m_hWnd == nullptr) {
        return;
    }
    if (const ui::WindowHandle item = ui::getDlgItem(m_hWnd, id)) {
        ui::setWindowText(item, text);
    }
}

void PropertySheetX::setItemText(int32_t id, uint32_t messageId) {
    setItemText(id, getMessageText(messageId));
}

}  // namespace mfcutil::widgets
