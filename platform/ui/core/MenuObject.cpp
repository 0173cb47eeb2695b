/*
 * Puts an owning object around one menu handle and passes menu operations on to the free functions
 * of Menu.h with that handle. The handle comes in through CreateMenu, CreatePopupMenu or Attach,
 * which refuse while one is already held, and goes out through Detach or DestroyMenu. The
 * forwarding methods do not test the handle themselves, so on an empty object the Menu.h function
 * receives null and its answer goes straight back to the caller.
 */
#include "platform/ui/core/MenuObject.h"

#include <utility>

#include "platform/ui/core/Wnd.h"

namespace platform::ui {

CMenu::~CMenu() { DestroyMenu(); }

// The null test has to come first: && then stops before createMenu runs, so a held handle is not
// overwritten and lost undestroyed.
bool CMenu::CreateMenu() { return m_hMenu == nullptr && (m_hMenu = createMenu()) != nullptr; }

bool CMenu::CreatePopupMenu() { return m_hMenu == nullptr && (m_hMenu = createPopupMenu()) != nullptr; }

bool CMenu::Attach(MenuHandle menu) {
    // A handle that isMenu rejects is not stored, since the destructor would later hand it to
    // destroyMenu.
    if (m_hMenu != nullptr || !isMenu(menu)) {
        return false;
    }
    m_hMenu = menu;
    return true;
}

MenuHandle CMenu::Detach() { return std::exchange(m_hMenu, nullptr); }

bool CMenu::DestroyMenu() {
    // Detaching first leaves the object empty, so a second call, or the destructor after this one,
    // finds null and destroys nothing twice.
    const MenuHandle menu = Detach();
    return menu != nullptr && destroyMenu(menu);
}

bool CMenu::AppendMenu(uint32_t flags, uintptr_t idOrPopup, const char16_t* text) {
    return appendMenu(m_hMenu, flags, idOrPopup, text);
}

bool CMenu::InsertMenu(uint32_t item, uint32_t flags, uintptr_t idOrPopup, const char16_t* text) {
    return insertMenu(m_hMenu, item, flags, idOrPopup, text);
}

bool CMenu::InsertMenuItem(uint32_t item, const MenuItemInfo& info, bool byPosition) {
    return insertMenuItem(m_hMenu, item, byPosition, info);
}

bool CMenu::RemoveMenu(uint32_t item, uint32_t flags) { return removeMenu(m_hMenu, item, flags); }

bool CMenu::DeleteMenu(uint32_t item, uint32_t flags) { return deleteMenu(m_hMenu, item, flags); }

bool CMenu::GetMenuItemInfo(uint32_t item, MenuItemInfo& info, bool byPosition) const {
    return getMenuItemInfo(m_hMenu, item, byPosition, info);
}

bool CMenu::SetMenuItemInfo(uint32_t item, const MenuItemInfo& info, bool byPosition) {
    return setMenuItemInfo(m_hMenu, item, byPosition, info);
}

int32_t CMenu::GetMenuItemCount() const { return getMenuItemCount(m_hMenu); }

uint32_t CMenu::GetMenuItemID(int32_t position) const { return getMenuItemId(m_hMenu, position); }

MenuHandle CMenu::GetSubMenu(int32_t position) const { return getSubMenu(m_hMenu, position); }

uint32_t CMenu::GetMenuState(uint32_t item, uint32_t flags) const {
    return getMenuState(m_hMenu, item, flags);
}

std::u16string CMenu::GetMenuString(uint32_t item, uint32_t flags) const {
    return getMenuText(m_hMenu, item, flags);
}

uint32_t CMenu::CheckMenuItem(uint32_t item, uint32_t flags) { return checkMenuItem(m_hMenu, item, flags); }

uint32_t CMenu::EnableMenuItem(uint32_t item, uint32_t flags) { return enableMenuItem(m_hMenu, item, flags); }

bool CMenu::SetDefaultItem(uint32_t item, bool byPosition) {
    return setMenuDefaultItem(m_hMenu, item, byPosition);
}

// A null owner answers 0 without tracking, which a caller cannot tell from a menu closed with no
// choice.
int32_t CMenu::TrackPopupMenu(uint32_t flags, int32_t x, int32_t y, CWnd* owner, const Rect* exclude) {
    return owner != nullptr ? trackPopupMenu(m_hMenu, flags, x, y, owner->m_hWnd, exclude) : 0;
}

}  // namespace platform::ui
