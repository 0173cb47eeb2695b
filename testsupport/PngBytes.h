#pragma once
// PNG pictures made in memory for tests of the code that decodes them: the
// project's pictures come as PNG bytes.

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

// An RGBA PNG of width x height pixels 0xAARRGGBB, top row first; empty when
// the encoder refuses.
inline std::string pngBytes(int32_t width, int32_t height, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        rgba[4 * i] = static_cast<uint8_t>(argb[i] >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(argb[i] >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(argb[i]);
        rgba[4 * i + 3] = static_cast<uint8_t>(argb[i] >> 24);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr))
        return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

// A picture of one colour.
inline std::string pngBytes(int32_t width, int32_t height, uint32_t argb) {
    return pngBytes(width, height,
                    std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), argb));
}

}  // namespace testsupport
