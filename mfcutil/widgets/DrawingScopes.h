#pragma once
// Drawing conveniences: scope objects that select a pen or brush of a colour
// into a context and put the one they replaced back, filled arrows, and the
// size of a bitmap.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace platform::ui {
using GdiObjectHandle = struct GdiObjectTag*;
}

struct WindowsVersionRecord;

namespace mfcutil::widgets {

// A solid pen of width 1 while the scope lasts.
class PenScope {
public:
    PenScope(platform::ui::DeviceContextHandle dc, uint32_t colour);
    ~PenScope();
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;
    void setColour(uint32_t colour);

private:
    platform::ui::DeviceContextHandle dc_;
    platform::ui::GdiObjectHandle replaced_ = nullptr;
    platform::ui::GdiObjectHandle pen_ = nullptr;
};

// A solid brush while the scope lasts; CLR_NONE (0xFFFFFFFF) is the null brush.
class BrushScope {
public:
    BrushScope(platform::ui::DeviceContextHandle dc, uint32_t colour);
    ~BrushScope();
    BrushScope(const BrushScope&) = delete;
    BrushScope& operator=(const BrushScope&) = delete;
    void setColour(uint32_t colour);

private:
    platform::ui::DeviceContextHandle dc_;
    platform::ui::GdiObjectHandle replaced_ = nullptr;
    platform::ui::GdiObjectHandle brush_ = nullptr;
};

// A filled triangle of `rows` lines 1, 3, 5, ... pixels wide in the current
// pen, the 1-pixel line at (x, y) and the following ones below it (pointing
// up) or above it (pointing down).
void drawArrow(platform::ui::DeviceContextHandle dc, int32_t x, int32_t y, int32_t rows, bool pointsDown);

int32_t getBitmapWidth(platform::ui::GdiObjectHandle bitmap);
int32_t getBitmapHeight(platform::ui::GdiObjectHandle bitmap);

// A new bitmap with the screen's pixels of the rectangle, copied from the
// desktop window's context; null for an empty rectangle or when it cannot be
// made (always, while the headless desktop gives no context). The caller
// deletes it.
platform::ui::GdiObjectHandle takeScreenSnapshot(const platform::ui::Rect& rectangle);
// This window system has no docking control bars: always false.
bool isInDockedControlBar(platform::ui::WindowHandle window);
// The menu look's system code of a version record: 1 Win32s, 2 the 9x family,
// 3 its 4.10, 4 its 4.90; NT: 6 version 4, 7 5.0, 8 5.1, 5 any other.
int32_t menuLookWindowsVersionOf(const WindowsVersionRecord& record);
// The code of the system's record, computed once.
int32_t getMenuLookWindowsVersion();

}  // namespace mfcutil::widgets
