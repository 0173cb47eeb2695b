#pragma once
// A small push-button face that another control draws inside itself (an
// arrow, a spin pair, an ellipsis or a cross), with the tracking of a press
// and of the mouse hovering over it. The rectangle and points are in the
// owning window's client coordinates.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace mfcutil::widgets {

class SmallButton {
public:
    // Kinds (the low byte of the bits).
    static constexpr uint16_t kArrowUp = 1;
    static constexpr uint16_t kArrowDown = 2;
    static constexpr uint16_t kSpinPair = 5;
    static constexpr uint16_t kEllipsis = 7;
    static constexpr uint16_t kCross = 8;
    // State bits.
    static constexpr uint16_t kDisabled = 0x100;
    static constexpr uint16_t kSeparator = 0x200;  // a line on the left and top edges
    static constexpr uint16_t kFlat = 0x800;       // else the system's 3D face
    static constexpr uint16_t kPressed = 0x1000;   // (the upper half of a spin pair)
    static constexpr uint16_t kLowerPressed = 0x2000;
    static constexpr uint16_t kHot = 0x4000;
    static constexpr uint16_t kNoFace = 0x8000;  // no face while neither pressed nor hot
    // The id of the hover timer.
    static constexpr uintptr_t kHoverTimer = 54321;

    SmallButton() = default;
    SmallButton(uint16_t bits, const platform::ui::Rect& rect) : bits(bits), rect(rect) {}
    virtual ~SmallButton() = default;

    uint16_t bits = 0;
    platform::ui::Rect rect;

    uint16_t kind() const { return bits & 0xFF; }
    // Draws the face with the given bits (0: its own; a value without a kind
    // takes the button's).
    virtual void draw(platform::ui::DeviceContextHandle dc, uint16_t state = 0);
    // Tracks a press at `point` until the left button comes up or the press is
    // cancelled (Escape, the right button, WM_CANCELMODE, capture lost): the
    // pressed part's bits with the kind when released inside it, else 0.
    // A spin pair with repeat codes sends its window's parent WM_COMMAND every
    // 100 ms while pressed, with the low (upper half) or high (lower half) 16
    // bits of the codes as notification. Nothing happens when another window
    // holds the capture or the button is disabled.
    uint32_t trackPress(platform::ui::WindowHandle window, platform::ui::Point point,
                        uint32_t repeatCodes = 0);
    // A flat button turns hot when the point enters it and back when it leaves.
    void trackHover(platform::ui::WindowHandle window, platform::ui::Point point);

private:
    void redraw(platform::ui::WindowHandle window);
};

}  // namespace mfcutil::widgets
