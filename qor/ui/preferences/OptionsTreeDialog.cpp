/*
 * Runs the preferences dialog: a tree of categories on one side, and for the chosen category a
 * child page laid over a placeholder. The pages share one working copy of the options, which is
 * loaded when the dialog opens and which they edit through a pointer given to them at
 * construction. OK writes that copy back to the running options and saves it, while Cancel reloads
 * it from them. An index ties everything together: it is the page's slot, the tree item's data and
 * the value that remembers which page is shown.
 */
#include "qor/ui/preferences/OptionsTreeDialog.h"

#include <string>

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ui/preferences/NotificationOptionsDialog.h"
#include "qor/ui/preferences/OptionsPages.h"

namespace ui = platform::ui;

namespace {

const Message PREFERENCES_TITLE = "Preferences";
const Message PREFERENCES_RESET = "Reset";
const Message PREFERENCES_OK = "Ok";
const Message PREFERENCES_CANCEL = "Cancel";
const Message USER_INTERFACE_ITEM = "User interface";
const Message MESSAGES_ITEM = "Messages";
const Message EXTERNAL_ITEM = "External";
const Message FILE_SYSTEM_ITEM = "File system";
const Message NOTIFICATION_ITEM = "Notification";
const Message UPDATES_ITEM = "Updates";
const Message BETA_ITEM = "Beta";
const Message OK_TIP = "Click to accept changes.";
const Message CANCEL_TIP = "Click to cancel changes.";
const Message RESET_TIP = "Reset to built-in defaults.";
const Message TREE_TIP = "Select the options category.";

// The items re-texted on every locale change, in the order of the pages.
const Message* const CATEGORY_ITEMS[] = {&USER_INTERFACE_ITEM, &MESSAGES_ITEM,     &EXTERNAL_ITEM,
                                         &FILE_SYSTEM_ITEM,    &NOTIFICATION_ITEM, &UPDATES_ITEM};

constexpr const char16_t* PREFERENCES_ICON = u"LMRX.ICON.LMRX-LOGO";

}  // namespace

BEGIN_MESSAGE_MAP(OptionsTreeDialog, ToolTipDialog)
ON_BN_CLICKED(OptionsTreeDialog::RESET, &OptionsTreeDialog::onReset)
ON_NOTIFY(ui::TVN_SELCHANGED, OptionsTreeDialog::TREE, &OptionsTreeDialog::onSelectionChanged)
ON_MESSAGE(ui::WM_MOVE, &OptionsTreeDialog::onMove)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

OptionsTreeDialog::OptionsTreeDialog(ui::CWnd* parent) : ToolTipDialog(TEMPLATE_NAME, parent) {
    // The slots have to match the order of CATEGORY_ITEMS, since a tree item carries the slot
    // number of the page it opens.
    pages_[USER_INTERFACE] = std::make_unique<UserInterfaceOptionsDialog>();
    pages_[MESSAGES] = std::make_unique<MessageOptionsDialog>();
    pages_[EXTERNAL] = std::make_unique<ExternalOptionsDialog>();
    pages_[FILE_SYSTEM] = std::make_unique<FileOptionsDialog>();
    pages_[NOTIFICATION] = std::make_unique<NotificationOptionsDialog>();
    pages_[UPDATES] = std::make_unique<UpdatesOptionsDialog>();
    pages_[BETA] = std::make_unique<BetaOptionsDialog>();
    for (const std::unique_ptr<OptionsPage>& page : pages_) {
        // The pages keep this address, so working_ is later changed by assignment and never
        // replaced by another object.
        page->setOptions(&working_);
    }
}

// Defined here because deleting the pages through unique_ptr needs the complete OptionsPage type.
OptionsTreeDialog::~OptionsTreeDialog() = default;

void OptionsTreeDialog::DoDataExchange(ui::CDataExchange* exchange) {
    ToolTipDialog::DoDataExchange(exchange);
    ui::DDX_Control(exchange, TREE, tree_);
}

bool OptionsTreeDialog::OnInitDialog() {
    ToolTipDialog::OnInitDialog();
    enableToolTips();
    setIcon(PREFERENCES_ICON);
    working_ = Options::options().get();
    const ui::WindowHandle tree = getItemHandle(TREE);
    for (const std::unique_ptr<OptionsPage>& page : pages_) {
        page->Create(page->TemplateName(), this);
        // Right after the tree in the tab order; hidden until chosen.
        ui::setWindowPos(page->m_hWnd, tree, 0, 0, 0, 0,
                         ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOACTIVATE);
        page->EnableWindow(false);
    }
    // Set before the tree is touched, because a selection change hides the page with this index.
    shown_ = 0;
    tree_.DeleteAllItems();
    const bool beta = Options::options().getBetaMode();
    // Without beta mode the loop stops one short of PAGE_COUNT. This relies on BETA being the last
    // index, as CATEGORY_ITEMS has no entry for it.
    for (uint32_t index = 0; index < (beta ? PAGE_COUNT : PAGE_COUNT - 1); ++index) {
        const Message& text = index == BETA ? BETA_ITEM : *CATEGORY_ITEMS[index];
        const ui::TreeItemHandle item = tree_.InsertItem(getMessageText(text));
        tree_.SetItemData(item, index);
    }
    applyTexts();
    // The tree takes the focus and, as a tree does, selects its first item,
    // which shows the first page.
    if (tree_.GetSelectedItem() == nullptr) {
        tree_.SelectItem(tree_.GetRootItem());
    }
    return true;
}

void OptionsTreeDialog::applyTexts() {
    // Without a window there are no controls to fill; OnInitDialog calls this again once they
    // exist.
    if (m_hWnd == nullptr) {
        return;
    }
    setTitle(getMessageText(PREFERENCES_TITLE));
    setItemText(RESET, getMessageText(PREFERENCES_RESET));
    setItemText(ui::IDOK, getMessageText(PREFERENCES_OK));
    setItemText(ui::IDCANCEL, getMessageText(PREFERENCES_CANCEL));
    ui::TreeItemHandle item = tree_.GetRootItem();
    // Walks the items in step with the table, which works because OnInitDialog inserted them in
    // the same order. An empty tree ends the loop at once.
    for (const Message* text : CATEGORY_ITEMS) {
        if (item == nullptr) {
            break;
        }
        tree_.SetItemText(item, getMessageText(*text));
        item = tree_.GetNextSiblingItem(item);
    }
    for (const std::unique_ptr<OptionsPage>& page : pages_) {
        page->applyTexts();
    }
    updatePages();
}

void OptionsTreeDialog::updatePages() {
    for (const std::unique_ptr<OptionsPage>& page : pages_) {
        page->updateControls();
    }
}

const Message* OptionsTreeDialog::toolTipOf(int32_t controlId) const {
    switch (controlId) {
        case ui::IDOK:
            return &OK_TIP;
        case ui::IDCANCEL:
            return &CANCEL_TIP;
        case RESET:
            return &RESET_TIP;
        case TREE:
            return &TREE_TIP;
        default:
            return nullptr;
    }
}

void OptionsTreeDialog::onReset() {
    // Changes the working copy alone, so Cancel still undoes a reset and OK is needed to keep it.
    working_ = Options::Values();
    updatePages();
}

void OptionsTreeDialog::OnOK() {
    Options::options().set(working_);
    Options(working_).save();
    EndDialog(ui::IDOK);
}

void OptionsTreeDialog::OnCancel() {
    // Drops the edits and puts the stored values back into the pages' controls before closing.
    working_ = Options::options().get();
    updatePages();
    EndDialog(ui::IDCANCEL);
}

void OptionsTreeDialog::onSelectionChanged(ui::NotifyHeader*, ui::LResult*) {
    const ui::TreeItemHandle item = tree_.GetSelectedItem();
    // No selection, or item data outside the page range, falls back to page 0.
    const uintptr_t chosen = item != nullptr ? tree_.GetItemData(item) : 0;
    const uint32_t index = chosen < PAGE_COUNT ? static_cast<uint32_t>(chosen) : 0;
    OptionsPage& previous = *pages_[shown_];
    // Hiding comes before showing because both can be the same page. On the first selection shown_
    // and index may both be 0, and the reverse order would leave that page hidden and disabled.
    previous.ShowWindow(ui::SW_HIDE);
    previous.EnableWindow(false);
    OptionsPage& next = *pages_[index];
    next.ShowWindow(ui::SW_SHOW);
    next.EnableWindow(true);
    shown_ = index;
}

ui::LResult OptionsTreeDialog::onMove(ui::WParam, ui::LParam) {
    const ui::LResult result = Default();
    if (isVisible()) {
        layoutPages();
    }
    return result;
}

void OptionsTreeDialog::OnShowWindow(bool show, uint32_t status) {
    ToolTipDialog::OnShowWindow(show, status);
    layoutPages();
}

void OptionsTreeDialog::layoutPages() {
    ui::Rect area;
    if (!ui::getWindowRect(getItemHandle(PLACEHOLDER), area)) {
        return;
    }
    ui::Point corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
    // The placeholder's rectangle is in screen coordinates, but a child window is placed in its
    // parent's client coordinates. With the client area starting at (100, 150), corners (300, 200)
    // and (700, 500) become (200, 50) and (600, 350), giving a page of 400 by 300 at (200, 50).
    ui::mapWindowPoints(nullptr, m_hWnd, corners, 2);
    for (const std::unique_ptr<OptionsPage>& page : pages_) {
        // Skips pages whose window has not been created yet.
        if (page->m_hWnd != nullptr) {
            ui::moveWindow(page->m_hWnd, corners[0].x, corners[0].y, corners[1].x - corners[0].x,
                           corners[1].y - corners[0].y);
        }
    }
}
