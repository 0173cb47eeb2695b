#include "mfcutil/widgets/ContextMenu.h"

#include <algorithm>
#include <cstring>

#include "mfcutil/widgets/MenuLook.h"
#include "mfcutil/widgets/TgaButtonImages.h"
#include "platform/ui/Constants.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Wnd.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

// The menu icons are 16 x 16 32-bit TGA pictures kept as "ICON" resources,
// blended over the menu's face; a 24-bit bitmap of the picture, or null.
ui::GdiObjectHandle loadMenuIcon(std::u16string_view name) {
    std::string bytes;
    if (name.empty() || !ui::findResource(u"ICON", ui::ResourceName(name), bytes)) {
        return nullptr;
    }
    const std::optional<TgaButtonImages> images =
        convertTgaButtonImages(bytes, ui::getSysColor(ui::COLOR_BTNFACE));
    if (!images) {
        return nullptr;
    }
    ui::BitmapInfoHeader header;
    header.width = images->width;
    header.height = images->height;  // bottom-up, as the picture's rows run
    header.bitCount = 24;
    void* bits = nullptr;
    const ui::GdiObjectHandle bitmap = ui::createDIBSection(nullptr, header, 0, &bits);
    if (bitmap == nullptr) {
        return nullptr;
    }
    // Rows of 16 pixels of 3 bytes need no padding.
    std::memcpy(bits, images->normal.data(), std::min<size_t>(images->normal.size(), 16 * 16 * 3));
    return bitmap;
}

}  // namespace

ContextMenu::ContextMenu() = default;

ContextMenu::~ContextMenu() {
    MenuLook::clearCommandImages();
    if (icons_ != nullptr) {
        ui::imageListDestroy(icons_);
    }
    DestroyMenu();
}

void ContextMenu::appendItem(uint32_t command, std::u16string_view text, const KeyBinding& binding,
                             uint32_t options) {
    std::u16string itemText(text);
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
    if (const ui::GdiObjectHandle icon = loadMenuIcon(iconName)) {
        const int32_t index = ui::imageListAdd(icons_, icon);
        ui::deleteObject(icon);
        if (index >= 0) {
            MenuLook::setCommandImage(command, icons_, index);
        }
    }
}

uint32_t ContextMenu::trackAt(ui::Point screen, ui::CWnd* owner, uint32_t flags) {
    return static_cast<uint32_t>(TrackPopupMenu(flags, screen.x, screen.y, owner));
}

uint32_t ContextMenu::trackAtCursor(ui::CWnd* owner, uint32_t flags) {
    return trackAt(ui::getCursorPosition(), owner, flags);
}

}  // namespace mfcutil::widgets
