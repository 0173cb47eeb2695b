// The drop-down combo box and the list box: a list of strings with item data
// and one selection; a combo box shows its selection as its text.

#include "platform/ui/controls/StandardControls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ControlState.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"

namespace platform::ui::detail {

namespace {

struct Item {
    std::u16string text;
    intptr_t data = 0;
};

struct ListState {
    std::vector<Item> items;
    intptr_t selection = -1;
    int32_t droppedWidth = 0;
    bool dropped = false;
};

// The messages of one kind of list control, so the combo box and the list
// box share one body.
struct ListMessages {
    uint32_t add, insert, remove, reset, setSelection, getSelection, getText, getTextLength, count, getData,
        setData, findExact;
    uint16_t selectionChanged, setFocus, killFocus;
};

constexpr ListMessages kCombo{CB_ADDSTRING,  CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                              CB_SETCURSEL,  CB_GETCURSEL,    CB_GETLBTEXT,    CB_GETLBTEXTLEN,
                              CB_GETCOUNT,   CB_GETITEMDATA,  CB_SETITEMDATA,  CB_FINDSTRINGEXACT,
                              CBN_SELCHANGE, CBN_SETFOCUS,    CBN_KILLFOCUS};
constexpr ListMessages kList{LB_ADDSTRING,  LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                             LB_SETCURSEL,  LB_GETCURSEL,    LB_GETTEXT,      LB_GETTEXTLEN,
                             LB_GETCOUNT,   LB_GETITEMDATA,  LB_SETITEMDATA,  LB_FINDSTRINGEXACT,
                             LBN_SELCHANGE, LBN_SETFOCUS,    LBN_KILLFOCUS};

constexpr LResult kError = -1;

bool isCombo(WindowHandle window) { return getClassName(window) == u"ComboBox"; }

char16_t foldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool equalNoCase(const std::u16string& a, const char16_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) {
            return false;
        }
    }
    return i == a.size() && b[i] == 0;
}

// A combo box's text is the entry it shows.
void showSelection(WindowHandle window, const ListState& state) {
    if (isCombo(window)) {
        const std::u16string text =
            state.selection >= 0 ? state.items[static_cast<size_t>(state.selection)].text : std::u16string();
        defWindowProcedure(window, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str()));
    }
}

bool inRange(const ListState& state, WParam index) { return index < state.items.size(); }

LResult insertItem(ListState& state, intptr_t at, LParam text) {
    const auto* chars = reinterpret_cast<const char16_t*>(text);
    Item item{chars != nullptr ? std::u16string(chars) : std::u16string(), 0};
    if (at < 0 || static_cast<size_t>(at) >= state.items.size()) {
        at = static_cast<intptr_t>(state.items.size());
    }
    state.items.insert(state.items.begin() + at, std::move(item));
    if (state.selection >= at) {
        ++state.selection;
    }
    return at;
}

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

LResult copyText(const ListState& state, WParam index, LParam buffer) {
    if (!inRange(state, index)) {
        return kError;
    }
    const std::u16string& text = state.items[index].text;
    if (buffer != 0) {
        auto* out = reinterpret_cast<char16_t*>(buffer);
        text.copy(out, text.size());
        out[text.size()] = 0;
    }
    return static_cast<LResult>(text.size());
}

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
            next = next < 0 ? 0 : std::max<intptr_t>(0, next - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            next = next < 0 ? 0 : std::min(count - 1, next + 1);
            break;
        case VK_HOME:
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
    if (next != state.selection) {
        userSelect(window, state, kind, next);
    }
}

LResult listProcedure(const ListMessages& kind, WindowHandle window, uint32_t message, WParam wParam,
                      LParam lParam) {
    if (message == WM_NCDESTROY) {
        dropControlState<ListState>(window);
        return defWindowProcedure(window, message, wParam, lParam);
    }
    if (message == WM_GETDLGCODE) {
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

}  // namespace

LResult comboBoxProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case CB_SETDROPPEDWIDTH:
            if (static_cast<intptr_t>(wParam) < 0) {
                return CB_ERR;
            }
            controlState<ListState>(window).droppedWidth = static_cast<int32_t>(wParam);
            return static_cast<LResult>(wParam);
        case CB_GETDROPPEDWIDTH:
            return controlState<ListState>(window).droppedWidth;
        case CB_SHOWDROPDOWN:
            controlState<ListState>(window).dropped = wParam != 0;
            return 1;
        case CB_GETDROPPEDSTATE:
            return controlState<ListState>(window).dropped ? 1 : 0;
        default:
            return listProcedure(kCombo, window, message, wParam, lParam);
    }
}

LResult listBoxProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return listProcedure(kList, window, message, wParam, lParam);
}

}  // namespace platform::ui::detail

namespace platform::ui {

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
    if (combo) {
        state.dropped = false;
    }
    return true;
}

}  // namespace platform::ui
