// The small generation window: the progress bar held to its range, Abort
// raising the flag once and keeping the window, the tips, and the texts a
// locale change applies again.

#include "qor/ui/manager/GenerationDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "base/system/Registry.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/TemplateCheck.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "testsupport/TestEnvironment.h"

namespace ui = platform::ui;

namespace {

class GenerationDialogTest : public ::testing::Test {
protected:
    qortest::TempFolder home;

    void SetUp() override {
        // The tests compare English texts, so the built-in locale is set before the dialog is
        // shown.
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        dialog.show(u"Operation 3 - Parallel", u"Generating toolpath...");
        // If the window is missing, this fatal check keeps the test's body from running on a null
        // handle.
        ASSERT_TRUE(dialog.hasWindow());
    }
    void TearDown() override {
        // The locale and the tips preference belong to the process and not to the fixture; without
        // this a test that changes them would affect the next.
        setCurrentLocale(getNativeLocale(u"Built-in"));
        Options::options().set(&Options::Values::showToolTips, true);
    }
    std::u16string itemText(int32_t id) const { return ui::getWindowText(ui::getDlgItem(dialog.m_hWnd, id)); }
    // Asks the bar control itself for its position, which runs from 0 to 100, so the value is what
    // the user sees.
    ui::LResult barPosition() const {
        return ui::sendMessage(ui::getDlgItem(dialog.m_hWnd, panels::GenerationDialog::PROGRESS),
                               ui::PBM_GETPOS);
    }

    panels::GenerationDialog dialog;
};

}  // namespace

TEST_F(GenerationDialogTest, ShownWithoutActivationWithItsTitleTaskAndTimes) {
    EXPECT_TRUE(ui::isWindowVisible(dialog.m_hWnd));
    EXPECT_NE(ui::getActiveWindow(), dialog.m_hWnd);
    EXPECT_EQ(ui::getWindowText(dialog.m_hWnd), u"Operation 3 - Parallel");
    EXPECT_EQ(itemText(panels::GenerationDialog::TASK), u"Generating toolpath...");
    EXPECT_EQ(barPosition(), 0);
    dialog.setElapsedTime(u"Elapsed time: 0:01");
    dialog.setProcessingTime(u"Processing time: 0:02");
    dialog.setStatusText(u"Roughing (10%)");
    EXPECT_EQ(itemText(panels::GenerationDialog::ELAPSED_TIME), u"Elapsed time: 0:01");
    EXPECT_EQ(itemText(panels::GenerationDialog::PROCESSING_TIME), u"Processing time: 0:02");
    EXPECT_EQ(itemText(panels::GenerationDialog::TASK), u"Roughing (10%)");

    // The fraction is held between 0 and 1, then shown in whole percent: 1.5 gives 100, -0.2 gives
    // 0, and 0.333 is 33.3, shown as 33.
    const std::pair<double, ui::LResult> fractions[] = {{1.5, 100}, {-0.2, 0}, {0.333, 33}, {1.0, 100}};
    for (const auto& [fraction, shown] : fractions) {
        dialog.setProgress(fraction);
        EXPECT_EQ(barPosition(), shown) << fraction;
    }
    dialog.hide();
    EXPECT_FALSE(ui::isWindowVisible(dialog.m_hWnd));
}

// The host's main window owns the window, which is centred over it, however
// the main window stands on the screen.
TEST_F(GenerationDialogTest, OwnedByTheHostsMainWindowAndCentredOverIt) {
    const ui::WindowHandle host = MasterCam::getMainWindowHandle();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(ui::getWindow(dialog.m_hWnd, ui::GW_OWNER), host);
    // An odd position and size, so the halves are rounded down: the centre lies at x = 101 + 450 =
    // 551 and y = 40 + 305 = 345, and half the dialog's size is taken from each.
    ui::setWindowPos(host, nullptr, 101, 40, 901, 611, ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    // SetUp has already shown the dialog, so this second call has to centre it anew over the moved
    // host window.
    dialog.show(u"Operation 3 - Parallel", u"Generating toolpath...");
    ui::Rect shown;
    ui::getWindowRect(dialog.m_hWnd, shown);
    EXPECT_EQ(shown.left, 101 + 901 / 2 - shown.width() / 2);
    EXPECT_EQ(shown.top, 40 + 611 / 2 - shown.height() / 2);
}

TEST_F(GenerationDialogTest, AbortRaisesTheFlagOnceAndKeepsTheWindow) {
    const ui::WindowHandle abort = ui::getDlgItem(dialog.m_hWnd, panels::GenerationDialog::ABORT);
    EXPECT_FALSE(dialog.isAbortRequested());
    ui::sendMessage(abort, ui::BM_CLICK);
    EXPECT_TRUE(dialog.isAbortRequested());
    // With the button disabled, a second click cannot raise the flag again.
    EXPECT_FALSE(ui::isWindowEnabled(abort));
    EXPECT_TRUE(ui::isWindowVisible(dialog.m_hWnd));
    // The window's registry key is there by now, although the window has not been closed.
    EXPECT_TRUE(RegistryKey::exists(RegistryKey::kCurrentUser,
                                    Product::getRegistryKey() + u"\\ui\\generation dialog",
                                    RegistryKey::kDefaultView));
    // Escape reaches the same handler; the flag stays raised.
    ui::sendMessage(dialog.m_hWnd, ui::WM_COMMAND, ui::IDCANCEL, 0);
    EXPECT_TRUE(dialog.isAbortRequested());
    // A dialog's usual handling of IDCANCEL would end the window; here it must still exist.
    EXPECT_TRUE(ui::isWindow(dialog.m_hWnd));
}

TEST_F(GenerationDialogTest, TipsFollowThePreference) {
    struct Case {
        int32_t control;
        bool wanted;
        std::u16string tip;
    };
    const Case cases[] = {
        {panels::GenerationDialog::ABORT, true, u"Click to abort."},
        {panels::GenerationDialog::TASK, true, u""},
        {panels::GenerationDialog::ABORT, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Options::options().set(&Options::Values::showToolTips, c.wanted);
        // A control without a tip tool would give the fallback text, which no case expects: the
        // task, and Abort with the preference off, keep a tool whose text is empty.
        EXPECT_EQ(ui::hover(ui::getDlgItem(dialog.m_hWnd, c.control)).value_or(u"<no tool>"), c.tip);
    }
}

TEST_F(GenerationDialogTest, ALocaleChangeAppliesTheTitleAndButtonButNotTheTask) {
    Locale* other = findOrCreateLocale(u"Generation test");
    ASSERT_NE(other, nullptr);
    // The English text is the key by which the message is found.
    other->setMessage(findMessageId(u"Abort"), u"Abbrechen");
    dialog.setTask(u"Roughing (10%)");
    // Changes the member alone; the window takes the new title when the locale change applies the
    // texts again.
    dialog.title = u"Operation 4 - Pencil";
    setCurrentLocale(other);
    EXPECT_EQ(itemText(panels::GenerationDialog::ABORT), u"Abbrechen");
    EXPECT_EQ(ui::getWindowText(dialog.m_hWnd), u"Operation 4 - Pencil");
    EXPECT_EQ(itemText(panels::GenerationDialog::TASK), u"Roughing (10%)");
}

TEST_F(GenerationDialogTest, TheTemplateKeepsTheBindingRules) {
    ui::DialogTemplate found;
    ASSERT_TRUE(ui::findDialogTemplate(ui::ResourceName(panels::GenerationDialog::TEMPLATE_NAME), found));
    // This dialog is not shown: its bindings can be collected without a window and compared with
    // the template.
    panels::GenerationDialog unshown;
    EXPECT_EQ(ui::checkDialogTemplate(found, unshown.CollectBindings()), std::vector<std::string>{});
}
