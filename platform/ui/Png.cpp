/*
 * Moves pictures between drawing surfaces, memory and PNG files through libpng's simplified
 * interface. In memory a pixel is one number, 0xRRGGBB, with rows running from the top down; in
 * the files it is three bytes without alpha. A device context is written by reading its surface
 * into such an image and passing that to the other writer. Writing and reading report failure as a
 * text, and an empty string means success.
 */
#include "platform/ui/Png.h"

#include <png.h>

#include <cstring>

#include "platform/os/FileSystem.h"

namespace platform::ui {

PixelImage imageOfSurface(const Surface& surface) {
    PixelImage image;
    // Other depths give an image without pixels, which writePng then refuses.
    if (!surface.bits || (surface.bitsPerPixel != 24 && surface.bitsPerPixel != 32))
        return image;
    const int bytes = surface.bitsPerPixel / 8;
    image.width = surface.width;
    image.height = surface.height;
    image.pixels.resize(static_cast<size_t>(surface.width) * surface.height);
    for (int32_t y = 0; y < surface.height; ++y) {
        // A bottom-up surface stores its last row first: with height 3, y 0 reads row 2. Stepping
        // by stride skips any padding at the end of a row.
        const int32_t row = surface.bottomUp ? surface.height - 1 - y : y;
        const uint8_t* p = surface.bits + static_cast<ptrdiff_t>(row) * surface.stride;
        for (int32_t x = 0; x < surface.width; ++x, p += bytes)
            image.pixels[static_cast<size_t>(y) * surface.width + x] =
                uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    return image;
}

std::string writePng(const std::string& path, const PixelImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return "the picture is empty";
    std::vector<uint8_t> rgb(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(image.pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(image.pixels[i]);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size; the second call does the writing and sets
    // size to the bytes used.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr))
        return png.message;
    std::string encoded(size, '\0');
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, rgb.data(), 0, nullptr))
        return png.message;
    encoded.resize(size);
    if (uint32_t error = replaceFile(path, encoded, 0644))
        return "the file could not be written (error " + std::to_string(error) + ")";
    return {};
}

std::string writePng(const std::string& path, DeviceContextHandle dc) {
    Surface surface;
    if (!getSurface(dc, surface))
        return "the context has no pixels";
    return writePng(path, imageOfSurface(surface));
}

std::string readPng(const std::string& path, PixelImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return png.message;
    // Set after the header is read, because that step fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    png.format = PNG_FORMAT_RGB;
    // Pictures larger than this are not ours to check.
    if (uint64_t(png.width) * png.height > (uint64_t{1} << 26)) {
        // Needed on this path only, since png_image_finish_read releases the reader itself. The
        // limit is 67108864 pixels, so 8192 by 8192 still passes.
        png_image_free(&png);
        return "the picture is too large";
    }
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr))
        return png.message;
    // The caller's image is touched only from here on, so a failed read leaves it unchanged.
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return {};
}

}  // namespace platform::ui
