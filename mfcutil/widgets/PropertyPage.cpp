/*
 * Gives a property page its dialog template from memory and offers guarded operations on its
 * controls. The constructors look the template up, by number or by name, and keepTemplate points
 * the page's sheet record at the copy. The control operations all go through getItemHandle, whose
 * null answer turns them into no-ops.
 */
#include "mfcutil/widgets/PropertyPage.h"

#include <string>

#include "base/locale/LocaleText.h"
#include "mfcutil/widgets/ChildWindows.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogTemplate.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

// Leaves the sheet record as the base class set it, with no template in memory.
PropertyPage::PropertyPage() = default;

PropertyPage::PropertyPage(uint32_t templateId) : CPropertyPage(templateId) {
    template_ = std::make_unique<ui::DialogTemplate>();
    keepTemplate(ui::findDialogTemplate(ui::ResourceName(templateId), *template_));
}

PropertyPage::PropertyPage(std::u16string_view templateName) : CPropertyPage(templateName) {
    template_ = std::make_unique<ui::DialogTemplate>();
    keepTemplate(ui::findDialogTemplate(ui::ResourceName(templateName), *template_));
}

PropertyPage::~PropertyPage() = default;

// The sheet makes the page from the copy; without one it cannot.
void PropertyPage::keepTemplate(bool found) {
    if (!found) {
        template_.reset();
    }
    // This flag makes the sheet read the template from pResource instead of looking up a resource
    // id.
    m_psp.dwFlags |= ui::PSP_DLGINDIRECT;
    // The sheet record only borrows the pointer; template_ owns the memory and must stay unchanged
    // while the sheet may still create the page.
    m_psp.pResource = template_.get();
}

void PropertyPage::setItemText(int32_t id, uint32_t messageId) {
    if (const ui::WindowHandle item = getItemHandle(id)) {
        ui::setWindowText(item, getMessageText(messageId));
    }
}

void PropertyPage::setItemTextIfChanged(int32_t id, std::u16string_view text) {
    const ui::WindowHandle item = getItemHandle(id);
    if (item != nullptr && ui::getWindowText(item) != text) {
        ui::setWindowText(item, text);
    }
}

void PropertyPage::enableItem(int32_t id, bool enable) {
    if (const ui::WindowHandle item = getItemHandle(id)) {
        ui::enableWindow(item, enable);
    }
}

void PropertyPage::enableItemIfDisabled(int32_t id) {
    const ui::WindowHandle item = getItemHandle(id);
    // Asking first spares a control that is already enabled a needless state change.
    if (item != nullptr && !ui::isWindowEnabled(item)) {
        ui::enableWindow(item, true);
    }
}

void PropertyPage::disableItemIfEnabled(int32_t id) {
    const ui::WindowHandle item = getItemHandle(id);
    if (item != nullptr && ui::isWindowEnabled(item)) {
        ui::enableWindow(item, false);
    }
}

void PropertyPage::showItem(int32_t id) {
    if (const ui::WindowHandle item = getItemHandle(id)) {
        ui::showWindow(item, ui::SW_SHOW);
    }
}

void PropertyPage::hideItem(int32_t id) {
    if (const ui::WindowHandle item = getItemHandle(id)) {
        ui::showWindow(item, ui::SW_HIDE);
    }
}

// Null before the page's window is created and after it is destroyed, so callers need not know
// whether the page has been shown yet.
ui::WindowHandle PropertyPage::getItemHandle(int32_t id) const {
    return m_hWnd != nullptr ? ui::getDlgItem(m_hWnd, id) : nullptr;
}

// Windows also counts the parents here: a page inside a hidden sheet is not visible.
bool PropertyPage::isVisible() const { return m_hWnd != nullptr && ui::isWindowVisible(m_hWnd); }

bool PropertyPage::paintBackgroundAroundChildren(ui::DeviceContextHandle dc) {
    // The qualified name is needed to reach the free function; the plain name would find this
    // member.
    return mfcutil::widgets::paintBackgroundAroundChildren(m_hWnd, dc);
}

}  // namespace mfcutil::widgets
