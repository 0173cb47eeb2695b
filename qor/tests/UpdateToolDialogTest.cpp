// The shared-tool question: each button's answer, Escape as Cancel, the tips,
// and the placement kept from a cancelled run to the next.

#include "qor/ui/manager/UpdateToolDialog.h"

#include <gtest/gtest.h>

#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "testsupport/TestEnvironment.h"

namespace ui = platform::ui;

namespace {

class UpdateToolDialogTest : public ::testing::Test {
protected:
    qortest::TempFolder home;

    void SetUp() override {
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
    }
    // The tips test switches showToolTips off in the options that every test reaches through
    // Options::options(), so it is put back to true after each test and no later one starts with
    // tips disabled.
    void TearDown() override { Options::options().set(&Options::Values::showToolTips, true); }
};

}  // namespace

TEST_F(UpdateToolDialogTest, EachButtonAnswersItsIdAndEscapeCancels) {
    struct Case {
        const char* name;
        int32_t button;  // 0: Escape
        intptr_t answer;
    };
    // A button's answer is its own control id. The 0 of the last row is no control id: it selects
    // the IDCANCEL branch below, which must give the same 2 as the cancel button.
    const Case cases[] = {{"update", 1431, 1431}, {"create", 3, 3}, {"cancel", 2, 2}, {"escape", 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateToolDialog dialog;
        ui::InteractionScript script;
        // The action has to be registered before DoModal, which returns only once the dialog is
        // closed; the lambda runs while the dialog is open.
        script.act(
            [&](const ui::Interaction& shown) {
                if (c.button == 0) {
                    ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDCANCEL, 0);
                } else {
                    ui::sendMessage(ui::getDlgItem(shown.window, c.button), ui::BM_CLICK, 0, 0);
                }
            },
            UpdateToolDialog::TEMPLATE_NAME);
        EXPECT_EQ(dialog.DoModal(), c.answer);
    }
}

TEST_F(UpdateToolDialogTest, TipsOnlyForTheTwoActionsAndOnlyWhenWanted) {
    UpdateToolDialog dialog;
    EXPECT_EQ(dialog.getToolTipText(1431), u"Update all operations using tool.");
    EXPECT_EQ(dialog.getToolTipText(3), u"Create new tool for this operation.");
    EXPECT_EQ(dialog.getToolTipText(2), std::nullopt);
    // The same dialog object is asked again, so the option must be read at each call and not
    // remembered from construction.
    Options::options().set(&Options::Values::showToolTips, false);
    EXPECT_EQ(dialog.getToolTipText(1431), std::nullopt);
}

// Moved and cancelled, the question opens where it was left.
TEST_F(UpdateToolDialogTest, ReopensWhereItWasCancelled) {
    ui::Rect shownAt;
    // Each run builds a new dialog, so the placement has to outlive the object. Run 0 moves the
    // window, run 1 only reads where it opened.
    for (int run = 0; run < 2; ++run) {
        UpdateToolDialog dialog;
        ui::InteractionScript script;
        script.act(
            [&](const ui::Interaction& shown) {
                if (run == 0) {
                    // SWP_NOSIZE makes the two zeros count for nothing, so only the position
                    // changes.
                    ui::setWindowPos(shown.window, nullptr, 77, 66, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER);
                } else {
                    ui::getWindowRect(shown.window, shownAt);
                }
                ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDCANCEL, 0);
            },
            UpdateToolDialog::TEMPLATE_NAME);
        dialog.DoModal();
    }
    EXPECT_EQ(shownAt.left, 77);
    EXPECT_EQ(shownAt.top, 66);
}
