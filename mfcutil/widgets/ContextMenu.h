#pragma once
// A right-click menu built on the stack of the handler that shows it: items
// with a caption, an optional shortcut text and an optional 16 x 16 icon,
// tracked at a point or at the cursor. Its icons show through MenuLook when
// the owner forwards its menu messages there.

#include <cstdint>
#include <string>
#include <string_view>

#include "mfcutil/widgets/KeyBinding.h"
#include "platform/ui/core/MenuObject.h"

namespace platform::ui {
using ImageListHandle = struct ImageListTag*;
}

namespace mfcutil::widgets {

class ContextMenu : public platform::ui::CMenu {
public:
    // Item options.
    static constexpr uint32_t DISABLED = 1;
    static constexpr uint32_t DEFAULT_ITEM = 2;
    static constexpr uint32_t CHECKED = 4;

    // The caller attaches a new popup menu (CreatePopupMenu).
    ContextMenu();
    // Empties the process's images by command (those of every other context
    // menu too), then destroys the icons and the menu.
    ~ContextMenu();
    ContextMenu(const ContextMenu&) = delete;
    ContextMenu& operator=(const ContextMenu&) = delete;

    // A key binding with a key puts a TAB and its text behind the item text.
    void appendItem(uint32_t command, std::u16string_view text, const KeyBinding& binding = {},
                    uint32_t options = 0);
    // With the "ICON" resource of the name from the resource chain, when it
    // loads as a 16 x 16 picture; without an icon otherwise.
    void addItem(bool enabled, uint32_t command, std::u16string_view iconName, std::u16string_view text,
                 const KeyBinding& binding = {});
    // With the command returned (TPM_RETURNCMD) the chosen one, 0 for none.
    uint32_t trackAt(platform::ui::Point screen, platform::ui::CWnd* owner, uint32_t flags);
    uint32_t trackAtCursor(platform::ui::CWnd* owner, uint32_t flags);

    bool isEmpty() const { return empty_; }
    platform::ui::ImageListHandle iconList() const { return icons_; }

private:
    bool empty_ = true;
    platform::ui::ImageListHandle icons_ = nullptr;
};

}  // namespace mfcutil::widgets
