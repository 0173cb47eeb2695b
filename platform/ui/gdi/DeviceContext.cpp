/*
 * Keeps device contexts and bitmaps in memory and copies pixels between them. A single table,
 * guarded by one mutex, maps handles to contexts and bitmaps; a window context owns a 32-bit
 * surface, while a memory context draws into the bitmap selected in it. Both are reduced to a
 * Surface before pixels are read or written. Pens, brushes, fonts and other drawing state are kept
 * elsewhere and reached through the detail functions, which are called after the table's lock is
 * released.
 */
#include "platform/ui/gdi/DeviceContext.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui {
namespace {

// The header's height keeps its sign, since that tells which way the rows run. The stock bitmap
// has no pixels and its stride stays 0.
struct Bitmap {
    BitmapInfoHeader header;
    int32_t stride = 0;
    std::unique_ptr<uint8_t[]> pixels;
    // The one context holding this bitmap, or null. It must agree with that context's `selected`;
    // selecting and deleting update both sides under the lock.
    DeviceContextHandle selectedIn = nullptr;
    bool stock = false;
};

struct Context {
    WindowHandle window = nullptr;  // null for a memory context
    // Set for memory contexts, which start with the stock bitmap; it stays null in a window
    // context.
    GdiObjectHandle selected = nullptr;
    int pixelFormat = 0;
    // A window context's own surface.
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint8_t[]> surface;
};

// A bitmap over 1 GiB is refused rather than risk an allocation that size.
constexpr uint64_t kLargestImage = uint64_t{1} << 30;

// The lookup members take no lock themselves, so their callers must hold the mutex. The pointers
// they return last until that entry is erased, and should not be used after the lock is dropped.
struct Table {
    std::mutex mutex;
    // Contexts and bitmaps draw from the same counter, so a handle cannot name one of each, and
    // erased values are not handed out again. Handles are only keys and must never be
    // dereferenced.
    uintptr_t next = 0x1000;
    std::unordered_map<uintptr_t, Context> contexts;
    std::unordered_map<uintptr_t, Bitmap> bitmaps;
    GdiObjectHandle stockBitmap = nullptr;
    int desktopBits = 32;
    // Atomic so that it can be read without the mutex, which lets the hook be called while the
    // lock is free.
    std::atomic<SurfaceFlushHook> flushHook{nullptr};
    DeviceContextCalls calls;

    Table() {
        Bitmap stock;
        stock.header.width = 1;
        stock.header.height = 1;
        stock.header.bitCount = 1;
        stock.stock = true;
        stockBitmap = reinterpret_cast<GdiObjectHandle>(next++);
        bitmaps.emplace(reinterpret_cast<uintptr_t>(stockBitmap), std::move(stock));
    }

    Context* context(DeviceContextHandle dc) {
        auto found = contexts.find(reinterpret_cast<uintptr_t>(dc));
        return found == contexts.end() ? nullptr : &found->second;
    }
    Bitmap* bitmap(GdiObjectHandle object) {
        auto found = bitmaps.find(reinterpret_cast<uintptr_t>(object));
        return found == bitmaps.end() ? nullptr : &found->second;
    }
    DeviceContextHandle add(Context context) {
        auto handle = next++;
        contexts.emplace(handle, std::move(context));
        return reinterpret_cast<DeviceContextHandle>(handle);
    }

    // False means there is nothing to draw on: an unknown context, a window with an empty client
    // area, or a memory context still holding the stock bitmap. The pointer put in `out` is
    // borrowed from the table.
    bool surfaceOf(DeviceContextHandle dc, Surface& out) {
        Context* c = context(dc);
        if (!c)
            return false;
        if (c->window) {
            // Window surfaces are tightly packed, 4 bytes a pixel, with the top row first.
            out = Surface{c->surface.get(), c->width, c->height, c->width * 4, 32, false};
            return c->surface != nullptr;
        }
        Bitmap* b = bitmap(c->selected);
        if (!b || !b->pixels)
            return false;
        out = Surface{b->pixels.get(), b->header.width,    std::abs(b->header.height),
                      b->stride,       b->header.bitCount, b->header.height > 0};
        return true;
    }
};

Table& table() {
    static Table* instance = new Table;  // lives as long as the process: contexts may outlive statics
    return *instance;
}

// Rounds each row up to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
// gives 3 words, so 12 bytes.
int32_t strideOf(int32_t width, int bits) { return ((width * bits + 31) / 32) * 4; }

uint8_t* rowOf(const Surface& s, int32_t y) {
    // y counts from the top.
    int32_t row = s.bottomUp ? s.height - 1 - y : y;
    // In a bottom-up surface 10 rows high, y 0 is stored row 9. The offset is widened before
    // multiplying so that large images do not overflow 32 bits.
    return s.bits + static_cast<ptrdiff_t>(row) * s.stride;
}

}  // namespace

DeviceContextHandle createCompatibleDC(DeviceContextHandle reference) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // The reference is only checked for being known; nothing is copied from it, and null is
    // accepted.
    if (reference && !t.context(reference))
        return nullptr;
    Context c;
    c.selected = t.stockBitmap;
    return t.add(std::move(c));
}

bool deleteDC(DeviceContextHandle dc) {
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        Context* c = t.context(dc);
        // Window contexts are refused here and end through releaseDC instead.
        if (!c || c->window)
            return false;
        // Frees the bitmap for other contexts. Without this it would stay marked as selected in a
        // context that is gone, and could no longer be deleted.
        if (Bitmap* b = t.bitmap(c->selected); b && !b->stock)
            b->selectedIn = nullptr;
        t.contexts.erase(reinterpret_cast<uintptr_t>(dc));
    }
    // The drawing state goes too; its table is locked apart, never inside this one's lock.
    detail::forgetDrawingState(dc);
    return true;
}

bool isDeviceContext(DeviceContextHandle dc) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.context(dc) != nullptr;
}

GdiObjectHandle createDIBSection(DeviceContextHandle dc, const BitmapInfoHeader& header, uint32_t usage,
                                 void** bits) {
    // Cleared before any check, so the caller sees null after every failure.
    if (bits)
        *bits = nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // Counted before the checks, so refused calls are in the total as well.
    ++t.calls.createDIBSection;
    if (dc && !t.context(dc))
        return nullptr;
    const int depth = header.bitCount;
    if (usage != DIB_RGB_COLORS || header.compression != BI_RGB || header.planes != 1 || header.width <= 0 ||
        header.height == 0 || (depth != 8 && depth != 16 && depth != 24 && depth != 32))
        return nullptr;
    const int32_t rows = header.height < 0 ? -header.height : header.height;
    const uint64_t stride = strideOf(header.width, depth);
    if (header.height == INT32_MIN || stride * uint64_t(rows) > kLargestImage)
        return nullptr;
    Bitmap b;
    b.header = header;
    // The size fields are filled in here whatever the caller gave, so getObject later reports
    // values that match the allocation.
    b.header.size = 40;
    b.header.sizeImage = static_cast<uint32_t>(stride * rows);
    b.stride = static_cast<int32_t>(stride);
    // The trailing parentheses zero the pixels, and nothrow turns a failed allocation into a null
    // result.
    b.pixels.reset(new (std::nothrow) uint8_t[stride * rows]());
    if (!b.pixels)
        return nullptr;
    // The address stays good after the bitmap is moved into the table, because moving the
    // unique_ptr does not move the pixels. It ends when the bitmap is deleted.
    if (bits)
        *bits = b.pixels.get();
    auto handle = t.next++;
    t.bitmaps.emplace(handle, std::move(b));
    return reinterpret_cast<GdiObjectHandle>(handle);
}

namespace {

GdiObjectHandle selectBitmap(DeviceContextHandle dc, GdiObjectHandle object) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Context* c = t.context(dc);
    Bitmap* b = t.bitmap(object);
    if (!c || !b || c->window)
        return nullptr;
    // A bitmap may be in one context at a time, as it has a single `selectedIn`. The stock bitmap
    // is exempt and can be in many contexts at once.
    if (!b->stock && b->selectedIn && b->selectedIn != dc)
        return nullptr;
    GdiObjectHandle previous = c->selected;
    // The old bitmap is released before the new one is marked. When the same bitmap is selected
    // again both are one entry, and the other order would leave it unmarked while still in use.
    if (Bitmap* old = t.bitmap(previous); old && !old->stock)
        old->selectedIn = nullptr;
    c->selected = object;
    if (!b->stock)
        b->selectedIn = dc;
    return previous;
}

}  // namespace

GdiObjectHandle selectObject(DeviceContextHandle dc, GdiObjectHandle object) {
    bool bitmap = false;
    {
        // The lock covers only this lookup, since selectBitmap takes the same non-recursive mutex
        // and would otherwise block on it.
        Table& t = table();
        std::lock_guard lock(t.mutex);
        bitmap = t.bitmap(object) != nullptr;
    }
    // Pens, brushes and fonts belong to the drawing state (Gdi.h).
    return bitmap ? selectBitmap(dc, object) : detail::selectDrawingObject(dc, object);
}

bool deleteObject(GdiObjectHandle object) {
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        if (Bitmap* b = t.bitmap(object)) {
            // A selected bitmap is kept, or its context would be left with a dead handle. The
            // caller must first select another one, such as the handle selectObject returned.
            if (b->stock || b->selectedIn)
                return false;
            t.bitmaps.erase(reinterpret_cast<uintptr_t>(object));
            return true;
        }
    }
    bool known = false;
    return detail::deleteDrawingObject(object, known);
}

int getObject(GdiObjectHandle object, int size, void* out) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Bitmap* b = t.bitmap(object);
    if (!b || !out)
        return 0;
    BitmapRecord record;
    record.width = b->header.width;
    record.height = std::abs(b->header.height);
    // The stock bitmap has no stored stride, so the width of its one-pixel row is given as 2
    // bytes.
    record.widthBytes = b->stock ? 2 : b->stride;
    record.planes = 1;
    record.bitsPixel = b->header.bitCount;
    record.bits = b->pixels.get();
    // The exact size asks for the fuller record with the header. Any other size large enough gets
    // the plain bitmap record, and a smaller one gets 0 with nothing written.
    if (size == static_cast<int>(sizeof(DibSection)) && !b->stock) {
        DibSection section;
        section.bitmap = record;
        section.header = b->header;
        std::memcpy(out, &section, sizeof section);
        return sizeof section;
    }
    if (size < static_cast<int>(sizeof(BitmapRecord)))
        return 0;
    std::memcpy(out, &record, sizeof record);
    return sizeof record;
}

GdiObjectHandle getCurrentBitmap(DeviceContextHandle dc) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Context* c = t.context(dc);
    return c && !c->window ? c->selected : nullptr;
}

DeviceContextHandle getDC(WindowHandle window) {
    // The window is queried before the table's lock is taken. The surface keeps the size found
    // here and does not follow a later resize.
    Rect client;
    if (!isWindow(window) || !getClientRect(window, client))
        return nullptr;
    Context c;
    c.window = window;
    c.width = std::max(client.width(), 0);
    c.height = std::max(client.height(), 0);
    const size_t bytes = size_t(c.width) * size_t(c.height) * 4;
    if (bytes > kLargestImage)
        return nullptr;
    // A window with an empty client area still gets a context, but one without a surface, so
    // getSurface and bitBlt fail on it.
    if (bytes) {
        c.surface.reset(new (std::nothrow) uint8_t[bytes]);
        if (!c.surface)
            return nullptr;
        // Every call starts with a new surface filled with 0xFF bytes, white in all colour
        // channels; nothing carries over from an earlier context of the same window.
        std::memset(c.surface.get(), 0xFF, bytes);
    }
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.add(std::move(c));
}

int releaseDC(WindowHandle window, DeviceContextHandle dc) {
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        Context* c = t.context(dc);
        // The context must be released with the window it was made for; a memory context gives 0.
        if (!c || !c->window || c->window != window)
            return 0;
        t.contexts.erase(reinterpret_cast<uintptr_t>(dc));
    }
    detail::forgetDrawingState(dc);
    return 1;
}

WindowHandle windowFromDC(DeviceContextHandle dc) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Context* c = t.context(dc);
    return c ? c->window : nullptr;
}

int getDeviceCaps(DeviceContextHandle dc, int index) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // A null or unknown context is not an error: it gets the answers for the desktop.
    Context* c = dc ? t.context(dc) : nullptr;
    Surface s;
    const bool hasSurface = c && t.surfaceOf(dc, s);
    switch (index) {
        case BITSPIXEL:
            if (c && !c->window) {
                Bitmap* b = t.bitmap(c->selected);
                // With only the stock bitmap selected, a memory context reports the desktop's
                // depth and not the 1 bit of that bitmap.
                return b && !b->stock ? b->header.bitCount : t.desktopBits;
            }
            return t.desktopBits;
        case PLANES:
            return 1;
        case HORZRES:
        case VERTRES:
        case HORZSIZE:
        case VERTSIZE: {
            const bool across = index == HORZRES || index == HORZSIZE;
            int pixels = 0;
            if (hasSurface) {
                pixels = across ? s.width : s.height;
            } else {
                Rect screen;
                getWindowRect(getDesktopWindow(), screen);
                pixels = across ? screen.width() : screen.height();
            }
            // Millimetres at 96 dots an inch, rounded.
            return index == HORZRES || index == VERTRES ? pixels : (pixels * 254 + 480) / 960;
        }
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        default:
            return 0;
    }
}

void setDesktopBitsPerPixel(int bits) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.desktopBits = bits;
}

bool getSurface(DeviceContextHandle dc, Surface& surface) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // The lock ends on return but the surface's pointer does not carry ownership, so the caller
    // must keep the context, and any bitmap behind it, alive while using the pixels.
    return t.surfaceOf(dc, surface);
}

bool bitBlt(DeviceContextHandle destination, int32_t x, int32_t y, int32_t width, int32_t height,
            DeviceContextHandle source, int32_t sourceX, int32_t sourceY, uint32_t operation) {
    Table& t = table();
    if (operation != SRCCOPY)
        return false;
    // The hook runs before the lock is taken, so it can call back into these functions, and before
    // the source is read, so pixels it writes there are part of this copy.
    if (SurfaceFlushHook hook = t.flushHook.load())
        hook(source);
    std::lock_guard lock(t.mutex);
    ++t.calls.bitBlt;
    Surface to;
    Surface from;
    if (!t.surfaceOf(destination, to) || !t.surfaceOf(source, from))
        return false;
    // Depths of 24 and 32 bits convert into each other; 8 and 16 bits copy only to the same depth.
    const bool convertible = (to.bitsPerPixel >= 24 && from.bitsPerPixel >= 24);
    if (!convertible && to.bitsPerPixel != from.bitsPerPixel)
        return false;
    // Clip the block to both surfaces.
    if (x < 0) {
        // Cutting the left edge moves the source along by the same amount: x -5 with width 20 and
        // sourceX 0 becomes x 0, width 15, sourceX 5. The source tests below do the reverse, and
        // can only raise x and y.
        width += x;
        sourceX -= x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        sourceY -= y;
        y = 0;
    }
    if (sourceX < 0) {
        width += sourceX;
        x -= sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        height += sourceY;
        y -= sourceY;
        sourceY = 0;
    }
    width = std::min({width, to.width - x, from.width - sourceX});
    height = std::min({height, to.height - y, from.height - sourceY});
    // A block wholly outside either surface counts as success with nothing copied.
    if (width <= 0 || height <= 0)
        return true;
    const int toBytes = to.bitsPerPixel / 8;
    const int fromBytes = from.bitsPerPixel / 8;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* d = rowOf(to, y + row) + static_cast<ptrdiff_t>(x) * toBytes;
        const uint8_t* s = rowOf(from, sourceY + row) + static_cast<ptrdiff_t>(sourceX) * fromBytes;
        if (toBytes == fromBytes) {
            // memmove, because source and destination may be the same surface and the two spans of
            // a row may overlap.
            std::memmove(d, s, static_cast<size_t>(width) * toBytes);
            continue;
        }
        for (int32_t i = 0; i < width; ++i, d += toBytes, s += fromBytes) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // A 24-bit source has no fourth byte, so it is set to 0 rather than left with its old
            // value.
            if (toBytes == 4)
                d[3] = 0;
        }
    }
    return true;
}

bool gdiFlush() {
    // Null stands for no particular context, where bitBlt names the one it is about to read.
    if (SurfaceFlushHook hook = table().flushHook.load())
        hook(nullptr);
    return true;
}

// Null turns the hook off; both callers test for it.
void setSurfaceFlushHook(SurfaceFlushHook hook) { table().flushHook.store(hook); }

int getContextPixelFormat(DeviceContextHandle dc) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Context* c = t.context(dc);
    // 0 stands both for an unknown context and for one whose format has not been set.
    return c ? c->pixelFormat : 0;
}

void setContextPixelFormat(DeviceContextHandle dc, int format) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (Context* c = t.context(dc))
        c->pixelFormat = format;
}

DeviceContextCalls deviceContextCalls() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.calls;
}

void resetDeviceContextCalls() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.calls = {};
}

}  // namespace platform::ui
