/*
 * The common base of the sheet's pages: access to the sheet's working set, read-only display,
 * tooltips and the right-click defaults menu. A right click first commits the value being typed,
 * then builds the menu from the page class's ids, tracks it and runs the chosen command at once.
 * Commands act on the sheet's working set or on the stored defaults, or open another operation for
 * viewing. The message handlers at the end exist because the page owns the menu it tracks and so
 * has to measure, draw and answer keys for it. The sheet must be attached before the dialog is
 * initialised.
 */
#include "qor/ui/sheet/ParametersPropertyPage.h"

#include <utility>
#include <vector>

#include "base/Exception.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/Dialog.h"
#include "mfcutil/widgets/MenuLook.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/ErrorReports.h"
#include "qor/OperationDisplayText.h"
#include "qor/document/DefaultParameters.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/DialogToolTips.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/sheet/PageDefaults.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

namespace {

const Message PAGE_MENU_DEFAULTS = "&Defaults";
const Message PAGE_MENU_RESET = "&Reset";
const Message PAGE_MENU_VIEW_OPERATION = "&View operation";
const Message PAGE_MENU_PAGE_AS_DEFAULT = "&Page as default";
const Message PAGE_MENU_ALL_AS_DEFAULT = "&All as default";
const Message PAGE_MENU_PAGE_AS_GLOBAL_DEFAULT = "Page as &global default";
const Message PAGE_MENU_PAGE_TO_DEFAULT = "&Page to default";
const Message PAGE_MENU_ALL_TO_DEFAULT = "&All to default";
const Message PAGE_MENU_PAGE_TO_BUILT_IN = "Pa&ge to built-in";
const Message PAGE_MENU_ALL_TO_BUILT_IN = "A&ll to built-in";

// Destroys the popup (and its submenus) however the menu ends.
struct PopupMenu {
    // Created with the object, so the destructor has a menu to destroy on an early return or an
    // exception as well.
    ui::MenuHandle menu = ui::createPopupMenu();
    ~PopupMenu() { ui::destroyMenu(menu); }
    PopupMenu() = default;
    // A copy would destroy the same handle a second time.
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
};

}  // namespace

using platform::ui::CPropertyPage;
// Lets the framework create the page by its class, for which the default constructor is needed.
IMPLEMENT_DYNCREATE(ParametersPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(ParametersPropertyPage, mfcutil::widgets::PropertyPage)
ON_WM_RBUTTONDOWN()
ON_MESSAGE(platform::ui::WM_INITMENUPOPUP, &ParametersPropertyPage::onInitMenuPopup)
ON_MESSAGE(platform::ui::WM_MEASUREITEM, &ParametersPropertyPage::onMeasureItem)
ON_MESSAGE(platform::ui::WM_DRAWITEM, &ParametersPropertyPage::onDrawItem)
ON_MESSAGE(platform::ui::WM_MENUCHAR, &ParametersPropertyPage::onMenuChar)
ON_MESSAGE(platform::ui::WM_MENUSELECT, &ParametersPropertyPage::onMenuSelect)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &ParametersPropertyPage::onToolTipText)
END_MESSAGE_MAP()

ParametersPropertyPage::ParametersPropertyPage() = default;

ParametersPropertyPage::ParametersPropertyPage(uint32_t templateId) : PropertyPage(templateId) {}

ParametersPropertyPage::ParametersPropertyPage(std::u16string_view templateName)
    : PropertyPage(templateName) {}

// The plain page for a class that has no factory registered; the class is kept so that the menu
// ids and the parameter group can be looked up.
ParametersPropertyPage::ParametersPropertyPage(PageClass pageClass)
    : PropertyPage(std::u16string_view(PLAIN_TEMPLATE)), pageClass_(pageClass) {}

bool ParametersPropertyPage::OnInitDialog() {
    // Checked before the base class runs, since the controls' set-up may already ask for the
    // sheet's parameters.
    if (sheet_ == nullptr) {
        return false;
    }
    const bool initialised = PropertyPage::OnInitDialog();
    enableDialogToolTips(*this);
    return initialised;
}

// Throws when no sheet is attached, and so do the accessors built on it: getParameterMap, getUnit
// and isReadOnly. getParameters is the exception and answers null instead.
ParametersPropertySheet& ParametersPropertyPage::getSheet() const {
    if (sheet_ == nullptr) {
        throw NullPointerException();
    }
    return *sheet_;
}

// The pointer leads to the sheet's own working set and not to a copy, so changes made through it
// are seen by the other pages.
Parameters* ParametersPropertyPage::getParameters() const {
    return sheet_ != nullptr ? &sheet_->getWorkingSet() : nullptr;
}

ParameterContainer& ParametersPropertyPage::getParameterMap() const { return getSheet().getWorkingSet(); }

int32_t ParametersPropertyPage::getUnit() const { return getSheet().getUnit(); }

bool ParametersPropertyPage::isReadOnly() const { return getSheet().isReadOnly(); }

// In a read-only sheet this disables the page's controls; otherwise it does nothing, and it never
// enables a control again.
void ParametersPropertyPage::updateControls() {
    // The window is tested first, so a page that has not been created yet returns before
    // isReadOnly, which throws without a sheet.
    if (m_hWnd == nullptr || !isReadOnly()) {
        return;
    }
    // Walks the direct children in sibling order; windows nested inside a child are not visited,
    // but a disabled parent keeps input from them too.
    for (ui::WindowHandle child = ui::getWindow(m_hWnd, ui::GW_CHILD); child != nullptr;
         child = ui::getWindow(child, ui::GW_HWNDNEXT)) {
        ui::enableWindow(child, false);
    }
}

// The base page knows no tooltips; a page with a table of its own answers through findToolTip.
std::optional<std::u16string> ParametersPropertyPage::getToolTipText(int32_t) { return std::nullopt; }

// The first entry with the id wins. An id not in the table gives no value, which is different from
// an empty text.
std::optional<std::u16string> ParametersPropertyPage::findToolTip(std::span<const ToolTip> table,
                                                                  int32_t controlId) {
    for (const ToolTip& entry : table) {
        if (entry.id == controlId) {
            notifyMessageRequested(entry.text->getId());
            return getMessageText(*entry.text);
        }
    }
    return std::nullopt;
}

// The message map routes the requests of all control ids here. The return value says whether the
// request was answered; false lets the search for a handler go on.
bool ParametersPropertyPage::onToolTipText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    if (!toolTipsWanted()) {
        return false;
    }
    return answerToolTip(header, getToolTipText(ui::toolTipControlId(header)));
}

void ParametersPropertyPage::OnRButtonDown(uint32_t, ui::Point) {
    // A typed value counts before the menu acts on the page.
    const ui::WindowHandle focus = ui::getFocus();
    // A right click does not move the focus, so an edit field would not yet have reported its
    // text. Focus outside this page, on the sheet's own buttons for instance, is left alone.
    if (focus != nullptr && m_hWnd != nullptr && ui::isChild(m_hWnd, focus)) {
        // Imitates the notification an edit control sends on losing focus, with its id in the low
        // word and the code in the high word. It is sent and not posted, so the value is in the
        // working set before the menu opens.
        ui::sendMessage(m_hWnd, ui::WM_COMMAND,
                        ui::makeWParam(static_cast<uint16_t>(ui::getDlgCtrlId(focus)), ui::EN_KILLFOCUS),
                        reinterpret_cast<ui::LParam>(focus));
    }
    showDefaultsMenu();
}

// Builds the menu afresh on each call, because the page class, the read-only state and the owner's
// operations decide its content. The two submenus together hold the seven defaults commands.
void ParametersPropertyPage::showDefaultsMenu() {
    ParametersPropertySheet& sheet = getSheet();
    const DefaultsMenuIds ids = getPageClassInfo(getPageClass()).menu;
    const uint32_t grayed = sheet.isReadOnly() ? ui::MF_GRAYED : 0;
    // A command id is the menu's first id plus the offset: with 16940 as the first, the third
    // command, the global default, is 16942.
    const auto item = [&](ui::MenuHandle menu, uint32_t offset, const Message& text, uint32_t flags) {
        ui::appendMenu(menu, ui::MF_STRING | flags, ids.first + offset, getMessageText(text).c_str());
    };
    PopupMenu menu;
    addLeadingMenuItems(menu.menu);
    // The separator is needed only if the derived page put items of its own on top.
    if (ui::getMenuItemCount(menu.menu) > 0) {
        ui::appendMenu(menu.menu, ui::MF_SEPARATOR, 0, nullptr);
    }
    const ui::MenuHandle defaults = ui::createPopupMenu();
    item(defaults, PAGE_AS_DEFAULT, PAGE_MENU_PAGE_AS_DEFAULT, grayed);
    item(defaults, ALL_AS_DEFAULT, PAGE_MENU_ALL_AS_DEFAULT, grayed);
    ui::appendMenu(defaults, ui::MF_SEPARATOR, 0, nullptr);
    // Grayed for pages that rule out a global default even when the sheet can be edited;
    // runDefaultsCommand tests the same flag again.
    item(defaults, PAGE_AS_GLOBAL_DEFAULT, PAGE_MENU_PAGE_AS_GLOBAL_DEFAULT,
         ids.globalDefault ? grayed : ui::MF_GRAYED);
    const ui::MenuHandle reset = ui::createPopupMenu();
    item(reset, PAGE_TO_DEFAULT, PAGE_MENU_PAGE_TO_DEFAULT, grayed);
    item(reset, ALL_TO_DEFAULT, PAGE_MENU_ALL_TO_DEFAULT, grayed);
    ui::appendMenu(reset, ui::MF_SEPARATOR, 0, nullptr);
    item(reset, PAGE_TO_BUILT_IN, PAGE_MENU_PAGE_TO_BUILT_IN, grayed);
    item(reset, ALL_TO_BUILT_IN, PAGE_MENU_ALL_TO_BUILT_IN, grayed);
    // Once attached, the submenu is destroyed together with the menu that holds it.
    ui::appendMenu(menu.menu, ui::MF_POPUP, reinterpret_cast<uintptr_t>(defaults),
                   getMessageText(PAGE_MENU_DEFAULTS).c_str());
    ui::appendMenu(menu.menu, ui::MF_POPUP, reinterpret_cast<uintptr_t>(reset),
                   getMessageText(PAGE_MENU_RESET).c_str());
    const std::vector<uint32_t> operations = sheet.getOwnerOperations();
    // The view items' command ids and the operations they open.
    std::vector<std::pair<uint32_t, uint32_t>> viewItems;
    // With one operation there is nothing else to view, so the submenu is left out.
    if (operations.size() > 1) {
        const ui::MenuHandle view = ui::createPopupMenu();
        for (size_t i = 0; i < operations.size(); ++i) {
            // The operation already shown is skipped but still counts as a position: of three
            // operations with the second one shown, the items get the commands 16 and 48.
            if (operations[i] != sheet.getOperationId()) {
                // Counting from 1 keeps the command from being 0, which the tracking call returns
                // when nothing was chosen.
                const uint32_t command = viewOperationCommand(i + 1);
                viewItems.emplace_back(command, operations[i]);
                ui::appendMenu(view, ui::MF_STRING, command,
                               getOperationDisplayNameById(operations[i]).c_str());
            }
        }
        ui::appendMenu(menu.menu, ui::MF_SEPARATOR, 0, nullptr);
        ui::appendMenu(menu.menu, ui::MF_POPUP, reinterpret_cast<uintptr_t>(view),
                       getMessageText(PAGE_MENU_VIEW_OPERATION).c_str());
    }
    const ui::Point cursor = ui::getCursorPosition();
    // TPM_RETURNCMD makes the call wait and return the chosen id instead of posting a command
    // message, so the menu can use small ids such as 1 without a dialog button being taken for
    // pressed.
    const auto chosen = static_cast<uint32_t>(
        ui::trackPopupMenu(menu.menu, ui::TPM_RIGHTBUTTON | ui::TPM_RETURNCMD, cursor.x, cursor.y, m_hWnd));
    if (chosen == 0) {
        return;
    }
    // A store, load or cache that fails is reported; the page stays as it is.
    try {
        // The viewed operations come first, then the page's own items, then the defaults range. If
        // two ids were equal, the earlier group would take the command.
        for (const auto& [command, operation] : viewItems) {
            if (command == chosen) {
                viewOperation(operation);
                return;
            }
        }
        if (!runLeadingMenuCommand(chosen)) {
            runDefaultsCommand(chosen);
        }
    } catch (...) {
        reportCurrentException(
            CatchLocation{u"qor/ui/sheet/ParametersPropertyPage", static_cast<uint32_t>(__LINE__)});
    }
}

// Position 1 gives 16 and position 2 gives 32. A clash needs a menu starting at 16940: position
// 1059 gives 16944, which lies within 16940 to 16946, so it becomes 16952.
uint32_t ParametersPropertyPage::viewOperationCommand(size_t position) const {
    const uint32_t first = getPageClassInfo(getPageClass()).menu.first;
    const auto command = static_cast<uint32_t>(VIEW_OPERATION_STEP * position);
    // Eight above is no command of the menu (seven in a row) and no multiple of 16.
    return command >= first && command <= first + ALL_TO_BUILT_IN ? command + VIEW_OPERATION_STEP / 2
                                                                  : command;
}

// Returns whether the id belongs to this page's defaults commands, not whether it changed
// something.
bool ParametersPropertyPage::runDefaultsCommand(uint32_t command) {
    ParametersPropertySheet& sheet = getSheet();
    const PageGroup group = getPageClassInfo(getPageClass()).group;
    const DefaultsMenuIds ids = getPageClassInfo(getPageClass()).menu;
    if (command < ids.first || command > ids.first + ALL_TO_BUILT_IN) {
        return false;
    }
    if (sheet.isReadOnly()) {
        // The id was recognised, so the answer is true although a read-only sheet ignores the
        // command.
        return true;
    }
    Parameters& working = sheet.getWorkingSet();
    const Strategy::Type strategy = sheet.getStrategy();
    const int32_t unit = sheet.getUnit();
    switch (command - ids.first) {
        case PAGE_AS_DEFAULT:
            storePageAsDefault(group, working, strategy, unit);
            break;
        case ALL_AS_DEFAULT:
            // Saves the working set as it stands, so the values of all pages become defaults and
            // not just this page's.
            saveDefaultParameters(working, unit);
            break;
        case PAGE_AS_GLOBAL_DEFAULT:
            if (ids.globalDefault) {
                storePageAsGlobalDefault(group, working, unit);
            }
            break;
        case PAGE_TO_DEFAULT:
            // Only this page's group is taken from the stored defaults; the rest of the working
            // set keeps its values.
            copyPageParameters(group, working, loadDefaultParameters(strategy, unit), unit);
            // The working set changed underneath the controls, so they have to be brought up to
            // date.
            updateControls();
            break;
        case ALL_TO_DEFAULT:
            sheet.resetAllToDefaults();
            break;
        case PAGE_TO_BUILT_IN:
            // Passed to the sheet with the group, as are the two resets that concern all pages,
            // since the sheet owns the working set.
            sheet.resetPageToBuiltIn(group);
            break;
        default:
            sheet.resetAllToBuiltIn();
            break;
    }
    return true;
}

// The other operation's sheet opens for viewing on this page's section.
void ParametersPropertyPage::viewOperation(uint32_t operation) {
    ParametersPropertySheet& sheet = getSheet();
    // A local set is passed on by pointer, so the viewing sheet is not given the cache's own
    // entry.
    Parameters parameters = OperationCache::getParameters(operation);
    openParametersSheetForId(operation, &parameters, ParametersPropertySheet::MODE_VIEW,
                             sheet.getActivePageKey());
}

// Default handling goes first, so the menu look prepares the popup in the state in which it will
// be shown.
ui::LResult ParametersPropertyPage::onInitMenuPopup(ui::WParam wParam, ui::LParam) {
    const ui::LResult result = Default();
    mfcutil::widgets::MenuLook::initMenuPopup(m_hWnd, reinterpret_cast<ui::MenuHandle>(wParam), true, false);
    return result;
}

// Answers 1 to tell the system that the message was processed, also when it carries no record.
ui::LResult ParametersPropertyPage::onMeasureItem(ui::WParam, ui::LParam lParam) {
    if (auto* record = reinterpret_cast<ui::MeasureItem*>(lParam)) {
        mfcutil::widgets::MenuLook::measureItem(*record);
    }
    return 1;
}

ui::LResult ParametersPropertyPage::onDrawItem(ui::WParam, ui::LParam lParam) {
    const auto* record = reinterpret_cast<const ui::DrawItem*>(lParam);
    // The look reports whether the item was one of its own; other owner-drawn items go on to the
    // default handling, which can pass them to their controls.
    if (record != nullptr && mfcutil::widgets::MenuLook::drawItem(*record, m_hWnd)) {
        return 1;
    }
    return Default();
}

// The system cannot match a typed letter against items the program draws itself, so the look
// searches for the mnemonic and returns the system's encoded answer. Ordinary menus keep the
// built-in search.
ui::LResult ParametersPropertyPage::onMenuChar(ui::WParam wParam, ui::LParam lParam) {
    const auto menu = reinterpret_cast<ui::MenuHandle>(lParam);
    if (!mfcutil::widgets::MenuLook::isOwnerDrawMenu(menu)) {
        return Default();
    }
    return mfcutil::widgets::MenuLook::onMenuChar(menu, static_cast<char16_t>(ui::loWord(wParam)),
                                                  ui::hiWord(wParam));
}

// The page tracks its menus itself, not through a dialog that would keep the
// tracked menu: the item is looked up in the menu the message names.
ui::LResult ParametersPropertyPage::onMenuSelect(ui::WParam wParam, ui::LParam lParam) {
    const uint32_t item = ui::loWord(wParam);
    const uint32_t flags = ui::hiWord(wParam);
    const auto menu = reinterpret_cast<ui::MenuHandle>(lParam);
    // Flags of 0xFFFF announce that the menu has closed, so no item is selected; separators have
    // no text to report.
    if (flags != 0xFFFF && (flags & ui::MF_SEPARATOR) == 0 && menu != nullptr) {
        // For an item that opens a submenu the low word holds its position, for a command its id,
        // so the text has to be looked up in two different ways.
        if ((flags & ui::MF_POPUP) != 0) {
            notifyTextSelected(ui::getMenuText(menu, item, ui::MF_BYPOSITION));
        } else if (item != 0) {
            notifyTextSelected(ui::getMenuText(menu, item, ui::MF_BYCOMMAND));
        }
    }
    return Default();
}
