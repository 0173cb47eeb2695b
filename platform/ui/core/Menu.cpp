// Menus kept in one table for the process, and tracking a pop-up menu.

#include "platform/ui/core/Menu.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui {

namespace {

// Holds menus as records in one table guarded by a process-wide lock, and plays scripted choices
// against pop-up menus and window menu bars. The editing and query functions find an item by
// position or command id and work on it under that lock. Tracking a pop-up first measures and
// places its items, asking the owner window about owner-drawn ones, then a tracker walks a path of
// positions or a list of keys, opening sub-menus as it goes. The chosen command id travels back to
// the caller or is posted to the owner as WM_COMMAND. The lock is not held while the owner is sent
// messages, so its handlers may change menus; items are therefore copied out first and looked up
// again afterwards.
struct Item {
    uint32_t type = MFT_STRING;
    uint32_t state = 0;
    uint32_t id = 0;
    MenuHandle subMenu = nullptr;
    uintptr_t data = 0;
    std::u16string text;
    Rect rect;  // where it stood when last tracked
    Point size{0, kMenuItemHeight};
};

// The room the arrow of an item opening a sub-menu takes at the item's right.
constexpr int32_t kSubMenuArrowWidth = 16;

// An item's position is its index in this vector, so inserting or erasing shifts the positions
// after it and invalidates pointers and references to items.
struct MenuRecord {
    bool popup = true;
    std::vector<Item> items;
};

// Menus may be built on one thread and read on another.
std::recursive_mutex& menusLock() {
    // The lock is recursive because functions that hold it call others that take it again:
    // getSystemMenu holds it while appendMenu reaches insertAt, which locks once more.
    static std::recursive_mutex lock;
    return lock;
}
// The table owns the records. They sit behind unique_ptr, so a rehash moves the pointers but not
// the records, and a MenuRecord pointer stays good until its entry is erased.
std::unordered_map<MenuHandle, std::unique_ptr<MenuRecord>>& menus() {
    static std::unordered_map<MenuHandle, std::unique_ptr<MenuRecord>> all;
    return all;
}
// Menu bars and system menus by window.
std::map<WindowHandle, MenuHandle>& bars() {
    // An entry may hold null or the handle of a menu destroyed since, as destroying a menu does
    // not touch this map. getMenu checks the handle against the table before giving it out.
    static std::map<WindowHandle, MenuHandle> all;
    return all;
}
// Filled on demand by getSystemMenu, which also builds a new menu when the stored handle is no
// longer in the table.
std::map<WindowHandle, MenuHandle>& systemMenus() {
    static std::map<WindowHandle, MenuHandle> all;
    return all;
}

// A snapshot taken when a Tracker is built, with a sub-menu's children described anew when it
// opens. It outlives the tracking, so lastTrackedMenu can still return it afterwards.
thread_local std::vector<MenuItemView> tLastTracked;
// The popup menu the thread tracks now and its owner, for its picture.
thread_local MenuHandle tTrackedMenu = nullptr;
// Both values are set by runTracking and put back when it ends. The menu stays null while a bar is
// tracked, which makes saveTrackedMenuAsPng decline.
thread_local WindowHandle tTrackedOwner = nullptr;

// The handle is looked up as a key and not dereferenced, so null or a destroyed menu's handle that
// is not in the table gives null. The caller must hold menusLock for as long as it uses the
// pointer.
MenuRecord* recordOf(MenuHandle menu) {
    const auto found = menus().find(menu);
    return found != menus().end() ? found->second.get() : nullptr;
}

// The handle is the record's own address, which makes it unique among live menus. It is read
// before the move, and moving the unique_ptr leaves the record where it is.
MenuHandle makeMenu(bool popup) {
    auto record = std::make_unique<MenuRecord>();
    record->popup = popup;
    auto* handle = reinterpret_cast<MenuHandle>(record.get());
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    menus().emplace(handle, std::move(record));
    return handle;
}

// The item named by position, or by command id anywhere in the menu's tree.
struct Place {
    // Usable only while the caller holds the lock and has not changed the item list. The handle is
    // kept as well because insertAt looks the menu up by handle.
    MenuRecord* menu = nullptr;
    MenuHandle handle = nullptr;
    size_t index = 0;
};

// By position only the given menu is searched. By id the search runs depth first in item order, so
// a match inside an earlier sub-menu wins over a later item of the menu itself. The caller holds
// the lock.
std::optional<Place> findItem(MenuHandle menu, uint32_t item, bool byPosition, int depth = 0) {
    MenuRecord* record = recordOf(menu);
    // The depth limit ends the descent when menus are linked in a ring, such as A inside B and B
    // inside A; insertAt refuses only a menu placed directly in itself.
    if (record == nullptr || depth > 32) {
        return std::nullopt;
    }
    if (byPosition) {
        if (item >= record->items.size()) {
            return std::nullopt;
        }
        return Place{record, menu, item};
    }
    for (size_t i = 0; i < record->items.size(); ++i) {
        const Item& it = record->items[i];
        // An item that opens a sub-menu is searched through and not matched by its own id.
        // Separators are left out below because they commonly carry id 0 and would answer a search
        // for 0.
        if (it.subMenu != nullptr) {
            if (std::optional<Place> inner = findItem(it.subMenu, item, false, depth + 1)) {
                return inner;
            }
        } else if (it.id == item && (it.type & MFT_SEPARATOR) == 0) {
            return Place{record, menu, i};
        }
    }
    return std::nullopt;
}

Item itemFromFlags(uint32_t flags, uintptr_t idOrPopup, const char16_t* text) {
    Item item;
    // One flags word carries both type and state bits, so it is split by two masks; bits outside
    // them, such as MF_BYPOSITION, do not reach the item.
    item.type = flags & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR | MFT_RADIOCHECK);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    // With MF_POPUP the argument is a menu handle and the item's id stays 0; otherwise it is the
    // command id, cut to 32 bits.
    if ((flags & MF_POPUP) != 0) {
        item.subMenu = reinterpret_cast<MenuHandle>(idOrPopup);
    } else {
        item.id = static_cast<uint32_t>(idOrPopup);
    }
    // For an owner-drawn item the text pointer is the owner's own value. It is stored unread and
    // handed back in WM_MEASUREITEM and WM_DRAWITEM, and the item's text stays empty.
    if ((flags & MF_OWNERDRAW) != 0) {
        item.data = reinterpret_cast<uintptr_t>(text);
    } else if ((flags & MF_SEPARATOR) == 0 && text != nullptr) {
        item.text = text;
    }
    return item;
}

// `position` past the end (or SIZE_MAX) appends.
bool insertAt(MenuHandle menu, size_t position, Item item) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    MenuRecord* record = recordOf(menu);
    // Fails when the target menu is unknown, or when the sub-menu is the target itself or not in
    // the table, so a sub-menu has to be created before it is attached.
    if (record == nullptr ||
        (item.subMenu != nullptr && (item.subMenu == menu || recordOf(item.subMenu) == nullptr))) {
        return false;
    }
    // Clamping turns any position past the end into an append: with three items, SIZE_MAX becomes
    // 3, which is the end.
    const size_t at = std::min(position, record->items.size());
    record->items.insert(record->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return true;
}

// Destroys a menu and the sub-menus below it. Handles to them held elsewhere, in the window maps
// or in another parent's items, are not cleared; lookups simply stop finding them. The caller
// holds the lock.
void destroyTree(MenuHandle menu, int depth) {
    const auto found = menus().find(menu);
    if (found == menus().end() || depth > 32) {
        return;
    }
    // The record leaves the table before its sub-menus are visited, so a menu reached a second
    // time, through a ring or two parents, is not found and is skipped. The local pointer keeps
    // the items alive for the loop.
    std::unique_ptr<MenuRecord> record = std::move(found->second);
    menus().erase(found);
    for (const Item& item : record->items) {
        if (item.subMenu != nullptr) {
            destroyTree(item.subMenu, depth + 1);
        }
    }
}

uint32_t flagsOf(const Item& item) {
    return item.type | item.state | (item.subMenu != nullptr ? MF_POPUP : 0u);
}

// Drops the shortcut after the tab and all ampersands: "&Close\tAlt+F4" gives "Close". A doubled
// "&&" vanishes too, which does not disturb pathTo because both sides of its comparison go through
// here.
std::u16string captionOf(std::u16string_view text) {
    std::u16string caption(text.substr(0, text.find(u'\t')));
    caption.erase(std::remove(caption.begin(), caption.end(), u'&'), caption.end());
    return caption;
}

// Copies a menu and its sub-menus into views that no longer depend on the table. An unknown menu,
// or one nested too deep, yields an empty list. The caller holds the lock.
std::vector<MenuItemView> describe(MenuHandle menu, int depth) {
    std::vector<MenuItemView> out;
    const MenuRecord* record = recordOf(menu);
    if (record == nullptr || depth > 32) {
        return out;
    }
    for (const Item& item : record->items) {
        MenuItemView view;
        view.text = item.text;
        view.id = item.id;
        view.type = item.type;
        view.state = item.state;
        view.itemData = item.data;
        view.separator = (item.type & MFT_SEPARATOR) != 0;
        view.grayed = (item.state & MFS_GRAYED) != 0;
        view.checked = (item.state & MFS_CHECKED) != 0;
        view.isDefault = (item.state & MFS_DEFAULT) != 0;
        view.radio = (item.type & MFT_RADIOCHECK) != 0;
        view.ownerDrawn = (item.type & MFT_OWNERDRAW) != 0;
        // This is the place from the last showMenu, or an empty rectangle if the item has not been
        // placed yet.
        view.rect = item.rect;
        if (item.subMenu != nullptr) {
            view.children = describe(item.subMenu, depth + 1);
        }
        out.push_back(std::move(view));
    }
    return out;
}

// ---- tracking ----

// The id an owner-drawn item is measured and drawn by: its command, or for an
// item that opens a sub-menu the sub-menu's handle, as the owner looks it up.
uint32_t drawnItemId(const Item& item) {
    // The cast keeps the low 32 bits of the handle. Measuring and drawing both take the id from
    // here, so the owner sees the same value in both messages.
    return item.subMenu != nullptr ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item.subMenu))
                                   : item.id;
}

// A memory context over a 32-bit bitmap, for one owner-drawn item.
struct MemoryCanvas {
    DeviceContextHandle dc = nullptr;
    GdiObjectHandle bitmap = nullptr;
    GdiObjectHandle previous = nullptr;
    MemoryCanvas(int32_t width, int32_t height) : dc(createCompatibleDC(nullptr)) {
        BitmapInfoHeader header;
        // Sizes are raised to at least 1, since a bitmap cannot be made with zero width or height
        // and an owner may report an item of size 0.
        header.width = std::max(1, width);
        // A negative height asks for a top-down bitmap, with the first row of pixels at the top.
        header.height = -std::max(1, height);
        header.bitCount = 32;
        void* bits = nullptr;
        bitmap = createDIBSection(dc, header, DIB_RGB_COLORS, &bits);
        // The bitmap selected before is remembered so the destructor can put it back. Without a
        // bitmap nothing is selected and the context is still released.
        previous = bitmap != nullptr ? selectObject(dc, bitmap) : nullptr;
    }
    // The order matters: GDI does not delete a bitmap properly while it is selected into a
    // context, so the old one goes back first, then the bitmap and the context are freed.
    ~MemoryCanvas() {
        if (previous != nullptr) {
            selectObject(dc, previous);
        }
        if (bitmap != nullptr) {
            deleteObject(bitmap);
        }
        deleteDC(dc);
    }
    // Copying is forbidden because two canvases would free the same handles.
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
};

// The owner draws an owner-drawn item of `menu` into `r` of `dc`.
void drawOwnerDrawnItem(WindowHandle owner, MenuHandle menu, const Item& item, DeviceContextHandle dc,
                        const Rect& r) {
    // The structure lives on this stack frame. That suffices because sendMessage returns only
    // after the owner has handled the message, but the owner must not keep the pointer.
    DrawItem draw;
    draw.hdc = dc;
    draw.itemId = drawnItemId(item);
    // The item's state bits are translated one by one into the owner-draw set. The highlight is
    // not passed on, so items are drawn unselected.
    draw.itemState = ((item.state & MFS_GRAYED) != 0 ? ODS_GRAYED : 0u) |
                     ((item.state & MFS_CHECKED) != 0 ? ODS_CHECKED : 0u) |
                     ((item.state & MFS_DEFAULT) != 0 ? ODS_DEFAULT : 0u);
    draw.menu = menu;
    draw.rect = r;
    draw.itemData = item.data;
    sendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LParam>(&draw));
}

// What a shown menu's items look like: owner-drawn ones measured by the
// owner, then every item placed in a column at `at` and the owner-drawn
// ones drawn.
void showMenu(MenuHandle menu, WindowHandle owner, Point at, uint32_t position, bool notify) {
    // Sent before the items are read, so that whatever the owner adds, removes or grays in answer
    // is part of the layout.
    if (notify) {
        sendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WParam>(menu),
                    makeLParam(static_cast<uint16_t>(position), 0));
    }
    // The layout works on a copy because the owner is sent messages below, and its handlers may
    // edit this very menu while the lock is free.
    std::vector<Item> items;
    {
        std::lock_guard<std::recursive_mutex> guard(menusLock());
        if (const MenuRecord* record = recordOf(menu)) {
            items = record->items;
        }
    }
    int32_t width = 0;
    for (Item& item : items) {
        // A shortcut after the tab stands right of the caption, a gap between.
        const size_t tab = item.text.find(u'\t');
        const int32_t shortcut =
            tab != std::u16string::npos ? detail::textWidth(nullptr, item.text.substr(tab + 1)) + 24 : 0;
        // With a caption 50 wide and a shortcut 30 wide the item needs 50 + 42 + (30 + 24) = 146;
        // without a shortcut it needs 92. An owner-drawn item's size is replaced below when the
        // owner is asked.
        item.size = {detail::textWidth(nullptr, captionOf(item.text)) + 42 + shortcut,
                     (item.type & MFT_SEPARATOR) != 0 ? kMenuSeparatorHeight : kMenuItemHeight};
        if ((item.type & MFT_OWNERDRAW) != 0 && notify) {
            MeasureItem measure;
            measure.itemId = drawnItemId(item);
            measure.itemData = item.data;
            sendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LParam>(&measure));
            // The arrow of a sub-menu is the window system's, in a column of its
            // own right of what the owner measured.
            const int32_t arrow = item.subMenu != nullptr ? kSubMenuArrowWidth : 0;
            // An owner answer of 100 becomes 116 for an item with a sub-menu and stays 100 for one
            // without.
            item.size = {static_cast<int32_t>(measure.itemWidth) + arrow,
                         static_cast<int32_t>(measure.itemHeight)};
        }
        // The widest item sets the width of the whole column, so no item can be placed until all
        // are measured.
        width = std::max(width, item.size.x);
    }
    int32_t y = at.y;
    for (Item& item : items) {
        // Items stack without gaps: with at.y = 5 and heights 20 and 30, the first spans 5 to 25
        // and the second 25 to 55.
        item.rect = {at.x, y, at.x + width, y + item.size.y};
        y += item.size.y;
        if ((item.type & MFT_OWNERDRAW) != 0 && notify) {
            // Each owner-drawn item is drawn into a memory context of its own size.
            const MemoryCanvas canvas(width, item.size.y);
            drawOwnerDrawnItem(owner, menu, item, canvas.dc, {0, 0, width, item.size.y});
        }
    }
    // The places are kept with the items, found again by position.
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    // The menu is looked up again because a handler may have destroyed it meanwhile.
    if (MenuRecord* record = recordOf(menu)) {
        // Both lengths bound the loop, since a handler may also have added or removed items after
        // the copy was made.
        for (size_t i = 0; i < record->items.size() && i < items.size(); ++i) {
            record->items[i].rect = items[i].rect;
            record->items[i].size = items[i].size;
        }
    }
}

// The positions on the way to the chosen item, or none.
std::optional<std::vector<size_t>> pathTo(MenuHandle menu, const ScriptStep& step) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    std::vector<size_t> path;
    // The caption path takes precedence; the numeric answer is used only when no caption path is
    // given.
    if (!step.choice.empty()) {
        MenuHandle current = menu;
        std::u16string_view rest = step.choice;
        // For "File/Open" the first pass finds "File" and descends into its sub-menu with "Open"
        // left; the second finds "Open", sees no further slash and returns both positions. Each
        // pass uses up one part, so the loop ends without a depth limit.
        while (true) {
            const size_t slash = rest.find(u'/');
            const std::u16string wanted = captionOf(rest.substr(0, slash));
            const MenuRecord* record = recordOf(current);
            if (record == nullptr) {
                return std::nullopt;
            }
            size_t i = 0;
            // Grayed items still match here. It is followPath that refuses to choose them, after
            // highlighting them.
            while (i < record->items.size() && ((record->items[i].type & MFT_SEPARATOR) != 0 ||
                                                captionOf(record->items[i].text) != wanted)) {
                ++i;
            }
            if (i == record->items.size()) {
                return std::nullopt;
            }
            path.push_back(i);
            if (slash == std::u16string_view::npos) {
                return path;
            }
            // This is null when the matched item opens nothing; the next pass then finds no record
            // and gives up on the path.
            current = record->items[i].subMenu;
            rest = rest.substr(slash + 1);
        }
    }
    if (!step.answer) {
        return std::nullopt;
    }
    // By command id: the first item with it, depth first.
    const auto wanted = static_cast<uint32_t>(*step.answer);
    // A std::function is used because the lambda has to call itself by name.
    std::function<bool(MenuHandle, int)> search = [&](MenuHandle m, int depth) {
        const MenuRecord* record = recordOf(m);
        if (record == nullptr || depth > 32) {
            return false;
        }
        for (size_t i = 0; i < record->items.size(); ++i) {
            // The position goes in before the item is tested and comes out if the test fails, so
            // on success the path holds exactly the chain from the top menu to the item.
            path.push_back(i);
            const Item& item = record->items[i];
            if ((item.subMenu == nullptr && item.id == wanted && (item.type & MFT_SEPARATOR) == 0) ||
                (item.subMenu != nullptr && search(item.subMenu, depth + 1))) {
                return true;
            }
            path.pop_back();
        }
        return false;
    };
    if (!search(menu, 0)) {
        return std::nullopt;
    }
    return path;
}

// ---- tracking as a person would, by a path of items or by keys ----

std::optional<Item> itemAt(MenuHandle menu, size_t position) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const MenuRecord* record = recordOf(menu);
    if (record == nullptr || position >= record->items.size()) {
        return std::nullopt;
    }
    // Returns a copy, so the caller can go on using the item after the lock is released and while
    // the owner handles messages.
    return record->items[position];
}

// An unknown menu counts as empty, which lets moveBy and the WM_MENUCHAR answers treat a menu
// destroyed during tracking as having nothing to select.
size_t itemCount(MenuHandle menu) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const MenuRecord* record = recordOf(menu);
    return record != nullptr ? record->items.size() : 0;
}

bool isSeparator(const Item& item) { return (item.type & MFT_SEPARATOR) != 0; }
// Governs opening and choosing. Moving the highlight checks only isSeparator, so a grayed item can
// be highlighted but not executed.
bool isUsable(const Item& item) { return !isSeparator(item) && (item.state & MFS_GRAYED) == 0; }

// The item's mnemonic: the character after a single '&' ("&&" is an
// ampersand), folded to lower case; 0 for none.
char16_t mnemonicOf(std::u16string_view text) {
    // "Mi&nimize" gives 'n', and "Save && E&xit" gives 'x' because both characters of the pair are
    // skipped. The bound i + 1 leaves out an ampersand at the very end, which has nothing after
    // it.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] != u'&') {
                const char16_t c = text[i + 1];
                return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
            }
            ++i;
        }
    }
    return 0;
}

// One tracking of a pop-up menu or of a window's menu bar. Levels are the
// open menus, the first being the tracked one (or the bar); each has its
// highlighted item.
class Tracker {
public:
    // The snapshot and the first level are set up together; the level points at the snapshot so
    // that open can fill in the children of an item in it.
    Tracker(MenuHandle menu, WindowHandle owner, bool bar) : owner_(owner), bar_(bar) {
        std::lock_guard<std::recursive_mutex> guard(menusLock());
        tLastTracked = describe(menu, 0);
        levels_.push_back({menu, std::nullopt, &tLastTracked});
    }

    uint32_t chosen() const { return chosen_; }

    // Highlights each position and opens the sub-menus between them. For {0, 2} it selects item 0,
    // opens its sub-menu, selects item 2 there and takes its id. A grayed or missing item ends the
    // walk with nothing chosen.
    void followPath(const std::vector<size_t>& path) {
        for (size_t level = 0; level < path.size() && !done_; ++level) {
            select(path[level]);
            // Read after select, because the owner's handler for WM_MENUSELECT may have changed
            // the item.
            const std::optional<Item> item = itemAt(levels_.back().menu, path[level]);
            if (!item || !isUsable(*item) || level + 1 == path.size()) {
                if (item && isUsable(*item) && item->subMenu == nullptr) {
                    chosen_ = item->id;
                }
                return;
            }
            if (item->subMenu == nullptr) {
                return;
            }
            // The first item is not highlighted on opening, since the next position of the path is
            // selected right away.
            open(false);
        }
    }

    void pressKeys(const std::vector<uint32_t>& keys) {
        if (bar_) {
            // Entering the bar by the keyboard highlights its first item.
            moveBy(+1);
        }
        // Keys left over after a command is chosen or the menu is closed are ignored.
        for (size_t i = 0; i < keys.size() && !done_; ++i) {
            press(keys[i]);
        }
    }

private:
    struct Level {
        MenuHandle menu;
        // Empty until something is highlighted, as when a sub-menu has just opened.
        std::optional<size_t> hot;
        std::vector<MenuItemView>* shown;  // where the menu as shown is kept; null when it is not
    };

    bool onBarItself() const { return bar_ && levels_.size() == 1; }

    // Moves the highlight of the innermost open menu and tells the owner. A position that no
    // longer exists changes nothing and sends nothing.
    void select(size_t position) {
        Level& level = levels_.back();
        const std::optional<Item> item = itemAt(level.menu, position);
        if (!item) {
            return;
        }
        level.hot = position;
        const bool popup = item->subMenu != nullptr;
        // The low word is the position for an item that opens a sub-menu and the command id for
        // others; the MF_POPUP bit from flagsOf in the high word tells the owner which it got.
        sendMessage(owner_, WM_MENUSELECT,
                    makeWParam(static_cast<uint16_t>(popup ? position : item->id),
                               static_cast<uint16_t>(flagsOf(*item) | MF_HILITE)),
                    reinterpret_cast<LParam>(level.menu));
    }

    // Opens the highlighted item's sub-menu beside it (below it on the bar).
    bool open(bool selectFirst) {
        Level& level = levels_.back();
        if (!level.hot) {
            return false;
        }
        const std::optional<Item> item = itemAt(level.menu, *level.hot);
        if (!item || item->subMenu == nullptr || !isUsable(*item)) {
            return false;
        }
        // Uses the places stored by showMenu: the left bottom corner for a drop-down of the bar,
        // the right top corner for a sub-menu of a pop-up.
        const Point at = onBarItself() ? Point{item->rect.left, item->rect.bottom}
                                       : Point{item->rect.right, item->rect.top};
        showMenu(item->subMenu, owner_, at, static_cast<uint32_t>(*level.hot), true);
        std::vector<MenuItemView>* shown = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(menusLock());
            // The children are described again only now, after showMenu, so that the snapshot has
            // their places and the owner's changes. The index is checked because the snapshot may
            // be shorter than the live menu.
            if (level.shown != nullptr && *level.hot < level.shown->size()) {
                (*level.shown)[*level.hot].children = describe(item->subMenu, 0);
                shown = &(*level.shown)[*level.hot].children;
            }
        }
        // Adding a level may move the vector's storage, so the reference `level` must not be used
        // from here on.
        levels_.push_back({item->subMenu, std::nullopt, shown});
        if (selectFirst) {
            moveBy(+1);
        }
        return true;
    }

    // The next (or previous) item that is not a separator, wrapping round.
    void moveBy(int step) {
        const Level& level = levels_.back();
        const size_t count = itemCount(level.menu);
        if (count == 0) {
            return;
        }
        // Without a highlight the start is chosen so that one step lands on the near end: of 4
        // items, moving down starts at 3 and gives (3 + 4 + 1) % 4 = 0, moving up starts at 0 and
        // gives (0 + 4 + 3) % 4 = 3.
        size_t position = level.hot ? *level.hot : (step > 0 ? count - 1 : 0);
        // At most one full round is made, so a menu of nothing but separators ends the loop with
        // the highlight unchanged.
        for (size_t tried = 0; tried < count; ++tried) {
            position = (position + count + static_cast<size_t>(step > 0 ? 1 : count - 1)) % count;
            const std::optional<Item> item = itemAt(level.menu, position);
            if (item && !isSeparator(*item)) {
                select(position);
                return;
            }
        }
    }

    void moveToEnd(bool last) {
        Level& level = levels_.back();
        // With the highlight cleared, moveBy enters from outside: a step down finds the first item
        // that is not a separator, a step up the last.
        level.hot.reset();
        moveBy(last ? -1 : +1);
    }

    // The highlighted item: a command is chosen, a sub-menu opens.
    void execute() {
        const Level& level = levels_.back();
        if (!level.hot) {
            return;
        }
        const std::optional<Item> item = itemAt(level.menu, *level.hot);
        if (!item || !isUsable(*item)) {
            return;
        }
        // Opening a sub-menu does not end the tracking; its first item is highlighted and the
        // following keys act on it.
        if (item->subMenu != nullptr) {
            open(true);
            return;
        }
        chosen_ = item->id;
        done_ = true;
    }

    // On the bar, Left and Right go to the neighbouring bar item, its
    // drop-down open when one was.
    void moveOnBar(int step) {
        // Must be read before the levels are cut back, since afterwards only the bar is left.
        const bool wasOpen = levels_.size() > 1;
        levels_.resize(1);
        moveBy(step);
        if (wasOpen) {
            open(true);
        }
    }

    void press(uint32_t key) {
        // Letter and digit key codes equal the characters' upper-case codes. Letters are lowered
        // here because mnemonicOf returns them in lower case.
        if (key >= 'A' && key <= 'Z') {
            type(static_cast<char16_t>(key - 'A' + u'a'));
            return;
        }
        if (key >= '0' && key <= '9') {
            type(static_cast<char16_t>(key));
            return;
        }
        switch (key) {
            case VK_DOWN:
            case VK_UP:
                // On the bar itself up and down do not move; both open the drop-down of the
                // highlighted item.
                if (onBarItself()) {
                    open(true);
                } else {
                    moveBy(key == VK_DOWN ? +1 : -1);
                }
                break;
            case VK_HOME:
            case VK_END:
                if (!onBarItself()) {
                    moveToEnd(key == VK_END);
                }
                break;
            case VK_RIGHT:
                // Right first tries to open a sub-menu. If there is none to open, bar tracking
                // goes on to the next bar item, and a pop-up stays as it is.
                if (!onBarItself() && open(true)) {
                    break;
                }
                if (bar_) {
                    moveOnBar(+1);
                }
                break;
            case VK_LEFT:
                // For a bar, level 1 is the bar and level 2 its drop-down, so Left closes menus
                // from level 3 on and otherwise goes to the previous bar item. For a pop-up it
                // closes down to the first level and then does nothing.
                if (levels_.size() > (bar_ ? 2u : 1u)) {
                    levels_.pop_back();
                } else if (bar_) {
                    moveOnBar(-1);
                }
                break;
            case VK_ESCAPE:
                // Escape closes one level at a time; on the first level it ends the tracking with
                // nothing chosen.
                if (levels_.size() > 1) {
                    levels_.pop_back();
                } else {
                    done_ = true;
                }
                break;
            case VK_RETURN:
                execute();
                break;
            default:
                break;
        }
    }

    // A typed character: the one item with that mnemonic is executed; with
    // several, the highlight goes to the next of them; with none, the owner
    // answers WM_MENUCHAR.
    void type(char16_t character) {
        const Level& level = levels_.back();
        std::vector<size_t> matches;
        {
            // The lock covers only the gathering of matches and is released before select and
            // execute send messages to the owner.
            std::lock_guard<std::recursive_mutex> guard(menusLock());
            if (const MenuRecord* record = recordOf(level.menu)) {
                for (size_t i = 0; i < record->items.size(); ++i) {
                    if (!isSeparator(record->items[i]) && mnemonicOf(record->items[i].text) == character) {
                        matches.push_back(i);
                    }
                }
            }
        }
        if (matches.size() == 1) {
            // execute acts on the highlighted item, so select has to come first.
            select(matches[0]);
            execute();
            return;
        }
        if (matches.size() > 1) {
            // The matches are in ascending order, as upper_bound needs. For matches 1, 4 and 6 a
            // highlight on 4 goes to 6, and a highlight on 6 finds nothing further and wraps to 1.
            auto next =
                level.hot ? std::upper_bound(matches.begin(), matches.end(), *level.hot) : matches.begin();
            select(next != matches.end() ? *next : matches.front());
            return;
        }
        const MenuHandle menu = level.menu;
        // Tells the owner whether the character was typed on the bar, which sends 0, or in a
        // pop-up.
        const uint16_t kind = onBarItself() ? 0 : static_cast<uint16_t>(MF_POPUP);
        const LResult answer =
            sendMessage(owner_, WM_MENUCHAR, makeWParam(character, kind), reinterpret_cast<LParam>(menu));
        // The owner's answer carries the action in its high word and an item position in its low
        // word. The position is checked against the live count before use.
        const auto position = static_cast<size_t>(loWord(static_cast<uintptr_t>(answer)));
        switch (hiWord(static_cast<uintptr_t>(answer))) {
            case MNC_CLOSE:
                done_ = true;
                break;
            case MNC_EXECUTE:
                if (position < itemCount(menu)) {
                    select(position);
                    execute();
                }
                break;
            case MNC_SELECT:
                if (position < itemCount(menu)) {
                    select(position);
                }
                break;
            default:  // MNC_IGNORE
                break;
        }
    }

    WindowHandle owner_;
    bool bar_;
    std::vector<Level> levels_;
    // Zero stands for no command, so an item whose id is 0 looks to the callers like a tracking
    // that was cancelled.
    uint32_t chosen_ = 0;
    bool done_ = false;
};

// Runs the thread's script step for a tracked menu; the chosen command or 0.
uint32_t runTracking(MenuHandle menu, WindowHandle owner, bool bar) {
    // Built before the script step is taken, so the snapshot for lastTrackedMenu is renewed even
    // when there is no step.
    Tracker tracker(menu, owner, bar);
    // The previous values are kept because a tracking can start inside another on the same thread,
    // for instance from the step's act; they are put back below.
    const MenuHandle outerMenu = tTrackedMenu;
    const WindowHandle outerOwner = tTrackedOwner;
    tTrackedMenu = bar ? nullptr : menu;
    tTrackedOwner = owner;
    const Interaction interaction{"menu", u"", owner};
    std::optional<ScriptStep> step = takeScriptStep(interaction);
    // Runs while the menu is marked as tracked, so a call to saveTrackedMenuAsPng from within it
    // finds the pop-up.
    if (step && step->act) {
        step->act(interaction);
    }
    // Checked again because act may have destroyed the menu. Keys take precedence over a path, and
    // a path that cannot be found chooses nothing.
    if (step && isMenu(menu)) {
        if (!step->keys.empty()) {
            tracker.pressKeys(step->keys);
        } else if (const std::optional<std::vector<size_t>> path = pathTo(menu, *step)) {
            tracker.followPath(*path);
        }
    }
    tTrackedMenu = outerMenu;
    tTrackedOwner = outerOwner;
    // Flags of 0xFFFF with no menu handle are the Windows signal that the menu has closed, sent
    // here whether or not something was chosen.
    sendMessage(owner, WM_MENUSELECT, makeWParam(0, 0xFFFF), 0);
    recordInteraction(interaction, tracker.chosen(), step.has_value());
    return tracker.chosen();
}

// The arrow of an item that opens a sub-menu, which the window system draws
// beside owner-drawn items too, in the last kSubMenuArrowWidth pixels.
void drawSubMenuArrow(DeviceContextHandle dc, const Item& item, const Rect& r) {
    const uint32_t ink = getSysColor((item.state & MFS_GRAYED) != 0 ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    const GdiObject pen = createPen(0, 1, ink);
    const GdiObject oldPen = selectObject(dc, pen);
    const int32_t middle = (r.top + r.bottom) / 2;
    // Four vertical strokes, each shorter than the last, form a triangle pointing right: the first
    // runs from middle - 3 to middle + 4, the fourth from middle to middle + 1.
    for (int32_t k = 0; k < 4; ++k) {
        moveTo(dc, r.right - 12 + k, middle - 3 + k);
        lineTo(dc, r.right - 12 + k, middle + 4 - k);
    }
    // The old pen goes back before the new one is deleted, as a pen must not be deleted while
    // selected.
    selectObject(dc, oldPen);
    deleteObject(pen);
}

// One item as the window system draws a plain (not owner-drawn) one: its
// caption and shortcut and a check mark, grey when grayed.
void drawPlainItem(DeviceContextHandle dc, const Item& item, const Rect& r) {
    if ((item.type & MFT_SEPARATOR) != 0) {
        const GdiObject line = createSolidBrush(getSysColor(COLOR_GRAYTEXT));
        const int32_t middle = (r.top + r.bottom) / 2;
        fillRect(dc, {r.left + 4, middle, r.right - 4, middle + 1}, line);
        deleteObject(line);
        return;
    }
    // Keeps the text from painting its own background over the menu colour already filled in.
    setBkMode(dc, TRANSPARENT);
    const uint32_t ink = getSysColor((item.state & MFS_GRAYED) != 0 ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    setTextColor(dc, ink);
    const std::u16string_view text = item.text;
    const size_t tab = text.find(u'\t');
    // The 22 pixels on the left leave room for the check mark and the 18 on the right for the
    // sub-menu arrow. The shortcut uses the same rectangle and is told apart by right alignment.
    Rect caption{r.left + 22, r.top, r.right - 18, r.bottom};
    drawText(dc, text.substr(0, tab), caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (tab != std::u16string_view::npos) {
        Rect shortcut{r.left + 22, r.top, r.right - 18, r.bottom};
        // DT_NOPREFIX keeps an ampersand in the shortcut as a character, while in the caption it
        // underlines the mnemonic.
        drawText(dc, text.substr(tab + 1), shortcut, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    const GdiObject pen = createPen(0, 1, ink);
    const GdiObject oldPen = selectObject(dc, pen);
    const int32_t middle = (r.top + r.bottom) / 2;
    if ((item.state & MFS_CHECKED) != 0) {
        for (int32_t k = 0; k < 2; ++k) {  // a tick two pixels thick
            moveTo(dc, r.left + 7, middle - 1 + k);
            lineTo(dc, r.left + 10, middle + 2 + k);
            lineTo(dc, r.left + 16, middle - 4 + k);
        }
    }
    selectObject(dc, oldPen);
    deleteObject(pen);
}

}  // namespace

MenuHandle createMenu() { return makeMenu(false); }
MenuHandle createPopupMenu() { return makeMenu(true); }

// Takes the sub-menus along with the menu. To keep one of them, detach it first with removeMenu.
bool destroyMenu(MenuHandle menu) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    if (recordOf(menu) == nullptr) {
        return false;
    }
    destroyTree(menu, 0);
    return true;
}

bool isMenu(MenuHandle menu) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    return recordOf(menu) != nullptr;
}

bool appendMenu(MenuHandle menu, uint32_t flags, uintptr_t idOrPopup, const char16_t* text) {
    return insertAt(menu, SIZE_MAX, itemFromFlags(flags, idOrPopup, text));
}

bool insertMenu(MenuHandle menu, uint32_t item, uint32_t flags, uintptr_t idOrPopup, const char16_t* text) {
    // Held across the search and the insertion, so the place found is still right when insertAt
    // uses it.
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    if ((flags & MF_BYPOSITION) != 0) {
        return insertAt(menu, item == 0xFFFFFFFFu ? SIZE_MAX : item, itemFromFlags(flags, idOrPopup, text));
    }
    // The new item goes in front of the one with this id, in whichever sub-menu holds that one. If
    // the id is not found nothing is inserted.
    const std::optional<Place> place = findItem(menu, item, false);
    return place && insertAt(place->handle, place->index, itemFromFlags(flags, idOrPopup, text));
}

bool insertMenuItem(MenuHandle menu, uint32_t item, bool byPosition, const MenuItemInfo& info) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    // Fields whose mask bit is not set keep the defaults of a fresh Item.
    Item made;
    if ((info.mask & (MIIM_FTYPE | MIIM_TYPE)) != 0) {
        made.type = info.type;
    }
    if ((info.mask & MIIM_STATE) != 0) {
        made.state = info.state;
    }
    if ((info.mask & MIIM_ID) != 0) {
        made.id = info.id;
    }
    if ((info.mask & MIIM_SUBMENU) != 0) {
        made.subMenu = info.subMenu;
    }
    if ((info.mask & MIIM_DATA) != 0) {
        made.data = info.itemData;
    }
    // The type is settled before this, so a separator's text is dropped even if the caller
    // supplies one.
    if ((info.mask & (MIIM_STRING | MIIM_TYPE)) != 0 && info.text != nullptr &&
        (made.type & MFT_SEPARATOR) == 0) {
        made.text = info.text;
    }
    if (byPosition) {
        return insertAt(menu, item == 0xFFFFFFFFu ? SIZE_MAX : item, std::move(made));
    }
    const std::optional<Place> place = findItem(menu, item, false);
    return place && insertAt(place->handle, place->index, std::move(made));
}

bool getMenuItemInfo(MenuHandle menu, uint32_t item, bool byPosition, MenuItemInfo& info) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    // On a failed lookup the caller's structure is left as it was; on success only the fields
    // named by the mask are written.
    const std::optional<Place> place = findItem(menu, item, byPosition);
    if (!place) {
        return false;
    }
    const Item& it = place->menu->items[place->index];
    if ((info.mask & (MIIM_FTYPE | MIIM_TYPE)) != 0) {
        info.type = it.type;
    }
    if ((info.mask & MIIM_STATE) != 0) {
        info.state = it.state;
    }
    if ((info.mask & MIIM_ID) != 0) {
        info.id = it.id;
    }
    if ((info.mask & MIIM_SUBMENU) != 0) {
        info.subMenu = it.subMenu;
    }
    if ((info.mask & MIIM_DATA) != 0) {
        info.itemData = it.data;
    }
    if ((info.mask & (MIIM_STRING | MIIM_TYPE)) != 0) {
        if (info.text != nullptr && info.textMax > 0) {
            // One place is kept for the terminating zero: with "Close" and textMax 4, "Clo" and a
            // zero are written.
            const size_t count = std::min<size_t>(it.text.size(), info.textMax - 1);
            it.text.copy(info.text, count);
            info.text[count] = 0;
        }
        // Reports the full length without the terminator, 5 for "Close", even when the copy was
        // cut. A caller can pass a null buffer to learn the length and then provide one character
        // more.
        info.textMax = static_cast<uint32_t>(it.text.size());
    }
    return true;
}

bool setMenuItemInfo(MenuHandle menu, uint32_t item, bool byPosition, const MenuItemInfo& info) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const std::optional<Place> place = findItem(menu, item, byPosition);
    if (!place) {
        return false;
    }
    Item& it = place->menu->items[place->index];
    // The type is applied first because the text step below tests the new type, not the former
    // one.
    if ((info.mask & (MIIM_FTYPE | MIIM_TYPE)) != 0) {
        it.type = info.type;
    }
    if ((info.mask & MIIM_STATE) != 0) {
        it.state = info.state;
    }
    if ((info.mask & MIIM_ID) != 0) {
        it.id = info.id;
    }
    if ((info.mask & MIIM_SUBMENU) != 0) {
        if (info.subMenu == menu) {
            return false;
        }
        it.subMenu = info.subMenu;
    }
    if ((info.mask & MIIM_DATA) != 0) {
        it.data = info.itemData;
    }
    if ((info.mask & (MIIM_STRING | MIIM_TYPE)) != 0 && (it.type & MFT_SEPARATOR) == 0) {
        // A null text clears the caption.
        it.text = info.text != nullptr ? std::u16string(info.text) : std::u16string();
    }
    return true;
}

bool removeMenu(MenuHandle menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const std::optional<Place> place = findItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!place) {
        return false;
    }
    // Only the link is cut. A sub-menu the item opened stays in the table, and its handle can be
    // attached elsewhere or destroyed by the caller.
    place->menu->items.erase(place->menu->items.begin() + static_cast<std::ptrdiff_t>(place->index));
    return true;
}

bool deleteMenu(MenuHandle menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const std::optional<Place> place = findItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!place) {
        return false;
    }
    // Read before the erase, which destroys the item holding the handle. Unlike removeMenu, this
    // also destroys the sub-menu and what lies below it.
    const MenuHandle sub = place->menu->items[place->index].subMenu;
    place->menu->items.erase(place->menu->items.begin() + static_cast<std::ptrdiff_t>(place->index));
    if (sub != nullptr) {
        destroyTree(sub, 0);
    }
    return true;
}

int32_t getMenuItemCount(MenuHandle menu) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const MenuRecord* record = recordOf(menu);
    // An unknown menu gives -1, which keeps it apart from an empty one that gives 0.
    return record != nullptr ? static_cast<int32_t>(record->items.size()) : -1;
}

uint32_t getMenuItemId(MenuHandle menu, int32_t position) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const MenuRecord* record = recordOf(menu);
    // Negative positions are refused before the cast to size_t, which would turn them into huge
    // values. An item with a sub-menu has no command id to give and gets the same answer as a bad
    // position.
    if (record == nullptr || position < 0 || static_cast<size_t>(position) >= record->items.size() ||
        record->items[static_cast<size_t>(position)].subMenu != nullptr) {
        return 0xFFFFFFFFu;
    }
    return record->items[static_cast<size_t>(position)].id;
}

MenuHandle getSubMenu(MenuHandle menu, int32_t position) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const MenuRecord* record = recordOf(menu);
    return record != nullptr && position >= 0 && static_cast<size_t>(position) < record->items.size()
               ? record->items[static_cast<size_t>(position)].subMenu
               : nullptr;
}

uint32_t getMenuState(MenuHandle menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const std::optional<Place> place = findItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!place) {
        return 0xFFFFFFFFu;
    }
    const Item& it = place->menu->items[place->index];
    uint32_t state = flagsOf(it);
    if (it.subMenu != nullptr) {
        const MenuRecord* sub = recordOf(it.subMenu);
        // For a sub-menu only the low byte of the flags is kept and the item count is put above
        // it: three items add 3 << 8, which is 0x300.
        state = (state & 0xFF) | (static_cast<uint32_t>(sub != nullptr ? sub->items.size() : 0) << 8);
    }
    return state;
}

uint32_t checkMenuItem(MenuHandle menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const std::optional<Place> place = findItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!place) {
        return 0xFFFFFFFFu;
    }
    Item& it = place->menu->items[place->index];
    const uint32_t previous = it.state & MF_CHECKED;
    // Only the check bit is taken from the flags, so passing none of it unchecks the item. The
    // former bit is returned, and 0xFFFFFFFF above means there was no such item.
    it.state = (it.state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

uint32_t enableMenuItem(MenuHandle menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const std::optional<Place> place = findItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!place) {
        return 0xFFFFFFFFu;
    }
    Item& it = place->menu->items[place->index];
    const uint32_t previous = it.state & (MF_GRAYED | MF_DISABLED);
    // Both bits are cleared before the new ones go in, so flags with neither of them enable the
    // item.
    it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

bool setMenuDefaultItem(MenuHandle menu, uint32_t item, bool byPosition) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    MenuRecord* record = recordOf(menu);
    if (record == nullptr) {
        return false;
    }
    std::optional<size_t> chosen;
    // The value 0xFFFFFFFF selects nothing and thereby clears the default. For other values the
    // item must be found among this menu's own items first, so a failed call leaves the present
    // default alone.
    if (item != 0xFFFFFFFFu) {
        for (size_t i = 0; i < record->items.size() && !chosen; ++i) {
            if (byPosition ? i == item
                           : (record->items[i].id == item && record->items[i].subMenu == nullptr)) {
                chosen = i;
            }
        }
        if (!chosen) {
            return false;
        }
    }
    // The whole list is gone through so that at most one item ends up marked as default.
    for (size_t i = 0; i < record->items.size(); ++i) {
        Item& it = record->items[i];
        it.state = chosen && *chosen == i ? (it.state | MFS_DEFAULT) : (it.state & ~MFS_DEFAULT);
    }
    return true;
}

std::u16string getMenuText(MenuHandle menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const std::optional<Place> place = findItem(menu, item, (flags & MF_BYPOSITION) != 0);
    // The text comes back as stored, with its ampersands and shortcut; an item that is not found
    // gives the same empty string as one without text.
    return place ? place->menu->items[place->index].text : std::u16string();
}

bool getMenuItemRect(WindowHandle window, MenuHandle menu, uint32_t position, Rect& rect) {
    (void)window;
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const MenuRecord* record = recordOf(menu);
    // A width of 0 means the item has not been laid out, so there is no place to report and `rect`
    // stays untouched.
    if (record == nullptr || position >= record->items.size() || record->items[position].rect.width() == 0) {
        return false;
    }
    rect = record->items[position].rect;
    return true;
}

bool setMenu(WindowHandle window, MenuHandle menu) {
    if (!isWindow(window) || (menu != nullptr && !isMenu(menu))) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    // Null takes the bar away from the window. The menu set before is not destroyed and remains
    // its creator's to destroy.
    bars()[window] = menu;
    return true;
}

MenuHandle getMenu(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    const auto found = bars().find(window);
    // The window and the menu are both checked at each call, because either may have gone since
    // setMenu stored the pair.
    return found != bars().end() && isWindow(window) && recordOf(found->second) != nullptr ? found->second
                                                                                           : nullptr;
}

MenuHandle getSystemMenu(WindowHandle window, bool revert) {
    if (!isWindow(window)) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    // Creates a null entry at the first request. References into a std::map stay valid, so `slot`
    // can be assigned to below.
    MenuHandle& slot = systemMenus()[window];
    // Reverting discards the changed menu with its sub-menus, and the standard one is rebuilt at
    // once below. The call then returns null, so a further call without revert is needed to get
    // the new handle.
    if (slot != nullptr && revert) {
        destroyTree(slot, 0);
        slot = nullptr;
    }
    if (slot == nullptr || recordOf(slot) == nullptr) {
        slot = makeMenu(true);
        appendMenu(slot, MF_STRING, SC_RESTORE, u"&Restore");
        appendMenu(slot, MF_STRING, SC_MOVE, u"&Move");
        appendMenu(slot, MF_STRING, SC_SIZE, u"&Size");
        appendMenu(slot, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
        appendMenu(slot, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
        appendMenu(slot, MF_SEPARATOR, 0, nullptr);
        appendMenu(slot, MF_STRING | MF_DEFAULT, SC_CLOSE, u"&Close\tAlt+F4");
    }
    return revert ? nullptr : slot;
}

int32_t trackPopupMenu(MenuHandle menu, uint32_t flags, int32_t x, int32_t y, WindowHandle owner,
                       const Rect* exclude) {
    (void)exclude;
    if (!isMenu(menu) || !isWindow(owner)) {
        return 0;
    }
    // Must precede the tracking: it lets the owner fill the menu and stores the places that the
    // tracker's snapshot and the sub-menu positions rely on.
    showMenu(menu, owner, {x, y}, 0, true);
    const uint32_t chosen = runTracking(menu, owner, false);
    // With TPM_RETURNCMD the full id is returned and nothing is posted. Otherwise the result is
    // only 1 or 0 and the command, cut to 16 bits, reaches the owner through its message queue
    // unless TPM_NONOTIFY is set.
    if ((flags & TPM_RETURNCMD) != 0) {
        return static_cast<int32_t>(chosen);
    }
    if (chosen != 0 && (flags & TPM_NONOTIFY) == 0) {
        postMessage(owner, WM_COMMAND, makeWParam(static_cast<uint16_t>(chosen), 0), 0);
    }
    return chosen != 0 ? 1 : 0;
}

bool trackMenuBar(WindowHandle window) {
    const MenuHandle bar = getMenu(window);
    if (bar == nullptr) {
        return false;
    }
    // Sent before the tracker takes its snapshot, so changes the owner makes to the bar in answer
    // are included.
    sendMessage(window, WM_INITMENU, reinterpret_cast<WParam>(bar), 0);
    const uint32_t chosen = runTracking(bar, window, true);
    if (chosen != 0) {
        postMessage(window, WM_COMMAND, makeWParam(static_cast<uint16_t>(chosen), 0), 0);
    }
    return chosen != 0;
}

std::vector<MenuItemView> describeMenu(MenuHandle menu) {
    std::lock_guard<std::recursive_mutex> guard(menusLock());
    return describe(menu, 0);
}

std::vector<MenuItemView> lastTrackedMenu() { return tLastTracked; }

// Works only while a pop-up is being tracked on the calling thread, for instance from a step's
// act. The two refusals return a message; otherwise the result is that of saving the window.
std::string saveTrackedMenuAsPng(const std::string& path) {
    const MenuHandle menu = tTrackedMenu;
    const WindowHandle owner = tTrackedOwner;
    if (menu == nullptr || !isMenu(menu) || !isWindow(owner)) {
        return "no popup menu is tracked";
    }
    std::vector<Item> items;
    {
        std::lock_guard<std::recursive_mutex> guard(menusLock());
        items = recordOf(menu)->items;
    }
    if (items.empty()) {
        return "the tracked menu has no items";
    }
    // The owner's window, with the menu in its frame where it was shown.
    Rect shown{items.front().rect.left, items.front().rect.top, items.front().rect.right,
               items.back().rect.bottom};
    // Grown by one pixel on each side for the frame. The first item's left and right edges serve
    // for the whole menu because showMenu gives all items the same width.
    shown = {shown.left - 1, shown.top - 1, shown.right + 1, shown.bottom + 1};
    // Captures the locals by reference, so it may be called only before this function returns.
    // Sub-menus that are open are not drawn, just the tracked menu itself.
    const auto draw = [&](DeviceContextHandle dc, const Rect& place) {
        fillSolidRect(dc, place, getSysColor(COLOR_MENU));
        const GdiObject frame = createSolidBrush(getSysColor(COLOR_GRAYTEXT));
        frameRect(dc, place, frame);
        deleteObject(frame);
        for (const Item& item : items) {
            // Shifts an item from where it was shown into the given place: with item left 11, menu
            // left 10 and place left 0, it is drawn from 1.
            const Rect r{item.rect.left - shown.left + place.left, item.rect.top - shown.top + place.top,
                         item.rect.right - shown.left + place.left, item.rect.bottom - shown.top + place.top};
            if ((item.type & MFT_OWNERDRAW) != 0) {
                drawOwnerDrawnItem(owner, menu, item, dc, r);
            } else {
                drawPlainItem(dc, item, r);
            }
            // Comes after the item so that the arrow lies on top of what the owner has drawn.
            if (item.subMenu != nullptr) {
                drawSubMenuArrow(dc, item, r);
            }
        }
    };
    return saveWindowWithOverlayAsPng(getAncestor(owner, GA_ROOT), shown, draw, path);
}

}  // namespace platform::ui
