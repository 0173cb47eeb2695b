/*
 * Wraps GDI work so that contexts and handles are left as they were found. The pen and brush
 * scopes both go through swapIn, which remembers the object first found in the context and deletes
 * the scope's previous own object at each colour change; the destructors select the remembered
 * object back. The snapshot releases what it acquires on every path and hands only a completely
 * copied bitmap to its caller.
 */
#include "mfcutil/widgets/DrawingScopes.h"

#include <cstdlib>

#include "base/system/WindowsVersion.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

constexpr uint32_t kNoColour = 0xFFFFFFFF;

// Selects the new object; the first one replaced is what the scope restores.
void swapIn(ui::DeviceContextHandle dc, ui::GdiObjectHandle object, ui::GdiObjectHandle& replaced,
            ui::GdiObjectHandle& held, bool owned) {
    ui::GdiObjectHandle previous = ui::selectObject(dc, object);
    // Only the first call stores the replaced object: after red and then blue, it is still the
    // context's original pen and not the red one.
    if (replaced == nullptr) {
        replaced = previous;
    }
    // The old object is deleted only now, after the new one took its place, since GDI objects must
    // not be deleted while selected into a context.
    if (held != nullptr) {
        ui::deleteObject(held);
    }
    // A stock object is not the scope's to delete, so nothing is held for it.
    held = owned ? object : nullptr;
}

}  // namespace

PenScope::PenScope(ui::DeviceContextHandle dc, uint32_t colour) : dc_(dc) { setColour(colour); }

PenScope::~PenScope() {
    if (replaced_ != nullptr) {
        ui::selectObject(dc_, replaced_);
    }
    if (pen_ != nullptr) {
        ui::deleteObject(pen_);
    }
}

void PenScope::setColour(uint32_t colour) {
    swapIn(dc_, ui::createPen(ui::PS_SOLID, 1, colour), replaced_, pen_, true);
}

BrushScope::BrushScope(ui::DeviceContextHandle dc, uint32_t colour) : dc_(dc) { setColour(colour); }

BrushScope::~BrushScope() {
    if (replaced_ != nullptr) {
        ui::selectObject(dc_, replaced_);
    }
    if (brush_ != nullptr) {
        ui::deleteObject(brush_);
    }
}

void BrushScope::setColour(uint32_t colour) {
    const bool none = colour == kNoColour;
    swapIn(dc_, none ? ui::getStockObject(ui::NULL_BRUSH) : ui::createSolidBrush(colour), replaced_, brush_,
           !none);
}

void drawArrow(ui::DeviceContextHandle dc, int32_t x, int32_t y, int32_t rows, bool pointsDown) {
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t row = pointsDown ? y - i : y + i;
        // lineTo leaves out its end pixel, hence the + 1: for i = 2 the line runs from x - 2 to x
        // + 3 and paints the five pixels x - 2 to x + 2.
        ui::moveTo(dc, x - i, row);
        ui::lineTo(dc, x + i + 1, row);
    }
}

int32_t getBitmapWidth(ui::GdiObjectHandle bitmap) {
    ui::BitmapRecord record;
    return ui::getObject(bitmap, sizeof(record), &record) != 0 ? record.width : 0;
}

int32_t getBitmapHeight(ui::GdiObjectHandle bitmap) {
    ui::BitmapRecord record;
    return ui::getObject(bitmap, sizeof(record), &record) != 0 ? std::abs(record.height) : 0;
}

ui::GdiObjectHandle takeScreenSnapshot(const ui::Rect& rectangle) {
    if (rectangle.width() <= 0 || rectangle.height() <= 0) {
        return nullptr;
    }
    const ui::WindowHandle desktop = ui::getDesktopWindow();
    ui::DeviceContextHandle screen = ui::getDC(desktop);
    ui::DeviceContextHandle memory = screen == nullptr ? nullptr : ui::createCompatibleDC(screen);
    // The bitmap is made compatible with the screen, not with the memory context: a fresh memory
    // context holds a monochrome bitmap, and the copy would lose its colours.
    ui::GdiObjectHandle bitmap =
        memory == nullptr ? nullptr
                          : ui::createCompatibleBitmap(screen, rectangle.width(), rectangle.height());
    bool copied = false;
    if (bitmap != nullptr) {
        ui::GdiObjectHandle old = ui::selectObject(memory, bitmap);
        copied = ui::bitBlt(memory, 0, 0, rectangle.width(), rectangle.height(), screen, rectangle.left,
                            rectangle.top, ui::SRCCOPY);
        // Deselecting the bitmap before the context is deleted leaves it free for the caller to
        // select or delete.
        ui::selectObject(memory, old);
    }
    if (memory != nullptr) {
        ui::deleteDC(memory);
    }
    if (screen != nullptr) {
        ui::releaseDC(desktop, screen);
    }
    if (!copied && bitmap != nullptr) {
        ui::deleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

bool isInDockedControlBar(ui::WindowHandle) { return false; }

int32_t menuLookWindowsVersionOf(const WindowsVersionRecord& record) {
    const uint32_t major = record.majorVersion;
    const uint32_t minor = record.minorVersion;
    switch (record.platformId) {
        case 0:
            return 1;
        case 1:
            if (major == 4 && minor == 10) {
                return 3;
            }
            return major == 4 && minor == 90 ? 4 : 2;
        // Any platform other than 0 and 1 is treated as NT. Version 5.2 fails the minor <= 1 test
        // and 6.1 fails both tests, so each gives 5.
        default:
            if (major == 4) {
                return 6;
            }
            if (major == 5 && minor <= 1) {
                return minor == 0 ? 7 : 8;
            }
            return 5;
    }
}

int32_t getMenuLookWindowsVersion() {
    // Computed once: the menu look asks on every paint.
    static const int32_t code = menuLookWindowsVersionOf(getWindowsVersionRecord());
    return code;
}

}  // namespace mfcutil::widgets
