/*
 * Checks the tracking tooltip by the messages it is really sent. A window hook watches the tip's
 * window and copies its activate and position messages into a shared list, which the tests then
 * count or read for the last position. One owner window and one tip serve the whole suite, while
 * the list and the hook are renewed for each test. The tip's own state therefore carries over from
 * one test to the next.
 */
#include "mfcutil/widgets/TrackingToolTip.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Hooks.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"

using namespace mfcutil::widgets;
namespace ui = platform::ui;

namespace {

// Global because the hook procedure is a plain function with no object to reach. The fixture
// empties the list before each test.
std::vector<ui::CallWindowProcedureRecord> sent;
ui::HookHandle hook = nullptr;

ui::LResult recordTrackingMessages(int code, ui::WParam wParam, ui::LParam lParam) {
    const auto* record = reinterpret_cast<const ui::CallWindowProcedureRecord*>(lParam);
    // Other windows' messages and the tip's other messages are dropped, so the size of the list is
    // exactly the number of activations and moves.
    if (record->window == TrackingToolTip::window() &&
        (record->message == ui::TTM_TRACKACTIVATE || record->message == ui::TTM_TRACKPOSITION)) {
        sent.push_back(*record);
    }
    return ui::callNextHook(hook, code, wParam, lParam);
}

class TrackingToolTipTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ui::registerClass(u"ToolTipOwner", &ui::defWindowProcedure);
        owner_ = ui::createWindow(0, u"ToolTipOwner", u"host", ui::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                  nullptr, 0);
        ASSERT_TRUE(TrackingToolTip::create(owner_, nullptr));
        // The expected corners below are worked out from this size of 100 by 40.
        ui::setWindowPos(TrackingToolTip::window(), nullptr, 0, 0, 100, 40,
                         ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    }
    // The tip lives as long as the process; the test program ends it itself.
    static void TearDownTestSuite() {
        ui::destroyWindow(TrackingToolTip::window());
        ui::destroyWindow(owner_);
    }
    void SetUp() override {
        sent.clear();
        hook = ui::setWindowsHook(ui::WH_CALLWNDPROC, &recordTrackingMessages);
    }
    void TearDown() override { ui::unhookWindowsHook(hook); }
    static ui::Point lastPosition() {
        // Needs a recorded message, and the last one must be a position message. The casts to
        // int16_t keep the sign, so a low word of 0xFFF6 reads as -10.
        const ui::LParam p = sent.back().lParam;
        return {static_cast<int16_t>(ui::loWord(p)), static_cast<int16_t>(ui::hiWord(p))};
    }
    static inline ui::WindowHandle owner_ = nullptr;
};

TEST_F(TrackingToolTipTest, SendsOnlyChanges) {
    TrackingToolTip::show(true);
    TrackingToolTip::show(true);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(TrackingToolTip::moveTo({40, 50}));
    // A repeated move still answers true but sends nothing, so the count stays at 2.
    EXPECT_TRUE(TrackingToolTip::moveTo({40, 50}));
    EXPECT_TRUE(TrackingToolTip::isAt({40, 50}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(lastPosition(), (ui::Point{40, 50}));
    TrackingToolTip::show(false);
    EXPECT_EQ(sent.size(), 3u);

    TrackingToolTip::setText(u"Depth");
    EXPECT_TRUE(TrackingToolTip::hasText(u"Depth"));
    EXPECT_FALSE(TrackingToolTip::hasText(u"Dept"));
    TrackingToolTip::setText(std::u16string(2000, u'x'));
    EXPECT_TRUE(TrackingToolTip::hasText(std::u16string(1023, u'x')));
    EXPECT_EQ(std::u16string(toolTipTextBuffer(std::u16string(2000, u'y'))), std::u16string(1023, u'y'));
}

TEST_F(TrackingToolTipTest, PlacesTheTipWhereItFitsOnTheDesktop) {
    ui::Rect d;
    ui::getWindowRect(ui::getDesktopWindow(), d);
    struct Case {
        ui::Point point;
        ui::Point corner;
    };
    // With an offset of 15, the left-hand cases give right - 50 - 15 - 100 = right - 165. Moving
    // up gives bottom - 50 - 15 = bottom - 65. In the last case even bottom - 20 plus the height
    // of 40 passes the edge, so the first choice stands.
    const Case cases[] = {
        {{d.left + 100, d.top + 100}, {d.left + 115, d.top + 115}},       // right of and below
        {{d.left + 100, d.bottom - 50}, {d.left + 115, d.bottom - 65}},   // right of, moved up
        {{d.right - 50, d.top + 100}, {d.right - 165, d.top + 115}},      // left of
        {{d.right - 50, d.bottom - 50}, {d.right - 165, d.bottom - 65}},  // left of and up
        {{d.left + 10, d.bottom - 5}, {d.left + 25, d.bottom + 10}},      // nowhere: the first
    };
    for (const Case& c : cases) {
        sent.clear();
        ASSERT_TRUE(TrackingToolTip::placeNear(c.point, 15));
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(lastPosition(), c.corner) << c.point.x << ", " << c.point.y;
    }
}

}  // namespace
