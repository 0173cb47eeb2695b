/*
 * Keeps a bitmap selected into a memory device context, so that GDI calls on the context and
 * direct writes through the pixel pointer reach the same picture. Creation must succeed before
 * there are pixels to work on; a null pixel pointer is the shared sign of an empty picture, which
 * copying, pixel access, resizing and saving check. Both save routes end in one file writer, which
 * takes rows exactly as they lie in memory. Row length and bottom-up order therefore have to agree
 * between allocation, pixel addressing and file output.
 */
#include "mfcutil/widgets/OffscreenBitmap.h"

#include <cstring>
#include <string>

#include "base/NativePath.h"
#include "platform/os/FileSystem.h"

namespace mfcutil::widgets {

using namespace platform::ui;

namespace {

constexpr uint32_t kHeaderBytes = 54;

// Low byte first, as BMP headers require whatever the host's byte order: 24 becomes 18 00 in hex.
void put16(std::string& out, size_t at, uint16_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

void put32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The file: "BM", sizes and the 40-byte info header, then the rows as stored.
bool writeBMP(const std::u16string& path, int32_t width, int32_t height, uint16_t bitsPerPixel,
              uint32_t stride, const uint8_t* pixels) {
    if (!pixels || width <= 0 || height <= 0)
        return false;
    // Multiplied in 64 bits so that the limit check below sees the true product; a stride of 40000
    // with 200000 rows gives 8000000000, which would wrap in 32 bits.
    const uint64_t image = uint64_t{stride} * uint64_t(height);
    if (image > UINT32_MAX - kHeaderBytes)
        return false;
    NativePath native = toNativePath(path);
    if (!native.ok())
        return false;
    // Starting from zeros leaves the header fields not set below, such as compression, at 0, which
    // means uncompressed.
    std::string file(kHeaderBytes, '\0');
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, static_cast<uint32_t>(kHeaderBytes + image));
    put32(file, 10, kHeaderBytes);
    put32(file, 14, 40);
    put32(file, 18, static_cast<uint32_t>(width));
    // A positive height declares the rows bottom-up, so they can be appended without reordering.
    put32(file, 22, static_cast<uint32_t>(height));
    put16(file, 26, 1);
    put16(file, 28, bitsPerPixel);
    put32(file, 34, static_cast<uint32_t>(image));
    file.append(reinterpret_cast<const char*>(pixels), image);
    return platform::replaceFile(native.path, file, 0644) == 0;
}

}  // namespace

OffscreenBitmap::~OffscreenBitmap() { release(); }

bool OffscreenBitmap::create(DeviceContextHandle reference, PictureSize size, uint32_t depth) {
    release();
    width = size.width;
    height = size.height;
    dc = createCompatibleDC(reference);
    if (!dc)
        return false;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    bitsPerPixel = depth;
    // Rounds the row up to 4 bytes, as DIB rows require: 5 pixels at 24 bits take 15 bytes, and
    // (15 + 3) & ~3 gives 16.
    stride = ((depth / 8) * static_cast<uint32_t>(width) + 3) & ~3u;
    if (width == 0 || height == 0)
        return false;
    BitmapInfoHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = static_cast<uint16_t>(depth);
    void* pixels = nullptr;
    bitmap = createDIBSection(dc, header, DIB_RGB_COLORS, &pixels);
    if (!bitmap)
        return false;
    // The pixel memory belongs to the DIB section, so this pointer is valid only until the bitmap
    // is deleted.
    bits = static_cast<uint8_t*>(pixels);
    previousBitmap = selectObject(dc, bitmap);
    return true;
}

void OffscreenBitmap::resize(PictureSize size) {
    if ((size.width == width && size.height == height) || size.width == 0 || size.height == 0 || !bits)
        return;
    BitmapInfoHeader header;
    header.width = size.width;
    header.height = size.height;
    header.bitCount = static_cast<uint16_t>(bitsPerPixel);
    void* pixels = nullptr;
    // Made before anything is changed, so a failure leaves size, stride and pixels consistent. The
    // old pixels are not carried over.
    GdiObjectHandle replacement = createDIBSection(dc, header, DIB_RGB_COLORS, &pixels);
    if (!replacement)
        return;  // keeps the picture it has
    width = size.width;
    height = size.height;
    stride = ((bitsPerPixel / 8) * static_cast<uint32_t>(width) + 3) & ~3u;
    // The old bitmap must leave the context before it can be deleted. previousBitmap stays as it
    // was, so release can still put back the context's original.
    GdiObjectHandle replaced = selectObject(dc, replacement);
    deleteObject(replaced);
    bitmap = replacement;
    bits = static_cast<uint8_t*>(pixels);
}

void OffscreenBitmap::release() {
    // Deselects first, because GDI does not delete a bitmap that is still selected into a context.
    // The handles are cleared afterwards, so a repeated call does nothing.
    if (dc && previousBitmap)
        selectObject(dc, previousBitmap);
    if (bitmap)
        deleteObject(bitmap);
    if (dc)
        deleteDC(dc);
    bitmap = nullptr;
    previousBitmap = nullptr;
    dc = nullptr;
    bits = nullptr;
    stride = 0;
}

bool OffscreenBitmap::saveBMP(const std::u16string& path) const {
    return writeBMP(path, width, height, static_cast<uint16_t>(bitsPerPixel), stride, bits);
}

bool OffscreenBitmap::saveBMP32(PictureSize size, const uint32_t* pixels, const std::u16string& path) {
    return writeBMP(path, size.width, size.height, 32, 4 * static_cast<uint32_t>(size.width),
                    reinterpret_cast<const uint8_t*>(pixels));
}

void OffscreenBitmap::blitFrom(GdiObjectHandle source) {
    DeviceContextHandle temporary = createCompatibleDC(dc);
    if (!temporary)
        return;
    GdiObjectHandle previous = selectObject(temporary, source);
    // Null means the source could not be selected, for instance because another context holds it.
    // Otherwise it is deselected after the copy and remains the caller's.
    if (previous) {
        bitBlt(dc, 0, 0, width, height, temporary, 0, 0, SRCCOPY);
        selectObject(temporary, previous);
    }
    deleteDC(temporary);
}

bool OffscreenBitmap::copyPixels(const OffscreenBitmap& other) {
    // Only a picture of the same layout fits: a smaller one would be read past its end.
    if (!bits || !other.bits || other.width != width || other.height != height ||
        other.bitsPerPixel != bitsPerPixel || other.stride != stride)
        return false;
    std::memcpy(bits, other.bits, size_t{stride} * static_cast<size_t>(height));
    return true;
}

bool OffscreenBitmap::copyPixels(const DibSection& section) {
    const BitmapInfoHeader& h = section.header;
    if (!bits || !section.bitmap.bits || h.width != width || h.height != height || h.planes != 1 ||
        h.bitCount != bitsPerPixel || h.sizeImage != stride * static_cast<uint32_t>(height))
        return false;
    std::memcpy(bits, section.bitmap.bits, h.sizeImage);
    return true;
}

uint8_t* OffscreenBitmap::pixelAt(int32_t x, int32_t y) const {
    // Colours are three bytes: pictures of fewer bits per pixel have none to read.
    if (!bits || bitsPerPixel < 24 || x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    // The top row is last in memory: with height 10, stride 16 and 24 bits, (2, 0) lies at 9 * 16
    // + 2 * 3 = 150.
    return bits + static_cast<size_t>(height - y - 1) * stride + static_cast<size_t>(x) * (bitsPerPixel / 8);
}

uint32_t OffscreenBitmap::getPixel(int32_t x, int32_t y) const {
    const uint8_t* p = pixelAt(x, y);
    // Bytes are stored blue, green, red. A result of 0 can be black as well as a point outside.
    return p ? uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0] : 0;
}

void OffscreenBitmap::setPixel(int32_t x, int32_t y, uint32_t colour) {
    if (uint8_t* p = pixelAt(x, y)) {
        p[0] = static_cast<uint8_t>(colour);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour >> 16);
    }
}

}  // namespace mfcutil::widgets
