/*
 * Checks the bookkeeping that turns mouse moves and leave messages into a hover state for one
 * window at a time. The tests place the cursor over two separate popups, pass the matching calls
 * to the tracker by hand, and compare its state with the leave messages the window system queues.
 * A move call starts the hover and asks for a leave message; a leave call for the tracked window
 * ends it.
 */
#include "mfcutil/widgets/HoverTracker.h"

#include <gtest/gtest.h>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Paint.h"

using namespace mfcutil::widgets;
namespace ui = platform::ui;

namespace {

class HoverTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::registerClass(u"HoverPanel", &ui::defWindowProcedure);
        // The windows do not overlap: a spans x 10 to 109 and b x 200 to 299, so (20, 20) lies on
        // a and (210, 20) on b.
        a_ = ui::createWindow(0, u"HoverPanel", u"a", ui::WS_POPUP | ui::WS_VISIBLE, 10, 10, 100, 50, nullptr,
                              0);
        b_ = ui::createWindow(0, u"HoverPanel", u"b", ui::WS_POPUP | ui::WS_VISIBLE, 200, 10, 100, 50,
                              nullptr, 0);
        moveTo({20, 20});
    }
    void TearDown() override {
        ui::destroyWindow(a_);
        ui::destroyWindow(b_);
    }
    void moveTo(ui::Point at) {
        ui::mouseMove(at);
        ui::Message message;
        // Only move messages are drained, so a leave message caused by the move stays queued for
        // left().
        while (ui::peekMessage(message, nullptr, ui::WM_MOUSEMOVE, ui::WM_MOUSEMOVE)) {
        }
    }
    // Takes the window's pending leave message, if any.
    bool left(ui::WindowHandle window) {
        ui::Message message;
        return ui::peekMessage(message, window, ui::WM_MOUSELEAVE, ui::WM_MOUSELEAVE);
    }
    ui::WindowHandle a_ = nullptr;
    ui::WindowHandle b_ = nullptr;
};

TEST_F(HoverTrackerTest, EnterAndLeaveOfTheTrackedWindowRepaintIt) {
    HoverTracker tracker(a_, HoverTracker::kRepaint);
    // Clears any pending paint, so that the one seen after the move comes from the tracker.
    ui::validateRect(a_);
    EXPECT_TRUE(tracker.onMouseMove());
    EXPECT_TRUE(tracker.isHovering());
    EXPECT_TRUE(ui::needsPaint(a_));
    EXPECT_EQ(ui::getMouseLeaveWindow(), a_);
    EXPECT_FALSE(tracker.onMouseMove(a_));  // still on it

    ui::validateRect(a_);
    moveTo({210, 20});
    EXPECT_TRUE(left(a_));
    EXPECT_FALSE(left(a_));  // once
    // A leave for a window that is not tracked is refused and the hover continues. Without an
    // argument the call below means the tracked window.
    EXPECT_FALSE(tracker.onMouseLeave(b_));
    EXPECT_TRUE(tracker.isHovering());
    EXPECT_TRUE(tracker.onMouseLeave());
    EXPECT_FALSE(tracker.isHovering());
    EXPECT_TRUE(ui::needsPaint(a_));
    EXPECT_FALSE(tracker.onMouseLeave(a_));  // not hovering any more
}

TEST_F(HoverTrackerTest, AMoveOntoAnotherWindowMovesTheLeaveTracking) {
    HoverTracker tracker(a_);
    moveTo({210, 20});
    EXPECT_TRUE(tracker.onMouseMove(b_));
    EXPECT_EQ(tracker.trackedWindow(), b_);
    // False because the hover was already on, yet the tracked window still changes: the result
    // reports the start of a hover, not a change of window.
    EXPECT_FALSE(tracker.onMouseMove(a_));
    EXPECT_EQ(tracker.trackedWindow(), a_);
    // The cursor is off a already: its leave comes at once, b's request is gone.
    EXPECT_TRUE(left(a_));
    // This point is outside both windows. b gets no leave message, since asking for a's leave
    // replaced its request.
    moveTo({500, 300});
    EXPECT_FALSE(left(b_));
    EXPECT_TRUE(tracker.onMouseLeave(a_));

    // A request needs both a window and a flag; either one missing makes it fail.
    EXPECT_FALSE(ui::trackMouseEvent(ui::kTrackLeave, nullptr));
    EXPECT_FALSE(ui::trackMouseEvent(0, a_));
}

}  // namespace
