/*
 * Tests of turning a TGA picture into the normal, disabled and hot pictures of a toolbar button.
 * The Tga struct builds files in memory with header fields that a test can bend, and the results
 * are read back pixel by pixel, as the converter stores them from the bottom row up. The last test
 * goes through resources and image lists instead and draws what was added. It changes a system
 * colour, which has to be put back at the end.
 */
#include "mfcutil/widgets/TgaButtonImages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/controls/ImageList.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/gdi/DeviceContext.h"

using namespace mfcutil::widgets;
namespace ui = platform::ui;

namespace {

constexpr uint32_t kFace = 0x00F0F0F0;  // RGB(240, 240, 240)

// The defaults make a file that the converter accepts: uncompressed true colour, 16 by 16, 32
// bits. Descriptor 0x28 stands for eight alpha bits (0x08) and rows from the top left (0x20).
struct Tga {
    uint8_t imageType = 2;
    uint8_t bitsPerPixel = 32;
    uint8_t descriptor = 0x28;
    uint16_t width = 16;
    uint16_t height = 16;
    std::string id;
    uint8_t colourMapType = 0;
    uint16_t colourMapLength = 0;
    uint8_t colourMapEntryBits = 0;
    std::string colourMap;

    // Every pixel (B, G, R, A) as given, the top-left one as `first`.
    std::string bytes(uint32_t pixel, uint32_t first, size_t cut = 0) const {
        // The header is 18 bytes; the fields not set below stay zero.
        std::string out(18, '\0');
        out[0] = static_cast<char>(id.size());
        out[1] = static_cast<char>(colourMapType);
        out[2] = static_cast<char>(imageType);
        // The 16-bit fields are stored low byte first.
        out[5] = static_cast<char>(colourMapLength & 0xFF);
        out[6] = static_cast<char>(colourMapLength >> 8);
        out[7] = static_cast<char>(colourMapEntryBits);
        out[12] = static_cast<char>(width & 0xFF);
        out[13] = static_cast<char>(width >> 8);
        out[14] = static_cast<char>(height & 0xFF);
        out[15] = static_cast<char>(height >> 8);
        out[16] = static_cast<char>(bitsPerPixel);
        out[17] = static_cast<char>(descriptor);
        // The id and the colour map lie between the header and the pixels, in this order.
        out += id + colourMap;
        const size_t pixelSize = bitsPerPixel / 8;
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            // `first` is the first pixel in the file; which corner it belongs to depends on the
            // origin in the descriptor.
            const uint32_t p = i == 0 ? first : pixel;
            for (size_t b = 0; b < pixelSize; ++b) {
                // Low byte first, so 0xAARRGGBB comes out as B, G, R, A. With 24 bits the loop
                // stops before alpha.
                out += static_cast<char>((p >> (8 * b)) & 0xFF);
            }
        }
        // `cut` must not be larger than the file, as the subtraction is unsigned.
        out.resize(out.size() - cut);
        return out;
    }
};

// Pixel (x, y) counted from the top left: B, G, R.
uint32_t at(const std::vector<uint8_t>& picture, int x, int y) {
    // The bottom row comes first and a row is 48 bytes, which needs no padding. Pixel (3, 4) is at
    // (11 * 16 + 3) * 3 = 537.
    const size_t i = (size_t(15 - y) * 16 + size_t(x)) * 3;
    return picture[i] | (picture[i + 1] << 8) | (picture[i + 2] << 16);
}

TEST(TgaButtonImages, BlendsThePicturesOverTheFace) {
    struct Case {
        const char* name;
        uint32_t pixel;  // A, R, G, B from the high byte
        uint32_t normal, disabled, hot;
    };
    // For half red, alpha 128 over the face gives red (255 * 128 + 240 * 127) / 255 = 247 and the
    // others 240 * 127 / 255 = 119, which is 0xF77777. Disabled keeps three quarters of the
    // picture: grey 64 becomes 48 + 60 = 108, or 0x6C. Hot raises 64 to 127 but leaves channels at
    // 0 and 255 as they are.
    const Case cases[] = {
        {"transparent", 0x00123456, 0xF0F0F0, 0xF0F0F0, 0xF0F0F0},
        {"opaque white", 0xFFFFFFFF, 0xFFFFFF, 0xFBFBFB, 0xFFFFFF},
        {"opaque 64", 0xFF404040, 0x404040, 0x6C6C6C, 0x7F7F7F},
        {"half red", 0x80FF0000, 0xF77777, 0xB2B2B2, 0xF77777},
    };
    for (const Case& c : cases) {
        const auto images = convertTgaButtonImages(Tga{}.bytes(c.pixel, c.pixel), kFace);
        ASSERT_TRUE(images) << c.name;
        EXPECT_EQ(at(images->normal, 3, 4), c.normal) << c.name;
        EXPECT_EQ(at(images->disabled, 3, 4), c.disabled) << c.name;
        EXPECT_EQ(at(images->hot, 3, 4), c.hot) << c.name;
    }
}

TEST(TgaButtonImages, ReadsRowsByTheOriginAndSkipsIdAndColourMap) {
    const uint32_t white = 0xFFFFFFFF;
    const uint32_t black = 0xFF000000;
    Tga topLeft;
    topLeft.id = "name";
    topLeft.colourMapType = 1;
    topLeft.colourMapLength = 3;
    topLeft.colourMapEntryBits = 24;
    // Three entries of 24 bits. With the four bytes of the id the pixels start 13 bytes after the
    // header, and a reader that missed either would show wrong colours.
    topLeft.colourMap = std::string(9, '\x7F');
    auto images = convertTgaButtonImages(topLeft.bytes(black, white), kFace);
    ASSERT_TRUE(images);
    EXPECT_EQ(at(images->normal, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(images->normal, 1, 0), 0u);
    // Plain true colour without alpha bits is stored from the bottom row up.
    Tga bottomUp;
    // Neither alpha bits nor the top-left flag.
    bottomUp.descriptor = 0;
    images = convertTgaButtonImages(bottomUp.bytes(black, white), kFace);
    ASSERT_TRUE(images);
    EXPECT_EQ(at(images->normal, 0, 15), 0xFFFFFFu);
}

TEST(TgaButtonImages, RefusesWhatIsNotAFrameSized32BitImage) {
    // Each entry spoils the default file in one respect and must give no pictures.
    struct Case {
        const char* name;
        Tga tga;
        size_t cut;
    };
    Tga colour24;
    colour24.bitsPerPixel = 24;
    colour24.descriptor = 0x20;
    Tga oversized;
    oversized.width = 1024;
    oversized.height = 1024;
    Tga small;
    small.width = 8;
    Tga bottomLeftAlpha;
    // Eight alpha bits, but without the top-left flag that 0x28 has.
    bottomLeftAlpha.descriptor = 0x08;
    Tga interleaved;
    // 0x28 with an interleaving bit, 0x40, added.
    interleaved.descriptor = 0x68;
    Tga hugeMap;
    hugeMap.colourMapType = 1;
    // Announces 65535 entries of 4 bytes, 262140 in all, while the whole file has 1042 bytes. The
    // pixel offset must be checked against the size before it is used.
    hugeMap.colourMapLength = 0xFFFF;
    hugeMap.colourMapEntryBits = 32;
    const Case cases[] = {
        {"24-bit", colour24, 0},
        {"oversized", oversized, 0},
        {"smaller", small, 0},
        {"bottom-left alpha", bottomLeftAlpha, 0},
        {"interleaved", interleaved, 0},
        {"cut short", Tga{}, 1},
        {"colour map past the end", hugeMap, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(convertTgaButtonImages(c.tga.bytes(0xFFFFFFFF, 0xFFFFFFFF, c.cut), kFace)) << c.name;
    }
    // One byte short of a header.
    EXPECT_FALSE(convertTgaButtonImages(std::string(17, '\0'), kFace));
}

TEST(TgaButtonImages, TheListsGetOnePictureEachOrNone) {
    const ui::ResourceModule module = ui::resourceModule(u"tga tests");
    ui::addResource(module, u"binary", ui::ResourceName(301u), Tga{}.bytes(0x00000000, 0x00000000));
    Tga oversized;
    oversized.width = 64;
    oversized.height = 64;
    ui::addResource(module, u"binary", ui::ResourceName(302u), oversized.bytes(0xFF000000, 0xFF000000));
    // The colour is shared by the whole process, so it is restored at the end.
    const uint32_t savedFace = ui::getSysColor(ui::COLOR_BTNFACE);
    // The low byte is red here: R 0x30, G 0x20, B 0x10.
    ui::setSysColor(ui::COLOR_BTNFACE, 0x00102030);
    ui::ImageListHandle lists[3];
    for (auto& list : lists) {
        list = ui::imageListCreate(16, 16, ui::ILC_COLOR24, 0, 4);
    }
    // 302 exists but has the wrong size, and 999 does not exist; both must leave all three lists
    // empty, so that they never differ in length.
    loadTGAImageList(lists[0], lists[1], lists[2], 302);
    loadTGAImageList(lists[0], lists[1], lists[2], 999);
    for (auto& list : lists) {
        EXPECT_EQ(ui::imageListGetImageCount(list), 0);
    }
    loadTGAImageList(lists[0], lists[1], lists[2], 301);
    for (auto& list : lists) {
        ASSERT_EQ(ui::imageListGetImageCount(list), 1);
        // The transparent picture shows the face colour.
        ui::BitmapInfoHeader header;
        header.width = 16;
        header.height = 16;
        header.bitCount = 32;
        void* bits = nullptr;
        ui::GdiObjectHandle target = ui::createDIBSection(nullptr, header, ui::DIB_RGB_COLORS, &bits);
        ui::DeviceContextHandle dc = ui::createCompatibleDC(nullptr);
        ui::GdiObjectHandle old = ui::selectObject(dc, target);
        ASSERT_TRUE(ui::imageListDraw(list, 0, dc, 0, 0, ui::ILD_NORMAL));
        // A DIB pixel has blue in its low byte, so the face reads 0x302010. The mask drops the
        // unused high byte.
        EXPECT_EQ(static_cast<uint32_t*>(bits)[5] & 0xFFFFFF, 0x302010u);
        // Deselected first, so that the bitmap can be deleted.
        ui::selectObject(dc, old);
        ui::deleteDC(dc);
        ui::deleteObject(target);
        ui::imageListDestroy(list);
    }
    ui::setSysColor(ui::COLOR_BTNFACE, savedFace);
}

}  // namespace
