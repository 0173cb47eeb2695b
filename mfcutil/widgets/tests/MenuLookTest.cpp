// The flat menu look (item packing, measuring, drawing, menu characters) and
// the context menus built on it.

#include "mfcutil/widgets/MenuLook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfcutil/widgets/ContextMenu.h"
#include "mfcutil/widgets/KeyBinding.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MenuObject.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "testsupport/PngBytes.h"

namespace {

namespace ui = platform::ui;

// The width of a text in the GUI font (bold on request), as the menu look measures it.
int32_t guiWidth(std::u16string_view text, bool bold = false) {
    ui::LogFont font;
    font.weight = bold ? ui::FW_BOLD : ui::FW_NORMAL;
    // The font exists only for the measurement; it is deleted once the width is known.
    const ui::GdiObject made = ui::createFontIndirect(font);
    const int32_t width = ui::detail::textWidth(made, text);
    ui::deleteObject(made);
    return width;
}
using mfcutil::widgets::ContextMenu;
using mfcutil::widgets::KeyBinding;
using mfcutil::widgets::MenuLook;

// Reads an item's packed data by position, not by command id, so separators can be read as well.
uint32_t dataOf(ui::MenuHandle menu, uint32_t position) {
    ui::MenuItemInfo info;
    info.mask = ui::MIIM_DATA;
    ui::getMenuItemInfo(menu, position, true, info);
    return static_cast<uint32_t>(info.itemData);
}

TEST(MenuLookTest, MeasuresItemsFromTheirPackedData) {
    struct Case {
        uint32_t data;
        uint32_t width;
        uint32_t height;
    };
    // A popup item is as wide as shortcut plus caption plus 42: 50 + 100 + 42 = 192. A shortcut of
    // 300 keeps 300 - 256 = 44, which gives 186. An item packed with height 0 gets only 4 extra,
    // so 60 becomes 64.
    const Case cases[] = {
        {3, 42, 3},                                                 // a separator
        {MenuLook::packItemData(22, 50, 100), 192, 22},             // widest shortcut 50, caption 100
        {MenuLook::packItemData(22, 300, 100), 44 + 100 + 42, 22},  // only the low 8 bits of 300
        {MenuLook::packItemData(0, 0, 60), 64, 0},                  // a menu-bar item
    };
    for (const Case& c : cases) {
        ui::MeasureItem record;
        record.itemData = c.data;
        MenuLook::measureItem(record);
        EXPECT_EQ(record.itemWidth, c.width) << c.data;
        EXPECT_EQ(record.itemHeight, c.height) << c.data;
    }
    // A record for another control type must stay untouched, even though its data would measure as
    // a separator.
    ui::MeasureItem notMenu;
    notMenu.controlType = 4;
    notMenu.itemData = 3;
    MenuLook::measureItem(notMenu);
    EXPECT_EQ(notMenu.itemWidth, 0u);
}

TEST(MenuLookTest, PreparingAMenuTurnsItsItemsOwnerDrawnWithTheWidestTexts) {
    ui::CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The tab divides the caption from the shortcut, and the two are measured separately.
    menu.AppendMenu(ui::MF_STRING, 11, u"&Copy\tCtrl+C");
    menu.AppendMenu(ui::MF_SEPARATOR);
    menu.AppendMenu(ui::MF_STRING, 12, u"X\tF2");  // a one-letter caption keeps its letter
    menu.AppendMenu(ui::MF_STRING, 13, u"&Reset all");
    // The default item is drawn in bold, so its caption has to be measured in bold too.
    menu.SetDefaultItem(13);
    MenuLook::initMenuPopup(nullptr, menu.m_hMenu, false, false);
    EXPECT_FALSE(MenuLook::isOwnerDrawMenu(menu.m_hMenu));  // not a popup: nothing

    MenuLook::initMenuPopup(nullptr, menu.m_hMenu, true, false);
    EXPECT_TRUE(MenuLook::isOwnerDrawMenu(menu.m_hMenu));
    // "Reset all" in bold is the widest caption, "Ctrl+C" the widest shortcut.
    const uint32_t packed = MenuLook::packItemData(22, guiWidth(u"Ctrl+C"), guiWidth(u"Reset all", true));
    EXPECT_EQ(dataOf(menu.m_hMenu, 0), packed);
    EXPECT_EQ(dataOf(menu.m_hMenu, 1), 3u);
    EXPECT_EQ(dataOf(menu.m_hMenu, 2), packed);
    // The text stays readable after the item becomes owner-drawn.
    EXPECT_EQ(menu.GetMenuString(12, ui::MF_BYCOMMAND), u"X\tF2");
}

TEST(MenuLookTest, MenuCharacterExecutesTheItemWithThatMnemonic) {
    ui::CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(ui::MF_STRING, 21, u"Fish &&Eggs");
    menu.AppendMenu(ui::MF_STRING, 22, u"&Edit\tCtrl+E");
    menu.AppendMenu(ui::MF_STRING, 23, u"Sa&ve");
    struct Case {
        char16_t character;
        uint32_t flags;
        ui::LResult answer;
    };
    // The answer has the item's position in the low word and 2, the code for executing it, in the
    // high word: 0x20001 runs position 1. Letters match in either case.
    const Case cases[] = {
        {u'e', ui::MF_POPUP, 0x20001},  // the doubled ampersand before E does not count
        {u'E', 0, 0x20001},
        {u'v', ui::MF_POPUP, 0x20002},
        {u'q', ui::MF_POPUP, 0},                   // no item: the system decides
        {u'e', ui::MF_POPUP | ui::MF_SYSMENU, 0},  // never for the system menu
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuLook::onMenuChar(menu.m_hMenu, c.character, c.flags), c.answer)
            << static_cast<char>(c.character);
    }
}

// A 32 x 22 picture of one drawn item.
class ItemPicture {
public:
    ItemPicture() : dc_(ui::createCompatibleDC(nullptr)) {
        ui::BitmapInfoHeader header;
        header.width = 60;
        // A negative height makes the bitmap top-down, so row 0 is the top line of the picture.
        header.height = -22;
        header.bitCount = 32;
        void* bits = nullptr;
        bitmap_ = ui::createDIBSection(dc_, header, 0, &bits);
        previous_ = ui::selectObject(dc_, bitmap_);
    }
    ~ItemPicture() {
        // The bitmap is taken out of the context before both are deleted.
        ui::selectObject(dc_, previous_);
        ui::deleteObject(bitmap_);
        ui::deleteDC(dc_);
    }
    // The object owns its handles; a copy would delete them a second time.
    ItemPicture(const ItemPicture&) = delete;
    ItemPicture& operator=(const ItemPicture&) = delete;
    ui::DeviceContextHandle dc() const { return dc_; }
    uint32_t at(int32_t x, int32_t y) const { return ui::getPixel(dc_, x, y); }

private:
    ui::DeviceContextHandle dc_;
    ui::GdiObjectHandle bitmap_ = nullptr;
    ui::GdiObjectHandle previous_ = nullptr;
};

TEST(MenuLookTest, DrawsSeparatorsAndHighlightsInTheFlatColours) {
    ui::CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(ui::MF_STRING, 31, u"&Open");
    menu.AppendMenu(ui::MF_SEPARATOR);
    MenuLook::initMenuPopup(nullptr, menu.m_hMenu, true, false);

    ItemPicture separator;
    ui::DrawItem record;
    record.menu = menu.m_hMenu;
    record.hdc = separator.dc();
    record.rect = {0, 0, 60, 22};
    record.itemId = 0;  // the separator's id
    // The data value 3 is what marks the item as a separator.
    record.itemData = 3;
    ASSERT_TRUE(MenuLook::drawItem(record, nullptr));
    // The line runs at half height, 22 / 2 = 11, and starts at x 30, leaving the icon column at
    // its left free.
    EXPECT_EQ(separator.at(30, 11), ui::rgb(166, 166, 166));
    EXPECT_EQ(separator.at(58, 11), ui::rgb(166, 166, 166));
    EXPECT_NE(separator.at(29, 11), ui::rgb(166, 166, 166));
    EXPECT_EQ(separator.at(40, 2), ui::rgb(249, 248, 247));  // face right of the icon column

    ItemPicture highlighted;
    record.hdc = highlighted.dc();
    record.itemId = 31;
    record.itemState = ui::ODS_SELECTED;
    record.itemData = dataOf(menu.m_hMenu, 0);
    ASSERT_TRUE(MenuLook::drawItem(record, nullptr));
    // The corner shows the highlight's frame, and a point two pixels in shows its fill.
    EXPECT_EQ(highlighted.at(0, 0), ui::rgb(10, 36, 106));
    EXPECT_EQ(highlighted.at(2, 2), ui::rgb(182, 189, 210));

    // An item opening a sub-menu is named by the sub-menu's handle and drawn with its caption.
    ui::CMenu more;
    more.CreatePopupMenu();
    more.AppendMenu(ui::MF_STRING, 32, u"Inner");
    // Detach gives the handle up to the parent menu, which destroys its sub-menus with itself;
    // otherwise `more` would destroy it too.
    menu.AppendMenu(ui::MF_POPUP, reinterpret_cast<uintptr_t>(more.Detach()), u"&More");
    // The menu is prepared again because the new item was added after the first pass and has no
    // packed data yet.
    MenuLook::initMenuPopup(nullptr, menu.m_hMenu, true, false);
    ItemPicture submenu;
    record.hdc = submenu.dc();
    // The sub-menu is at position 2, after "Open" and the separator. Its handle is cut to the 32
    // bits an item id holds, so the drawing code has to find the item from that shortened value.
    record.itemId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ui::getSubMenu(menu.m_hMenu, 2)));
    record.itemState = 0;
    record.itemData = dataOf(menu.m_hMenu, 2);
    ASSERT_TRUE(MenuLook::drawItem(record, nullptr));
    bool captionDrawn = false;
    // The glyph shapes are not fixed here: a single pixel right of the icon column that differs
    // from the face colour is enough.
    for (int32_t x = 30; x < 60; ++x) {
        for (int32_t y = 0; y < 22; ++y) {
            captionDrawn = captionDrawn || submenu.at(x, y) != ui::rgb(249, 248, 247);
        }
    }
    EXPECT_TRUE(captionDrawn);

    record.controlType = 4;  // not a menu item
    EXPECT_FALSE(MenuLook::drawItem(record, nullptr));
}

// Only modifier value 2 gives a real text. Key 67 stands for A, so key 69 gives "Ctrl+C".
std::u16string shortcutText(const KeyBinding& binding) {
    return binding.modifiers == 2
               ? u"Ctrl+" + std::u16string(1, static_cast<char16_t>(u'A' + binding.key - 67))
               : u"?";
}

// A 16 x 16 PNG picture, opaque grey.
std::string iconBytes() { return testsupport::pngBytes(16, 16, 0xFF404040); }

TEST(ContextMenuTest, ItemsCarryShortcutsOptionsAndIconsUntilAnyMenuGoes) {
    // Only COPY is registered, so MISSING used below has no picture to load.
    ui::addResource(ui::resourceModule(u"context menu tests"), u"ICON", ui::ResourceName(u"COPY"),
                    iconBytes());
    const auto previous = mfcutil::widgets::setAcceleratorTextFunction(&shortcutText);
    // Created on the heap so that the test can decide when it goes, after another menu has been
    // destroyed.
    ContextMenu* first = new ContextMenu;
    ASSERT_TRUE(first->CreatePopupMenu());
    EXPECT_TRUE(first->isEmpty());
    first->addItem(true, 41, u"COPY", u"&Copy", KeyBinding{69, 2});
    first->addItem(false, 42, u"MISSING", u"&Paste");
    first->appendItem(43, u"&Keep", KeyBinding{-1, 2}, ContextMenu::CHECKED | ContextMenu::DEFAULT_ITEM);
    // The function can be put back before the texts are checked, because each shortcut text is
    // composed when its item is added.
    mfcutil::widgets::setAcceleratorTextFunction(previous);
    EXPECT_FALSE(first->isEmpty());

    const std::vector<ui::MenuItemView> items = ui::describeMenu(first->m_hMenu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, u"&Copy\tCtrl+C");
    EXPECT_FALSE(items[0].grayed);
    EXPECT_EQ(items[1].text, u"&Paste");
    EXPECT_TRUE(items[1].grayed);
    EXPECT_EQ(items[2].text, u"&Keep");  // no key: no shortcut, whatever the modifiers
    EXPECT_TRUE(items[2].checked);
    EXPECT_TRUE(items[2].isDefault);

    EXPECT_FALSE(MenuLook::commandImage(41).empty());
    EXPECT_EQ(MenuLook::commandImage(41).list, first->iconList());
    EXPECT_TRUE(MenuLook::commandImage(42).empty());  // the missing icon leaves the item without one

    {
        // Any context menu going empties the images of all commands.
        ContextMenu other;
        // This menu adds no icon of its own, yet its end clears the image of command 41 while
        // `first` is still alive.
        other.CreatePopupMenu();
        other.appendItem(51, u"Other");
    }
    EXPECT_TRUE(MenuLook::commandImage(41).empty());
    delete first;

    ui::CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, u"Static", u"owner", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 50, 50}, nullptr, 0));
    ContextMenu tracked;
    tracked.CreatePopupMenu();
    tracked.appendItem(61, u"&First");
    tracked.appendItem(62, u"&Second");
    ui::InteractionScript script;
    // The choice is scripted before the menu opens, since trackAt returns only after the menu has
    // been answered. With TPM_RETURNCMD it returns the chosen id, 62 for "Second".
    script.chooseMenu(u"&Second");
    EXPECT_EQ(tracked.trackAt({10, 10}, &owner, ui::TPM_RETURNCMD), 62u);
}

}  // namespace
