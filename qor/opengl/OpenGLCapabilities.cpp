/*
 * Asks the OpenGL context current on the calling thread what it supports and keeps the answers in
 * the record. query reads the identification and extension texts first, then looks up entry points
 * for the extensions it finds named. A context must be current beforehand, because one finished
 * query turns later ones into no-ops. probeOffscreen supplies such a context itself: it sets one
 * up on a small bitmap, runs query and takes everything down again.
 */
#include "qor/opengl/OpenGLCapabilities.h"

#include <GL/gl.h>

#include "base/Exception.h"
#include "platform/ui/core/WindowGeometry.h"
#include "qor/opengl/OpenGLState.h"

using namespace platform::ui;

namespace {

// Stands for an entry point the renderer does not export.
void notSupported() { throw NotSupportedException(); }

// Never returns null: a missing entry point becomes notSupported, so a call through it throws
// instead of jumping to address zero.
WglProc lookUp(const char* name) {
    WglProc proc = wglGetProcAddress(name);
    return proc ? proc : &notSupported;
}

std::string text(GLenum name) {
    // glGetString gives null without a current context or on an error, and a std::string must not
    // be built from null.
    const GLubyte* value = glGetString(name);
    return value ? reinterpret_cast<const char*>(value) : std::string();
}

}  // namespace

void OpenGLCapabilities::query(DeviceContextHandle dc) {
    if (probed)
        return;
    region = Viewport{};
    Rect rect;
    if (WindowHandle window = windowFromDC(dc); window && getWindowRect(window, rect))
        region = Viewport{rect.left, rect.top, static_cast<uint32_t>(rect.width()),
                          static_cast<uint32_t>(rect.height())};
    if (wglGetCurrentContext()) {
        extensions = text(GL_EXTENSIONS);
        renderer = text(GL_RENDERER);
        vendor = text(GL_VENDOR);
        version = text(GL_VERSION);
    }
    WglProc arb = wglGetProcAddress("wglGetExtensionsStringARB");
    WglProc ext = wglGetProcAddress("wglGetExtensionsStringEXT");
    if (arb && dc) {
        const char* value = reinterpret_cast<WglGetExtensionsStringARB>(arb)(dc);
        wglExtensionsARB = value ? value : "";
    }
    // hasExtension searches the text stored here, so this must come before the first test below.
    if (ext) {
        const char* value = reinterpret_cast<WglGetExtensionsStringEXT>(ext)();
        wglExtensionsEXT = value ? value : "";
    }
    rescaleNormal = hasExtension("GL_EXT_rescale_normal");
    if (hasExtension("WGL_ARB_pixel_format")) {
        wglGetPixelFormatAttribivARB = lookUp("wglGetPixelFormatAttribivARB");
        wglGetPixelFormatAttribfvARB = lookUp("wglGetPixelFormatAttribfvARB");
        wglChoosePixelFormatARB = lookUp("wglChoosePixelFormatARB");
        pixelFormatARB =
            wglGetPixelFormatAttribivARB && wglGetPixelFormatAttribfvARB && wglChoosePixelFormatARB;
    }
    if (pixelFormatARB && hasExtension("WGL_ARB_pbuffer")) {
        wglCreatePbufferARB = lookUp("wglCreatePbufferARB");
        wglGetPbufferDCARB = lookUp("wglGetPbufferDCARB");
        wglReleasePbufferDCARB = lookUp("wglReleasePbufferDCARB");
        wglDestroyPbufferARB = lookUp("wglDestroyPbufferARB");
        wglQueryPbufferARB = lookUp("wglQueryPbufferARB");
        pbuffer = wglCreatePbufferARB && wglGetPbufferDCARB && wglReleasePbufferDCARB &&
                  wglDestroyPbufferARB && wglQueryPbufferARB;
    }
    if (pixelFormatARB)
        multisample = hasExtension("GL_ARB_multisample");
    probed = true;
}

// Compares whole words, because one name can begin another: WGL_ARB_pixel_format is also the start
// of WGL_ARB_pixel_format_float.
bool OpenGLCapabilities::hasExtension(const std::string& name) const {
    for (const std::string& word : OpenGL::splitWords(wglExtensionsEXT))
        if (word == name)
            return true;
    return false;
}

void OpenGLCapabilities::probeOffscreen(DeviceContextHandle screen) {
    const int bits = getDeviceCaps(screen, BITSPIXEL);
    BitmapInfoHeader header;
    header.width = 8;
    header.height = 8;
    header.bitCount = static_cast<uint16_t>(bits);
    DeviceContextHandle memory = createCompatibleDC(screen);
    if (!memory)
        return;
    GdiObjectHandle section = createDIBSection(memory, header, DIB_RGB_COLORS, nullptr);
    if (!section) {
        deleteDC(memory);
        return;
    }
    GdiObjectHandle previous = selectObject(memory, section);
    PixelFormatDescriptor request;
    request.flags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    // A 32-bit screen asks for 24 colour and 24 depth bits, a 24-bit one for 24 and 16, any other
    // for 16 and 16.
    request.colorBits = bits == 24 || bits == 32 ? 24 : 16;
    request.depthBits = bits == 32 ? 24 : 16;
    const int format = choosePixelFormat(memory, request);
    // WGL creates a context only on a device context whose pixel format is already set.
    if (format && setPixelFormat(memory, format, &request)) {
        if (GLContextHandle context = wglCreateContext(memory)) {
            if (wglMakeCurrent(memory, context))
                query(memory);
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
    }
    // GDI does not delete a bitmap while it is selected, so the previous one goes back first.
    selectObject(memory, previous);
    deleteObject(section);
    deleteDC(memory);
}
