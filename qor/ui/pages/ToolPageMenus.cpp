// The tool page's own menus: the tool's capabilities and spindle rotation in
// front of the defaults commands, and the preview's two settings, which the
// next sheet finds again.

#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/ContextMenu.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "qor/Product.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/pages/ToolParametersPropertyPage.h"

namespace ui = platform::ui;

namespace {

// The ampersand marks the letter that selects an item from the keyboard. Items in the same popup
// need different letters: "Coun&ter clockwise" answers to T and "&Clockwise" to C. The texts are
// looked up with getMessageText each time a menu is built.
const Message MENUS_CAPABILITIES = "Ca&pabilities";
const Message MENUS_ROUGHING = "&Roughing";
const Message MENUS_FINISHING = "&Finishing";
const Message MENUS_SPINDLE_ROTATION = "&Spindle rotation";
const Message MENUS_COUNTER_CLOCKWISE = "Coun&ter clockwise";
const Message MENUS_CLOCKWISE = "&Clockwise";
const Message MENUS_HIGHLIGHT = "High&light";
const Message MENUS_SHOW_HOLDER = "Show &Holder";

// Bits of the tool's capabilities field, so they combine: 3 means both roughing and finishing, 0
// neither.
constexpr uint32_t MENUS_FINISHING_BIT = 1;
constexpr uint32_t MENUS_ROUGHING_BIT = 2;
// Appended directly to the product's registry key, hence the leading separator.
constexpr char16_t MENUS_SETTINGS_KEY[] = u"\\ui\\tool parameters dialog";

// Returns a reference into the page's parameters, so a write through it changes the tool itself,
// even though the page is passed as const. A page without parameters ends in an exception.
ToolSpecification& menusTool(const ParametersPropertyPage& page) {
    Parameters* p = page.getParameters();
    if (p == nullptr) {
        throw NullPointerException();
    }
    return p->tool;
}

}  // namespace

// Builds two popups and hangs them in the given menu, which then owns them and destroys them with
// itself. The check marks are a snapshot of the tool at this moment.
void ToolParametersPropertyPage::addLeadingMenuItems(ui::MenuHandle menu) {
    const ToolSpecification& tool = menusTool(*this);
    // Read-only grays the items inside the popups but not the popups themselves, so they can still
    // be opened to see what is checked.
    const uint32_t grayed = isReadOnly() ? ui::MF_GRAYED : 0;
    const auto item = [&](ui::MenuHandle popup, uint32_t id, const Message& text, bool checked) {
        ui::appendMenu(popup, ui::MF_STRING | grayed | (checked ? ui::MF_CHECKED : 0), id,
                       getMessageText(text).c_str());
    };
    const ui::MenuHandle capabilities = ui::createPopupMenu();
    item(capabilities, MENU_ROUGHING, MENUS_ROUGHING, (tool.capabilities & MENUS_ROUGHING_BIT) != 0);
    item(capabilities, MENU_FINISHING, MENUS_FINISHING, (tool.capabilities & MENUS_FINISHING_BIT) != 0);
    const ui::MenuHandle rotation = ui::createPopupMenu();
    // Both items read the same flag, so exactly one is checked.
    item(rotation, MENU_COUNTER_CLOCKWISE, MENUS_COUNTER_CLOCKWISE, !tool.clockwise);
    item(rotation, MENU_CLOCKWISE, MENUS_CLOCKWISE, tool.clockwise);
    // With MF_POPUP the id argument carries the submenu's handle, which is why it is cast.
    ui::appendMenu(menu, ui::MF_POPUP, reinterpret_cast<uintptr_t>(capabilities),
                   getMessageText(MENUS_CAPABILITIES).c_str());
    ui::appendMenu(menu, ui::MF_POPUP, reinterpret_cast<uintptr_t>(rotation),
                   getMessageText(MENUS_SPINDLE_ROTATION).c_str());
}

// The result says whether the command belongs to these menus, not whether anything changed. The
// test relies on the four ids being consecutive from MENU_ROUGHING to MENU_CLOCKWISE.
bool ToolParametersPropertyPage::runLeadingMenuCommand(uint32_t command) {
    if (command < MENU_ROUGHING || command > MENU_CLOCKWISE) {
        return false;
    }
    // Grayed in a read-only sheet; a command arriving anyway changes nothing.
    if (isReadOnly()) {
        return true;
    }
    ToolSpecification& tool = menusTool(*this);
    switch (command) {
        case MENU_ROUGHING:
            // Flips one bit and leaves the other: 3 becomes 1, and a second choice makes it 3
            // again.
            tool.capabilities ^= MENUS_ROUGHING_BIT;
            break;
        case MENU_FINISHING:
            tool.capabilities ^= MENUS_FINISHING_BIT;
            break;
        default:
            // Sets the direction instead of toggling it, so choosing the checked item changes
            // nothing. Any further id placed inside the range would land here and needs a case of
            // its own.
            tool.clockwise = command == MENU_CLOCKWISE;
            break;
    }
    return true;
}

// TPM_RETURNCMD makes the tracking call return the chosen id, so the choice is handled here and
// not in runLeadingMenuCommand. Closing the menu without a choice yields 0, and no setting is
// written.
void ToolParametersPropertyPage::showPreviewMenu() {
    mfcutil::widgets::ContextMenu menu;
    menu.CreatePopupMenu();
    menu.appendItem(MENU_HIGHLIGHT, getMessageText(MENUS_HIGHLIGHT), {},
                    highlight_ ? mfcutil::widgets::ContextMenu::CHECKED : 0);
    menu.appendItem(MENU_SHOW_HOLDER, getMessageText(MENUS_SHOW_HOLDER), {},
                    showHolder_ ? mfcutil::widgets::ContextMenu::CHECKED : 0);
    RegistryKey settings =
        RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + MENUS_SETTINGS_KEY,
                          RegistryKey::kReadWrite, RegistryKey::kDefaultView);
    const uint32_t position = ui::getMessagePos();
    // The message position packs x in the low and y in the high 16 bits, both signed. Screens left
    // of or above the primary one have negative coordinates: 0xFFF6 must become -10, not 65526.
    const ui::Point at{static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
    const uint32_t command = menu.trackAt(at, this, ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON);
    if (command == MENU_HIGHLIGHT) {
        highlight_ = !highlight_;
        settings.setInteger(u"highlight tool section", highlight_ ? 1 : 0);
        // The zone must be set before the refresh. Switching the highlight on takes the part that
        // has the focus now.
        preview_.highlightZone = highlight_ ? focusedPart_ : ToolOpenGLWidget::ZONE_NONE;
        refreshPreview();
    } else if (command == MENU_SHOW_HOLDER) {
        showHolder_ = !showHolder_;
        settings.setInteger(u"show holder", showHolder_ ? 1 : 0);
        refreshPreview();
    }
}
