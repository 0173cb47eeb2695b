#include "qor/opengl/OpenGLWidget.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"
#include "platform/ui/gl/Wgl.h"

namespace {

using namespace platform::ui;

// Clears to a colour of the test's choice, counts its calls and throws when asked.
class PaintingWidget : public OpenGLWidget {
public:
    int renders = 0;
    bool fail = false;
    float red = 1;

    void render() override {
        ++renders;
        if (fail)
            throw std::runtime_error("render failed");
        glClearColor(red, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
    }
};

class OpenGLWidgetTest : public ::testing::Test {
protected:
    WindowHandle parent = nullptr;

    void SetUp() override {
        parent = createWindow(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        setWglFaults({});
        destroyWindow(parent);
    }

    bool create(OpenGLWidget& widget, int width, int height) {
        CWnd* owner = CWnd::FromHandle(parent);
        return widget.CreateEx(0, u"", u"", WS_CHILD | WS_VISIBLE, Rect{10, 10, 10 + width, 10 + height},
                               owner, 1350);
    }
    void repaint(OpenGLWidget& widget) {
        invalidateRect(widget.m_hWnd, nullptr, true);
        updateWindow(widget.m_hWnd);
    }
};

TEST_F(OpenGLWidgetTest, RendersOnlyWhenDirtyOrResized) {
    PaintingWidget widget;
    EXPECT_EQ(widget.pixelFormat, -1);
    EXPECT_TRUE(widget.dirty);
    ASSERT_TRUE(create(widget, 40, 30));
    EXPECT_NE(widget.context, nullptr);
    EXPECT_GT(widget.pixelFormat, 0);
    EXPECT_EQ(widget.GetStyle() & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS), WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    EXPECT_EQ(widget.offscreen.width, 16);
    EXPECT_EQ(widget.SendMessage(WM_ERASEBKGND), 1);

    resetDeviceContextCalls();
    updateWindow(widget.m_hWnd);
    EXPECT_EQ(widget.renders, 1);
    EXPECT_FALSE(widget.dirty);
    EXPECT_EQ(widget.offscreen.width, 40);
    EXPECT_EQ(widget.offscreen.height, 30);
    EXPECT_EQ(widget.offscreen.getPixel(39, 29), 0xFF0000u);
    EXPECT_EQ(deviceContextCalls().bitBlt, 1u);

    // A paint of an unchanged widget only copies the picture.
    resetWglCalls();
    repaint(widget);
    EXPECT_EQ(widget.renders, 1);
    EXPECT_EQ(wglCalls().makeCurrent, 0u);
    EXPECT_EQ(deviceContextCalls().bitBlt, 2u);

    // The owner's mark renders again.
    widget.dirty = true;
    widget.red = 0;
    repaint(widget);
    EXPECT_EQ(widget.renders, 2);
    EXPECT_EQ(widget.offscreen.getPixel(0, 0), 0x000000u);

    // A new size renders once at that size.
    ASSERT_TRUE(moveWindow(widget.m_hWnd, 10, 10, 64, 20));
    updateWindow(widget.m_hWnd);
    repaint(widget);
    EXPECT_EQ(widget.renders, 3);
    EXPECT_EQ(widget.offscreen.width, 64);
    EXPECT_EQ(widget.offscreen.height, 20);

    ASSERT_TRUE(widget.DestroyWindow());
    EXPECT_EQ(widget.context, nullptr);
    EXPECT_EQ(widget.pixelFormat, 0);
    EXPECT_NE(widget.offscreen.bits, nullptr);
}

// Without a chosen format the widget takes the first one, which this
// platform's OpenGL binding numbers as a window format: a bitmap cannot take
// it, so creation fails as it does without a context or with a refused format.
TEST_F(OpenGLWidgetTest, CreationFailsWithoutAUsableFormatOrContext) {
    WglFaults noFormat;
    noFormat.choosePixelFormat = true;
    WglFaults noContext;
    noContext.createContext = true;
    WglFaults notSet;
    notSet.setPixelFormat = true;
    for (const WglFaults& faults : {noFormat, noContext, notSet}) {
        setWglFaults(faults);
        PaintingWidget widget;
        EXPECT_FALSE(create(widget, 20, 20));
        EXPECT_EQ(widget.m_hWnd, nullptr);
        EXPECT_EQ(widget.context, nullptr);
        setWglFaults({});
    }
    PixelFormatDescriptor first;
    OffscreenBitmap bitmap;
    ASSERT_TRUE(bitmap.create(nullptr, {4, 4}, 24));
    ASSERT_NE(describePixelFormat(bitmap.dc, 1, sizeof first, &first), 0);
    EXPECT_NE(first.flags & PFD_DRAW_TO_WINDOW, 0u);
}

TEST_F(OpenGLWidgetTest, AFailedRenderKeepsTheCallersContextAndStaysDirty) {
    OffscreenBitmap own;
    ASSERT_TRUE(own.create(nullptr, {8, 8}, 24));
    PixelFormatDescriptor request;
    request.flags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    request.colorBits = 24;
    ASSERT_TRUE(setPixelFormat(own.dc, choosePixelFormat(own.dc, request), &request));
    GLContextHandle mine = wglCreateContext(own.dc);
    ASSERT_TRUE(wglMakeCurrent(own.dc, mine));

    PaintingWidget widget;
    ASSERT_TRUE(create(widget, 20, 20));
    widget.fail = true;
    resetDeviceContextCalls();
    EXPECT_NO_THROW(updateWindow(widget.m_hWnd));
    EXPECT_EQ(widget.renders, 1);
    EXPECT_TRUE(widget.dirty);
    EXPECT_EQ(wglGetCurrentDC(), own.dc);
    EXPECT_EQ(wglGetCurrentContext(), mine);
    EXPECT_EQ(deviceContextCalls().bitBlt, 1u);

    // A context that cannot be made current leaves the window uncopied.
    WglFaults faults;
    faults.makeCurrent = true;
    setWglFaults(faults);
    widget.fail = false;
    repaint(widget);
    EXPECT_EQ(widget.renders, 1);
    EXPECT_TRUE(widget.dirty);
    EXPECT_EQ(deviceContextCalls().bitBlt, 1u);
    setWglFaults({});

    // The next paint succeeds, and the caller's pair is current again.
    repaint(widget);
    EXPECT_EQ(widget.renders, 2);
    EXPECT_FALSE(widget.dirty);
    EXPECT_EQ(wglGetCurrentContext(), mine);
    widget.DestroyWindow();
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(mine);
}

}  // namespace

namespace {

// A picture of the parent (WM_PRINT) shows what the widget renders, at the
// widget's place, as the screen does.
TEST_F(OpenGLWidgetTest, APictureOfTheParentShowsTheRenderedPicture) {
    PaintingWidget widget;
    ASSERT_TRUE(create(widget, 40, 30));
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    const GdiObject bitmap = createCompatibleBitmap(dc, 300, 200);
    const GdiObject old = selectObject(dc, bitmap);
    sendMessage(parent, WM_PRINT, reinterpret_cast<WParam>(dc), PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    EXPECT_EQ(widget.renders, 1);
    EXPECT_EQ(getPixel(dc, 30, 25), rgb(255, 0, 0));  // inside the widget at (10, 10)
    EXPECT_NE(getPixel(dc, 5, 5), rgb(255, 0, 0));    // beside it
    selectObject(dc, old);
    deleteObject(bitmap);
    deleteDC(dc);
    widget.DestroyWindow();
}

}  // namespace
