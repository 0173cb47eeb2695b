/*
 * Turns a TGA picture stored as a resource into three 24-bit versions, normal, disabled and hot,
 * and adds one to each image list. The conversion checks the header and sizes first, then mixes
 * each pixel with the button face colour, since the output has no alpha channel. The face colour
 * is thus fixed at loading: after a change of system colours the pictures have to be converted
 * again.
 */
#include "mfcutil/widgets/TgaButtonImages.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/ui/controls/ImageList.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/gdi/DeviceContext.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

constexpr size_t kHeaderSize = 18;

uint32_t byteAt(std::string_view data, size_t at) { return static_cast<uint8_t>(data[at]); }
// Low byte first, as TGA stores its numbers: the bytes 0x20 0x00 give 32.
uint32_t wordAt(std::string_view data, size_t at) { return byteAt(data, at) | (byteAt(data, at + 1) << 8); }

// Alpha 255 gives the colour and 0 the background. Colour 200 at alpha 128 over 100 is (25600 +
// 12700) / 255 = 150, rounded down.
uint8_t blend(uint32_t colour, uint32_t alpha, uint32_t background) {
    return static_cast<uint8_t>((colour * alpha + (255 - alpha) * background) / 255);
}

}  // namespace

std::optional<TgaButtonImages> convertTgaButtonImages(std::string_view data, uint32_t faceColour) {
    if (data.size() < kHeaderSize) {
        return std::nullopt;
    }
    const uint32_t idLength = byteAt(data, 0);
    const uint32_t colourMapType = byteAt(data, 1);
    const uint32_t imageType = byteAt(data, 2);
    const uint32_t colourMapLength = wordAt(data, 5);
    const uint32_t colourMapEntryBits = byteAt(data, 7);
    const int32_t width = static_cast<int32_t>(wordAt(data, 12));
    const int32_t height = static_cast<int32_t>(wordAt(data, 14));
    const uint32_t bitsPerPixel = byteAt(data, 16);
    const uint32_t descriptor = byteAt(data, 17);
    const uint32_t alphaBits = descriptor & 0x0F;
    const bool topLeft = (descriptor & 0x20) != 0;

    const bool plainTrueColour = imageType == 2 && bitsPerPixel == 32 && alphaBits == 0;
    // The upper three descriptor bits must be exactly 0x20, so a picture with 8 alpha bits is
    // accepted only when stored from the top left.
    const bool withAlpha = alphaBits == 8 && (descriptor & 0xE0) == 0x20;
    // The pictures go into a frame of a fixed size: anything else would not fit.
    if (!(plainTrueColour || withAlpha) || width != kButtonImageSize || height != kButtonImageSize ||
        bitsPerPixel != 32) {
        return std::nullopt;
    }
    // Offsets in 64 bits: a colour map of 65535 entries of 4 bytes still fits.
    uint64_t start = kHeaderSize + uint64_t{idLength};
    // A colour map is skipped, not used: its size only moves the start of the pixels. Without an
    // id and a map they start at byte 18.
    if (colourMapType != 0) {
        const uint64_t entryBytes = colourMapEntryBits == 16   ? 2
                                    : colourMapEntryBits == 24 ? 3
                                    : colourMapEntryBits == 32 ? 4
                                                               : 0;
        start += entryBytes * colourMapLength;
    }
    const uint64_t pixelBytes = uint64_t(width) * uint64_t(height) * 4;
    // The first test guards the second, whose unsigned subtraction would wrap round if start lay
    // past the end.
    if (start > data.size() || data.size() - start < pixelBytes) {
        return std::nullopt;
    }

    // A system colour has red in its lowest byte, so the shifts put blue first, matching the byte
    // order of the pixels.
    const uint32_t background[3] = {(faceColour >> 16) & 0xFF, (faceColour >> 8) & 0xFF, faceColour & 0xFF};
    TgaButtonImages images;
    images.width = width;
    images.height = height;
    const size_t count = size_t(width) * size_t(height) * 3;
    images.normal.resize(count);
    images.disabled.resize(count);
    images.hot.resize(count);
    for (int32_t row = 0; row < height; ++row) {
        // Output rows go bottom to top; a top-left image stores its bottom row last.
        const int32_t sourceRow = topLeft ? height - 1 - row : row;
        const size_t source = size_t(start) + size_t(sourceRow) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            const size_t in = source + size_t(x) * 4;
            const size_t out = (size_t(row) * size_t(width) + size_t(x)) * 3;
            const uint32_t bgr[3] = {byteAt(data, in), byteAt(data, in + 1), byteAt(data, in + 2)};
            const uint32_t alpha = byteAt(data, in + 3);
            // The weights add up to 1000 and the 500 rounds to nearest; pure red gives 76745 /
            // 1000 = 76.
            const uint32_t lightness = (bgr[2] * 299 + bgr[1] * 587 + bgr[0] * 114 + 500) / 1000;
            // Three quarters of the alpha, so disabled pictures fade towards the face: 255 becomes
            // 191.
            const uint32_t fadedAlpha = (alpha * 24) >> 5;
            for (int channel = 0; channel < 3; ++channel) {
                images.normal[out + channel] = blend(bgr[channel], alpha, background[channel]);
                images.disabled[out + channel] = blend(lightness, fadedAlpha, background[channel]);
                // The square root lifts the middle tones and leaves 0 and 255 alone; 64 becomes
                // 127.
                const auto bright = static_cast<uint32_t>(255.0 * std::sqrt(bgr[channel] / 255.0));
                images.hot[out + channel] = blend(bright, alpha, background[channel]);
            }
        }
    }
    return images;
}

void loadTGAImageList(ui::ImageListHandle normal, ui::ImageListHandle disabled, ui::ImageListHandle hot,
                      int32_t id) {
    std::string data;
    if (!ui::findResource(u"binary", ui::ResourceName(static_cast<uint32_t>(id)), data)) {
        return;
    }
    const std::optional<TgaButtonImages> images =
        convertTgaButtonImages(data, ui::getSysColor(ui::COLOR_BTNFACE));
    if (!images) {
        return;
    }
    const std::pair<ui::ImageListHandle, const std::vector<uint8_t>*> targets[] = {
        {normal, &images->normal}, {disabled, &images->disabled}, {hot, &images->hot}};
    for (const auto& [list, pixels] : targets) {
        // The frame: a 24-bit bottom-up picture of the button size.
        ui::BitmapInfoHeader header;
        header.width = images->width;
        header.height = images->height;
        header.bitCount = 24;
        void* bits = nullptr;
        ui::GdiObjectHandle frame = ui::createDIBSection(nullptr, header, ui::DIB_RGB_COLORS, &bits);
        if (frame == nullptr) {
            return;
        }
        const size_t rowBytes = size_t(images->width) * 3;
        // Rows of a DIB are padded to a multiple of 4 bytes, so 45 bytes take 48. The converted
        // pixels have no padding, which is why they are copied row by row.
        const size_t stride = (rowBytes + 3) & ~size_t{3};
        for (int32_t row = 0; row < images->height; ++row) {
            std::memcpy(static_cast<uint8_t*>(bits) + size_t(row) * stride,
                        pixels->data() + size_t(row) * rowBytes, rowBytes);
        }
        ui::imageListAdd(list, frame);
        // The image list has made its own copy of the picture, so the frame is freed on each pass.
        ui::deleteObject(frame);
    }
}

}  // namespace mfcutil::widgets
