/*
 * Builds the popup menu, tracks it and carries out the chosen command in one call. showMainMenu
 * refreshes the host state, checks the library's location, reads the held keys and calls
 * buildMenu, which takes gray states and check marks from the options and the host. The chosen
 * identifier goes to runCommand, which searches the strategy table first and a switch afterwards.
 * STRATEGY_ITEMS serves both building and dispatch, and rememberedLocales carries the sorted
 * language list from one to the other, so an identifier must mean the same on both sides.
 */
#include "qor/entry/MainMenu.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/Format.h"
#include "base/Module.h"
#include "base/TextEditing.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/net/UpdateCheck.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/Process.h"
#include "base/system/Registry.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/VersionCheck.h"
#include "qor/document/DefaultsExchange.h"
#include "qor/entry/ToolpathGenerator.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/ui/manager/AboutDialog.h"
#include "qor/ui/preferences/LocalizationDialog.h"
#include "qor/ui/preferences/OptionsTreeDialog.h"
#include "qor/ui/reports/MainMenuReports.h"

namespace ui = platform::ui;

namespace {

const Message TITLE = "Lumaro";
const Message NEW_TOOLPATH = "&New Toolpath";
const Message PREFERENCES = "&Preferences...";
const Message OPTIONS = "Options";
const Message DEFAULTS = "Defaults";
const Message LANGUAGES = "Languages";
const Message SUPPORT = "Support";
const Message HELP = "&Help";
const Message NEW_VERSION = "New Version is Available";
const Message ABOUT = "&About";
const Message LOG = "&Log";
const Message INTEGRATED_ARC_FILTER = "Use Integrated Arc Filter";
const Message HOST_ARC_FILTER = "Use Mastercam Arc Filter";
const Message OLD_ARC_FILTER = "Use Old LMRX Arc Filter";
const Message SAVE_DEFAULTS = "Save To File";
const Message LOAD_DEFAULTS = "Load From File";
const Message EDIT_TRANSLATIONS = "&Edit";
const Message CHECK_FOR_UPDATE = "Check for Update...";
const Message FAQ = "FAQ";
const Message NEWS_FEED = "News Feed";
const Message FEEDBACK = "&Feedback";
const Message SYSTEM_REPORT = "System Report";
const Message MODIFICATION_INFO = "Modification Info";
// %1 is the file name the library was found under, not the expected one.
const Message RENAMED =
    "The C-hook has been renamed to '%1' and will not run properly. You need to repair the Lumaro "
    "installation.";
// %1 receives the host's C-hook folder in its long form.
const Message OTHER_FOLDER =
    "The C-hook is not run from the current Mastercam C-hook folder ('%1'). You need to change the C-hook "
    "folder "
    "or Lumaro may not run properly.";
const Message LATEST_VERSION = "Latest Version";
const Message LATEST_VERSION_FAILED = "Failed to get the latest version.";
const Message DOCUMENTATION_FAILED = "Unable to open documentation website.";
const Message SAVE_DEFAULTS_TITLE = "Save Defaults";
const Message SELECT_DEFAULTS_TITLE = "Select Defaults File";
const Message DEFAULTS_FAILED_CAPTION = "Defaults Failed";
const Message DEFAULTS_FAILED = "Defaults could not be applied.";
const Message DEFAULTS_APPLIED_CAPTION = "Defaults Applied";
const Message DEFAULTS_APPLIED = "Defaults have been applied, please restart the application.";
const Message STRATEGY_CONTOUR = "&Contour";
const Message STRATEGY_POCKET = "Poc&ket";
const Message STRATEGY_CONSTANT_CUT = "Constant Cut";
const Message STRATEGY_HORIZONTAL = "&Horizontal";
const Message STRATEGY_FACING = "&Facing";
const Message STRATEGY_PROJECT = "&Project";
const Message STRATEGY_HYBRID = "&Hybrid";
const Message STRATEGY_PARALLEL = "&Parallel";
const Message STRATEGY_PARALLEL_ROUGHING = "&Parallel Roughing";
const Message STRATEGY_PENCIL = "P&encil";
const Message STRATEGY_RADIAL = "&Radial";
const Message STRATEGY_SPIRAL = "Sp&iral";
const Message STRATEGY_SCALLOP = "&Scallop";
const Message STRATEGY_SWARF = "Swarf";
const Message STRATEGY_DRILLING = "Drilling";
const Message STRATEGY_MORPH = "&Morph";

// Fixed English texts of the menu.
constexpr const char16_t* BETA_MODE_TEXT = u"Beta Mode";
constexpr const char16_t* MULTI_THREADING_TEXT = u"Allow multi threading";

// The setting of the documentation site the help item opens.
constexpr const char16_t* DOCUMENTATION_SITE_SETTING = u"DocumentationSite";
constexpr const char16_t* DOCUMENTATION_SITE = u"https://docs.lumaro.example";

// One row of the New Toolpath submenu: buildMenu makes the item from it, and runCommand maps the
// command back to the strategy.
struct StrategyItem {
    // Points at the Message instead of holding a text, so getMessageText resolves it anew for each
    // menu built.
    const Message* text;
    // Kept in the menu item as a bare pointer, so it must outlive the menu; the table's string
    // literals do.
    const char16_t* icon;
    // Must differ from the MainMenuCommand values and stay below MENU_FIRST_LOCALE: runCommand
    // searches this table first, so a shared number would hide the other command.
    uint32_t command;
    Strategy::Type strategy;
};

// The submenu shows the rows in this order. The size has to match the list: with 17 for these 16
// rows the last would hold a null text, which buildMenu dereferences. Choosing Contour returns 46,
// and runCommand finds Strategy::CONTOUR in the first row.
const std::array<StrategyItem, 16> STRATEGY_ITEMS = {{
    {&STRATEGY_CONTOUR, u"icon.strategy_contour3d", 46, Strategy::CONTOUR},
    {&STRATEGY_POCKET, u"icon.strategy_pocket3d", 45, Strategy::POCKET},
    {&STRATEGY_CONSTANT_CUT, u"icon.strategy_adaptive3d", 48, Strategy::ADAPTIVE_CLEARING},
    {&STRATEGY_HORIZONTAL, u"icon.strategy_horizontal", 49, Strategy::HORIZONTAL_CLEARING},
    {&STRATEGY_FACING, u"icon.strategy_facing", 60, Strategy::FACING},
    {&STRATEGY_PROJECT, u"icon.strategy_project", 61, Strategy::PROJECT},
    {&STRATEGY_HYBRID, u"icon.strategy_hybrid", 62, Strategy::HYBRID},
    {&STRATEGY_PARALLEL, u"icon.strategy_parallel", 55, Strategy::PARALLEL},
    {&STRATEGY_PARALLEL_ROUGHING, u"icon.strategy_parallel_roughing", 56, Strategy::PARALLEL_ROUGHING},
    {&STRATEGY_PENCIL, u"icon.strategy_pencil", 9, Strategy::PENCIL},
    {&STRATEGY_RADIAL, u"icon.strategy_radial", 57, Strategy::RADIAL},
    {&STRATEGY_SPIRAL, u"icon.strategy_spiral", 58, Strategy::SPIRAL},
    {&STRATEGY_SCALLOP, u"icon.strategy_scallop", 59, Strategy::SCALLOP},
    {&STRATEGY_SWARF, u"icon.strategy_swarf", 18, Strategy::SWARF},
    {&STRATEGY_DRILLING, u"icon.strategy_drilling", 19, Strategy::DRILLING},
    {&STRATEGY_MORPH, u"icon.strategy_morph", 63, Strategy::MORPH},
}};

// Key codes of isKeyDown.
constexpr uint32_t KEY_SHIFT = 2;
constexpr uint32_t KEY_CONTROL = 5;
constexpr uint32_t KEY_ONE = 13;
constexpr uint32_t KEY_TWO = 14;
constexpr uint32_t KEY_THREE = 15;
constexpr uint32_t KEY_X = 16;

// The options store the arc filter as one of these numbers, so renumbering them would change the
// meaning of saved settings.
constexpr uint32_t ARC_FILTER_OLD = 0;
constexpr uint32_t ARC_FILTER_HOST = 1;
constexpr uint32_t ARC_FILTER_INTEGRATED = 2;

constexpr const char16_t* OWNER_CLASS = u"qor.MainMenuOwner";

// Process-wide state of the menu.
bool hookCheckPending = true;
// Set by readUnlockKeys and kept after the keys are released; while it is false, buildMenu grays
// the Options submenu.
bool optionsUnlocked = false;
// The language names in the order of the menu last built; an item's identifier less
// MENU_FIRST_LOCALE is the index into it.
std::vector<std::u16string> rememberedLocales;
OperationCreation operationCreation;

// One item: its command, text, check mark, gray state and, for the strategy
// items, the name of its icon resource as the item's data.
void addItem(ui::MenuHandle menu, uint32_t command, const std::u16string& text, bool enabled = true,
             bool checked = false, const char16_t* icon = nullptr) {
    ui::MenuItemInfo info;
    info.mask = ui::MIIM_ID | ui::MIIM_STRING | ui::MIIM_STATE | ui::MIIM_FTYPE | ui::MIIM_DATA;
    info.type = ui::MFT_STRING;
    info.state = (enabled ? ui::MFS_ENABLED : ui::MFS_GRAYED) | (checked ? ui::MFS_CHECKED : 0);
    info.id = command;
    // The item structure takes a writable pointer, so the text is copied; the copy has to live
    // until insertMenuItem returns.
    std::u16string buffer = text;
    info.text = buffer.data();
    info.itemData = reinterpret_cast<uintptr_t>(icon);
    // The item count is the position just past the last item, so each call appends: a menu of 3
    // items gets the new one at position 3.
    ui::insertMenuItem(menu, static_cast<uint32_t>(ui::getMenuItemCount(menu)), true, info);
}

void addSeparator(ui::MenuHandle menu) { ui::appendMenu(menu, ui::MF_SEPARATOR, 0, nullptr); }

void addSubmenu(ui::MenuHandle menu, ui::MenuHandle submenu, const std::u16string& text,
                bool enabled = true) {
    // With MF_POPUP the identifier argument carries the submenu's handle instead of a command.
    ui::appendMenu(menu, ui::MF_POPUP | (enabled ? ui::MF_ENABLED : ui::MF_GRAYED),
                   reinterpret_cast<uintptr_t>(submenu), text.c_str());
}

// One positive answer of the three is enough. When all are negative, buildMenu still lists the
// strategies but grays them.
bool millingGroupActive() {
    return MasterCam::isMillingGroupKind() || MasterCam::isMillingGroupA() || MasterCam::isMillingGroupB();
}

// Shift and Ctrl held (or beta mode) open the options for the process; with
// them the keys 'X', '1', '2' and '3' choose the kernel folder, the last held
// of that order winning. The choice is stored with the next save of the options.
void readUnlockKeys() {
    Options& options = Options::options();
    // Beta mode alone is enough; without it both keys must be down while the menu is being opened.
    if (!(isKeyDown(KEY_SHIFT) && isKeyDown(KEY_CONTROL)) && !options.getBetaMode()) {
        return;
    }
    // Nothing here sets it back, so later menus keep the options open even after beta mode is
    // switched off.
    optionsUnlocked = true;
    const std::pair<uint32_t, uint32_t> keys[] = {{KEY_X, 0}, {KEY_ONE, 1}, {KEY_TWO, 2}, {KEY_THREE, 3}};
    // The loop goes on after a hit: with '1' and '3' both held, 1 is set first and 3 replaces it.
    for (const auto& [key, selection] : keys) {
        if (isKeyDown(key)) {
            options.set(&Options::Values::kernelFolderSelection, selection);
        }
    }
}

// Builds the whole menu; the caller destroys it.
ui::MenuHandle buildMenu() {
    const Options& options = Options::options();
    const bool beta = options.getBetaMode();
    ui::MenuHandle menu = ui::createPopupMenu();
    addItem(menu, MENU_TITLE, getMessageText(TITLE), false);
    addSeparator(menu);

    ui::MenuHandle strategies = ui::createPopupMenu();
    const bool milling = millingGroupActive();
    for (const StrategyItem& item : STRATEGY_ITEMS) {
        // Without beta mode Morph is left out altogether, whereas an inactive milling group just
        // grays the items.
        if (item.strategy != Strategy::MORPH || beta) {
            addItem(strategies, item.command, getMessageText(*item.text), milling, false, item.icon);
        }
    }
    addSubmenu(menu, strategies, getMessageText(NEW_TOOLPATH));
    addSeparator(menu);
    addItem(menu, MENU_PREFERENCES, getMessageText(PREFERENCES));

    // A submenu that cannot be created is left out and the rest of the menu is still built; the
    // submenus below follow the same rule.
    if (ui::MenuHandle optionsMenu = ui::createPopupMenu()) {
        // Outside beta mode the integrated filter carries the check mark whatever number is
        // stored; in beta mode a stored 1 marks the host's filter.
        const uint32_t arcFilter =
            beta ? static_cast<uint32_t>(options.getArcFilter()) : ARC_FILTER_INTEGRATED;
        addItem(optionsMenu, MENU_INTEGRATED_ARC_FILTER, getMessageText(INTEGRATED_ARC_FILTER), true,
                arcFilter == ARC_FILTER_INTEGRATED);
        addItem(optionsMenu, MENU_HOST_ARC_FILTER, getMessageText(HOST_ARC_FILTER), true,
                arcFilter == ARC_FILTER_HOST);
        addItem(optionsMenu, MENU_OLD_ARC_FILTER, getMessageText(OLD_ARC_FILTER), true,
                arcFilter == ARC_FILTER_OLD);
        addItem(optionsMenu, MENU_BETA_MODE, BETA_MODE_TEXT, true, beta);
        // The items inside are added enabled; the lock sits on the submenu's own entry, which
        // cannot be opened while grayed.
        addSubmenu(menu, optionsMenu, getMessageText(OPTIONS), optionsUnlocked);
    }
    if (beta) {
        if (ui::MenuHandle defaults = ui::createPopupMenu()) {
            addItem(defaults, MENU_SAVE_DEFAULTS, getMessageText(SAVE_DEFAULTS));
            addItem(defaults, MENU_LOAD_DEFAULTS, getMessageText(LOAD_DEFAULTS));
            addSubmenu(menu, defaults, getMessageText(DEFAULTS));
        }
    }
    if (ui::MenuHandle languages = ui::createPopupMenu()) {
        addItem(languages, MENU_EDIT_TRANSLATIONS, getMessageText(EDIT_TRANSLATIONS));
        addSeparator(languages);
        std::vector<std::u16string> names = getLocaleNames();
        // The order is that of UTF-16 code units, not of a language: a name starting with 'É'
        // (U+00C9) comes after one starting with 'Z' (U+005A).
        std::sort(names.begin(), names.end());
        const std::u16string current = getCurrentLocaleName();
        // Identifier and index run in step: the third name has index 2 and gets 200 + 2 = 202.
        for (size_t i = 0; i < names.size(); ++i) {
            addItem(languages, MENU_FIRST_LOCALE + static_cast<uint32_t>(i), names[i], true,
                    names[i] == current);
        }
        // Handed over after the loop, since names must not be read once moved from. selectLanguage
        // depends on exactly this order.
        rememberedLocales = std::move(names);
        addSubmenu(menu, languages, getMessageText(LANGUAGES));
    }
    if (ui::MenuHandle support = ui::createPopupMenu()) {
        addItem(support, MENU_CHECK_FOR_UPDATE, getMessageText(CHECK_FOR_UPDATE));
        addItem(support, MENU_FAQ, getMessageText(FAQ));
        addItem(support, MENU_NEWS_FEED, getMessageText(NEWS_FEED));
        addItem(support, MENU_FEEDBACK, getMessageText(FEEDBACK));
        addItem(support, MENU_SYSTEM_REPORT, getMessageText(SYSTEM_REPORT));
        addItem(support, MENU_MODIFICATION_INFO, getMessageText(MODIFICATION_INFO));
        addSubmenu(menu, support, getMessageText(SUPPORT));
    }
    addItem(menu, MENU_MULTI_THREADING, MULTI_THREADING_TEXT, true, options.getAllowMultiThreading());
    addItem(menu, MENU_HELP, getMessageText(HELP));
    const VersionInfo latest = getLatestVersion(true);
    // An invalid answer or a build no newer than the running one adds no item: with build 100
    // running, 100 adds nothing and 101 does.
    if (latest.valid && latest.build > Product::getVersionBuild()) {
        addItem(menu, MENU_NEW_VERSION, getMessageText(NEW_VERSION));
    }
    addItem(menu, MENU_ABOUT, getMessageText(ABOUT));
    addItem(menu, MENU_LOG, getMessageText(LOG));
    return menu;
}

// The window the menu and the commands' dialogs belong to while the menu runs.
class MenuOwner {
public:
    // own_ is set just when a null handle made this constructor create a window, so the destructor
    // leaves a caller's window alone.
    explicit MenuOwner(ui::WindowHandle given) : window_(given) {
        if (window_ == nullptr) {
            ui::registerClass(OWNER_CLASS, &ui::defWindowProcedure);
            window_ = own_ = ui::createWindow(0, OWNER_CLASS, Product::getTitle(), 0, 0, 0, 0, 0, nullptr, 0);
        }
    }
    ~MenuOwner() {
        if (own_ != nullptr) {
            ui::destroyWindow(own_);
        }
    }
    MenuOwner(const MenuOwner&) = delete;
    MenuOwner& operator=(const MenuOwner&) = delete;
    ui::WindowHandle get() const { return window_; }

private:
    ui::WindowHandle window_ = nullptr;
    ui::WindowHandle own_ = nullptr;
};

// Destroys the menu however showMainMenu is left, also when a command throws. Copying is ruled out
// because two copies would destroy the same handle.
class MenuScope {
public:
    explicit MenuScope(ui::MenuHandle menu) : menu_(menu) {}
    ~MenuScope() { ui::destroyMenu(menu_); }
    MenuScope(const MenuScope&) = delete;
    MenuScope& operator=(const MenuScope&) = delete;

private:
    ui::MenuHandle menu_;
};

// The filters of the defaults files: everything, and the defaults files (preselected).
ui::OpenFileName defaultsDialog(ui::WindowHandle owner, const Message& title, uint32_t flags) {
    ui::OpenFileName dialog;
    dialog.owner = owner;
    // The length must be given, as the constructor would otherwise stop at the first null, after
    // "All (*.*)". The four parts with their nulls take 10 + 4 + 25 + 14 = 53 characters; the
    // string's own terminator then supplies the second null that ends the list.
    dialog.filter = std::u16string(u"All (*.*)\0*.*\0Defaults (*.qordefaults)\0*.qordefaults\0", 53);
    // Filter pairs are counted from 1, so 2 is the second pair.
    dialog.filterIndex = 2;
    dialog.defaultExtension = u"qordefaults";
    dialog.title = getMessageText(title);
    dialog.flags = flags;
    // The dialog writes the chosen path into this buffer; starting with zeros, it proposes no file
    // name.
    dialog.file.assign(4096, u'\0');
    return dialog;
}

// Reads up to the first null. Copying dialog.file itself would give a string of 4096 characters,
// padding included.
std::u16string chosenPath(const ui::OpenFileName& dialog) { return std::u16string(dialog.file.data()); }

void saveDefaults(ui::WindowHandle owner) {
    ui::OpenFileName dialog =
        defaultsDialog(owner, SAVE_DEFAULTS_TITLE, ui::OFN_OVERWRITEPROMPT | ui::OFN_EXPLORER);
    if (ui::getSaveFileName(dialog)) {
        exportDefaultsToFile(MasterCam::getUnit(), chosenPath(dialog));
    }
}

void loadDefaults(ui::WindowHandle owner) {
    ui::OpenFileName dialog = defaultsDialog(
        owner, SELECT_DEFAULTS_TITLE, ui::OFN_PATHMUSTEXIST | ui::OFN_FILEMUSTEXIST | ui::OFN_EXPLORER);
    // Leaving the dialog without a file shows no message; past this point one of two boxes reports
    // the outcome.
    if (!ui::getOpenFileName(dialog)) {
        return;
    }
    if (importDefaultsFromFile(MasterCam::getUnit(), chosenPath(dialog))) {
        showHostMessage(getMessageText(DEFAULTS_APPLIED), getMessageText(DEFAULTS_APPLIED_CAPTION));
    } else {
        showHostMessage(getMessageText(DEFAULTS_FAILED), getMessageText(DEFAULTS_FAILED_CAPTION));
    }
}

void selectLanguage(uint32_t index) {
    // Drops an identifier beyond the list: with 5 names, 205 gives index 5 and nothing happens.
    if (index >= rememberedLocales.size()) {
        return;
    }
    const std::u16string name = rememberedLocales[index];
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                        RegistryKey::kWrite, RegistryKey::kDefaultView);
    // Without a writable key the choice is not stored, but the locale is still switched below for
    // the running process.
    if (!key.isNull()) {
        key.setText(u"locale name", name);
        key.setText(u"locale path", getTextOrEmpty(findLocale(name)));
    }
    selectLocale(name);
}

// Changed settings are saved at once and show in the next menu, because buildMenu reads the
// options afresh. The owner must stay a valid window until the command's dialogs have closed.
void runCommand(uint32_t command, ui::WindowHandle owner) {
    Options& options = Options::options();
    for (const StrategyItem& item : STRATEGY_ITEMS) {
        if (item.command == command) {
            if (operationCreation) {
                operationCreation(item.strategy);
            } else {
                ToolpathGenerator::createOperation(item.strategy);
            }
            return;
        }
    }
    switch (command) {
        case MENU_PREFERENCES:
            OptionsTreeDialog(ui::CWnd::FromHandle(owner)).DoModal();
            break;
        case MENU_INTEGRATED_ARC_FILTER:
        case MENU_HOST_ARC_FILTER:
        case MENU_OLD_ARC_FILTER:
            // Turns the identifier back into the stored number: 16389 gives 1, 16388 gives 2, and
            // the remaining 16390 gives 0.
            options.setArcFilter(static_cast<int32_t>(command == MENU_INTEGRATED_ARC_FILTER
                                                          ? ARC_FILTER_INTEGRATED
                                                      : command == MENU_HOST_ARC_FILTER ? ARC_FILTER_HOST
                                                                                        : ARC_FILTER_OLD));
            options.save();
            break;
        case MENU_BETA_MODE:
            options.setBetaMode(!options.getBetaMode());
            options.save();
            break;
        case MENU_MULTI_THREADING:
            options.setAllowMultiThreading(!options.getAllowMultiThreading());
            options.save();
            break;
        case MENU_SAVE_DEFAULTS:
            saveDefaults(owner);
            break;
        case MENU_LOAD_DEFAULTS:
            loadDefaults(owner);
            break;
        case MENU_EDIT_TRANSLATIONS:
            panels::showLocalizationDialog(owner);
            break;
        case MENU_CHECK_FOR_UPDATE:
            if (!shellOpen(Product::getDownloadUrl())) {
                showHostMessage(getMessageText(LATEST_VERSION_FAILED), getMessageText(LATEST_VERSION));
            }
            break;
        case MENU_NEW_VERSION:
            setInternetOffline(false);
            shellOpen(Product::getDownloadUrl());
            break;
        case MENU_FAQ:
            setInternetOffline(false);
            shellOpen(Product::getWebSite() + u"/index.php?page=faq");
            break;
        case MENU_NEWS_FEED:
            setInternetOffline(false);
            shellOpen(Product::getWebSite() + u"/feeds/news/");
            break;
        case MENU_FEEDBACK:
            shellOpen(getFeedbackUrl());
            break;
        case MENU_HELP:
            if (!shellOpen(Product::getSetting(DOCUMENTATION_SITE_SETTING, DOCUMENTATION_SITE) +
                           u"/docs/lmrx")) {
                showHostMessage(getMessageText(DOCUMENTATION_FAILED), Product::getTitle());
            }
            break;
        case MENU_ABOUT:
            panels::AboutDialog().DoModal();
            break;
        case MENU_SYSTEM_REPORT:
            showSystemReport();
            break;
        case MENU_MODIFICATION_INFO:
            showModificationInfo();
            break;
        case MENU_LOG:
            showOperationLog();
            break;
        default:
            // The languages are numbered from 200 on; the commands above are the menu's own.
            if (command >= MENU_FIRST_LOCALE) {
                selectLanguage(command - MENU_FIRST_LOCALE);
            }
            break;
    }
}

}  // namespace

// Tests the name before the place: a renamed library would fail the path comparison too, and would
// then be reported with the folder text even when it lies in the right folder.
std::u16string checkHookLocation(const std::u16string& libraryPath, const std::u16string& hookFolder) {
    const std::u16string folder = getLongPath(hookFolder);
    const std::u16string expected = combinePath(folder, HOOK_MODULE_FILE_NAME);
    const std::u16string name = getFilename(libraryPath);
    // Upper and lower case of ASCII letters count as equal, as Windows file names do not tell them
    // apart.
    if (toLowerASCII(name) != toLowerASCII(HOOK_MODULE_FILE_NAME)) {
        return format(getMessageText(RENAMED), name);
    }
    if (!isSameFile(libraryPath, expected)) {
        return format(getMessageText(OTHER_FOLDER), folder);
    }
    return {};
}

void showMainMenu(ui::WindowHandle owner) {
    // The host side is initialized before the add-in's context; once an instance exists, later
    // calls skip both.
    if (ApplicationContext::getInstance() == nullptr) {
        MasterCam::initialize();
        ApplicationContext::initialize();
    }
    // Repeated at each opening, before the menu is built, so that a chosen command starts from
    // refreshed operations.
    OperationCache::refresh();
    MasterCam::reloadOperations();

    if (hookCheckPending) {
        // Cleared before the check runs, so a failure shows its box and ends this call, while the
        // next call goes on to the menu.
        hookCheckPending = false;
        const std::u16string failure =
            checkHookLocation(getModulePath(getThisModule()), MasterCam::getChookPrefix());
        if (!failure.empty()) {
            showHostMessage(failure, Product::getTitle());
            return;
        }
    }
    // Has to come before buildMenu, which reads optionsUnlocked to enable or gray the Options
    // submenu.
    readUnlockKeys();
    const ui::MenuHandle menu = buildMenu();
    const MenuScope scope(menu);
    // Lives until the function ends, so the window still exists while runCommand shows dialogs
    // over it. Declared after scope, it is destroyed before the menu.
    const MenuOwner menuOwner(owner);
    const uint32_t position = ui::getMessagePos();
    // Both halves are signed, since screen coordinates can be negative with several monitors:
    // 0x0064FFF6 gives x = -10 and y = 100. Without the cast x would be 65526.
    const auto x = static_cast<int16_t>(position & 0xFFFF);
    const auto y = static_cast<int16_t>(position >> 16);
    // TPM_RETURNCMD makes the call answer the chosen identifier instead of sending a command
    // message; 0 means the menu was closed without a choice.
    const auto command = static_cast<uint32_t>(
        ui::trackPopupMenu(menu, ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON, x, y, menuOwner.get()));
    if (command != 0 && command != MENU_TITLE) {
        runCommand(command, menuOwner.get());
    }
}

// buildMenu compares this description with the listed names to place the check mark, so both must
// use the same wording.
std::u16string getCurrentLocaleName() { return Locale::getDescription(getCurrentLocale()); }

// selectLanguage passes findLocale's answer straight in; for a name without a locale the registry
// then gets an empty path.
std::u16string getTextOrEmpty(const Locale* locale) { return locale != nullptr ? locale->getSource() : u""; }

// An installed operationCreation survives the reset; setOperationCreation is what replaces it.
void resetMainMenu() {
    hookCheckPending = true;
    optionsUnlocked = false;
    rememberedLocales.clear();
}

// An unknown name leaves the current locale as it was.
bool selectLocale(const std::u16string& name) {
    Locale* locale = findLocale(name);
    if (locale == nullptr) {
        return false;
    }
    setCurrentLocale(locale);
    return true;
}

std::u16string getFeedbackUrl() {
    const std::u16string subject = format(u"Lumaro %1 feedback", Product::getVersionText());
    // Subject and body are encoded one by one: encoding the finished address would also turn the
    // separators '?', '&' and '=' into data.
    return u"mailto:" + Product::getSupportAddress() + u"?subject=" + encodeQueryValue(subject) + u"&body=" +
           encodeQueryValue(u"<Please describe your issue here>");
}

// An empty function brings back ToolpathGenerator::createOperation; the returned one lets the
// caller restore the earlier state.
OperationCreation setOperationCreation(OperationCreation creation) {
    return std::exchange(operationCreation, std::move(creation));
}
