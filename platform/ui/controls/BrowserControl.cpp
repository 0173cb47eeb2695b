/*
 * Runs the window class of a browser control: browserNavigate reads an address, builds an HtmlPage
 * from the bytes and keeps it in the window's BrowserState, which the window procedure then draws,
 * scrolls and feeds with mouse input. Loading only marks the layout as stale and the window as
 * invalid; ensureLayout does the layout later, for whichever of painting, scrolling, mouse input
 * or a height query comes first. Reads of the page and of what it refers to go through
 * readAddress. The public functions check the window's class before they touch its state, and the
 * navigation observer, shared between browser windows, is kept under a lock.
 */
#include "platform/ui/controls/BrowserControl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/os/Desktop.h"
#include "platform/os/Utf8.h"
#include "platform/ui/controls/ControlState.h"
#include "platform/ui/controls/HtmlPage.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui {

namespace {

constexpr int32_t kLine = 20;
// Pixels for one full notch of the wheel, 3 * 20 = 60; WM_MOUSEWHEEL scales it by the delta, where
// 120 is a full notch.
constexpr int32_t kWheelNotch = 3 * kLine;
constexpr int32_t kNoticeHeight = 24;

// The window side of this code holds text as UTF-16, while addresses, paths and the page engine
// work in UTF-8; these two helpers are the crossing points.
std::string utf8Of(std::u16string_view text) { return platform::utf8FromUtf16(text); }

std::u16string utf16Of(std::string_view text) { return platform::utf16FromUtf8(text); }

// Used for the address and the reason put into the error page, so that their characters show as
// text and do not become elements. Going byte by byte suits UTF-8, because the bytes of a
// multi-byte character never equal one of these ASCII signs.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || url.find_first_of("/?#") < colon) {
        return {};
    }
    std::string scheme = url.substr(0, colon);
    // The lambda takes an unsigned char because tolower is undefined for the negative values a
    // plain char may hold.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

// The path of a "file:" address: "file://" and an empty or "localhost"
// host, "%xx" decoded (other characters as they stand, as addresses made
// without escaping hold them).
bool pathOfFileUrl(const std::string& url, std::string& path) {
    std::string rest = url.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        rest.erase(0, 2);
        const size_t slash = rest.find('/');
        const std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") {
            return false;
        }
        // A host with nothing after it names the root directory.
        rest = slash == std::string::npos ? std::string("/") : rest.substr(slash);
    }
    // The query and fragment are cut before decoding, so an encoded "%23" or "%3F" stays part of
    // the file name instead of ending it.
    rest = rest.substr(0, rest.find_first_of("?#"));
    path.clear();
    for (size_t i = 0; i < rest.size(); ++i) {
        // Two hex digits must follow the percent sign within the text; otherwise it is kept as it
        // stands, so "50%" and "a%zz" pass through unchanged.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // Only an absolute path is accepted: "file:a.html" decodes to "a.html" and is refused, so
    // nothing is read relative to the working directory.
    return !path.empty() && path[0] == '/';
}

// At most `cap` bytes of a file; a longer file is cut there.
bool readFile(const std::string& path, size_t cap, std::string& body, std::string& reason) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    // Checked before opening: a directory has no bytes to show, and opening a pipe could wait for
    // a writer without end.
    if (!S_ISREG(status.st_mode)) {
        reason = "it is not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "it cannot be opened";
        return false;
    }
    // The buffer is sized from the file's length and the cap, so a 25-byte file with a cap of 10
    // gives 10 bytes. If the file shrank after the stat call, the read comes up short and the
    // resize to gcount drops the unread zero bytes. A short read is not a failure; only a bad
    // stream is.
    body.assign(static_cast<size_t>(std::min<off_t>(status.st_size, static_cast<off_t>(cap))), '\0');
    in.read(body.data(), static_cast<std::streamsize>(body.size()));
    body.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        reason = "it cannot be read";
        return false;
    }
    return true;
}

// What one browser window remembers. The page is null until the first load, and url holds the
// address as it was given, not the form it was read by. A laidOut size of -1 by -1 matches no
// client area and so forces the next ensureLayout to work. scrollBar and scrollTop are results of
// that layout, in pixels for scrollTop, and hold good only for it.
struct BrowserState {
    std::u16string url;
    bool theaterMode = false;
    BrowserFetcher fetcher;
    std::chrono::milliseconds deadline = detail::PageLimits().deadline;
    std::unique_ptr<detail::HtmlPage> page;
    bool errorPage = false;
    int32_t scrollTop = 0;
    Size laidOut{-1, -1};
    bool scrollBar = false;
    detail::ScrollDrag drag;
};

// Guards the function object that navigationObserver returns by reference; take it before calling
// that function.
std::mutex observerLock;
BrowserNavigationObserver& navigationObserver() {
    static BrowserNavigationObserver observer;
    return observer;
}

bool isBrowser(WindowHandle window) { return window != nullptr && getClassName(window) == WC_BROWSER; }

BrowserState& stateOf(WindowHandle window) { return detail::controlState<BrowserState>(window); }

bool isWebAddress(const std::string& url) {
    const std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https";
}

// Reads by scheme: files directly, web addresses through the fetcher. A false result comes with a
// reason, which load prints on the error page followed by a full stop, so the texts here have
// none. The time limit reaches only the fetcher; the cap applies to both kinds.
bool readAddress(const BrowserState& state, const std::string& url, size_t cap,
                 std::chrono::milliseconds within, std::string& body, std::string& reason) {
    const std::string scheme = schemeOf(url);
    if (scheme == "file") {
        std::string path;
        if (!pathOfFileUrl(url, path)) {
            reason = "the address names no local file";
            return false;
        }
        return readFile(path, cap, body, reason);
    }
    if (scheme == "http" || scheme == "https") {
        if (!state.fetcher) {
            reason = "web pages are not read here";
            return false;
        }
        return state.fetcher(utf16Of(url), BrowserFetchLimits{within, cap}, body, reason);
    }
    reason = scheme.empty() ? "the address is not complete"
                            : "addresses of the kind \"" + scheme + ":\" are not read";
    return false;
}

// The area the page is drawn in: the client less the notice and the scroll bar.
Rect pageArea(WindowHandle window, const BrowserState& state) {
    Rect client;
    getClientRect(window, client);
    if (state.page != nullptr && !state.page->notice().empty()) {
        client.top = std::min(client.bottom, client.top + kNoticeHeight);
    }
    if (state.scrollBar) {
        client.right = std::max(client.left, client.right - detail::kScrollBarSize);
    }
    return client;
}

// The largest valid scrollTop: a page 500 high in an area 176 high can be scrolled by 324, and a
// page that fits by 0.
int32_t maximumScroll(WindowHandle window, const BrowserState& state) {
    return state.page == nullptr ? 0 : std::max(0, state.page->height() - pageArea(window, state).height());
}

// Lays the page out for the window's size when that changed; a page taller
// than the window gets the scroll bar and is laid out beside it.
void ensureLayout(WindowHandle window, BrowserState& state) {
    Rect client;
    getClientRect(window, client);
    const Size size{client.width(), client.height()};
    if (state.page == nullptr || size == state.laidOut) {
        return;
    }
    state.laidOut = size;
    // The first pass assumes no bar, since pageArea subtracts the bar's width when this is set.
    // Only if the page proves too tall is it laid out again in the narrower area. The choice is
    // not revisited after that, so the layout cannot flip back and forth between the two widths.
    state.scrollBar = false;
    Rect area = pageArea(window, state);
    state.page->layout(area.width(), area.height());
    if (detail::placeScrollBars(area, Size{area.width(), state.page->height()}, true, false).vertical) {
        state.scrollBar = true;
        area = pageArea(window, state);
        state.page->layout(area.width(), area.height());
    }
    // Clamped last, because a new width changes the page's height and with it the furthest
    // position.
    state.scrollTop = std::clamp(state.scrollTop, 0, maximumScroll(window, state));
}

// The way scroll requests reach scrollTop: callers may pass a position far out of range, since it
// is bounded here. The window is redrawn only when the bounded position differs, so scrolling on
// at either end costs no painting.
void scrollTo(WindowHandle window, BrowserState& state, int32_t top) {
    ensureLayout(window, state);
    const int32_t bounded = std::clamp(top, 0, maximumScroll(window, state));
    if (bounded != state.scrollTop) {
        state.scrollTop = bounded;
        invalidateRect(window);
    }
}

// Reads and parses before returning. A failed read still produces a page, built from the address
// and the reason, so state.page is never null afterwards. The old page stays in place until the
// new one is loaded.
void load(WindowHandle window, BrowserState& state, const std::string& url) {
    detail::PageLimits limits;
    limits.deadline = state.deadline;
    // Taken before the page's own read, so that the time it uses counts against the deadline of
    // the pictures and style sheets that follow.
    const auto started = std::chrono::steady_clock::now();
    std::string body;
    std::string reason;
    // A byte past the limit, so that a longer page is cut with the notice.
    state.errorPage = !readAddress(state, url, limits.maximumBytes + 1, limits.deadline, body, reason);
    if (state.errorPage) {
        body =
            "<html><head><title>This page cannot be shown</title></head>"
            "<body style=\"font-family: sans-serif; margin: 24px; color: #222\">"
            "<h2 style=\"color: #8a1c1c\">This page cannot be shown</h2><p>" +
            escapeHtml(url) + "</p><p style=\"color: #555\">" + escapeHtml(reason) + ".</p></body></html>";
    }
    // A page from the web reads nothing of the machine's files, as browsers keep it.
    const bool fromWeb = isWebAddress(url);
    // The page keeps this function and calls it for what it refers to. It holds the state by
    // reference, so the state must outlive the page it owns and must not move. One cap serves all
    // kinds of content, hence the larger of the two limits, plus one byte so that an answer over
    // the limit can be told from one that just fits.
    auto page = std::make_unique<detail::HtmlPage>(
        [&state, fromWeb, cap = std::max(limits.maximumBytes, limits.maximumPictureBytes) + 1](
            const std::string& address, std::chrono::milliseconds within, std::string& bytes,
            std::string& why) {
            if (fromWeb && !isWebAddress(address)) {
                why = "a web page reads no local files";
                return false;
            }
            return readAddress(state, address, cap, within, bytes, why);
        },
        limits);
    page->load(std::move(body), url, started);
    state.page = std::move(page);
    state.scrollTop = 0;
    // Forces a layout of the new page even though the window's size is the same as before.
    state.laidOut = Size{-1, -1};
    invalidateRect(window);
}

// A link the page was clicked on: a place in it is scrolled to, a local page
// opened in the control, web and mail addresses handed to the desktop.
void follow(WindowHandle window, BrowserState& state, const std::string& link) {
    const std::string current = utf8Of(state.url);
    const size_t hash = link.find('#');
    if (hash != std::string::npos && link.substr(0, hash) == current.substr(0, current.find('#'))) {
        const int32_t top = state.page->anchorTop(link.substr(hash + 1));
        scrollTo(window, state, top < 0 ? 0 : top);
        return;
    }
    const std::string scheme = schemeOf(link);
    // A local page may lead to another local page, but a link from a web page to a local file does
    // nothing. Links of schemes not named here are dropped as well.
    if (scheme == "file" && !isWebAddress(current)) {
        state.url = utf16Of(link);
        load(window, state, link);
    } else if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp") {
        platform::launch({"xdg-open", link});
    }
}

// What a scroll request's position carries (16 bits): a taller page scrolls
// by the bar in steps of this many pixels.
int32_t scrollUnit(const BrowserState& state) {
    const int32_t height = state.page != nullptr ? state.page->height() : 0;
    // Rounds up height / 65535, so the height in units always fits 16 bits. A page 65535 high has
    // unit 1; one 100000 high has 1 + 99999 / 65535 = 2 and a range of 50000, and a thumb position
    // of 30000 then means pixel 60000.
    return 1 + std::max(0, height - 1) / 0xFFFF;
}

// The scroll bar beside the page: its range is the page's height, the view's
// and how far it is scrolled, in scroll units.
detail::ScrollBars scrollBarsOf(WindowHandle window, const BrowserState& state) {
    detail::ScrollBars bars = detail::unscrolled(pageArea(window, state));
    bars.vertical = state.scrollBar;
    const int32_t unit = scrollUnit(state);
    // The three values must share the unit that onScroll multiplies the thumb position by, or the
    // page would jump while the thumb is dragged.
    bars.down = {state.page != nullptr ? state.page->height() / unit : 0, bars.view.height() / unit,
                 state.scrollTop / unit};
    return bars;
}

// Draws for both WM_PAINT and WM_PRINTCLIENT, so it relies on the given context alone. The white
// fill comes first, which also covers a window without a page; the notice and the scroll bar go on
// after the page.
void drawBrowser(WindowHandle window, BrowserState& state, DeviceContextHandle dc) {
    ensureLayout(window, state);
    Rect client;
    getClientRect(window, client);
    fillSolidRect(dc, client, 0xFFFFFF);
    if (state.page == nullptr) {
        return;
    }
    const Rect area = pageArea(window, state);
    Surface surface;
    Rect clip;
    if (getSurface(dc, surface) && getClipBox(dc, clip)) {
        // The page draws straight into the surface, past the context, so client coordinates must
        // be moved by the viewport origin here. With an origin of (10, 50) and an area starting at
        // (0, 24), the page's corner lands at (10, 74). The clip box is cut to the page area so
        // that the page stays off the notice and the scroll bar.
        const Point origin = getViewportOrg(dc);
        const Rect inside{std::max(clip.left, area.left) + origin.x, std::max(clip.top, area.top) + origin.y,
                          std::min(clip.right, area.right) + origin.x,
                          std::min(clip.bottom, area.bottom) + origin.y};
        state.page->draw(surface, Point{area.left + origin.x, area.top + origin.y}, state.scrollTop, inside);
    }
    if (!state.page->notice().empty()) {
        const Rect bar{client.left, client.top, client.right, area.top};
        fillSolidRect(dc, bar, rgb(0xFF, 0xF3, 0xC4));
        fillSolidRect(dc, Rect{bar.left, bar.bottom - 1, bar.right, bar.bottom}, rgb(0xD8, 0xB6, 0x4C));
        const GdiObjectHandle font = selectObject(dc, getStockObject(DEFAULT_GUI_FONT));
        setBkMode(dc, TRANSPARENT);
        setTextColor(dc, 0x000000);
        Rect text{bar.left + 8, bar.top, bar.right - 8, bar.bottom - 1};
        drawText(dc, utf16Of(state.page->notice()), text,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        // Puts the former font back, as the context belongs to the caller and may be drawn with
        // afterwards.
        selectObject(dc, font);
    }
    detail::drawScrollBars(dc, scrollBarsOf(window, state));
}

void paintBrowser(WindowHandle window, BrowserState& state) {
    const DeviceContextHandle dc = getDC(window);
    if (dc == nullptr) {
        return;
    }
    drawBrowser(window, state, dc);
    releaseDC(window, dc);
    // The context comes from getDC, which does not mark the window as painted; without this step
    // WM_PAINT would keep coming.
    validateRect(window);
}

void onScroll(WindowHandle window, BrowserState& state, WParam wParam) {
    ensureLayout(window, state);
    // A page step leaves one line of the old view visible: an area 176 high moves by 156. It never
    // falls below one line, so paging still moves in a very low window.
    const int32_t page = std::max(kLine, pageArea(window, state).height() - kLine);
    switch (loWord(wParam)) {
        case SB_LINEUP:
            scrollTo(window, state, state.scrollTop - kLine);
            break;
        case SB_LINEDOWN:
            scrollTo(window, state, state.scrollTop + kLine);
            break;
        case SB_PAGEUP:
            scrollTo(window, state, state.scrollTop - page);
            break;
        case SB_PAGEDOWN:
            scrollTo(window, state, state.scrollTop + page);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // Undoes the division made in scrollBarsOf. For pages over 65535 pixels the thumb
            // therefore moves in steps of more than one pixel.
            scrollTo(window, state, static_cast<int32_t>(hiWord(wParam)) * scrollUnit(state));
            break;
        case SB_TOP:
            scrollTo(window, state, 0);
            break;
        case SB_BOTTOM:
            // Simply a position beyond the end, which scrollTo brings back to the maximum.
            scrollTo(window, state, INT32_MAX / 2);
            break;
        default:
            break;
    }
}

// Translates keys into the requests of the scroll bar, so both move by the same steps. False means
// the key was not used and goes on to the default procedure.
bool onKey(WindowHandle window, BrowserState& state, WParam key) {
    const bool shift = (getKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (key) {
        case VK_UP:
            onScroll(window, state, SB_LINEUP);
            return true;
        case VK_DOWN:
            onScroll(window, state, SB_LINEDOWN);
            return true;
        case VK_PRIOR:
            onScroll(window, state, SB_PAGEUP);
            return true;
        case VK_NEXT:
            onScroll(window, state, SB_PAGEDOWN);
            return true;
        case VK_SPACE:
            onScroll(window, state, shift ? SB_PAGEUP : SB_PAGEDOWN);
            return true;
        case VK_HOME:
            onScroll(window, state, SB_TOP);
            return true;
        case VK_END:
            onScroll(window, state, SB_BOTTOM);
            return true;
        default:
            return false;
    }
}

// A client point as the page's point.
Point onPage(WindowHandle window, const BrowserState& state, Point at) {
    const Rect area = pageArea(window, state);
    return Point{at.x - area.left, at.y - area.top + state.scrollTop};
}

// The scroll bar is asked first, and a message it uses never reaches the page, so dragging the
// thumb across a link neither hovers nor presses it. The page gets each point twice: in its own
// coordinates, which move with scrolling, and relative to the visible area, which do not.
LResult onMouse(WindowHandle window, BrowserState& state, uint32_t message, LParam lParam) {
    const Point at = lParamToPoint(lParam);
    // The bar's arrows step a line, its track a page, its thumb is dragged.
    if (message == WM_LBUTTONDOWN) {
        setFocus(window);
        if (detail::pressScrollBars(window, scrollBarsOf(window, state), at, state.drag)) {
            return 0;
        }
    }
    if (detail::followScrollDrag(window, scrollBarsOf(window, state), message, at, state.drag)) {
        return 0;
    }
    if (state.page == nullptr) {
        return 0;
    }
    ensureLayout(window, state);
    const Point page = onPage(window, state, at);
    const Rect area = pageArea(window, state);
    const int32_t clientX = at.x - area.left;
    const int32_t clientY = at.y - area.top;
    bool changed = false;
    if (message == WM_MOUSEMOVE) {
        changed = state.page->mouseMove(page.x, page.y, clientX, clientY);
        setCursor(loadCursor(state.page->overLink() ? kCursorHand : kCursorArrow));
    } else if (message == WM_LBUTTONDOWN) {
        changed = state.page->buttonDown(page.x, page.y, clientX, clientY);
    } else if (message == WM_LBUTTONUP) {
        changed = state.page->buttonUp(page.x, page.y, clientX, clientY);
        // Held in a string of its own, because follow may load another page and so destroy the one
        // the link came from. That is also why nothing touches the page after the call.
        const std::string link = state.page->takeLink();
        if (!link.empty()) {
            follow(window, state, link);
            return 0;
        }
    }
    if (changed) {
        invalidateRect(window);
    }
    return 0;
}

}  // namespace

namespace detail {

LResult browserProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_PAINT:
            paintBrowser(window, stateOf(window));
            return 0;
        case WM_PRINTCLIENT:
            if (wParam != 0) {
                drawBrowser(window, stateOf(window), reinterpret_cast<DeviceContextHandle>(wParam));
            }
            return 0;
        // No layout here: the repaint finds that the size differs from laidOut and does it once.
        case WM_SIZE:
            invalidateRect(window);
            return 0;
        // Asks a dialog to pass the arrow keys on to this window instead of moving the focus with
        // them.
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            if (onKey(window, stateOf(window), wParam)) {
                return 0;
            }
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_VSCROLL:
            onScroll(window, stateOf(window), wParam);
            return 0;
        case WM_MOUSEWHEEL: {
            BrowserState& state = stateOf(window);
            scrollTo(window, state,
                     state.scrollTop - static_cast<int16_t>(hiWord(wParam)) * kWheelNotch / 120);
            return 0;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            return onMouse(window, stateOf(window), message, lParam);
        case WM_CAPTURECHANGED: {
            BrowserState& state = stateOf(window);
            // The message carries no point, so an empty one is passed; the drag code has to hear
            // that the mouse capture has gone elsewhere.
            detail::followScrollDrag(window, scrollBarsOf(window, state), message, {}, state.drag);
            return 0;
        }
        case WM_NCDESTROY:
            // The last message a window receives, so no later one needs the state again.
            dropControlState<BrowserState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

}  // namespace detail

void setBrowserNavigationObserver(BrowserNavigationObserver observer) {
    std::lock_guard guard(observerLock);
    navigationObserver() = std::move(observer);
}

bool browserSetFetcher(WindowHandle browser, BrowserFetcher fetcher) {
    if (!isBrowser(browser)) {
        return false;
    }
    // Takes effect at the next read without reloading anything. The page on show looks the fetcher
    // up in the state at each call, so it uses the new one too.
    stateOf(browser).fetcher = std::move(fetcher);
    return true;
}

bool browserSetPageDeadline(WindowHandle browser, std::chrono::milliseconds deadline) {
    if (!isBrowser(browser)) {
        return false;
    }
    // Zero and negative times become 1 ms. The page already loaded keeps the limits it was made
    // with.
    stateOf(browser).deadline = std::max(deadline, std::chrono::milliseconds(1));
    return true;
}

// True means the window is a browser control, not that the page could be read;
// browserShowsErrorPage tells that. The observer hears of the address before the read starts, so
// also of those that fail.
bool browserNavigate(WindowHandle browser, std::u16string_view url) {
    if (!isBrowser(browser)) {
        return false;
    }
    BrowserNavigationObserver observer;
    {
        std::lock_guard guard(observerLock);
        // Copied so that it can be called with the lock released: an observer that sets another
        // observer would otherwise wait for a lock its own thread holds.
        observer = navigationObserver();
    }
    if (observer) {
        observer(url);
    }
    BrowserState& state = stateOf(browser);
    state.url = url;
    std::string address = utf8Of(url);
    // A bare path is the file it names.
    if (!address.empty() && address[0] == '/') {
        address = "file://" + address;
    }
    load(browser, state, address);
    return true;
}

std::u16string browserLocation(WindowHandle browser) {
    return isBrowser(browser) ? stateOf(browser).url : std::u16string();
}

bool browserSetTheaterMode(WindowHandle browser, bool on) {
    if (!isBrowser(browser)) {
        return false;
    }
    stateOf(browser).theaterMode = on;
    return true;
}

bool browserTheaterMode(WindowHandle browser) { return isBrowser(browser) && stateOf(browser).theaterMode; }

bool browserShowsErrorPage(WindowHandle browser) { return isBrowser(browser) && stateOf(browser).errorPage; }

std::u16string browserPageNotice(WindowHandle browser) {
    if (!isBrowser(browser) || stateOf(browser).page == nullptr) {
        return {};
    }
    return utf16Of(stateOf(browser).page->notice());
}

int32_t browserPageHeight(WindowHandle browser) {
    if (!isBrowser(browser) || stateOf(browser).page == nullptr) {
        return 0;
    }
    // Laid out first, so the height belongs to the window's present width even if nothing has been
    // painted yet.
    ensureLayout(browser, stateOf(browser));
    return stateOf(browser).page->height();
}

int32_t browserScrollTop(WindowHandle browser) { return isBrowser(browser) ? stateOf(browser).scrollTop : 0; }

std::vector<BrowserTextBlock> browserTextBlocks(WindowHandle browser, std::string_view selector) {
    std::vector<BrowserTextBlock> out;
    if (!isBrowser(browser) || stateOf(browser).page == nullptr) {
        return out;
    }
    BrowserState& state = stateOf(browser);
    ensureLayout(browser, state);
    const Rect area = pageArea(browser, state);
    // The reverse of onPage: a box at 400 on the page, with the area's top at 24 and scrollTop at
    // 300, is at 124 in the window. Boxes scrolled out of view get coordinates outside the client
    // area.
    const auto onView = [&](const Rect& box) {
        return Rect{box.left + area.left, box.top + area.top - state.scrollTop, box.right + area.left,
                    box.bottom + area.top - state.scrollTop};
    };
    for (const detail::PageTextBox& block : state.page->textBlocks(std::string(selector))) {
        // An element without words has a box of no size; it is reported as an empty rectangle, not
        // as one shifted to some place in the window.
        const bool worded = block.box.width() > 0 || block.box.height() > 0;
        out.push_back({utf16Of(block.text), worded ? onView(block.box) : Rect{}, onView(block.element)});
    }
    return out;
}

}  // namespace platform::ui
