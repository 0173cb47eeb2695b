/*
 * Drives the main menu through scripted answers and checks both the menu that was built and what a
 * chosen command leaves behind in options, registry, messages, dialogs and desktop requests. The
 * fixture resets locales, options, session and held keys; a test then gets past the first menu
 * with passHookCheck, picks commands with choose and reads the result as text through lastMenu.
 * The order matters, because the first menu after a reset shows a message instead of items. Tests
 * that depend on state lasting for the whole process run their body in a child process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/system/Process.h"
#include "base/system/Registry.h"
#include "platform/os/Desktop.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/entry/MainMenu.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/tests/QuietStart.h"
#include "qor/ui/manager/Panels.h"
#include "standins/mastercam/DialogControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/MachineControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;
namespace ui = platform::ui;

namespace {

// The menu as lines: "id text" with " grayed", " checked" and the icon
// resource; sub-menus as "text >" with their items indented; "-" separators.
void describe(const std::vector<ui::MenuItemView>& items, const std::string& indent,
              std::vector<std::string>& out) {
    // A parent line is written before its children, depth first, so an index into the flat result
    // counts nested lines too. The fixed indices used in the tests rely on this.
    for (const ui::MenuItemView& item : items) {
        if (item.separator) {
            out.push_back(indent + "-");
            continue;
        }
        std::string line = indent;
        // A sub-menu prints no id and is known by its text alone, as in "Options >".
        if (item.children.empty()) {
            line += std::to_string(item.id) + " ";
        }
        line += toUTF8(item.text);
        if (!item.children.empty()) {
            line += " >";
        }
        // The suffixes come in a fixed order, grayed, checked, icon, and expected lines must
        // follow it: "46 &Contour grayed icon.strategy_contour3d".
        if (item.grayed) {
            line += " grayed";
        }
        if (item.checked) {
            line += " checked";
        }
        if (item.itemData != 0) {
            // Nonzero item data is read as a pointer to null-terminated UTF-16 text. That text
            // must still exist when the menu is described, which happens after showMainMenu has
            // returned.
            line += " " + toUTF8(reinterpret_cast<const char16_t*>(item.itemData));
        }
        out.push_back(line);
        describe(item.children, indent + "  ", out);
    }
}

std::vector<std::string> lastMenu() {
    std::vector<std::string> lines;
    describe(ui::lastTrackedMenu(), "", lines);
    return lines;
}

// The keys held down while the menu is built.
std::set<int> heldKeys;

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::prepareQuietStart();
        // The menu lists every locale and remembers the first menu of the
        // process: each test starts from the built-in locale alone and a menu
        // that was never shown.
        resetMainMenu();
        // The old locales go before the built-in one is fetched, so the pointer kept in native
        // belongs to the new set and stays usable until TearDown.
        destroyLocales();
        native = getNativeLocale(u"Built-in");
        setCurrentLocale(native);
        ApplicationContext::create();
        MasterCam::beginSession();
        Options::options().set(Options::Values{});
        heldKeys.clear();
        // The provider looks at heldKeys on each call, so a test changes the pressed keys by
        // assigning the set, without installing the provider again. 0x8000 is the key-down bit of
        // a Win32 key state.
        platform::setKeyStateProvider(
            [](int key) -> uint16_t { return heldKeys.contains(key) ? 0x8000 : 0; });
        // Cleared last, so that nothing recorded during the setup counts as an interaction of the
        // test.
        ui::clearInteractionJournal();
    }
    void TearDown() override {
        // A test may have left another language current; the built-in one is put back before the
        // rest is taken down.
        setCurrentLocale(native);
        resetMainMenu();
        platform::setKeyStateProvider(nullptr);
        // The callback may hold references to locals of the test body, which are gone by now, so
        // it is dropped here.
        setOperationCreation({});
        ApplicationContext::destroy();
        MasterCam::invalidateSession();
    }

    // The first menu of the process checks where the library was loaded from:
    // here the test program, which is no add-in library. Later menus open.
    static void passHookCheck() {
        // Uses up the first menu, which brings the message and no items. Without this call the
        // command scripted by the next choose would meet no menu.
        showMainMenu();
        ui::clearInteractionJournal();
    }
    // The menu with the command chosen (0: dismissed).
    static void choose(uint32_t command) {
        // The answer is queued before the menu is shown, because showMainMenu handles the choice
        // before it returns. The script has to stay alive across that call.
        ui::InteractionScript script;
        script.answer(command);
        showMainMenu();
    }
    static void setLocales() {
        // The names are created out of order on purpose of the sort check: the menu is expected to
        // list de, en, fr after the built-in locale.
        for (const char16_t* name : {u"fr", u"en", u"de"}) {
            findOrCreateLocale(name);
        }
        setCurrentLocale(findLocale(u"en"));
    }
    static std::u16string storedText(const char16_t* name) {
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                            RegistryKey::kRead, RegistryKey::kDefaultView);
        return key.getText(name).valueOr(u"<none>");
    }

    qortest::TempFolder settings;
    control::HostScope host;
    Locale* native = nullptr;
};

// The Support block in its expected order, ready to be inserted between the languages and the
// closing items of the full menu.
const std::vector<std::string> SUPPORT_ITEMS = {
    "Support >",          "  30 Check for Update...", "  33 FAQ", "  34 News Feed", "  35 &Feedback",
    "  36 System Report", "  31 Modification Info",
};

}  // namespace

// The library checked against the host's C-hook folder: its name in any
// letter case, reached through any form of the folder, passes.
TEST_F(MainMenuTest, HookLocationCases) {
    namespace fs = std::filesystem;
    const fs::path folder = settings / "chooks";
    const fs::path elsewhere = settings / "elsewhere";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    { std::ofstream(folder / "qorhook.so") << "library"; }
    { std::ofstream(elsewhere / "qorhook.so") << "library"; }
    // A second name for the very same file, in another folder and other letter case. The file
    // system must tell letter cases apart, since this folder already holds a separate qorhook.so.
    fs::create_hard_link(folder / "qorhook.so", elsewhere / "QorHook.SO");
    fs::create_directory_symlink(folder, settings / "alias");
    const std::u16string hookFolder = fromUTF8(folder.string());
    // An empty text in shown means that the location passes.
    struct Case {
        fs::path library;
        std::u16string shown;
    };
    // The first three paths reach the library itself: directly, by the hard link and through the
    // symbolic link. The fourth names a file that was not created, so the rename message depends
    // on the name. The last has the right name but is a different file outside the hook folder.
    const Case cases[] = {
        {folder / "qorhook.so", u""},
        {elsewhere / "QorHook.SO", u""},
        {settings / "alias/qorhook.so", u""},
        {folder / "qorhook.sox",
         u"The C-hook has been renamed to 'qorhook.sox' and will not run properly. You need to repair the "
         u"Lumaro "
         u"installation."},
        {elsewhere / "qorhook.so",
         u"The C-hook is not run from the current Mastercam C-hook folder ('" + hookFolder +
             u"'). You need to change the C-hook folder or Lumaro may not run properly."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkHookLocation(fromUTF8(c.library.string()), hookFolder), c.shown) << c.library;
    }
}

// The first menu of a process that fails the check shows only the message;
// the second one shows the menu. In a child process: the check is once per process.
TEST_F(MainMenuTest, TheHookCheckRunsOncePerProcess) {
    // Failures recorded in the child do not reach the parent by themselves, so the child turns
    // them into its return value and the parent expects 0.
    const int outcome = qortest::runInChild(
        [] {
            // Messages are compared with the count taken here, so earlier ones do not matter.
            const size_t before = control::shownMessages().size();
            showMainMenu();
            // An empty journal shows that no menu was opened along with the message.
            EXPECT_TRUE(ui::interactionJournal().empty());
            EXPECT_EQ(control::shownMessages().size(), before + 1);
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            // The rest of the message holds the name of the test program and is left open.
            EXPECT_EQ(control::shownMessages().back().rfind(
                          "Lumaro for Mastercam: The C-hook has been renamed to '", 0),
                      0u);
            showMainMenu();
            EXPECT_EQ(control::shownMessages().size(), before + 1);
            EXPECT_FALSE(ui::lastTrackedMenu().empty());
            return ::testing::Test::HasFailure() ? 1 : 0;
        },
        std::chrono::seconds(60));
    EXPECT_EQ(outcome, 0);
}

// Outside beta mode: no Morph, no Defaults, the integrated arc filter marked
// whatever is stored, and Options grayed until Shift and Ctrl were held while
// a menu was built (then for the rest of the process). Without a milling
// machine group the strategies are grayed. Locales sort as 200 + i.
TEST_F(MainMenuTest, TheMenuOutsideBetaMode) {
    // Once unlocked, the Options stay open for the rest of the process, so this runs in a child to
    // keep other tests unaffected.
    const int outcome = qortest::runInChild(
        [] {
            passHookCheck();
            setLocales();
            // 0 is the value that choosing the old arc filter stores. The menu must still mark the
            // integrated one, which shows that the stored value is ignored here.
            Options::options().setArcFilter(0);
            Options::options().setAllowMultiThreading(true);
            choose(0);
            std::vector<std::string> expected = {
                "1 Lumaro grayed",
                "-",
                "&New Toolpath >",
                "  46 &Contour grayed icon.strategy_contour3d",
                "  45 Poc&ket grayed icon.strategy_pocket3d",
                "  48 Constant Cut grayed icon.strategy_adaptive3d",
                "  49 &Horizontal grayed icon.strategy_horizontal",
                "  60 &Facing grayed icon.strategy_facing",
                "  61 &Project grayed icon.strategy_project",
                "  62 &Hybrid grayed icon.strategy_hybrid",
                "  55 &Parallel grayed icon.strategy_parallel",
                "  56 &Parallel Roughing grayed icon.strategy_parallel_roughing",
                "  9 P&encil grayed icon.strategy_pencil",
                "  57 &Radial grayed icon.strategy_radial",
                "  58 Sp&iral grayed icon.strategy_spiral",
                "  59 &Scallop grayed icon.strategy_scallop",
                "  18 Swarf grayed icon.strategy_swarf",
                "  19 Drilling grayed icon.strategy_drilling",
                "-",
                "23 &Preferences...",
                "Options > grayed",
                "  16388 Use Integrated Arc Filter checked",
                "  16389 Use Mastercam Arc Filter",
                "  16390 Use Old LMRX Arc Filter",
                "  16392 Beta Mode",
                "Languages >",
                "  16396 &Edit",
                "  -",
                "  200 Built-in",
                "  201 de",
                "  202 en checked",
                "  203 fr",
            };
            // The comparison covers the whole menu, so an added, missing or moved item fails the
            // test.
            expected.insert(expected.end(), SUPPORT_ITEMS.begin(), SUPPORT_ITEMS.end());
            expected.insert(expected.end(),
                            {"16393 Allow multi threading checked", "39 &Help", "40 &About", "41 &Log"});
            EXPECT_EQ(lastMenu(), expected);

            // Shift alone must not unlock the Options.
            heldKeys = {platform::kKeyShift};
            choose(0);
            // Index 20 is the Options line: title, separator and sub-menu heading take 0 to 2, the
            // fifteen strategies 3 to 17, then a separator and Preferences at 18 and 19.
            EXPECT_EQ(lastMenu()[20], "Options > grayed");
            heldKeys = {platform::kKeyShift, platform::kKeyControl};
            choose(0);
            EXPECT_EQ(lastMenu()[20], "Options >");
            heldKeys.clear();
            choose(0);
            EXPECT_EQ(lastMenu()[20], "Options >");
            // Shift and Ctrl without a digit key leave the kernel folder selection at 0.
            EXPECT_EQ(Options::options().get(&Options::Values::kernelFolderSelection), 0u);
            return ::testing::Test::HasFailure() ? 1 : 0;
        },
        std::chrono::seconds(60));
    EXPECT_EQ(outcome, 0);
}

// In beta mode with a milling group: Morph, the Defaults and the stored arc
// filter; Options open. Shift, Ctrl, '1' and '3' choose kernel folder 3 in
// memory, stored with the options when "Beta Mode" is chosen.
TEST_F(MainMenuTest, TheMenuInBetaModeAndTheKernelFolderKeys) {
    passHookCheck();
    // With this group present the strategy lines are expected without "grayed".
    control::setMachineGroup(control::makeMachineGroup(1, 1));
    Options::options().setBetaMode(true);
    Options::options().setArcFilter(1);
    Options::options().setAllowMultiThreading(false);
    // With both digits held the selection expected below is 3, not 1 or 13.
    heldKeys = {platform::kKeyShift, platform::kKeyControl, '1', '3'};
    choose(0);
    const std::vector<std::string> menu = lastMenu();
    // Stops the test if the menu is too short, because the range taken below reaches up to index
    // 29.
    ASSERT_GE(menu.size(), 31u);
    EXPECT_EQ(menu[3], "  46 &Contour icon.strategy_contour3d");
    // Morph adds one line to the strategies, which moves the Options from index 20 to 21.
    EXPECT_EQ(menu[18], "  63 &Morph icon.strategy_morph");
    EXPECT_EQ(
        std::vector<std::string>(menu.begin() + 21, menu.begin() + 30),
        (std::vector<std::string>{
            "Options >", "  16388 Use Integrated Arc Filter", "  16389 Use Mastercam Arc Filter checked",
            "  16390 Use Old LMRX Arc Filter", "  16392 Beta Mode checked", "Defaults >",
            "  16394 Save To File", "  16395 Load From File", "Languages >"}));
    EXPECT_EQ(menu[menu.size() - 4], "16393 Allow multi threading");
    EXPECT_EQ(Options::options().get(&Options::Values::kernelFolderSelection), 3u);
    // 99 is the fallback for a missing value, so getting it back proves that the selection has not
    // been written to the registry yet.
    EXPECT_EQ(RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(), RegistryKey::kRead,
                                RegistryKey::kDefaultView)
                  .getInteger(u"kernel folder selection")
                  .valueOr(99),
              99u);

    // The keys are released first, so the 3 stored by the next command must be the one remembered
    // from the previous menu.
    heldKeys.clear();
    choose(MENU_BETA_MODE);
    EXPECT_FALSE(Options::options().getBetaMode());
    // A separate Options object loads what was stored; the shared one would only repeat what is in
    // memory.
    Options stored;
    stored.load();
    EXPECT_EQ(stored.get(&Options::Values::kernelFolderSelection), 3u);
    EXPECT_FALSE(stored.getBetaMode());
}

// Each command and what it leaves behind: options, pages and documents handed
// to the desktop, dialogs, boxes, the creation of an operation and languages.
TEST_F(MainMenuTest, CommandsAndWhatTheyDo) {
    passHookCheck();
    control::setMachineGroup(control::makeMachineGroup(1, 1));
    setLocales();
    std::vector<Strategy::Type> created;
    // Records the strategies instead of creating operations and reports success. It refers to the
    // local vector, and TearDown removes it.
    setOperationCreation([&](Strategy::Type strategy) {
        created.push_back(strategy);
        return true;
    });
    // One command with the outcome given to desktop requests, then the targets, messages and first
    // dialog expected from it.
    struct Case {
        uint32_t command;
        bool shellSucceeds;
        std::vector<std::u16string> opened;
        std::vector<std::string> shown;
        std::u16string dialog;  // the template of the dialog shown
    };
    const std::u16string web = Product::getWebSite();
    // Dismissing the menu and choosing its title do nothing. A failed desktop request brings a
    // message for the update check and the help, but none for the FAQ. Commands 55 and 19 are
    // strategies; their effect is checked after the loop, in the order they are listed here.
    const Case cases[] = {
        {0, true, {}, {}, u""},
        {MENU_TITLE, true, {}, {}, u""},
        {MENU_CHECK_FOR_UPDATE, true, {Product::getDownloadUrl()}, {}, u""},
        {MENU_CHECK_FOR_UPDATE,
         false,
         {Product::getDownloadUrl()},
         {"Latest Version: Failed to get the latest version."},
         u""},
        {MENU_FAQ, false, {web + u"/index.php?page=faq"}, {}, u""},
        {MENU_NEWS_FEED, true, {web + u"/feeds/news/"}, {}, u""},
        {MENU_FEEDBACK,
         true,
         {u"mailto:support@varno.example?subject=Lumaro%2024.0.0.32854%20feedback&body=%3CPlease%20describe%"
          u"20your%"
          u"20issue%20here%3E"},
         {},
         u""},
        {MENU_HELP, true, {u"https://docs.lumaro.example/docs/lmrx"}, {}, u""},
        {MENU_HELP,
         false,
         {u"https://docs.lumaro.example/docs/lmrx"},
         {"Lumaro for Mastercam: Unable to open documentation website."},
         u""},
        {MENU_ABOUT, true, {}, {}, u"qorhook.dialog.about"},
        {MENU_PREFERENCES, true, {}, {}, u"qor.dialog.preferences"},
        {MENU_EDIT_TRANSLATIONS, true, {}, {}, u"qor.dialog.localization"},
        {MENU_LOG, true, {}, {}, u"qor.dialog.messages"},
        {MENU_MODIFICATION_INFO, true, {}, {}, u"qor.dialog.memo"},
        {55, true, {}, {}, u""},
        {19, true, {}, {}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A new recorder for each case keeps the requests of earlier cases out of the comparison.
        ShellOpenRecording shell(c.shellSucceeds);
        ui::clearInteractionJournal();
        const size_t shownBefore = control::shownMessages().size();
        choose(c.command);
        std::vector<std::u16string> opened;
        for (const ShellOpenRecord& record : shell.opens()) {
            opened.push_back(record.target);
        }
        EXPECT_EQ(opened, c.opened);
        // The host's list keeps growing, so only the part added since shownBefore belongs to this
        // case.
        const std::vector<std::string> shown = control::shownMessages();
        EXPECT_EQ(
            std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), shown.end()),
            c.shown);
        std::u16string dialog;
        for (const ui::InteractionRecord& record : ui::interactionJournal()) {
            // Only the first dialog is kept; others opened by the same command would not be
            // compared.
            if (record.kind == "dialog" && dialog.empty()) {
                dialog = record.name;
            }
        }
        EXPECT_EQ(dialog, c.dialog);
    }
    EXPECT_EQ(created, (std::vector<Strategy::Type>{Strategy::PARALLEL, Strategy::DRILLING}));

    // Options switched and stored at once (the arc filters once Shift and Ctrl opened the options).
    heldKeys = {platform::kKeyShift, platform::kKeyControl};
    choose(MENU_OLD_ARC_FILTER);
    EXPECT_EQ(Options::options().getArcFilter(), 0);
    choose(MENU_HOST_ARC_FILTER);
    EXPECT_EQ(Options::options().getArcFilter(), 1);
    heldKeys.clear();
    // The setting is compared with its value before the command, so the check holds whatever the
    // default is.
    const bool threading = Options::options().getAllowMultiThreading();
    choose(MENU_MULTI_THREADING);
    EXPECT_NE(Options::options().getAllowMultiThreading(), threading);
    Options stored;
    stored.load();
    EXPECT_NE(stored.getAllowMultiThreading(), threading);

    // A language by its place in the sorted list: "de" is 201 after "Built-in".
    choose(MENU_FIRST_LOCALE + 1);
    EXPECT_EQ(getCurrentLocaleName(), u"de");
    EXPECT_EQ(storedText(u"locale name"), u"de");
    EXPECT_EQ(storedText(u"locale path"), u"");
    // Four locales fill the places 200 to 203, so 204 is the first one without a locale.
    choose(MENU_FIRST_LOCALE + 4);  // past the end: nothing
    EXPECT_EQ(getCurrentLocaleName(), u"de");
    // The locale is loaded as "de", and the upper-case spelling is refused.
    EXPECT_FALSE(selectLocale(u"DE"));
    EXPECT_EQ(getTextOrEmpty(nullptr), u"");
}

// The preferences command runs the preferences dialog over the menu's owner;
// what the dialog accepts is current and stored.
TEST_F(MainMenuTest, PreferencesAreEditedInTheirDialog) {
    passHookCheck();
    ui::InteractionScript script;
    script.answer(MENU_PREFERENCES);
    // This step waits for the dialog with the named template and runs while showMainMenu is still
    // busy, since the dialog opens from within the command.
    script.act(
        [](const ui::Interaction& shown) {
            ui::UiDriver driver(shown.window);
            EXPECT_EQ(ui::getWindowText(shown.window), u"Preferences");
            EXPECT_NE(ui::getWindow(shown.window, ui::GW_OWNER), nullptr);
            EXPECT_TRUE(driver.check(1042, false));  // "Ask before removal" on the first page
            driver.click(ui::IDOK);
        },
        u"qor.dialog.preferences");
    showMainMenu();
    // Proves that both steps were used. If the dialog had not opened, the expectations inside the
    // step would be skipped without a failure.
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_FALSE(Options::options().get(&Options::Values::askBeforeRemoval));
    Options stored;
    stored.load();
    EXPECT_FALSE(stored.get(&Options::Values::askBeforeRemoval));
}

// Saving the defaults to a chosen file, loading them back, and a file that is
// no defaults file.
TEST_F(MainMenuTest, DefaultsFilesInBetaMode) {
    passHookCheck();
    // The save and load items belong to the Defaults sub-menu, which the menu has only in beta
    // mode.
    Options::options().setBetaMode(true);
    const std::filesystem::path file = settings / "mine.qordefaults";
    const std::filesystem::path good = settings / "good.qordefaults";
    const std::filesystem::path bad = settings / "bad.qordefaults";
    { std::ofstream(good) << R"({"parallel": "<parameters/>"})"; }
    { std::ofstream(bad) << "not defaults"; }
    std::vector<ui::FileDialogRequest> requests;
    std::vector<std::filesystem::path> answers = {file, good, bad};
    ui::CommonDialogProvider provider;
    provider.file = [&](const ui::FileDialogRequest& request) {
        // The request is stored before the answer is looked up, so size() - 1 is the place of the
        // current dialog: the first takes answers[0]. There must be one path for each dialog
        // opened.
        requests.push_back(request);
        ui::FileDialogOutcome outcome;
        outcome.accepted = true;
        outcome.result = fromUTF8(answers[requests.size() - 1].string());
        outcome.filterIndex = 2;
        return outcome;
    };
    // Declared after the provider and the vectors it refers to, so the scope ends before they are
    // destroyed.
    ui::CommonDialogProviderScope scope(provider);
    const size_t shownBefore = control::shownMessages().size();
    // The three commands use up the answers in order: save to mine, load good, load bad.
    choose(MENU_SAVE_DEFAULTS);
    EXPECT_TRUE(std::filesystem::exists(file));
    choose(MENU_LOAD_DEFAULTS);
    choose(MENU_LOAD_DEFAULTS);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].title, u"Save Defaults");
    EXPECT_NE(requests[0].flags & ui::OFN_OVERWRITEPROMPT, 0u);
    // The length is given because the text contains null characters, at which the plain
    // constructor would stop. The four parts with their nulls make 10 + 4 + 25 + 14 = 53.
    EXPECT_EQ(requests[0].filter,
              std::u16string(u"All (*.*)\0*.*\0Defaults (*.qordefaults)\0*.qordefaults\0", 53));
    EXPECT_EQ(requests[0].filterIndex, 2u);
    EXPECT_EQ(requests[0].defaultExtension, u"qordefaults");
    EXPECT_FALSE(requests[1].save);
    EXPECT_EQ(requests[1].title, u"Select Defaults File");
    EXPECT_NE(requests[1].flags & ui::OFN_FILEMUSTEXIST, 0u);
    const std::vector<std::string> shown = control::shownMessages();
    // Both messages come from the two loads; saving is expected to show none.
    EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), shown.end()),
              (std::vector<std::string>{
                  "Defaults Applied: Defaults have been applied, please restart the application.",
                  "Defaults Failed: Defaults could not be applied."}));
}
