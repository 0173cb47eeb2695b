#pragma once
// PNG pictures of surfaces: written from a device context's pixels (so a person
// can look at what was drawn) and read back (so a test can check them).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/DeviceContext.h"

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

}  // namespace platform::ui
