/*
 * Draws menus in its own style. Before a menu shows, initMenuPopup or initMenuBar makes its items
 * owner-drawn, stores their texts and packs their sizes into the item data; measureItem then
 * unpacks the sizes, and drawItem finds text and image again in the tables. Without that first
 * pass an item has no stored text to draw. onMenuChar does the keyboard matching that the system
 * leaves to owner-drawn menus. The tables are shared by the whole process and have no lock, so the
 * calls belong on one thread.
 */
#include "mfcutil/widgets/MenuLook.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "mfcutil/widgets/ColourModel.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

// Window property that marks a window as having this look; its presence is the whole message.
constexpr char16_t kLookProperty[] = u"http://www.varno.example/namespace/velnor/ui/lookandfeel/xp";

// Item states of a draw record beyond those the menu code names.
constexpr uint32_t ODS_HOTLIGHT = 0x0040;
constexpr uint32_t ODS_INACTIVE = 0x0080;
constexpr uint32_t ODS_NOACCEL = 0x0100;
constexpr uint32_t DFCS_MENUCHECK = 0x0001;

constexpr uint32_t kFaceLight = ui::rgb(249, 248, 247);
constexpr uint32_t kFaceDark = ui::rgb(209, 206, 199);
constexpr uint32_t kHighlightFrame = ui::rgb(10, 36, 106);
constexpr uint32_t kHighlightFill = ui::rgb(182, 189, 210);
constexpr uint32_t kOpenBarFill = ui::rgb(219, 216, 209);
constexpr uint32_t kSeparatorLine = ui::rgb(166, 166, 166);
// Width of the shaded strip at the left of popup items, where images and check marks go.
constexpr int32_t kIconColumn = 22;
// Captions and separator lines of popup items start this far from the left edge, clear of the
// strip.
constexpr int32_t kCaptionLeft = 30;

// What drawing needs to know about items. Entries that open a sub-menu are keyed by its handle and
// the others by command id, so two menus with the same command share one text and one image.
struct Tables {
    std::unordered_map<ui::MenuHandle, std::u16string> textsBySubmenu;
    std::unordered_map<uint32_t, std::u16string> textsByCommand;
    std::unordered_map<ui::MenuHandle, CImgDesc> imagesBySubmenu;
    std::unordered_map<uint32_t, CImgDesc> imagesByCommand;
    // Screen rectangle of the menu bar item last drawn as open, unless setOpenItemRectangle has
    // replaced it since.
    ui::Rect openItem;
    uint32_t installs = 0;
    uint64_t drawnItems = 0;
};

// Built at the first call, so it does not depend on the order in which other static objects start.
Tables& tables() {
    static Tables instance;
    return instance;
}

// Menu texts hold caption and shortcut with a tab between: "&Open\tCtrl+O" gives "&Open" here and
// "Ctrl+O" from shortcutOf. Without a tab the whole text is the caption.
std::u16string captionOf(const std::u16string& text) { return text.substr(0, text.find(u'\t')); }

std::u16string shortcutOf(const std::u16string& text) {
    const size_t tab = text.find(u'\t');
    return tab == std::u16string::npos ? std::u16string() : text.substr(tab + 1);
}

// For measuring: drawing turns the ampersand into an underline, while the plain text measurement
// would count it as a character. "&Open" is measured as "Open".
std::u16string withoutFirstAmpersand(std::u16string text) {
    if (const size_t at = text.find(u'&'); at != std::u16string::npos) {
        text.erase(at, 1);
    }
    return text;
}

struct ItemRecord {
    ui::MenuItemInfo info;
    std::u16string text;
};

// Reads type, state, id, sub-menu, data and text of the item at a position. A failed query leaves
// the text empty.
ItemRecord readItem(ui::MenuHandle menu, uint32_t position) {
    ItemRecord record;
    char16_t buffer[256] = {};
    record.info.mask =
        ui::MIIM_FTYPE | ui::MIIM_STATE | ui::MIIM_ID | ui::MIIM_SUBMENU | ui::MIIM_DATA | ui::MIIM_STRING;
    record.info.text = buffer;
    // Leaves the last character of the buffer zero, so the text ends even when a long one is cut.
    record.info.textMax = 255;
    if (ui::getMenuItemInfo(menu, position, true, record.info)) {
        record.text = buffer;
    }
    // The buffer dies with this call, so the record must not carry its address out.
    record.info.text = nullptr;
    return record;
}

// A memory context with the GUI font selected (bold on request), for measuring.
class MeasuringContext {
public:
    // Created from a null context, so it matches the screen. It uses the same stock font as
    // ItemCanvas, which keeps measured and drawn widths in step.
    MeasuringContext() : dc_(ui::createCompatibleDC(nullptr)) {
        previous_ = ui::selectObject(dc_, ui::getStockObject(ui::DEFAULT_GUI_FONT));
        ui::LogFont bold;
        bold.weight = ui::FW_BOLD;
        bold_ = ui::createFontIndirect(bold);
    }
    ~MeasuringContext() {
        // The old font goes back first, because the context and the fonts are released separately.
        ui::selectObject(dc_, previous_);
        ui::deleteObject(bold_);
        ui::deleteDC(dc_);
    }
    MeasuringContext(const MeasuringContext&) = delete;
    MeasuringContext& operator=(const MeasuringContext&) = delete;

    int32_t width(const std::u16string& text, bool bold) {
        if (text.empty()) {
            return 0;
        }
        const ui::GdiObject before = bold ? ui::selectObject(dc_, bold_) : nullptr;
        ui::Size size;
        ui::getTextExtentPoint32(dc_, text, size);
        if (before != nullptr) {
            ui::selectObject(dc_, before);
        }
        return size.cx;
    }
    // Measures by the drawing call itself, which handles the ampersand as drawing does; menu bar
    // captions therefore go in unstripped.
    int32_t drawnWidth(const std::u16string& text) {
        ui::Rect rect{0, 0, 0, 0};
        ui::drawText(dc_, text, rect, ui::DT_CALCRECT | ui::DT_SINGLELINE);
        return rect.right - rect.left;
    }
    int32_t itemHeight() {
        ui::TextMetrics metrics;
        ui::getTextMetrics(dc_, metrics);
        // Fonts taller than 14 get 8 pixels of room, smaller ones a fixed height: 16 gives 24, 13
        // gives 22.
        return metrics.height + 2 > 16 ? metrics.height + 8 : 22;
    }

private:
    ui::DeviceContextHandle dc_;
    ui::GdiObject previous_ = nullptr;
    ui::GdiObject bold_ = nullptr;
};

// An off-screen picture of one item, copied to the target in one step so the
// menu does not flicker.
class ItemCanvas {
public:
    ItemCanvas(ui::DeviceContextHandle target, const ui::Rect& rect) : target_(target), rect_(rect) {
        dc_ = ui::createCompatibleDC(target);
        ui::BitmapInfoHeader header;
        // At least 1 in both directions, since a bitmap without area cannot be made. The negative
        // height puts the top row first.
        header.width = std::max(1, rect.right - rect.left);
        header.height = -std::max(1, rect.bottom - rect.top);
        header.bitCount = 32;
        void* bits = nullptr;
        bitmap_ = ui::createDIBSection(dc_, header, 0, &bits);
        previousBitmap_ = ui::selectObject(dc_, bitmap_);
        previousFont_ = ui::selectObject(dc_, ui::getStockObject(ui::DEFAULT_GUI_FONT));
        // Lets drawing code use the item's own menu coordinates: for an item at (0, 40) the point
        // (0, 40) lands on the bitmap's corner.
        ui::setViewportOrg(dc_, {-rect.left, -rect.top});
    }
    // Copies the finished picture to the target, so the item appears when the canvas goes out of
    // scope and not before.
    ~ItemCanvas() {
        // The copy reads from (0, 0) through the same origin, so the shift must be undone first.
        ui::setViewportOrg(dc_, {0, 0});
        ui::bitBlt(target_, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, dc_, 0,
                   0, ui::SRCCOPY);
        ui::selectObject(dc_, previousFont_);
        ui::selectObject(dc_, previousBitmap_);
        ui::deleteObject(bitmap_);
        ui::deleteDC(dc_);
    }
    ItemCanvas(const ItemCanvas&) = delete;
    ItemCanvas& operator=(const ItemCanvas&) = delete;
    ui::DeviceContextHandle dc() const { return dc_; }

private:
    ui::DeviceContextHandle target_;
    ui::Rect rect_;
    ui::DeviceContextHandle dc_ = nullptr;
    ui::GdiObject bitmap_ = nullptr;
    ui::GdiObject previousBitmap_ = nullptr;
    ui::GdiObject previousFont_ = nullptr;
};

// Fills the rectangle and draws a one pixel frame inside it; the right and bottom coordinates
// themselves stay outside. Without a frame a null pen is used.
void frameAndFill(ui::DeviceContextHandle dc, const ui::Rect& rect, uint32_t frame, bool framed,
                  uint32_t fill) {
    const ui::GdiObject pen = ui::createPen(framed ? ui::PS_SOLID : ui::PS_NULL, 1, frame);
    const ui::GdiObject brush = ui::createSolidBrush(fill);
    const ui::GdiObject oldPen = ui::selectObject(dc, pen);
    const ui::GdiObject oldBrush = ui::selectObject(dc, brush);
    ui::rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    ui::selectObject(dc, oldPen);
    ui::selectObject(dc, oldBrush);
    ui::deleteObject(pen);
    ui::deleteObject(brush);
}

// Shades the icon strip from light to dark and fills the rest of the item with the light colour.
void gradientColumn(ui::DeviceContextHandle dc, const ui::Rect& rect) {
    const auto channel = [](uint32_t colour, int shift) {
        // Gradient vertices take 16 bits for a channel, so the 8-bit value moves to the high byte:
        // 249 becomes 63744.
        return static_cast<uint16_t>(((colour >> shift) & 0xFF) << 8);
    };
    const ui::TriVertex vertices[2] = {
        {rect.left, rect.top, channel(kFaceLight, 0), channel(kFaceLight, 8), channel(kFaceLight, 16), 0},
        {rect.left + kIconColumn, rect.bottom, channel(kFaceDark, 0), channel(kFaceDark, 8),
         channel(kFaceDark, 16), 0}};
    const std::pair<uint32_t, uint32_t> pair{0, 1};
    ui::gradientFill(dc, vertices, 2, &pair, 1, ui::GRADIENT_FILL_RECT_H);
    ui::fillSolidRect(dc, {rect.left + kIconColumn, rect.top, rect.right, rect.bottom}, kFaceLight);
}

}  // namespace

// Layout of the item data: height in bits 0 to 7, shortcut width in bits 8 to 15, caption width in
// the upper 16. Higher bits of a value are cut off, so height and shortcut width must stay within
// 255. A height of 0 marks a menu bar item, which measureItem and drawItem rely on.
uint32_t MenuLook::packItemData(int32_t height, int32_t shortcutWidth, int32_t captionWidth) {
    return (static_cast<uint32_t>(height) & 0xFF) | ((static_cast<uint32_t>(shortcutWidth) & 0xFF) << 8) |
           ((static_cast<uint32_t>(captionWidth) & 0xFFFF) << 16);
}

// The 42 is the caption's left margin of 30 plus the 12 that drawItem leaves to the right of the
// shortcut: caption 100 and shortcut 40 give 182. A menu bar caption of 50 gives 54.
uint32_t MenuLook::itemWidth(uint32_t itemData) {
    const uint32_t height = itemData & 0xFF;
    const uint32_t caption = itemData >> 16;
    return height != 0 ? ((itemData >> 8) & 0xFF) + caption + 42 : caption + 4;
}

// Prepares a menu in two passes. The first makes the items owner-drawn, stores their texts and
// finds the widest caption and shortcut; the second writes those widths into the popup's items,
// which cannot be done before the last item is measured. A menu bar needs the first pass alone,
// because its items have widths of their own.
void MenuLook::initMenuPopup(ui::WindowHandle, ui::MenuHandle menu, bool popup, bool menuBar) {
    if (!popup) {
        return;
    }
    Tables& t = tables();
    // Forgets destroyed sub-menus, whose handles the system may give to new menus.
    std::erase_if(t.textsBySubmenu, [](const auto& entry) { return !ui::isMenu(entry.first); });
    std::erase_if(t.imagesBySubmenu, [](const auto& entry) { return !ui::isMenu(entry.first); });

    MeasuringContext measuring;
    const int32_t height = measuring.itemHeight();
    // This window system has no frame windows with toolbars, so items take
    // their images from the tables alone.
    const int32_t count = ui::getMenuItemCount(menu);
    int32_t widestCaption = 0;
    int32_t widestShortcut = 0;
    for (int32_t position = 0; position < count; ++position) {
        ItemRecord item = readItem(menu, static_cast<uint32_t>(position));
        const ui::MenuItemInfo& info = item.info;
        const bool separator = (info.type & ui::MFT_SEPARATOR) != 0;
        bool turned = false;
        // Items already owner-drawn are left as they are, so a menu may be shown repeatedly. In a
        // menu bar, bitmap items stay with the system.
        if ((info.type & ui::MFT_OWNERDRAW) == 0 && (!menuBar || (info.type & ui::MFT_BITMAP) == 0)) {
            ui::MenuItemInfo change;
            change.mask = ui::MIIM_FTYPE;
            change.type = info.type | ui::MFT_OWNERDRAW;
            if (menuBar) {
                // Height 0 makes this a menu bar item for the later calls.
                change.mask |= ui::MIIM_DATA;
                change.itemData = static_cast<uintptr_t>(packItemData(0, 0, measuring.drawnWidth(item.text)));
            }
            ui::setMenuItemInfo(menu, static_cast<uint32_t>(position), true, change);
            turned = true;
        }
        // Stored at the moment of the change; an item changed at an earlier showing keeps its
        // stored text. Separators have none.
        if (turned && !separator) {
            if (info.subMenu != nullptr) {
                t.textsBySubmenu[info.subMenu] = item.text;
            } else {
                t.textsByCommand[info.id] = item.text;
            }
        }
        if (!menuBar && !separator) {
            // The default item is drawn in bold, so its wider bold text must be the one measured.
            const bool bold = (info.state & ui::MFS_DEFAULT) != 0;
            widestCaption =
                std::max(widestCaption, measuring.width(withoutFirstAmpersand(captionOf(item.text)), bold));
            widestShortcut = std::max(widestShortcut, measuring.width(shortcutOf(item.text), bold));
        }
    }
    if (menuBar) {
        return;
    }
    for (int32_t position = 0; position < count; ++position) {
        const ItemRecord item = readItem(menu, static_cast<uint32_t>(position));
        ui::MenuItemInfo change;
        change.mask = ui::MIIM_DATA;
        // As packed data, 3 means 3 pixels high with no text. drawItem also takes this exact value
        // as the sign of a separator.
        change.itemData = (item.info.type & ui::MFT_SEPARATOR) != 0
                              ? 3u
                              : static_cast<uintptr_t>(packItemData(height, widestShortcut, widestCaption));
        ui::setMenuItemInfo(menu, static_cast<uint32_t>(position), true, change);
    }
}

// Passes true for `popup` because the preparation ends at once without it.
void MenuLook::initMenuBar(ui::WindowHandle owner) { initMenuPopup(owner, ui::getMenu(owner), true, true); }

// Answers from the packed data alone and needs no tables. A popup item with height 22, shortcut 40
// and caption 100 gives 22 by 182; a menu bar item gives height 0.
void MenuLook::measureItem(ui::MeasureItem& record) {
    if (record.controlType != ui::ODT_MENU) {
        return;
    }
    const auto data = static_cast<uint32_t>(record.itemData);
    record.itemHeight = data & 0xFF;
    record.itemWidth = itemWidth(data);
}

// Draws one item on an off-screen canvas: background first, then the separator line, or check box,
// image or mark, caption and shortcut. The item's state comes partly from the draw record
// (selected, hot, inactive) and partly from the menu itself (disabled, checked, default). Answers
// false for records of other controls, so that the caller can handle those.
bool MenuLook::drawItem(const ui::DrawItem& record, ui::WindowHandle owner) {
    if (record.controlType != ui::ODT_MENU) {
        return false;
    }
    Tables& t = tables();
    ui::MenuItemInfo info;
    info.mask = ui::MIIM_FTYPE | ui::MIIM_STATE | ui::MIIM_ID | ui::MIIM_SUBMENU | ui::MIIM_DATA;
    if (!ui::getMenuItemInfo(record.menu, record.itemId, false, info)) {
        // An item that opens a sub-menu has no command: its draw record
        // names it by the sub-menu's handle.
        const int32_t count = ui::getMenuItemCount(record.menu);
        for (int32_t position = 0; position < count; ++position) {
            // A separate record for each try leaves `info` as it was when nothing matches. The
            // handle is cut to 32 bits for the comparison, the width of the record's item id.
            ui::MenuItemInfo candidate;
            candidate.mask = info.mask;
            if (ui::getMenuItemInfo(record.menu, static_cast<uint32_t>(position), true, candidate) &&
                candidate.subMenu != nullptr &&
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(candidate.subMenu)) == record.itemId) {
                info = candidate;
                break;
            }
        }
    }
    std::u16string text;
    CImgDesc image;
    // The same choice of key as in initMenuPopup; the two must agree, or the text is not found.
    if (info.subMenu != nullptr) {
        if (auto found = t.textsBySubmenu.find(info.subMenu); found != t.textsBySubmenu.end()) {
            text = found->second;
        }
        if (auto found = t.imagesBySubmenu.find(info.subMenu); found != t.imagesBySubmenu.end()) {
            image = found->second;
        }
    } else {
        if (auto found = t.textsByCommand.find(info.id); found != t.textsByCommand.end()) {
            text = found->second;
        }
        if (auto found = t.imagesByCommand.find(info.id); found != t.imagesByCommand.end()) {
            image = found->second;
        }
    }
    const uint32_t state = record.itemState;
    const bool selected = (state & ui::ODS_SELECTED) != 0;
    const bool hot = (state & ODS_HOTLIGHT) != 0;
    const bool inactive = (state & ODS_INACTIVE) != 0;
    const bool noAccelerator = (state & ODS_NOACCEL) != 0;
    const bool menuBarItem = (record.itemData & 0xFF) == 0;
    // Either of the two low state bits, grayed or disabled, counts.
    const bool disabled = (info.state & 3) != 0;
    const bool checked = (info.state & ui::MFS_CHECKED) != 0;
    const bool isDefault = (info.state & ui::MFS_DEFAULT) != 0;
    // A separator has no command to look it up by; its data says what it is.
    const bool separator = (info.type & ui::MFT_SEPARATOR) != 0 || record.itemData == 3;
    const ui::Rect& r = record.rect;
    bool openBarItem = false;
    {
        // The block around the canvas ends before the open item's rectangle is worked out; leaving
        // it puts the picture on the target.
        ItemCanvas canvas(record.hdc, r);
        const ui::DeviceContextHandle dc = canvas.dc();
        // An open menu bar item gets its own framed fill. Otherwise an item is highlighted when it
        // is selected, or hot in an active window, and is not disabled; the rest get the plain
        // background.
        if (menuBarItem && selected) {
            frameAndFill(dc, r, ui::getSysColor(ui::COLOR_3DDKSHADOW), true, kOpenBarFill);
            openBarItem = true;
        } else if (disabled || (!selected && (!hot || inactive))) {
            if (menuBarItem) {
                ui::fillSolidRect(dc, r, ui::getSysColor(ui::COLOR_BTNFACE));
            } else {
                gradientColumn(dc, r);
            }
        } else {
            frameAndFill(dc, r, kHighlightFrame, true, kHighlightFill);
        }
        if (separator) {
            const int32_t middle = (r.top + r.bottom) / 2;
            const ui::GdiObject pen = ui::createPen(ui::PS_SOLID, 1, kSeparatorLine);
            const ui::GdiObject old = ui::selectObject(dc, pen);
            ui::moveTo(dc, r.left + kCaptionLeft, middle);
            ui::lineTo(dc, r.right - 1, middle);
            ui::selectObject(dc, old);
            ui::deleteObject(pen);
        } else {
            const std::u16string caption = captionOf(text);
            const std::u16string shortcut = shortcutOf(text);
            // Checked popup items sit in a box; the box's fill shows under the mark.
            uint32_t boxFill = 0;
            if (!menuBarItem && checked) {
                // The chosen fill is kept for the radio mark, which paints one of its pixels back
                // in this colour.
                boxFill = disabled   ? adjustColor(ui::getSysColor(ui::COLOR_BTNFACE), 73, 0)
                          : selected ? adjustColor(kHighlightFrame, 50, -50)
                                     : adjustColor(kHighlightFrame, 70, -57);
                frameAndFill(dc, {r.left + 1, r.top + 1, r.left + 20, r.bottom - 1}, kHighlightFrame, true,
                             boxFill);
            }
            if (!menuBarItem) {
                // An image takes the place of the check mark. It is drawn transparently, so for a
                // checked item the box still shows behind it.
                if (!image.empty()) {
                    ui::imageListDraw(image.list, image.index, dc, r.left + 3, r.top + 3,
                                      ui::ILD_TRANSPARENT);
                } else if (checked && (info.type & ui::MFT_RADIOCHECK) != 0) {
                    // For an item from (0, 0) with height 22 the centre is (12, 11): the dot
                    // covers 8 to 14 in both directions, and the pixel at (13, 13) goes back to
                    // the box's fill.
                    const int32_t cx = (2 * r.left + 25) / 2;
                    const int32_t cy = (r.top + r.bottom) / 2;
                    const uint32_t dot = disabled ? adjustColor(ui::getSysColor(ui::COLOR_BTNFACE), -27, 0)
                                                  : ui::getSysColor(ui::COLOR_MENUTEXT);
                    frameAndFill(dc, {cx - 4, cy - 3, cx + 3, cy + 4}, dot, true, dot);
                    ui::setPixel(dc, cx + 1, cy + 2, boxFill);
                } else if (checked) {
                    ui::drawFrameControl(dc, {r.left + 5, r.top + 5, r.left + 20, r.bottom}, ui::DFC_MENU,
                                         DFCS_MENUCHECK);
                }
            }
            // An item without a caption shows no shortcut either.
            if (!caption.empty()) {
                // Inactive comes before disabled: in an inactive window both kinds of item get the
                // shadow colour.
                const uint32_t colour = inactive   ? ui::getSysColor(ui::COLOR_BTNSHADOW)
                                        : disabled ? adjustColor(ui::getSysColor(ui::COLOR_BTNFACE), -18, 0)
                                                   : ui::getSysColor(ui::COLOR_MENUTEXT);
                ui::setTextColor(dc, colour);
                ui::setBkMode(dc, ui::TRANSPARENT);
                uint32_t format = ui::DT_SINGLELINE | ui::DT_VCENTER;
                // The system's keyboard cues are off here.
                if (noAccelerator) {
                    // Hides the underline but still reads the ampersand as a prefix, so it is not
                    // printed.
                    format |= ui::DT_HIDEPREFIX;
                }
                if (menuBarItem) {
                    ui::Rect area{r.left, r.top, r.right - 2, r.bottom};
                    ui::drawText(dc, caption, area, format | ui::DT_CENTER);
                } else {
                    ui::LogFont boldFont;
                    boldFont.weight = ui::FW_BOLD;
                    // Stays selected for the shortcut too, which matches the bold measurement in
                    // initMenuPopup.
                    const ui::GdiObject bold = isDefault ? ui::createFontIndirect(boldFont) : nullptr;
                    const ui::GdiObject oldFont = bold != nullptr ? ui::selectObject(dc, bold) : nullptr;
                    ui::Rect area{r.left + kCaptionLeft, r.top, r.right, r.bottom};
                    ui::drawText(dc, caption, area, format);
                    if (!shortcut.empty()) {
                        // The 12 pixels at the right are part of the 42 that itemWidth adds;
                        // change the two together.
                        ui::Rect right{r.left, r.top, r.right - 12, r.bottom};
                        ui::drawText(dc, shortcut, right, ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_RIGHT);
                    }
                    if (bold != nullptr) {
                        ui::selectObject(dc, oldFont);
                        ui::deleteObject(bold);
                    }
                }
            }
        }
    }
    // Records where the open item is on the screen. The draw record's rectangle is relative to the
    // owner window, so its corners are mapped to the screen.
    if (openBarItem) {
        ui::Rect screen = r;
        ui::Point corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ui::mapWindowPoints(owner, nullptr, corners, 2);
        screen = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        ui::Rect first;
        // Top and bottom come from the bar's first item when the system can tell them; left and
        // right stay those of the open item.
        if (ui::getMenuItemRect(owner, record.menu, 0, first)) {
            screen.top = first.top;
            screen.bottom = first.bottom;
        }
        // This is the system's class name for dialogs; for them the rectangle moves one pixel to
        // the right.
        if (owner != nullptr && ui::getClassName(owner) == u"#32770") {
            screen.left += 1;
            screen.right += 1;
        }
        t.openItem = screen;
    }
    ++t.drawnItems;
    return true;
}

// Judges by the first item alone; an empty menu answers false.
bool MenuLook::isOwnerDrawMenu(ui::MenuHandle menu) {
    ui::MenuItemInfo info;
    info.mask = ui::MIIM_FTYPE;
    return ui::getMenuItemInfo(menu, 0, true, info) && (info.type & ui::MFT_OWNERDRAW) != 0;
}

// Finds the item whose marked letter was typed, since the system does not match letters in
// owner-drawn menus. The answer holds the execute code in the high word and the item's position in
// the low word; 0 leaves the key unhandled. The first matching item wins, and upper case is folded
// for ASCII letters alone.
ui::LResult MenuLook::onMenuChar(ui::MenuHandle menu, char16_t character, uint32_t flags) {
    const bool popup = (flags & ui::MF_POPUP) != 0 && (flags & ui::MF_SYSMENU) == 0;
    // Popups and the value 0 go on to the search; a system menu does not.
    if (!popup && flags != 0) {
        return 0;
    }
    const auto upper = [](char16_t c) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    };
    const char16_t wanted = upper(character);
    const int32_t count = ui::getMenuItemCount(menu);
    for (int32_t position = 0; position < count; ++position) {
        std::u16string caption = captionOf(readItem(menu, static_cast<uint32_t>(position)).text);
        std::transform(caption.begin(), caption.end(), caption.begin(), upper);
        // Walks back from the last pair of characters; a caption shorter than two has none. In
        // "SAVE &AS" the ampersand at 5 is followed by A, so a typed "a" matches. An ampersand
        // that follows another is skipped, because a doubled one stands for a printed character.
        for (size_t i = caption.size() < 2 ? 0 : caption.size() - 1; i-- > 0;) {
            if (caption[i] == u'&' && caption[i + 1] == wanted && (i == 0 || caption[i - 1] != u'&')) {
                return static_cast<ui::LResult>((uint32_t{ui::MNC_EXECUTE} << 16) |
                                                static_cast<uint32_t>(position));
            }
        }
    }
    return 0;
}

// Replaces an earlier image of the command. The handle alone is kept, so the image list must live
// as long as menus may draw from it.
void MenuLook::setCommandImage(uint32_t command, ui::ImageListHandle list, int32_t index) {
    tables().imagesByCommand[command] = CImgDesc{list, index};
}

// Leaves the images of sub-menu entries in place.
void MenuLook::clearCommandImages() { tables().imagesByCommand.clear(); }

CImgDesc MenuLook::commandImage(uint32_t command) {
    const auto& images = tables().imagesByCommand;
    // Searches instead of indexing, so that asking for an unknown command adds no entry.
    const auto found = images.find(command);
    return found != images.end() ? found->second : CImgDesc{};
}

// Holds until drawItem next draws an open menu bar item and stores its own rectangle.
void MenuLook::setOpenItemRectangle(const ui::Rect& rectangle) { tables().openItem = rectangle; }

ui::Rect MenuLook::openItemRectangle() { return tables().openItem; }

void MenuLook::setWindowLook(ui::WindowHandle window, bool on) {
    if (on) {
        ui::setProp(window, kLookProperty, reinterpret_cast<void*>(1));
    } else {
        ui::removeProp(window, kLookProperty);
    }
}

// Popup menus here are not windows of their own, so there is no frame to
// give them: installing only counts.
void MenuLook::install() { ++tables().installs; }

void MenuLook::uninstall() {
    // The count is unsigned; an uninstall without an install must not wrap it round to a huge
    // number.
    if (tables().installs > 0) {
        --tables().installs;
    }
}

uint32_t MenuLook::installCount() { return tables().installs; }

uint64_t MenuLook::drawnItemCount() { return tables().drawnItems; }

}  // namespace mfcutil::widgets
