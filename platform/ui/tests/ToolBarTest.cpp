/*
 * Drives a toolbar below a recording parent window and checks what the parent gets to hear.
 * Presses on enabled buttons arrive as WM_COMMAND, tips are requested through WM_NOTIFY, and
 * drop-down buttons announce themselves with TBN_DROPDOWN. The recorder serves both as a log,
 * cleared before the presses that are counted, and as the parent's voice through its handler. A
 * handler that refers to a test's locals has to be removed before they go.
 */
#include "platform/ui/controls/ToolBarCtrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::Recorder;
using uitest::UiTest;

class ToolBarTest : public UiTest {};

TEST_F(ToolBarTest, EnabledButtonsSendTheirCommandAndTipsAreAskedOfTheParent) {
    const WindowHandle parent = topLevel();
    CToolBarCtrl bar;
    ASSERT_TRUE(bar.Create(TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | WS_VISIBLE, Rect{0, 0, 100, 22},
                           CWnd::FromHandle(parent), 1351));
    ToolBarButton buttons[3];
    for (int32_t i = 0; i < 3; ++i) {
        buttons[i].image = i;
        buttons[i].command = 100 + i;
    }
    // State 0 lacks the enabled flag, so command 101 starts disabled between two enabled
    // neighbours.
    buttons[1].state = 0;
    ASSERT_TRUE(bar.AddButtons(3, buttons));
    EXPECT_EQ(bar.GetButtonCount(), 3);
    EXPECT_TRUE(bar.IsButtonEnabled(100));
    EXPECT_FALSE(bar.IsButtonEnabled(101));
    EXPECT_FALSE(bar.IsButtonEnabled(555));
    Rect second;
    ASSERT_TRUE(bar.GetItemRect(101, second));
    EXPECT_GT(second.left, 0);

    Recorder::instance().clear();
    // The press helper reports whether a command went out. It refuses a disabled button, a command
    // the bar does not have, and a window that is no toolbar.
    EXPECT_TRUE(pressToolBarButton(bar.m_hWnd, 102));
    EXPECT_FALSE(pressToolBarButton(bar.m_hWnd, 101));
    EXPECT_FALSE(pressToolBarButton(bar.m_hWnd, 555));
    EXPECT_FALSE(pressToolBarButton(parent, 100));
    ASSERT_TRUE(bar.EnableButton(101, true));
    EXPECT_TRUE(pressToolBarButton(bar.m_hWnd, 101));
    ASSERT_TRUE(bar.EnableButton(102, false));
    EXPECT_FALSE(pressToolBarButton(bar.m_hWnd, 102));
    std::vector<uint16_t> commands;
    for (const uitest::Logged& l : Recorder::instance().only({WM_COMMAND})) {
        // A toolbar command carries the bar's window in lParam and the command in the low word of
        // wParam; other WM_COMMAND messages in the log are passed over.
        if (l.window == parent && reinterpret_cast<WindowHandle>(l.lParam) == bar.m_hWnd)
            commands.push_back(loWord(static_cast<uintptr_t>(l.wParam)));
    }
    // The refused presses must leave no trace: only 102, and 101 once it was enabled, reach the
    // parent.
    EXPECT_EQ(commands, (std::vector<uint16_t>{102, 101}));

    // A button's tip is the parent's answer for its command.
    Recorder::instance().handler = [](WindowHandle, uint32_t message, WParam,
                                      LParam lParam) -> std::optional<LResult> {
        if (message != WM_NOTIFY)
            return std::nullopt;
        auto* request = reinterpret_cast<NotifyToolTipText*>(lParam);
        if (request->header.code == TTN_NEEDTEXT && request->header.idFrom == 102) {
            // Static because the toolbar reads the text through this pointer after the handler has
            // returned.
            static char16_t text[] = u"the third";
            request->text = text;
        }
        return 0;
    };
    // The toolbar's middle lies on its third button.
    EXPECT_EQ(hover(bar.m_hWnd), std::optional<std::u16string>(u"the third"));
}

// A drop-down button tells the parent TBN_DROPDOWN when pressed: anywhere on
// it without arrows; with them, on its arrow only, the rest sending its command.
TEST_F(ToolBarTest, DropDownButtonsAskTheParentForTheirMenu) {
    // Both modes share one body; the flag decides which part of the drop-down button opens the
    // menu and which sends the command.
    for (const bool arrows : {false, true}) {
        SCOPED_TRACE(arrows);
        const WindowHandle parent = topLevel();
        CToolBarCtrl bar;
        ASSERT_TRUE(
            bar.Create(TBSTYLE_FLAT | WS_VISIBLE, Rect{0, 0, 100, 22}, CWnd::FromHandle(parent), 1509));
        if (arrows) {
            // The call returns the previous extended style, which is 0 on a new bar.
            EXPECT_EQ(bar.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS), 0u);
        }
        EXPECT_EQ(bar.GetExtendedStyle(), arrows ? TBSTYLE_EX_DRAWDDARROWS : 0u);
        ToolBarButton buttons[2];
        buttons[0].command = 52579;
        buttons[1].command = 52580;
        buttons[1].style = BTNS_DROPDOWN;
        ASSERT_TRUE(bar.AddButtons(2, buttons));
        Rect plain;
        Rect dropDown;
        ASSERT_TRUE(bar.GetItemRect(52579, plain));
        ASSERT_TRUE(bar.GetItemRect(52580, dropDown));
        EXPECT_EQ(dropDown.left, plain.right);
        // The arrow makes the button wider.
        EXPECT_EQ(dropDown.width() > plain.width(), arrows);

        std::vector<int32_t> dropped;
        Recorder::instance().handler = [&](WindowHandle, uint32_t message, WParam,
                                           LParam lParam) -> std::optional<LResult> {
            const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
            // lParam points to a notification header only for WM_NOTIFY, so the message is tested
            // before the header is read.
            if (message == WM_NOTIFY && header->code == TBN_DROPDOWN) {
                const auto* notify = reinterpret_cast<const ToolBarNotify*>(lParam);
                EXPECT_EQ(header->idFrom, 1509u);
                // The parent receives the rectangle of the whole button, arrow included, to place
                // its menu by.
                EXPECT_EQ(notify->buttonRect, dropDown);
                dropped.push_back(notify->item);
                return TBDDRET_DEFAULT;
            }
            return std::nullopt;
        };
        Recorder::instance().clear();
        // The press succeeds in both modes with different results: without arrows it tells the
        // parent TBN_DROPDOWN, with them it sends the command.
        EXPECT_TRUE(pressToolBarButton(bar.m_hWnd, 52580));
        // A press on the arrow works only where an arrow is drawn, and never on the plain button.
        EXPECT_EQ(pressToolBarDropDown(bar.m_hWnd, 52580), arrows);
        EXPECT_FALSE(pressToolBarDropDown(bar.m_hWnd, 52579));
        // One notification in either mode: without arrows it comes from the first press, with
        // arrows from the second.
        EXPECT_EQ(dropped, std::vector<int32_t>{52580});
        const auto commands = Recorder::instance().only({WM_COMMAND});
        // With arrows the button's own part sends its command.
        EXPECT_EQ(commands.size(), arrows ? 1u : 0u);
        // The handler refers to dropDown and dropped, which end with this pass of the loop, so it
        // is removed before destroying the parent can send more messages.
        Recorder::instance().handler = nullptr;
        destroyWindow(parent);
    }
}

}  // namespace
