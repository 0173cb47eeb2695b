#pragma once
// The child window in which dialogs show OpenGL pictures. It never draws into
// the window itself: OpenGL renders into an off-screen picture of the client
// size, and every paint copies that picture to the screen. The picture is
// rendered again only when the owner marks the widget dirty or the client
// size changes, so a paint caused by an overlapping window is one copy.
//
// An owner shows new content by setting `dirty` and invalidating the window.
// A picture of the window (WM_PRINT, WM_PRINTCLIENT) gets the same copy, so
// it shows what the screen shows.

#include <cstdint>
#include <string_view>

#include "platform/ui/core/Wnd.h"
#include "qor/opengl/OffscreenBitmap.h"

namespace platform::ui {
using GLContextHandle = struct GLContextTag*;
}

class OpenGLWidget : public platform::ui::CWnd {
    DECLARE_DYNAMIC(OpenGLWidget)

public:
    // The window class of the widgets, registered at the first creation.
    static constexpr char16_t WINDOW_CLASS[] = u"QorOpenGLWidget";

    // The rendering context; null before WM_CREATE and after WM_DESTROY.
    platform::ui::GLContextHandle context = nullptr;
    // The pixel format set on the picture's context: -1 before creation, 0 after WM_DESTROY.
    int32_t pixelFormat = -1;
    OffscreenBitmap offscreen;
    bool dirty = true;

    OpenGLWidget() = default;
    ~OpenGLWidget() override;

    // Creates the window; an empty class name means the widgets' own class.
    // The widget always clips its children and siblings.
    bool CreateEx(uint32_t exStyle, std::u16string_view className, std::u16string_view name, uint32_t style,
                  const platform::ui::Rect& rect, platform::ui::CWnd* parent, intptr_t id,
                  void* params = nullptr) override;

    // Draws the picture, called with `context` current on the picture; the
    // viewport and matrices are its own job. The base clears to white.
    virtual void render();

protected:
    int onCreate();
    void onPaint();
    void onPrintClient(platform::ui::DeviceContextHandle dc);
    void onDestroy();
    // Renders again when dirty or resized (a failed render leaves the last
    // picture to show); false without a context or when it cannot be made current.
    bool renderIfNeeded();

    DECLARE_MESSAGE_MAP()
};
