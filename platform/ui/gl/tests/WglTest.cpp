/*
 * Checks the WGL emulation through real rendering: most tests build a GLPicture, make it current,
 * draw, force the pixels to land and then read the bitmap back. Others cover when the renderer
 * library is loaded, what happens when it cannot be, and which calls are refused. The renderer
 * stays loaded for the rest of the process once a context is made, so the load test relies on
 * values taken before the tests start, and the test without a renderer runs in a child process.
 */
#include "platform/ui/gl/Wgl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "TestPaths.h"
#include "platform/os/Modules.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Png.h"
#include "platform/ui/gl/OffscreenRenderer.h"

namespace {

using namespace platform::ui;

std::string inBuild(const char* name) { return (std::filesystem::path(QOR_BINARY_DIR) / name).string(); }

// Whether a module whose file name begins with `prefix` is mapped into the process.
bool mapped(const std::string& prefix) {
    // rfind with position 0 matches only at the start of the name, so a version suffix after the
    // prefix does not matter.
    for (const platform::ModuleInfo& module : platform::listModules())
        if (std::filesystem::path(module.path).filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}

// What the process had mapped before any test ran: the renderer and the
// compiler library it brings in.
const bool rendererMappedAtStart = mapped(offscreenRendererLibrary());
// Set during static initialisation. Asking inside a test would be too late, since an earlier test
// may already have loaded the renderer.
const bool compilerMappedAtStart = mapped("libLLVM");

// A memory context with a DIB section, a pixel format chosen and set for it and
// an OpenGL context of that format.
struct GLPicture {
    DeviceContextHandle dc = createCompatibleDC(nullptr);
    void* bits = nullptr;
    GdiObjectHandle bitmap = nullptr;
    GdiObjectHandle previous = nullptr;
    // Stays null when no format fits, the format cannot be set or the context is refused; the
    // constructor itself reports nothing, so tests check it or the calls that use it.
    GLContextHandle rc = nullptr;

    GLPicture(int32_t width, int32_t height, uint16_t depth, uint8_t depthBits = 24) {
        BitmapInfoHeader h;
        h.width = width;
        h.height = height;
        h.bitCount = depth;
        bitmap = createDIBSection(dc, h, DIB_RGB_COLORS, &bits);
        // The bitmap has to be selected before a format is chosen, because both choosing and
        // setting a bitmap format read the depth from the device context.
        previous = selectObject(dc, bitmap);
        PixelFormatDescriptor request;
        request.flags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
        request.colorBits = static_cast<uint8_t>(depth);
        request.depthBits = depthBits;
        const int format = choosePixelFormat(dc, request);
        if (format && setPixelFormat(dc, format, &request))
            rc = wglCreateContext(dc);
    }
    // The rendering context goes first: if it is still current, deleting it copies pixels into the
    // bitmap, which must still exist and be selected.
    ~GLPicture() {
        if (rc)
            wglDeleteContext(rc);
        selectObject(dc, previous);
        deleteObject(bitmap);
        deleteDC(dc);
    }
    // Each use follows a call that lands the pixels, be it a swap, a switch of the pair or a block
    // transfer.
    PixelImage image() const {
        Surface s;
        getSurface(dc, s);
        return imageOfSurface(s);
    }
};

void clearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// No test sets a matrix, so the coordinates are clip space: -1 to 1 spans the picture, y = -1 is
// its bottom, and a smaller z is nearer.
void quad(float x0, float y0, float x1, float y1, float z) {
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

TEST(Wgl, TheRendererIsLoadedByTheFirstContextNotWithTheProgram) {
    EXPECT_FALSE(rendererMappedAtStart);
    EXPECT_FALSE(compilerMappedAtStart);
    GLPicture picture(8, 8, 24);
    ASSERT_NE(picture.rc, nullptr);
    EXPECT_NE(loadedOffscreenRenderer(), nullptr);
    EXPECT_TRUE(mapped(offscreenRendererLibrary()));
    EXPECT_EQ(offscreenRendererFailure(), "");
    // The library name can no longer change once the renderer is loaded.
    EXPECT_FALSE(setOffscreenRendererLibrary("libOther.so"));
}

TEST(Wgl, ALibraryThatCannotRenderIsRefusedWithTheReason) {
    struct Case {
        const char* library;
        const char* reason;
    };
    // The first reason stops at the colon because the loader's own wording follows; only the
    // beginning is compared below.
    const Case cases[] = {
        {"libqor-no-such-renderer.so",
         "the off-screen renderer libqor-no-such-renderer.so cannot be loaded: "},
        // Loads, but is no renderer.
        {"libm.so.6",
         "the off-screen renderer libm.so.6 is not usable: it does not define OSMesaCreateContextAttribs"},
    };
    for (const Case& c : cases) {
        // Loading into a local structure leaves the process's own renderer alone, so this test can
        // run before or after the others.
        OffscreenRenderer renderer;
        std::string failure;
        EXPECT_FALSE(loadOffscreenRendererLibrary(c.library, renderer, failure)) << c.library;
        EXPECT_EQ(failure.rfind(c.reason, 0), 0u) << failure;
        // A failed load must not leave a partly filled structure behind.
        EXPECT_EQ(renderer.createContextAttribs, nullptr) << c.library;
    }
}

// Exit codes of the process that finds no renderer.
enum WithoutRenderer { kFine, kSeamRefused, kContextMade, kNoLastError, kNoReason, kDrew };

TEST(Wgl, WithoutTheRendererNoContextIsMadeAndTheReasonIsKept) {
    // In a process of its own, which has not loaded the renderer.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The "threadsafe" style runs the test program afresh for the child, so no earlier test's
    // renderer is present there. Each step that goes wrong leaves with its own code, which tells
    // which one failed. The last error is cleared first so that the value checked can only have
    // been set while the picture was being made.
    EXPECT_EXIT(
        {
            if (!setOffscreenRendererLibrary("libqor-no-such-renderer.so"))
                std::_Exit(kSeamRefused);
            setLastError(0);
            GLPicture picture(8, 8, 24);
            if (picture.rc)
                std::_Exit(kContextMade);
            if (getLastError() != kErrorModNotFound)
                std::_Exit(kNoLastError);
            if (offscreenRendererFailure().find("libqor-no-such-renderer.so cannot be loaded: ") ==
                std::string::npos)
                std::_Exit(kNoReason);
            // The entry points do nothing until a renderer is loaded.
            clearTo(1, 0, 0);
            if (glGetError() != GL_NO_ERROR || glGetString(GL_VERSION) != nullptr ||
                loadedOffscreenRenderer())
                std::_Exit(kDrew);
            std::_Exit(kFine);
        },
        ::testing::ExitedWithCode(kFine), "");
}

TEST(Wgl, AClearedBitmapHoldsTheColourAndItsPictureToo) {
    GLPicture picture(256, 256, 24);
    ASSERT_NE(picture.rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(picture.dc, picture.rc));
    clearTo(1, 0, 0);
    glFlush();
    // Unbinding lands the pixels, so the raw bytes can be read afterwards.
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    const auto* bytes = static_cast<const uint8_t*>(picture.bits);
    int wrong = 0;
    // Pixels are stored blue, green, red, so pure red is 0, 0, 255. A row takes 768 bytes, a
    // multiple of four, so there is no padding and pixel i starts at byte 3 * i.
    for (int i = 0; i < 256 * 256; ++i)
        wrong += bytes[3 * i] != 0 || bytes[3 * i + 1] != 0 || bytes[3 * i + 2] != 255;
    EXPECT_EQ(wrong, 0);
    const std::string path = inBuild("wgl-red.png");
    ASSERT_EQ(writePng(path, picture.dc), "");
    PixelImage back;
    ASSERT_EQ(readPng(path, back), "");
    // The decoded picture holds red in the high byte of 0xRRGGBB, unlike the byte order in the
    // bitmap.
    EXPECT_EQ(back.pixels, std::vector<uint32_t>(256 * 256, 0xFF0000));
    std::remove(path.c_str());
}

TEST(Wgl, TheLowerHalfIsTheFirstRowsOfTheBitmapAndTheBottomOfThePicture) {
    // Covers both depths that land() copies, 3 and 4 bytes a pixel.
    for (uint16_t depth : {24, 32}) {
        GLPicture picture(64, 64, depth);
        ASSERT_NE(picture.rc, nullptr) << depth;
        ASSERT_TRUE(wglMakeCurrent(picture.dc, picture.rc));
        clearTo(1, 1, 1);
        glColor3f(0, 0, 1);
        // From y = -1 to 0, this covers the lower half of the picture.
        quad(-1, -1, 1, 0, 0);
        // A block transfer from the drawing context lands the pixels first.
        DeviceContextHandle copy = createCompatibleDC(nullptr);
        BitmapInfoHeader h;
        h.width = 64;
        h.height = 64;
        h.bitCount = 32;
        void* copyBits = nullptr;
        GdiObjectHandle copyBitmap = createDIBSection(copy, h, DIB_RGB_COLORS, &copyBits);
        GdiObjectHandle stock = selectObject(copy, copyBitmap);
        ASSERT_TRUE(bitBlt(copy, 0, 0, 64, 64, picture.dc, 0, 0, SRCCOPY));
        // The copy's memory starts with the bottom row, so its first pixel has to be the quad's
        // blue and not the white background.
        const auto* first = static_cast<const uint8_t*>(copyBits);
        EXPECT_EQ(first[0], 255);  // blue
        EXPECT_EQ(first[2], 0);
        PixelImage image = picture.image();
        // Picture rows count from the top: row 60 of 64 lies in the blue lower half, row 3 in the
        // white upper half.
        EXPECT_EQ(image.at(10, 60), 0x0000FFu);
        EXPECT_EQ(image.at(10, 3), 0xFFFFFFu);
        ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
        selectObject(copy, stock);
        deleteObject(copyBitmap);
        deleteDC(copy);
    }
}

TEST(Wgl, TheDepthTestHidesTheFartherQuad) {
    GLPicture picture(32, 32, 24);
    ASSERT_TRUE(wglMakeCurrent(picture.dc, picture.rc));
    glEnable(GL_DEPTH_TEST);
    // With the default depth range, z = -0.5 is stored as 0.25 and z = 0.5 as 0.75. The green quad
    // fails the test against the red one.
    glDepthFunc(GL_LESS);
    clearTo(0, 0, 0);
    glColor3f(1, 0, 0);
    quad(-1, -1, 1, 1, -0.5f);  // nearer
    glColor3f(0, 1, 0);
    quad(-1, -1, 0, 1, 0.5f);  // farther, drawn later over the left half
    ASSERT_TRUE(swapBuffers(picture.dc));
    PixelImage image = picture.image();
    // Column 5 lies in the left half, where both quads were drawn; without the depth test it would
    // be green. Column 25 was only covered by the red one.
    EXPECT_EQ(image.at(5, 16), 0xFF0000u);
    EXPECT_EQ(image.at(25, 16), 0xFF0000u);
    wglMakeCurrent(nullptr, nullptr);
}

TEST(Wgl, NestedMakeCurrentRestoresTheOuterPair) {
    GLPicture outer(16, 16, 24);
    GLPicture inner(8, 8, 24);
    ASSERT_TRUE(wglMakeCurrent(outer.dc, outer.rc));
    clearTo(0, 1, 0);
    const DeviceContextHandle savedDC = wglGetCurrentDC();
    const GLContextHandle savedRC = wglGetCurrentContext();
    ASSERT_TRUE(wglMakeCurrent(inner.dc, inner.rc));
    clearTo(0, 0, 1);
    // Switching back lands the inner picture, which is what the check on its pixel below depends
    // on.
    ASSERT_TRUE(wglMakeCurrent(savedDC, savedRC));
    EXPECT_EQ(wglGetCurrentDC(), outer.dc);
    EXPECT_EQ(wglGetCurrentContext(), outer.rc);
    EXPECT_EQ(inner.image().at(0, 0), 0x0000FFu);
    // Binding again starts from a zeroed scratch buffer, not from the earlier green, so the outer
    // picture has to be cleared once more before it lands.
    clearTo(0, 1, 0);
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(outer.image().at(15, 15), 0x00FF00u);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // Unbinding with nothing bound succeeds too.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
}

TEST(Wgl, FormatsContextsAndEntryPointsRefuseWhatDoesNotFit) {
    GLPicture picture(8, 8, 24);
    const int format = getPixelFormat(picture.dc);
    ASSERT_NE(format, 0);
    PixelFormatDescriptor described;
    // Success is answered with the number of formats in the table, not with the number asked
    // about.
    EXPECT_EQ(describePixelFormat(picture.dc, format, sizeof described, &described), 5);
    EXPECT_EQ(described.colorBits, 24);
    EXPECT_TRUE(described.flags & PFD_DRAW_TO_BITMAP);
    EXPECT_EQ(describePixelFormat(picture.dc, 99, sizeof described, &described), 0);
    // A format is set once; the same one again is fine, another is refused.
    EXPECT_TRUE(setPixelFormat(picture.dc, format, nullptr));
    // Formats 3 and 4 are both 24-bit bitmap formats, so the refusal can only come from the format
    // already set.
    EXPECT_FALSE(setPixelFormat(picture.dc, format == 3 ? 4 : 3, nullptr));
    // A window format does not fit a bitmap, nor a 32-bit bitmap format a 24-bit DIB.
    DeviceContextHandle fresh = createCompatibleDC(nullptr);
    BitmapInfoHeader h;
    h.width = 4;
    h.height = 4;
    h.bitCount = 24;
    GdiObjectHandle bitmap = createDIBSection(fresh, h, DIB_RGB_COLORS, nullptr);
    GdiObjectHandle stock = selectObject(fresh, bitmap);
    // Format 1 is a window format and format 5 a 32-bit bitmap format.
    EXPECT_FALSE(setPixelFormat(fresh, 1, nullptr));
    EXPECT_FALSE(setPixelFormat(fresh, 5, nullptr));
    EXPECT_EQ(wglCreateContext(fresh), nullptr);      // no format yet
    // The fresh context still has format 0, which differs from the one the rendering context was
    // made for.
    EXPECT_FALSE(wglMakeCurrent(fresh, picture.rc));  // another format
    selectObject(fresh, stock);
    deleteObject(bitmap);
    deleteDC(fresh);

    EXPECT_EQ(wglGetProcAddress("glClear"), nullptr);  // no current context
    ASSERT_TRUE(wglMakeCurrent(picture.dc, picture.rc));
    EXPECT_NE(wglGetProcAddress("glClear"), nullptr);
    // A "wgl" name that is not configured gives null and is not passed on to the renderer.
    EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"), nullptr);
    auto extensions =
        reinterpret_cast<WglGetExtensionsStringARB>(wglGetProcAddress("wglGetExtensionsStringARB"));
    ASSERT_NE(extensions, nullptr);
    EXPECT_STREQ(extensions(picture.dc), "WGL_ARB_extensions_string WGL_EXT_extensions_string");
    // The function obtained earlier reads the shared text on each call, so it sees the change
    // without being looked up again.
    setWglExtensions("WGL_ARB_pixel_format", {});
    EXPECT_STREQ(extensions(picture.dc), "WGL_ARB_pixel_format");
    resetWglExtensions();
    wglMakeCurrent(nullptr, nullptr);

    setWglFaults({.choosePixelFormat = true});
    PixelFormatDescriptor request;
    request.flags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    request.colorBits = 24;
    EXPECT_EQ(choosePixelFormat(picture.dc, request), 0);
    EXPECT_EQ(lastPixelFormatRequest(), request);
    // Each call replaces the whole set of faults, so the one before is switched off here.
    setWglFaults({.createContext = true});
    EXPECT_EQ(wglCreateContext(picture.dc), nullptr);
    setWglFaults({.makeCurrent = true});
    EXPECT_FALSE(wglMakeCurrent(picture.dc, picture.rc));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    setWglFaults({});
}

TEST(Wgl, AContextCurrentOnAnotherThreadIsNotTakenOrDeleted) {
    GLPicture picture(8, 8, 24);
    ASSERT_TRUE(wglMakeCurrent(picture.dc, picture.rc));
    // Both start as true, so a false afterwards must have come from the other thread.
    bool madeCurrent = true;
    bool deleted = true;
    std::thread([&] {
        madeCurrent = wglMakeCurrent(picture.dc, picture.rc);
        deleted = wglDeleteContext(picture.rc);
    }).join();
    EXPECT_FALSE(madeCurrent);
    EXPECT_FALSE(deleted);
    // Deleting the current context on its own thread unbinds it.
    EXPECT_TRUE(wglDeleteContext(picture.rc));
    // Keeps the destructor from deleting the same context again.
    picture.rc = nullptr;
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

}  // namespace
