/*
 * Exercises memory and window device contexts, the DIB sections selected into them, block copies
 * and PNG files. MemoryPicture supplies a context with a bitmap already selected; a test pokes its
 * raw bytes and reads them back through a copy to a window or through a written file. Pixels are
 * stored blue first and read back as 0xRRGGBB numbers, and rows are stored bottom-up unless the
 * height is negative. The PNG functions answer with an empty string on success and with some text
 * on failure.
 */
#include "platform/ui/gdi/DeviceContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "TestPaths.h"
#include "platform/ui/gdi/Png.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;

std::string inBuild(const char* name) { return (std::filesystem::path(QOR_BINARY_DIR) / name).string(); }

BitmapInfoHeader header(int32_t width, int32_t height, uint16_t bits) {
    BitmapInfoHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = bits;
    return h;
}

// A memory context holding a new DIB section; both go at the end of the scope.
struct MemoryPicture {
    // The order of these members matters, as they are initialised in it: the context must exist
    // before the bitmap is made and selected, and bits must be nulled before createDIBSection
    // stores the address of the pixels there.
    DeviceContextHandle dc = createCompatibleDC(nullptr);
    void* bits = nullptr;
    GdiObjectHandle bitmap;
    GdiObjectHandle previous;

    MemoryPicture(int32_t width, int32_t height, uint16_t depth)
        : bitmap(createDIBSection(dc, header(width, height, depth), DIB_RGB_COLORS, &bits)),
          previous(selectObject(dc, bitmap)) {}
    ~MemoryPicture() {
        // The old bitmap goes back first, because deleteObject refuses a bitmap that a context
        // still holds.
        selectObject(dc, previous);
        deleteObject(bitmap);
        deleteDC(dc);
    }
    Surface surface() const {
        Surface s;
        getSurface(dc, s);
        return s;
    }
};

TEST(DeviceContext, DibSectionsRefuseWhatTheyCannotHold) {
    struct Case {
        int32_t width;
        int32_t height;
        uint16_t bits;
        bool made;
        int32_t stride;
    };
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits take 15 bytes, so the stride is
    // 16; 3 pixels of 16 bits take 6, so it is 8. Refused are a zero side, a depth of 12, and a
    // size that would need 40,000,000,000 bytes.
    for (const Case& c : {Case{5, 3, 24, true, 16}, Case{5, -3, 32, true, 20}, Case{3, 1, 8, true, 4},
                          Case{3, 1, 16, true, 8}, Case{0, 3, 24, false, 0}, Case{3, 0, 24, false, 0},
                          Case{3, 3, 12, false, 0}, Case{100000, 100000, 32, false, 0}}) {
        // Starts out non-null, so that a refused call is seen to clear it.
        void* bits = reinterpret_cast<void*>(1);
        GdiObjectHandle bitmap =
            createDIBSection(nullptr, header(c.width, c.height, c.bits), DIB_RGB_COLORS, &bits);
        EXPECT_EQ(bitmap != nullptr, c.made) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(bits != nullptr, c.made);
        if (!bitmap)
            continue;
        DibSection section;
        ASSERT_EQ(getObject(bitmap, sizeof section, &section), static_cast<int>(sizeof section));
        EXPECT_EQ(section.bitmap.widthBytes, c.stride);
        // A negative height marks a top-down bitmap, but the size counts its rows: 5 by -3 at 32
        // bits gives 20 * 3 = 60 bytes.
        EXPECT_EQ(section.header.sizeImage, uint32_t(c.stride * std::abs(c.height)));
        EXPECT_EQ(section.bitmap.bits, bits);
        EXPECT_EQ(static_cast<uint8_t*>(bits)[c.stride - 1], 0);
        EXPECT_TRUE(deleteObject(bitmap));
    }
}

TEST(DeviceContext, ABitmapLivesInOneContextAtATime) {
    DeviceContextHandle first = createCompatibleDC(nullptr);
    DeviceContextHandle second = createCompatibleDC(first);
    GdiObjectHandle bitmap = createDIBSection(first, header(4, 4, 24), DIB_RGB_COLORS, nullptr);
    GdiObjectHandle stock = selectObject(first, bitmap);
    ASSERT_NE(stock, nullptr);
    // The depth is that of the selected bitmap, no longer the desktop's.
    EXPECT_EQ(getDeviceCaps(first, BITSPIXEL), 24);
    EXPECT_EQ(selectObject(second, bitmap), nullptr);
    EXPECT_FALSE(deleteObject(bitmap));
    EXPECT_FALSE(deleteObject(stock));
    // Putting the stock bitmap back hands out the section, which can then be deleted.
    EXPECT_EQ(selectObject(first, stock), bitmap);
    EXPECT_TRUE(deleteObject(bitmap));
    EXPECT_EQ(getObject(bitmap, sizeof(BitmapRecord), nullptr), 0);
    EXPECT_TRUE(deleteDC(first));
    EXPECT_TRUE(deleteDC(second));
    EXPECT_FALSE(deleteDC(first));
    EXPECT_EQ(createCompatibleDC(first), nullptr);
}

TEST(DeviceContext, DesktopDepthIsWhatTestsSet) {
    DeviceContextHandle dc = createCompatibleDC(nullptr);
    EXPECT_EQ(getDeviceCaps(dc, BITSPIXEL), 32);  // the stock bitmap answers for the desktop
    setDesktopBitsPerPixel(16);
    EXPECT_EQ(getDeviceCaps(nullptr, BITSPIXEL), 16);
    // The depth is set without naming a context and outlives this test, so it is put back to the
    // 32 found at the start.
    setDesktopBitsPerPixel(32);
    EXPECT_EQ(getDeviceCaps(dc, PLANES), 1);
    deleteDC(dc);
}

class WindowContext : public uitest::UiTest {};

TEST_F(WindowContext, BlocksCopyBetweenDepthsAndOrientationsClipped) {
    MemoryPicture picture(4, 3, 24);
    // Top row (y 0) is the last row of a bottom-up DIB.
    uint8_t* top = static_cast<uint8_t*>(picture.bits) + 2 * 12;
    // Blue, green, red in memory, which reads back as 0x332211.
    top[0] = 0x11, top[1] = 0x22, top[2] = 0x33;
    WindowHandle window = topLevel(u"picture", WS_POPUP);
    DeviceContextHandle dc = getDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(windowFromDC(dc), window);
    EXPECT_EQ(windowFromDC(picture.dc), nullptr);
    resetDeviceContextCalls();
    // Starts left of and above the window: only the lower right part lands.
    ASSERT_TRUE(bitBlt(dc, -1, -1, 4, 3, picture.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(deviceContextCalls().bitBlt, 1u);
    Surface s;
    ASSERT_TRUE(getSurface(dc, s));
    EXPECT_EQ(s.bitsPerPixel, 32);
    EXPECT_FALSE(s.bottomUp);
    PixelImage image = imageOfSurface(s);
    // Shifted by (-1, -1), the 4 by 3 block covers columns 0 to 2 and rows 0 to 1 of the window.
    // The coloured pixel at source (0, 0) falls outside, and (3, 0) and (0, 2) stay untouched.
    EXPECT_EQ(image.at(0, 0), 0u);         // source (1, 1): black
    EXPECT_EQ(image.at(3, 0), 0xFFFFFFu);  // outside the block: the window's white
    EXPECT_EQ(image.at(0, 2), 0xFFFFFFu);
    ASSERT_TRUE(bitBlt(dc, 0, 0, 1, 1, picture.dc, 0, 0, SRCCOPY));
    // The surface was fetched before this second copy, yet shows its result: it refers to the
    // window's live pixels, while a PixelImage is a snapshot.
    EXPECT_EQ(imageOfSurface(s).at(0, 0), 0x332211u);
    EXPECT_FALSE(bitBlt(dc, 0, 0, 1, 1, picture.dc, 0, 0, 0x00EE0086));
    EXPECT_EQ(releaseDC(window, dc), 1);
    EXPECT_EQ(releaseDC(window, dc), 0);
}

TEST(Png, PicturesRoundTripAndBadFilesAreRefused) {
    const std::string path = inBuild("png-round-trip.png");
    PixelImage image;
    image.width = 3;
    image.height = 2;
    image.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    ASSERT_EQ(writePng(path, image), "");
    PixelImage back;
    ASSERT_EQ(readPng(path, back), "");
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, image.pixels);

    // An empty picture writes nothing and keeps the file.
    EXPECT_NE(writePng(path, PixelImage{}), "");
    ASSERT_EQ(readPng(path, back), "");
    EXPECT_EQ(back.pixels, image.pixels);

    const std::string bad = inBuild("png-not-a-picture.png");
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // readPng opens the file.
    std::ofstream(bad) << "not a picture";
    EXPECT_NE(readPng(bad, back), "");
    EXPECT_NE(readPng(inBuild("png-missing.png"), back), "");
    std::remove(path.c_str());
    std::remove(bad.c_str());
}

TEST(Png, ASurfaceIsWrittenTopRowFirst) {
    // Byte 2 of a 32-bit pixel is its red, so the first stored pixel comes back as 0xFF0000, at
    // row 1 of the picture and not row 0.
    MemoryPicture picture(2, 2, 32);
    // The first stored row of a bottom-up DIB is the picture's bottom row.
    static_cast<uint8_t*>(picture.bits)[2] = 0xFF;
    const std::string path = inBuild("png-surface.png");
    ASSERT_EQ(writePng(path, picture.dc), "");
    PixelImage back;
    ASSERT_EQ(readPng(path, back), "");
    EXPECT_EQ(back.at(0, 1), 0xFF0000u);
    EXPECT_EQ(back.at(0, 0), 0u);
    std::remove(path.c_str());
}

}  // namespace
