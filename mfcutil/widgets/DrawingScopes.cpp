#include "mfcutil/widgets/DrawingScopes.h"

#include <cstdlib>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Gdi.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

constexpr uint32_t kNoColour = 0xFFFFFFFF;

// Selects the new object; the first one replaced is what the scope restores.
void swapIn(ui::DeviceContextHandle dc, ui::GdiObjectHandle object, ui::GdiObjectHandle& replaced,
            ui::GdiObjectHandle& held, bool owned) {
    ui::GdiObjectHandle previous = ui::selectObject(dc, object);
    if (replaced == nullptr) {
        replaced = previous;
    }
    if (held != nullptr) {
        ui::deleteObject(held);
    }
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

}  // namespace mfcutil::widgets
