#pragma once
// The value types of the window system: handles, message parameters, points,
// rectangles and the procedure signatures windows, timers and hooks use.

#include <cstdint>
#include <string_view>

namespace platform::ui {

// A window: an opaque value, null for none. A destroyed window's handle is
// never valid again.
using WindowHandle = struct WindowTag*;
using HookHandle = struct HookTag*;
using MonitorHandle = struct MonitorTag*;
// A device context: where drawing goes.
using DeviceContextHandle = struct DeviceContextTag*;
// A list of equally sized images (ImageList.h).
using ImageListHandle = struct ImageListTag*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

using WindowProcedure = LResult (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Called for WM_TIMER of a timer made with a procedure: (window, WM_TIMER, id, tick count).
using TimerProcedure = void (*)(WindowHandle window, uint32_t message, uintptr_t id, uint32_t time);
using HookProcedure = LResult (*)(int code, WParam wParam, LParam lParam);

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// One queued message as the queue hands it out.
struct Message {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;
    Point point;
};

// What window creation hands WM_NCCREATE and WM_CREATE in lParam.
struct CreateParameters {
    void* createParams = nullptr;
    intptr_t menuOrId = 0;
    WindowHandle parent = nullptr;
    int32_t cy = 0;
    int32_t cx = 0;
    int32_t y = 0;
    int32_t x = 0;
    uint32_t style = 0;
    std::u16string_view name;
    std::u16string_view className;
    uint32_t exStyle = 0;
};

// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED carry one in lParam.
struct WindowPosition {
    WindowHandle window = nullptr;
    WindowHandle insertAfter = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    uint32_t flags = 0;
};

// WM_GETMINMAXINFO carries one in lParam, filled with the system's limits for
// the window to change: the maximised size and position, and the smallest and
// largest size that sizing (by the user or by setWindowPos) may give it.
struct MinMaxInfo {
    Point reserved;
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

// WM_NCCALCSIZE with wParam true: the proposed window rectangle in rects[0],
// answered with the client rectangle there.
struct NcCalcSizeParameters {
    Rect rects[3];
    WindowPosition* position = nullptr;
};

// WM_STYLECHANGING / WM_STYLECHANGED.
struct StyleChange {
    uint32_t oldStyle = 0;
    uint32_t newStyle = 0;
};

// WH_CALLWNDPROC hooks receive one in lParam.
struct CallWindowProcedureRecord {
    LParam lParam = 0;
    WParam wParam = 0;
    uint32_t message = 0;
    WindowHandle window = nullptr;
};

// HCBT_CREATEWND: the creation parameters and where the window goes in z-order.
struct CbtCreateWindow {
    CreateParameters* parameters = nullptr;
    WindowHandle insertAfter = nullptr;
};

// HCBT_ACTIVATE.
struct CbtActivate {
    bool mouse = false;
    WindowHandle active = nullptr;
};

// What every WM_NOTIFY carries first in lParam.
struct NotifyHeader {
    WindowHandle windowFrom = nullptr;
    uintptr_t idFrom = 0;
    uint32_t code = 0;
};

// Show state and normal position of a window; the rectangle of a top-level
// window is in work-area coordinates.
struct WindowPlacement {
    uint32_t flags = 0;
    uint32_t showCommand = 0;
    Point minPosition;
    Point maxPosition;
    Rect normalPosition;
};

inline constexpr uint16_t loWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline constexpr uint16_t hiWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline constexpr WParam makeWParam(uint16_t low, uint16_t high) {
    return static_cast<WParam>(low) | (static_cast<WParam>(high) << 16);
}
inline constexpr LParam makeLParam(uint16_t low, uint16_t high) {
    return static_cast<LParam>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
// Signed coordinates packed into an lParam (16 bits each).
inline constexpr LParam pointToLParam(Point p) {
    return makeLParam(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
}
inline constexpr Point lParamToPoint(LParam l) {
    return {static_cast<int16_t>(loWord(static_cast<uintptr_t>(l))),
            static_cast<int16_t>(hiWord(static_cast<uintptr_t>(l)))};
}

// Pseudo windows of the z-order and message calls.
inline WindowHandle const kTop = nullptr;
inline WindowHandle const kBottom = reinterpret_cast<WindowHandle>(uintptr_t{1});
inline WindowHandle const kTopMost = reinterpret_cast<WindowHandle>(~uintptr_t{0});
inline WindowHandle const kNoTopMost = reinterpret_cast<WindowHandle>(~uintptr_t{1});
// A message filter that takes only the thread's messages that name no window.
inline WindowHandle const kThreadMessages = reinterpret_cast<WindowHandle>(~uintptr_t{0});

}  // namespace platform::ui
