/*
 * Keeps an OpenGL context on an off-screen bitmap and answers the window's messages from it.
 * WM_CREATE makes the bitmap, its pixel format and the context, in that order; WM_PAINT and
 * WM_PRINTCLIENT go through renderIfNeeded and then copy the bitmap with GDI; WM_DESTROY deletes
 * the context. A non-null `context` doubles as the sign that the whole setup worked, while `dirty`
 * and the bitmap's size decide whether render runs before a copy.
 */
#include "qor/opengl/OpenGLWidget.h"

#include <GL/gl.h>

#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/DeviceContextObject.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gl/Wgl.h"

namespace ui = platform::ui;

using platform::ui::CWnd;
IMPLEMENT_DYNAMIC(OpenGLWidget, CWnd)

BEGIN_MESSAGE_MAP(OpenGLWidget, CWnd)
QOR_WM(WM_CREATE, call_.result = self_.onCreate();)
QOR_WM(WM_PAINT, self_.onPaint();)
QOR_WM(WM_PRINTCLIENT, self_.onPrintClient(reinterpret_cast<ui::DeviceContextHandle>(call_.wParam));)
QOR_WM(WM_DESTROY, self_.onDestroy();)
// The paint covers the whole client area.
QOR_WM(WM_ERASEBKGND, call_.result = 1;)
END_MESSAGE_MAP()

OpenGLWidget::~OpenGLWidget() {
    // Destroyed here, while the widget's own handlers still receive WM_DESTROY
    // and can delete the context.
    if (m_hWnd != nullptr)
        DestroyWindow();
    // The bitmap goes last, since the context deleted during WM_DESTROY was made on its device
    // context.
    offscreen.release();
}

bool OpenGLWidget::CreateEx(uint32_t exStyle, std::u16string_view className, std::u16string_view name,
                            uint32_t style, const ui::Rect& rect, CWnd* parent, intptr_t id, void* params) {
    if (className.empty()) {
        if (!ui::isClassRegistered(WINDOW_CLASS) && !ui::registerClass(WINDOW_CLASS, &ui::defWindowProcedure))
            return false;
        className = WINDOW_CLASS;
    }
    return CWnd::CreateEx(exStyle, className, name, style | ui::WS_CLIPCHILDREN | ui::WS_CLIPSIBLINGS, rect,
                          parent, id, params);
}

int OpenGLWidget::onCreate() {
    // A result of -1 from WM_CREATE makes Windows abandon the window, so each failure in this
    // method fails the creation.
    if (Default() == -1)
        return -1;
    // The pixel format is chosen for this picture's device context, so the picture has to exist
    // first. Its size is provisional: renderIfNeeded fits it to the client area.
    if (!offscreen.create(nullptr, {16, 16}, 24))
        return -1;
    ui::PixelFormatDescriptor descriptor;
    descriptor.flags = ui::PFD_DRAW_TO_BITMAP | ui::PFD_SUPPORT_OPENGL;
    descriptor.pixelType = ui::PFD_TYPE_RGBA;
    descriptor.colorBits = 24;
    descriptor.alphaBits = 0;
    descriptor.depthBits = 16;
    descriptor.layerType = ui::PFD_MAIN_PLANE;
    int format = ui::choosePixelFormat(offscreen.dc, descriptor);
    if (format == 0) {
        // The first format, whatever it offers.
        format = 1;
        if (ui::describePixelFormat(offscreen.dc, format, sizeof descriptor, &descriptor) == 0)
            return -1;
    }
    if (!ui::setPixelFormat(offscreen.dc, format, &descriptor))
        return -1;
    ui::GLContextHandle created = ui::wglCreateContext(offscreen.dc);
    if (created == nullptr)
        return -1;
    context = created;
    pixelFormat = format;
    return 0;
}

void OpenGLWidget::onPaint() {
    // Built before the early return, because beginning the paint validates the update region;
    // otherwise Windows would keep sending WM_PAINT.
    ui::CPaintDC paint(this);
    if (!renderIfNeeded())
        return;
    ui::Rect client;
    ui::getClientRect(m_hWnd, client);
    ui::bitBlt(paint.GetSafeHdc(), client.left, client.top, client.width(), client.height(), offscreen.dc,
               client.left, client.top, ui::SRCCOPY);
}

void OpenGLWidget::onPrintClient(ui::DeviceContextHandle dc) {
    if (dc == nullptr || !renderIfNeeded())
        return;
    ui::Rect client;
    ui::getClientRect(m_hWnd, client);
    // Copied through the drawing layer, which keeps to the origin and limit the
    // picture of the parent set; no colour is left out.
    ui::transparentBlt(dc, client.left, client.top, client.width(), client.height(), offscreen.dc,
                       client.left, client.top, client.width(), client.height(), 0xFFFFFFFF);
}

bool OpenGLWidget::renderIfNeeded() {
    if (context == nullptr)
        return false;
    ui::Rect client;
    ui::getClientRect(m_hWnd, client);
    if (client.width() != offscreen.width || client.height() != offscreen.height) {
        dirty = true;
        offscreen.resize({client.width(), client.height()});
    }
    if (dirty) {
        // The owner or another widget may have its own context current on this thread, so it is
        // put back on each way out.
        const ui::DeviceContextHandle previousDC = ui::wglGetCurrentDC();
        const ui::GLContextHandle previousContext = ui::wglGetCurrentContext();
        if (!ui::wglMakeCurrent(offscreen.dc, context)) {
            // A failed wglMakeCurrent leaves the thread without a current context.
            ui::wglMakeCurrent(previousDC, previousContext);
            return false;
        }
        try {
            render();
            ui::wglMakeCurrent(previousDC, previousContext);
            // Comes after render, so a `dirty` set while rendering is lost.
            dirty = false;
        } catch (...) {
            // The next paint tries again.
            ui::wglMakeCurrent(previousDC, previousContext);
        }
    }
    return true;
}

void OpenGLWidget::onDestroy() {
    if (context != nullptr)
        ui::wglDeleteContext(context);
    pixelFormat = 0;
    context = nullptr;
    Default();
}

void OpenGLWidget::render() {
    // The context keeps its state between renders, so an override that calls this first gets these
    // settings back whatever the last picture changed.
    glClearDepth(1.0);
    glClearColor(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // GDI reads the bitmap next, so the queued OpenGL commands have to reach it first.
    glFlush();
}
