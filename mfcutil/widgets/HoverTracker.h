#pragma once
// Tells a control when the mouse comes onto a window and when it leaves it,
// so that hot faces can be drawn: the first move starts hovering and asks the
// window system for the leave message, the leave of the tracked window ends it.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace mfcutil::widgets {

class HoverTracker {
public:
    // Options carried out on the own window on enter and leave.
    static constexpr uint32_t kRepaint = 1;
    static constexpr uint32_t kRecomputeFrame = 2;

    explicit HoverTracker(platform::ui::WindowHandle window = nullptr, uint32_t options = 0)
        : window_(window), options_(options) {}

    // True when hovering starts; a move onto another window while hovering
    // moves the leave tracking there and answers false. Null: the own window.
    bool onMouseMove(platform::ui::WindowHandle window = nullptr);
    // True when the tracked window's leave ends hovering.
    bool onMouseLeave(platform::ui::WindowHandle window = nullptr);

    bool isHovering() const { return hovering_; }
    platform::ui::WindowHandle trackedWindow() const { return tracked_; }
    void setWindow(platform::ui::WindowHandle window) { window_ = window; }
    void setOptions(uint32_t options) { options_ = options; }

private:
    void carryOutOptions() const;

    platform::ui::WindowHandle window_ = nullptr;
    platform::ui::WindowHandle tracked_ = nullptr;
    bool hovering_ = false;
    uint32_t options_ = 0;
};

}  // namespace mfcutil::widgets
