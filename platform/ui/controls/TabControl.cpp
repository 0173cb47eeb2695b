// The tab control's model: tabs, the selection and a fixed row layout.

#include "platform/ui/controls/TabControl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls/ControlState.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui::detail {

namespace {

// The layout: tabs of this height from the top left, each its text's
// width in the control's font plus padding.
constexpr int32_t kTabHeight = 20;
constexpr int32_t kTabPadding = 12;

struct Tab {
    std::u16string text;
    int32_t image = -1;
    LParam param = 0;
};

struct TabState {
    std::vector<Tab> tabs;
    intptr_t selection = -1;
    WindowHandle toolTips = nullptr;
};

Rect tabRect(WindowHandle window, const TabState& state, size_t index) {
    const auto font = reinterpret_cast<GdiObject>(sendMessage(window, WM_GETFONT));
    int32_t left = 2;
    for (size_t i = 0; i < index; ++i) {
        left += textWidth(font, state.tabs[i].text) + kTabPadding;
    }
    const int32_t width = textWidth(font, state.tabs[index].text) + kTabPadding;
    return {left, 2, left + width, 2 + kTabHeight};
}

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

bool userSelect(WindowHandle window, TabState& state, intptr_t index) {
    if (index < 0 || static_cast<size_t>(index) >= state.tabs.size()) {
        return false;
    }
    NotifyHeader header;
    if (notifyParent(window, TCN_SELCHANGING, header) != 0) {
        return false;
    }
    state.selection = index;
    notifyParent(window, TCN_SELCHANGE, header);
    return true;
}

LResult hitTest(WindowHandle window, const TabState& state, Point point) {
    for (size_t i = 0; i < state.tabs.size(); ++i) {
        const Rect r = tabRect(window, state, i);
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            return static_cast<LResult>(i);
        }
    }
    return -1;
}

}  // namespace

LResult tabControlProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_NCDESTROY:
            dropControlState<TabState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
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
            TabState& state = controlState<TabState>(window);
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
            const size_t at = wParam > state.tabs.size() ? state.tabs.size() : wParam;
            Tab tab;
            setFields(tab, *item);
            state.tabs.insert(state.tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
            if (state.selection < 0) {
                state.selection = 0;
            } else if (state.selection >= static_cast<intptr_t>(at)) {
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
            if ((item->mask & TCIF_TEXT) != 0 && item->text != nullptr && item->textMax > 0) {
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
            const auto removed = static_cast<intptr_t>(wParam);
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
            return 1;
        }
        case TCM_GETCURSEL:
            return controlState<TabState>(window).selection;
        case TCM_SETCURSEL: {
            TabState& state = controlState<TabState>(window);
            if (wParam >= state.tabs.size()) {
                return -1;
            }
            const intptr_t previous = state.selection;
            state.selection = static_cast<intptr_t>(wParam);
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
            controlState<TabState>(window).toolTips = reinterpret_cast<WindowHandle>(wParam);
            return 0;
        case TCM_GETTOOLTIPS:
            return reinterpret_cast<LResult>(controlState<TabState>(window).toolTips);
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui::detail

namespace platform::ui {

bool chooseTab(WindowHandle tabControl, int32_t index) {
    if (getClassName(tabControl) != WC_TABCONTROL || !isWindowEnabled(tabControl)) {
        return false;
    }
    auto& state = detail::controlState<detail::TabState>(tabControl);
    return index == state.selection ? index >= 0 : detail::userSelect(tabControl, state, index);
}

}  // namespace platform::ui
