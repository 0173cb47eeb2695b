#pragma once
// A picture to draw into off the screen: a memory device context holding a DIB
// section, with its BMP writer and pixel access. Rows are stored bottom-up.
// Window pictures (captureWindow) and the add-in's OpenGL pictures draw here.

#include <cstdint>
#include <string>

#include "platform/ui/gdi/DeviceContext.h"

namespace mfcutil::widgets {

struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;
};

class OffscreenBitmap {
public:
    platform::ui::GdiObjectHandle bitmap = nullptr;
    // What the context held before `bitmap`; selected back on release.
    platform::ui::GdiObjectHandle previousBitmap = nullptr;
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    platform::ui::DeviceContextHandle dc = nullptr;
    // Bytes per row, padded to a multiple of 4.
    uint32_t stride = 0;
    uint32_t bitsPerPixel = 0;

    OffscreenBitmap() = default;
    ~OffscreenBitmap();
    OffscreenBitmap(const OffscreenBitmap&) = delete;
    OffscreenBitmap& operator=(const OffscreenBitmap&) = delete;

    // Releases what it held and makes a picture of the size and depth (8, 16,
    // 24 or 32 bits) on a context compatible with `reference` (null: the
    // screen). False for another depth, a zero size or a failed step; the
    // context of a failed attempt stays until the next release.
    bool create(platform::ui::DeviceContextHandle reference, PictureSize size, uint32_t bitsPerPixel);
    // A new DIB section of the size on the same context; nothing for the same
    // size, a zero size or a picture without pixels.
    void resize(PictureSize size);
    void release();

    // The picture as a BMP file (54-byte headers, then the rows as stored),
    // put in place of `path` whole or not at all.
    bool saveBMP(const std::u16string& path) const;
    // The same file for a caller's 32-bit pixels, bottom-up rows.
    static bool saveBMP32(PictureSize size, const uint32_t* pixels, const std::u16string& path);

    // Copies width x height pixels of another bitmap into the picture.
    void blitFrom(platform::ui::GdiObjectHandle source);
    // Copies the pixels of a picture of the same size and depth; false otherwise.
    bool copyPixels(const OffscreenBitmap& other);
    // Copies a DIB section's pixels when its size, planes, depth and image size
    // equal the picture's; false otherwise.
    bool copyPixels(const platform::ui::DibSection& section);

    // 0x00RRGGBB at (x, y), y counting from the top; 0 outside the picture.
    uint32_t getPixel(int32_t x, int32_t y) const;
    // Writes nothing outside the picture.
    void setPixel(int32_t x, int32_t y, uint32_t colour);

private:
    uint8_t* pixelAt(int32_t x, int32_t y) const;
};

}  // namespace mfcutil::widgets
