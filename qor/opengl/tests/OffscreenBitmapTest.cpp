/*
 * Checks the off-screen bitmap from creation and resizing to saving, pixel access, copying and
 * drawing with OpenGL. Many expectations rest on the storage layout: rows run from the bottom up,
 * each padded to a multiple of four bytes, with blue as the first byte of a 24-bit pixel. Pixel
 * coordinates, by contrast, count from the top. The saving test writes into the build directory
 * and reads the bytes back.
 */
#include "qor/opengl/OffscreenBitmap.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "TestPaths.h"
#include "platform/ui/gl/Wgl.h"

namespace {

using namespace platform::ui;

std::u16string inBuild(const char* name) {
    return (std::filesystem::path(QOR_BINARY_DIR) / name).u16string();
}

std::vector<uint8_t> readAll(const std::u16string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    // A file that cannot be opened gives an empty vector, which the size assertions then catch.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // Lowest byte first: 36 00 00 00 in hex reads as 54. The top byte is widened to unsigned
    // before its shift, as a value of 128 or more would not fit a signed int. There is no range
    // check, so callers assert the size first.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

TEST(OffscreenBitmap, CreateRefusesEmptySizesAndOddDepthsAndPadsRows) {
    OffscreenBitmap picture;
    EXPECT_FALSE(picture.create(nullptr, {0, 10}, 24));
    EXPECT_EQ(picture.bits, nullptr);
    EXPECT_FALSE(picture.create(nullptr, {10, 0}, 24));
    EXPECT_FALSE(picture.create(nullptr, {10, 10}, 12));
    EXPECT_EQ(picture.bits, nullptr);
    ASSERT_TRUE(picture.create(nullptr, {5, 3}, 24));
    // Five pixels of three bytes are 15, padded to 16.
    EXPECT_EQ(picture.stride, 16u);
    EXPECT_NE(picture.bits, nullptr);
    EXPECT_EQ(getDeviceCaps(picture.dc, BITSPIXEL), 24);
    picture.release();
    EXPECT_EQ(picture.bits, nullptr);
    EXPECT_EQ(picture.stride, 0u);
}

TEST(OffscreenBitmap, ResizeMakesANewSectionOnlyForANewSize) {
    OffscreenBitmap picture;
    ASSERT_TRUE(picture.create(nullptr, {8, 8}, 32));
    // Clears the count left by create, so that only the resizes are counted.
    resetDeviceContextCalls();
    picture.resize({8, 8});
    // An empty size is ignored like an unchanged one.
    picture.resize({0, 4});
    EXPECT_EQ(deviceContextCalls().createDIBSection, 0u);
    picture.resize({6, 2});
    EXPECT_EQ(deviceContextCalls().createDIBSection, 1u);
    EXPECT_EQ(picture.width, 6);
    EXPECT_EQ(picture.stride, 24u);
    picture.setPixel(5, 1, 0x123456);
    EXPECT_EQ(picture.getPixel(5, 1), 0x123456u);
}

TEST(OffscreenBitmap, SavesTheBmpLayoutWholeOrNotAtAll) {
    OffscreenBitmap picture;
    ASSERT_TRUE(picture.create(nullptr, {256, 256}, 24));
    picture.setPixel(0, 0, 0xAABBCC);  // top left: the last stored row
    const std::u16string path = inBuild("offscreen.bmp");
    ASSERT_TRUE(picture.saveBMP(path));
    const auto file = readAll(path);
    // A row is 256 * 3 = 768 bytes and needs no padding; 256 rows make 196608, plus 54 bytes of
    // headers.
    ASSERT_EQ(file.size(), 196662u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), 196662u);
    EXPECT_EQ(le32(file, 6), 0u);
    EXPECT_EQ(le32(file, 10), 54u);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), 256u);
    EXPECT_EQ(le32(file, 22), 256u);
    EXPECT_EQ(file[26] | file[27] << 8, 1);
    EXPECT_EQ(file[28] | file[29] << 8, 24);
    EXPECT_EQ(le32(file, 30), 0u);
    EXPECT_EQ(le32(file, 34), 196608u);
    // The top row comes after the 255 rows below it. Blue, the low byte 0xCC, is stored first and
    // red, 0xAA, third.
    const size_t lastRow = 54 + 255 * 768;
    EXPECT_EQ(file[lastRow], 0xCC);
    EXPECT_EQ(file[lastRow + 2], 0xAA);
    // A folder in the way: false, and the folder is left alone.
    const std::u16string folder = inBuild("offscreen-folder");
    std::filesystem::create_directories(std::filesystem::path(folder));
    EXPECT_FALSE(picture.saveBMP(folder));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder)));

    const uint32_t pixels[2 * 2] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    ASSERT_TRUE(OffscreenBitmap::saveBMP32({2, 2}, pixels, path));
    const auto small = readAll(path);
    // Four pixels of four bytes after the headers. The same path is used again, so the size also
    // shows that the earlier file was replaced and not extended.
    ASSERT_EQ(small.size(), 54u + 16);
    EXPECT_EQ(small[28], 32);
    EXPECT_EQ(le32(small, 54), 0xFF0000u);
    std::filesystem::remove(std::filesystem::path(path));
}

TEST(OffscreenBitmap, PixelsCountFromTheTopAndStayInside) {
    OffscreenBitmap picture;
    ASSERT_TRUE(picture.create(nullptr, {3, 2}, 24));
    picture.setPixel(2, 0, 0x010203);
    EXPECT_EQ(picture.bits[picture.stride + 6], 0x03);  // row 0 from the top is the second stored row
    EXPECT_EQ(picture.getPixel(2, 0), 0x010203u);
    // x = 3 lies just past the last column, where the row's padding begins; neither this write nor
    // the one at -1 may take effect.
    picture.setPixel(3, 0, 0xFFFFFF);
    picture.setPixel(-1, 0, 0xFFFFFF);
    EXPECT_EQ(picture.getPixel(3, 0), 0u);
    EXPECT_EQ(picture.getPixel(0, 2), 0u);
    OffscreenBitmap narrow;
    ASSERT_TRUE(narrow.create(nullptr, {3, 2}, 16));
    narrow.setPixel(2, 1, 0xFFFFFF);  // 16-bit pixels hold no three-byte colour
    EXPECT_EQ(narrow.getPixel(2, 1), 0u);
}

TEST(OffscreenBitmap, CopiesOnlyFromPicturesOfTheSameLayout) {
    OffscreenBitmap target;
    OffscreenBitmap same;
    OffscreenBitmap smaller;
    ASSERT_TRUE(target.create(nullptr, {4, 4}, 24));
    ASSERT_TRUE(same.create(nullptr, {4, 4}, 24));
    ASSERT_TRUE(smaller.create(nullptr, {2, 2}, 24));
    same.setPixel(1, 1, 0x445566);
    // The refusal covers a size mismatch at equal depth; the section checks below vary one header
    // field at a time.
    EXPECT_FALSE(target.copyPixels(smaller));
    ASSERT_TRUE(target.copyPixels(same));
    EXPECT_EQ(target.getPixel(1, 1), 0x445566u);

    DibSection section;
    ASSERT_GT(getObject(same.bitmap, sizeof section, &section), 0);
    EXPECT_TRUE(target.copyPixels(section));
    DibSection wrong = section;
    wrong.header.sizeImage += 4;
    EXPECT_FALSE(target.copyPixels(wrong));
    // Starts again from the matching section, so the depth alone is the reason for the next
    // refusal.
    wrong = section;
    wrong.header.bitCount = 32;
    EXPECT_FALSE(target.copyPixels(wrong));

    // A bitmap selected nowhere is copied in, converted to the picture's depth.
    BitmapInfoHeader header;
    header.width = 4;
    header.height = 4;
    header.bitCount = 24;
    void* bits = nullptr;
    GdiObjectHandle loose = createDIBSection(nullptr, header, DIB_RGB_COLORS, &bits);
    static_cast<uint8_t*>(bits)[0] = 0x77;  // bottom left, blue
    OffscreenBitmap blitted;
    ASSERT_TRUE(blitted.create(nullptr, {4, 4}, 32));
    blitted.blitFrom(loose);
    // Row 3 from the top is the lowest of four, which is the first one stored.
    EXPECT_EQ(blitted.getPixel(0, 3), 0x000077u);
    // The bitmap was only read by blitFrom and remains the test's to delete.
    deleteObject(loose);
}

TEST(OffscreenBitmap, OpenGLDrawsIntoIt) {
    OffscreenBitmap picture;
    ASSERT_TRUE(picture.create(nullptr, {64, 32}, 24));
    PixelFormatDescriptor request;
    request.flags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    request.colorBits = 24;
    request.depthBits = 16;
    // The device context needs its pixel format before a context can be created for it.
    ASSERT_TRUE(setPixelFormat(picture.dc, choosePixelFormat(picture.dc, request), &request));
    GLContextHandle context = wglCreateContext(picture.dc);
    ASSERT_TRUE(wglMakeCurrent(picture.dc, context));
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0, 1, 0);
    // No matrix is set, so the vertices are device coordinates and y from 0 to 1 is the upper
    // half.
    glBegin(GL_QUADS);  // the upper half
    glVertex2f(-1, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    // Switching away flushes the drawing, so the pixels can be read without a glFlush.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    // Of 32 rows, row 2 lies in the green half and row 30 keeps the red of the clear.
    EXPECT_EQ(picture.getPixel(10, 2), 0x00FF00u);
    EXPECT_EQ(picture.getPixel(10, 30), 0xFF0000u);
}

}  // namespace
