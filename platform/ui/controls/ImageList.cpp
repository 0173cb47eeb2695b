// Image lists and the calling thread's drag image.

#include "platform/ui/controls/ImageList.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Png.h"

namespace platform::ui {

namespace {

// Keeps numbered pictures of one size per list in a process-wide table and paints them pixel by
// pixel into a device context. Bitmaps and icons are converted on the way in to one packed format
// that holds colour and inverted alpha, so drawing has a single case to handle. Functions that
// touch a list go through the table under one lock, and an unknown handle yields a failure value.
// The drag functions work on separate per-thread state and consult a list only when a drag begins:
// begin must come first, then enter, and end resets the state.
constexpr uint32_t kTransparent = 0xFF000000;  // a pixel that is not drawn
// Has two uses: a list without a background colour, and the getPixel result that imageListDraw
// takes as outside the surface.
constexpr uint32_t kNoColor = 0xFFFFFFFF;

// A pixel keeps its colour in the low bytes and 255 - alpha in the top one, so
// an opaque pixel is its plain colour and kTransparent has alpha 0.
uint32_t withAlpha(uint32_t bgr, uint32_t alpha) {
    // Alpha 0 drops the colour, so fully transparent pixels share one value. Alpha 128 gives a top
    // byte of 127, and alpha 255 leaves the plain colour.
    return alpha == 0 ? kTransparent : ((255 - alpha) << 24) | (bgr & 0xFFFFFF);
}

// Mixes channel by channel; adding 127 before dividing by 255 rounds to nearest. With 200 over 100
// at alpha 128: (25600 + 12700 + 127) / 255 = 150. The top byte of `over` is ignored and that of
// the result is 0, so the result counts as opaque.
uint32_t blend(uint32_t over, uint32_t under, uint32_t alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t top = (over >> shift) & 0xFF;
        const uint32_t bottom = (under >> shift) & 0xFF;
        out |= ((top * alpha + bottom * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

// 32-bit lists keep an image's alpha channel.
bool keepsAlpha(uint32_t flags) { return (flags & 0xFE) == ILC_COLOR32; }

// The images lie one after another in `pixels`, so image n starts at n * width * height. Whatever
// changes `count` must resize `pixels` with it, since drawing and removal check only the index
// against `count`.
struct ImageListRecord {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t flags = 0;
    int32_t count = 0;
    int32_t grow = 0;
    uint32_t background = kNoColor;
    // count images of width x height, each row by row, 0x00BBGGRR or kTransparent.
    std::vector<uint32_t> pixels;
};

// Lists may be made on one thread and read on another, so they are kept under a lock.
std::mutex& listsLock() {
    static std::mutex lock;
    return lock;
}

// Keyed by the record's own address. The records are held by pointer, so that address stays the
// same when the map rehashes. Use it only with listsLock held.
std::unordered_map<ImageListHandle, std::unique_ptr<ImageListRecord>>& lists() {
    static std::unordered_map<ImageListHandle, std::unique_ptr<ImageListRecord>> all;
    return all;
}

// Runs `f` on the record with the lock held, or returns `fallback` for an unknown handle. The
// mutex is not recursive, so `f` must not call another function here that looks up a list; callers
// fetch flags or sizes beforehand. The type of `fallback` fixes the result type.
template <class R, class F>
R withList(ImageListHandle list, R fallback, F&& f) {
    std::lock_guard<std::mutex> guard(listsLock());
    const auto found = lists().find(list);
    return found != lists().end() ? f(*found->second) : fallback;
}

// The pixels of a bitmap, top row first, as 0x00BBGGRR; empty for what is not
// a 24- or 32-bit bitmap. With `alpha` a 32-bit bitmap's fourth bytes are its
// alpha channel unless all are 0 (a bitmap drawn on carries none).
std::vector<uint32_t> pixelsOf(GdiObjectHandle bitmap, int32_t& width, int32_t& height, bool alpha = false) {
    DibSection dib;
    std::vector<uint32_t> out;
    // Only a DIB section fills the whole structure and exposes its bits, so a shorter answer means
    // the pixels cannot be read directly.
    if (getObject(bitmap, sizeof dib, &dib) != static_cast<int>(sizeof dib) || dib.bitmap.bits == nullptr ||
        (dib.bitmap.bitsPixel != 24 && dib.bitmap.bitsPixel != 32)) {
        return out;
    }
    width = dib.bitmap.width;
    height = dib.bitmap.height;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const auto* bytes = static_cast<const uint8_t*>(dib.bitmap.bits);
    const bool bottomUp = dib.header.height > 0;
    bool hasAlpha = false;
    // One nonzero fourth byte is enough to treat them as alpha, so the scan stops there. Row order
    // does not matter for this question, so rows are read as stored.
    if (alpha && dib.bitmap.bitsPixel == 32) {
        for (int32_t y = 0; y < height && !hasAlpha; ++y) {
            const uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * dib.bitmap.widthBytes;
            for (int32_t x = 0; x < width && !hasAlpha; ++x) {
                hasAlpha = row[4 * x + 3] != 0;
            }
        }
    }
    // A positive header height means the bottom row is stored first: with height 10, output row 0
    // is read from stored row 9. Rows are stepped by widthBytes because they may be padded.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row =
            bytes + static_cast<ptrdiff_t>(bottomUp ? height - 1 - y : y) * dib.bitmap.widthBytes;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<ptrdiff_t>(x) * (dib.bitmap.bitsPixel / 8);
            // Memory holds blue, green, red; the packed value wants red in the low byte, so the
            // outer two swap places.
            const uint32_t bgr = static_cast<uint32_t>(p[2]) | (static_cast<uint32_t>(p[1]) << 8) |
                                 (static_cast<uint32_t>(p[0]) << 16);
            out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                hasAlpha ? withAlpha(bgr, p[3]) : bgr;
        }
    }
    return out;
}

// Appends the images of a bitmap; `keep` says which pixels are drawn.
template <class Keep>
int32_t addImages(ImageListHandle list, GdiObjectHandle bitmap, Keep keep) {
    int32_t width = 0;
    int32_t height = 0;
    // Read before withList below, because imageListGetFlags takes the same lock. An unknown list
    // gives flags 0 here and is turned down with -1 afterwards.
    const std::vector<uint32_t> source = pixelsOf(bitmap, width, height, keepsAlpha(imageListGetFlags(list)));
    if (source.empty()) {
        return -1;
    }
    return withList(list, -1, [&](ImageListRecord& r) {
        if (height < r.height || width < r.width) {
            return -1;
        }
        const int32_t first = r.count;
        // Whole images only: a bitmap 50 wide in a list of width 16 adds 3, and the last 2 columns
        // are ignored, as are rows below the list's height.
        const int32_t added = width / r.width;
        r.pixels.resize(static_cast<size_t>(r.count + added) * static_cast<size_t>(r.width * r.height),
                        kTransparent);
        for (int32_t i = 0; i < added; ++i) {
            for (int32_t y = 0; y < r.height; ++y) {
                for (int32_t x = 0; x < r.width; ++x) {
                    // `from` steps by the bitmap's width, `to` by the image's. For 16x16 images in
                    // a bitmap 48 wide, pixel (3, 2) of the second image comes from 2 * 48 + 19 =
                    // 115 and lands at offset 2 * 16 + 3 = 35 within its image.
                    const size_t from = static_cast<size_t>(y) * static_cast<size_t>(width) +
                                        static_cast<size_t>(i * r.width + x);
                    const size_t to =
                        static_cast<size_t>(first + i) * static_cast<size_t>(r.width * r.height) +
                        static_cast<size_t>(y * r.width + x);
                    r.pixels[to] = keep(from, source[from]) ? source[from] : kTransparent;
                }
            }
        }
        r.count += added;
        return first;
    });
}

// Each thread has its own drag, so this state needs no lock.
thread_local DragImageState tDrag;

}  // namespace

// The new list holds no images, whatever `initial` says. The handle is taken from the record
// before its ownership moves into the table.
ImageListHandle imageListCreate(int32_t width, int32_t height, uint32_t flags, int32_t initial,
                                int32_t grow) {
    if (width <= 0 || height <= 0 || initial < 0 || grow < 0) {
        return nullptr;
    }
    auto record = std::make_unique<ImageListRecord>();
    record->width = width;
    record->height = height;
    record->flags = flags;
    record->grow = grow;
    auto* handle = reinterpret_cast<ImageListHandle>(record.get());
    std::lock_guard<std::mutex> guard(listsLock());
    lists().emplace(handle, std::move(record));
    return handle;
}

// Erasing the entry frees the record and its pixels; false means the handle was not in the table.
bool imageListDestroy(ImageListHandle list) {
    std::lock_guard<std::mutex> guard(listsLock());
    return lists().erase(list) != 0;
}

bool isImageList(ImageListHandle list) {
    return withList(list, false, [](ImageListRecord&) { return true; });
}

bool imageListGetIconSize(ImageListHandle list, int32_t& width, int32_t& height) {
    return withList(list, false, [&](ImageListRecord& r) {
        width = r.width;
        height = r.height;
        return true;
    });
}

int32_t imageListGetImageCount(ImageListHandle list) {
    return withList(list, -1, [](ImageListRecord& r) { return r.count; });
}

// Shrinking drops images from the end; the remaining ones keep their indexes.
bool imageListSetImageCount(ImageListHandle list, uint32_t count) {
    return withList(list, false, [&](ImageListRecord& r) {
        r.count = static_cast<int32_t>(count);
        r.pixels.resize(static_cast<size_t>(count) * static_cast<size_t>(r.width * r.height), kTransparent);
        return true;
    });
}

int32_t imageListAdd(ImageListHandle list, GdiObjectHandle bitmap, GdiObjectHandle mask) {
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    const std::vector<uint32_t> masked =
        mask != nullptr ? pixelsOf(mask, maskWidth, maskHeight) : std::vector<uint32_t>{};
    // A mask that was given but cannot be read fails the call, since an empty `masked` below means
    // that no mask was given and would keep each pixel.
    if (mask != nullptr && masked.empty()) {
        return -1;
    }
    return addImages(list, bitmap, [&](size_t at, uint32_t) {
        // `at` indexes the image bitmap, so mask and bitmap must have the same width for their
        // pixels to correspond. The mask is read without alpha, which lets white compare as
        // exactly 0xFFFFFF.
        return masked.empty() || at >= masked.size() || masked[at] != 0xFFFFFF;
    });
}

int32_t imageListAddMasked(ImageListHandle list, GdiObjectHandle bitmap, uint32_t transparent) {
    // The comparison includes the top byte, so where the bitmap's alpha is kept only fully opaque
    // pixels can match the colour.
    return addImages(list, bitmap, [&](size_t, uint32_t color) { return color != (transparent & 0xFFFFFF); });
}

int32_t imageListReplaceIcon(ImageListHandle list, int32_t image, IconHandle icon) {
    PixelImage picture;
    if (!getIconPixels(icon, picture.width, picture.height, picture.pixels)) {
        return -1;
    }
    int32_t width = 0;
    int32_t height = 0;
    if (!imageListGetIconSize(list, width, height)) {
        return -1;
    }
    // Scaled between the two locked steps, using a size that stays fixed after creation. The list
    // may be gone by the second lookup, which then returns -1.
    picture = scaleImage(picture, width, height);
    return withList(list, -1, [&](ImageListRecord& r) {
        if (image < -1 || image >= r.count) {
            return -1;
        }
        const uint32_t under = r.background == kNoColor ? 0 : r.background;
        const bool alpha = keepsAlpha(r.flags);
        const bool mask = (r.flags & ILC_MASK) != 0;
        const size_t size = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
        // Taken before the count grows, so an appended icon gets the old count as its index.
        const int32_t at = image == -1 ? r.count : image;
        if (image == -1) {
            r.pixels.resize(static_cast<size_t>(r.count + 1) * size, kTransparent);
            ++r.count;
        }
        for (size_t i = 0; i < size; ++i) {
            const uint32_t argb = picture.pixels[i];
            const uint32_t a = argb >> 24;
            // Swaps red and blue: 0xFF112233 becomes 0x332211.
            const uint32_t bgr = (argb & 0xFF) << 16 | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
            uint32_t& out = r.pixels[static_cast<size_t>(at) * size + i];
            if (alpha) {
                out = withAlpha(bgr, a);
            } else if (mask && a == 0) {
                out = kTransparent;
            } else {
                // Alpha 255 gives the icon's colour and alpha 0 the background. The background is
                // mixed in for good here, so a later imageListSetBkColor does not alter these
                // pixels.
                out = blend(bgr, under, a);
            }
        }
        return at;
    });
}

bool imageListRemove(ImageListHandle list, int32_t image) {
    return withList(list, false, [&](ImageListRecord& r) {
        if (image == -1) {
            r.count = 0;
            r.pixels.clear();
            return true;
        }
        if (image < 0 || image >= r.count) {
            return false;
        }
        const auto size = static_cast<ptrdiff_t>(r.width * r.height);
        // Closes the gap, so later images move down by one: after removing image 2, the former
        // image 5 is image 4.
        r.pixels.erase(r.pixels.begin() + image * size, r.pixels.begin() + (image + 1) * size);
        --r.count;
        return true;
    });
}

uint32_t imageListSetBkColor(ImageListHandle list, uint32_t color) {
    // Returns the previous colour. kNoColor can mean either that there was none or that the list
    // is unknown.
    return withList(list, kNoColor, [&](ImageListRecord& r) { return std::exchange(r.background, color); });
}

bool imageListDraw(ImageListHandle list, int32_t image, DeviceContextHandle dc, int32_t x, int32_t y,
                   uint32_t flags) {
    // Taken out of the list first: drawing locks the context's tables.
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    uint32_t background = kNoColor;
    const bool found = withList(list, false, [&](ImageListRecord& r) {
        if (image < 0 || image >= r.count) {
            return false;
        }
        const auto size = static_cast<ptrdiff_t>(r.width * r.height);
        pixels.assign(r.pixels.begin() + image * size, r.pixels.begin() + (image + 1) * size);
        width = r.width;
        background = r.background;
        return true;
    });
    if (!found || !isDeviceContext(dc)) {
        return false;
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t color = pixels[i];
        // Turns the running index into a column and row: with width 16, pixel 35 is drawn at (x +
        // 3, y + 2).
        const int32_t px = x + static_cast<int32_t>(i % static_cast<size_t>(width));
        const int32_t py = y + static_cast<int32_t>(i / static_cast<size_t>(width));
        const uint32_t alpha = 255 - (color >> 24);
        if (alpha != 255) {
            // Blended over the background colour, or over what is there.
            uint32_t under = background;
            // Without a usable background the surface itself lies underneath: fully transparent
            // pixels are skipped, partial ones need the present colour. Otherwise alpha 0 blends
            // to exactly the background colour and is painted.
            if ((flags & ILD_TRANSPARENT) != 0 || background == kNoColor) {
                if (alpha == 0) {
                    continue;
                }
                under = getPixel(dc, px, py);
                if (under == kNoColor) {
                    continue;  // outside the surface
                }
            }
            color = blend(color, under, alpha);
        }
        setPixel(dc, px, py, color);
    }
    return true;
}

uint32_t imageListGetFlags(ImageListHandle list) {
    return withList(list, 0u, [](ImageListRecord& r) { return r.flags; });
}

bool imageListBeginDrag(ImageListHandle list, int32_t image, int32_t hotX, int32_t hotY) {
    // Built aside and copied to tDrag only after the checks, so a refused begin leaves a running
    // drag untouched. The size is copied too, which lets the state be read without the list.
    DragImageState next;
    const bool valid = withList(list, false, [&](ImageListRecord& r) {
        if (image < 0 || image >= r.count) {
            return false;
        }
        next.width = r.width;
        next.height = r.height;
        return true;
    });
    if (!valid || tDrag.dragging) {
        return false;
    }
    next.dragging = true;
    next.list = list;
    next.image = image;
    next.hotSpot = {hotX, hotY};
    tDrag = next;
    return true;
}

// Needs a begun drag and, unless `lock` is null, an existing window. Entering again without
// leaving simply replaces the window and position.
bool imageListDragEnter(WindowHandle lock, int32_t x, int32_t y) {
    if (!tDrag.dragging || (lock != nullptr && !isWindow(lock))) {
        return false;
    }
    tDrag.entered = true;
    tDrag.lock = lock;
    tDrag.position = {x, y};
    tDrag.shown = true;
    return true;
}

// Works before entering as well, but imageListDragEnter then sets its own position.
bool imageListDragMove(int32_t x, int32_t y) {
    if (!tDrag.dragging) {
        return false;
    }
    tDrag.position = {x, y};
    return true;
}

bool imageListDragShowNolock(bool show) {
    if (!tDrag.dragging || !tDrag.entered) {
        return false;
    }
    tDrag.shown = show;
    return true;
}

// Any window ends the showing: callers leave with the window they drag over,
// which need not be the one they entered with.
bool imageListDragLeave(WindowHandle lock) {
    (void)lock;
    if (!tDrag.dragging || !tDrag.entered) {
        return false;
    }
    // `dragging`, the image and the last position stay, so the same drag can enter another window.
    tDrag.entered = false;
    tDrag.lock = nullptr;
    tDrag.shown = false;
    return true;
}

// Puts back the starting values, whether or not the drag was left first; until this runs, the
// thread cannot begin another drag.
void imageListEndDrag() { tDrag = DragImageState{}; }

// Returns a copy, so later drag calls do not change what the caller holds.
DragImageState getDragImageState() { return tDrag; }

}  // namespace platform::ui
