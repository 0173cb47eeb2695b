#pragma once
// OpenGL rendering contexts on device contexts, over Mesa's off-screen
// renderer: pixel formats chosen and set per memory context or window,
// contexts created for a format and made current on a context of that format,
// with the rendered pixels copied into the context's surface (a DIB section of
// 24 or 32 bits, or a window's surface) whenever drawing has to land: on a
// switch of the current pair, a flush, a swap, or a block transfer from it.
//
// The current pair is per thread. Pixels of a surface are undefined after
// binding until the drawing clears them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/gdi/DeviceContext.h"

namespace platform::ui {

using GLContextHandle = struct GLContextTag*;
using WglProc = void (*)();

inline constexpr uint32_t PFD_DOUBLEBUFFER = 0x00000001;
inline constexpr uint32_t PFD_DRAW_TO_WINDOW = 0x00000004;
inline constexpr uint32_t PFD_DRAW_TO_BITMAP = 0x00000008;
inline constexpr uint32_t PFD_SUPPORT_GDI = 0x00000010;
inline constexpr uint32_t PFD_SUPPORT_OPENGL = 0x00000020;
inline constexpr uint8_t PFD_TYPE_RGBA = 0;
inline constexpr uint8_t PFD_MAIN_PLANE = 0;

struct PixelFormatDescriptor {
    uint16_t size = 40;
    uint16_t version = 1;
    uint32_t flags = 0;
    uint8_t pixelType = PFD_TYPE_RGBA;
    uint8_t colorBits = 0;
    uint8_t redBits = 0;
    uint8_t redShift = 0;
    uint8_t greenBits = 0;
    uint8_t greenShift = 0;
    uint8_t blueBits = 0;
    uint8_t blueShift = 0;
    uint8_t alphaBits = 0;
    uint8_t alphaShift = 0;
    uint8_t accumBits = 0;
    uint8_t accumRedBits = 0;
    uint8_t accumGreenBits = 0;
    uint8_t accumBlueBits = 0;
    uint8_t accumAlphaBits = 0;
    uint8_t depthBits = 0;
    uint8_t stencilBits = 0;
    uint8_t auxBuffers = 0;
    uint8_t layerType = PFD_MAIN_PLANE;
    uint8_t reserved = 0;
    uint32_t layerMask = 0;
    uint32_t visibleMask = 0;
    uint32_t damageMask = 0;

    friend bool operator==(const PixelFormatDescriptor&, const PixelFormatDescriptor&) = default;
};
static_assert(sizeof(PixelFormatDescriptor) == 40, "the descriptor keeps its 40-byte layout");

// The formats, numbered from 1: window formats of 32 bits (8 alpha, 24 depth, 8
// stencil) and 16 bits (16 depth); bitmap formats of 24 bits (24 or 16 depth)
// and 32 bits (8 alpha, 24 depth, 8 stencil).
// The best format for the request on this context: one with every drawing
// flag asked for, of the context's kind and (for a memory context) its bitmap's
// depth where one fits, closest in colour and depth bits. 0 when none fits.
int choosePixelFormat(DeviceContextHandle dc, const PixelFormatDescriptor& request);
// Sets the format once: on a window context it belongs to the window. False
// for a bad number, a format of the other kind, a bitmap format of another
// depth than the selected bitmap's, or a different format already set.
bool setPixelFormat(DeviceContextHandle dc, int format, const PixelFormatDescriptor* request);
int getPixelFormat(DeviceContextHandle dc);
// Copies the format's descriptor (when `out` is given and `size` holds it);
// the number of formats, or 0 for a bad number.
int describePixelFormat(DeviceContextHandle dc, int format, uint32_t size, PixelFormatDescriptor* out);

// The thread's last error after wglCreateContext found no renderer to load
// (offscreenRendererFailure() in OffscreenRenderer.h says why).
inline constexpr uint32_t kErrorModNotFound = 126;

// A context for the context's pixel format; null without a format, when the
// renderer cannot be loaded (the first context loads it) or when it refuses.
GLContextHandle wglCreateContext(DeviceContextHandle dc);
// False for an invalid context or one current on another thread; a context
// current on this thread is finished and unbound first.
bool wglDeleteContext(GLContextHandle rc);
// Makes the pair current on this thread, after landing what the previous pair
// drew. (null, null) unbinds. False when the context is invalid or current on
// another thread, the device context has another pixel format or no surface.
bool wglMakeCurrent(DeviceContextHandle dc, GLContextHandle rc);
DeviceContextHandle wglGetCurrentDC();
GLContextHandle wglGetCurrentContext();
// Null with no current context; the binding's own functions for the names it
// advertises ("wglGetExtensionsStringARB", "wglGetExtensionsStringEXT"), null
// for any other "wgl" name, else the renderer's OpenGL entry point.
WglProc wglGetProcAddress(const char* name);
// Lands what was drawn into the context's surface.
bool swapBuffers(DeviceContextHandle dc);

// Signatures of the advertised extension-string functions.
using WglGetExtensionsStringARB = const char* (*)(DeviceContextHandle dc);
using WglGetExtensionsStringEXT = const char* (*)();

// Test seams.
struct WglFaults {
    bool choosePixelFormat = false;  // answers 0
    bool setPixelFormat = false;     // answers false
    bool createContext = false;      // answers null
    bool makeCurrent = false;        // answers false (except for unbinding)
};
void setWglFaults(const WglFaults& faults);
// Advertises another WGL extension text, with these entry points; the
// extension-string functions stay. Reset by resetWglExtensions.
void setWglExtensions(std::string advertised, std::vector<std::pair<std::string, WglProc>> entries);
void resetWglExtensions();
// The last descriptor choosePixelFormat was asked for.
PixelFormatDescriptor lastPixelFormatRequest();

struct WglCalls {
    uint64_t makeCurrent = 0;
    uint64_t createContext = 0;
};
WglCalls wglCalls();
void resetWglCalls();

}  // namespace platform::ui
