#pragma once
// One web page laid out by the HTML and CSS engine (litehtml) and drawn into
// a surface: its text in the fonts the page asks for, backgrounds, borders,
// list markers and PNG or BMP pictures. Pages come from outside, so what is
// laid out is bounded: a page longer than the byte limit, nested deeper,
// holding more elements or table cells than the limits is cut where it
// passes them (the notice says so); pictures too large or undecodable are
// left out, and so are those past the page's budget of pixels (with the
// notice), as is what has not arrived by the page's deadline. Pictures are drawn at the size the page gives
// them from the one decoded copy, not kept at each size. Not for callers outside platform/ui.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/core/Types.h"
#include "platform/ui/gdi/DeviceContext.h"

namespace platform::ui::detail {

struct PageLimits {
    size_t maximumBytes = size_t{4} << 20;
    int32_t maximumDepth = 256;
    size_t maximumElements = 20000;
    size_t maximumPictureBytes = size_t{16} << 20;
    int64_t maximumPicturePixels = int64_t{4096} * 4096;
    int32_t maximumStyleSheets = 32;
    // The decoded pictures of a page together.
    int64_t maximumPagePixels = int64_t{32} << 20;
    // The cells of a page's table grids together: a cell spanning columns or
    // rows counts each it covers, as the engine holds one for each.
    int64_t maximumTableCells = 250000;
    // For reading the page and everything it refers to, from the start of
    // its own read: what has not arrived by then is left out.
    std::chrono::milliseconds deadline{5000};
};

// What a page holds of its budget.
struct PageUsage {
    int64_t picturePixels = 0;
    int64_t tableCells = 0;
};

// Reads what a page refers to (its style sheets and pictures) by absolute
// address within the time given: the bytes, or false with the reason.
using PageReader = std::function<bool(const std::string& url, std::chrono::milliseconds within,
                                      std::string& body, std::string& reason)>;

// An address relative to a base, made absolute ("file:///a/b.html" and
// "c.png" give "file:///a/c.png"); the fragment stays.
std::string resolveUrl(const std::string& base, const std::string& relative);

// Cuts markup that passes the limits, at the tag where it does; the notice
// for the reader, or empty when nothing was cut. Flex and grid boxes of its
// styles, which the engine does not lay out, become blocks (so do those of
// the style sheets it reads); a column span past 1000 is 1000, as browsers
// take it. With `usage`, the table cells of what is kept go into it.
std::string boundMarkup(std::string& html, const PageLimits& limits, PageUsage* usage = nullptr);

// A piece of text as laid out, in page coordinates.
struct PageTextBox {
    std::string text;  // UTF-8
    Rect box;
    Rect element;  // the element's content box (textBlocks only)
};

class HtmlPage {
public:
    HtmlPage(PageReader reader, PageLimits limits = PageLimits());
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // Parses the page found at `url` (UTF-8 markup), bounding it first; its
    // deadline counts from `started`, when its read began.
    void load(std::string html, const std::string& url,
              std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now());
    // Lays it out for a view of this size; the page's own size afterwards.
    void layout(int32_t width, int32_t height);
    int32_t width() const;
    int32_t height() const;
    // What the page was cut at, or empty.
    const std::string& notice() const { return notice_; }
    const std::string& title() const { return title_; }
    const std::string& url() const { return url_; }
    // What the page holds of its budget now.
    PageUsage usage() const;

    // Draws the page with its point (0, scrollY) at `origin` of the surface,
    // inside `clip` (surface coordinates).
    void draw(const Surface& surface, Point origin, int32_t scrollY, const Rect& clip);

    // Mouse at a page point (the view point for `client`); true when the
    // page looks different. A click that ends on a link leaves its address
    // for takeLink.
    bool mouseMove(int32_t x, int32_t y, int32_t clientX, int32_t clientY);
    bool buttonDown(int32_t x, int32_t y, int32_t clientX, int32_t clientY);
    bool buttonUp(int32_t x, int32_t y, int32_t clientX, int32_t clientY);
    bool mouseLeave();
    std::string takeLink();
    // Whether the mouse is over something clickable.
    bool overLink() const;

    // The page y of the element with the id; -1 when there is none.
    int32_t anchorTop(const std::string& id) const;
    // Each element matching the CSS selector: its whole text and the box of
    // its first word (an empty box when it has no text).
    std::vector<PageTextBox> textBlocks(const std::string& selector) const;
    // Every word as laid out.
    std::vector<PageTextBox> words() const;

    struct Container;

private:
    void noteLeftOut();

    std::unique_ptr<Container> container_;
    std::string markupNotice_;
    PageUsage tableCells_;
    std::string notice_;
    std::string title_;
    std::string url_;
};

}  // namespace platform::ui::detail
