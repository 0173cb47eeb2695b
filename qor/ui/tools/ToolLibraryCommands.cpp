// The commands of the tool library dialog: the keys and clicks of the tool
// list, its command menu with the recent libraries, the commands that edit
// the list, sorting by a column and the drawing's menu.

#include <set>
#include <utility>

#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/RecentList.h"
#include "base/system/FileUrl.h"
#include "base/system/Registry.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MenuObject.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/mastercam/Tool.h"
#include "qor/ui/tools/ToolLibraryDialog.h"
#include "qor/ui/tools/ToolLibraryHooks.h"

namespace ui = platform::ui;

namespace {

// In the captions an ampersand marks the letter that picks the item from the keyboard, as the t in
// "Recen&t".
constexpr Message newItem("&New...");
constexpr Message editItem("&Edit...");
constexpr Message duplicateItem("&Duplicate");
constexpr Message removeItem("&Remove");
constexpr Message openItem("&Open...");
constexpr Message saveItem("&Save");
constexpr Message saveAsItem("Save &as...");
constexpr Message importItem("&Import from database");
constexpr Message clearItem("&Clear all");
constexpr Message updateItem("&Update");
constexpr Message recentItem("Recen&t");
// %1 is the position in the recent submenu and doubles as its access key, %2 is the library's
// entry, so the first line reads "1" followed by the entry.
constexpr Message recentEntry("&%1 %2");
constexpr Message noneItem("None");
constexpr Message outlineItem("&Outline");
constexpr Message solidItem("&Solid");
constexpr Message showHolderItem("&Show Holder");

// The context-menu key.
constexpr uint32_t kAppsKey = 0x5D;
// Tool numbers a new tool may take.
constexpr uint32_t kLastToolNumber = 4095;
// The command menu opens this far right of and below its anchor.
constexpr int32_t kMenuOffset = 5;

// Appends a text item with its caption taken through getMessageText. The flags add a state such as
// grayed or checked; 0 leaves the item enabled and unchecked.
void appendItem(ui::CMenu& menu, uint32_t id, const Message& text, uint32_t flags = 0) {
    const std::u16string caption = getMessageText(text);
    menu.AppendMenu(ui::MF_STRING | flags, id, caption.c_str());
}

// The message position packs x in the low and y in the high 16 bits. Both are signed, because a
// monitor left of or above the primary one has negative coordinates: a low word of 0xFF38 has to
// become -200, not 65336.
ui::Point screenPointOfMessage() {
    const uint32_t position = ui::getMessagePos();
    return {static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
}

}  // namespace

// Sees messages before they are dispatched. Returning true ends the handling of Enter here, so
// neither the focused control nor the default button gets it.
bool ToolLibraryDialog::PreTranslateMessage(ui::Message& message) {
    if (message.message == ui::WM_KEYDOWN && message.wParam == ui::VK_RETURN && m_hWnd != nullptr &&
        (message.window == m_hWnd || ui::isChild(m_hWnd, message.window))) {
        // Enter edits the current tool and never presses a button of this dialog.
        editCurrentTool();
        return true;
    }
    // The menu opens when the right button is released over the drawing. The message still goes on
    // to the base class afterwards.
    if (message.message == ui::WM_RBUTTONUP && preview_ != nullptr && message.window == preview_->window()) {
        showViewMenu();
    }
    return mfcutil::widgets::ApplicationDialog::PreTranslateMessage(message);
}

// Works on currentIndex rather than on the row named in the notification; without a current tool
// editCurrentTool returns at once.
void ToolLibraryDialog::onDoubleClick(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    editCurrentTool();
}

void ToolLibraryDialog::onRightClick(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    const ui::Point screen = screenPointOfMessage();
    // The hit test needs coordinates relative to the list, while the menu opens at screen
    // coordinates, so both points are kept.
    ui::Point client = screen;
    ui::screenToClient(toolList.m_hWnd, client);
    uint32_t flags = 0;
    const int32_t hit = toolList.HitTest(client, &flags);
    const bool onRow = hit >= 0 && (flags & ui::LVHT_ONITEM) != 0;
    if (onRow) {
        if (currentIndex >= 0) {
            selectRow(currentIndex);
        }
        // The clicked row has to become current before the menu opens, because the edit, duplicate
        // and remove commands work on currentIndex and not on the row handed to showCommandMenu.
        setCurrentIndex(hit);
    }
    // A click beside the rows passes -1, which grays the commands for a single tool even if a tool
    // is still current.
    showCommandMenu(screen, onRow ? hit : -1);
}

void ToolLibraryDialog::onKeyDown(ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    const auto* key = reinterpret_cast<const ui::NotifyListKeyDown*>(header);
    if (key->key == ui::VK_DELETE) {
        removeCurrentTool();
    } else if (key->key == kAppsKey) {
        // From the keyboard there is no click position, so the menu is anchored to the current
        // row, or to the list's window corner when no tool is current. If the row's rectangle
        // can't be obtained, no menu opens.
        if (currentIndex >= 0) {
            ui::Rect row;
            if (!toolList.GetItemRect(currentIndex, row, ui::LVIR_BOUNDS)) {
                return;
            }
            ui::Point at{row.left + kMenuOffset, row.top + kMenuOffset};
            ui::clientToScreen(toolList.m_hWnd, at);
            showCommandMenu(at, currentIndex);
        } else {
            ui::Rect window;
            ui::getWindowRect(toolList.m_hWnd, window);
            showCommandMenu({window.left + kMenuOffset, window.top + kMenuOffset}, -1);
        }
    }
}

void ToolLibraryDialog::onColumnClick(ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    const int32_t column = reinterpret_cast<const ui::NotifyListView*>(header)->subItem;
    // Columns 0 to 7 can be sorted by, the same eight that duplicateCurrentTool asks for; any
    // other index is ignored.
    if (column < 0 || column > 7) {
        return;
    }
    library.sort(column);
    updateToolList();
}

// Builds the menu, waits for the choice and runs it before returning. The row only decides whether
// the tool commands are enabled: 0 or above enables them, -1 grays them.
void ToolLibraryDialog::showCommandMenu(ui::Point screen, int32_t row) {
    // The list is read afresh each time the menu opens, and this same object later turns the
    // chosen command back into a library, so the positions can't shift in between.
    const RecentList recent(RegistryKey::open(RegistryKey::kCurrentUser, getRegistryPath(),
                                              RegistryKey::kReadWrite, RegistryKey::kDefaultView)
                                .getTextList(u"recent tool libraries"),
                            RECENT_LIBRARIES);
    ui::CMenu recentMenu;
    recentMenu.CreatePopupMenu();
    const size_t shown = std::min<size_t>(recent.getItems().size(), RECENT_COMMANDS);
    int32_t listed = 0;
    for (size_t i = 0; i < shown; ++i) {
        const std::u16string& entry = recent.getItems()[i];
        // The library that is open now isn't offered again. Skipping it leaves a gap in the
        // command ids but not in the visible numbers.
        if (entry == library.path) {
            continue;
        }
        ++listed;
        const std::u16string text = format(getMessageText(recentEntry), listed, entry);
        // The id carries the position in the full list, not the number shown. If entry 0 is the
        // open library, entry 1 is shown as 1 but gets ID_LIBRARY_RECENT_FIRST + 1, and
        // recent.get(1) finds it again.
        recentMenu.AppendMenu(ui::MF_STRING, ID_LIBRARY_RECENT_FIRST + i, text.c_str());
    }
    // A grayed placeholder keeps the submenu from opening empty.
    if (listed == 0) {
        appendItem(recentMenu, 0, noneItem, ui::MF_GRAYED);
    }
    const uint32_t forRow = row >= 0 ? 0u : ui::MF_GRAYED;
    ui::CMenu menu;
    menu.CreatePopupMenu();
    appendItem(menu, ID_TOOL_NEW, newItem);
    menu.AppendMenu(ui::MF_SEPARATOR);
    appendItem(menu, ID_TOOL_EDIT, editItem, forRow);
    appendItem(menu, ID_TOOL_DUPLICATE, duplicateItem, forRow);
    appendItem(menu, ID_TOOL_REMOVE, removeItem, forRow);
    menu.AppendMenu(ui::MF_SEPARATOR);
    appendItem(menu, ID_LIBRARY_OPEN, openItem);
    // Saving in place needs a library that has a file URL as its path; otherwise only saving under
    // a new name is offered.
    appendItem(menu, ID_LIBRARY_SAVE, saveItem, isFileUrl(library.path) ? 0u : ui::MF_GRAYED);
    appendItem(menu, ID_LIBRARY_SAVE_AS, saveAsItem);
    appendItem(menu, ID_LIBRARY_IMPORT_DATABASE, importItem);
    appendItem(menu, ID_LIBRARY_CLEAR, clearItem);
    appendItem(menu, ID_LIBRARY_UPDATE, updateItem);
    menu.AppendMenu(ui::MF_SEPARATOR);
    const std::u16string recentCaption = getMessageText(recentItem);
    // Detach hands the submenu over to the menu, which destroys its submenus along with itself. If
    // recentMenu kept the handle, it would have two owners.
    menu.AppendMenu(ui::MF_POPUP, reinterpret_cast<uintptr_t>(recentMenu.Detach()), recentCaption.c_str());
    menu.SetDefaultItem(ID_TOOL_EDIT);

    const uint32_t command = trackPopupMenu(menu.GetSafeHmenu(), screen, this);
    switch (command) {
        case ID_TOOL_NEW:
            newTool();
            break;
        case ID_TOOL_EDIT:
            editCurrentTool();
            break;
        case ID_TOOL_DUPLICATE:
            duplicateCurrentTool();
            break;
        case ID_TOOL_REMOVE:
            removeCurrentTool();
            break;
        case ID_LIBRARY_OPEN:
            openLibrary();
            break;
        case ID_LIBRARY_SAVE: {
            // An empty path or one that can't be converted gives an empty string, and then nothing
            // is saved.
            const std::u16string local =
                library.path.empty() ? std::u16string() : toLocalPath(library.path).valueOr(u"");
            if (!local.empty()) {
                saveLibrary(local);
            }
            break;
        }
        case ID_LIBRARY_SAVE_AS:
            saveLibraryAs(true);
            break;
        case ID_LIBRARY_IMPORT_DATABASE:
            importFromDatabase();
            break;
        case ID_LIBRARY_CLEAR:
            clearAll();
            break;
        case ID_LIBRARY_UPDATE:
            updateSharedLibrary();
            break;
        default:
            // Dismissing the menu also ends up here and fails the range check, so nothing happens.
            if (command >= ID_LIBRARY_RECENT_FIRST && command < ID_LIBRARY_RECENT_FIRST + RECENT_COMMANDS) {
                const std::u16string url = recent.get(command - ID_LIBRARY_RECENT_FIRST);
                if (!url.empty()) {
                    openRecentLibrary(url);
                }
            }
            break;
    }
}

// Returns the lowest number from 1 up that no tool in the library has: with 1, 2 and 4 taken it
// gives 3. When all of them up to kLastToolNumber are in use it returns 0.
uint32_t ToolLibraryDialog::nextToolNumber() const {
    std::set<uint32_t> used;
    for (const ToolSpecification& tool : library.tools) {
        used.insert(tool.number);
    }
    for (uint32_t number = 1; number <= kLastToolNumber; ++number) {
        if (!used.contains(number)) {
            return number;
        }
    }
    return 0;
}

// An empty result means the dialog wasn't accepted; newTool and editCurrentTool then leave the
// library as it was.
std::optional<ToolSpecification> ToolLibraryDialog::runToolDialog(const ToolSpecification& tool) {
    return editToolInDialog(this, tool);
}

void ToolLibraryDialog::newTool() {
    // The other starting dimensions follow from this diameter. For unit 1 that is 10, giving a
    // corner radius of 1, a flute length of 15 and shoulder and body lengths of 20; for other
    // units 0.5 gives 0.05, 0.75 and 1.
    const double d = unit == 1 ? 10.0 : 0.5;
    ToolSpecification tool;
    tool.type = 7;
    tool.unit = unit;
    tool.number = nextToolNumber();
    // Both offsets start out equal to the tool number.
    tool.diameterOffset = static_cast<int32_t>(tool.number);
    tool.lengthOffset = static_cast<int32_t>(tool.number);
    tool.diameter = d;
    tool.cornerRadius = d / 10;
    tool.fluteLength = 1.5 * d;
    tool.shoulderLength = 2 * d;
    tool.shaftDiameter = d;
    tool.bodyLength = 2 * d;
    std::optional<ToolSpecification> accepted = runToolDialog(tool);
    if (accepted) {
        library.tools.push_back(std::move(*accepted));
        modified = true;
        updateTitle();
    }
    updateToolList();
    // The new tool was appended, so its index is the last one. It is made current only after the
    // list has been refreshed to include it.
    if (accepted) {
        setCurrentIndex(static_cast<int32_t>(library.tools.size()) - 1);
    }
}

void ToolLibraryDialog::editCurrentTool() {
    if (!designatesTool(currentIndex)) {
        return;
    }
    // The dialog gets the stored tool and returns an edited one, so the library changes only once
    // the edit has been accepted.
    std::optional<ToolSpecification> edited = runToolDialog(library.tools[static_cast<size_t>(currentIndex)]);
    if (!edited) {
        return;
    }
    library.tools[static_cast<size_t>(currentIndex)] = std::move(*edited);
    updateCurrentTool();
    modified = true;
    updateTitle();
}

void ToolLibraryDialog::duplicateCurrentTool() {
    if (!designatesTool(currentIndex)) {
        return;
    }
    // The copy takes over every value, including the tool number, and goes directly below its
    // original.
    ToolSpecification copy = library.tools[static_cast<size_t>(currentIndex)];
    modified = true;
    updateTitle();
    const int32_t index = currentIndex + 1;
    // The library gets the copy before the list gets its row: the row holds no text of its own but
    // asks for it through a callback, which has to find the tool at this index.
    library.tools.insert(library.tools.begin() + index, std::move(copy));
    currentIndex = index;
    ui::ListItem item;
    item.mask = ui::LVIF_TEXT;
    item.item = index;
    item.text = ui::LPSTR_TEXTCALLBACKW;
    toolList.InsertItem(item);
    askForEveryColumn(toolList, index, index + 1, 8);
    updateCurrentTool();
    selectRow(index);
}

void ToolLibraryDialog::removeCurrentTool() {
    if (!designatesTool(currentIndex)) {
        return;
    }
    const int32_t index = currentIndex;
    modified = true;
    updateTitle();
    library.tools.erase(library.tools.begin() + index);
    toolList.DeleteItem(index);
    const auto count = static_cast<int32_t>(library.tools.size());
    currentIndex = -1;
    // The count is the one after removal. Of five tools, removing index 3 leaves four and makes
    // index 3, the former last tool, current; removing index 4 also gives 3. Removing the only
    // tool gives -1, no current tool.
    if (index + 1 >= count) {
        setCurrentIndex(count - 1);
    } else {
        // The selection of the row makes the tool that followed the removed one current.
        selectRow(index);
    }
}

void ToolLibraryDialog::importFromDatabase() {
    // The database tools are appended after the existing ones, with no check for duplicates or for
    // tool numbers already in use.
    for (const Tool& tool : Tool::getTools()) {
        library.tools.push_back(tool.tool);
    }
    updateToolList();
    updateCurrentTool();
}

void ToolLibraryDialog::clearAll() {
    // The fresh library also drops the path, so Save is grayed until the library has a file again.
    // The current index is reset before the refreshes, since no tool is left for it to point to.
    library = ToolLibrary();
    modified = false;
    currentIndex = -1;
    updateToolList();
    updateCurrentTool();
    updateTitle();
}

void ToolLibraryDialog::updateSharedLibrary() { writeBack(); }

void ToolLibraryDialog::showViewMenu() {
    ui::CMenu menu;
    menu.CreatePopupMenu();
    // The active drawing mode is checked and grayed, so only the other one can be chosen.
    const uint32_t outlineState = solidTool ? 0u : ui::MF_CHECKED | ui::MF_GRAYED;
    const uint32_t solidState = solidTool ? ui::MF_CHECKED | ui::MF_GRAYED : 0u;
    appendItem(menu, ID_VIEW_OUTLINE, outlineItem, outlineState);
    appendItem(menu, ID_VIEW_SOLID, solidItem, solidState);
    appendItem(menu, ID_VIEW_SHOW_HOLDER, showHolderItem, showHolder ? ui::MF_CHECKED : 0u);
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, getRegistryPath(), RegistryKey::kWrite,
                                        RegistryKey::kDefaultView);
    // Each choice changes the flag and stores it in the registry first, then calls
    // updateCurrentTool. Dismissing the menu changes nothing.
    switch (trackPopupMenuAtCursor(this, menu.GetSafeHmenu())) {
        case ID_VIEW_OUTLINE:
            if (solidTool) {
                solidTool = false;
                key.setInteger(u"solid tool", 0);
                updateCurrentTool();
            }
            break;
        case ID_VIEW_SOLID:
            if (!solidTool) {
                solidTool = true;
                key.setInteger(u"solid tool", 1);
                updateCurrentTool();
            }
            break;
        case ID_VIEW_SHOW_HOLDER:
            showHolder = !showHolder;
            key.setInteger(u"show holder", showHolder ? 1 : 0);
            updateCurrentTool();
            break;
        default:
            break;
    }
}
