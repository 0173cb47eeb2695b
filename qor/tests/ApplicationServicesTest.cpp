/*
 * Checks three small user interface services against real windows: the shared message window, the
 * settings given to tool tips, and the report on controls that share an accelerator key. Each test
 * creates the windows it needs, calls the service and asks the windows for the result. The windows
 * are destroyed at the end of each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/ApplicationServices.h"
#include "qor/ui/manager/MessageDialog.h"

namespace ui = platform::ui;

namespace {

class ApplicationServicesTest : public ::testing::Test {
protected:
    void SetUp() override { getNativeLocale(u"Built-in"); }
};

}  // namespace

TEST_F(ApplicationServicesTest, TheMessageWindowIsMadeOnceAndShownOnTopEachTime) {
    EXPECT_FALSE(getMessageWindow().hasWindow());  // the object only
    EXPECT_TRUE(showMessageWindow());
    // The address and the window handle are kept so that the second call can be shown to reuse
    // both.
    panels::MessageDialog* shown = &getMessageWindow();
    ASSERT_TRUE(shown->hasWindow());
    const ui::WindowHandle window = shown->m_hWnd;
    EXPECT_TRUE(ui::isWindowVisible(window));
    // Hiding the window leaves it in existence, so the next call has to show it again instead of
    // making another.
    ui::showWindow(window, ui::SW_HIDE);
    EXPECT_TRUE(showMessageWindow());
    EXPECT_EQ(&getMessageWindow(), shown);
    EXPECT_EQ(shown->m_hWnd, window);
    EXPECT_TRUE(ui::isWindowVisible(window));
    shown->DestroyWindow();
}

TEST_F(ApplicationServicesTest, ToolTipsAreWideAndStayTenSeconds) {
    const ui::WindowHandle toolTip =
        ui::createWindow(0, ui::TOOLTIPS_CLASS, u"", ui::WS_POPUP, 0, 0, 0, 0, nullptr, 0);
    ASSERT_NE(toolTip, nullptr);
    // The handle is passed back to the caller, and a null handle comes back as null, as checked
    // below.
    EXPECT_EQ(configureToolTip(toolTip), toolTip);
    EXPECT_EQ(ui::sendMessage(toolTip, ui::TTM_GETMAXTIPWIDTH), 250);
    // The delay is in milliseconds, so 10000 is ten seconds.
    EXPECT_EQ(ui::sendMessage(toolTip, ui::TTM_GETDELAYTIME, ui::TTDT_AUTOPOP), 10000);
    EXPECT_EQ(configureToolTip(nullptr), nullptr);
    ui::destroyWindow(toolTip);
}

TEST_F(ApplicationServicesTest, SharedKeyAcceleratorsAreNamedByCodeAndControlText) {
    ui::registerClass(u"QorServicesDialog", &ui::defWindowProcedure);
    const ui::WindowHandle dialog =
        ui::createWindow(0, u"QorServicesDialog", u"dialog", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE, 10, 10,
                         120, 80, nullptr, 0);
    // Raised before each use, so the four controls get the identifiers 101 to 104.
    intptr_t id = 100;
    auto child = [&](std::u16string_view className, std::u16string_view text) {
        return ui::createWindow(0, className, text, ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 40, 12, dialog,
                                ++id);
    };
    child(u"Button", u"&Apply");
    child(u"Button", u"&Bold");
    child(u"Static", u"&all files:");
    child(u"Button", u"&Cancel");
    // The key is compared without regard to case: 97 is the code of a small a, shared by Apply and
    // all files. Each control of the pair gets its own line, in the order of creation, and a
    // static text counts like a button. B and C occur once and are not reported.
    EXPECT_EQ(describeDuplicateKeyAccelerators(dialog),
              (std::vector<std::u16string>{u"Duplicate key accelerator '97' for widget '&Apply'.",
                                           u"Duplicate key accelerator '97' for widget '&all files:'."}));
    ui::destroyWindow(dialog);
}
