#pragma once
// CMenu: an object over a menu handle (Menu.h). A menu it created or
// attached is destroyed with it unless detached first.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/core/Menu.h"

namespace platform::ui {

class CWnd;

class CMenu {
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    MenuHandle m_hMenu = nullptr;

    // False when the object already holds a menu.
    bool CreateMenu();
    bool CreatePopupMenu();
    bool Attach(MenuHandle menu);
    MenuHandle Detach();
    bool DestroyMenu();
    MenuHandle GetSafeHmenu() const { return m_hMenu; }

    bool AppendMenu(uint32_t flags, uintptr_t idOrPopup = 0, const char16_t* text = nullptr);
    bool InsertMenu(uint32_t item, uint32_t flags, uintptr_t idOrPopup = 0, const char16_t* text = nullptr);
    bool InsertMenuItem(uint32_t item, const MenuItemInfo& info, bool byPosition = false);
    bool RemoveMenu(uint32_t item, uint32_t flags);
    bool DeleteMenu(uint32_t item, uint32_t flags);
    bool GetMenuItemInfo(uint32_t item, MenuItemInfo& info, bool byPosition = false) const;
    bool SetMenuItemInfo(uint32_t item, const MenuItemInfo& info, bool byPosition = false);
    int32_t GetMenuItemCount() const;
    uint32_t GetMenuItemID(int32_t position) const;
    // The sub-menu's handle at a position, or null.
    MenuHandle GetSubMenu(int32_t position) const;
    uint32_t GetMenuState(uint32_t item, uint32_t flags) const;
    std::u16string GetMenuString(uint32_t item, uint32_t flags) const;
    uint32_t CheckMenuItem(uint32_t item, uint32_t flags);
    uint32_t EnableMenuItem(uint32_t item, uint32_t flags);
    bool SetDefaultItem(uint32_t item, bool byPosition = false);

    // As trackPopupMenu, for the window object's window.
    int32_t TrackPopupMenu(uint32_t flags, int32_t x, int32_t y, CWnd* owner, const Rect* exclude = nullptr);
};

}  // namespace platform::ui
