/*
 * Turns mouse move and leave messages into one start and one end of hovering. A leave request to
 * the window system serves once, so each start asks again, and onMouseLeave must be given the
 * leave message for hovering to end.
 */
#include "mfcutil/widgets/HoverTracker.h"

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/gdi/Paint.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

bool HoverTracker::onMouseMove(ui::WindowHandle window) {
    if (window == nullptr) {
        window = window_;
    }
    if (hovering_) {
        if (window != tracked_) {
            // The old window's request is withdrawn first, so that its leave does not arrive as
            // the end of hovering.
            ui::trackMouseEvent(ui::kTrackLeave | ui::kTrackCancel, tracked_);
            ui::trackMouseEvent(ui::kTrackLeave, window);
            tracked_ = window;
        }
        return false;
    }
    hovering_ = true;
    tracked_ = window;
    carryOutOptions();
    ui::trackMouseEvent(ui::kTrackLeave, window);
    return true;
}

bool HoverTracker::onMouseLeave(ui::WindowHandle window) {
    if (window == nullptr) {
        window = window_;
    }
    // Ignores a late leave from a window that is no longer tracked.
    if (!hovering_ || window != tracked_) {
        return false;
    }
    hovering_ = false;
    carryOutOptions();
    return true;
}

void HoverTracker::carryOutOptions() const {
    if (window_ == nullptr) {
        return;
    }
    if ((options_ & kRepaint) != 0) {
        ui::invalidateRect(window_, nullptr, true);
    }
    if ((options_ & kRecomputeFrame) != 0) {
        // Moves and resizes nothing; the flag makes the window work out its frame again.
        ui::setWindowPos(
            window_, nullptr, 0, 0, 0, 0,
            ui::SWP_FRAMECHANGED | ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    }
}

}  // namespace mfcutil::widgets
