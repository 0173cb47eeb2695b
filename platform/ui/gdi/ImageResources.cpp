/*
 * Finds picture resources, decodes them as PNG and turns the pixels into icons or DIB sections.
 * Both loaders share one find-and-decode step and differ in what follows: icons may be scaled and
 * keep their alpha, while bitmaps are copied row by row into memory laid out as a DIB. A failure
 * at any step gives a null handle.
 */
#include "platform/ui/gdi/ImageResources.h"

#include <string>

#include "platform/ui/core/Resources.h"
#include "platform/ui/gdi/Png.h"

namespace platform::ui {

namespace {

bool decodedResource(ResourceModule module, std::u16string_view type, const ResourceName& name,
                     PixelImage& image) {
    std::string bytes;
    // decodePng reports through a string, and an empty one means success. The && keeps it from
    // running on a resource that was not found.
    return findModuleResource(module, type, name, bytes) && decodePng(bytes, image).empty();
}

}  // namespace

IconHandle loadIconResource(ResourceModule module, const ResourceName& name, int32_t cx, int32_t cy) {
    PixelImage image;
    if (cx < 0 || cy < 0 || !decodedResource(module, u"ICON", name, image))
        return nullptr;
    if (cx != 0 || cy != 0)
        image = scaleImage(image, cx != 0 ? cx : image.width, cy != 0 ? cy : image.height);
    return createIconFromPixels(image.width, image.height, image.pixels);
}

GdiObjectHandle loadBitmapResource(ResourceModule module, const ResourceName& name) {
    PixelImage image;
    if (!decodedResource(module, u"BITMAP", name, image))
        return nullptr;
    return createBitmapFromImage(image, 24);
}

GdiObjectHandle createBitmapFromImage(const PixelImage& image, uint16_t bitsPerPixel) {
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return nullptr;
    BitmapInfoHeader header;
    header.width = image.width;
    header.height = image.height;
    header.bitCount = bitsPerPixel;
    void* memory = nullptr;
    // The section provides the pixel memory itself and returns its address in memory; the loops
    // below fill it.
    GdiObjectHandle bitmap = createDIBSection(nullptr, header, DIB_RGB_COLORS, &memory);
    if (!bitmap)
        return nullptr;
    const size_t bytes = bitsPerPixel / 8;
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 +
    // 3) & ~3 makes the stride 16.
    const size_t stride = (bytes * static_cast<size_t>(image.width) + 3) & ~size_t{3};
    auto* bits = static_cast<uint8_t*>(memory);
    for (int32_t y = 0; y < image.height; ++y) {
        // Memory starts with the bottom row, so picture row 0 of a 10-row image goes to row 9.
        uint8_t* row = bits + static_cast<size_t>(image.height - 1 - y) * stride;
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t c = image.at(x, y);
            uint8_t* p = row + static_cast<size_t>(x) * bytes;
            // DIB pixels are stored blue, green, red, which is the order of the low three bytes of
            // 0xAARRGGBB from the lowest up.
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
            if (bytes == 4)
                p[3] = static_cast<uint8_t>(c >> 24);
        }
    }
    return bitmap;
}

}  // namespace platform::ui
