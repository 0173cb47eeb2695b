#pragma once
// The web browser control as far as the add-in's browser window uses it: a
// child window that is sent to an address and shows the page there, laid out
// by the HTML engine (HtmlPage.h) with its style sheets and pictures. Local
// files ("file:" addresses) are read directly; web addresses through the
// fetcher the owner gives (without one they are not read), all of a page
// within its deadline. A page that
// cannot be read shows an error page in its place. The page scrolls with
// the wheel, the scroll bar at its right and the keys (arrows, Page Up and
// Down, Home, End, Space); a link to a local page or a place in the page is
// followed inside, any other web or mail link is handed to the desktop's
// opener. Dialog templates name the control by its class identifier, as they
// name the ActiveX control it stands for.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui {

inline constexpr char16_t WC_BROWSER[] = u"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// What reading a web address may take: the time left of the page's deadline,
// and the bytes kept of a longer answer (cut there, not refused).
struct BrowserFetchLimits {
    std::chrono::milliseconds within{0};
    size_t maximumBytes = 0;
};
// Reads a web address: the body, or false with the reason.
using BrowserFetcher = std::function<bool(std::u16string_view url, const BrowserFetchLimits& limits,
                                          std::string& body, std::string& reason)>;
bool browserSetFetcher(WindowHandle browser, BrowserFetcher fetcher);
// The time a page and everything it refers to may take to read (5 s unless
// set), counted from the start of the page's own read: what has not arrived
// by then is left out, and the notice says so.
bool browserSetPageDeadline(WindowHandle browser, std::chrono::milliseconds deadline);

// Told of each address a browser control is sent to (a host program without
// a screen reports the pages so); null takes the observer away.
using BrowserNavigationObserver = std::function<void(std::u16string_view url)>;
void setBrowserNavigationObserver(BrowserNavigationObserver observer);

// Shows the page at the address (Navigate2); false for a window that is no
// browser control. The page is read and parsed at once.
bool browserNavigate(WindowHandle browser, std::u16string_view url);
// The address last navigated to; empty for none or another window.
std::u16string browserLocation(WindowHandle browser);
// The TheaterMode property.
bool browserSetTheaterMode(WindowHandle browser, bool on);
bool browserTheaterMode(WindowHandle browser);

// What the control shows, for those who check it: whether the error page
// stands in for the page, the notice of a page cut at the limits of what is
// laid out, the page's height and how far it is scrolled (pixels).
bool browserShowsErrorPage(WindowHandle browser);
std::u16string browserPageNotice(WindowHandle browser);
int32_t browserPageHeight(WindowHandle browser);
int32_t browserScrollTop(WindowHandle browser);

// Each element matching the CSS selector: its text, where its first word is
// and where the element's content is, in the control's client coordinates as
// it is scrolled now.
struct BrowserTextBlock {
    std::u16string text;
    Rect box;
    Rect element;
};
std::vector<BrowserTextBlock> browserTextBlocks(WindowHandle browser, std::string_view selector);

}  // namespace platform::ui
