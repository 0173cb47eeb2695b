/*
 * Builds a popup menu item by item and tracks it. addItem puts the entry in through appendItem,
 * then stores its icon in one image list owned by the menu and registers the list position with
 * MenuLook under the command. The popup menu must be attached before items are added.
 */
#include "mfcutil/widgets/ContextMenu.h"

#include "mfcutil/widgets/ImageList.h"
#include "mfcutil/widgets/MenuLook.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/Icon.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

ContextMenu::ContextMenu() = default;

ContextMenu::~ContextMenu() {
    // The registered images refer to icons_, so they are dropped before the list is destroyed.
    MenuLook::clearCommandImages();
    if (icons_ != nullptr) {
        ui::imageListDestroy(icons_);
    }
    DestroyMenu();
}

void ContextMenu::appendItem(uint32_t command, std::u16string_view text, const KeyBinding& binding,
                             uint32_t options) {
    std::u16string itemText(text);
    // A key of -1 stands for no shortcut. The TAB makes the menu set the shortcut text in its own
    // column.
    if (binding.key != -1) {
        itemText += u'\t';
        itemText += acceleratorText(binding);
    }
    const uint32_t flags = ui::MF_STRING | ((options & DISABLED) != 0 ? ui::MF_GRAYED : 0u) |
                           ((options & DEFAULT_ITEM) != 0 ? ui::MF_DEFAULT : 0u) |
                           ((options & CHECKED) != 0 ? ui::MF_CHECKED : 0u);
    AppendMenu(flags, command, itemText.c_str());
    empty_ = false;
}

void ContextMenu::addItem(bool enabled, uint32_t command, std::u16string_view iconName,
                          std::u16string_view text, const KeyBinding& binding) {
    appendItem(command, text, binding, enabled ? 0u : DISABLED);
    if (icons_ == nullptr) {
        icons_ = ui::imageListCreate(16, 16, ui::ILC_COLOR32, 0, 32);
    }
    // The icon resource at 16 x 16 from the current resource module.
    if (const ui::IconHandle icon =
            iconName.empty() ? nullptr : loadIcon(ui::ResourceName(iconName), 16, 16)) {
        // Index -1 appends the icon. The list keeps its own copy of the picture, so the icon
        // handle can be destroyed at once.
        const int32_t index = ui::imageListReplaceIcon(icons_, -1, icon);
        ui::destroyIcon(icon);
        if (index >= 0) {
            MenuLook::setCommandImage(command, icons_, index);
        }
    }
}

// Without TPM_RETURNCMD the result tells just success or failure, and the choice reaches the owner
// as WM_COMMAND.
uint32_t ContextMenu::trackAt(ui::Point screen, ui::CWnd* owner, uint32_t flags) {
    return static_cast<uint32_t>(TrackPopupMenu(flags, screen.x, screen.y, owner));
}

uint32_t ContextMenu::trackAtCursor(ui::CWnd* owner, uint32_t flags) {
    return trackAt(ui::getCursorPosition(), owner, flags);
}

}  // namespace mfcutil::widgets
