// The about box: its lines and links, the information tree rebuilt when the
// locale changes, and the tips that follow the preference.

#include "qor/ui/manager/AboutDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/HostNames.h"
#include "base/Module.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "base/system/Files.h"
#include "base/system/OperatingSystem.h"
#include "mfcutil/widgets/StaticWidgets.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/controls/TreeCtrl.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/TemplateCheck.h"
#include "qor/Options.h"
#include "qor/Product.h"

namespace ui = platform::ui;

namespace {

// Runs the real dialog modally and inspects it from a callback while it is open. The current
// locale and the options outlive a single test, so the fixture sets the locale before each one and
// puts both back afterwards.
class AboutDialogTest : public ::testing::Test {
protected:
    void SetUp() override { setCurrentLocale(getNativeLocale(u"Built-in")); }
    // Needed because the locale test ends with its own locale current and the last case of the
    // tips test leaves the tips switched off.
    void TearDown() override {
        setCurrentLocale(getNativeLocale(u"Built-in"));
        Options::options().set(&Options::Values::showToolTips, true);
    }

    // Runs the dialog, looks at it while it is open, then closes it.
    static void whileOpen(const std::function<void(ui::WindowHandle)>& look) {
        panels::AboutDialog about;
        ui::InteractionScript script;
        // Registered before DoModal, which does not return until the dialog has closed, so the
        // checks have to run from inside it.
        script.act(
            [&](const ui::Interaction& shown) {
                look(shown.window);
                // Runs even if a fatal assertion fails in the look callback: ASSERT macros return
                // only from the function they stand in, here the callback, so the dialog is still
                // closed.
                ui::sendMessage(ui::getDlgItem(shown.window, ui::IDCANCEL), ui::BM_CLICK);
            },
            panels::AboutDialog::TEMPLATE_NAME);
        EXPECT_EQ(about.DoModal(), ui::IDCANCEL);
        EXPECT_TRUE(about.getRegistryPath().empty());  // no placement is kept
    }
    static std::u16string itemText(ui::WindowHandle dialog, int32_t id) {
        return ui::getWindowText(ui::getDlgItem(dialog, id));
    }
    // The tree's items, each indented by its depth.
    static std::vector<std::u16string> treeLines(ui::WindowHandle dialog) {
        // The cast gives null if the control is missing or is no tree; the list then stays empty
        // and the callers' size checks fail.
        auto* tree = dynamic_cast<ui::CTreeCtrl*>(ui::CWnd::FromHandle(ui::getDlgItem(dialog, 4011)));
        std::vector<std::u16string> lines;
        if (tree == nullptr) {
            return lines;
        }
        // A std::function, because the lambda has to call itself by name. The loop follows the
        // siblings and the recursion the children, so the lines come out in display order, a
        // parent right before its children.
        std::function<void(ui::TreeItemHandle, size_t)> walk = [&](ui::TreeItemHandle item, size_t depth) {
            for (; item != nullptr; item = tree->GetNextSiblingItem(item)) {
                lines.push_back(std::u16string(depth, u' ') + tree->GetItemText(item));
                walk(tree->GetChildItem(item), depth + 1);
            }
        };
        // Starting from the first top-level item is enough, as the loop goes on to its siblings:
        // "Add-in" is reached from "Local machine".
        walk(tree->GetRootItem(), 0);
        return lines;
    }
};

}  // namespace

TEST_F(AboutDialogTest, ProductLinesLinksAndTheInformationTree) {
    whileOpen([](ui::WindowHandle dialog) {
        EXPECT_EQ(itemText(dialog, panels::AboutDialog::PRODUCT), u"Lumaro for Mastercam");
        // The build time as it was stamped, not moved into the local zone.
        EXPECT_EQ(itemText(dialog, panels::AboutDialog::VERSION),
                  u"24.0.0.32854 " + panels::AboutDialog::getBuildTime().toShortText());
        EXPECT_EQ(itemText(dialog, panels::AboutDialog::COPYRIGHT), u"Copyright (C) VARNO Integration");
        EXPECT_EQ(itemText(dialog, panels::AboutDialog::TRADEMARKS),
                  u"Lumaro is a trademark of VARNO Integration. Mastercam is a registered trademark of CNC "
                  u"Software, Inc. All other trademarks are the property of their respective owners.");
        EXPECT_EQ(itemText(dialog, ui::IDCANCEL), u"Close");

        EXPECT_EQ(itemText(dialog, panels::AboutDialog::HOMEPAGE), Product::getWebSite());
        EXPECT_EQ(itemText(dialog, panels::AboutDialog::EMAIL), u"e-mail: support@varno.example");
        auto* email = dynamic_cast<mfcutil::widgets::StaticLink*>(
            ui::CWnd::FromHandle(ui::getDlgItem(dialog, panels::AboutDialog::EMAIL)));
        // Fatal, because the next line uses the pointer.
        ASSERT_NE(email, nullptr);
        EXPECT_EQ(email->url, u"mailto:support@varno.example");

        std::vector<std::u16string> lines = treeLines(dialog);
        // Fatal, because index 6 is used next.
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_FALSE(lines[6].empty());  // the date and time of now
        // The value under "Date" differs from run to run, so a fixed text takes its place before
        // the whole tree is compared.
        lines[6] = u"  (now)";
        // Host name, domain and module path are asked for at run time, so the expectation fits
        // whichever machine runs the test. One leading space stands for each level of depth.
        EXPECT_EQ(lines, (std::vector<std::u16string>{u"Local machine", u" Name", u"  " + getHostName(),
                                                      u" Default domain", u"  " + getDomainName(), u" Date",
                                                      u"  (now)", u"Add-in", u" Path",
                                                      u"  " + getLongPath(getModulePath(getThisModule()))}));
    });
}

// Switches the locale while the dialog is open and reads the controls straight afterwards, so the
// change has to reach them before setCurrentLocale returns.
TEST_F(AboutDialogTest, ALocaleChangeRebuildsTheTreeAndTranslatesTheLabels) {
    Locale* other = findOrCreateLocale(u"About test");
    ASSERT_NE(other, nullptr);
    whileOpen([&](ui::WindowHandle dialog) {
        ASSERT_EQ(treeLines(dialog).size(), 10u);
        // The dialog's texts are known once it has shown them.
        other->setMessage(findMessageId(u"Local machine"), u"Dieser Rechner");
        other->setMessage(findMessageId(u"Close"), u"Schliessen");
        setCurrentLocale(other);
        const std::vector<std::u16string> lines = treeLines(dialog);
        // The count is the same as before the change: a rebuild that added to the old items
        // instead of replacing them would give more than ten.
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[0], u"Dieser Rechner");
        EXPECT_EQ(itemText(dialog, ui::IDCANCEL), u"Schliessen");
    });
}

TEST_F(AboutDialogTest, TipsOfTheLinksAndTheTreeFollowThePreference) {
    // One control, the state of the preference when the dialog opens, and the tip expected on
    // hovering over it.
    struct Case {
        int32_t control;
        bool wanted;
        std::u16string tip;
    };
    // An empty tip is not the same as none: the version line with tips on, and the links and the
    // tree with tips off, are expected to answer with an empty text, not with "<no tool>".
    const Case cases[] = {
        {panels::AboutDialog::HOMEPAGE, true, u"The homepage dedicated to this application."},
        {panels::AboutDialog::EMAIL, true, u"The e-mail address for requesting support and reporting bugs."},
        {panels::AboutDialog::INFORMATION, true, u"Facts about this computer and the installed add-in."},
        {panels::AboutDialog::VERSION, true, u""},
        {panels::AboutDialog::HOMEPAGE, false, u""},
        {panels::AboutDialog::INFORMATION, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Set before the dialog is opened, and each case opens a new one, so no case depends on a
        // preference changed under an open dialog.
        Options::options().set(&Options::Values::showToolTips, c.wanted);
        whileOpen([&](ui::WindowHandle dialog) {
            EXPECT_EQ(ui::hover(ui::getDlgItem(dialog, c.control)).value_or(u"<no tool>"), c.tip);
        });
    }
}

// Checks the template against the bindings the dialog collects, without showing it. Comparing with
// an empty list, not just testing for emptiness, makes a failure print the broken rules.
TEST_F(AboutDialogTest, TheTemplateKeepsTheBindingRules) {
    panels::AboutDialog about;
    ui::DialogTemplate found;
    // Fatal, since the check that follows would otherwise run on a template that was not found.
    ASSERT_TRUE(ui::findDialogTemplate(ui::ResourceName(panels::AboutDialog::TEMPLATE_NAME), found));
    EXPECT_EQ(ui::checkDialogTemplate(found, about.CollectBindings()), std::vector<std::string>{});
}
