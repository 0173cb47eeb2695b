#pragma once
// Probes the machine's OpenGL through a hidden window over a screen region (or
// the desktop): a window pixel format, a rendering context, and the
// capability record filled from it.

#include <cstdint>

#include "platform/ui/core/Types.h"
#include "qor/opengl/OpenGLCapabilities.h"

class OpenGLSetupWindow {
public:
    // The window of the last probe, destroyed with the object.
    platform::ui::WindowHandle window = nullptr;
    // The pixel format chosen by the last successful probe.
    int32_t pixelFormat = 0;
    OpenGLCapabilities capabilities;

    OpenGLSetupWindow() = default;
    virtual ~OpenGLSetupWindow();
    OpenGLSetupWindow(const OpenGLSetupWindow&) = delete;
    OpenGLSetupWindow& operator=(const OpenGLSetupWindow&) = delete;

    bool destroyWindow();
    // Probes over the region (x, y, width, height) or, for null, the desktop.
    // False when the window or its pixel format cannot be made. The record is
    // filled once; a later probe makes a new window and leaves it as it is.
    bool probe(const Viewport* region);
};
