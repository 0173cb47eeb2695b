/*
 * Keeps the process's icons in one table and draws them onto device contexts. A handle is the
 * address of its record but is only used as a key for lookup, so null or a destroyed icon's handle
 * is refused without being dereferenced. One mutex guards the table; drawing works on a copy of
 * the picture taken under it, so scaling and blending run unlocked.
 */
#include "platform/ui/gdi/Icon.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Png.h"

namespace platform::ui {

namespace {

struct IconRecord {
    PixelImage image;  // 0xAARRGGBB
};

std::mutex& iconsLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<IconHandle, std::unique_ptr<IconRecord>>& icons() {
    static std::unordered_map<IconHandle, std::unique_ptr<IconRecord>> all;
    return all;
}

// The caller gets its own pixels, so the icon may be destroyed by another thread while they are in
// use. When the icon is not found, image stays as it was.
bool copyOf(IconHandle icon, PixelImage& image) {
    std::lock_guard<std::mutex> guard(iconsLock());
    const auto found = icons().find(icon);
    if (found == icons().end())
        return false;
    image = found->second->image;
    return true;
}

// 0x00RRGGBB to the context's 0x00BBGGRR and back.
uint32_t swapRedBlue(uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

IconHandle createIconFromPixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    // The product is taken in size_t because one such as 50000 x 50000 does not fit in int32_t.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return nullptr;
    auto record = std::make_unique<IconRecord>();
    record->image.width = width;
    record->image.height = height;
    record->image.pixels = pixels;
    // The handle is taken before the record moves into the table. The move passes on ownership
    // only, so the address stays good.
    auto* handle = reinterpret_cast<IconHandle>(record.get());
    std::lock_guard<std::mutex> guard(iconsLock());
    icons().emplace(handle, std::move(record));
    return handle;
}

bool destroyIcon(IconHandle icon) {
    std::lock_guard<std::mutex> guard(iconsLock());
    return icons().erase(icon) != 0;
}

bool isIcon(IconHandle icon) {
    std::lock_guard<std::mutex> guard(iconsLock());
    return icons().count(icon) != 0;
}

bool getIconSize(IconHandle icon, int32_t& width, int32_t& height) {
    std::lock_guard<std::mutex> guard(iconsLock());
    const auto found = icons().find(icon);
    if (found == icons().end())
        return false;
    width = found->second->image.width;
    height = found->second->image.height;
    return true;
}

bool getIconPixels(IconHandle icon, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) {
    PixelImage image;
    if (!copyOf(icon, image))
        return false;
    width = image.width;
    height = image.height;
    pixels = std::move(image.pixels);
    return true;
}

size_t liveIconCount() {
    std::lock_guard<std::mutex> guard(iconsLock());
    return icons().size();
}

bool drawIconEx(DeviceContextHandle dc, int32_t x, int32_t y, IconHandle icon, int32_t cx, int32_t cy,
                uint32_t flags) {
    PixelImage image;
    if (!copyOf(icon, image) || !isDeviceContext(dc) || cx < 0 || cy < 0 || (flags & DI_NORMAL) == 0)
        return false;
    // A zero in one direction keeps that side as it is: a 32 x 32 icon drawn with cx 16 and cy 0
    // becomes 16 x 32.
    if (cx != 0 || cy != 0)
        image = scaleImage(image, cx != 0 ? cx : image.width, cy != 0 ? cy : image.height);
    for (int32_t row = 0; row < image.height; ++row) {
        for (int32_t column = 0; column < image.width; ++column) {
            const uint32_t pixel = image.at(column, row);
            const uint32_t alpha = pixel >> 24;
            const int32_t px = x + column;
            const int32_t py = y + row;
            // The mask has no half tones: a pixel with alpha 1 is painted as black as one with
            // alpha 255.
            if ((flags & DI_NORMAL) == DI_MASK) {
                if (alpha != 0)
                    setPixel(dc, px, py, 0);
                continue;
            }
            if ((flags & DI_NORMAL) == DI_IMAGE || alpha == 255) {
                setPixel(dc, px, py, swapRedBlue(pixel & 0xFFFFFF));
                continue;
            }
            if (alpha == 0)
                continue;
            // Only partly transparent pixels get here, so the costlier read of the context is
            // spared for the others.
            const uint32_t under = getPixel(dc, px, py);
            if (under == 0xFFFFFFFF)
                continue;  // outside the surface
            const uint32_t over = swapRedBlue(pixel & 0xFFFFFF);
            uint32_t blended = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t top = (over >> shift) & 0xFF;
                const uint32_t bottom = (under >> shift) & 0xFF;
                // Adding 127 before the division rounds to the nearest value. Top 200 with alpha
                // 128 over bottom 100 gives (25600 + 12700 + 127) / 255 = 150.
                blended |= ((top * alpha + bottom * (255 - alpha) + 127) / 255) << shift;
            }
            setPixel(dc, px, py, blended);
        }
    }
    return true;
}

}  // namespace platform::ui
