#pragma once
// The add-in's main popup menu, opened by the main-menu entry: it loads the
// add-in's state, checks once per process that the host loads the add-in's
// library from its current C-hook folder under the expected name, builds the
// menu (new operations per strategy, preferences, options, defaults files,
// languages, support pages and reports, help, about, log), shows it at the
// point of the message that started the command and carries out the chosen
// command before it returns. Host interface thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "qor/parameters/Strategy.h"

class Locale;

namespace platform::ui {
using WindowHandle = struct WindowTag*;
}

// Command identifiers the menu's items return.
enum MainMenuCommand : uint32_t {
    MENU_TITLE = 1,
    MENU_PREFERENCES = 23,
    MENU_NEW_VERSION = 29,
    MENU_CHECK_FOR_UPDATE = 30,
    MENU_MODIFICATION_INFO = 31,
    MENU_FAQ = 33,
    MENU_NEWS_FEED = 34,
    MENU_FEEDBACK = 35,
    MENU_SYSTEM_REPORT = 36,
    MENU_HELP = 39,
    MENU_ABOUT = 40,
    MENU_LOG = 41,
    MENU_INTEGRATED_ARC_FILTER = 16388,
    MENU_HOST_ARC_FILTER = 16389,
    MENU_OLD_ARC_FILTER = 16390,
    MENU_BETA_MODE = 16392,
    MENU_MULTI_THREADING = 16393,
    MENU_SAVE_DEFAULTS = 16394,
    MENU_LOAD_DEFAULTS = 16395,
    MENU_EDIT_TRANSLATIONS = 16396,
    MENU_FIRST_LOCALE = 200,
};

// Without an owner the menu belongs to a window of its own over the host.
void showMainMenu(platform::ui::WindowHandle owner = nullptr);
// Forgets what the menu keeps for the process (tests): the next menu is the
// first again, checks the library's location and keeps the options closed.
void resetMainMenu();

// The hook location check of the library at `libraryPath` against the host's
// C-hook folder: the text to show, empty when it passes.
std::u16string checkHookLocation(const std::u16string& libraryPath, const std::u16string& hookFolder);

// The description of the current locale; empty without one.
std::u16string getCurrentLocaleName();
// The locale's file, empty for none.
std::u16string getTextOrEmpty(const Locale* locale);
// Makes the locale of exactly that name current (its listeners are told); false
// when there is none.
bool selectLocale(const std::u16string& name);

// The feedback address: "mailto:" with the support address
// (Product::getSupportAddress) and the subject
// and body, percent-encoded.
std::u16string getFeedbackUrl();

// What the menu's strategy items call in place of the creation of a new
// operation of the strategy (ToolpathGenerator::createOperation), while one is
// installed. Answers the previous one.
using OperationCreation = std::function<bool(Strategy::Type)>;
OperationCreation setOperationCreation(OperationCreation creation);
