#include "platform/ui/controls/BrowserControl.h"

#include "platform/ui/controls/ControlState.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui {

namespace {

struct BrowserState {
    std::u16string url;
    bool theaterMode = false;
};

bool isBrowser(WindowHandle window) { return window != nullptr && getClassName(window) == WC_BROWSER; }

// A white page with the address it shows at its top left.
void drawBrowser(WindowHandle window, const BrowserState& state, DeviceContextHandle dc) {
    Rect client;
    getClientRect(window, client);
    fillSolidRect(dc, client, 0xFFFFFF);
    const GdiObjectHandle font = selectObject(dc, getStockObject(DEFAULT_GUI_FONT));
    setBkMode(dc, TRANSPARENT);
    setTextColor(dc, 0x202020);
    Rect text{client.left + 6, client.top + 6, client.right - 6, client.bottom - 6};
    drawText(dc, state.url, text, DT_LEFT | DT_WORDBREAK);
    selectObject(dc, font);
}

void paintBrowser(WindowHandle window, const BrowserState& state) {
    const DeviceContextHandle dc = getDC(window);
    if (dc == nullptr) {
        return;
    }
    drawBrowser(window, state, dc);
    releaseDC(window, dc);
    validateRect(window);
}

}  // namespace

namespace detail {

LResult browserProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_PAINT:
            paintBrowser(window, controlState<BrowserState>(window));
            return 0;
        case WM_PRINTCLIENT:
            if (wParam != 0) {
                drawBrowser(window, controlState<BrowserState>(window),
                            reinterpret_cast<DeviceContextHandle>(wParam));
            }
            return 0;
        case WM_NCDESTROY:
            dropControlState<BrowserState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

}  // namespace detail

bool browserNavigate(WindowHandle browser, std::u16string_view url) {
    if (!isBrowser(browser)) {
        return false;
    }
    detail::controlState<BrowserState>(browser).url = url;
    invalidateRect(browser);
    return true;
}

std::u16string browserLocation(WindowHandle browser) {
    return isBrowser(browser) ? detail::controlState<BrowserState>(browser).url : std::u16string();
}

bool browserSetTheaterMode(WindowHandle browser, bool on) {
    if (!isBrowser(browser)) {
        return false;
    }
    detail::controlState<BrowserState>(browser).theaterMode = on;
    return true;
}

bool browserTheaterMode(WindowHandle browser) {
    return isBrowser(browser) && detail::controlState<BrowserState>(browser).theaterMode;
}

}  // namespace platform::ui
