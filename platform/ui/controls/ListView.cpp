// The list view's model: items with sub-item texts, columns, the item
// states with their notifications, the icon and report layouts, finding,
// hit testing, keys and clicks; and the header control that counts the
// columns.

#include "platform/ui/controls/ListView.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/ControlState.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui::detail {

namespace {

// Messages arrive at listViewProcedure, which works on one ListState per window through helpers
// that take the window handle and look the state up. Positions come from barsOf for rows and
// cellOrigin for icon views, and partOf turns them into the rectangles that hit testing and item
// rectangles share. Mouse and key input goes through choose or setState to changeState, the one
// place that writes an item's state bits. The parent can delete items or destroy the window while
// it handles a notification, so code that goes on after one has to test isWindow and fetch the
// state and index again. The functions at the end wrap the messages for callers holding a window
// handle.
constexpr int32_t kLabelPadding = 4;
constexpr int32_t kAutoSizePadding = 12;
constexpr int32_t kHorizontalLine = 8;
// The size in characters, terminator included, of the buffer lent to the parent when it supplies a
// callback cell's text.
constexpr int32_t kTextMax = 260;

// With `callback` set, `text` stays empty and textOf asks the parent every time the text is
// needed, so nothing it answers is kept here.
struct Cell {
    std::u16string text;
    bool callback = false;
};

// An item always has at least one cell: the vector starts with one and setCellText only makes it
// longer. That is why cells[0] is read without a test elsewhere. The image, param and state belong
// to the whole item, not to a sub-item.
struct Entry {
    std::vector<Cell> cells{1};  // the item's text, then its sub-items'
    int32_t image = 0;
    LParam param = 0;
    uint32_t state = 0;
};

// `width` is kept at zero or more by every message that sets it, so columnsWidth and columnAt can
// add widths up without a test.
struct Column {
    int32_t format = LVCFMT_LEFT;
    int32_t width = 0;
    std::u16string text;
    int32_t subItem = 0;
};

// The whole state of one list window. A reference to it, or to an entry inside it, must not be
// used after a notification until the window and index have been tested again, because the parent
// may have changed `items` or destroyed the window.
struct ListState {
    std::vector<Entry> items;
    std::vector<Column> columns;
    // The first row shown in the report and list views, counted in items and not in pixels. Icon
    // views scroll by `origin` alone.
    int32_t topIndex = 0;
    Point origin;  // the scroll position in pixels (icon views), or horizontally (report)
    // The fixed end of a Shift selection, or -1. Like hotItem and pressItem it is an index, so
    // insertItem and deleteItem move all three to keep them on the same item.
    int32_t selectionMark = -1;
    int32_t hotItem = -1;
    // Indexed by the LVSIL_* value, from LVSIL_NORMAL to LVSIL_STATE; the messages refuse a larger
    // index before they touch the array.
    ImageListHandle images[3] = {};
    uint32_t backgroundColor = 0xFFFFFFFF;
    uint32_t textColor = 0xFFFFFFFF;
    uint32_t textBackgroundColor = 0xFFFFFFFF;
    // Created by ensureHeader when a report view first needs it, so it can be null even while
    // columns exist.
    WindowHandle header = nullptr;
    uint32_t extendedStyle = 0;
    bool pressed = false;
    bool rightPressed = false;
    // The item under the last button press, or -1. The release reports this item in its click
    // notification, not the one under the pointer by then.
    int32_t pressItem = -1;
    ScrollDrag drag;
};

ListState& stateOf(WindowHandle window) { return controlState<ListState>(window); }
// Read from the window each time and not stored, so a style changed on a living window counts from
// the next message on.
uint32_t styleOf(WindowHandle window) { return static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)); }
// The view type is a value within the mask and not a set of flags, so it is compared with == and
// never tested bit by bit.
uint32_t viewOf(WindowHandle window) { return styleOf(window) & LVS_TYPEMASK; }
bool rowsView(WindowHandle window) {
    const uint32_t view = viewOf(window);
    return view == LVS_REPORT || view == LVS_LIST;
}
// Takes a signed, pointer-sized index so that a message's wParam of -1 arrives as a negative
// number and is refused, instead of wrapping to a large position.
bool valid(const ListState& s, intptr_t index) {
    return index >= 0 && static_cast<size_t>(index) < s.items.size();
}

Rect clientOf(WindowHandle window) {
    Rect client;
    getClientRect(window, client);
    return client;
}

// Gives an empty string for a missing item or cell, so callers need not test first. For a callback
// cell it notifies the parent, which means that any caller looping over items has to test the
// window and index again after each call.
std::u16string textOf(WindowHandle window, int32_t index, int32_t subItem) {
    ListState& s = stateOf(window);
    if (!valid(s, index) || subItem < 0) {
        return {};
    }
    const Entry& entry = s.items[static_cast<size_t>(index)];
    if (static_cast<size_t>(subItem) >= entry.cells.size()) {
        return {};
    }
    const Cell& cell = entry.cells[static_cast<size_t>(subItem)];
    if (!cell.callback) {
        return cell.text;
    }
    // Zeroed, so a parent that answers without writing anything yields an empty text. The parent
    // may fill this buffer or point info.item.text at a string of its own; both end in the copy
    // made below.
    char16_t buffer[kTextMax] = {};
    NotifyListDisplayInfo info;
    info.item.mask = LVIF_TEXT;
    info.item.item = index;
    info.item.subItem = subItem;
    info.item.param = entry.param;
    info.item.text = buffer;
    info.item.textMax = kTextMax;
    notifyParent(window, LVN_GETDISPINFOW, info.header);
    // A null pointer, or the callback marker handed back, is not a string and must not be read as
    // one.
    if (info.item.text == nullptr || info.item.text == LPSTR_TEXTCALLBACKW) {
        return {};
    }
    // Reads up to the terminator and copies at once, as the buffer ends with this call. Nothing
    // from the list's state is used after the notification.
    return std::u16string(info.item.text);
}

GdiObject fontOf(WindowHandle window) { return reinterpret_cast<GdiObject>(sendMessage(window, WM_GETFONT)); }

int32_t labelWidth(WindowHandle window, int32_t index) {
    return textWidth(fontOf(window), textOf(window, index, 0)) + kLabelPadding;
}

// An icon's label breaks at its line breaks and between words to the cell's
// width, on at most two lines (the second ends in "..." when more is left):
// its width and height.
Point iconLabelSize(WindowHandle window, int32_t index, int32_t cellWidth) {
    // Measured at the cell's width less the padding, so that the padding added back to the result
    // cannot make the label wider than the cell.
    const Size block = textBlock(fontOf(window), textOf(window, index, 0), cellWidth - kLabelPadding,
                                 DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    const int32_t lineHeight = std::max(1, textBlock(fontOf(window), u"X", 0, DT_SINGLELINE).cy);
    // The number of lines comes from the measured height. With a line height of 13 and a block 39
    // high, 39 / 13 gives 3, which is held to 2, so the label is 2 * 13 + 2 = 28 high. An empty
    // text still counts as one line.
    const int32_t lines = std::clamp(block.cy / lineHeight, 1, 2);
    return {std::min(block.cx, cellWidth - kLabelPadding) + kLabelPadding, lines * lineHeight + 2};
}

int32_t headerHeight(WindowHandle window) {
    // Zero outside the report view and with LVS_NOCOLUMNHEADER, so row positions can add this
    // height without asking about the view.
    return viewOf(window) == LVS_REPORT && (styleOf(window) & LVS_NOCOLUMNHEADER) == 0 ? kListHeaderHeight
                                                                                       : 0;
}

int32_t columnsWidth(const ListState& s) {
    int32_t width = 0;
    for (const Column& c : s.columns) {
        width += c.width;
    }
    return width;
}

// Report and list rows scroll by rows down and by pixels across (a report's
// columns); the bars show where they do not fit.
ScrollBars barsOf(WindowHandle window, const ListState& s) {
    // Icon views get no bars from here; their scroll position changes through scrollBy and
    // ensureVisible.
    if (!rowsView(window)) {
        return unscrolled(clientOf(window));
    }
    const int32_t header = headerHeight(window);
    const auto rows = static_cast<int32_t>(s.items.size());
    // The header counts as part of the content's height, since rows start below it. The list view
    // has no columns to scroll across, so its content width is zero.
    const Size content{viewOf(window) == LVS_REPORT ? columnsWidth(s) : 0, header + rows * kListRowHeight};
    const bool scrolls = (styleOf(window) & LVS_NOSCROLL) == 0;
    ScrollBars bars = placeScrollBars(clientOf(window), content, scrolls, scrolls);
    bars.verticalFrom = header;
    // The vertical bar counts in rows: all the items, the whole rows that fit below the header,
    // and the top row. A row cut off at the bottom is not in the page, and a window too low for
    // its header gives a page of 0, which callers raise to 1 where they need it.
    bars.down = {rows, std::max(0, (bars.view.height() - header) / kListRowHeight), s.topIndex};
    // The horizontal bar counts in pixels, unlike the vertical one.
    bars.across = {content.cx, bars.view.width(), s.origin.x};
    return bars;
}

// The client area as placeScrollBars leaves it for the rows, so a point on a bar is outside it and
// hits no item.
Rect viewOfList(WindowHandle window) { return barsOf(window, stateOf(window)).view; }

int32_t rowsPerPage(WindowHandle window) { return barsOf(window, stateOf(window)).down.page; }

// Icon views: the grid of cells.
Point cellSize() { return {getSystemMetrics(SM_CXICONSPACING), getSystemMetrics(SM_CYICONSPACING)}; }

// The cell's top left corner in client coordinates, with the scroll position already taken off.
// Cells fill row by row, or column by column with LVS_ALIGNLEFT. With four cells to a line, index
// 6 falls in column 2 of row 1, or with LVS_ALIGNLEFT in column 1 of row 2.
Point cellOrigin(WindowHandle window, const ListState& s, int32_t index) {
    const Rect client = clientOf(window);
    const Point cell = cellSize();
    int32_t column = 0;
    int32_t row = 0;
    if ((styleOf(window) & LVS_ALIGNLEFT) != 0) {
        // At least one cell to a line, even in a window smaller than a cell; a zero here would be
        // divided by just below.
        const int32_t perColumn = std::max(1, client.height() / cell.y);
        column = index / perColumn;
        row = index % perColumn;
    } else {
        const int32_t perRow = std::max(1, client.width() / cell.x);
        column = index % perRow;
        row = index / perRow;
    }
    return {column * cell.x - s.origin.x, row * cell.y - s.origin.y};
}

// An item's part: LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL or LVIR_SELECTBOUNDS.
Rect partOf(WindowHandle window, ListState& s, int32_t index, int32_t part) {
    int32_t width = 0;
    int32_t height = 0;
    if (rowsView(window)) {
        // Rows above the top one get positions above the header and rows past the page get
        // positions below the window; the rectangle is computed for them all the same.
        const int32_t top = headerHeight(window) + (index - s.topIndex) * kListRowHeight;
        const int32_t left = -s.origin.x;
        // Without columns, as in the list view, a row is as wide as its label; with columns the
        // label ends at the first column's edge and the bounds run across them all.
        const int32_t firstRight =
            left + (s.columns.empty() ? labelWidth(window, index) : s.columns.front().width);
        const int32_t right = s.columns.empty() ? firstRight : left + columnsWidth(s);
        // With no small image list the icon has no width, so the label starts at the row's left
        // edge and a point there counts as on the label.
        const int32_t iconWidth = imageListGetIconSize(s.images[LVSIL_SMALL], width, height) ? width : 0;
        const Rect icon{left, top, left + iconWidth, top + kListRowHeight};
        // A first column narrower than the icon would put the label's right edge left of its
        // start; std::max makes the label empty instead.
        const Rect label{icon.right, top, std::max(icon.right, firstRight), top + kListRowHeight};
        switch (part) {
            case LVIR_ICON:
                return icon;
            case LVIR_LABEL:
                return label;
            case LVIR_SELECTBOUNDS:
                return {icon.left, top, label.right, top + kListRowHeight};
            default:
                return {left, top, right, top + kListRowHeight};
        }
    }
    const Point cell = cellSize();
    const Point at = cellOrigin(window, s, index);
    const bool small = viewOf(window) == LVS_SMALLICON;
    const int32_t iconSize = imageListGetIconSize(s.images[small ? LVSIL_SMALL : LVSIL_NORMAL], width, height)
                                 ? width
                                 : getSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
    // Centred across the cell. For a cell 75 wide and an icon of 32 the edges are (75 - 32) / 2 =
    // 21 and (75 + 32) / 2 = 53, so both divisions round alike and the width stays 32.
    const Rect icon{at.x + (cell.x - iconSize) / 2, at.y + 2, at.x + (cell.x + iconSize) / 2,
                    at.y + 2 + iconSize};
    const Point size = iconLabelSize(window, index, cell.x);
    const int32_t text = std::min(size.x, cell.x);
    const Rect label{at.x + (cell.x - text) / 2, icon.bottom + 2, at.x + (cell.x + text) / 2,
                     icon.bottom + 2 + size.y};
    switch (part) {
        case LVIR_ICON:
            return icon;
        case LVIR_LABEL:
            return label;
        case LVIR_SELECTBOUNDS:
            // Covers the icon and the label together, whichever is wider, but not the empty rest
            // of the cell that LVIR_BOUNDS includes.
            return {std::min(icon.left, label.left), icon.top, std::max(icon.right, label.right),
                    label.bottom};
        default:
            return {at.x, at.y, at.x + cell.x, at.y + cell.y};
    }
}

// The column under an x position of a report row, or -1.
int32_t columnAt(const ListState& s, int32_t x) {
    // Starts left of the window by the horizontal scroll position. With widths 100 and 50 and a
    // scroll of 20, the columns cover -20 to 79 and 80 to 129, so x = 80 is in column 1. The right
    // edge is left out, so neighbours do not overlap and a column of width 0 is not hit.
    int32_t left = -s.origin.x;
    for (size_t c = 0; c < s.columns.size(); ++c) {
        if (x >= left && x < left + s.columns[c].width) {
            return static_cast<int32_t>(c);
        }
        left += s.columns[c].width;
    }
    return -1;
}

// Fills in flags, item and subItem and returns the item or -1; the point itself is only read.
// Every answer is reset first, so a caller may use the same structure again.
int32_t hitTest(WindowHandle window, ListHitTest& test) {
    ListState& s = stateOf(window);
    const Rect client = viewOfList(window);
    const Point p = test.point;
    test.flags = 0;
    test.item = -1;
    test.subItem = 0;
    if (p.y < client.top) {
        test.flags |= LVHT_ABOVE;
    } else if (p.y >= client.bottom) {
        test.flags |= LVHT_BELOW;
    }
    if (p.x < client.left) {
        test.flags |= LVHT_TOLEFT;
    } else if (p.x >= client.right) {
        test.flags |= LVHT_TORIGHT;
    }
    // A point outside the view keeps its direction flags, which may be two at once, such as above
    // and to the left, and no item is looked for.
    if (test.flags != 0) {
        return -1;
    }
    if (rowsView(window)) {
        const int32_t y = p.y - headerHeight(window);
        // Rows have one height, so the index is a division and not a search. With top row 10 and a
        // point two and a half rows below the header, it is 10 + 2 = 12. A point on the header
        // gives -1, and one below the last row an index that valid refuses.
        const int32_t index = y >= 0 ? s.topIndex + y / kListRowHeight : -1;
        if (valid(s, index)) {
            const Rect bounds = partOf(window, s, index, LVIR_BOUNDS);
            if (p.x >= bounds.left && p.x < bounds.right) {
                test.item = index;
                test.flags =
                    partOf(window, s, index, LVIR_ICON).contains(p) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
                // The column's position, counted from 0. Without columns columnAt answers -1,
                // which becomes sub-item 0, the item itself.
                test.subItem = std::max(0, columnAt(s, p.x));
                return index;
            }
        }
        test.flags = LVHT_NOWHERE;
        return -1;
    }
    // Icon views test the items in index order, so the lowest index wins where labels or icons
    // overlap. Only the icon and the label count; the empty part of a cell is LVHT_NOWHERE.
    for (size_t i = 0; i < s.items.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        if (partOf(window, s, index, LVIR_ICON).contains(p)) {
            test.flags = LVHT_ONITEMICON;
        } else if (partOf(window, s, index, LVIR_LABEL).contains(p)) {
            test.flags = LVHT_ONITEMLABEL;
        } else {
            continue;
        }
        test.item = index;
        return index;
    }
    test.flags = LVHT_NOWHERE;
    return -1;
}

// Changes one item's state bits under `mask`, asking and telling the parent;
// false when the parent refused or nothing changed.
bool changeState(WindowHandle window, int32_t index, uint32_t state, uint32_t mask) {
    ListState& s = stateOf(window);
    if (!valid(s, index)) {
        return false;
    }
    const uint32_t old = s.items[static_cast<size_t>(index)].state;
    // Bits outside the mask keep their old value. With old = 1, state = 2 and mask = 3 the result
    // is 2; with mask = 2 it is 3, since bit 1 is not touched.
    const uint32_t wanted = (old & ~mask) | (state & mask);
    // No change means no notification, so callers may pass over every item and the parent hears
    // only of those that really change.
    if (wanted == old) {
        return false;
    }
    NotifyListView notify;
    notify.item = index;
    notify.newState = wanted;
    notify.oldState = old;
    notify.changed = LVIF_STATE;
    notify.param = s.items[static_cast<size_t>(index)].param;
    // The parent is asked before anything is written. A non-zero answer refuses the change, and
    // the window may be gone by the time the call returns.
    if (notifyParent(window, LVN_ITEMCHANGING, notify.header) != 0 || !isWindow(window)) {
        return false;
    }
    // The state is fetched and the index tested again, as the parent may have deleted items while
    // it was asked.
    ListState& after = stateOf(window);
    if (!valid(after, index)) {
        return false;
    }
    after.items[static_cast<size_t>(index)].state = wanted;
    NotifyListView told;
    told.item = index;
    told.newState = wanted;
    told.oldState = old;
    told.changed = LVIF_STATE;
    told.param = after.items[static_cast<size_t>(index)].param;
    // Sent after the write, so a handler that reads the item back sees the new state. True is
    // returned even if the handler destroyed the window, so callers test isWindow before they go
    // on.
    notifyParent(window, LVN_ITEMCHANGED, told.header);
    return true;
}

// Sets state on one item (or every item for -1), keeping one focused item
// and, with LVS_SINGLESEL, one selected item.
bool setState(WindowHandle window, intptr_t index, uint32_t state, uint32_t mask) {
    // Clears the other items first and sets the wanted one last, so that as long as the parent
    // lets the old state go, it does not see two focused items, or two selected ones with
    // LVS_SINGLESEL.
    ListState& s = stateOf(window);
    if (index != -1 && !valid(s, index)) {
        return false;
    }
    const bool single = (styleOf(window) & LVS_SINGLESEL) != 0;
    const bool gainsFocus = (mask & state & LVIS_FOCUSED) != 0;
    const bool gainsSelection = (mask & state & LVIS_SELECTED) != 0;
    if (index == -1) {
        // The size is read again on each turn because the notifications can shorten the list. Only
        // bits being gained are dropped from the mask: state 0 with mask LVIS_SELECTED still
        // deselects every item, which buttonDown uses for a click on empty space.
        for (size_t i = 0; i < stateOf(window).items.size() && isWindow(window); ++i) {
            uint32_t m = mask;
            if (gainsFocus) {
                m &= ~LVIS_FOCUSED;  // only one item can hold the focus
            }
            if (single && gainsSelection) {
                m &= ~LVIS_SELECTED;
            }
            changeState(window, static_cast<int32_t>(i), state, m);
        }
        return true;
    }
    if (gainsFocus || (single && gainsSelection)) {
        for (size_t i = 0; i < stateOf(window).items.size() && isWindow(window); ++i) {
            if (static_cast<intptr_t>(i) == index) {
                continue;
            }
            uint32_t clear = 0;
            // Only bits the other item really holds are cleared, and selection only in a
            // single-selection list, so moving the focus in a multiple-selection list leaves the
            // selected items alone.
            const uint32_t current = stateOf(window).items[i].state;
            if (gainsFocus && (current & LVIS_FOCUSED) != 0) {
                clear |= LVIS_FOCUSED;
            }
            if (single && gainsSelection && (current & LVIS_SELECTED) != 0) {
                clear |= LVIS_SELECTED;
            }
            if (clear != 0) {
                changeState(window, static_cast<int32_t>(i), 0, clear);
            }
        }
    }
    if (!isWindow(window)) {
        return false;
    }
    if (changeState(window, static_cast<int32_t>(index), state, mask)) {
        return true;
    }
    // Unchanged: true when the item already had the state, false when the parent refused.
    const ListState& after = stateOf(window);
    return isWindow(window) && valid(after, index) &&
           (after.items[static_cast<size_t>(index)].state & mask) == (state & mask);
}

// Returns the index the item got, which in a sorted list can differ from the one asked for. Only
// whole items are inserted, so a sub-item other than 0 is refused; sub-item texts are added later
// with setCellText.
int32_t insertItem(WindowHandle window, const ListItem& item) {
    ListState& s = stateOf(window);
    if (item.subItem != 0) {
        return -1;
    }
    Entry entry;
    // Fields whose mask bit is missing are ignored and keep the entry's defaults: empty text,
    // image 0, param 0.
    if ((item.mask & LVIF_TEXT) != 0) {
        entry.cells[0].callback = item.text == LPSTR_TEXTCALLBACKW;
        if (item.text != nullptr && !entry.cells[0].callback) {
            entry.cells[0].text = item.text;
        }
    }
    if ((item.mask & LVIF_IMAGE) != 0) {
        entry.image = item.image;
    }
    if ((item.mask & LVIF_PARAM) != 0) {
        entry.param = item.param;
    }
    const uint32_t stateWanted = (item.mask & LVIF_STATE) != 0 ? item.state & item.stateMask : 0;
    // An index below 0 inserts at the front and one past the end appends, so a caller can pass a
    // very large index to add at the end.
    auto index = static_cast<size_t>(std::clamp<int32_t>(item.item, 0, static_cast<int32_t>(s.items.size())));
    const uint32_t style = styleOf(window);
    if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0 && !entry.cells[0].callback) {
        const bool ascending = (style & LVS_SORTASCENDING) != 0;
        index = 0;
        // Looks for the first item that has to come after the new one. Ascending, "b" put into
        // "a", "c" stops at "c" and gets index 1. Equal texts do not stop the search, so a new
        // item goes after its equals. The comparison is by character code, so capitals sort before
        // small letters. A new item with callback text skips this and keeps its clamped index.
        while (index < s.items.size()) {
            const std::u16string& other = s.items[index].cells[0].text;
            if (ascending ? entry.cells[0].text < other : other < entry.cells[0].text) {
                break;
            }
            ++index;
        }
    }
    s.items.insert(s.items.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
    const auto at = static_cast<int32_t>(index);
    // Marks at or after the new item move on by one to stay with their item: with a mark at 3,
    // inserting at 3 makes it 4. A mark of -1 is below every index and stays.
    for (int32_t* mark : {&s.selectionMark, &s.hotItem, &s.pressItem}) {
        if (*mark >= at) {
            ++*mark;
        }
    }
    NotifyListView notify;
    notify.item = at;
    notifyParent(window, LVN_INSERTITEM, notify.header);
    // The state is set after the insertion is announced and by way of setState, so the usual state
    // notifications go out and the rules for one focus and one selection hold for new items too.
    if (stateWanted != 0 && isWindow(window)) {
        setState(window, at, stateWanted, item.stateMask);
    }
    return at;
}

bool deleteItem(WindowHandle window, int32_t index, bool announce) {
    ListState& s = stateOf(window);
    if (!valid(s, index)) {
        return false;
    }
    // The parent is told while the item still exists, so it can read the item or free what its
    // param stands for. `announce` is false only when the parent has asked deleteAll to leave
    // these notifications out.
    if (announce) {
        NotifyListView notify;
        notify.item = index;
        notify.param = s.items[static_cast<size_t>(index)].param;
        notifyParent(window, LVN_DELETEITEM, notify.header);
        if (!isWindow(window)) {
            return false;
        }
    }
    ListState& after = stateOf(window);
    if (!valid(after, index)) {
        return false;
    }
    after.items.erase(after.items.begin() + index);
    // A mark on the deleted item is dropped to -1, and one after it moves down: deleting item 3
    // turns a mark of 5 into 4.
    for (int32_t* mark : {&after.selectionMark, &after.hotItem, &after.pressItem}) {
        if (*mark == index) {
            *mark = -1;
        } else if (*mark > index) {
            --*mark;
        }
    }
    // Keeps the top row on an existing item when the tail of the list goes away, or at 0 when the
    // list is empty.
    after.topIndex = std::clamp(after.topIndex, 0, std::max(0, static_cast<int32_t>(after.items.size()) - 1));
    return true;
}

bool deleteAll(WindowHandle window) {
    NotifyListView notify;
    notify.item = -1;
    // A non-zero answer spares the parent one LVN_DELETEITEM per item.
    const bool announce = notifyParent(window, LVN_DELETEALLITEMS, notify.header) == 0;
    // Deletes from the end, so no later entries have to move and the remaining indices stay as
    // they are. The size is read on every turn because a handler may delete items itself.
    while (isWindow(window) && !stateOf(window).items.empty()) {
        deleteItem(window, static_cast<int32_t>(stateOf(window).items.size()) - 1, announce);
    }
    if (isWindow(window)) {
        ListState& s = stateOf(window);
        s.topIndex = 0;
        s.origin = {};
    }
    return true;
}

bool setCellText(WindowHandle window, int32_t index, int32_t subItem, const char16_t* text) {
    ListState& s = stateOf(window);
    if (!valid(s, index) || subItem < 0) {
        return false;
    }
    Entry& entry = s.items[static_cast<size_t>(index)];
    // Cells are added when first written. Setting sub-item 3 of an item with one cell makes four;
    // 1 and 2 stay empty and read as empty text.
    if (static_cast<size_t>(subItem) >= entry.cells.size()) {
        entry.cells.resize(static_cast<size_t>(subItem) + 1);
    }
    Cell& cell = entry.cells[static_cast<size_t>(subItem)];
    cell.callback = text == LPSTR_TEXTCALLBACKW;
    // A null pointer empties the cell. The callback marker is never read as a string; it only sets
    // the flag above.
    cell.text = text != nullptr && !cell.callback ? std::u16string(text) : std::u16string();
    return true;
}

LResult copyText(const std::u16string& text, ListItem& item) {
    if (item.text == nullptr || item.textMax <= 0) {
        return 0;
    }
    // Leaves room for the terminator: with textMax 5, "abcdefg" gives "abcd" and a zero in the
    // fifth place. The result is the count copied, here 4, and not the length of the full text.
    const size_t count = std::min(text.size(), static_cast<size_t>(item.textMax - 1));
    text.copy(item.text, count);
    item.text[count] = 0;
    return static_cast<LResult>(count);
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char16_t c) {
            // Folds only A to Z; other letters must match exactly, whatever their case.
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

int32_t findItem(WindowHandle window, intptr_t start, const ListFindInfo& info) {
    const auto count = static_cast<intptr_t>(stateOf(window).items.size());
    const std::u16string_view wanted =
        info.text != nullptr ? std::u16string_view(info.text) : std::u16string_view();
    // The search starts after `start`. With 5 items and start 3 it looks at item 4 alone; with
    // LVFI_WRAP it makes 5 steps, 4, 0, 1, 2, 3, so the starting item comes last. A start past the
    // end without LVFI_WRAP gives a negative number of steps and finds nothing.
    const intptr_t first = start < 0 ? 0 : start + 1;
    const intptr_t steps = (info.flags & LVFI_WRAP) != 0 ? count : count - first;
    for (intptr_t step = 0; step < steps; ++step) {
        const intptr_t index = (first + step) % std::max<intptr_t>(count, 1);
        // Tested on each step because reading a callback text notifies the parent, which can
        // shorten the list or destroy the window.
        if (!isWindow(window) || !valid(stateOf(window), index)) {
            return -1;
        }
        bool match = false;
        // A search by param takes precedence over one by text. With none of these flags nothing
        // matches.
        if ((info.flags & LVFI_PARAM) != 0) {
            match = stateOf(window).items[static_cast<size_t>(index)].param == info.param;
        } else if ((info.flags & (LVFI_STRING | LVFI_PARTIAL)) != 0) {
            const std::u16string text = textOf(window, static_cast<int32_t>(index), 0);
            // A partial match compares the start of the item's text. An empty wanted text
            // therefore matches the first item looked at.
            match = (info.flags & LVFI_PARTIAL) != 0
                        ? text.size() >= wanted.size() &&
                              equalNoCase(std::u16string_view(text).substr(0, wanted.size()), wanted)
                        : equalNoCase(text, wanted);
        }
        if (match) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

int32_t nextItem(WindowHandle window, intptr_t start, uint32_t flags) {
    ListState& s = stateOf(window);
    // An item must have all the asked states at once. With no state flag `wanted` is 0 and every
    // item matches, so the call simply steps to the neighbour.
    const uint32_t wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    const bool backwards = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) != 0;
    const auto count = static_cast<intptr_t>(s.items.size());
    // A start of -1 begins at item 0, or at the last item when going backwards. Otherwise the
    // start itself is left out: backwards from 3, the first item tested is 2. Direction is by
    // index in all views, not by place on the screen.
    for (intptr_t i = start < 0 ? (backwards ? count - 1 : 0) : start + (backwards ? -1 : 1);
         i >= 0 && i < count; i += backwards ? -1 : 1) {
        if ((s.items[static_cast<size_t>(i)].state & wanted) == wanted) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool ensureVisible(WindowHandle window, intptr_t index, bool partialOk) {
    ListState& s = stateOf(window);
    if (!valid(s, index)) {
        return false;
    }
    if (rowsView(window)) {
        // At least one row, so in a window too low for a whole row the wanted row still becomes
        // the top one.
        const int32_t page = std::max(1, rowsPerPage(window));
        const auto row = static_cast<int32_t>(index);
        // Scrolls no further than needed. With top row 5 and a page of 10, row 20 makes the top 20
        // - 10 + 1 = 11, so it is the last whole row shown; row 3 makes the top 3. `partialOk`
        // plays no part for rows.
        if (row < s.topIndex) {
            s.topIndex = row;
        } else if (row >= s.topIndex + page) {
            s.topIndex = row - page + 1;
        }
        return true;
    }
    const Rect client = clientOf(window);
    const Rect bounds = partOf(window, s, static_cast<int32_t>(index), LVIR_BOUNDS);
    const bool shown = partialOk ? bounds.right > 0 && bounds.left < client.right && bounds.bottom > 0 &&
                                       bounds.top < client.bottom
                                 : bounds.left >= 0 && bounds.right <= client.right && bounds.top >= 0 &&
                                       bounds.bottom <= client.bottom;
    if (!shown) {
        // The bounds already have the scroll position taken off, so what sticks out is the
        // distance to scroll. A cell from 280 to 355 in a client 300 wide moves the origin by 55.
        // For a cell that sticks out on both sides, the left and top edges win.
        if (bounds.left < 0 || bounds.right > client.right) {
            s.origin.x += bounds.left < 0 ? bounds.left : bounds.right - client.right;
        }
        if (bounds.top < 0 || bounds.bottom > client.bottom) {
            s.origin.y += bounds.top < 0 ? bounds.top : bounds.bottom - client.bottom;
        }
        s.origin.x = std::max(0, s.origin.x);
        s.origin.y = std::max(0, s.origin.y);
    }
    return true;
}

void scrollBy(WindowHandle window, int32_t dx, int32_t dy) {
    ListState& s = stateOf(window);
    if (rowsView(window)) {
        const int32_t most = std::max(0, static_cast<int32_t>(s.items.size()) - rowsPerPage(window));
        // `dy` is in pixels but rows move whole: the division drops the rest, so a distance under
        // one row does not scroll. The wheel passes lines * kListRowHeight, which divides back to
        // exactly the number of lines.
        s.topIndex = std::clamp(s.topIndex + dy / kListRowHeight, 0, most);
        s.origin.x = std::clamp(s.origin.x + dx, 0, barsOf(window, s).across.most());
        return;
    }
    s.origin.x = std::max(0, s.origin.x + dx);
    s.origin.y = std::max(0, s.origin.y + dy);
}

// Moves the selection to an item as a person does: alone, or with Ctrl
// toggled, or with Shift the range from the selection mark.
void choose(WindowHandle window, int32_t index, bool shift, bool control) {
    // `index` must be a valid item, as the Ctrl branch reads its entry without a test. In a
    // single-selection list Shift and Ctrl are ignored and the last branch runs.
    const bool single = (styleOf(window) & LVS_SINGLESEL) != 0;
    if (!single && shift) {
        // The mark is left where it is, so repeated Shift choices keep the same fixed end. With
        // the mark at 2, choosing 5 selects 2 to 5, and then choosing 1 selects 1 to 2 and
        // deselects the rest. Without a valid mark the range is the item alone.
        const int32_t mark =
            valid(stateOf(window), stateOf(window).selectionMark) ? stateOf(window).selectionMark : index;
        const int32_t low = std::min(mark, index);
        const int32_t high = std::max(mark, index);
        for (int32_t i = 0; isWindow(window) && i < static_cast<int32_t>(stateOf(window).items.size()); ++i) {
            changeState(window, i, i >= low && i <= high ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
        setState(window, index, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (!single && control) {
        const bool selected = (stateOf(window).items[static_cast<size_t>(index)].state & LVIS_SELECTED) != 0;
        setState(window, index, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        stateOf(window).selectionMark = index;
    } else {
        // The others are deselected before the chosen item is selected. The item itself is
        // skipped, so choosing one that is already selected sends no notification that it lost its
        // selection.
        for (int32_t i = 0; isWindow(window) && i < static_cast<int32_t>(stateOf(window).items.size()); ++i) {
            if (i != index) {
                changeState(window, i, 0, LVIS_SELECTED);
            }
        }
        setState(window, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if (isWindow(window)) {
            stateOf(window).selectionMark = index;
        }
    }
    if (isWindow(window)) {
        ensureVisible(window, index, false);
    }
}

void keyDown(WindowHandle window, WParam key) {
    NotifyListKeyDown notify;
    notify.key = static_cast<uint16_t>(key);
    // The parent hears of each key first, even with an empty list, and may destroy the window or
    // change the items, so the count and the focus are read afterwards.
    notifyParent(window, LVN_KEYDOWN, notify.header);
    if (!isWindow(window)) {
        return;
    }
    ListState& s = stateOf(window);
    const auto count = static_cast<int32_t>(s.items.size());
    if (count == 0) {
        return;
    }
    const int32_t focused = nextItem(window, -1, LVNI_FOCUSED);
    // With no focused item the keys count from item 0, so a first Down goes to item 1.
    const int32_t current = focused >= 0 ? focused : 0;
    const bool control = isKeyDown(VK_CONTROL);
    const bool shift = isKeyDown(VK_SHIFT);
    // Steps of the arrows: rows move by one; an icon grid by a row or column.
    int32_t vertical = 1;
    int32_t horizontal = 0;
    if (!rowsView(window)) {
        const Rect client = clientOf(window);
        const Point cell = cellSize();
        // The same line lengths as in cellOrigin; the two have to agree for an arrow to land on
        // the neighbouring cell. With four cells to a row, Down from 1 goes to 5, while with
        // LVS_ALIGNLEFT it goes to 2.
        if ((styleOf(window) & LVS_ALIGNLEFT) != 0) {
            horizontal = std::max(1, client.height() / cell.y);
        } else {
            vertical = std::max(1, client.width() / cell.x);
            horizontal = 1;
        }
    }
    // A page is one row less than what fits, so one row stays in sight: with 10 rows shown, Page
    // Down from 0 goes to 9. In icon views a page key moves as far as an arrow up or down.
    const int32_t page = rowsView(window) ? std::max(1, rowsPerPage(window) - 1) : vertical;
    int32_t target = -1;
    switch (key) {
        case VK_UP:
            target = current - vertical;
            break;
        case VK_DOWN:
            target = current + vertical;
            break;
        case VK_LEFT:
        case VK_RIGHT:
            // Rows have no neighbour to the side, so these keys scroll the columns and leave focus
            // and selection alone.
            if (horizontal == 0) {
                scrollBy(window, key == VK_LEFT ? -kHorizontalLine : kHorizontalLine, 0);
                return;
            }
            target = current + (key == VK_LEFT ? -horizontal : horizontal);
            break;
        case VK_HOME:
            target = 0;
            break;
        case VK_END:
            target = count - 1;
            break;
        case VK_PRIOR:
            target = std::max(0, current - page);
            break;
        case VK_NEXT:
            target = std::min(count - 1, current + page);
            break;
        case VK_SPACE:
            // Ctrl with Space toggles the focused item; Space alone selects it and, in a
            // multiple-selection list, leaves the others selected. Without a focused item neither
            // does anything.
            if (control && focused >= 0) {
                choose(window, focused, false, true);
            } else if (focused >= 0) {
                setState(window, focused, LVIS_SELECTED, LVIS_SELECTED);
            }
            return;
        default:
            return;
    }
    // An arrow that would leave the list does nothing. The page keys were held to the ends above
    // and do not stop here.
    if (target < 0 || target >= count) {
        return;
    }
    if (control && !shift) {
        setState(window, target, LVIS_FOCUSED, LVIS_FOCUSED);  // the focus moves, the selection stays
        ensureVisible(window, target, false);
        return;
    }
    choose(window, target, shift, false);
}

// `item` is given by the caller, for a release the item pressed earlier, while the sub-item is
// worked out from the point passed in. With no valid item the param keeps its default. The
// parent's answer is returned, as the right button needs it.
LResult clickNotify(WindowHandle window, uint32_t code, int32_t item, Point point, WParam keys) {
    NotifyItemActivate notify;
    notify.item = item;
    notify.action = point;
    notify.keyFlags = static_cast<uint32_t>(keys);
    ListHitTest test{point};
    hitTest(window, test);
    notify.subItem = test.subItem;
    if (valid(stateOf(window), item)) {
        notify.param = stateOf(window).items[static_cast<size_t>(item)].param;
    }
    return notifyParent(window, code, notify.header);
}

void buttonDown(WindowHandle window, Point point, WParam keys, bool left) {
    // Focus is taken before the hit test because it sends messages to the windows concerned, whose
    // handlers can change the list or destroy the window.
    if (getFocus() != window) {
        setFocus(window);
        if (!isWindow(window)) {
            return;
        }
    }
    ListHitTest test{point};
    const int32_t item = hitTest(window, test);
    ListState& s = stateOf(window);
    // Kept for the button's release, which reports a click only when the same button went down
    // here before.
    s.pressed = left;
    s.rightPressed = !left;
    s.pressItem = item;
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool control = (keys & MK_CONTROL) != 0;
    if (item < 0) {
        // A press on empty space clears the selection, unless Shift or Ctrl is held, when a
        // selection being built up is left as it is.
        if (!shift && !control) {
            setState(window, -1, 0, LVIS_SELECTED);
        }
        return;
    }
    if (!left) {
        // A right press on a selected item only moves the focus, so several selected items stay
        // selected for a context menu. On an unselected item it selects that one alone.
        if ((s.items[static_cast<size_t>(item)].state & LVIS_SELECTED) == 0) {
            choose(window, item, false, false);
        } else {
            setState(window, item, LVIS_FOCUSED, LVIS_FOCUSED);
        }
        return;
    }
    choose(window, item, shift, control);
}

void ensureHeader(WindowHandle window) {
    ListState& s = stateOf(window);
    if (s.header == nullptr || !isWindow(s.header)) {
        const Rect client = clientOf(window);
        s.header = nullptr;
        // Sized to the client width and the header height, which is 0 with LVS_NOCOLUMNHEADER, so
        // the header window then exists without taking up room. The state is looked up again
        // afterwards because creating a child window sends messages.
        const WindowHandle header = createWindow(0, WC_HEADER, u"", WS_CHILD | WS_VISIBLE, 0, 0,
                                                 client.width(), headerHeight(window), window, 0);
        stateOf(window).header = header;
    }
}

}  // namespace

ScrollBars listViewScrollBars(WindowHandle list) { return barsOf(list, stateOf(list)); }

LResult headerProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == HDM_GETITEMCOUNT) {
        const WindowHandle list = getParent(window);
        // The header keeps no count of its own and answers from the list's columns, so the two
        // cannot differ. The class is tested first because stateOf is meant for list windows only;
        // under another parent the count is 0.
        return list != nullptr && getClassName(list) == WC_LISTVIEW
                   ? static_cast<LResult>(stateOf(list).columns.size())
                   : 0;
    }
    return defWindowProcedure(window, message, wParam, lParam);
}

LResult listViewProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            // A wParam of 0 means all the styles are set from lParam. With old styles 0x21, mask
            // 0x20 and value 0, only that bit goes and 0x01 is left.
            const auto mask = wParam != 0 ? static_cast<uint32_t>(wParam) : 0xFFFFFFFFu;
            ListState& s = stateOf(window);
            const uint32_t old = s.extendedStyle;
            s.extendedStyle = (old & ~mask) | (static_cast<uint32_t>(lParam) & mask);
            if (s.extendedStyle != old) {
                invalidateRect(window, nullptr, true);
            }
            return static_cast<LResult>(old);
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return static_cast<LResult>(stateOf(window).extendedStyle);
        case WM_DESTROY:
            // The items go while the state still exists and the parent can still be told about
            // each; the state itself is dropped at WM_NCDESTROY, the later of the two messages.
            deleteAll(window);
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_NCDESTROY:
            dropControlState<ListState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_GETDLGCODE:
            // In a dialog this brings the arrow keys and characters to the list instead of letting
            // the dialog use them to move between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            NotifyHeader header;
            notifyParent(window, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, header);
            return 0;
        }
        case WM_KEYDOWN:
            keyDown(window, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            // The scroll bars get the press first. One they take does not reach buttonDown, so it
            // neither changes the selection nor starts a click.
            if (pressScrollBars(window, barsOf(window, stateOf(window)), lParamToPoint(lParam),
                                stateOf(window).drag)) {
                return 0;
            }
            buttonDown(window, lParamToPoint(lParam), wParam, true);
            return 0;
        case WM_RBUTTONDOWN:
            buttonDown(window, lParamToPoint(lParam), wParam, false);
            return 0;
        case WM_MOUSEMOVE:
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
            followScrollDrag(window, barsOf(window, stateOf(window)), message, lParamToPoint(lParam),
                             stateOf(window).drag);
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_MOUSEWHEEL: {
            const int32_t lines = wheelLines(wParam);
            scrollBy(window, 0, lines * kListRowHeight);
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            if (message == WM_LBUTTONUP && followScrollDrag(window, barsOf(window, stateOf(window)), message,
                                                            lParamToPoint(lParam), stateOf(window).drag)) {
                return 0;
            }
            ListState& s = stateOf(window);
            const bool left = message == WM_LBUTTONUP;
            const bool clicked = left ? s.pressed : s.rightPressed;
            // The item is copied and both flags are cleared before the parent is told, since its
            // handler may destroy the window or send further mouse messages.
            const int32_t item = s.pressItem;
            s.pressed = false;
            s.rightPressed = false;
            if (!clicked) {
                return 0;
            }
            const LResult handled =
                clickNotify(window, left ? NM_CLICK : NM_RCLICK, item, lParamToPoint(lParam), wParam);
            // A non-zero answer from the parent means the click is dealt with, and no context menu
            // message follows.
            if (!left && handled == 0 && isWindow(window)) {
                return defWindowProcedure(window, message, wParam, lParam);  // WM_CONTEXTMENU
            }
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            if (pressScrollBars(window, barsOf(window, stateOf(window)), lParamToPoint(lParam),
                                stateOf(window).drag)) {
                return 0;
            }
            ListHitTest test{lParamToPoint(lParam)};
            // The order in which the arguments are worked out does not matter here: hitTest writes
            // the other fields of `test` but not its point.
            clickNotify(window, NM_DBLCLK, hitTest(window, test), test.point, wParam);
            return 0;
        }
        case WM_VSCROLL:
        case WM_HSCROLL: {
            if (rowsView(window)) {
                ListState& s = stateOf(window);
                const ScrollBars bars = barsOf(window, s);
                if (message == WM_VSCROLL) {
                    // Vertical positions are rows, horizontal ones pixels, with kHorizontalLine as
                    // the step of a line.
                    s.topIndex = scrolledPosition(bars.down, wParam);
                } else {
                    s.origin.x = scrolledPosition(bars.across, wParam, kHorizontalLine);
                }
                return 0;
            }
            const uint16_t code = loWord(wParam);
            const int32_t line = kHorizontalLine;
            // An icon view pages by the full client size. Scroll codes other than the four below
            // leave the distance at 0, so nothing moves.
            const int32_t page = message == WM_VSCROLL ? clientOf(window).height() : clientOf(window).width();
            int32_t delta = 0;
            switch (code) {
                case 0:
                    delta = -line;
                    break;
                case 1:
                    delta = line;
                    break;
                case 2:
                    delta = -page;
                    break;
                case 3:
                    delta = page;
                    break;
                default:
                    break;
            }
            scrollBy(window, message == WM_HSCROLL ? delta : 0, message == WM_VSCROLL ? delta : 0);
            return 0;
        }
        case LVM_GETITEMCOUNT:
            return static_cast<LResult>(stateOf(window).items.size());
        case LVM_SETITEMCOUNT:
            // Only reserves memory; no items are made, and LVM_GETITEMCOUNT answers as before.
            stateOf(window).items.reserve(wParam);
            return 1;
        case LVM_INSERTITEMW: {
            const auto* item = reinterpret_cast<const ListItem*>(lParam);
            return item != nullptr ? insertItem(window, *item) : -1;
        }
        case LVM_DELETEITEM:
            return deleteItem(window, static_cast<int32_t>(wParam), true) ? 1 : 0;
        case LVM_DELETEALLITEMS:
            return deleteAll(window) ? 1 : 0;
        case LVM_GETITEMW: {
            auto* item = reinterpret_cast<ListItem*>(lParam);
            if (item == nullptr || !valid(stateOf(window), item->item)) {
                return 0;
            }
            // The text comes first because reading it can notify the parent. Only after the index
            // has been tested again is a reference to the entry taken for the other fields.
            if ((item->mask & LVIF_TEXT) != 0) {
                // The text is copied into the caller's buffer and cut to textMax. With no buffer
                // it is skipped, and the message still succeeds.
                copyText(textOf(window, item->item, item->subItem), *item);
            }
            if (!isWindow(window) || !valid(stateOf(window), item->item)) {
                return 0;
            }
            const Entry& entry = stateOf(window).items[static_cast<size_t>(item->item)];
            if ((item->mask & LVIF_IMAGE) != 0) {
                item->image = entry.image;
            }
            if ((item->mask & LVIF_PARAM) != 0) {
                item->param = entry.param;
            }
            if ((item->mask & LVIF_STATE) != 0) {
                item->state = entry.state & item->stateMask;
            }
            return 1;
        }
        case LVM_SETITEMW: {
            const auto* item = reinterpret_cast<const ListItem*>(lParam);
            if (item == nullptr || !valid(stateOf(window), item->item)) {
                return 0;
            }
            if ((item->mask & LVIF_TEXT) != 0) {
                setCellText(window, item->item, item->subItem, item->text);
            }
            Entry& entry = stateOf(window).items[static_cast<size_t>(item->item)];
            // Image, param and state belong to the item, so they are ignored for a sub-item, while
            // its text above is still set.
            if (item->subItem == 0) {
                if ((item->mask & LVIF_IMAGE) != 0) {
                    entry.image = item->image;
                }
                if ((item->mask & LVIF_PARAM) != 0) {
                    entry.param = item->param;
                }
                if ((item->mask & LVIF_STATE) != 0) {
                    // State comes last because setState notifies the parent, after which `entry`
                    // may no longer refer to anything.
                    setState(window, item->item, item->state, item->stateMask);
                }
            }
            return 1;
        }
        case LVM_SETITEMTEXTW: {
            // The item's index is taken from wParam and only the sub-item and text from the
            // structure; its mask and item fields are not looked at.
            const auto* item = reinterpret_cast<const ListItem*>(lParam);
            return item != nullptr &&
                           setCellText(window, static_cast<int32_t>(wParam), item->subItem, item->text)
                       ? 1
                       : 0;
        }
        case LVM_GETITEMTEXTW: {
            auto* item = reinterpret_cast<ListItem*>(lParam);
            return item != nullptr
                       ? copyText(textOf(window, static_cast<int32_t>(wParam), item->subItem), *item)
                       : 0;
        }
        case LVM_SETITEMSTATE: {
            const auto* item = reinterpret_cast<const ListItem*>(lParam);
            return item != nullptr &&
                           setState(window, static_cast<intptr_t>(wParam), item->state, item->stateMask)
                       ? 1
                       : 0;
        }
        case LVM_GETITEMSTATE: {
            const ListState& s = stateOf(window);
            return valid(s, static_cast<intptr_t>(wParam))
                       ? static_cast<LResult>(s.items[wParam].state & static_cast<uint32_t>(lParam))
                       : 0;
        }
        case LVM_GETNEXTITEM:
            // Only the low 16 bits of lParam hold flags.
            return nextItem(window, static_cast<intptr_t>(wParam), static_cast<uint32_t>(lParam) & 0xFFFF);
        case LVM_GETSELECTEDCOUNT: {
            const ListState& s = stateOf(window);
            return std::count_if(s.items.begin(), s.items.end(),
                                 [](const Entry& e) { return (e.state & LVIS_SELECTED) != 0; });
        }
        case LVM_FINDITEMW: {
            const auto* info = reinterpret_cast<const ListFindInfo*>(lParam);
            return info != nullptr ? findItem(window, static_cast<intptr_t>(wParam), *info) : -1;
        }
        case LVM_GETITEMRECT:
        case LVM_GETSUBITEMRECT: {
            auto* rect = reinterpret_cast<Rect*>(lParam);
            ListState& s = stateOf(window);
            if (rect == nullptr || !valid(s, static_cast<intptr_t>(wParam))) {
                return 0;
            }
            const auto index = static_cast<int32_t>(wParam);
            // The rectangle is input as well as output: `top` holds the sub-item and `left` the
            // part, so both must be read before it is overwritten. Sub-item 0 takes the path of a
            // whole item below.
            if (message == LVM_GETSUBITEMRECT && rect->top > 0) {
                // A column's cell of a report row.
                const auto column = static_cast<size_t>(rect->top);
                if (column >= s.columns.size()) {
                    return 0;
                }
                // Adds up the columns before this one. With widths 100, 50 and 80 and no
                // scrolling, column 2 runs from 150 to 230. Top and bottom come from the row, and
                // the part asked for makes no difference here.
                int32_t left = -s.origin.x;
                for (size_t c = 0; c < column; ++c) {
                    left += s.columns[c].width;
                }
                const Rect bounds = partOf(window, s, index, LVIR_BOUNDS);
                *rect = {left, bounds.top, left + s.columns[column].width, bounds.bottom};
                return 1;
            }
            const int32_t part = rect->left;
            // LVIR_* values are consecutive, so a range test is enough to refuse an unknown part.
            if (part < LVIR_BOUNDS || part > LVIR_SELECTBOUNDS) {
                return 0;
            }
            *rect = partOf(window, s, index, part);
            return 1;
        }
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST: {
            auto* test = reinterpret_cast<ListHitTest*>(lParam);
            return test != nullptr ? hitTest(window, *test) : -1;
        }
        case LVM_ENSUREVISIBLE:
            return ensureVisible(window, static_cast<intptr_t>(wParam), lParam != 0) ? 1 : 0;
        case LVM_SCROLL:
            // Both distances are signed; for rows the vertical one is still in pixels and scrollBy
            // turns it into whole rows.
            scrollBy(window, static_cast<int32_t>(static_cast<intptr_t>(wParam)),
                     static_cast<int32_t>(lParam));
            return 1;
        case LVM_REDRAWITEMS:
            return valid(stateOf(window), static_cast<intptr_t>(wParam)) || stateOf(window).items.empty() ? 1
                                                                                                          : 0;
        case LVM_GETTOPINDEX:
            return rowsView(window) ? stateOf(window).topIndex : 0;
        case LVM_GETCOUNTPERPAGE:
            // Icon views have no page of rows and answer with the number of all items.
            return rowsView(window) ? rowsPerPage(window)
                                    : static_cast<LResult>(stateOf(window).items.size());
        case LVM_INSERTCOLUMNW: {
            const auto* column = reinterpret_cast<const ListColumn*>(lParam);
            if (column == nullptr) {
                return -1;
            }
            ListState& s = stateOf(window);
            Column c;
            c.format = (column->mask & LVCF_FMT) != 0 ? column->format : LVCFMT_LEFT;
            c.width = (column->mask & LVCF_WIDTH) != 0 ? std::max(0, column->width) : 0;
            c.text = (column->mask & LVCF_TEXT) != 0 && column->text != nullptr ? column->text : u"";
            // An index past the end appends, and so does -1, which is a huge number once it is
            // unsigned. Without LVCF_SUBITEM the column takes this position as its sub-item.
            const size_t at = std::min<size_t>(wParam, s.columns.size());
            c.subItem = (column->mask & LVCF_SUBITEM) != 0 ? column->subItem : static_cast<int32_t>(at);
            s.columns.insert(s.columns.begin() + static_cast<std::ptrdiff_t>(at), std::move(c));
            if (viewOf(window) == LVS_REPORT) {
                ensureHeader(window);
            }
            return static_cast<LResult>(at);
        }
        case LVM_DELETECOLUMN: {
            ListState& s = stateOf(window);
            if (wParam >= s.columns.size()) {
                return 0;
            }
            s.columns.erase(s.columns.begin() + static_cast<std::ptrdiff_t>(wParam));
            return 1;
        }
        case LVM_GETCOLUMNW:
        case LVM_SETCOLUMNW: {
            auto* column = reinterpret_cast<ListColumn*>(lParam);
            ListState& s = stateOf(window);
            if (column == nullptr || wParam >= s.columns.size()) {
                return 0;
            }
            Column& c = s.columns[wParam];
            if (message == LVM_SETCOLUMNW) {
                if ((column->mask & LVCF_FMT) != 0) {
                    c.format = column->format;
                }
                if ((column->mask & LVCF_WIDTH) != 0) {
                    c.width = std::max(0, column->width);
                }
                if ((column->mask & LVCF_TEXT) != 0) {
                    c.text = column->text != nullptr ? column->text : u"";
                }
                if ((column->mask & LVCF_SUBITEM) != 0) {
                    c.subItem = column->subItem;
                }
                return 1;
            }
            // Format, width and sub-item are filled in whatever the mask says; only the text needs
            // its mask bit and a buffer, and is cut to fit as in copyText.
            column->format = c.format;
            column->width = c.width;
            column->subItem = c.subItem;
            if ((column->mask & LVCF_TEXT) != 0 && column->text != nullptr && column->textMax > 0) {
                const size_t count = std::min(c.text.size(), static_cast<size_t>(column->textMax - 1));
                c.text.copy(column->text, count);
                column->text[count] = 0;
            }
            return 1;
        }
        case LVM_GETCOLUMNWIDTH: {
            const ListState& s = stateOf(window);
            return wParam < s.columns.size() ? s.columns[wParam].width : 0;
        }
        case LVM_SETCOLUMNWIDTH: {
            if (wParam >= stateOf(window).columns.size()) {
                // A column that does not exist is refused here, before its header text is
                // measured.
                return 0;
            }
            auto width = static_cast<int32_t>(lParam);
            if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
                // As wide as the widest text of the column (and its header).
                const auto subItem = static_cast<int32_t>(wParam);
                int32_t longest = width == LVSCW_AUTOSIZE_USEHEADER
                                      ? textWidth(fontOf(window), stateOf(window).columns[wParam].text)
                                      : 0;
                for (int32_t i = 0;
                     isWindow(window) && i < static_cast<int32_t>(stateOf(window).items.size()); ++i) {
                    // Measuring a callback text notifies the parent, so the loop tests the window
                    // and the count on every turn, and the column is tested again before its width
                    // is written.
                    longest = std::max(longest, textWidth(fontOf(window), textOf(window, i, subItem)));
                }
                // If the widest text is 80 pixels, the column becomes 92 wide. An empty column
                // gets the padding alone.
                width = longest + kAutoSizePadding;
            }
            if (!isWindow(window) || wParam >= stateOf(window).columns.size()) {
                return 0;
            }
            // Negative widths other than the two automatic ones end as 0.
            stateOf(window).columns[wParam].width = std::max(0, width);
            return 1;
        }
        case LVM_GETHEADER:
            if (viewOf(window) == LVS_REPORT) {
                ensureHeader(window);
            }
            return reinterpret_cast<LResult>(stateOf(window).header);
        case LVM_SETIMAGELIST:
            return wParam <= LVSIL_STATE
                       ? reinterpret_cast<LResult>(std::exchange(stateOf(window).images[wParam],
                                                                 reinterpret_cast<ImageListHandle>(lParam)))
                       : 0;
        case LVM_GETIMAGELIST:
            return wParam <= LVSIL_STATE ? reinterpret_cast<LResult>(stateOf(window).images[wParam]) : 0;
        case LVM_SETSELECTIONMARK:
            return std::exchange(stateOf(window).selectionMark, static_cast<int32_t>(lParam));
        case LVM_GETSELECTIONMARK:
            return stateOf(window).selectionMark;
        case LVM_SETHOTITEM:
            return std::exchange(stateOf(window).hotItem,
                                 static_cast<int32_t>(static_cast<intptr_t>(wParam)));
        case LVM_GETHOTITEM:
            return stateOf(window).hotItem;
        case LVM_SORTITEMS: {
            const auto compare = reinterpret_cast<ListCompare>(lParam);
            if (compare == nullptr) {
                return 0;
            }
            ListState& s = stateOf(window);
            const auto sortParam = static_cast<LParam>(wParam);
            // The comparison gets the items' params and the caller's wParam, not indices or texts.
            // Items that compare equal keep their order. The entries are moved in place, so the
            // comparison must be consistent and must not change the list while it runs.
            std::stable_sort(s.items.begin(), s.items.end(), [&](const Entry& a, const Entry& b) {
                return compare(a.param, b.param, sortParam) < 0;
            });
            return 1;
        }
        case LVM_SETBKCOLOR:
            stateOf(window).backgroundColor = static_cast<uint32_t>(lParam);
            return 1;
        case LVM_GETBKCOLOR:
            return static_cast<LResult>(stateOf(window).backgroundColor);
        case LVM_SETTEXTCOLOR:
            stateOf(window).textColor = static_cast<uint32_t>(lParam);
            return 1;
        case LVM_GETTEXTCOLOR:
            return static_cast<LResult>(stateOf(window).textColor);
        case LVM_SETTEXTBKCOLOR:
            stateOf(window).textBackgroundColor = static_cast<uint32_t>(lParam);
            return 1;
        case LVM_GETTEXTBKCOLOR:
            return static_cast<LResult>(stateOf(window).textBackgroundColor);
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui::detail

namespace platform::ui {

int32_t insertListItem(WindowHandle list, int32_t index, std::u16string_view text, LParam param) {
    // The view need not end in a zero and the structure wants a writable pointer, so a terminated
    // copy is passed. It has to live only until sendMessage returns, because insertItem makes its
    // own copy of the text.
    std::u16string copy(text);
    ListItem item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.item = index;
    item.text = copy.data();
    item.param = param;
    return static_cast<int32_t>(sendMessage(list, LVM_INSERTITEMW, 0, reinterpret_cast<LParam>(&item)));
}

int32_t insertListColumn(WindowHandle list, int32_t index, std::u16string_view text, int32_t width,
                         int32_t format) {
    std::u16string copy(text);
    ListColumn column;
    // LVCF_SUBITEM is left out, so the column shows the sub-item with the same number as the
    // position it gets. An index of -1 appends.
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.format = format;
    column.width = width;
    column.text = copy.data();
    return static_cast<int32_t>(
        sendMessage(list, LVM_INSERTCOLUMNW, static_cast<WParam>(index), reinterpret_cast<LParam>(&column)));
}

bool setListItemText(WindowHandle list, int32_t index, int32_t subItem, std::u16string_view text) {
    std::u16string copy(text);
    ListItem item;
    item.subItem = subItem;
    // No mask is needed, as LVM_SETITEMTEXTW reads only the sub-item and the text.
    item.text = copy.data();
    return sendMessage(list, LVM_SETITEMTEXTW, static_cast<WParam>(index), reinterpret_cast<LParam>(&item)) !=
           0;
}

std::u16string getListItemText(WindowHandle list, int32_t index, int32_t subItem) {
    // Room for 1023 characters and the terminator; a longer text is cut.
    std::u16string text(1024, u'\0');
    ListItem item;
    item.subItem = subItem;
    item.text = text.data();
    item.textMax = static_cast<int32_t>(text.size());
    const LResult length =
        sendMessage(list, LVM_GETITEMTEXTW, static_cast<WParam>(index), reinterpret_cast<LParam>(&item));
    // The answer is the number of characters copied, so the unused rest of the buffer and the
    // terminator are cut off. A missing cell answers 0 and gives an empty string.
    text.resize(static_cast<size_t>(std::max<LResult>(0, length)));
    return text;
}

bool setListItemState(WindowHandle list, int32_t index, uint32_t state, uint32_t mask) {
    ListItem item;
    item.state = state;
    item.stateMask = mask;
    // The index keeps its sign on the way into wParam, so -1 changes every item.
    return sendMessage(list, LVM_SETITEMSTATE, static_cast<WParam>(static_cast<intptr_t>(index)),
                       reinterpret_cast<LParam>(&item)) != 0;
}

bool getListItemRect(WindowHandle list, int32_t index, int32_t part, Rect& rect) {
    // The part travels in `left`, where the message expects it. A separate buffer is used so that
    // the caller's rectangle stays untouched when the item or the part is refused.
    Rect buffer{part, 0, 0, 0};
    if (sendMessage(list, LVM_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&buffer)) ==
        0) {
        return false;
    }
    rect = buffer;
    return true;
}

}  // namespace platform::ui
