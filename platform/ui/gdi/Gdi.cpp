// Drawing: pens, brushes, fonts and regions in a table of the process, each
// context's drawing state beside it, and drawing on the pixels of the
// context's surface.

#include "platform/ui/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/gdi/FontFaces.h"
#include "platform/ui/gdi/Png.h"

namespace platform::ui {

namespace {

// Stands for "no pixel" or "no context": read answers it outside the surface and the colour
// functions answer it when the handle is no context. It cannot clash with a real colour, because
// those use the low 24 bits alone.
constexpr uint32_t kInvalidColor = 0xFFFFFFFF;
// Above zero, so a FontRequest takes it as the cell height, ascent plus descent, and not as the em
// height.
constexpr int32_t kFontHeight = 13;

struct Pen {
    int style = PS_SOLID;
    int32_t width = 1;
    uint32_t color = 0;
};
struct Brush {
    // A hollow brush is still a valid object that can be selected, but brushOf answers null for
    // it, so shapes skip their fill.
    bool hollow = false;
    uint32_t color = 0;
};
struct Font {
    LogFont font;
};
struct Region {
    std::vector<Rect> rects;  // not overlapping
};

struct Object {
    std::variant<Pen, Brush, Font, Region> value;
    // Stock objects are shared by all contexts and live as long as the process;
    // deleteDrawingObject refuses them because of this flag.
    bool stock = false;
};

// A context's drawing state; the pixels are the context's surface.
struct Context {
    // The selected objects are kept as handles and looked up again at each use.
    // deleteDrawingObject compares these three fields to refuse deleting an object that is still
    // selected.
    GdiObject pen = nullptr;
    GdiObject brush = nullptr;
    GdiObject font = nullptr;
    uint32_t textColor = 0;
    uint32_t backgroundColor = rgb(255, 255, 255);
    int backgroundMode = OPAQUE;
    // Added to a caller's coordinates to get device coordinates. It is applied once, in put and
    // read for pixels and at the point where a clip rectangle is stored.
    Point origin;
    // Where the next lineTo starts, in the context's own coordinates, so a later change of origin
    // moves it along.
    Point current;
    bool clipped = false;
    Rect clip;  // in device coordinates, when clipped
    struct Saved {
        Point origin;
        bool clipped;
        Rect clip;
        uint32_t textColor;
        uint32_t backgroundColor;
        int backgroundMode;
        GdiObject pen;
        GdiObject brush;
        GdiObject font;
    };
    std::vector<Saved> saved;
    // Grows by one entry for each drawEdge and drawFrameControl call on this context, and goes
    // away with the state in forgetDrawingState.
    std::vector<DrawingRecord> records;
    // Filled in for each drawing call.
    Surface surface;
    // Set afresh by drawingContext together with the surface. While it is false, put does nothing
    // and read answers kInvalidColor, but colours, fonts and clipping can still be set and
    // queried.
    bool drawable = false;
};

// Rectangles that do not meet give an empty one instead of one turned inside out: {0,0,5,5} with
// {8,0,10,5} first gives left 8 and right 5, and right is then raised to 8. Callers can therefore
// test width and height against zero.
Rect intersection(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

// One lock for both tables: drawing is short and contexts are used by one thread at a time.
std::recursive_mutex& lock() {
    // Recursive because locked code calls functions that lock again: contextOf reaches stock,
    // which locks while it builds the table, and fillRgn calls fillRect. A plain mutex would block
    // on itself there.
    static std::recursive_mutex m;
    return m;
}
std::unordered_map<GdiObject, std::unique_ptr<Object>>& objects() {
    // The objects sit behind unique_ptr, so a rehash of the map leaves their addresses alone. Both
    // the handles, which are those addresses, and the pointers from objectOf stay good until the
    // entry is erased.
    static std::unordered_map<GdiObject, std::unique_ptr<Object>> all;
    return all;
}
std::unordered_map<DeviceContextHandle, std::unique_ptr<Context>>& contexts() {
    static std::unordered_map<DeviceContextHandle, std::unique_ptr<Context>> all;
    return all;
}

// Looks the handle up as a key and never follows it as a pointer, so a stale or foreign handle
// gives null. The caller holds the lock and must not keep the pointer past it.
Object* objectOf(GdiObject handle) {
    const auto found = objects().find(handle);
    return found != objects().end() ? found->second.get() : nullptr;
}
GdiObject stock(int index);

// A context's state, made with the defaults on first use; null for what is not a context.
Context* contextOf(DeviceContextHandle handle) {
    const auto found = contexts().find(handle);
    if (found != contexts().end()) {
        return found->second.get();
    }
    if (!isDeviceContext(handle)) {
        return nullptr;
    }
    auto made = std::make_unique<Context>();
    made->pen = stock(BLACK_PEN);
    made->brush = stock(WHITE_BRUSH);
    // A context that belongs to a window starts with the dialog font and a memory context with the
    // bold system font, so text measured on a fresh memory context differs from the window's until
    // a font is selected.
    made->font = windowFromDC(handle) != nullptr ? stock(DEFAULT_GUI_FONT) : stock(SYSTEM_FONT);
    Context* context = made.get();
    contexts().emplace(handle, std::move(made));
    return context;
}

// The context with its surface looked up for one drawing call.
Context* drawingContext(DeviceContextHandle handle) {
    Context* context = contextOf(handle);
    if (context != nullptr) {
        // The surface is fetched again for each call because another bitmap may have been selected
        // since the last one. Pixels are written as three bytes at 3 or 4 bytes a pixel, so
        // surfaces of other depths count as not drawable.
        context->drawable = getSurface(handle, context->surface) &&
                            (context->surface.bitsPerPixel == 24 || context->surface.bitsPerPixel == 32);
    }
    return context;
}
// Answers null both for an unknown handle and for an object of another kind, so callers test for
// one thing: as<Brush> on a pen's handle is null.
template <class T>
T* as(GdiObject handle) {
    Object* object = objectOf(handle);
    return object != nullptr ? std::get_if<T>(&object->value) : nullptr;
}

// The object's own address becomes its handle, which makes it unique for as long as the object
// lives. Call it with the lock held, since it changes the shared table.
GdiObject add(Object object) {
    auto owned = std::make_unique<Object>(std::move(object));
    auto* handle = reinterpret_cast<GdiObject>(owned.get());
    objects().emplace(handle, std::move(owned));
    return handle;
}

GdiObject stock(int index) {
    // Built once, on the first call. Slots that are not filled below stay null, so an index inside
    // the table can still answer null, just as one outside it does.
    static const std::vector<GdiObject> all = [] {
        std::lock_guard<std::recursive_mutex> guard(lock());
        std::vector<GdiObject> made(DEFAULT_GUI_FONT + 1, nullptr);
        const auto brush = [](uint32_t color) { return Object{Brush{false, color}, true}; };
        made[WHITE_BRUSH] = add(brush(rgb(255, 255, 255)));
        made[LTGRAY_BRUSH] = add(brush(rgb(192, 192, 192)));
        made[GRAY_BRUSH] = add(brush(rgb(128, 128, 128)));
        made[DKGRAY_BRUSH] = add(brush(rgb(64, 64, 64)));
        made[BLACK_BRUSH] = add(brush(0));
        made[NULL_BRUSH] = add(Object{Brush{true, 0}, true});
        made[WHITE_PEN] = add(Object{Pen{PS_SOLID, 1, rgb(255, 255, 255)}, true});
        made[BLACK_PEN] = add(Object{Pen{PS_SOLID, 1, 0}, true});
        made[NULL_PEN] = add(Object{Pen{PS_NULL, 0, 0}, true});
        made[SYSTEM_FONT] =
            add(Object{Font{LogFont{kFontHeight, 0, FW_BOLD, false, false, false, u"System"}}, true});
        made[DEFAULT_GUI_FONT] =
            add(Object{Font{LogFont{kFontHeight, 0, FW_NORMAL, false, false, false, u"MS Shell Dlg"}}, true});
        return made;
    }();
    // The sign is tested before the cast; a negative index would otherwise turn into a huge
    // unsigned one.
    return index >= 0 && static_cast<size_t>(index) < all.size() ? all[static_cast<size_t>(index)] : nullptr;
}

// ---- pixels ----

uint8_t* pixelAt(const Surface& s, int32_t x, int32_t y) {
    // Rows are numbered from the top here, whatever the memory layout: on a bottom-up surface 10
    // rows high, y 0 is row 9 in memory. Nothing is checked against the surface's size, so callers
    // must have done that.
    const int32_t row = s.bottomUp ? s.height - 1 - y : y;
    return s.bits + static_cast<ptrdiff_t>(row) * s.stride + static_cast<ptrdiff_t>(x) * (s.bitsPerPixel / 8);
}

// The gate in front of the surface for the drawing code: it adds the origin, then drops what lies
// outside the surface or the clip. Shapes and text can therefore pass coordinates that run off any
// side.
void put(Context& dc, int32_t x, int32_t y, uint32_t color) {
    if (!dc.drawable) {
        return;
    }
    const int32_t dx = x + dc.origin.x;
    const int32_t dy = y + dc.origin.y;
    if (dx < 0 || dy < 0 || dx >= dc.surface.width || dy >= dc.surface.height) {
        return;
    }
    if (dc.clipped && !dc.clip.contains({dx, dy})) {
        return;
    }
    uint8_t* p = pixelAt(dc.surface, dx, dy);
    // The bytes in memory run blue, green, red. On a 32-bit surface the fourth byte keeps its
    // value.
    p[0] = blueOf(color);
    p[1] = greenOf(color);
    p[2] = redOf(color);
}

// In the context's coordinates.
uint32_t read(const Context& dc, int32_t x, int32_t y) {
    const int32_t dx = x + dc.origin.x;
    const int32_t dy = y + dc.origin.y;
    // The clip is not consulted here, unlike in put, so a pixel that may not be drawn on can still
    // be read.
    if (!dc.drawable || dx < 0 || dy < 0 || dx >= dc.surface.width || dy >= dc.surface.height) {
        return kInvalidColor;
    }
    const uint8_t* p = pixelAt(dc.surface, dx, dy);
    return rgb(p[2], p[1], p[0]);
}

// Right and bottom are not painted, so adjoining rectangles do not overlap, and an empty or
// inverted rectangle paints nothing because the loops never start. Each pixel passes through put,
// which applies origin and clip.
void fill(Context& dc, const Rect& r, uint32_t color) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            put(dc, x, y, color);
        }
    }
}

// A pen's dot at a point of a line (wider pens draw squares).
void plot(Context& dc, const Pen& pen, int32_t x, int32_t y, int32_t step) {
    if (pen.style == PS_NULL) {
        return;
    }
    // `step` counts the points from the start of the line. A dash is six points on and six off
    // (steps 0 to 5 drawn, 6 to 11 left out), a dot pattern is every second point. Styles not
    // tested here are drawn solid.
    if ((pen.style == PS_DASH && (step / 6) % 2 == 1) || (pen.style == PS_DOT && step % 2 == 1)) {
        return;
    }
    // The square is centred on the point, leaning to the top left for even widths: at x 10 a width
    // of 3 covers 9 to 11 and a width of 2 covers 9 and 10.
    const int32_t w = std::max(1, pen.width);
    for (int32_t dy = 0; dy < w; ++dy) {
        for (int32_t dx = 0; dx < w; ++dx) {
            put(dc, x - w / 2 + dx, y - w / 2 + dy, pen.color);
        }
    }
}

// Bresenham from one point up to (not including) the other.
void line(Context& dc, const Pen& pen, Point from, Point to) {
    // The error term decides at each point whether x, y or both move on. From (0,0) to (4,2) it
    // starts at 4 - 2 = 2 and the points drawn are (0,0), (1,1), (2,1) and (3,2). A line from a
    // point to itself draws nothing, and the dash pattern starts over with each call.
    int32_t x = from.x;
    int32_t y = from.y;
    const int32_t dx = std::abs(to.x - x);
    const int32_t dy = -std::abs(to.y - y);
    const int32_t sx = x < to.x ? 1 : -1;
    const int32_t sy = y < to.y ? 1 : -1;
    int32_t error = dx + dy;
    for (int32_t step = 0; x != to.x || y != to.y; ++step) {
        plot(dc, pen, x, y, step);
        const int32_t e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// Returned by value, with a PS_NULL pen standing in when the handle is no pen, so line and plot
// need no null check.
Pen penOf(const Context& dc) {
    const Pen* pen = as<Pen>(dc.pen);
    return pen != nullptr ? *pen : Pen{PS_NULL, 0, 0};
}

// Null means "do not fill", whether the brush is hollow or the handle is no brush. The pointer
// leads into the object table and is good only while the lock is held.
const Brush* brushOf(const Context& dc) {
    const Brush* brush = as<Brush>(dc.brush);
    return brush != nullptr && !brush->hollow ? brush : nullptr;
}

// The selected font's italic, underline and strike-out (none without a font).
LogFont effectsOf(const Context& dc) {
    const Font* font = as<Font>(dc.font);
    return font != nullptr ? font->font : LogFont{};
}

// ---- regions ----

// A region as rectangles: the cells of the grid of both regions' edges that
// the operation keeps, joined along rows.
std::vector<Rect> combine(const std::vector<Rect>& a, const std::vector<Rect>& b, int mode) {
    // The sorted edges, without duplicates, cut the plane into cells that no edge of either region
    // passes through, so each cell is wholly inside or wholly outside each region.
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    for (const std::vector<Rect>* list : {&a, &b}) {
        for (const Rect& r : *list) {
            xs.insert(xs.end(), {r.left, r.right});
            ys.insert(ys.end(), {r.top, r.bottom});
        }
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const auto inside = [](const std::vector<Rect>& list, Point p) {
        return std::any_of(list.begin(), list.end(), [&](const Rect& r) { return r.contains(p); });
    };
    std::vector<Rect> out;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            // The top left corner speaks for the whole cell. That needs contains to count the left
            // and top edges as inside and the right and bottom edges as outside.
            const Point probe{xs[i], ys[j]};
            // For {0,0,10,10} and {5,0,15,10} the x edges are 0, 5, 10 and 15. RGN_DIFF keeps the
            // first cell alone and gives {0,0,5,10}; RGN_XOR keeps the first and the third, which
            // do not touch and stay two rectangles.
            const bool inA = inside(a, probe);
            const bool inB = inside(b, probe);
            const bool keep = mode == RGN_AND    ? inA && inB
                              : mode == RGN_OR   ? inA || inB
                              : mode == RGN_XOR  ? inA != inB
                              : mode == RGN_DIFF ? inA && !inB
                                                 : inA;
            if (!keep) {
                continue;
            }
            // Cells come in order from left to right within a row, so comparing with the last
            // rectangle is enough. The test on top keeps a cell of the next row from being joined
            // to the row above.
            if (!out.empty() && out.back().top == ys[j] && out.back().right == xs[i]) {
                out.back().right = xs[i + 1];
            } else {
                out.push_back({xs[i], ys[j], xs[i + 1], ys[j + 1]});
            }
        }
    }
    return out;
}

// Tells the kind by the count of stored rectangles, so code that changes `rects` must not leave
// empty rectangles in the list.
int kindOf(const Region& r) {
    return r.rects.empty() ? NULLREGION : r.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---- text ----

detail::FontRequest requestOf(const Context& dc) {
    const LogFont font = effectsOf(dc);
    // Weights from 600 up use the bold face and lighter ones the regular face. detail::textWidth
    // has the same limit written out, and the two must agree or measured and drawn text drift
    // apart.
    return {font.height, font.weight >= 600, font.italic};
}

struct Line {
    std::u16string text;
    int32_t underline = -1;  // the character an ampersand marked
};

// A single ampersand vanishes and marks the character after it, a double one becomes a plain
// ampersand, and one at the very end stays as text. "Save && E&xit" becomes "Save & Exit" with
// underline 8, the x. With several marks the last one wins.
Line stripPrefix(std::u16string_view text, bool prefixes) {
    Line line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (prefixes && text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&') {
                // Taken before the character is appended, so the size is the index that character
                // is about to get in the stripped text.
                line.underline = static_cast<int32_t>(line.text.size());
            }
        }
        line.text.push_back(text[i]);
    }
    return line;
}

// Where each character starts (and the last ends); with a tab width, tabs
// move on to the next multiple of it, else a tab is as wide as a blank.
std::vector<int32_t> positionsOf(const detail::FontRequest& font, std::u16string_view text,
                                 int32_t tabWidth) {
    // Tabs are swapped for blanks one for one, so positions found on the copy also index the
    // original text.
    std::u16string plain(text);
    std::replace(plain.begin(), plain.end(), u'\t', u' ');
    if (tabWidth <= 0 || text.find(u'\t') == std::u16string_view::npos) {
        return detail::glyphPositions(font, plain);
    }
    // With cells of 6 pixels and a tab width of 48, "ab" then a tab then "c" gives 0, 6, 12, 48,
    // 54: "ab" ends at 12, the tab reaches to 48 and "c" ends at 54.
    std::vector<int32_t> out(text.size() + 1, 0);
    int32_t x = 0;
    for (size_t start = 0;;) {
        const size_t found = text.find(u'\t', start);
        const size_t end = found == std::u16string_view::npos ? text.size() : found;
        // Each stretch between tabs is measured by itself from 0 and then moved by x. Even an
        // empty stretch has one position, so part.back() is there for a tab at the start or end,
        // or two in a row.
        const std::vector<int32_t> part =
            detail::glyphPositions(font, std::u16string_view(plain).substr(start, end - start));
        for (size_t k = 0; k < part.size(); ++k) {
            out[start + k] = x + part[k];
        }
        x += part.back();
        if (end == text.size()) {
            break;
        }
        // Integer division plus one moves on even from an exact stop: at x 48 with a tab width of
        // 48 the next position is 96, so a tab never has zero width.
        x = (x / tabWidth + 1) * tabWidth;
        out[end + 1] = x;
        start = end + 1;
    }
    return out;
}

// The context's font as the text engine measures it, with the tab stops the format asks for.
struct Measure {
    // Must stay declared before `metrics`: members are initialised in the order of their
    // declaration, and faceMetrics is called with this one.
    detail::FontRequest font;
    detail::FaceMetrics metrics;
    int32_t tabWidth = 0;

    Measure(const Context& dc, uint32_t format) : font(requestOf(dc)), metrics(detail::faceMetrics(font)) {
        if ((format & DT_EXPANDTABS) != 0) {
            // Eight characters a stop unless DT_TABSTOP puts a count in the second byte. A count
            // of 0 is raised to 1 below, because a tabWidth of 0 means that tabs are not expanded.
            // With 8 stops and an average width of 6 a tab stop is 48 pixels.
            const uint32_t stops = (format & DT_TABSTOP) != 0 ? (format >> 8) & 0xFF : 8;
            tabWidth = static_cast<int32_t>(std::max<uint32_t>(1, stops)) * metrics.averageCharWidth;
        }
    }
    std::vector<int32_t> positions(std::u16string_view text) const {
        return positionsOf(font, text, tabWidth);
    }
    int32_t width(std::u16string_view text) const { return positions(text).back(); }
};

constexpr std::u16string_view kEllipsis = u"...";

// The line shortened to `width` with "..." as the format asks: at its end
// (after a whole word with DT_WORD_ELLIPSIS), or, with DT_PATH_ELLIPSIS, in
// the middle so that the last part of a path stays whole.
Line ellipsize(const Line& line, int32_t width, uint32_t format, const Measure& measure) {
    if (measure.width(line.text) <= width) {
        return line;
    }
    // Finds how many characters of `head` fit in front of the dots and `tail`. With 6-pixel cells
    // the dots take 18, so in a width of 54 "Open the file" keeps 6 characters, "Open t...". With
    // `words` the cut then moves back to the blank at 4 and gives "Open...".
    const auto endCut = [&](std::u16string_view head, std::u16string_view tail, bool words) {
        const std::vector<int32_t> at = measure.positions(head);
        const int32_t rest = measure.width(std::u16string(kEllipsis) + std::u16string(tail));
        size_t keep = head.size();
        while (keep > 0 && at[keep] + rest > width) {
            --keep;
        }
        if (words) {
            const size_t blank = head.substr(0, keep).find_last_of(u' ');
            // A cut that already falls on a blank is the end of a word and stays. Without a blank
            // in the kept part there is no word to fall back to, so the word itself is cut.
            if (blank != std::u16string_view::npos && keep < head.size() && head[keep] != u' ') {
                keep = blank;
            }
        }
        // Blanks in front of the dots are dropped, so the dots follow the last letter directly.
        while (keep > 0 && head[keep - 1] == u' ') {
            --keep;
        }
        return keep;
    };
    Line out;
    if ((format & DT_PATH_ELLIPSIS) != 0) {
        // The last separator goes with the tail. With 6-pixel cells and a width of 84,
        // "C:/dir/file.txt" (90 wide) becomes "C:.../file.txt": dots and tail take 72, which
        // leaves room for two characters of the head.
        const size_t separator = line.text.find_last_of(u"\\/");
        if (separator != std::u16string::npos && separator > 0) {
            const std::u16string_view head = std::u16string_view(line.text).substr(0, separator);
            const std::u16string_view tail = std::u16string_view(line.text).substr(separator);
            const size_t keep = endCut(head, tail, false);
            // When even the dots with the whole last part are too wide, the middle cut is given up
            // and the line is cut at its end below.
            if (keep > 0 || measure.width(std::u16string(kEllipsis) + std::u16string(tail)) <= width) {
                out.text =
                    std::u16string(head.substr(0, keep)) + std::u16string(kEllipsis) + std::u16string(tail);
                // The mark survives only when its character is in the kept head, whose indices do
                // not change. A mark in the tail is dropped, since the tail has moved.
                out.underline = line.underline < static_cast<int32_t>(keep) ? line.underline : -1;
                return out;
            }
        }
    }
    // Nothing may be left in front of the dots. The line is then "..." alone, even where that is
    // wider than `width`, and the caller's clip cuts it.
    const size_t keep = endCut(line.text, {}, (format & DT_WORD_ELLIPSIS) != 0);
    out.text = line.text.substr(0, keep) + std::u16string(kEllipsis);
    out.underline = line.underline < static_cast<int32_t>(keep) ? line.underline : -1;
    return out;
}

// Splits the text into paragraphs, strips the ampersands from each, and breaks those that are too
// wide. Stripping comes first so that widths are those of the text shown. There is always at least
// one line, since an empty text still gives one empty paragraph.
std::vector<Line> layoutLines(std::u16string_view text, uint32_t format, int32_t width,
                              const Measure& measure) {
    const bool prefixes = (format & DT_NOPREFIX) == 0;
    std::vector<Line> lines;
    std::vector<std::u16string_view> paragraphs;
    // A single line is not searched for line ends, so they stay in the text as ordinary
    // characters.
    if ((format & DT_SINGLELINE) != 0) {
        paragraphs.push_back(text);
    } else {
        size_t start = 0;
        while (true) {
            const size_t end = text.find(u'\n', start);
            std::u16string_view part =
                text.substr(start, end == std::u16string_view::npos ? text.npos : end - start);
            if (!part.empty() && part.back() == u'\r') {
                part.remove_suffix(1);
            }
            // Empty paragraphs are kept, so blank lines take up height, and a text that ends in a
            // line feed has an empty line after it.
            paragraphs.push_back(part);
            if (end == std::u16string_view::npos) {
                break;
            }
            start = end + 1;
        }
    }
    for (std::u16string_view paragraph : paragraphs) {
        Line whole = stripPrefix(paragraph, prefixes);
        const std::vector<int32_t> at = measure.positions(whole.text);
        // A width of zero or less turns breaking off; otherwise each word would land on a line of
        // its own.
        if ((format & DT_WORDBREAK) == 0 || width <= 0 || at.back() <= width) {
            lines.push_back(std::move(whole));
            continue;
        }
        // Breaks at the last blank that keeps the line inside the width; a
        // word wider than the line stays whole on a line of its own.
        const size_t n = whole.text.size();
        size_t start = 0;
        while (start < n) {
            size_t cut = n;
            if (at[n] - at[start] > width) {
                cut = std::u16string::npos;
                // Widths are differences of positions in the whole paragraph, so nothing is
                // measured again per line. With 6-pixel cells and a width of 48, "one two three"
                // has blanks at 3 and 7 within reach; the later one wins, and the lines are "one
                // two" and "three".
                for (size_t i = start + 1; i < n && at[i] - at[start] <= width; ++i) {
                    if (whole.text[i] == u' ') {
                        cut = i;
                    }
                }
                if (cut == std::u16string::npos) {
                    // The search starts one past `start`, so cut is always greater than start and
                    // the loop moves on even when the line begins with a blank.
                    cut = whole.text.find(u' ', start + 1);
                    cut = cut == std::u16string::npos ? n : cut;
                }
            }
            Line piece{whole.text.substr(start, cut - start), -1};
            // The underline index counts from the start of the paragraph. Only the piece that
            // holds that character takes it over, counted from its own start.
            if (whole.underline >= static_cast<int32_t>(start) &&
                whole.underline < static_cast<int32_t>(cut)) {
                piece.underline = whole.underline - static_cast<int32_t>(start);
            }
            lines.push_back(std::move(piece));
            start = cut;
            // The blanks at a break belong to neither line: the next one starts at a word, and
            // blanks left over at the end of the paragraph do not make a line of their own.
            while (start < n && whole.text[start] == u' ') {
                ++start;
            }
        }
    }
    return lines;
}

// Paints one laid-out line in the order background, glyphs, underlines. The background has to come
// first, because the anti-aliased glyphs are blended with what is already on the surface.
void drawRun(Context& dc, int32_t x, int32_t y, const Line& line, const Measure& measure) {
    const std::vector<int32_t> at = measure.positions(line.text);
    const int32_t width = at.back();
    const int32_t ascent = measure.metrics.ascent;
    const LogFont effects = effectsOf(dc);
    if (dc.backgroundMode == OPAQUE) {
        fill(dc, {x, y, x + width, y + measure.metrics.height}, dc.backgroundColor);
    }
    // The tabs must not be drawn as characters. They become blanks, while `at` still holds the
    // positions with the tabs expanded.
    std::u16string plain = line.text;
    std::replace(plain.begin(), plain.end(), u'\t', u' ');
    detail::drawGlyphs(measure.font, plain, at, x, y, [&](int32_t px, int32_t py, uint8_t coverage) {
        const uint32_t under = read(dc, px, py);
        // Full coverage needs no blending. A pixel off the surface has no colour to blend with,
        // and put drops it anyway.
        if (under == kInvalidColor || coverage == 255) {
            put(dc, px, py, dc.textColor);
            return;
        }
        const auto mix = [coverage](uint8_t a, uint8_t b) {
            // A weighted mean in integers: black text at coverage 128 on white gives (0 * 128 +
            // 255 * 127) / 255 = 127.
            return static_cast<uint8_t>((a * coverage + b * (255 - coverage)) / 255);
        };
        put(dc, px, py,
            rgb(mix(redOf(dc.textColor), redOf(under)), mix(greenOf(dc.textColor), greenOf(under)),
                mix(blueOf(dc.textColor), blueOf(under))));
    });
    if (line.underline >= 0 && static_cast<size_t>(line.underline) < line.text.size()) {
        const auto u = static_cast<size_t>(line.underline);
        // Runs from the start of the marked character to one pixel short of its end, so the line
        // stays clear of the next character.
        for (int32_t px = x + at[u]; px < x + at[u + 1] - 1; ++px) {
            put(dc, px, y + ascent + 1, dc.textColor);
        }
    }
    // The font's own effects span the whole run, unlike the ampersand's mark. The underline sits
    // one row below the first row under the ascent; the strike-out sits about 35 percent of the
    // ascent above it: for an ascent of 11 that is (385 + 50) / 100 = 4, so row y + 7.
    for (const auto& [on, row] : {std::pair{effects.underline, y + ascent + 1},
                                  std::pair{effects.strikeOut, y + ascent - (ascent * 35 + 50) / 100}}) {
        for (int32_t px = x; on && px < x + width; ++px) {
            put(dc, px, row, dc.textColor);
        }
    }
}

}  // namespace

GdiObject createCompatibleBitmap(DeviceContextHandle dc, int32_t width, int32_t height) {
    BitmapInfoHeader header;
    header.width = width;
    // A negative height asks for rows stored from the top down.
    header.height = -height;
    header.bitCount = 32;
    void* bits = nullptr;
    return width > 0 && height > 0 ? createDIBSection(dc, header, DIB_RGB_COLORS, &bits) : nullptr;
}

GdiObject createPen(int style, int32_t width, uint32_t color) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    // Widths below 1, zero among them, become 1, so such a pen still draws a line one pixel wide.
    return add(Object{Pen{style, std::max(1, width), color}, false});
}

GdiObject createSolidBrush(uint32_t color) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    return add(Object{Brush{false, color}, false});
}

GdiObject createFontIndirect(const LogFont& font) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    return add(Object{Font{font}, false});
}

GdiObject createRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // A rectangle without an area still makes a valid region object, with an empty list.
    // combineRgn can use it as a target, and its kind is NULLREGION.
    Region region;
    if (right > left && bottom > top) {
        region.rects.push_back({left, top, right, bottom});
    }
    std::lock_guard<std::recursive_mutex> guard(lock());
    return add(Object{region, false});
}

GdiObject getStockObject(int index) { return stock(index); }

namespace detail {

// Puts the object in the slot for its kind and answers the handle that was there, which the caller
// selects again before deleting the new one. Null means that nothing was changed.
GdiObject selectDrawingObject(DeviceContextHandle dc, GdiObject object) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    Context* context = contextOf(dc);
    Object* found = objectOf(object);
    if (context == nullptr || found == nullptr) {
        return nullptr;
    }
    if (std::holds_alternative<Pen>(found->value)) {
        return std::exchange(context->pen, object);
    }
    if (std::holds_alternative<Brush>(found->value)) {
        return std::exchange(context->brush, object);
    }
    if (std::holds_alternative<Font>(found->value)) {
        return std::exchange(context->font, object);
    }
    return nullptr;  // a region is not selected here
}

// `known` tells the two kinds of failure apart: false when the handle is not in this table, true
// when the object is here but is a stock object or still selected.
bool deleteDrawingObject(GdiObject object, bool& known) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    Object* found = objectOf(object);
    known = found != nullptr;
    if (found == nullptr || found->stock) {
        return false;
    }
    // Only the current selections are searched, not the states put aside by saveDC. restoreDC
    // makes up for that by looking each saved handle up again.
    for (const auto& [handle, context] : contexts()) {
        if (context->pen == object || context->brush == object || context->font == object) {
            return false;
        }
    }
    objects().erase(object);
    return true;
}

void forgetDrawingState(DeviceContextHandle dc) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    // Drops the selections with the state, so objects that were selected in this context can be
    // deleted afterwards. If the handle is used again while it is still a context, contextOf
    // starts it over with the defaults.
    contexts().erase(dc);
}

}  // namespace detail

// The common way into a context: take the lock, find or make the state, refresh the surface, run
// `f`, and answer `fallback` if the handle is no context. The type of `fallback` is what `f`
// returns, so both paths agree. `f` runs under the lock and may call other drawing functions,
// because the lock is recursive.
template <class F>
auto withContext(DeviceContextHandle dc, decltype(std::declval<F>()(std::declval<Context&>())) fallback,
                 F&& f) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    Context* context = drawingContext(dc);
    return context != nullptr ? f(*context) : fallback;
}

uint32_t setTextColor(DeviceContextHandle dc, uint32_t color) {
    return withContext(dc, kInvalidColor, [&](Context& c) { return std::exchange(c.textColor, color); });
}
uint32_t getTextColor(DeviceContextHandle dc) {
    return withContext(dc, kInvalidColor, [](Context& c) { return c.textColor; });
}
uint32_t setBkColor(DeviceContextHandle dc, uint32_t color) {
    return withContext(dc, kInvalidColor,
                       [&](Context& c) { return std::exchange(c.backgroundColor, color); });
}
uint32_t getBkColor(DeviceContextHandle dc) {
    return withContext(dc, kInvalidColor, [](Context& c) { return c.backgroundColor; });
}
int setBkMode(DeviceContextHandle dc, int mode) {
    return withContext(dc, 0, [&](Context& c) { return std::exchange(c.backgroundMode, mode); });
}
Point setViewportOrg(DeviceContextHandle dc, Point origin) {
    // Moves later drawing but not the clip, which is already stored in device coordinates. A clip
    // meant in the new coordinates has to be set after the origin.
    return withContext(dc, Point{}, [&](Context& c) { return std::exchange(c.origin, origin); });
}
Point getViewportOrg(DeviceContextHandle dc) {
    return withContext(dc, Point{}, [](Context& c) { return c.origin; });
}
bool setClipRect(DeviceContextHandle dc, const Rect& clip) {
    return withContext(dc, false, [&](Context& c) {
        // A rectangle without an area removes the clip here, so drawing reaches the whole surface
        // again. intersectClipRect differs: an empty result there stays a clip that lets nothing
        // through.
        c.clipped = clip.width() > 0 && clip.height() > 0;
        c.clip = Rect{clip.left + c.origin.x, clip.top + c.origin.y, clip.right + c.origin.x,
                      clip.bottom + c.origin.y};
        return true;
    });
}

bool intersectClipRect(DeviceContextHandle dc, const Rect& rect) {
    return withContext(dc, false, [&](Context& c) {
        const Rect device{rect.left + c.origin.x, rect.top + c.origin.y, rect.right + c.origin.x,
                          rect.bottom + c.origin.y};
        // The clip can only shrink here. Without one the rectangle becomes the clip as it is;
        // `c.clip` is not read then, since it means nothing while `clipped` is false.
        c.clip = c.clipped ? intersection(c.clip, device) : device;
        c.clipped = true;
        return true;
    });
}

bool getClipBox(DeviceContextHandle dc, Rect& box) {
    return withContext(dc, false, [&](Context& c) {
        // A context without a drawable surface holds the 1 x 1 stock bitmap.
        Rect device{0, 0, c.drawable ? c.surface.width : 1, c.drawable ? c.surface.height : 1};
        if (c.clipped) {
            device = intersection(device, c.clip);
        }
        // Turned back into the context's coordinates: with the origin at (10,5), a surface of 100
        // by 50 and no clip the box is {-10,-5,90,45}.
        box = Rect{device.left - c.origin.x, device.top - c.origin.y, device.right - c.origin.x,
                   device.bottom - c.origin.y};
        return true;
    });
}

GdiObject getCurrentFont(DeviceContextHandle dc) {
    return withContext(dc, GdiObject{nullptr}, [](Context& c) { return c.font; });
}

bool getFontDescription(GdiObject font, LogFont& description) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    const Font* found = as<Font>(font);
    if (found == nullptr) {
        return false;
    }
    description = found->font;
    return true;
}

int saveDC(DeviceContextHandle dc) {
    return withContext(dc, 0, [](Context& c) {
        // The order of the values must match the fields of Context::Saved. The answer is the new
        // depth, so the first saved state is level 1, and 0 is left to mean failure.
        c.saved.push_back({c.origin, c.clipped, c.clip, c.textColor, c.backgroundColor, c.backgroundMode,
                           c.pen, c.brush, c.font});
        return static_cast<int>(c.saved.size());
    });
}

bool restoreDC(DeviceContextHandle dc, int level) {
    return withContext(dc, false, [&](Context& c) {
        const int depth = static_cast<int>(c.saved.size());
        // Negative levels count back from the newest: at depth 3, -1 means level 3 and -3 means
        // level 1. Level 0 and levels beyond the depth are refused with nothing changed.
        const int target = level < 0 ? depth + level + 1 : level;
        if (target < 1 || target > depth) {
            return false;
        }
        // Copied out first, because the resize below destroys this entry along with the ones saved
        // after it.
        const Context::Saved s = c.saved[static_cast<size_t>(target - 1)];
        c.saved.resize(static_cast<size_t>(target - 1));
        c.origin = s.origin;
        c.clipped = s.clipped;
        c.clip = s.clip;
        c.textColor = s.textColor;
        c.backgroundColor = s.backgroundColor;
        c.backgroundMode = s.backgroundMode;
        // Objects deleted meanwhile are not put back.
        c.pen = objectOf(s.pen) != nullptr ? s.pen : c.pen;
        c.brush = objectOf(s.brush) != nullptr ? s.brush : c.brush;
        c.font = objectOf(s.font) != nullptr ? s.font : c.font;
        return true;
    });
}

bool fillRect(DeviceContextHandle dc, const Rect& rect, GdiObject brush) {
    return withContext(dc, false, [&](Context& c) {
        const Brush* b = as<Brush>(brush);
        // A handle that is no brush fails, while a hollow brush succeeds without painting
        // anything.
        if (b == nullptr) {
            return false;
        }
        if (!b->hollow) {
            fill(c, rect, b->color);
        }
        return true;
    });
}

bool fillSolidRect(DeviceContextHandle dc, const Rect& rect, uint32_t color) {
    return withContext(dc, false, [&](Context& c) {
        fill(c, rect, color);
        return true;
    });
}

bool rectangle(DeviceContextHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return withContext(dc, false, [&](Context& c) {
        // The inside is filled first, one pixel in from each side, and the outline is drawn after
        // it, so a pen wider than one pixel lies on top of the fill.
        if (const Brush* brush = brushOf(c)) {
            fill(c, {left + 1, top + 1, right - 1, bottom - 1}, brush->color);
        }
        const Pen pen = penOf(c);
        if (pen.style != PS_NULL && right > left && bottom > top) {
            // Each side stops before its end point, where the next one starts, so the corners are
            // not drawn twice. Right and bottom themselves are outside the figure.
            line(c, pen, {left, top}, {right - 1, top});
            line(c, pen, {right - 1, top}, {right - 1, bottom - 1});
            line(c, pen, {right - 1, bottom - 1}, {left, bottom - 1});
            line(c, pen, {left, bottom - 1}, {left, top});
        } else if (const Brush* brush = brushOf(c)) {
            // Without a pen there is no outline to leave room for, so the brush covers the full
            // rectangle and not just the inside.
            fill(c, {left, top, right, bottom}, brush->color);
        }
        return true;
    });
}

bool ellipse(DeviceContextHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return withContext(dc, false, [&](Context& c) {
        if (right <= left || bottom <= top) {
            return true;
        }
        // The centre is measured between pixel centres: for 0 to 10 it is 4.5, halfway between
        // pixels 0 and 9.
        const double cx = (left + right - 1) / 2.0;
        const double cy = (top + bottom - 1) / 2.0;
        const double rx = (right - left) / 2.0;
        const double ry = (bottom - top) / 2.0;
        const Pen pen = penOf(c);
        const Brush* brush = brushOf(c);
        for (int32_t y = top; y < bottom; ++y) {
            // Each row gets its half width from the equation of the ellipse. In a box of 10 by 10
            // row 0 has t = -0.9 and a half width of about 2.18, so it runs from pixel 3 to 6; row
            // 4 runs from 0 to 9.
            const double t = (y - cy) / ry;
            const double half = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
            const auto from = static_cast<int32_t>(std::lround(cx - half + 0.5));
            const auto to = static_cast<int32_t>(std::lround(cx + half - 0.5));
            for (int32_t x = from; x <= to; ++x) {
                // The edge is the outermost pixel of each row and column.
                const double u = (x - cx) / rx;
                const double halfHeight = ry * std::sqrt(std::max(0.0, 1.0 - u * u));
                const bool edge = x == from || x == to || y <= std::lround(cy - halfHeight + 0.5) ||
                                  y >= std::lround(cy + halfHeight - 0.5);
                // An edge pixel without a pen falls through to the brush, so a figure without an
                // outline is still filled to its rim.
                if (edge && pen.style != PS_NULL) {
                    put(c, x, y, pen.color);
                } else if (brush != nullptr) {
                    put(c, x, y, brush->color);
                }
            }
        }
        return true;
    });
}

bool moveTo(DeviceContextHandle dc, int32_t x, int32_t y) {
    return withContext(dc, false, [&](Context& c) {
        c.current = {x, y};
        return true;
    });
}

bool lineTo(DeviceContextHandle dc, int32_t x, int32_t y) {
    return withContext(dc, false, [&](Context& c) {
        line(c, penOf(c), c.current, {x, y});
        // The end point is not drawn by this call but becomes the start of the next one, so a
        // chain of lineTo calls has no gaps and draws no joint twice.
        c.current = {x, y};
        return true;
    });
}

uint32_t setPixel(DeviceContextHandle dc, int32_t x, int32_t y, uint32_t color) {
    return withContext(dc, kInvalidColor, [&](Context& c) {
        put(c, x, y, color);
        // Answers what the surface holds afterwards, not what was asked for: the old colour when
        // the clip kept the pixel out, kInvalidColor when it lies off the surface.
        return read(c, x, y);
    });
}

uint32_t getPixel(DeviceContextHandle dc, int32_t x, int32_t y) {
    return withContext(dc, kInvalidColor, [&](Context& c) { return read(c, x, y); });
}

bool getTextMetrics(DeviceContextHandle dc, TextMetrics& metrics) {
    return withContext(dc, false, [&](Context& c) {
        const detail::FontRequest font = requestOf(c);
        const detail::FaceMetrics face = detail::faceMetrics(font);
        metrics.height = face.height;
        metrics.ascent = face.ascent;
        metrics.descent = face.descent;
        metrics.internalLeading = face.internalLeading;
        metrics.externalLeading = 0;
        metrics.averageCharWidth = face.averageCharWidth;
        metrics.maxCharWidth = face.maxCharWidth;
        // Tells the weight of the face in use, not the one requested: a LogFont of weight 600 is
        // drawn with the bold face and reported as FW_BOLD.
        metrics.weight = font.bold ? FW_BOLD : FW_NORMAL;
        return true;
    });
}

namespace detail {

int32_t textWidth(GdiObject font, std::u16string_view text) {
    LogFont description;
    // What is no font is measured with the default dialog font instead of failing.
    if (!getFontDescription(font, description)) {
        getFontDescription(getStockObject(DEFAULT_GUI_FONT), description);
    }
    // A tab width of 0 makes tabs as wide as blanks. The last position is the width, 0 for an
    // empty text.
    return positionsOf({description.height, description.weight >= 600, description.italic}, text, 0).back();
}

Size textBlock(GdiObject font, std::u16string_view text, int32_t width, uint32_t format) {
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    if (dc == nullptr) {
        return {};
    }
    // A fresh memory context would measure with the system font, so a font is always selected, the
    // dialog font when `font` is not one.
    const GdiObject old =
        selectObject(dc, as<Font>(font) != nullptr ? font : getStockObject(DEFAULT_GUI_FONT));
    Rect r{0, 0, width, 0};
    drawText(dc, text, r, format | DT_CALCRECT);
    if (old != nullptr) {
        selectObject(dc, old);
    }
    deleteDC(dc);
    return {r.width(), r.height()};
}

}  // namespace detail

bool getTextExtentPoint32(DeviceContextHandle dc, std::u16string_view text, Size& size) {
    return withContext(dc, false, [&](Context& c) {
        // Format 0 leaves tabs unexpanded. The height is that of one line, also for an empty text.
        const Measure measure(c, 0);
        size = {measure.width(text), measure.metrics.height};
        return true;
    });
}

bool textOut(DeviceContextHandle dc, int32_t x, int32_t y, std::u16string_view text) {
    return withContext(dc, false, [&](Context& c) {
        drawRun(c, x, y, Line{std::u16string(text), -1}, Measure(c, 0));
        return true;
    });
}

// Lays the text out, shortens it if asked, and then either reports its size in `rect` or draws it.
// The steps share one Measure, so measuring and drawing agree on widths. The answer is the height
// of all lines, whether or not they fit the rectangle.
int32_t drawText(DeviceContextHandle dc, std::u16string_view text, Rect& rect, uint32_t tabbedFormat) {
    return withContext(dc, 0, [&](Context& c) {
        const Measure measure(c, tabbedFormat);
        // With DT_TABSTOP the second byte is the tab length, not flags.
        const uint32_t format = (tabbedFormat & DT_TABSTOP) != 0 ? tabbedFormat & ~0xFF00u : tabbedFormat;
        const int32_t lineHeight = measure.metrics.height;
        std::vector<Line> lines = layoutLines(text, format, rect.width(), measure);
        const bool ellipses = (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
        if (ellipses && (format & DT_CALCRECT) == 0) {
            // Broken lines that do not fit the height end in "..." on the last one that does.
            const auto fit = static_cast<size_t>(std::max(1, rect.height() / std::max(1, lineHeight)));
            // A rectangle 30 high holds two lines of 13, and there is at least one even in a lower
            // rectangle. The lines past the last that fits are joined onto it, so ellipsize sees
            // text that is too wide and cuts it.
            if ((format & DT_WORDBREAK) != 0 && lines.size() > fit) {
                for (size_t i = fit; i < lines.size(); ++i) {
                    lines[fit - 1].text += u" " + lines[i].text;
                }
                lines.resize(fit);
            }
            for (Line& l : lines) {
                l = ellipsize(l, rect.width(), format, measure);
            }
        }
        int32_t widest = 0;
        for (const Line& l : lines) {
            widest = std::max(widest, measure.width(l.text));
        }
        const auto height = static_cast<int32_t>(lines.size()) * lineHeight;
        if ((format & DT_CALCRECT) != 0) {
            // Only right and bottom change, so the caller's corner stays put. Nothing is drawn and
            // the clip is not touched on this path.
            rect.right = rect.left + widest;
            rect.bottom = rect.top + height;
            return height;
        }
        int32_t y = rect.top;
        // Vertical placement applies to a single line alone; other text starts at the top. In a
        // height of 21 a line of 13 starts (21 - 13) / 2 = 4 rows down.
        if ((format & DT_SINGLELINE) != 0 && (format & DT_VCENTER) != 0) {
            y = rect.top + (rect.height() - lineHeight) / 2;
        } else if ((format & DT_SINGLELINE) != 0 && (format & DT_BOTTOM) != 0) {
            y = rect.bottom - lineHeight;
        }
        // The clip is narrowed for this call only and put back after the lines are drawn. Code
        // added in between must not return early, or the context keeps the narrow clip.
        const bool savedClipped = c.clipped;
        const Rect savedClip = c.clip;
        if ((format & DT_NOCLIP) == 0) {
            const Rect here{rect.left + c.origin.x, rect.top + c.origin.y, rect.right + c.origin.x,
                            rect.bottom + c.origin.y};
            c.clip = savedClipped ? intersection(savedClip, here) : here;
            c.clipped = true;
        }
        for (const Line& l : lines) {
            const int32_t width = measure.width(l.text);
            int32_t x = rect.left;
            if ((format & DT_CENTER) != 0) {
                // Text wider than the rectangle gets a negative offset and sticks out evenly on
                // both sides: 30 in a width of 20 starts 5 to the left, and the clip cuts it
                // unless DT_NOCLIP is set.
                x = rect.left + (rect.width() - width) / 2;
            } else if ((format & DT_RIGHT) != 0) {
                x = rect.right - width;
            }
            Line shown = l;
            if ((format & DT_HIDEPREFIX) != 0) {
                // The ampersand has already been taken out by stripPrefix; this hides the line
                // under the character and leaves the text as it is.
                shown.underline = -1;
            }
            drawRun(c, x, y, shown, measure);
            y += lineHeight;
        }
        c.clipped = savedClipped;
        c.clip = savedClip;
        return height;
    });
}

bool extTextOut(DeviceContextHandle dc, int32_t x, int32_t y, uint32_t options, const Rect* rect,
                std::u16string_view text) {
    return withContext(dc, false, [&](Context& c) {
        // The opaque rectangle is painted before the clip is narrowed and does not depend on the
        // background mode. drawRun may still fill the cell of the text itself on top of it.
        if (rect != nullptr && (options & ETO_OPAQUE) != 0) {
            fill(c, *rect, c.backgroundColor);
        }
        const bool savedClipped = c.clipped;
        const Rect savedClip = c.clip;
        if (rect != nullptr && (options & ETO_CLIPPED) != 0) {
            const Rect here{rect->left + c.origin.x, rect->top + c.origin.y, rect->right + c.origin.x,
                            rect->bottom + c.origin.y};
            c.clip = savedClipped ? intersection(savedClip, here) : here;
            c.clipped = true;
        }
        drawRun(c, x, y, Line{std::u16string(text), -1}, Measure(c, 0));
        c.clipped = savedClipped;
        c.clip = savedClip;
        return true;
    });
}

bool ptVisible(DeviceContextHandle dc, int32_t x, int32_t y) {
    return withContext(dc, false, [&](Context& c) {
        // Surface and clip are both in device coordinates, so the point is moved by the origin
        // first. Without a drawable surface no point is visible.
        const Point p{x + c.origin.x, y + c.origin.y};
        return c.drawable && Rect{0, 0, c.surface.width, c.surface.height}.contains(p) &&
               (!c.clipped || c.clip.contains(p));
    });
}

bool rectVisible(DeviceContextHandle dc, const Rect& rect) {
    return withContext(dc, false, [&](Context& c) {
        if (!c.drawable) {
            return false;
        }
        Rect area = intersection({rect.left + c.origin.x, rect.top + c.origin.y, rect.right + c.origin.x,
                                  rect.bottom + c.origin.y},
                                 {0, 0, c.surface.width, c.surface.height});
        if (c.clipped) {
            area = intersection(area, c.clip);
        }
        // True as soon as some part of the rectangle can be drawn on; it need not be wholly
        // visible.
        return area.width() > 0 && area.height() > 0;
    });
}

bool frameRect(DeviceContextHandle dc, const Rect& rect, GdiObject brush) {
    return withContext(dc, false, [&](Context& c) {
        const Brush* b = as<Brush>(brush);
        if (b == nullptr) {
            return false;
        }
        if (!b->hollow && rect.width() > 0 && rect.height() > 0) {
            // Four strips one pixel thick, drawn inside the rectangle with the brush; the selected
            // pen plays no part. In a rectangle one pixel wide or high the strips fall on each
            // other and still stay inside.
            fill(c, {rect.left, rect.top, rect.right, rect.top + 1}, b->color);
            fill(c, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, b->color);
            fill(c, {rect.left, rect.top, rect.left + 1, rect.bottom}, b->color);
            fill(c, {rect.right - 1, rect.top, rect.right, rect.bottom}, b->color);
        }
        return true;
    });
}

bool drawFocusRect(DeviceContextHandle dc, const Rect& rect) {
    return withContext(dc, false, [&](Context& c) {
        // A pen made on the spot, so the context's own pen is neither used nor changed. The dots
        // start over on each side, so each starting corner gets one.
        const Pen dotted{PS_DOT, 1, getSysColor(COLOR_WINDOWTEXT)};
        line(c, dotted, {rect.left, rect.top}, {rect.right - 1, rect.top});
        line(c, dotted, {rect.right - 1, rect.top}, {rect.right - 1, rect.bottom - 1});
        line(c, dotted, {rect.right - 1, rect.bottom - 1}, {rect.left, rect.bottom - 1});
        line(c, dotted, {rect.left, rect.bottom - 1}, {rect.left, rect.top});
        return true;
    });
}

bool polyline(DeviceContextHandle dc, const Point* points, uint32_t count) {
    if (points == nullptr || count < 2) {
        return false;
    }
    return withContext(dc, false, [&](Context& c) {
        const Pen pen = penOf(c);
        for (uint32_t i = 1; i < count; ++i) {
            // Each segment leaves out its end point and the next one draws it as its start, so the
            // last point of the whole chain stays unpainted. The context's current position is
            // neither used nor moved.
            line(c, pen, points[i - 1], points[i]);
        }
        return true;
    });
}

namespace {

// One ring of an edge: light on the top and left for a raised ring, dark for a sunken one.
void ring(Context& c, const Rect& r, uint32_t flags, uint32_t topLeft, uint32_t bottomRight) {
    // Top and left are painted before bottom and right, so with all four sides on, the top right
    // and bottom left corners take the bottomRight colour.
    if ((flags & BF_TOP) != 0) {
        fill(c, {r.left, r.top, r.right, r.top + 1}, topLeft);
    }
    if ((flags & BF_LEFT) != 0) {
        fill(c, {r.left, r.top, r.left + 1, r.bottom}, topLeft);
    }
    if ((flags & BF_BOTTOM) != 0) {
        fill(c, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    }
    if ((flags & BF_RIGHT) != 0) {
        fill(c, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    }
}

// Draws the edge rings inside `r` and answers what lies inside them.
Rect edgeRings(Context& c, Rect r, uint32_t edge, uint32_t flags) {
    const uint32_t outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
    const uint32_t inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
    if (outer != 0) {
        // The light comes from the top left: a raised ring has its light colour there and a sunken
        // one its dark colour. If both bits of a ring are set, it is drawn as sunken.
        const bool raised = outer == BDR_RAISEDOUTER;
        ring(c, r, flags, getSysColor(raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW),
             getSysColor(raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT));
        // The rectangle shrinks by one pixel only on the sides that were drawn, each flag test
        // counting as 0 or 1, so the inner ring lies close against the outer one.
        r = {r.left + ((flags & BF_LEFT) != 0), r.top + ((flags & BF_TOP) != 0),
             r.right - ((flags & BF_RIGHT) != 0), r.bottom - ((flags & BF_BOTTOM) != 0)};
    }
    if (inner != 0) {
        const bool raised = inner == BDR_RAISEDINNER;
        ring(c, r, flags, getSysColor(raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW),
             getSysColor(raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT));
        r = {r.left + ((flags & BF_LEFT) != 0), r.top + ((flags & BF_TOP) != 0),
             r.right - ((flags & BF_RIGHT) != 0), r.bottom - ((flags & BF_BOTTOM) != 0)};
    }
    // Filled after the rings have been taken off, so the face colour does not cover them.
    if ((flags & BF_MIDDLE) != 0) {
        fill(c, r, getSysColor(COLOR_BTNFACE));
    }
    return r;
}

void triangle(Context& c, const Rect& r, uint32_t direction, uint32_t color) {
    const int32_t cx = (r.left + r.right) / 2;
    const int32_t cy = (r.top + r.bottom) / 2;
    // Four rows of 1, 3, 5 and 7 pixels, beginning at the tip. Pointing up, the tip is at cy - 2
    // and the base at cy + 1; pointing down runs the same rows the other way. The size is fixed
    // and does not follow the rectangle.
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t k = -i; k <= i; ++k) {
            switch (direction) {
                case DFCS_SCROLLUP:
                    put(c, cx + k, cy - 2 + i, color);
                    break;
                case DFCS_SCROLLDOWN:
                    put(c, cx + k, cy + 1 - i, color);
                    break;
                case DFCS_SCROLLLEFT:
                    put(c, cx - 2 + i, cy + k, color);
                    break;
                default:
                    put(c, cx + 1 - i, cy + k, color);
                    break;
            }
        }
    }
}

}  // namespace

bool drawEdge(DeviceContextHandle dc, Rect& rect, uint32_t edge, uint32_t flags) {
    return withContext(dc, false, [&](Context& c) {
        // Recorded before drawing, and thus before BF_ADJUST can change `rect`, so the record
        // holds the rectangle as the caller gave it.
        c.records.push_back({"edge", rect, edge, flags});
        const Rect inside = edgeRings(c, rect, edge, flags);
        if ((flags & BF_ADJUST) != 0) {
            rect = inside;
        }
        return true;
    });
}

bool drawFrameControl(DeviceContextHandle dc, const Rect& rect, uint32_t type, uint32_t state) {
    return withContext(dc, false, [&](Context& c) {
        c.records.push_back({"frame control", rect, type, state});
        const bool pushed = (state & DFCS_PUSHED) != 0;
        const uint32_t ink = getSysColor((state & DFCS_INACTIVE) != 0 ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        if (type == DFC_BUTTON && (state & 0xFF) != DFCS_BUTTONPUSH) {
            // A check box or radio button: a white box, marked when checked.
            const Rect inside = edgeRings(c, rect, EDGE_SUNKEN, BF_RECT);
            fill(c, inside,
                 getSysColor(pushed || (state & DFCS_INACTIVE) != 0 ? COLOR_BTNFACE : COLOR_WINDOW));
            if ((state & DFCS_CHECKED) != 0) {
                fill(c, {inside.left + 2, inside.top + 2, inside.right - 2, inside.bottom - 2}, ink);
            }
            return true;
        }
        const Rect inside =
            (state & DFCS_FLAT) != 0 ? rect : edgeRings(c, rect, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        fill(c, inside, getSysColor(COLOR_BTNFACE));
        // The mark on a pushed button moves one pixel right and down, while the button's face
        // stays in place.
        const Rect mark =
            pushed ? Rect{inside.left + 1, inside.top + 1, inside.right + 1, inside.bottom + 1} : inside;
        if (type == DFC_SCROLL) {
            triangle(c, mark, state & 0xFF, ink);
        } else if (type == DFC_CAPTION) {
            const Pen cross{PS_SOLID, 1, ink};
            // The end points are not drawn, so the two strokes are given different ends. In an
            // inside of 12 by 12 the first runs over columns 3 to 8 and the second from 8 back to
            // 3, which makes the cross symmetrical.
            line(c, cross, {mark.left + 3, mark.top + 3}, {mark.right - 3, mark.bottom - 3});
            line(c, cross, {mark.right - 4, mark.top + 3}, {mark.left + 2, mark.bottom - 3});
        }
        return true;
    });
}

std::vector<DrawingRecord> drawingRecords(DeviceContextHandle dc) {
    // A copy made under the lock, so the caller's list does not change with later drawing.
    return withContext(dc, std::vector<DrawingRecord>{}, [](Context& c) { return c.records; });
}

bool transparentBlt(DeviceContextHandle target, int32_t x, int32_t y, int32_t width, int32_t height,
                    DeviceContextHandle source, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                    int32_t sourceHeight, uint32_t transparent) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    Context* from = drawingContext(source);
    if (from == nullptr || !from->drawable || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0) {
        return false;
    }
    // Read first, so a blit within one surface copies what was there.
    std::vector<uint32_t> copied(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t col = 0; col < width; ++col) {
            // Stretching repeats or leaves out source pixels without blending: 2 columns drawn 4
            // wide take source columns 0, 0, 1, 1. Source pixels off the surface come back as
            // kInvalidColor and are skipped when writing.
            copied[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] =
                read(*from, sourceX + col * sourceWidth / width, sourceY + row * sourceHeight / height);
        }
    }
    // Looked up after the reading is done. When source and target are the same handle, this is the
    // same state with its surface fetched once more.
    Context* to = drawingContext(target);
    if (to == nullptr) {
        return false;
    }
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t col = 0; col < width; ++col) {
            const uint32_t color =
                copied[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)];
            // CLR_INVALID as the transparent colour leaves no pixel out.
            if (color != kInvalidColor && (transparent > 0xFFFFFF || color != transparent)) {
                put(*to, x + col, y + row, color);
            }
        }
    }
    return true;
}

bool gradientFill(DeviceContextHandle dc, const TriVertex* vertices, uint32_t vertexCount,
                  const std::pair<uint32_t, uint32_t>* rects, uint32_t rectCount, uint32_t mode) {
    // Only the two rectangle modes are handled; larger values, such as the triangle mode, are
    // refused.
    if (vertices == nullptr || rects == nullptr || mode > GRADIENT_FILL_RECT_V) {
        return false;
    }
    return withContext(dc, false, [&](Context& c) {
        for (uint32_t i = 0; i < rectCount; ++i) {
            // Checked for each rectangle as its turn comes, so those before a bad index have
            // already been painted when the call fails.
            if (rects[i].first >= vertexCount || rects[i].second >= vertexCount) {
                return false;
            }
            const TriVertex& a = vertices[rects[i].first];
            const TriVertex& b = vertices[rects[i].second];
            const Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            const bool horizontal = mode == GRADIENT_FILL_RECT_H;
            // One less than the size, so the last column or row gets the full end colour. The
            // minimum of 1 keeps a rectangle one pixel wide from dividing by zero.
            const int32_t span = std::max(1, horizontal ? r.width() - 1 : r.height() - 1);
            // The colours run from the vertex on the low side to the other.
            const TriVertex& low = (horizontal ? a.x <= b.x : a.y <= b.y) ? a : b;
            const TriVertex& high = &low == &a ? b : a;
            for (int32_t y = r.top; y < r.bottom; ++y) {
                for (int32_t x = r.left; x < r.right; ++x) {
                    const int32_t t = horizontal ? x - r.left : y - r.top;
                    const auto channel = [&](uint16_t from, uint16_t to) {
                        // Vertex colours have 16 bits, and the shift leaves the upper byte. From 0
                        // to 0xFF00 over 256 columns the span is 255, and column 1 is 256 >> 8 =
                        // 1. The product is taken in 64 bits because a 16-bit difference times a
                        // long span can pass the 32-bit range.
                        return static_cast<uint8_t>((from + (static_cast<int64_t>(to) - from) * t / span) >>
                                                    8);
                    };
                    put(c, x, y,
                        rgb(channel(low.red, high.red), channel(low.green, high.green),
                            channel(low.blue, high.blue)));
                }
            }
        }
        return true;
    });
}

int combineRgn(GdiObject target, GdiObject first, GdiObject second, int mode) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    Region* out = as<Region>(target);
    const Region* a = as<Region>(first);
    // RGN_COPY ignores the second region, so its handle may be anything; `a` stands in for it to
    // pass the check below.
    const Region* b = mode == RGN_COPY ? a : as<Region>(second);
    if (out == nullptr || a == nullptr || b == nullptr || mode < RGN_AND || mode > RGN_COPY) {
        return REGION_ERROR;
    }
    // The target may be one of the sources: combine builds a new list from both before it is
    // assigned.
    out->rects = mode == RGN_COPY ? a->rects : combine(a->rects, b->rects, mode);
    return kindOf(*out);
}

bool fillRgn(DeviceContextHandle dc, GdiObject region, GdiObject brush) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    const Region* r = as<Region>(region);
    if (r == nullptr) {
        return false;
    }
    for (const Rect& rect : r->rects) {
        // fillRect takes the lock again, and keeping it held here keeps the region in place until
        // the loop ends. The rectangles do not overlap, so no pixel is painted twice.
        if (!fillRect(dc, rect, brush)) {
            return false;
        }
    }
    return true;
}

bool ptInRegion(GdiObject region, int32_t x, int32_t y) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    const Region* r = as<Region>(region);
    return r != nullptr && std::any_of(r->rects.begin(), r->rects.end(), [&](const Rect& rect) {
               return rect.contains({x, y});
           });
}

int getRgnBox(GdiObject region, Rect& box) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    const Region* r = as<Region>(region);
    if (r == nullptr) {
        return REGION_ERROR;
    }
    // An empty region answers a box of zeros together with NULLREGION.
    box = {};
    for (size_t i = 0; i < r->rects.size(); ++i) {
        const Rect& rect = r->rects[i];
        // The first rectangle replaces the zeros instead of being joined with them; otherwise the
        // box of a region at {5,5,9,9} would reach back to (0,0).
        box = i == 0 ? rect
                     : Rect{std::min(box.left, rect.left), std::min(box.top, rect.top),
                            std::max(box.right, rect.right), std::max(box.bottom, rect.bottom)};
    }
    return kindOf(*r);
}

int32_t getDIBits(GdiObject bitmap, int32_t startRow, int32_t rows, void* bits, BitmapInfoHeader& header) {
    DibSection dib;
    // Needs a bitmap that getObject describes as a DibSection with pixels in memory, at 24 or 32
    // bits; for others the answer is 0 rows.
    if (getObject(bitmap, sizeof dib, &dib) != static_cast<int>(sizeof dib) || dib.bitmap.bits == nullptr ||
        (dib.bitmap.bitsPixel != 24 && dib.bitmap.bitsPixel != 32)) {
        return 0;
    }
    const Surface source{static_cast<uint8_t*>(dib.bitmap.bits),
                         dib.bitmap.width,
                         dib.bitmap.height,
                         dib.bitmap.widthBytes,
                         dib.bitmap.bitsPixel,
                         dib.header.height > 0};
    // Without a buffer the call is a query: it fills in the header and answers the number of rows,
    // from which the caller can size its buffer.
    if (bits == nullptr) {
        header = dib.header;
        return source.height;
    }
    // The caller may choose between 24 and 32 bits and the order of the rows, but the size must be
    // the bitmap's own: nothing is scaled.
    if ((header.bitCount != 24 && header.bitCount != 32) || header.width != source.width ||
        std::abs(header.height) != source.height || startRow < 0) {
        return 0;
    }
    const bool bottomUp = header.height > 0;
    // Rows of a bitmap are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes
    // and take 16. The caller's buffer needs this much for each row.
    const auto stride = static_cast<size_t>(((source.width * header.bitCount / 8) + 3) & ~3);
    auto* out = static_cast<uint8_t*>(bits);
    int32_t copied = 0;
    // Rows are counted as the caller's layout counts them (from the bottom when bottom-up).
    for (int32_t r = startRow; r < std::min(source.height, startRow + rows); ++r, ++copied) {
        // Two flips can meet here: this one turns the caller's row into a row from the top, and
        // pixelAt turns that into the source's own layout. Row 0 of a bottom-up buffer for 10 rows
        // is y 9.
        const int32_t y = bottomUp ? source.height - 1 - r : r;
        uint8_t* row = out + static_cast<size_t>(r - startRow) * stride;
        for (int32_t x = 0; x < source.width; ++x) {
            const uint8_t* from = pixelAt(source, x, y);
            uint8_t* to = row + static_cast<size_t>(x) * (header.bitCount / 8u);
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            if (header.bitCount == 32) {
                // The fourth byte carries no colour and is cleared, also because a 24-bit source
                // has none to copy.
                to[3] = 0;
            }
        }
    }
    return copied;
}

std::string saveWindowAsPng(WindowHandle window, const std::string& path) {
    Rect whole;
    if (!getWindowRect(window, whole) || whole.width() <= 0 || whole.height() <= 0) {
        return "not a window with an area";
    }
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    const GdiObject bitmap = createCompatibleBitmap(dc, whole.width(), whole.height());
    // The bitmap has to be selected before the window prints, since it holds the pixels that
    // WM_PRINT draws on and writePng then reads through the context.
    const GdiObject old = selectObject(dc, bitmap);
    sendMessage(window, WM_PRINT, reinterpret_cast<WParam>(dc),
                PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    const std::string failure = writePng(path, dc);
    // The bitmap leaves the context before it is deleted, and the context goes last. The text in
    // `failure` is a copy of its own and outlives them.
    selectObject(dc, old);
    deleteObject(bitmap);
    deleteDC(dc);
    return failure;
}

std::string saveWindowWithOverlayAsPng(WindowHandle window, const Rect& overlay,
                                       const std::function<void(DeviceContextHandle, const Rect&)>& draw,
                                       const std::string& path) {
    Rect under;
    if (!getWindowRect(window, under) || under.width() <= 0 || under.height() <= 0) {
        return "not a window with an area";
    }
    // Large enough for both: a window at {100,100,300,200} and an overlay at {80,150,180,260} give
    // {80,100,300,260}.
    const Rect whole{std::min(under.left, overlay.left), std::min(under.top, overlay.top),
                     std::max(under.right, overlay.right), std::max(under.bottom, overlay.bottom)};
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    const GdiObject bitmap = createCompatibleBitmap(dc, whole.width(), whole.height());
    const GdiObject old = selectObject(dc, bitmap);
    const GdiObject back = createSolidBrush(getSysColor(COLOR_BTNSHADOW));
    // The two rectangles need not fill the area around both, so it gets a plain colour first.
    // fillRect takes the brush as an argument without selecting it, so it can be deleted right
    // after.
    fillRect(dc, {0, 0, whole.width(), whole.height()}, back);
    deleteObject(back);
    // The window prints from its own corner (0,0), so the origin moves it to its place in the
    // larger picture, (20,0) in the example above.
    setViewportOrg(dc, {under.left - whole.left, under.top - whole.top});
    sendMessage(window, WM_PRINT, reinterpret_cast<WParam>(dc),
                PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    // Put back before `draw` runs, because the rectangle it receives is already counted from the
    // corner of the picture: {0,50,100,160} in the example. With the origin still set, the offset
    // would be added twice.
    setViewportOrg(dc, {0, 0});
    draw(dc, {overlay.left - whole.left, overlay.top - whole.top, overlay.right - whole.left,
              overlay.bottom - whole.top});
    const std::string failure = writePng(path, dc);
    selectObject(dc, old);
    deleteObject(bitmap);
    deleteDC(dc);
    return failure;
}

}  // namespace platform::ui
