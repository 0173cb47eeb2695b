/*
 * Opens an unseen window, gives it an OpenGL pixel format and reads the capabilities through a
 * context that lives only for that reading. A new probe replaces the window of the one before, and
 * the destructor destroys the last. Windows lets only the creating thread destroy a window, so
 * probing and destruction belong on the same thread.
 */
#include "qor/opengl/OpenGLSetupWindow.h"

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gl/Wgl.h"

using namespace platform::ui;

namespace {

// A name of the add-in's own namespace, so no other class can clash with it.
constexpr char16_t kClassName[] = u"http://www.varno.example/namespace/velnor/opengl/setup-window";

LResult setupWindowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return defWindowProcedure(window, message, wParam, lParam);
}

}  // namespace

OpenGLSetupWindow::~OpenGLSetupWindow() { destroyWindow(); }

bool OpenGLSetupWindow::destroyWindow() {
    // The qualified name reaches the platform function, which the member of the same name hides.
    // The handle is cleared even when the call fails.
    const bool destroyed = platform::ui::destroyWindow(window);
    window = nullptr;
    return destroyed;
}

bool OpenGLSetupWindow::probe(const Viewport* region) {
    // The class stays registered for the process.
    if (!isClassRegistered(kClassName) && !registerClass(kClassName, &setupWindowProcedure, CS_OWNDC))
        return false;
    Viewport rect;
    if (region) {
        rect = *region;
    } else {
        Rect desktop;
        getWindowRect(getDesktopWindow(), desktop);
        rect = Viewport{desktop.left, desktop.top, static_cast<uint32_t>(desktop.width()),
                        static_cast<uint32_t>(desktop.height())};
    }
    // Held apart from the member, so a failed creation leaves the previous probe's window in
    // place. Without WS_VISIBLE the window is created unseen.
    WindowHandle created =
        createWindow(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, kClassName, u"",
                     WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect.x, rect.y,
                     static_cast<int32_t>(rect.width), static_cast<int32_t>(rect.height), nullptr, 0);
    if (!created)
        return false;
    // Each probe's window is kept until the next probe or the end of the object.
    destroyWindow();
    window = created;

    const int desktopBits = getDeviceCaps(nullptr, BITSPIXEL);
    PixelFormatDescriptor request;
    request.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    request.pixelType = PFD_TYPE_RGBA;
    const bool deep = desktopBits == 32;
    request.colorBits = deep ? 24 : 16;
    request.alphaBits = deep ? 8 : 0;
    request.depthBits = deep ? 24 : 16;
    request.stencilBits = deep ? 8 : 0;
    request.layerType = PFD_MAIN_PLANE;

    // Windows accepts a pixel format only once per window, so the format has to go on a fresh one.
    if (DeviceContextHandle dc = getDC(window)) {
        const int format = choosePixelFormat(dc, request);
        if (!setPixelFormat(dc, format, &request)) {
            releaseDC(window, dc);
            return false;
        }
        GLContextHandle context = wglCreateContext(dc);
        wglMakeCurrent(dc, context);
        capabilities.query(dc);
        pixelFormat = format;
        // The thread ends up with no current context; a caller that had one must make it current
        // again.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        releaseDC(window, dc);
    }
    return true;
}
