#pragma once
// The one flat look of every popup menu: a light face with a gradient column
// for icons, a framed blue highlight, bold default items, captions and
// shortcut texts in two aligned columns. A window takes part by forwarding
// WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM and WM_MENUCHAR of its
// menus here. All of it is process-wide state of the user-interface thread.
//
// Item data of an owner-drawn popup item: bits 0-7 its height (3 for a
// separator), bits 8-15 the widest shortcut text of the menu (its low 8
// bits), bits 16-31 the widest caption; a menu-bar item carries its text
// width in bits 16-31 and 0 in bits 0-7.

#include <cstdint>
#include <string>

#include "platform/ui/core/Types.h"

namespace platform::ui {
using MenuHandle = struct MenuTag*;
using ImageListHandle = struct ImageListTag*;
struct MeasureItem;
struct DrawItem;
}  // namespace platform::ui

namespace mfcutil::widgets {

// An image of an image list; no image with a null list or index -1.
struct CImgDesc {
    platform::ui::ImageListHandle list = nullptr;
    int32_t index = -1;
    bool empty() const { return list == nullptr || index < 0; }
};

class MenuLook {
public:
    static void initMenuPopup(platform::ui::WindowHandle owner, platform::ui::MenuHandle menu, bool popup,
                              bool menuBar);
    // The owner's own menu bar.
    static void initMenuBar(platform::ui::WindowHandle owner);
    static void measureItem(platform::ui::MeasureItem& record);
    // False when the record is not of a menu item.
    static bool drawItem(const platform::ui::DrawItem& record, platform::ui::WindowHandle owner);
    static bool isOwnerDrawMenu(platform::ui::MenuHandle menu);
    // MNC_EXECUTE with the position of the first item whose caption marks the
    // character; 0 (the system decides) for the system menu or no match.
    static platform::ui::LResult onMenuChar(platform::ui::MenuHandle menu, char16_t character,
                                            uint32_t flags);

    static void setCommandImage(uint32_t command, platform::ui::ImageListHandle list, int32_t index);
    static void clearCommandImages();
    static CImgDesc commandImage(uint32_t command);
    static void setOpenItemRectangle(const platform::ui::Rect& rectangle);
    static platform::ui::Rect openItemRectangle();
    // Sets or removes the window's look property.
    static void setWindowLook(platform::ui::WindowHandle window, bool on);

    // Counted: popup menu windows would get the flat frame while installed.
    static void install();
    static void uninstall();
    static uint32_t installCount();
    // Raised by every item drawn.
    static uint64_t drawnItemCount();

    // The packed item data and the measured width of a packed item.
    static uint32_t packItemData(int32_t height, int32_t shortcutWidth, int32_t captionWidth);
    static uint32_t itemWidth(uint32_t itemData);
};

}  // namespace mfcutil::widgets
