#pragma once
// PNG pictures of surfaces: written from a device context's pixels (so a person
// can look at what was drawn) and read back (so a test can check them).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/gdi/DeviceContext.h"

namespace platform::ui {

// Pixels top-down as 0x00RRGGBB.
struct PixelImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The pixels of a surface of 24 or 32 bits; an empty image for other depths.
PixelImage imageOfSurface(const Surface& surface);

// Writes an 8-bit RGB PNG in place of `path` (a temporary file renamed over it,
// so a failed write leaves what was there). An empty text, or the reason.
std::string writePng(const std::string& path, const PixelImage& image);
// The picture of a context's surface.
std::string writePng(const std::string& path, DeviceContextHandle dc);
// Reads any PNG into `image`; an empty text, or the reason.
std::string readPng(const std::string& path, PixelImage& image);

// Decodes PNG bytes held in memory (the project's own pictures are stored so)
// into `image` with pixels 0xAARRGGBB, straight alpha (opaque where the
// picture has none). An empty text, or the reason; `image` is changed only
// when the whole picture was read.
std::string decodePng(std::string_view bytes, PixelImage& image);

// The picture brought to width x height (both positive) by bilinear
// filtering over premultiplied alpha, so transparent pixels lend no colour to
// their neighbours; the same picture when the size is its own. Pixels
// 0xAARRGGBB in and out; empty for an empty picture or a bad size.
PixelImage scaleImage(const PixelImage& image, int32_t width, int32_t height);
// The pixel (x, y) of scaleImage(image, width, height), computed alone: for
// drawing a picture at a size without holding it at that size. The picture
// must not be empty.
uint32_t scaledPixel(const PixelImage& image, int32_t width, int32_t height, int32_t x, int32_t y);

}  // namespace platform::ui
