#pragma once
// What the machine's OpenGL offers: the renderer's identification, its
// extension lists, and whether the WGL extensions for extended pixel formats,
// pixel buffers and multisampling are there, with their entry points.

#include <string>

#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gl/Wgl.h"
#include "qor/opengl/Viewport.h"

struct OpenGLCapabilities {
    // Set by the first complete query; later queries do nothing.
    bool probed = false;
    // The screen rectangle of the queried context's window; zero without one.
    Viewport region;
    std::string extensions;
    std::string renderer;
    std::string vendor;
    std::string version;
    std::string wglExtensionsEXT;
    std::string wglExtensionsARB;
    bool rescaleNormal = false;
    bool pixelFormatARB = false;
    bool pbuffer = false;
    bool multisample = false;
    // Each null until looked up; then the entry point, or a function that
    // throws NotSupportedException when the renderer has none.
    platform::ui::WglProc wglGetPixelFormatAttribivARB = nullptr;
    platform::ui::WglProc wglGetPixelFormatAttribfvARB = nullptr;
    platform::ui::WglProc wglChoosePixelFormatARB = nullptr;
    platform::ui::WglProc wglCreatePbufferARB = nullptr;
    platform::ui::WglProc wglGetPbufferDCARB = nullptr;
    platform::ui::WglProc wglReleasePbufferDCARB = nullptr;
    platform::ui::WglProc wglDestroyPbufferARB = nullptr;
    platform::ui::WglProc wglQueryPbufferARB = nullptr;

    // Fills the record from the context current on the calling thread.
    void query(platform::ui::DeviceContextHandle dc);
    // Whether one word of the WGL EXT extension text is `name`.
    bool hasExtension(const std::string& name) const;
    // The same query on an 8 x 8 bitmap context of the screen's depth.
    void probeOffscreen(platform::ui::DeviceContextHandle screen);
};
