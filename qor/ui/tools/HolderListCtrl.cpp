/*
 * Shows a library's tool holders in a list box and lets the user choose, create and edit them. The
 * `holders` vector is the source: methods change it first, then refresh rebuilds the rows so that
 * row i shows holders[i]. Since rows move, refresh finds the selection again by currentId and not
 * by the index `current`. loadLibrary and newLibrary put the default holder at index 0, and
 * getCurrentHolder tells it from the others by that place. When the user selects a row or opens
 * the context menu, `current` is read back from the list box.
 */
#include "qor/ui/tools/HolderListCtrl.h"

#include <algorithm>

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Path.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MenuObject.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/dialogs/Dialog.h"
#include "qor/mastercam/HolderLibrary.h"
#include "qor/mastercam/Tool.h"

namespace ui = platform::ui;

namespace {

constexpr Message defaultHolderName("Default holder");
constexpr Message editHolderItem("Edit Holder");
constexpr Message newHolderItem("New Holder");
constexpr Message openLibraryItem("Open Library");
constexpr Message saveLibraryItem("Save Library");

constexpr char16_t kNewLibraryName[] = u"Default.tooldb";

// The asterisk marks a modified holder in the list only; the holder's name stays as it is.
std::u16string itemText(const HolderSpecification& holder) {
    return holder.isModified() ? holder.getName() + u"*" : holder.getName();
}

}  // namespace

using platform::ui::CWnd;
IMPLEMENT_DYNAMIC(HolderListCtrl, CWnd)

BEGIN_MESSAGE_MAP(HolderListCtrl, ui::CWnd)
ON_WM_CONTEXTMENU()
ON_CONTROL_REFLECT_EX(ui::LBN_SELCHANGE, &HolderListCtrl::onSelChange)
END_MESSAGE_MAP()

HolderListCtrl::~HolderListCtrl() = default;

HolderSpecification HolderListCtrl::defaultHolder() {
    HolderSpecification holder;
    holder.setName(getMessageText(defaultHolderName));
    holder.addSection(50, 50, 25);
    holder.setMetric(true);
    return holder;
}

void HolderListCtrl::addDefaultHolder() { holders.insert(holders.begin(), defaultHolder()); }

void HolderListCtrl::insertAfterDefault(const HolderSpecification& holder) {
    // Inserting at index 1 keeps the default holder at 0, where getCurrentHolder expects it. An
    // empty list has no second place, so the holder then comes first.
    holders.insert(holders.empty() ? holders.begin() : holders.begin() + 1, holder);
}

std::u16string HolderListCtrl::getLibraryName() const {
    // "C:\tools\Mill.tooldb" gives "Mill.tooldb"; the colon covers "C:Mill.tooldb". A path without
    // a separator is returned whole.
    const size_t separator = libraryPath.find_last_of(u"\\/:");
    return separator == std::u16string::npos ? libraryPath : libraryPath.substr(separator + 1);
}

void HolderListCtrl::updateParent() {
    // UpdateData(false) copies the dialog's members into its controls. A parent that is no dialog
    // is left alone.
    if (auto* dialog = dynamic_cast<ui::CDialog*>(GetParent())) {
        dialog->UpdateData(false);
    }
}

void HolderListCtrl::refresh() {
    if (m_hWnd == nullptr) {
        return;
    }
    SendMessage(ui::LB_RESETCONTENT);
    // The old index means nothing for the new rows, so it is dropped and found again by id in the
    // loop.
    current = -1;
    for (size_t i = 0; i < holders.size(); ++i) {
        const std::u16string text = itemText(holders[i]);
        SendMessage(ui::LB_INSERTSTRING, i, reinterpret_cast<ui::LParam>(text.c_str()));
        if (holders[i].getId() == currentId) {
            current = static_cast<int32_t>(i);
        }
    }
    // When the id is not found the first entry is selected. An empty list keeps -1, which
    // LB_SETCURSEL takes as no selection.
    if (!holders.empty() && current == -1) {
        current = 0;
    }
    reselect();
    updateParent();
}

void HolderListCtrl::reselect() {
    if (m_hWnd == nullptr) {
        return;
    }
    SendMessage(ui::LB_SETCURSEL, static_cast<ui::WParam>(current));
    SetFocus();
}

void HolderListCtrl::loadLibrary(bool browse) {
    holders.clear();
    HolderLibrary::browseAndLoad(holders, libraryPath, browse);
    // By the names' code units, as the host's libraries list them.
    std::sort(holders.begin(), holders.end(), [](const HolderSpecification& a, const HolderSpecification& b) {
        return a.getName() < b.getName();
    });
    // Added after the sort, so that it stands first whatever its name.
    addDefaultHolder();
    refresh();
}

void HolderListCtrl::saveLibrary(bool browse) {
    HolderLibrary::browseAndSave(holders, libraryPath, browse);
    loadLibrary(false);
}

void HolderListCtrl::newLibrary() {
    // The host names its current library file; the new one goes beside it.
    const std::u16string host = HolderLibrary::currentLibraryPath();
    // A path ending in a separator is a folder and gets the name appended, and an empty one gives
    // the bare name. Otherwise the file name is replaced: "C:\tools\Mill.tooldb" leads to
    // "C:\tools\Default.tooldb".
    libraryPath = host.empty() || host.back() == u'/' || host.back() == u'\\'
                      ? host + kNewLibraryName
                      : combinePath(getFolder(host), kNewLibraryName);
    holders.clear();
    addDefaultHolder();
    refresh();
}

void HolderListCtrl::newHolder() {
    HolderSpecification holder;
    if (!HolderLibrary::newHolder(holder)) {
        return;
    }
    holder.setModified(true);
    insertAfterDefault(holder);
    // refresh selects by this id and resets `current`, so setting the index here would not last.
    currentId = holder.getId();
    refresh();
}

void HolderListCtrl::editCurrentHolder() {
    // `current` is -1 without a selection; the sign is tested first because the cast would turn it
    // into a huge index.
    if (current < 0 || static_cast<size_t>(current) >= holders.size()) {
        return;
    }
    HolderSpecification& holder = holders[static_cast<size_t>(current)];
    if (HolderLibrary::editHolder(holder)) {
        holder.setModified(true);
    }
    // Read after the edit, so that refresh finds the holder even if its id has changed.
    currentId = holder.getId();
    refresh();
}

void HolderListCtrl::selectCurrent() {
    const auto found = std::find_if(holders.begin(), holders.end(),
                                    [this](const HolderSpecification& h) { return h.getId() == currentId; });
    if (found != holders.end()) {
        current = static_cast<int32_t>(found - holders.begin());
        reselect();
    }
}

void HolderListCtrl::showToolHolder(uint32_t slot) {
    if (m_hWnd == nullptr) {
        return;
    }
    // Keeps an earlier tool's id from being selected when this slot has no holder.
    currentId = {};
    HolderSpecification holder;
    if (Tool::getHolder(slot, holder)) {
        currentId = holder.getId();
        // Has to be set before loadLibrary(false), which loads from this path.
        libraryPath = holder.getLibrary().empty() ? HolderLibrary::currentLibraryPath() : holder.getLibrary();
        loadLibrary(false);
        // Comes after the load, which clears the list; the second refresh then shows the added
        // row.
        insertAfterDefault(holder);
        refresh();
    }
    // If the library contains the holder too, two entries share its id. refresh settles on the
    // last of them, while this search takes the first, so the tool's own copy at index 1 comes
    // ahead of the library's.
    selectCurrent();
}

// Answers 0 without a valid selection, leaving `holder` untouched, -1 for the entry at index 0 and
// 1 for any other.
int32_t HolderListCtrl::getCurrentHolder(HolderSpecification& holder) const {
    if (current < 0 || static_cast<size_t>(current) >= holders.size()) {
        return 0;
    }
    holder = holders[static_cast<size_t>(current)];
    return current == 0 ? -1 : 1;
}

// Changes only the members; the rows and the visible selection follow with the next refresh, which
// finds the holder by currentId. A holder that is not in the list yet goes to its end.
void HolderListCtrl::selectHolder(const HolderSpecification& holder) {
    if (m_hWnd == nullptr) {
        return;
    }
    currentId = holder.getId();
    const auto found = std::find_if(holders.begin(), holders.end(),
                                    [this](const HolderSpecification& h) { return h.getId() == currentId; });
    if (found != holders.end()) {
        current = static_cast<int32_t>(found - holders.begin());
    } else {
        holders.push_back(holder);
        current = static_cast<int32_t>(holders.size()) - 1;
    }
}

void HolderListCtrl::setCurrent(int32_t index) {
    if (m_hWnd != nullptr) {
        current = index;
    }
}

void HolderListCtrl::OnContextMenu(ui::CWnd*, ui::Point point) {
    ui::CMenu menu;
    menu.CreatePopupMenu();
    const auto append = [&menu](uint32_t id, const Message& text, uint32_t flags) {
        const std::u16string caption = getMessageText(text);
        menu.AppendMenu(ui::MF_STRING | flags, id, caption.c_str());
    };
    append(ID_EDIT_HOLDER, editHolderItem, holders.empty() ? ui::MF_GRAYED : 0u);
    append(ID_NEW_HOLDER, newHolderItem, 0);
    append(ID_OPEN_LIBRARY, openLibraryItem, 0);
    append(ID_SAVE_LIBRARY, saveLibraryItem, 0);
    // With these flags the choice is returned here and no WM_COMMAND is sent. A dismissed menu
    // returns 0 and ends in the default case.
    const int32_t command = menu.TrackPopupMenu(ui::TPM_RETURNCMD | ui::TPM_NONOTIFY | ui::TPM_RIGHTBUTTON,
                                                point.x, point.y, this);
    // LB_GETCURSEL answers -1 when no row is selected, which the edit case tests for.
    current = static_cast<int32_t>(SendMessage(ui::LB_GETCURSEL));
    switch (command) {
        case ID_EDIT_HOLDER:
            if (current >= 0) {
                editCurrentHolder();
            }
            break;
        case ID_NEW_HOLDER:
            newHolder();
            break;
        case ID_OPEN_LIBRARY:
            loadLibrary(true);
            if (ui::CWnd* parent = GetParent()) {
                // Sent after the load, so the parent already finds the new holders when it handles
                // the message.
                parent->SendMessage(LIBRARY_OPENED, static_cast<ui::WParam>(GetDlgCtrlID()), 0);
            }
            updateParent();
            break;
        case ID_SAVE_LIBRARY:
            HolderLibrary::browseAndSave(holders, libraryPath, true);
            loadLibrary(false);
            updateParent();
            break;
        default:
            break;
    }
}

bool HolderListCtrl::onSelChange() {
    current = static_cast<int32_t>(SendMessage(ui::LB_GETCURSEL));
    if (ui::CWnd* parent = GetParent()) {
        // The header can live on the stack, since SendMessage returns only after the parent has
        // handled it.
        ui::NotifyHeader header{m_hWnd, static_cast<uintptr_t>(GetDlgCtrlID()), SELECTION_CHANGED};
        parent->SendMessage(ui::WM_NOTIFY, static_cast<ui::WParam>(header.idFrom),
                            reinterpret_cast<ui::LParam>(&header));
    }
    // The parent sees the selection change as well.
    return false;
}
