#pragma once
// Menus: menu bars and pop-up menus of items (strings, separators, owner-drawn
// items, sub-menus) with states and item data; a window's system menu; and
// tracking a pop-up menu as a person would, answered by the thread's
// interaction script.
//
// Tracking tells the owner what a person would make it hear: WM_INITMENUPOPUP
// for the menu, WM_MEASUREITEM and WM_DRAWITEM for its owner-drawn items,
// then for each item on the way to the scripted choice WM_MENUSELECT (and
// WM_INITMENUPOPUP with its own measuring and drawing for a sub-menu it
// opens), and WM_MENUSELECT with 0xFFFF when the menu closes. The script
// chooses by command id (`answer`) or by the texts on the way to the item
// ("&Reset/Pa&ge to built-in", ampersands and shortcut texts aside); a
// choice that is grayed, a separator or not in the menu chooses nothing.
// Or the script presses keys: arrows move the highlight past separators
// and open or close sub-menus, Home and End go to the ends, Enter executes,
// Escape closes one menu, and a typed letter executes the one item with
// that mnemonic (goes to the next of several); for a letter no item has,
// the owner's WM_MENUCHAR answer closes the menu, executes or highlights
// an item, or ignores the letter. A menu nobody answers is journalled as
// unscripted and chooses nothing. The menu as it was shown is kept for
// inspection.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui {

using MenuHandle = struct MenuTag*;

// Item flags of appendMenu, insertMenu and the state queries.
inline constexpr uint32_t MF_STRING = 0x0000;
inline constexpr uint32_t MF_ENABLED = 0x0000;
inline constexpr uint32_t MF_UNCHECKED = 0x0000;
inline constexpr uint32_t MF_BYCOMMAND = 0x0000;
inline constexpr uint32_t MF_GRAYED = 0x0001;
inline constexpr uint32_t MF_DISABLED = 0x0002;
inline constexpr uint32_t MF_BITMAP = 0x0004;
inline constexpr uint32_t MF_CHECKED = 0x0008;
inline constexpr uint32_t MF_POPUP = 0x0010;
inline constexpr uint32_t MF_HILITE = 0x0080;
inline constexpr uint32_t MF_OWNERDRAW = 0x0100;
inline constexpr uint32_t MF_BYPOSITION = 0x0400;
inline constexpr uint32_t MF_SEPARATOR = 0x0800;
inline constexpr uint32_t MF_DEFAULT = 0x1000;
inline constexpr uint32_t MF_SYSMENU = 0x2000;
inline constexpr uint32_t MF_MOUSESELECT = 0x8000;
// Item types and states of MenuItemInfo.
inline constexpr uint32_t MFT_STRING = 0x0000;
inline constexpr uint32_t MFT_BITMAP = 0x0004;
inline constexpr uint32_t MFT_OWNERDRAW = 0x0100;
inline constexpr uint32_t MFT_RADIOCHECK = 0x0200;
inline constexpr uint32_t MFT_SEPARATOR = 0x0800;
inline constexpr uint32_t MFS_ENABLED = 0x0000;
inline constexpr uint32_t MFS_GRAYED = 0x0003;
inline constexpr uint32_t MFS_DISABLED = 0x0003;
inline constexpr uint32_t MFS_CHECKED = 0x0008;
inline constexpr uint32_t MFS_HILITE = 0x0080;
inline constexpr uint32_t MFS_DEFAULT = 0x1000;
// MenuItemInfo fields.
inline constexpr uint32_t MIIM_STATE = 0x0001;
inline constexpr uint32_t MIIM_ID = 0x0002;
inline constexpr uint32_t MIIM_SUBMENU = 0x0004;
inline constexpr uint32_t MIIM_TYPE = 0x0010;
inline constexpr uint32_t MIIM_DATA = 0x0020;
inline constexpr uint32_t MIIM_STRING = 0x0040;
inline constexpr uint32_t MIIM_FTYPE = 0x0100;
// trackPopupMenu flags.
inline constexpr uint32_t TPM_LEFTALIGN = 0x0000;
inline constexpr uint32_t TPM_RIGHTBUTTON = 0x0002;
inline constexpr uint32_t TPM_CENTERALIGN = 0x0004;
inline constexpr uint32_t TPM_RIGHTALIGN = 0x0008;
inline constexpr uint32_t TPM_TOPALIGN = 0x0000;
inline constexpr uint32_t TPM_VCENTERALIGN = 0x0010;
inline constexpr uint32_t TPM_BOTTOMALIGN = 0x0020;
inline constexpr uint32_t TPM_NONOTIFY = 0x0080;
inline constexpr uint32_t TPM_RETURNCMD = 0x0100;
// The high word of an owner's WM_MENUCHAR answer; the low word is an item's position.
inline constexpr uint16_t MNC_IGNORE = 0;
inline constexpr uint16_t MNC_CLOSE = 1;
inline constexpr uint16_t MNC_EXECUTE = 2;
inline constexpr uint16_t MNC_SELECT = 3;
// Owner draw.
inline constexpr uint32_t ODT_MENU = 1;
inline constexpr uint32_t ODA_DRAWENTIRE = 0x0001;
inline constexpr uint32_t ODS_SELECTED = 0x0001;
inline constexpr uint32_t ODS_GRAYED = 0x0002;
inline constexpr uint32_t ODS_DISABLED = 0x0004;
inline constexpr uint32_t ODS_CHECKED = 0x0008;
inline constexpr uint32_t ODS_DEFAULT = 0x0020;
// The height of an item that is not measured by its owner, and of a separator.
inline constexpr int32_t kMenuItemHeight = 22;
inline constexpr int32_t kMenuSeparatorHeight = 9;

struct MenuItemInfo {
    uint32_t mask = 0;
    uint32_t type = 0;
    uint32_t state = 0;
    uint32_t id = 0;
    MenuHandle subMenu = nullptr;
    uintptr_t itemData = 0;
    // MIIM_STRING / MIIM_TYPE: in, the text; out, a buffer of `textMax` characters.
    char16_t* text = nullptr;
    uint32_t textMax = 0;
};

// WM_MEASUREITEM: the owner answers the size.
struct MeasureItem {
    uint32_t controlType = ODT_MENU;
    uint32_t controlId = 0;
    uint32_t itemId = 0;
    uint32_t itemWidth = 0;
    uint32_t itemHeight = 0;
    uintptr_t itemData = 0;
};

// WM_DRAWITEM: where and how to draw one item.
struct DrawItem {
    uint32_t controlType = ODT_MENU;
    uint32_t controlId = 0;
    uint32_t itemId = 0;
    uint32_t itemAction = ODA_DRAWENTIRE;
    uint32_t itemState = 0;
    MenuHandle menu = nullptr;
    DeviceContextHandle hdc = nullptr;
    Rect rect;
    uintptr_t itemData = 0;
};

MenuHandle createMenu();
MenuHandle createPopupMenu();
// Destroys the menu and its sub-menus.
bool destroyMenu(MenuHandle menu);
bool isMenu(MenuHandle menu);
// `idOrPopup` is the command id, or the sub-menu with MF_POPUP; with
// MF_OWNERDRAW `text` is not kept: its pointer value becomes the item data.
bool appendMenu(MenuHandle menu, uint32_t flags, uintptr_t idOrPopup, const char16_t* text);
bool insertMenu(MenuHandle menu, uint32_t item, uint32_t flags, uintptr_t idOrPopup, const char16_t* text);
bool insertMenuItem(MenuHandle menu, uint32_t item, bool byPosition, const MenuItemInfo& info);
bool getMenuItemInfo(MenuHandle menu, uint32_t item, bool byPosition, MenuItemInfo& info);
bool setMenuItemInfo(MenuHandle menu, uint32_t item, bool byPosition, const MenuItemInfo& info);
// Removing keeps a sub-menu alive; deleting destroys it.
bool removeMenu(MenuHandle menu, uint32_t item, uint32_t flags);
bool deleteMenu(MenuHandle menu, uint32_t item, uint32_t flags);
// -1 for an invalid menu.
int32_t getMenuItemCount(MenuHandle menu);
// The command id at a position; -1 (as unsigned) for a sub-menu or none.
uint32_t getMenuItemId(MenuHandle menu, int32_t position);
MenuHandle getSubMenu(MenuHandle menu, int32_t position);
// The item's MF_* flags (a sub-menu's item count in the high byte); -1 for none.
uint32_t getMenuState(MenuHandle menu, uint32_t item, uint32_t flags);
// Both answer the previous MF_CHECKED / MF_GRAYED|MF_DISABLED bits, or -1.
uint32_t checkMenuItem(MenuHandle menu, uint32_t item, uint32_t flags);
uint32_t enableMenuItem(MenuHandle menu, uint32_t item, uint32_t flags);
// Item -1 takes the default away.
bool setMenuDefaultItem(MenuHandle menu, uint32_t item, bool byPosition);
std::u16string getMenuText(MenuHandle menu, uint32_t item, uint32_t flags);
// Where an item stood when its menu was last tracked (screen coordinates).
bool getMenuItemRect(WindowHandle window, MenuHandle menu, uint32_t position, Rect& rect);

// A window's menu bar, and its system menu (made on first use; `revert`
// makes it afresh): Restore, Move, Size, Minimize, Maximize, a separator and Close.
bool setMenu(WindowHandle window, MenuHandle menu);
MenuHandle getMenu(WindowHandle window);
MenuHandle getSystemMenu(WindowHandle window, bool revert);

// Tracks the menu at a screen point for `owner`: with TPM_RETURNCMD the
// chosen command (0 for none); otherwise WM_COMMAND is posted to the owner
// (unless TPM_NONOTIFY) and the answer is non-zero when something was chosen.
int32_t trackPopupMenu(MenuHandle menu, uint32_t flags, int32_t x, int32_t y, WindowHandle owner,
                       const Rect* exclude = nullptr);

// Tracks the window's menu bar as from the keyboard (WM_INITMENU with the
// bar first, then as a pop-up menu: drop-downs open below their bar items,
// Left and Right go along the bar); a chosen command is posted as
// WM_COMMAND. False when the window has no bar or nothing was chosen.
bool trackMenuBar(WindowHandle window);

// A menu's items as they are (or were when shown).
struct MenuItemView {
    std::u16string text;
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t state = 0;
    uintptr_t itemData = 0;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    bool isDefault = false;
    bool radio = false;
    bool ownerDrawn = false;
    Rect rect;  // in screen coordinates, where tracked
    std::vector<MenuItemView> children;
};
std::vector<MenuItemView> describeMenu(MenuHandle menu);
// The calling thread's last tracked menu, as it was shown (sub-menus as
// they were when their parent was shown); empty before any.
std::vector<MenuItemView> lastTrackedMenu();
// The popup menu the calling thread tracks now (called from a script step's
// action while it is open) drawn over its owner's window, where it was shown:
// owner-drawn items drawn by the owner, the others in the window system's
// face. Written into a PNG file: an empty text, or the reason.
std::string saveTrackedMenuAsPng(const std::string& path);

}  // namespace platform::ui
