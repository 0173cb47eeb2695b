// The tool page's own menus: the tool's capabilities and spindle rotation in
// front of the defaults commands, and the preview's two settings, which the
// next sheet finds again.

#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/pages/common/PagePreview.h"
#include "qor/ui/pages/common/ToolParametersPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

namespace {

const Message MENUS_CAPABILITIES = "Ca&pabilities";
const Message MENUS_ROUGHING = "&Roughing";
const Message MENUS_FINISHING = "&Finishing";
const Message MENUS_SPINDLE_ROTATION = "&Spindle rotation";
const Message MENUS_COUNTER_CLOCKWISE = "Coun&ter clockwise";
const Message MENUS_CLOCKWISE = "&Clockwise";

// Separate bits of the tool's capabilities: 3 means both, 2 roughing alone, 0 neither.
constexpr uint32_t MENUS_FINISHING_BIT = 1;
constexpr uint32_t MENUS_ROUGHING_BIT = 2;

}  // namespace

// Builds both submenus from the working set's tool each time, so the check marks show its present
// state. A read-only sheet grays all four entries.
void ToolParametersPropertyPage::addLeadingMenuItems(ui::MenuHandle menu) {
    const ToolSpecification& tool = getSheet().getWorkingSet().tool;
    const uint32_t grayed = isReadOnly() ? ui::MF_GRAYED : 0;
    const auto item = [&](ui::MenuHandle popup, uint32_t id, const Message& text, bool checked) {
        ui::appendMenu(popup, ui::MF_STRING | grayed | (checked ? ui::MF_CHECKED : 0), id,
                       getMessageText(text).c_str());
    };
    const ui::MenuHandle capabilities = ui::createPopupMenu();
    item(capabilities, MENU_ROUGHING, MENUS_ROUGHING, (tool.capabilities & MENUS_ROUGHING_BIT) != 0);
    item(capabilities, MENU_FINISHING, MENUS_FINISHING, (tool.capabilities & MENUS_FINISHING_BIT) != 0);
    const ui::MenuHandle rotation = ui::createPopupMenu();
    // Both entries show the same flag, so exactly one of them is checked.
    item(rotation, MENU_COUNTER_CLOCKWISE, MENUS_COUNTER_CLOCKWISE, !tool.clockwise);
    item(rotation, MENU_CLOCKWISE, MENUS_CLOCKWISE, tool.clockwise);
    // With MF_POPUP the id argument carries the submenu's handle. The submenu then belongs to the
    // menu and is destroyed along with it.
    ui::appendMenu(menu, ui::MF_POPUP, reinterpret_cast<uintptr_t>(capabilities),
                   getMessageText(MENUS_CAPABILITIES).c_str());
    ui::appendMenu(menu, ui::MF_POPUP, reinterpret_cast<uintptr_t>(rotation),
                   getMessageText(MENUS_SPINDLE_ROTATION).c_str());
}

// Gives false for a command outside its range. The test relies on the four ids lying together from
// MENU_ROUGHING to MENU_CLOCKWISE; an id added between them would end up in the rotation branch.
bool ToolParametersPropertyPage::runLeadingMenuCommand(uint32_t command) {
    if (command < MENU_ROUGHING || command > MENU_CLOCKWISE) {
        return false;
    }
    // Grayed in a read-only sheet; a command arriving anyway changes nothing.
    if (isReadOnly()) {
        return true;
    }
    ToolSpecification& tool = getSheet().getWorkingSet().tool;
    switch (command) {
        case MENU_ROUGHING:
            // Flips one bit and keeps the other: capabilities 3 become 1, and choosing the entry
            // again restores 3.
            tool.capabilities ^= MENUS_ROUGHING_BIT;
            break;
        case MENU_FINISHING:
            tool.capabilities ^= MENUS_FINISHING_BIT;
            break;
        default:
            // Serves both rotation entries; choosing the one already checked changes nothing.
            tool.clockwise = command == MENU_CLOCKWISE;
            break;
    }
    return true;
}

void ToolParametersPropertyPage::showPreviewMenu() {
    switch (runPreviewMenu(*this, previewSettings_)) {
        case PreviewCommand::HIGHLIGHT:
            // Lights the zone of the field focused last at once, without waiting for the next
            // focus change. focusedPart_ itself is kept when highlighting goes off.
            preview_.highlightZone = previewSettings_.highlight ? focusedPart_ : ToolOpenGLWidget::ZONE_NONE;
            refreshPreview();
            break;
        case PreviewCommand::SHOW_HOLDER:
            // Needs no more than a redraw, as refreshPreview itself reads the holder setting.
            refreshPreview();
            break;
        default:
            break;
    }
}
