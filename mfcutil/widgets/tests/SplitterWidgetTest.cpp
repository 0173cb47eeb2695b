// Splitters holding dialogs: hiding a column of panes and showing it again,
// the focus leaving a hidden column, bars dragged with the mouse, and
// commands and notifications of the panes reaching the splitter's parent.

#include <gtest/gtest.h>

#include <vector>

#include "base/Exception.h"
#include "mfcutil/widgets/SplitterWidget.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"

namespace {

namespace ui = platform::ui;
using mfcutil::widgets::DialogSplitterWidget;

// Shared by the tests; SetUp registers it once and later tests find it there.
constexpr char16_t kHolderClass[] = u"QorSplitterHolder";

// The dialog that holds the splitter: keeps the commands and notifications it gets.
class Holder : public ui::CWnd {
public:
    // The low word of wParam, which is the id of the control or command.
    std::vector<uint16_t> commands;
    std::vector<uint32_t> notifications;

protected:
    // Answering true marks the command as handled.
    bool OnCommand(ui::WParam wParam, ui::LParam) override {
        commands.push_back(ui::loWord(wParam));
        return true;
    }
    // The value written through `result` is what the sender of WM_NOTIFY gets back, so 42 shows
    // that the answer travels the whole way.
    bool OnNotify(ui::WParam, ui::LParam lParam, ui::LResult* result) override {
        // Notification structures begin with this header, so the cast holds for any of them.
        notifications.push_back(reinterpret_cast<const ui::NotifyHeader*>(lParam)->code);
        *result = 42;
        return true;
    }
};

class SplitterWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ui::isClassRegistered(kHolderClass)) {
            ui::registerClass(kHolderClass, ui::defWindowProcedure);
        }
        ASSERT_TRUE(holder_.CreateEx(0, kHolderClass, u"holder", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE,
                                     {0, 0, 600, 300}, nullptr, 0));
    }
    // Destroying the holder takes the splitter and its panes with it, since they are its children.
    void TearDown() override { holder_.DestroyWindow(); }
    // One row of `count` pane dialogs (edits stand in: they take the focus), widths 100, 150, rest.
    void make(int32_t count, int32_t missing = -1) {
        ASSERT_TRUE(splitter_.CreateStatic(&holder_, 1, count));
        for (int32_t c = 0; c < count; ++c) {
            // A missing pane still gets a null entry, so an index into `panes_` stays the same as
            // the original column. The child id from IdFromRowCol ties a window to its cell.
            panes_.push_back(c == missing
                                 ? nullptr
                                 : ui::createWindow(0, u"Edit", u"", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 10,
                                                    10, splitter_.m_hWnd, splitter_.IdFromRowCol(0, c)));
        }
        // Ideal width first, then the minimum. The last column takes what is left over, whatever
        // ideal width it has.
        splitter_.SetColumnInfo(0, 100, 10);
        if (count > 1) {
            splitter_.SetColumnInfo(1, 150, 10);
        }
        // The widths take effect with this layout.
        splitter_.RecalcLayout();
    }
    // In the splitter's client coordinates.
    ui::Rect placeOf(ui::WindowHandle pane) const {
        ui::Rect rect;
        // Screen coordinates, hence the mapping from the null window below.
        ui::getWindowRect(pane, rect);
        ui::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        ui::mapWindowPoints(nullptr, splitter_.m_hWnd, corners, 2);
        return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    ui::WindowHandle paneAt(int32_t column) const {
        ui::CWnd* pane = splitter_.GetPane(0, column);
        return pane != nullptr ? pane->m_hWnd : nullptr;
    }

    Holder holder_;
    DialogSplitterWidget splitter_;
    // In order of creation; hiding a column does not change it.
    std::vector<ui::WindowHandle> panes_;
};

TEST_F(SplitterWidgetTest, AHiddenColumnComesBackInPlaceWithItsWidth) {
    make(3);
    // Column 0 takes 100 pixels and the bar 6, so column 1 starts at 106 and ends at 256. Another
    // bar puts column 2 at 262.
    EXPECT_EQ(placeOf(panes_[1]).left, 106);
    EXPECT_EQ(placeOf(panes_[1]).right, 256);
    splitter_.hideColumn(1);
    EXPECT_EQ(splitter_.GetColumnCount(), 2);
    EXPECT_EQ(paneAt(0), panes_[0]);
    // The columns after the hidden one move up by one number.
    EXPECT_EQ(paneAt(1), panes_[2]);
    EXPECT_FALSE(ui::isWindowVisible(panes_[1]));
    EXPECT_EQ(placeOf(panes_[2]).left, 106);
    // The third pane is column 1 by now, yet it must not be hidden in place of the one already
    // gone.
    splitter_.hideColumn(1);  // already hidden: nothing
    EXPECT_EQ(splitter_.GetColumnCount(), 2);
    splitter_.showColumn();
    EXPECT_EQ(splitter_.GetColumnCount(), 3);
    EXPECT_EQ(splitter_.hiddenColumn(), -1);
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ((std::vector<ui::WindowHandle>{paneAt(0), paneAt(1), paneAt(2)}), panes_);
    EXPECT_TRUE(ui::isWindowVisible(panes_[1]));
    EXPECT_EQ(splitter_.columnInfo(1).idealSize, 150);
    EXPECT_EQ(placeOf(panes_[1]).left, 106);
    EXPECT_EQ(placeOf(panes_[1]).right, 256);
    EXPECT_EQ(placeOf(panes_[2]).left, 262);
    splitter_.showColumn();  // none hidden: nothing
    EXPECT_EQ(splitter_.GetColumnCount(), 3);
    // Hiding another column first brings back the one hidden before.
    splitter_.hideColumn(0);
    // Column 0 is shown again before column 2 is looked up, so the number counts among all three
    // columns and the third pane goes.
    splitter_.hideColumn(2);
    EXPECT_EQ(splitter_.GetColumnCount(), 2);
    EXPECT_EQ(paneAt(0), panes_[0]);
    EXPECT_EQ(paneAt(1), panes_[1]);
    EXPECT_FALSE(ui::isWindowVisible(panes_[2]));
}

TEST_F(SplitterWidgetTest, HidingTheFocusedColumnMovesTheFocusOn) {
    make(3);
    // Hiding the focused column passes the focus to the pane that takes its place, or to the first
    // one when the last is hidden. Hiding some other column leaves the focus alone.
    struct Case {
        int32_t focused;
        int32_t hidden;
        int32_t focusAfter;
    };
    for (const Case& c : {Case{1, 1, 2}, Case{2, 2, 0}, Case{0, 1, 0}}) {
        ui::setFocus(panes_[static_cast<size_t>(c.focused)]);
        int32_t row = -1;
        int32_t column = -1;
        // The active pane is found from the keyboard focus, and its column is reported through the
        // pointer.
        EXPECT_EQ(splitter_.GetActivePane(&row, &column)->m_hWnd, panes_[static_cast<size_t>(c.focused)]);
        EXPECT_EQ(column, c.focused);
        splitter_.hideColumn(c.hidden);
        EXPECT_EQ(ui::getFocus(), panes_[static_cast<size_t>(c.focusAfter)]) << c.focused << " " << c.hidden;
        // All three columns must be back before the next case uses their numbers.
        splitter_.showColumn();
    }
    ui::setFocus(holder_.m_hWnd);
    // The focus is outside the splitter, so no pane is active.
    EXPECT_EQ(splitter_.GetActivePane(), nullptr);
}

TEST_F(SplitterWidgetTest, AMissingPaneThrows) {
    // Column 1 exists in the layout but has no window.
    make(2, 1);
    EXPECT_THROW(splitter_.hideColumn(1), NullPointerException);
}

TEST_F(SplitterWidgetTest, ABarDraggedBetweenDialogsResizesTheColumnsWithoutAFrame) {
    make(2);
    // The bar covers x 100 to 106, between the two panes.
    const ui::Point bar{103, 50};
    EXPECT_EQ(splitter_.HitTest(bar), DialogSplitterWidget::kHSplitterBar1);
    EXPECT_EQ(splitter_.HitTest({50, 50}), DialogSplitterWidget::kNoHit);
    splitter_.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::pointToLParam(bar));
    EXPECT_TRUE(splitter_.IsTracking());
    // The capture keeps the drag going while the pointer is over a pane.
    EXPECT_EQ(ui::getCapture(), splitter_.m_hWnd);
    splitter_.SendMessage(ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::pointToLParam({180, 50}));
    // The release decides, not the last move at 180. The column ends at the pointer itself, 200,
    // and not at 100 plus the 97 pixels travelled.
    splitter_.SendMessage(ui::WM_LBUTTONUP, 0, ui::pointToLParam({200, 50}));
    EXPECT_FALSE(splitter_.IsTracking());
    EXPECT_EQ(ui::getCapture(), nullptr);
    EXPECT_EQ(placeOf(panes_[0]).right, 200);
    EXPECT_EQ(placeOf(panes_[1]).left, 206);
    // Escape ends a drag where it began.
    splitter_.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::pointToLParam({203, 50}));
    // No release follows; Escape alone has to end the tracking and leave the width at 200.
    splitter_.SendMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
    EXPECT_FALSE(splitter_.IsTracking());
    EXPECT_EQ(placeOf(panes_[0]).right, 200);
}

TEST_F(SplitterWidgetTest, UnhandledCommandsAndNotificationsOfThePanesReachTheHolder) {
    make(2);
    // Sent to the splitter as if a control in a pane had been clicked; it has no handler for 1234,
    // so the command goes on to the holder.
    splitter_.SendMessage(ui::WM_COMMAND, ui::makeWParam(1234, ui::BN_CLICKED), 0);
    EXPECT_EQ(holder_.commands, std::vector<uint16_t>{1234});
    ui::NotifyHeader header;
    header.windowFrom = panes_[0];
    header.idFrom = 5;
    header.code = ui::NM_CLICK;
    // The return value is the one the holder wrote, passed back through the splitter.
    EXPECT_EQ(splitter_.SendMessage(ui::WM_NOTIFY, 5, reinterpret_cast<ui::LParam>(&header)), 42);
    EXPECT_EQ(holder_.notifications, std::vector<uint32_t>{ui::NM_CLICK});
}

}  // namespace
