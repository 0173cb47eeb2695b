/*
 * Checks what a probe through a temporary window, or through a bitmap, records about OpenGL. The
 * tests steer the platform layer through settings shared by the process, namely desktop depth,
 * advertised extensions and faults, so these must be set before the probe and undone afterwards. A
 * successful probe fills the capabilities record once; later probes and queries leave it as it is.
 */
#include "qor/opengl/OpenGLSetupWindow.h"

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"

namespace {

using namespace platform::ui;

class OpenGLSetupWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Runs after a failed assertion too, so one test's settings do not reach the next.
        resetWglExtensions();
        setDesktopBitsPerPixel(32);
    }
};

TEST_F(OpenGLSetupWindowTest, TheRendererIsReportedAndNoWindowIsLeft) {
    // Counted before the setup exists, so that the later checks do not depend on windows already
    // open.
    const size_t windows = windowCount();
    {
        OpenGLSetupWindow setup;
        ASSERT_TRUE(setup.probe(nullptr));
        // A reference, so the checks after the second probe see the same record and not a copy.
        const OpenGLCapabilities& c = setup.capabilities;
        EXPECT_TRUE(c.probed);
        EXPECT_FALSE(c.renderer.empty());
        EXPECT_FALSE(c.vendor.empty());
        EXPECT_FALSE(c.version.empty());
        EXPECT_FALSE(c.extensions.empty());
        EXPECT_EQ(c.wglExtensionsARB, "WGL_ARB_extensions_string WGL_EXT_extensions_string");
        EXPECT_FALSE(c.pixelFormatARB);
        EXPECT_FALSE(c.pbuffer);
        EXPECT_FALSE(c.multisample);
        EXPECT_NE(setup.pixelFormat, 0);
        // The desktop's rectangle, for no region.
        Rect desktop;
        getWindowRect(getDesktopWindow(), desktop);
        EXPECT_EQ(c.region, (Viewport{desktop.left, desktop.top, uint32_t(desktop.width()),
                                      uint32_t(desktop.height())}));
        EXPECT_EQ(wglGetCurrentContext(), nullptr);
        // A second probe over a region keeps the record and replaces the window.
        const Viewport region{10, 20, 300, 200};
        ASSERT_TRUE(setup.probe(&region));
        // The record still holds the desktop's width and not the 300 of the new region.
        EXPECT_EQ(c.region.width, uint32_t(desktop.width()));
        Rect rect;
        getWindowRect(setup.window, rect);
        // The rectangle holds edges: 10 + 300 = 310 and 20 + 200 = 220.
        EXPECT_EQ(rect, (Rect{10, 20, 310, 220}));
        // One more than at the start, so the first probe's window is gone.
        EXPECT_EQ(windowCount(), windows + 1);
    }
    EXPECT_EQ(windowCount(), windows);
}

TEST_F(OpenGLSetupWindowTest, TheDesktopDepthChoosesTheRequestedFormat) {
    struct Case {
        int desktop;
        uint8_t colour, alpha, depth, stencil;
    };
    // Only the 32-bit desktop asks for 24-bit colour with alpha and stencil; 24 bits gets the same
    // request as 16.
    for (const Case& c : {Case{32, 24, 8, 24, 8}, Case{16, 16, 0, 16, 0}, Case{24, 16, 0, 16, 0}}) {
        setDesktopBitsPerPixel(c.desktop);
        OpenGLSetupWindow setup;
        const Viewport region{0, 0, 16, 16};
        ASSERT_TRUE(setup.probe(&region));
        const PixelFormatDescriptor request = lastPixelFormatRequest();
        EXPECT_EQ(request.flags, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL) << c.desktop;
        EXPECT_EQ(request.colorBits, c.colour) << c.desktop;
        EXPECT_EQ(request.alphaBits, c.alpha);
        EXPECT_EQ(request.depthBits, c.depth);
        EXPECT_EQ(request.stencilBits, c.stencil);
    }
}

TEST_F(OpenGLSetupWindowTest, AnAdvertisedExtensionWithoutEntryPointsGetsThrowingStandIns) {
    // The empty list provides no entry points for the names advertised.
    setWglExtensions("WGL_ARB_pixel_format WGL_ARB_pbuffer GL_ARB_multisample", {});
    OpenGLSetupWindow setup;
    const Viewport region{0, 0, 200, 100};
    ASSERT_TRUE(setup.probe(&region));
    const OpenGLCapabilities& c = setup.capabilities;
    EXPECT_TRUE(c.pixelFormatARB);
    EXPECT_TRUE(c.pbuffer);
    EXPECT_TRUE(c.multisample);
    ASSERT_NE(c.wglChoosePixelFormatARB, nullptr);
    // The pointer is set although the driver offers nothing, so a call ends in an exception and
    // not in a jump through null.
    EXPECT_THROW(c.wglChoosePixelFormatARB(), NotSupportedException);
    EXPECT_THROW(c.wglQueryPbufferARB(), NotSupportedException);
}

TEST_F(OpenGLSetupWindowTest, WithoutThePixelFormatExtensionTheOthersStayOffAndAQueryIsOnce) {
    setWglExtensions("WGL_ARB_pbuffer GL_ARB_multisample GL_EXT_rescale_normal", {});
    OpenGLSetupWindow setup;
    const Viewport region{0, 0, 200, 100};
    ASSERT_TRUE(setup.probe(&region));
    // This flag does not depend on the pixel format extension, unlike pbuffer and multisample,
    // which stay off although both are advertised.
    EXPECT_TRUE(setup.capabilities.rescaleNormal);
    EXPECT_FALSE(setup.capabilities.pixelFormatARB);
    EXPECT_FALSE(setup.capabilities.pbuffer);
    EXPECT_FALSE(setup.capabilities.multisample);
    EXPECT_EQ(setup.capabilities.wglCreatePbufferARB, nullptr);
    // Probed once: a later query with other extensions changes nothing.
    setWglExtensions("WGL_ARB_pixel_format", {});
    // The record is already marked as probed, so the query returns without reading the new list.
    setup.capabilities.query(nullptr);
    EXPECT_FALSE(setup.capabilities.pixelFormatARB);
    EXPECT_TRUE(setup.capabilities.rescaleNormal);
}

TEST_F(OpenGLSetupWindowTest, AFormatThatCannotBeSetFailsTheProbe) {
    setWglFaults({.setPixelFormat = true});
    OpenGLSetupWindow setup;
    const Viewport region{0, 0, 200, 100};
    // EXPECT and not ASSERT, so that the faults are still cleared below when a check fails.
    EXPECT_FALSE(setup.probe(&region));
    EXPECT_FALSE(setup.capabilities.probed);
    setWglFaults({});
}

TEST_F(OpenGLSetupWindowTest, AnOffscreenProbeQueriesABitmapContext) {
    OpenGLCapabilities c;
    c.probeOffscreen(nullptr);
    EXPECT_TRUE(c.probed);
    EXPECT_FALSE(c.renderer.empty());
    // No window is involved, so the region keeps its zero defaults.
    EXPECT_EQ(c.region, Viewport{});
}

}  // namespace
