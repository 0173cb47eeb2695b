// The tab control's model: tabs, the selection and a fixed row layout.

#include "platform/ui/controls/TabControl.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/ControlState.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui::detail {

namespace {

// The layout: tabs of this height from the top left, each its text's
// width in the control's font plus padding.
constexpr int32_t kTabHeight = 20;
// A text 30 wide gives a tab 42 wide.
constexpr int32_t kTabPadding = 12;
// Serves as the row's left margin, as its top, and as the margin kept free at the right when no
// arrows show.
constexpr int32_t kStripLeft = 2;
constexpr int32_t kArrowWidth = kScrollBarSize;  // the arrows are a scroll bar's

struct Tab {
    std::u16string text;
    int32_t image = -1;
    LParam param = 0;
};

// What one tab control keeps between messages. Positions are not among it: they are worked out
// from the tabs, the font and the client width each time they are needed.
struct TabState {
    std::vector<Tab> tabs;
    // Index of the selected tab, -1 for none.
    intptr_t selection = -1;
    // May lie past what the current width calls for, after the control grows or tabs go; readers
    // take it through firstInView, which clamps it.
    size_t first = 0;  // the first tab in view
    WindowHandle toolTips = nullptr;
    // Their ids run from 0 to tipped - 1, so this count alone tells placeToolTips whether a tab's
    // tool must be moved or added.
    size_t tipped = 0;                        // the tools the tooltip control holds for the tabs
    // Set just while WM_NOTIFY passes a request up. toolTipTab compares this pointer with the one
    // it is given, so it recognises that very request and no other.
    const NotifyHeader* handingOn = nullptr;  // the tip request being handed to the parent
};

// Measures every tab again on each call. Nothing is cached, so a new font or text needs no
// invalidation here, but a loop over the tabs should build one Row and reuse it.
std::vector<int32_t> tabWidths(WindowHandle window, const TabState& state) {
    const auto font = reinterpret_cast<GdiObject>(sendMessage(window, WM_GETFONT));
    std::vector<int32_t> widths;
    widths.reserve(state.tabs.size());
    for (const Tab& tab : state.tabs) {
        widths.push_back(textWidth(font, tab.text) + kTabPadding);
    }
    return widths;
}

// The row: the tabs from the first in view, and the arrows at its right end
// when they do not all fit.
struct Row {
    std::vector<int32_t> widths;
    bool arrows = false;
    int32_t end = 0;  // where the tabs' room ends
    Rect back;
    Rect forward;
    size_t lastFirst = 0;  // the first tab in view when the row is scrolled to its end
};

// Works out whether the tabs fit and, if not, where the arrows stand and how far the row can
// scroll. With a client width of 200 the tabs end at 198 at most: widths adding up to 196 just fit
// (2 + 196), 197 brings the arrows. When all fit, the arrow rectangles and lastFirst keep their
// defaults.
Row rowOf(WindowHandle window, const TabState& state) {
    Row row;
    row.widths = tabWidths(window, state);
    Rect client;
    getClientRect(window, client);
    int32_t total = 0;
    for (const int32_t w : row.widths) {
        total += w;
    }
    row.end = client.right - kStripLeft;
    // The test for an empty row also protects size() - 1 below, which would wrap round without any
    // tabs.
    row.arrows = kStripLeft + total > row.end && !row.widths.empty();
    if (!row.arrows) {
        return row;
    }
    row.forward = {client.right - kArrowWidth, kStripLeft, client.right, kStripLeft + kTabHeight};
    row.back = {row.forward.left - kArrowWidth, kStripLeft, row.forward.left, kStripLeft + kTabHeight};
    // The arrows take their room from the tabs, so the end moves left to the back arrow.
    row.end = row.back.left;
    // Scrolled as far as it goes, the last tab ends before the arrows.
    int32_t room = row.end - kStripLeft;
    // Starts at the last tab, so that a last tab wider than the whole room can still be scrolled
    // to.
    row.lastFirst = row.widths.size() - 1;
    // Counts back from the last tab while the widths still fit. With room 100 and widths 60, 50,
    // 40 the room left is 60, then 10, then -50, so lastFirst is 1. The decrement sits in the
    // condition because i is unsigned.
    for (size_t i = row.widths.size(); i-- > 0;) {
        room -= row.widths[i];
        if (room < 0) {
            break;
        }
        row.lastFirst = i;
    }
    return row;
}

// The scroll position that really applies: 0 when everything fits, otherwise the stored one held
// at or below lastFirst. The stored value itself is left as it is.
size_t firstInView(const TabState& state, const Row& row) {
    return row.arrows ? std::min(state.first, row.lastFirst) : 0;
}

// The tab's rectangle in client coordinates, not clipped to the room. One of the two loops runs,
// by the side of the first tab in view the index lies on. With widths 60, 50, 40 and tab 2 first,
// tab 2 starts at 2 and tab 0 at 2 - 60 - 50 = -108. The index must be that of an existing tab.
Rect tabRect(const TabState& state, const Row& row, size_t index) {
    const size_t first = firstInView(state, row);
    int32_t left = kStripLeft;
    for (size_t i = first; i < index; ++i) {
        left += row.widths[i];
    }
    for (size_t i = index; i < first; ++i) {
        left -= row.widths[i];
    }
    return {left, kStripLeft, left + row.widths[index], kStripLeft + kTabHeight};
}

// For a single rectangle; it measures the whole row on each call, so loops use the overload that
// takes a Row.
Rect tabRect(WindowHandle window, const TabState& state, size_t index) {
    return tabRect(state, rowOf(window, state), index);
}

// Scrolls the row so that the tab shows whole, when it can.
void scrollIntoView(WindowHandle window, TabState& state, size_t index) {
    const Row row = rowOf(window, state);
    // With no arrows there is nothing to scroll, and an index outside the tabs also puts the row
    // back to its start.
    if (!row.arrows || index >= state.tabs.size()) {
        state.first = 0;
        return;
    }
    // Stores the clamped position first, so the steps below start from what is really in view.
    state.first = firstInView(state, row);
    // A tab to the left of the view becomes the first one.
    if (index < state.first) {
        state.first = index;
    }
    // Each step moves the tab left by the width of the tab that leaves the view. It stops at the
    // tab itself, so one wider than the room shows from its left edge, and at lastFirst, past
    // which firstInView would clamp anyway.
    while (state.first < index && state.first < row.lastFirst && tabRect(state, row, index).right > row.end) {
        ++state.first;
    }
}

// Copies the fields the mask names and leaves the others, so TCM_SETITEMW can change a text and
// keep the image. The text is copied up to its terminator; a null text with TCIF_TEXT set empties
// it.
void setFields(Tab& tab, const TabItem& item) {
    if ((item.mask & TCIF_TEXT) != 0) {
        tab.text = item.text != nullptr ? std::u16string(item.text) : std::u16string();
    }
    if ((item.mask & TCIF_IMAGE) != 0) {
        tab.image = item.image;
    }
    if ((item.mask & TCIF_PARAM) != 0) {
        tab.param = item.param;
    }
}

// The one path for a person's choice, shared by arrow keys, clicks and chooseTab: ask the parent,
// select, scroll, tell the parent. True means the selection was made and announced.
bool userSelect(WindowHandle window, TabState& state, intptr_t index) {
    // This also stops the arrow keys at the ends: left from tab 0 asks for -1, right from the last
    // of three tabs asks for 3, and both end here before the parent hears of it.
    if (index < 0 || static_cast<size_t>(index) >= state.tabs.size()) {
        return false;
    }
    NotifyHeader header;
    if (notifyParent(window, TCN_SELCHANGING, header) != 0) {
        return false;
    }
    // The parent runs its own code while it is asked and may destroy the control; its state must
    // not be touched then.
    if (!isWindow(window)) {
        return false;
    }
    // Looked up again after the parent's code has run, rather than using the reference from before
    // the call.
    TabState& after = controlState<TabState>(window);
    after.selection = index;
    scrollIntoView(window, after, static_cast<size_t>(index));
    // Sent once the selection is stored, so a parent that answers with TCM_GETCURSEL reads the new
    // tab; during TCN_SELCHANGING it still reads the old one.
    notifyParent(window, TCN_SELCHANGE, header);
    return true;
}

// The tab under a point of the row; none beyond where the tabs' room ends.
LResult hitTest(WindowHandle window, const TabState& state, Point point) {
    const Row row = rowOf(window, state);
    // The end of the room is checked before the tabs, because a tab's rectangle may run on under
    // the arrows.
    if (point.x >= row.end || point.x < 0) {
        return -1;
    }
    for (size_t i = 0; i < state.tabs.size(); ++i) {
        const Rect r = tabRect(state, row, i);
        // Left and top edges belong to the tab, right and bottom do not, so a point on a shared
        // edge hits just the tab to its right.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            return static_cast<LResult>(i);
        }
    }
    return -1;
}

// A press on an arrow scrolls the row a tab back or on; true when it was on one.
bool pressArrow(WindowHandle window, TabState& state, Point point) {
    const Row row = rowOf(window, state);
    if (!row.arrows || !(row.back.contains(point) || row.forward.contains(point))) {
        return false;
    }
    // Starts from the clamped position; from a stored one past lastFirst, the first presses on the
    // back arrow would move nothing.
    const size_t first = firstInView(state, row);
    if (row.back.contains(point)) {
        // At the start of the row the press changes nothing but still counts as one on the arrow.
        state.first = first > 0 ? first - 1 : 0;
    } else {
        state.first = std::min(first + 1, row.lastFirst);
    }
    invalidateRect(window);
    return true;
}

// The tooltip control the tab control is given holds a tool of the tab
// control's for each tab, its id the tab's index, over the part of the tab
// in view (none for a tab scrolled out of it): placed again whenever the
// row changes, so that the tip over a tab is that tab's own.
void placeToolTips(WindowHandle window, TabState& state) {
    // The tooltip control is a window of its own and may be gone already. The count goes back to
    // 0, as there are no tools left to move.
    if (state.toolTips == nullptr || !isWindow(state.toolTips)) {
        state.tipped = 0;
        return;
    }
    const Row row = rowOf(window, state);
    // One ToolInfo serves all the calls; just the id and the rectangle change from tab to tab.
    ToolInfo tool;
    tool.window = window;
    tool.text = LPSTR_TEXTCALLBACKW;
    for (size_t i = 0; i < state.tabs.size(); ++i) {
        const Rect r = tabRect(state, row, i);
        tool.id = i;
        // Cuts the tab to the part between the left edge and the arrows, so a tip does not come up
        // over an arrow.
        tool.rect = {std::max(r.left, 0), r.top, std::min(r.right, row.end), r.bottom};
        // A tab out of view keeps its tool with an empty rectangle. Dropping the tool would leave
        // a gap in the ids, and the count in tipped could no longer stand for them.
        if (tool.rect.right <= tool.rect.left) {
            tool.rect = {};
        }
        // With 3 tools held and 5 tabs, ids 0 to 2 are moved and 3 and 4 added. With 2 tabs, 0 and
        // 1 are moved and the loop below deletes id 2.
        sendMessage(state.toolTips, i < state.tipped ? TTM_NEWTOOLRECTW : TTM_ADDTOOLW, 0,
                    reinterpret_cast<LParam>(&tool));
    }
    for (size_t i = state.tabs.size(); i < state.tipped; ++i) {
        tool.id = i;
        sendMessage(state.toolTips, TTM_DELTOOLW, 0, reinterpret_cast<LParam>(&tool));
    }
    state.tipped = state.tabs.size();
}

// Takes this control's tools out of the old tooltip control before changing to the new one. Given
// the same handle again, it keeps the tools and just places them anew; null ends the tips.
void setToolTips(WindowHandle window, TabState& state, WindowHandle toolTips) {
    if (state.toolTips != toolTips && state.toolTips != nullptr && isWindow(state.toolTips)) {
        ToolInfo tool;
        tool.window = window;
        for (size_t i = 0; i < state.tipped; ++i) {
            tool.id = i;
            sendMessage(state.toolTips, TTM_DELTOOLW, 0, reinterpret_cast<LParam>(&tool));
        }
    }
    // The count belongs to the old tooltip control. The new one has none of these tools, so all
    // must be added rather than moved.
    if (state.toolTips != toolTips) {
        state.tipped = 0;
    }
    state.toolTips = toolTips;
    placeToolTips(window, state);
}

// The messages after which the tabs may stand elsewhere in the row.
bool movesTabs(uint32_t message) {
    // A key or a press is listed because either can scroll the row. TCM_SETTOOLTIPS is not, since
    // setToolTips places the tools itself.
    switch (message) {
        case WM_SIZE:
        case WM_SETFONT:
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case TCM_INSERTITEMW:
        case TCM_SETITEMW:
        case TCM_DELETEITEM:
        case TCM_DELETEALLITEMS:
        case TCM_SETCURSEL:
            return true;
        default:
            return false;
    }
}

LResult tabControlMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        // The state goes with the window's last message; handlers before this one can still use
        // it.
        case WM_NCDESTROY:
            dropControlState<TabState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        // Keeps a dialog from using the arrow keys to move between its controls, so they arrive as
        // WM_KEYDOWN.
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_KEYDOWN: {
            TabState& state = controlState<TabState>(window);
            if (wParam == VK_LEFT || wParam == VK_RIGHT) {
                userSelect(window, state, state.selection + (wParam == VK_LEFT ? -1 : 1));
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            // The arrows come before the tabs, and a press on one neither moves the focus nor
            // changes the selection.
            if (pressArrow(window, controlState<TabState>(window), lParamToPoint(lParam))) {
                return 0;
            }
            const LResult hit = hitTest(window, controlState<TabState>(window), lParamToPoint(lParam));
            if (hit < 0) {
                return 0;
            }
            // The press takes the focus first, so the field that had it is checked
            // as it is left, before any page changes; a field that refuses keeps
            // the focus, and the tab stays.
            setFocus(window);
            if (getFocus() != window || !isWindow(window)) {
                return 0;
            }
            // Fetched after the focus has moved, since the change of focus runs other windows'
            // code.
            TabState& state = controlState<TabState>(window);
            // A press on the selected tab takes the focus but sends the parent nothing.
            if (hit != state.selection) {
                userSelect(window, state, hit);
            }
            return 0;
        }
        case TCM_GETITEMCOUNT:
            return static_cast<LResult>(controlState<TabState>(window).tabs.size());
        case TCM_INSERTITEMW: {
            TabState& state = controlState<TabState>(window);
            const auto* item = reinterpret_cast<const TabItem*>(lParam);
            if (item == nullptr) {
                return -1;
            }
            // An index past the end appends: 9 with three tabs becomes 3, and that is the answer.
            const size_t at = wParam > state.tabs.size() ? state.tabs.size() : wParam;
            Tab tab;
            setFields(tab, *item);
            state.tabs.insert(state.tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
            // The first tab put into an empty control becomes the selected one, without a notice
            // to the parent.
            if (state.selection < 0) {
                state.selection = 0;
            } else if (state.selection >= static_cast<intptr_t>(at)) {
                // A tab put at or before the selected one pushes it on, so the same tab stays
                // selected: with 1 selected, an insert at 0 makes it 2.
                ++state.selection;
            }
            return static_cast<LResult>(at);
        }
        case TCM_SETITEMW:
        case TCM_GETITEMW: {
            TabState& state = controlState<TabState>(window);
            auto* item = reinterpret_cast<TabItem*>(lParam);
            if (item == nullptr || wParam >= state.tabs.size()) {
                return 0;
            }
            Tab& tab = state.tabs[wParam];
            if (message == TCM_SETITEMW) {
                setFields(tab, *item);
                return 1;
            }
            // A textMax of 0 must be kept out, because textMax - 1 would turn into a huge size.
            if ((item->mask & TCIF_TEXT) != 0 && item->text != nullptr && item->textMax > 0) {
                // Leaves room for the terminator, which copy does not write: "General" with
                // textMax 5 gives "Gene" and the closing 0.
                const size_t count = std::min(tab.text.size(), static_cast<size_t>(item->textMax - 1));
                tab.text.copy(item->text, count);
                item->text[count] = 0;
            }
            item->image = tab.image;
            item->param = tab.param;
            return 1;
        }
        case TCM_DELETEITEM: {
            TabState& state = controlState<TabState>(window);
            if (wParam >= state.tabs.size()) {
                return 0;
            }
            state.tabs.erase(state.tabs.begin() + static_cast<std::ptrdiff_t>(wParam));
            // Removing a tab before the view moves the position back by one, so the same tab stays
            // at the left: with first 3, removing tab 1 makes it 2, removing tab 3 leaves it and
            // the next tab moves up.
            state.first = state.first > wParam ? state.first - 1 : state.first;
            const auto removed = static_cast<intptr_t>(wParam);
            // When the selected tab goes, the first one takes over, or none if no tabs are left.
            // The parent is not told.
            if (state.selection == removed) {
                state.selection = state.tabs.empty() ? -1 : 0;
            } else if (state.selection > removed) {
                --state.selection;
            }
            return 1;
        }
        case TCM_DELETEALLITEMS: {
            TabState& state = controlState<TabState>(window);
            state.tabs.clear();
            state.selection = -1;
            state.first = 0;
            return 1;
        }
        case TCM_GETCURSEL:
            return controlState<TabState>(window).selection;
        case TCM_SETCURSEL: {
            TabState& state = controlState<TabState>(window);
            // An index outside the tabs leaves the selection alone. The answer -1 is also what a
            // valid call gives when nothing was selected before.
            if (wParam >= state.tabs.size()) {
                return -1;
            }
            const intptr_t previous = state.selection;
            state.selection = static_cast<intptr_t>(wParam);
            scrollIntoView(window, state, wParam);
            return previous;
        }
        case TCM_GETITEMRECT: {
            TabState& state = controlState<TabState>(window);
            auto* rect = reinterpret_cast<Rect*>(lParam);
            if (rect == nullptr || wParam >= state.tabs.size()) {
                return 0;
            }
            *rect = tabRect(window, state, wParam);
            return 1;
        }
        case TCM_HITTEST: {
            auto* test = reinterpret_cast<TabHitTest*>(lParam);
            return test != nullptr ? hitTest(window, controlState<TabState>(window), test->point) : -1;
        }
        case TCM_ADJUSTRECT: {
            // The display area lies below the row of tabs, inside a thin border.
            auto* rect = reinterpret_cast<Rect*>(lParam);
            if (rect != nullptr) {
                const int32_t top = kTabHeight + 4;
                // The two directions undo each other. From the window rectangle 0, 0, 200, 100 the
                // display area is 4, 24, 196, 96; a non-zero wParam turns that back into the
                // first.
                if (wParam != 0) {
                    rect->left -= 4;
                    rect->top -= top;
                    rect->right += 4;
                    rect->bottom += 4;
                } else {
                    rect->left += 4;
                    rect->top += top;
                    rect->right -= 4;
                    rect->bottom -= 4;
                }
            }
            return 0;
        }
        case TCM_SETTOOLTIPS:
            setToolTips(window, controlState<TabState>(window), reinterpret_cast<WindowHandle>(wParam));
            return 0;
        case WM_NOTIFY: {
            // A tab's tip is asked of the tab control's parent, as the tab's own would be.
            auto* header = reinterpret_cast<NotifyHeader*>(lParam);
            TabState& state = controlState<TabState>(window);
            // Requests for text from the control's own tooltip window go on to the parent; other
            // notices get the default handling.
            if (header == nullptr || header->code != TTN_NEEDTEXTW || header->windowFrom != state.toolTips) {
                return defWindowProcedure(window, message, wParam, lParam);
            }
            // Keeps the request that was being handed on before, so a request arriving inside
            // another one puts the outer one back when it ends.
            const NotifyHeader* outer = std::exchange(state.handingOn, header);
            const LResult answer = sendMessage(getParent(window), WM_NOTIFY, wParam, lParam);
            // The parent may have destroyed the control while answering, so the state is looked up
            // again, and just if the window still exists.
            if (isWindow(window)) {
                controlState<TabState>(window).handingOn = outer;
            }
            return answer;
        }
        case TCM_GETTOOLTIPS:
            return reinterpret_cast<LResult>(controlState<TabState>(window).toolTips);
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

}  // namespace

// The control's window procedure. Tools are placed after the message is handled, so they follow
// the new tabs, font and scroll position, and not when the message destroyed the window.
LResult tabControlProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    const LResult result = tabControlMessage(window, message, wParam, lParam);
    if (movesTabs(message) && isWindow(window)) {
        placeToolTips(window, controlState<TabState>(window));
    }
    return result;
}

}  // namespace platform::ui::detail

namespace platform::ui {

bool chooseTab(WindowHandle tabControl, int32_t index) {
    // The class is checked before the state is fetched, because the state is read as a TabState.
    if (getClassName(tabControl) != WC_TABCONTROL || !isWindowEnabled(tabControl)) {
        return false;
    }
    auto& state = detail::controlState<detail::TabState>(tabControl);
    // Choosing the selected tab again succeeds without asking or telling the parent. The test
    // index >= 0 makes -1 fail when nothing is selected.
    return index == state.selection ? index >= 0 : detail::userSelect(tabControl, state, index);
}

int32_t toolTipTab(WindowHandle tabControl, const NotifyHeader* request) {
    // A null request must be turned away first: it would match the null handingOn of a control
    // that is handing nothing on.
    if (request == nullptr || getClassName(tabControl) != WC_TABCONTROL ||
        detail::controlState<detail::TabState>(tabControl).handingOn != request) {
        return -1;
    }
    // placeToolTips gives each tool its tab's index as id, so the id is the answer.
    return static_cast<int32_t>(request->idFrom);
}

bool getTabScrollArrows(WindowHandle tabControl, Rect& back, Rect& forward) {
    if (getClassName(tabControl) != WC_TABCONTROL) {
        return false;
    }
    // Computed from the current state; when all tabs fit, both rectangles come back as defaults.
    // For another kind of window they are left untouched.
    const detail::Row row = detail::rowOf(tabControl, detail::controlState<detail::TabState>(tabControl));
    back = row.back;
    forward = row.forward;
    return row.arrows;
}

}  // namespace platform::ui
