// The preferences dialog driven as a person does: categories and pages,
// what OK, Cancel and Reset leave in the record and the registry, the pages'
// fields and choices, tooltips, a language change, and the test e-mail.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "base/system/Registry.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/TemplateCheck.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/tests/MailServer.h"
#include "qor/ui/preferences/NotificationOptionsDialog.h"
#include "qor/ui/preferences/OptionsPages.h"
#include "qor/ui/preferences/OptionsTreeDialog.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace ui = platform::ui;
using Values = Options::Values;
using Driver = ui::UiDriver;

constexpr int32_t TREE = OptionsTreeDialog::TREE;

RegistryKey productKey() {
    return RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(), RegistryKey::kReadWrite,
                             RegistryKey::kDefaultView);
}

Values stored() {
    Options options;
    options.load();
    return options.get();
}

// The tree's items in order.
std::vector<ui::TreeItemHandle> treeItems(ui::WindowHandle tree) {
    std::vector<ui::TreeItemHandle> items;
    for (ui::TreeItemHandle item = ui::getNextTreeItem(tree, nullptr, ui::TVGN_ROOT); item != nullptr;
         item = ui::getNextTreeItem(tree, item, ui::TVGN_NEXT)) {
        items.push_back(item);
    }
    return items;
}

// A "..." button inside its field, pressed as a person does it from the
// keyboard: the focus on it, then Space.
bool press(Driver& driver, int32_t id) {
    const ui::WindowHandle button = driver.control(id);
    if (button == nullptr || !ui::isWindowEnabled(button)) {
        return false;
    }
    ui::setFocus(button);
    driver.key(ui::VK_SPACE);
    return true;
}

// Replaces a field's text and leaves the field.
bool retype(Driver& driver, int32_t id, std::u16string_view text) {
    return driver.setText(id, text) && driver.leave(id);
}

std::vector<std::u16string> treeTexts(ui::WindowHandle tree) {
    std::vector<std::u16string> texts;
    for (ui::TreeItemHandle item : treeItems(tree)) {
        texts.push_back(ui::getTreeItemText(tree, item));
    }
    return texts;
}

class PreferencesDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        native = getNativeLocale(u"Built-in");
        setCurrentLocale(native);
        Options::options().set(Values{});
    }
    void TearDown() override {
        setCurrentLocale(native);
        Options::options().set(Values{});
    }

    // Runs the dialog; `act` works in it while it is open and should end it
    // (OK or Cancel); one that does not is cancelled.
    intptr_t run(const std::function<void(OptionsTreeDialog&, Driver&)>& act) {
        OptionsTreeDialog dialog;
        ui::InteractionScript script;
        script.act(
            [&](const ui::Interaction& shown) {
                Driver driver(shown.window);
                act(dialog, driver);
                if (dialog.GetModalResult() < 0) {
                    driver.click(ui::IDCANCEL);
                }
            },
            OptionsTreeDialog::TEMPLATE_NAME);
        return dialog.DoModal();
    }
    // Shows the page by a click on its category and answers a driver of it.
    static Driver showPage(OptionsTreeDialog& dialog, Driver& driver, uint32_t index) {
        const std::vector<ui::TreeItemHandle> items = treeItems(driver.control(TREE));
        EXPECT_LT(index, items.size());
        if (index < items.size()) {
            EXPECT_TRUE(driver.treeClick(TREE, items[index]));
        }
        return Driver(dialog.page(index).m_hWnd);
    }

    qortest::TempFolder folder;
    Locale* native = nullptr;
};

}  // namespace

// Each template holds the controls its class binds and keeps the layout rules.
TEST_F(PreferencesDialogTest, TemplatesHoldTheBoundControls) {
    OptionsTreeDialog dialog;
    std::vector<ui::CDialog*> all = {&dialog};
    for (uint32_t index = 0; index < OptionsTreeDialog::PAGE_COUNT; ++index) {
        all.push_back(&dialog.page(index));
    }
    for (ui::CDialog* each : all) {
        SCOPED_TRACE(toUTF8(each->TemplateName()));
        ui::DialogTemplate found;
        ASSERT_TRUE(ui::findDialogTemplate(each->TemplateName(), found));
        EXPECT_EQ(ui::checkDialogTemplate(found, each->CollectBindings()), std::vector<std::string>{});
    }
}

// Six categories, or seven with "Beta" in beta mode as the dialog opens; the
// chosen page alone is shown and enabled, over the placeholder.
TEST_F(PreferencesDialogTest, CategoriesChooseThePageShown) {
    const std::vector<std::u16string> six = {u"User interface", u"Messages",     u"External",
                                             u"File system",    u"Notification", u"Updates"};
    for (const bool beta : {false, true}) {
        SCOPED_TRACE(beta);
        Options::options().setBetaMode(beta);
        run([&](OptionsTreeDialog& dialog, Driver& driver) {
            const ui::WindowHandle tree = driver.control(TREE);
            std::vector<std::u16string> expected = six;
            if (beta) {
                expected.push_back(u"Beta");
            }
            EXPECT_EQ(treeTexts(tree), expected);
            EXPECT_EQ(ui::getWindowText(dialog.m_hWnd), u"Preferences");
            EXPECT_EQ(ui::getFocus(), tree);

            ui::Rect placeholder;
            ASSERT_TRUE(ui::getWindowRect(driver.control(OptionsTreeDialog::PLACEHOLDER), placeholder));
            for (uint32_t chosen : {0u, 3u, static_cast<uint32_t>(expected.size() - 1)}) {
                showPage(dialog, driver, chosen);
                EXPECT_EQ(dialog.shownPage(), chosen);
                for (uint32_t index = 0; index < OptionsTreeDialog::PAGE_COUNT; ++index) {
                    const ui::WindowHandle page = dialog.page(index).m_hWnd;
                    EXPECT_EQ(ui::isWindowVisible(page), index == chosen) << index;
                    EXPECT_EQ(ui::isWindowEnabled(page), index == chosen) << index;
                    ui::Rect area;
                    ASSERT_TRUE(ui::getWindowRect(page, area));
                    EXPECT_EQ(area, placeholder) << index;
                }
            }
            // Beta mode switched on meanwhile adds no category, not even
            // when the texts are applied again.
            Options::options().setBetaMode(true);
            dialog.applyTexts();
            EXPECT_EQ(treeTexts(tree).size(), expected.size());
        });
    }
}

// OK makes the working copy current, transient fields included, and stores
// it; Cancel and Escape drop it; Reset gives the built-in values.
TEST_F(PreferencesDialogTest, OkCancelAndResetDecideWhatIsKept) {
    Values start;
    start.showHints = false;
    start.allowMultiThreading = true;
    start.stylesheetFolder = u"sheets";
    start.useDebugKernel = true;
    struct Case {
        const char* name;
        bool uncheckAskBeforeRemoval;
        bool reset;
        int32_t ending;  // IDOK, IDCANCEL, or 0 for Escape
        Values expected;
    };
    Values changed = start;
    changed.askBeforeRemoval = false;
    const Case cases[] = {
        {"change, OK", true, false, ui::IDOK, changed}, {"change, Cancel", true, false, ui::IDCANCEL, start},
        {"change, Escape", true, false, 0, start},      {"Reset, Cancel", false, true, ui::IDCANCEL, start},
        {"Reset, OK", false, true, ui::IDOK, Values{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options::options().set(start);
        Options::options().save();
        const intptr_t result = run([&](OptionsTreeDialog& dialog, Driver& driver) {
            Driver page = showPage(dialog, driver, OptionsTreeDialog::USER_INTERFACE);
            if (c.uncheckAskBeforeRemoval) {
                EXPECT_TRUE(page.check(1042, false));
            }
            if (c.reset) {
                EXPECT_TRUE(driver.click(OptionsTreeDialog::RESET));
                EXPECT_TRUE(page.checked(1042));
            }
            if (c.ending == 0) {
                driver.key(ui::VK_ESCAPE);
            } else {
                driver.click(c.ending);
            }
        });
        EXPECT_EQ(result, c.ending == ui::IDOK ? ui::IDOK : ui::IDCANCEL);
        EXPECT_TRUE(Options::options().get() == c.expected);
        Values expectedStored = c.expected;
        expectedStored.useDebugKernel = false;  // never stored
        EXPECT_TRUE(stored() == expectedStored);
    }
    // The built-in values stored by Reset and OK: multi-threading off and an
    // empty stylesheet folder, which a later start reads back as it is.
    RegistryKey options = productKey().openSubKey(u"options", RegistryKey::kRead, RegistryKey::kDefaultView);
    EXPECT_EQ(options.getInteger(u"allow multi threading").valueOr(9), 0u);
    EXPECT_EQ(productKey().getText(u"stylesheet folder").valueOr(u"<none>"), u"");
    EXPECT_EQ(stored().stylesheetFolder, u"");
}

// Check boxes store on a click, lists on a new selection, text fields when
// they lose the focus (also to a click on OK), each into the working copy.
TEST_F(PreferencesDialogTest, PagesStoreWhatTheirControlsShow) {
    Options::options().setBetaMode(true);
    run([&](OptionsTreeDialog& dialog, Driver& driver) {
        Driver interface = showPage(dialog, driver, OptionsTreeDialog::USER_INTERFACE);
        EXPECT_FALSE(interface.checked(1020));  // cycling is on: the first is not chosen
        EXPECT_TRUE(interface.check(1020, true));
        EXPECT_TRUE(interface.check(1022, true));
        EXPECT_TRUE(interface.check(1019, false));

        Driver messages = showPage(dialog, driver, OptionsTreeDialog::MESSAGES);
        EXPECT_TRUE(messages.check(1018, true));

        Driver external = showPage(dialog, driver, OptionsTreeDialog::EXTERNAL);
        EXPECT_EQ(external.text(1418), u"VARNOEdit.exe");
        EXPECT_TRUE(retype(external, 1418, u"/usr/bin/vi"));

        Driver files = showPage(dialog, driver, OptionsTreeDialog::FILE_SYSTEM);
        EXPECT_EQ(files.items(1060), (std::vector<std::u16string>{u"Always remove intermediate files",
                                                                  u"Remove intermediate files on success",
                                                                  u"Leave intermediate files"}));
        EXPECT_EQ(files.selection(1060), 2);
        EXPECT_TRUE(files.select(1060, 0));
        EXPECT_TRUE(files.check(1024, false));
        EXPECT_TRUE(retype(files, 1062, u""));  // an empty text is taken as it is

        Driver updates = showPage(dialog, driver, OptionsTreeDialog::UPDATES);
        EXPECT_TRUE(updates.select(1341, u"once per month"));

        Driver beta = showPage(dialog, driver, OptionsTreeDialog::BETA);
        EXPECT_EQ(beta.text(1652), u"&Kernel folder selection");
        EXPECT_TRUE(beta.select(1653, 2));
        // Typed and then OK pressed with the mouse: the field loses the focus first.
        EXPECT_TRUE(beta.type(1064, u"/opt/kernels"));
        driver.click(ui::IDOK);
    });
    Values expected;
    expected.betaMode = true;
    expected.cycleOnAccelerator = false;
    expected.denyScreenSaver = true;
    expected.showGenerationDialog = false;
    expected.warningsAsErrors = true;
    expected.editor = u"/usr/bin/vi";
    expected.intermediatePolicy = 0;
    expected.cacheData = false;
    expected.intermediateFolder = u"";
    expected.checkUpdates = 3;
    expected.kernelFolderSelection = 2;
    expected.kernelFolderThree = u"/opt/kernels";
    EXPECT_TRUE(Options::options().get() == expected);
    RegistryKey options = productKey().openSubKey(u"options", RegistryKey::kRead, RegistryKey::kDefaultView);
    EXPECT_EQ(options.getInteger(u"cycle on accelerator").valueOr(9), 0u);
}

// "..." beside a folder puts the chosen folder into the field, which stores
// it when the user moves on; a cancelled or empty choice changes nothing.
TEST_F(PreferencesDialogTest, FolderEditorAndColourChoices) {
    const std::filesystem::path apps = folder / "apps";
    std::filesystem::create_directories(apps);
    { std::ofstream(apps / "edit.exe") << "#!"; }
    std::vector<ui::BrowseInfo> folderRequests;
    std::vector<ui::FolderDialogOutcome> folderAnswers = {
        {true, u"/data/locales"}, {false, u""}, {true, u""}};
    std::vector<ui::FileDialogRequest> fileRequests;
    std::vector<std::array<uint32_t, 16>> customSeen;
    std::vector<uint32_t> coloursSeen;
    ui::CommonDialogProvider provider;
    provider.folder = [&](const ui::BrowseInfo& request) {
        folderRequests.push_back(request);
        return folderAnswers.at(folderRequests.size() - 1);
    };
    provider.file = [&](const ui::FileDialogRequest& request) {
        fileRequests.push_back(request);
        ui::FileDialogOutcome outcome;
        outcome.accepted = true;
        outcome.result = fromUTF8((apps / "edit.exe").string());
        outcome.filterIndex = 2;
        return outcome;
    };
    provider.color = [&](const ui::ChooseColorRecord& request, const std::array<uint32_t, 16>& custom) {
        customSeen.push_back(custom);
        coloursSeen.push_back(request.color);
        ui::ColorDialogOutcome outcome;
        outcome.accepted = true;
        outcome.color = 0x123456 + static_cast<uint32_t>(coloursSeen.size());
        outcome.customColors = custom;
        outcome.customColors[0] = 0x00FF00;
        return outcome;
    };
    ui::CommonDialogProviderScope scope(provider);

    for (int pass = 0; pass < 2; ++pass) {  // the second pass starts where the first chose
        run([&](OptionsTreeDialog& dialog, Driver& driver) {
            Driver files = showPage(dialog, driver, OptionsTreeDialog::FILE_SYSTEM);
            if (pass == 0) {
                EXPECT_TRUE(press(files, 1053));
                EXPECT_EQ(files.text(1063), u"/data/locales");
                EXPECT_EQ(ui::getFocus(), files.control(1063));
                EXPECT_TRUE(files.click(1024));   // moving on stores the chosen folder
                EXPECT_TRUE(press(files, 1053));  // cancelled
                EXPECT_TRUE(press(files, 1053));  // an empty folder
                EXPECT_EQ(files.text(1063), u"/data/locales");
            }
            Driver external = showPage(dialog, driver, OptionsTreeDialog::EXTERNAL);
            EXPECT_TRUE(press(external, 1420));
            EXPECT_EQ(external.text(1418), fromUTF8((apps / "edit.exe").string()));
            Driver messages = showPage(dialog, driver, OptionsTreeDialog::MESSAGES);
            EXPECT_TRUE(messages.click(1053));
            EXPECT_TRUE(messages.click(1054));
            driver.click(ui::IDOK);
        });
    }
    ASSERT_EQ(folderRequests.size(), 3u);
    EXPECT_EQ(folderRequests[0].title, u"Select locale folder");
    EXPECT_EQ(folderRequests[0].initialFolder, u"locales");
    EXPECT_EQ(folderRequests[1].initialFolder, u"/data/locales");
    EXPECT_EQ(Options::options().get(&Values::localeFolder), u"/data/locales");

    ASSERT_EQ(fileRequests.size(), 2u);
    EXPECT_EQ(fileRequests[0].title, u"Select Application");
    EXPECT_EQ(fileRequests[0].initialFolder, u"");
    EXPECT_EQ(fileRequests[0].filter, std::u16string(u"All (*.*)\0*.*\0Application (*.exe)\0*.exe\0\0", 41));
    EXPECT_EQ(fileRequests[0].filterIndex, 2u);
    EXPECT_EQ(fileRequests[0].defaultExtension, u"exe");
    EXPECT_EQ(fileRequests[1].initialFolder, fromUTF8(apps.string()));
    EXPECT_EQ(Options::options().get(&Values::editor), fromUTF8((apps / "edit.exe").string()));

    // The page keeps its custom colours while it lives, starting all white.
    ASSERT_EQ(customSeen.size(), 4u);
    std::array<uint32_t, 16> white;
    white.fill(0xFFFFFF);
    EXPECT_EQ(customSeen[0], white);
    EXPECT_EQ(customSeen[1][0], 0x00FF00u);
    EXPECT_EQ(customSeen[2], white);  // a new dialog, a new page
    EXPECT_EQ(coloursSeen[0], Values().errorFormat.color);
    EXPECT_EQ(coloursSeen[2], 0x123457u);  // the colour chosen in the first run
    EXPECT_EQ(Options::options().get(&Values::errorFormat), (Options::MessageFormat{1, 0x123459}));
    EXPECT_EQ(Options::options().get(&Values::warningFormat), (Options::MessageFormat{1, 0x12345A}));
}

// The two installation folders are shown read-only and never stored.
TEST_F(PreferencesDialogTest, FileSystemPageShowsTheInstallationFolders) {
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        if (installed) {
            productKey().setText(u"installation folder", u"/opt/qor");
        }
        run([&](OptionsTreeDialog& dialog, Driver& driver) {
            Driver files = showPage(dialog, driver, OptionsTreeDialog::FILE_SYSTEM);
            EXPECT_EQ(files.text(1064), installed ? u"/opt/qor" : u"repair installation");
            EXPECT_FALSE(files.text(1065).empty());
            EXPECT_TRUE(files.readOnly(1064));
            EXPECT_TRUE(files.readOnly(1065));
        });
    }
}

// Tooltips come translated, with their message announced, only while the
// preference is on.
TEST_F(PreferencesDialogTest, ToolTipsFollowThePreference) {
    struct Requested final : LocaleListener {
        void messageRequested(const uint32_t& id) override { ids.push_back(id); }
        std::vector<uint32_t> ids;
    } requested;
    addLocaleListener(&requested);
    run([&](OptionsTreeDialog& dialog, Driver& driver) {
        EXPECT_EQ(driver.hover(TREE), std::u16string(u"Select the options category."));
        EXPECT_EQ(driver.hover(ui::IDOK), std::u16string(u"Click to accept changes."));
        EXPECT_EQ(driver.hover(OptionsTreeDialog::RESET), std::u16string(u"Reset to built-in defaults."));
        Driver interface = showPage(dialog, driver, OptionsTreeDialog::USER_INTERFACE);
        EXPECT_EQ(interface.hover(1008), std::u16string(u"Show tool tips."));
        EXPECT_EQ(interface.hover(1114).value_or(u""), u"");  // a group has none
        Driver notification = showPage(dialog, driver, OptionsTreeDialog::NOTIFICATION);
        EXPECT_EQ(notification.hover(1334), notification.hover(1333));
        EXPECT_NE(std::find(requested.ids.begin(), requested.ids.end(), findMessageId(u"Show tool tips.")),
                  requested.ids.end());

        Options::options().set(&Values::showToolTips, false);
        EXPECT_EQ(driver.hover(TREE).value_or(u""), u"");
        EXPECT_EQ(notification.hover(1333).value_or(u""), u"");
    });
    removeLocaleListener(&requested);
}

// A new language re-texts the tree, the buttons and the pages; lists keep
// their selection, check boxes their state, and "Beta" its text.
TEST_F(PreferencesDialogTest, LanguageChangeKeepsSelectionsAndStates) {
    Options::options().setBetaMode(true);
    run([&](OptionsTreeDialog& dialog, Driver& driver) {
        Driver files = showPage(dialog, driver, OptionsTreeDialog::FILE_SYSTEM);
        EXPECT_TRUE(files.select(1060, 1));
        EXPECT_TRUE(files.check(1024, false));
        Locale* german = findOrCreateLocale(u"de-preferences-test");
        const std::pair<const char16_t*, const char16_t*> translations[] = {
            {u"Messages", u"Meldungen"},
            {u"Beta", u"Versuch"},
            {u"Ok", u"Gut"},
            {u"Remove intermediate files on success", u"Nach Erfolg entfernen"},
            {u"&Cache data", u"&Daten puffern"},
        };
        for (const auto& [english, german_text] : translations) {
            german->setMessage(findMessageId(english), german_text);
        }
        setCurrentLocale(german);
        EXPECT_EQ(treeTexts(driver.control(TREE))[1], u"Meldungen");
        EXPECT_EQ(treeTexts(driver.control(TREE))[6], u"Beta");
        EXPECT_EQ(driver.text(ui::IDOK), u"Gut");
        EXPECT_EQ(files.text(1024), u"&Daten puffern");
        EXPECT_EQ(files.selection(1060), 1);
        EXPECT_EQ(files.items(1060)[1], u"Nach Erfolg entfernen");
        EXPECT_FALSE(files.checked(1024));
        setCurrentLocale(native);
    });
}

// The e-mail controls are enabled exactly while e-mail is on: as the page
// opens, after a click and after Reset. A minutes text that is no number
// gives way to the stored one.
TEST_F(PreferencesDialogTest, NotificationPageFollowsTheEmailSwitch) {
    const int32_t mailControls[] = {1333, 1334, 1064, 1331, 1017, 1056};
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        Options::options().set(&Values::sendEmailOnCompletion, on);
        run([&](OptionsTreeDialog& dialog, Driver& driver) {
            Driver page = showPage(dialog, driver, OptionsTreeDialog::NOTIFICATION);
            const auto expectEnabled = [&](bool enabled) {
                for (int32_t id : mailControls) {
                    EXPECT_EQ(page.enabled(id), enabled) << id;
                }
            };
            expectEnabled(on);
            EXPECT_TRUE(page.check(1008, !on));
            expectEnabled(!on);
            EXPECT_TRUE(driver.click(OptionsTreeDialog::RESET));
            expectEnabled(false);
            EXPECT_TRUE(page.check(1008, true));

            EXPECT_EQ(page.text(1333), u"5");
            EXPECT_TRUE(retype(page, 1333, u"ten"));
            EXPECT_EQ(page.text(1333), u"5");
            EXPECT_TRUE(retype(page, 1333, u"12"));
            // The spin buttons store what they show, though the field never had the focus.
            EXPECT_TRUE(page.spinUp(1334));
            EXPECT_EQ(page.text(1333), u"13");
            EXPECT_TRUE(page.setText(1064, u"cam@shop.example"));
            ui::setFocus(page.control(1064));
            driver.click(ui::IDOK);  // the field loses the focus to the button
        });
        EXPECT_TRUE(Options::options().get(&Values::sendEmailOnCompletion));
        EXPECT_EQ(Options::options().get(&Values::emailMinimumCompletionTime), 13u);
        EXPECT_EQ(Options::options().get(&Values::senderOfEmail), u"cam@shop.example");
    }
}

// "Send now" mails the texts shown in the fields, whatever the working copy
// holds; a server that cannot be reached, one that greets without offering its
// service and one that refuses say so.
TEST_F(PreferencesDialogTest, TestEmailUsesTheShownTextsAndTellsFailures) {
    qortest::MailServer standard;
    qortest::MailServer refusing([](const std::string& command) {
        return command.starts_with("RCPT") ? std::string("550 no such user\r\n")
                                           : qortest::MailServer::standard(command);
    });
    // A server that greets with anything but 220 offers no service.
    qortest::MailServer unavailable(qortest::MailServer::standard, false, "554 no service\r\n");
    std::string closedPort;
    {
        qortest::LoopbackServer gone([](int) {});
        closedPort = "127.0.0.1:" + std::to_string(gone.port());
    }
    struct Case {
        const char* name;
        std::string server;
        std::u16string recipient;
        std::u16string error;  // empty: none
    };
    const Case cases[] = {
        {"delivered", standard.address(), u"programmer@shop.example", u""},
        {"unreachable", closedPort, u"programmer@shop.example", u"Failed to connect to SMTP server."},
        {"greeting refused", unavailable.address(), u"programmer@shop.example",
         u"Failed to connect to SMTP server."},
        {"refused", refusing.address(), u"programmer@shop.example",
         u"Failed to deliver e-mail to SMTP server."},
        // A line break would start a command of its own: the address is refused.
        {"injected", standard.address(), u"a@b.example>\r\nRCPT TO:<c@d.example",
         u"Failed to deliver e-mail to SMTP server."},
    };
    Values start;
    start.sendEmailOnCompletion = true;
    start.senderOfEmail = u"stored@shop.example";
    start.smtpServer = u"stored.example";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options::options().set(start);
        ui::clearMessageBoxLog();
        const size_t before = standard.transcript().size();
        run([&](OptionsTreeDialog& dialog, Driver& driver) {
            Driver page = showPage(dialog, driver, OptionsTreeDialog::NOTIFICATION);
            EXPECT_TRUE(page.setText(1064, u"cam@shop.example"));
            EXPECT_TRUE(page.setText(1331, c.recipient));
            EXPECT_TRUE(page.setText(1017, fromUTF8(c.server)));
            EXPECT_TRUE(page.click(1056));
        });
        const std::vector<ui::MessageBoxRecord> boxes = ui::messageBoxLog();
        if (c.error.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, u"E-mail notification");
            EXPECT_EQ(boxes[0].text, c.error);
        }
        const std::vector<std::string> lines = standard.transcript();
        const std::vector<std::string> added(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                             lines.end());
        if (std::string(c.name) == "delivered") {
            EXPECT_NE(std::find(added.begin(), added.end(), "MAIL FROM:<cam@shop.example>"), added.end());
            EXPECT_NE(std::find(added.begin(), added.end(), "RCPT TO:<programmer@shop.example>"),
                      added.end());
            const std::string message = standard.message();
            EXPECT_NE(message.find("Subject: Lumaro for Mastercam"), std::string::npos) << message;
            EXPECT_NE(message.find("Testing notification by e-mail."), std::string::npos) << message;
        }
        for (const std::string& line : added) {
            EXPECT_EQ(line.find("c@d.example"), std::string::npos) << line;
        }
        EXPECT_TRUE(Options::options().get() == start);  // nothing stored without OK
    }
}
