/*
 * Moves pictures between drawing surfaces, arrays of 32-bit pixels and PNG data by way of libpng's
 * simplified API, and resizes them. Rows are held top-down. imageOfSurface and readPng leave the
 * top byte of a pixel zero, while decodePng and the scaler keep alpha there. The reading and
 * writing functions report failure as text, an empty string meaning success.
 */
#include "platform/ui/gdi/Png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/os/FileSystem.h"

namespace platform::ui {

PixelImage imageOfSurface(const Surface& surface) {
    PixelImage image;
    if (!surface.bits || (surface.bitsPerPixel != 24 && surface.bitsPerPixel != 32))
        return image;
    const int bytes = surface.bitsPerPixel / 8;
    image.width = surface.width;
    image.height = surface.height;
    image.pixels.resize(static_cast<size_t>(surface.width) * surface.height);
    for (int32_t y = 0; y < surface.height; ++y) {
        // A bottom-up surface stores its last row first: with height 3, picture row 0 is read from
        // stored row 2.
        const int32_t row = surface.bottomUp ? surface.height - 1 - y : y;
        const uint8_t* p = surface.bits + static_cast<ptrdiff_t>(row) * surface.stride;
        // Bytes lie blue, green, red; at 32 bits the step of 4 passes over the fourth byte, so it
        // is dropped.
        for (int32_t x = 0; x < surface.width; ++x, p += bytes)
            image.pixels[static_cast<size_t>(y) * surface.width + x] =
                uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    return image;
}

std::string writePng(const std::string& path, const PixelImage& image) {
    // The size check matters because libpng is told only the width and height, and would read past
    // rgb if the array were shorter than they say.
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
    // With a null buffer this call only works out the encoded size; the second call writes, and
    // sets size to the bytes used. The row stride of 0 means tightly packed rows.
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
    // A depth that imageOfSurface does not take yields an empty image, which the other overload
    // refuses.
    return writePng(path, imageOfSurface(surface));
}

std::string readPng(const std::string& path, PixelImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return png.message;
    // Set before PNG_IMAGE_SIZE, which depends on it; libpng converts what the file holds to three
    // bytes a pixel.
    png.format = PNG_FORMAT_RGB;
    // Pictures larger than this are not ours to check.
    if (uint64_t(png.width) * png.height > (uint64_t{1} << 26)) {
        // Needed because png_image_finish_read, which otherwise releases libpng's state, is not
        // reached. The limit is 67,108,864 pixels, so 8192 x 8192 still passes.
        png_image_free(&png);
        return "the picture is too large";
    }
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr))
        return png.message;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return {};
}

std::string decodePng(std::string_view bytes, PixelImage& image) {
    if (bytes.empty())
        return "there are no bytes to read";
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return png.message;
    // B, G, R, A bytes: a little-endian 0xAARRGGBB word, straight alpha.
    png.format = PNG_FORMAT_BGRA;
    if (png.width == 0 || png.height == 0 || uint64_t(png.width) * png.height > (uint64_t{1} << 26)) {
        png_image_free(&png);
        return "the picture is too large";
    }
    std::vector<uint8_t> bgra(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bgra.data(), 0, nullptr))
        return png.message;
    PixelImage decoded;
    decoded.width = static_cast<int32_t>(png.width);
    decoded.height = static_cast<int32_t>(png.height);
    decoded.pixels.resize(static_cast<size_t>(decoded.width) * decoded.height);
    for (size_t i = 0; i < decoded.pixels.size(); ++i) {
        const uint8_t* p = &bgra[4 * i];
        decoded.pixels[i] = uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    image = std::move(decoded);
    return {};
}

// Blends the four source pixels around the target pixel's centre in premultiplied form, then
// divides the alpha out again. Width and height must be positive. A source pixel whose top byte is
// 0 counts as transparent, whatever its colour.
uint32_t scaledPixel(const PixelImage& image, int32_t width, int32_t height, int32_t x, int32_t y) {
    // Premultiplied channels (a, r, g, b) of a source pixel.
    const auto premultiplied = [&](int32_t px, int32_t py, double out[4]) {
        const uint32_t c = image.at(px, py);
        const double a = (c >> 24) / 255.0;
        out[0] = a;
        out[1] = ((c >> 16) & 0xFF) * a;
        out[2] = ((c >> 8) & 0xFF) * a;
        out[3] = (c & 0xFF) * a;
    };
    const double fx = double(image.width) / width;
    const double fy = double(image.height) / height;
    // Pixel centres are mapped, not corners: from 4 rows to 2, fy is 2 and y = 0 gives 0.5, an
    // even mix of rows 0 and 1. From 2 rows to 4, y = 0 gives -0.25, which the clamp brings to 0.
    const double sy = std::clamp((y + 0.5) * fy - 0.5, 0.0, double(image.height - 1));
    const int32_t y0 = static_cast<int32_t>(sy);
    // On the last row y1 equals y0, so the lookup stays inside the picture.
    const int32_t y1 = std::min(y0 + 1, image.height - 1);
    const double wy = sy - y0;
    const double sx = std::clamp((x + 0.5) * fx - 0.5, 0.0, double(image.width - 1));
    const int32_t x0 = static_cast<int32_t>(sx);
    const int32_t x1 = std::min(x0 + 1, image.width - 1);
    const double wx = sx - x0;
    double c00[4], c10[4], c01[4], c11[4];
    premultiplied(x0, y0, c00);
    premultiplied(x1, y0, c10);
    premultiplied(x0, y1, c01);
    premultiplied(x1, y1, c11);
    double v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = (c00[k] * (1 - wx) + c10[k] * wx) * (1 - wy) + (c01[k] * (1 - wx) + c11[k] * wx) * wy;
    const uint32_t alpha = static_cast<uint32_t>(std::lround(v[0] * 255));
    uint32_t pixel = alpha << 24;
    // Avoids dividing by zero; a fully transparent result is 0. An opaque red pixel mixed evenly
    // with a transparent one gives v[0] = 0.5 and v[1] = 127.5, hence alpha 128 and red 255:
    // 0x80FF0000.
    if (alpha != 0) {
        for (int k = 1; k < 4; ++k) {
            const long channel = std::lround(v[k] / v[0]);
            pixel |= static_cast<uint32_t>(std::clamp(channel, 0L, 255L)) << (8 * (3 - k));
        }
    }
    return pixel;
}

PixelImage scaleImage(const PixelImage& image, int32_t width, int32_t height) {
    if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return {};
    // Returning the copy also keeps the colour of fully transparent pixels, which scaledPixel
    // would turn into 0.
    if (width == image.width && height == image.height)
        return image;
    PixelImage scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            scaled.pixels[static_cast<size_t>(y) * width + x] = scaledPixel(image, width, height, x, y);
        }
    }
    return scaled;
}

}  // namespace platform::ui
