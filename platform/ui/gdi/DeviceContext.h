#pragma once
// Device contexts and bitmaps: memory contexts holding a device-independent
// bitmap (DIB section) of 8, 16, 24 or 32 bits per pixel, window contexts with
// a 32-bit surface of the client size, object selection, block transfers between
// them and the device capabilities the drawing code asks for.
//
// Pixels are stored bottom-up when a DIB is made with a positive height, with
// rows padded to four bytes, 24- and 32-bit pixels as B, G, R (, unused) bytes.
// Every function may be called from any thread; a context is used by one
// thread at a time.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace platform::ui {

using DeviceContextHandle = struct DeviceContextTag*;
// A drawing object: so far only bitmaps.
using GdiObjectHandle = struct GdiObjectTag*;

// GetDeviceCaps indexes.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t DIB_RGB_COLORS = 0;
inline constexpr uint32_t SRCCOPY = 0x00CC0020;

struct BitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;
};

struct BitmapRecord {
    int32_t type = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t widthBytes = 0;
    uint16_t planes = 0;
    uint16_t bitsPixel = 0;
    void* bits = nullptr;
};

struct DibSection {
    BitmapRecord bitmap;
    BitmapInfoHeader header;
    uint32_t bitFields[3] = {};
    void* section = nullptr;
    uint32_t offset = 0;
};

// The pixel memory a context draws into, as the OpenGL binding and the block
// transfer read and write it.
struct Surface {
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t bitsPerPixel = 0;
    // Row 0 of `bits` is the bottom row.
    bool bottomUp = true;
};

// A memory context compatible with `reference` (null: the screen); it holds a
// 1 x 1 monochrome stock bitmap until another is selected. Null when
// `reference` is not a valid context.
DeviceContextHandle createCompatibleDC(DeviceContextHandle reference);
// False for an invalid handle or a window context (those go back through
// releaseDC). The selected bitmap is not deleted.
bool deleteDC(DeviceContextHandle dc);
bool isDeviceContext(DeviceContextHandle dc);

// A DIB section of the header's size and depth (8, 16, 24 or 32 bits, BI_RGB,
// one plane); `bits` receives its zeroed pixel memory. Null (and null bits) for
// a zero or negative width, a zero height, another depth or compression, or an
// image above 1 GiB. `dc` is not used beyond being valid or null.
GdiObjectHandle createDIBSection(DeviceContextHandle dc, const BitmapInfoHeader& header, uint32_t usage,
                                 void** bits);
// Selects a bitmap into a memory context: the previously selected object, or
// null when the context or object is invalid, the context is a window's, or the
// bitmap is selected in another context.
GdiObjectHandle selectObject(DeviceContextHandle dc, GdiObjectHandle object);
// False for an invalid handle, a stock object or a bitmap selected in a context.
bool deleteObject(GdiObjectHandle object);
// Fills a BitmapRecord (size sizeof(BitmapRecord)) or, for a DIB section, a
// DibSection (sizeof(DibSection)); the bytes written, 0 on failure.
int getObject(GdiObjectHandle object, int size, void* out);
// The bitmap selected in a memory context.
GdiObjectHandle getCurrentBitmap(DeviceContextHandle dc);

// Window contexts: a 32-bit surface of the client size, white, owned by the
// context until releaseDC. Null for an invalid window.
DeviceContextHandle getDC(WindowHandle window);
// 1 when the context was the window's and is now released.
int releaseDC(WindowHandle window, DeviceContextHandle dc);
WindowHandle windowFromDC(DeviceContextHandle dc);

// BITSPIXEL (the bitmap's depth for a memory context, the desktop's
// otherwise), PLANES (1), HORZRES and VERTRES (the surface or screen size),
// LOGPIXELSX and LOGPIXELSY (96 dots an inch), HORZSIZE and VERTSIZE (the
// surface or screen size in millimetres at that resolution).
int getDeviceCaps(DeviceContextHandle dc, int index);
// The desktop's colour depth, 32 unless set (tests ask for 16).
void setDesktopBitsPerPixel(int bits);

// The pixels a context draws into: the selected DIB of a memory context, the
// surface of a window context. False when there are none (a stock bitmap).
bool getSurface(DeviceContextHandle dc, Surface& surface);

// Copies a block between contexts (SRCCOPY only), clipped to both surfaces and
// converted between 24 and 32 bits; the source is flushed first when a
// renderer draws into it. False for invalid contexts, surfaces of 8 or 16 bits
// of different depths, or another raster operation.
bool bitBlt(DeviceContextHandle destination, int32_t x, int32_t y, int32_t width, int32_t height,
            DeviceContextHandle source, int32_t sourceX, int32_t sourceY, uint32_t operation);
// Finishes pending drawing of the calling thread's renderer.
bool gdiFlush();

// A renderer that buffers pixels (the OpenGL binding) installs this: it is
// called with a context before its surface is read (null: whatever the calling
// thread draws into), so the pending pixels land first.
using SurfaceFlushHook = void (*)(DeviceContextHandle dc);
void setSurfaceFlushHook(SurfaceFlushHook hook);

// The pixel format number a renderer has set on a memory context (0: none).
// Window contexts keep theirs on the window.
int getContextPixelFormat(DeviceContextHandle dc);
void setContextPixelFormat(DeviceContextHandle dc, int format);

// Counts of calls since the last reset, for tests that show what a paint did.
struct DeviceContextCalls {
    uint64_t bitBlt = 0;
    uint64_t createDIBSection = 0;
};
DeviceContextCalls deviceContextCalls();
void resetDeviceContextCalls();

}  // namespace platform::ui
