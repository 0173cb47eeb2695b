// The drop-down combo box and the list box: a list of strings with item data
// and one selection; a combo box shows its selection as its text.

#include "platform/ui/controls/StandardControls.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ControlState.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui::detail {

namespace {

struct Item {
    std::u16string text;
    intptr_t data = 0;
};

// Kept per window and fetched with controlState. The selection is -1 or a valid index into items:
// showSelection indexes with it unchecked, so code that changes items must correct the selection
// before the text is shown again.
struct ListState {
    std::vector<Item> items;
    intptr_t selection = -1;
    // A minimum for the list's width; 0 leaves the list as wide as the combo box.
    int32_t droppedWidth = 0;
    bool dropped = false;
    // A drop-down combo box: the height of its list, and the list's window while dropped.
    int32_t listHeight = 0;
    WindowHandle list = nullptr;
};

// The messages of one kind of list control, so the combo box and the list
// box share one body.
struct ListMessages {
    // `add` and `findExact` also serve as the lowest and highest ids in listProcedure's range
    // test, so the other message ids must lie between them.
    uint32_t add, insert, remove, reset, setSelection, getSelection, getText, getTextLength, count, getData,
        setData, findExact;
    uint16_t selectionChanged, setFocus, killFocus;
};

// The values are matched to the fields by position, so they must keep the order of ListMessages;
// two swapped ids would still compile but answer each other's messages.
constexpr ListMessages kCombo{CB_ADDSTRING,  CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                              CB_SETCURSEL,  CB_GETCURSEL,    CB_GETLBTEXT,    CB_GETLBTEXTLEN,
                              CB_GETCOUNT,   CB_GETITEMDATA,  CB_SETITEMDATA,  CB_FINDSTRINGEXACT,
                              CBN_SELCHANGE, CBN_SETFOCUS,    CBN_KILLFOCUS};
constexpr ListMessages kList{LB_ADDSTRING,  LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                             LB_SETCURSEL,  LB_GETCURSEL,    LB_GETTEXT,      LB_GETTEXTLEN,
                             LB_GETCOUNT,   LB_GETITEMDATA,  LB_SETITEMDATA,  LB_FINDSTRINGEXACT,
                             LBN_SELCHANGE, LBN_SETFOCUS,    LBN_KILLFOCUS};

// CB_ERR and LB_ERR are both -1, so one value serves both controls.
constexpr LResult kError = -1;

bool isCombo(WindowHandle window) { return getClassName(window) == u"ComboBox"; }

// Folds only A to Z; other letters, accented ones included, compare by exact code.
char16_t foldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool equalNoCase(const std::u16string& a, const char16_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) {
            return false;
        }
    }
    // Both strings must end together: "Tab" against "tabs" leaves the loop at i = 3, where b still
    // holds 's', and so is unequal.
    return i == a.size() && b[i] == 0;
}

// A combo box's text is the entry it shows.
void showSelection(WindowHandle window, const ListState& state) {
    // Does nothing for a list box. With no selection a combo box gets an empty text.
    if (isCombo(window)) {
        const std::u16string text =
            state.selection >= 0 ? state.items[static_cast<size_t>(state.selection)].text : std::u16string();
        defWindowProcedure(window, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str()));
    }
}

// WParam is unsigned, so a -1 from the caller turns into a huge value and fails this one test too.
bool inRange(const ListState& state, WParam index) { return index < state.items.size(); }

// Returns the index the entry got. A negative index, or one at or past the end, appends, which is
// how the add message uses it with -1; null text makes an empty entry. Entries stay in the order
// given, with no sorting.
LResult insertItem(ListState& state, intptr_t at, LParam text) {
    const auto* chars = reinterpret_cast<const char16_t*>(text);
    Item item{chars != nullptr ? std::u16string(chars) : std::u16string(), 0};
    if (at < 0 || static_cast<size_t>(at) >= state.items.size()) {
        at = static_cast<intptr_t>(state.items.size());
    }
    state.items.insert(state.items.begin() + at, std::move(item));
    // Keeps the same entry selected: with entry 2 selected, an insert at 1 makes the selection 3,
    // while an insert at 3 leaves it at 2. A selection of -1 is below any `at` and stays.
    if (state.selection >= at) {
        ++state.selection;
    }
    return at;
}

// Returns the number of entries left, or the error for a bad index. Removing the selected entry
// clears the selection and a combo box's text; removing an earlier one moves the selection down by
// one, so with 3 selected, removing 1 gives 2. No change notification is sent.
LResult removeItem(WindowHandle window, ListState& state, WParam index) {
    if (!inRange(state, index)) {
        return kError;
    }
    const auto at = static_cast<intptr_t>(index);
    state.items.erase(state.items.begin() + at);
    if (state.selection == at) {
        state.selection = -1;
        showSelection(window, state);
    } else if (state.selection > at) {
        --state.selection;
    }
    return static_cast<LResult>(state.items.size());
}

// Returns the length without the terminator. A null buffer only measures, which is how the text
// length message uses it; otherwise the buffer must hold length + 1 characters, as no size is
// passed in to check.
LResult copyText(const ListState& state, WParam index, LParam buffer) {
    if (!inRange(state, index)) {
        return kError;
    }
    const std::u16string& text = state.items[index].text;
    if (buffer != 0) {
        auto* out = reinterpret_cast<char16_t*>(buffer);
        // string::copy writes no terminator, hence the next line.
        text.copy(out, text.size());
        out[text.size()] = 0;
    }
    return static_cast<LResult>(text.size());
}

// The path for choices made by a person, as opposed to the set-selection message, which tells the
// parent nothing. State and text are updated before the notification, so a parent that asks for
// the selection in its handler gets the new one. A list box notifies only if it has LBS_NOTIFY; a
// combo box does so regardless.
void userSelect(WindowHandle window, ListState& state, const ListMessages& kind, intptr_t index) {
    state.selection = index;
    showSelection(window, state);
    if (isCombo(window) || (getWindowLongPtr(window, GWL_STYLE) & LBS_NOTIFY) != 0) {
        notifyParent(window, kind.selectionChanged);
    }
}

// Arrows, Home, End, PageUp and PageDown move the selection as a person would.
void pressKey(WindowHandle window, ListState& state, const ListMessages& kind, WParam key) {
    const auto count = static_cast<intptr_t>(state.items.size());
    if (count == 0) {
        return;
    }
    intptr_t next = state.selection;
    switch (key) {
        case VK_UP:
        case VK_LEFT:
            // With nothing selected, the first arrow press in either direction picks entry 0.
            // Otherwise the move stops at the ends: with 5 entries and 4 selected, Down gives
            // min(4, 5) = 4.
            next = next < 0 ? 0 : std::max<intptr_t>(0, next - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            next = next < 0 ? 0 : std::min(count - 1, next + 1);
            break;
        case VK_HOME:
        // PageUp and PageDown go all the way to the first and last entry, just like Home and End,
        // not by a page.
        case VK_PRIOR:
            next = 0;
            break;
        case VK_END:
        case VK_NEXT:
            next = count - 1;
            break;
        default:
            return;
    }
    // A key that leaves the selection where it was, such as Up on the first entry, sends no
    // notification.
    if (next != state.selection) {
        userSelect(window, state, kind, next);
    }
}

LResult listProcedure(const ListMessages& kind, WindowHandle window, uint32_t message, WParam wParam,
                      LParam lParam) {
    // WM_NCDESTROY is the last message a window receives, so no later message can need the state
    // dropped here.
    if (message == WM_NCDESTROY) {
        dropControlState<ListState>(window);
        return defWindowProcedure(window, message, wParam, lParam);
    }
    if (message == WM_GETDLGCODE) {
        // Keeps a dialog from using the arrow keys to move the focus. This answer serves the list
        // box; the combo box gives its own before it gets here.
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    }
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        notifyParent(window, message == WM_SETFOCUS ? kind.setFocus : kind.killFocus);
        return 0;
    }
    if (message == WM_KEYDOWN) {
        pressKey(window, controlState<ListState>(window), kind, wParam);
        return 0;
    }
    // Ids outside the control's own span go to the default procedure before the state is looked
    // up. An id inside the span that no test below matches reaches the default procedure at the
    // end.
    if (message < kind.add || message > kind.findExact) {
        return defWindowProcedure(window, message, wParam, lParam);
    }
    ListState& state = controlState<ListState>(window);
    if (message == kind.add) {
        return insertItem(state, -1, lParam);
    }
    if (message == kind.insert) {
        return insertItem(state, static_cast<intptr_t>(wParam), lParam);
    }
    if (message == kind.remove) {
        return removeItem(window, state, wParam);
    }
    if (message == kind.reset) {
        state.items.clear();
        state.selection = -1;
        showSelection(window, state);
        return 0;
    }
    // Sends no change notification, so a parent can set the selection from its own handler without
    // being called again.
    if (message == kind.setSelection) {
        // An index outside the list clears the selection and answers the error.
        state.selection = inRange(state, wParam) ? static_cast<intptr_t>(wParam) : -1;
        showSelection(window, state);
        return state.selection >= 0 ? state.selection : kError;
    }
    if (message == kind.getSelection) {
        return state.selection;
    }
    if (message == kind.getText) {
        return copyText(state, wParam, lParam);
    }
    // A null buffer makes copyText return just the length.
    if (message == kind.getTextLength) {
        return copyText(state, wParam, 0);
    }
    if (message == kind.count) {
        return static_cast<LResult>(state.items.size());
    }
    if (message == kind.getData) {
        return inRange(state, wParam) ? state.items[wParam].data : kError;
    }
    if (message == kind.setData) {
        if (!inRange(state, wParam)) {
            return kError;
        }
        state.items[wParam].data = lParam;
        return 1;
    }
    if (message == kind.findExact) {
        const auto* wanted = reinterpret_cast<const char16_t*>(lParam);
        const size_t count = state.items.size();
        if (wanted == nullptr || count == 0) {
            return kError;
        }
        // The search starts after `wParam` (-1: from the top) and wraps round.
        const size_t first = static_cast<intptr_t>(wParam) < 0 || wParam >= count ? 0 : wParam + 1;
        // With 3 entries and `wParam` 1, first is 2 and the order is 2, 0, 1, so the starting
        // entry itself is tried last. With `wParam` 2, first is 3 and the modulo brings it round
        // to 0.
        for (size_t n = 0; n < count; ++n) {
            const size_t i = (first + n) % count;
            if (equalNoCase(state.items[i].text, wanted)) {
                return static_cast<LResult>(i);
            }
        }
        return kError;
    }
    return defWindowProcedure(window, message, wParam, lParam);
}

// A drop-down combo box is one line high; the height it is given beyond that
// is its list's, which is a pop-up window of its own while dropped, so that
// closed it neither covers nor takes the clicks of the controls below it.
bool dropsDown(WindowHandle combo) {
    // The low two bits of the style hold the kind of combo box; a simple one, whose list is part
    // of the control, gives false.
    const auto kind = static_cast<uint32_t>(getWindowLongPtr(combo, GWL_STYLE)) & 0x3;
    return kind == CBS_DROPDOWN || kind == CBS_DROPDOWNLIST;
}

// The list's place on the screen: under the combo box, at least as wide,
// as tall as its entries within the list height (one row at least).
Rect dropRect(WindowHandle combo, const ListState& state) {
    Rect r;
    getWindowRect(combo, r);
    // With row height h and room for 8 rows, 3 entries give 3h + 2, 20 entries give 8h + 2, and an
    // empty list gives h + 2. The 2 is one pixel at the top and one at the bottom, which
    // comboListRow takes off again.
    const auto rows = std::max<int32_t>(1, static_cast<int32_t>(state.items.size()));
    const int32_t height =
        std::max(kComboItemHeight, std::min(state.listHeight, rows * kComboItemHeight)) + 2;
    return {r.left, r.bottom, r.left + std::max(r.width(), state.droppedWidth), r.bottom + height};
}

// Does nothing unless dropped, so callers needn't check first, and one drop sends at most one
// CBN_CLOSEUP.
void closeUp(WindowHandle combo, ListState& state) {
    if (!state.dropped) {
        return;
    }
    // The flag and the handle are cleared before the capture is released. The release sends
    // WM_CAPTURECHANGED to the list, whose handler would otherwise call closeUp again in the
    // middle of this one.
    state.dropped = false;
    if (const WindowHandle list = std::exchange(state.list, nullptr)) {
        if (getCapture() == list) {
            releaseCapture();
        }
        destroyWindow(list);
    }
    notifyParent(combo, CBN_CLOSEUP);
    invalidateRect(combo);
}

void dropDown(WindowHandle combo, ListState& state) {
    if (state.dropped || !dropsDown(combo)) {
        return;
    }
    // Sent before dropRect counts the entries, so a parent that fills the list in its handler gets
    // a window sized for the new entries.
    notifyParent(combo, CBN_DROPDOWN);
    // The parent's handler may have destroyed the combo box, and then `state` must not be touched.
    if (!isWindow(combo)) {
        return;
    }
    state.dropped = true;
    const Rect r = dropRect(combo, state);
    state.list = createWindow(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, COMBOLBOX_CLASS, u"", WS_POPUP, r.left, r.top,
                              r.width(), r.height(), combo, 0);
    if (state.list == nullptr) {
        state.dropped = false;
        return;
    }
    // Slot 0 links the list back to its combo box; comboListProcedure reads it on each message and
    // keeps no state of its own.
    setWindowLongPtr(state.list, 0, reinterpret_cast<intptr_t>(combo));
    // Shown without activation, so the focus stays with the combo box. Were it to lose the focus,
    // its WM_KILLFOCUS would close the list at once.
    setWindowPos(state.list, kTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // A click anywhere comes to the list: on an entry it chooses, elsewhere it closes.
    setCapture(state.list);
}

// The first entry the dropped list shows: the selection stays in view.
int32_t topRow(const ListState& state, int32_t visibleRows) {
    const auto count = static_cast<int32_t>(state.items.size());
    const auto selection = static_cast<int32_t>(state.selection);
    // With 10 entries, 4 visible and 6 selected, the top is clamp(3, 0, 6) = 3, showing 3 to 6
    // with the selection last. With no selection, -1 - 4 + 1 = -4 is raised to 0.
    return std::clamp(selection - visibleRows + 1, 0, std::max(0, count - visibleRows));
}

}  // namespace

// Runs the dropped list's window, working on the state of the combo box that owns it. While the
// list has the capture, clicks anywhere arrive here in the list's client coordinates, so the code
// must tell inside from outside itself.
LResult comboListProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    const auto combo = reinterpret_cast<WindowHandle>(getWindowLongPtr(window, 0));
    switch (message) {
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: {
            if (!isWindow(combo)) {
                return 0;
            }
            Rect client;
            getClientRect(window, client);
            const Point at = lParamToPoint(lParam);
            ListState& state = controlState<ListState>(combo);
            if (!client.contains(at)) {
                // Only a press outside closes. The click that dropped the list ends with a release
                // over the combo box, which the capture sends here; closing on it would shut the
                // list as soon as it opened.
                if (message == WM_LBUTTONDOWN) {
                    closeUp(combo, state);
                }
                return 0;
            }
            // The choice is made on release, so a person can press on one entry, slide to another
            // and get the second.
            if (message == WM_LBUTTONUP) {
                const int32_t row = comboListRow(combo, window, at.y);
                // Releasing on the entry already selected, or where there is none, changes and
                // notifies nothing, but the list still closes.
                if (row >= 0 && row != state.selection) {
                    userSelect(combo, state, kCombo, row);
                }
                closeUp(combo, state);
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            // lParam is the window that gains the capture. Losing it to another window closes the
            // list, since outside clicks would no longer arrive here.
            if (isWindow(combo) && reinterpret_cast<WindowHandle>(lParam) != window) {
                ListState& state = controlState<ListState>(combo);
                // False while closeUp itself is releasing the capture, as it has emptied `list` by
                // then.
                if (state.list == window) {
                    closeUp(combo, state);
                }
            }
            return 0;
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

// Turns a client y in the list into an entry index, or -1 below the last full row or the last
// entry. With row height h, 4 rows visible and 6 of 10 selected, the top is 3, so y = 2h + 1 is
// row 2 and entry 5.
int32_t comboListRow(WindowHandle combo, WindowHandle list, int32_t y) {
    const ListState& state = controlState<ListState>(combo);
    Rect client;
    getClientRect(list, client);
    const int32_t visible = std::max(1, (client.height() - 2) / kComboItemHeight);
    const int32_t row = (y - 1) / kComboItemHeight;
    const int32_t index = topRow(state, visible) + row;
    return row >= 0 && row < visible && index < static_cast<int32_t>(state.items.size()) ? index : -1;
}

// Counts the visible rows just as comboListRow does. The two must change together, or the top row
// given here and the entry a click hits would disagree.
int32_t comboListTop(WindowHandle combo, WindowHandle list) {
    Rect client;
    getClientRect(list, client);
    return topRow(controlState<ListState>(combo), std::max(1, (client.height() - 2) / kComboItemHeight));
}

// Handles what concerns the dropped list and the one-line height. Cases that break, and messages
// not named here, go on to listProcedure, which does the work shared with the list box.
LResult comboBoxProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case CB_SETDROPPEDWIDTH:
            // 0 is accepted and takes the minimum width away.
            if (static_cast<intptr_t>(wParam) < 0) {
                return CB_ERR;
            }
            controlState<ListState>(window).droppedWidth = static_cast<int32_t>(wParam);
            return static_cast<LResult>(wParam);
        case CB_GETDROPPEDWIDTH:
            return controlState<ListState>(window).droppedWidth;
        case CB_SHOWDROPDOWN:
            if (wParam != 0) {
                dropDown(window, controlState<ListState>(window));
            } else {
                closeUp(window, controlState<ListState>(window));
            }
            return 1;
        case CB_GETDROPPEDSTATE:
            return controlState<ListState>(window).dropped ? 1 : 0;
        case CB_GETDROPPEDCONTROLRECT: {
            auto* out = reinterpret_cast<Rect*>(lParam);
            if (out == nullptr) {
                return 0;
            }
            getWindowRect(window, *out);
            // Extends the rectangle down to where the list would end, even while it is closed;
            // left and right stay those of the combo box.
            if (dropsDown(window)) {
                out->bottom = dropRect(window, controlState<ListState>(window)).bottom;
            }
            return 1;
        }
        case WM_CREATE: {
            // The template's height is the dropped height: the window itself closes to one line.
            Rect r;
            getWindowRect(window, r);
            if (dropsDown(window) && r.height() != kComboLineHeight) {
                // Asks for the size the window already has, because the request sends
                // WM_WINDOWPOSCHANGING, and that case splits the height into line and list.
                setWindowPos(window, nullptr, 0, 0, r.width(), r.height(),
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        }
        case WM_WINDOWPOSCHANGING: {
            auto* position = reinterpret_cast<WindowPosition*>(lParam);
            // A request for exactly one line is left alone, so it doesn't reset the list height
            // kept from an earlier one. With SWP_NOSIZE, cy carries no meaning.
            if (position != nullptr && dropsDown(window) && (position->flags & SWP_NOSIZE) == 0 &&
                position->cy != kComboLineHeight) {
                // With a line height of L, a request for L + 100 keeps 100 for the list and makes
                // the window L high. A request below L keeps 0, and dropRect still gives the list
                // one row.
                controlState<ListState>(window).listHeight = std::max(0, position->cy - kComboLineHeight);
                position->cy = kComboLineHeight;
            }
            return defWindowProcedure(window, message, wParam, lParam);
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            ListState& state = controlState<ListState>(window);
            if (state.dropped) {
                closeUp(window, state);
                return 0;
            }
            setFocus(window);
            if (getFocus() == window) {  // a field that refused to let go keeps it
                dropDown(window, state);
            }
            return 0;
        }
        case WM_GETDLGCODE:
            // While dropped, Enter and Escape close the list rather than the dialog.
            return DLGC_WANTCHARS | DLGC_WANTARROWS |
                   (controlState<ListState>(window).dropped ? DLGC_WANTMESSAGE : 0);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            ListState& state = controlState<ListState>(window);
            // F4 toggles the list, and so does Alt with Up or Down, as keys pressed with Alt
            // arrive as WM_SYSKEYDOWN.
            const bool toggle = (message == WM_KEYDOWN && wParam == VK_F4) ||
                                (message == WM_SYSKEYDOWN && (wParam == VK_DOWN || wParam == VK_UP));
            if (toggle) {
                if (state.dropped) {
                    closeUp(window, state);
                } else {
                    dropDown(window, state);
                }
                return 0;
            }
            // Enter and Escape do the same thing: arrow keys have already changed the selection
            // and told the parent, so Escape doesn't bring the old one back.
            if (message == WM_KEYDOWN && state.dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
                closeUp(window, state);
                return 0;
            }
            if (message == WM_SYSKEYDOWN) {
                return defWindowProcedure(window, message, wParam, lParam);
            }
            break;
        }
        // Closing comes before listProcedure reports the lost focus, so the parent gets
        // CBN_CLOSEUP ahead of CBN_KILLFOCUS.
        case WM_KILLFOCUS:
        case WM_CANCELMODE:
            closeUp(window, controlState<ListState>(window));
            break;
        case WM_ENABLE:
        case WM_SHOWWINDOW:
            // wParam 0 means being disabled or hidden; the pop-up is a window of its own and
            // wouldn't vanish with the combo box.
            if (wParam == 0) {
                closeUp(window, controlState<ListState>(window));
            }
            return 0;
        case WM_DESTROY:
            // Takes the list down without CBN_CLOSEUP, unlike closeUp. The handle is emptied
            // first, so the capture change caused by the destroy finds no list to close. The state
            // itself lasts until WM_NCDESTROY.
            if (const WindowHandle list = std::exchange(controlState<ListState>(window).list, nullptr)) {
                controlState<ListState>(window).dropped = false;
                destroyWindow(list);
            }
            return defWindowProcedure(window, message, wParam, lParam);
        default:
            break;
    }
    return listProcedure(kCombo, window, message, wParam, lParam);
}

LResult listBoxProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return listProcedure(kList, window, message, wParam, lParam);
}

}  // namespace platform::ui::detail

namespace platform::ui {

// Chooses an entry from code as if a person had done so, with the parent notified. Unlike a key or
// a click, it notifies even when the entry is already selected. Other window classes, disabled
// controls and indexes outside the list give false and change nothing.
bool chooseListItem(WindowHandle control, int32_t index) {
    const std::u16string kind = getClassName(control);
    const bool combo = kind == u"ComboBox";
    if ((!combo && kind != u"ListBox") || !isWindowEnabled(control)) {
        return false;
    }
    const auto count = sendMessage(control, combo ? CB_GETCOUNT : LB_GETCOUNT);
    if (index < 0 || index >= count) {
        return false;
    }
    auto& state = detail::controlState<detail::ListState>(control);
    detail::userSelect(control, state, combo ? detail::kCombo : detail::kList, index);
    // Closed after the selection, so CBN_SELCHANGE comes before CBN_CLOSEUP, in the same order as
    // for a click.
    if (combo) {
        detail::closeUp(control, state);
    }
    return true;
}

}  // namespace platform::ui
