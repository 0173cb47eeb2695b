// Property pages and the sheet that shows them.

#include "platform/ui/dialogs/PropertySheet.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/ui/controls/TabControl.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"

namespace platform::ui {

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// ---- pages ----

CPropertyPage::CPropertyPage() = default;

// An empty title leaves PSP_USETITLE unset, and Title() then takes the caption of the template.
CPropertyPage::CPropertyPage(uint32_t templateId, std::u16string_view title) : CDialog(templateId) {
    if (!title.empty()) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = std::u16string(title);
    }
}

CPropertyPage::CPropertyPage(std::u16string_view templateName, std::u16string_view title)
    : CDialog(templateName) {
    if (!title.empty()) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = std::u16string(title);
    }
}

CPropertyPage::CPropertyPage(const DialogTemplate& dialog, std::u16string_view title) {
    // Just the address is stored, and findTemplate reads through it whenever the title, the size
    // or the window is needed. The template must therefore outlive the page's use.
    m_psp.dwFlags = PSP_DLGINDIRECT;
    m_psp.pResource = &dialog;
    if (!title.empty()) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = std::u16string(title);
    }
}

// Returning false from an override refuses the page, and enterPage then goes back to the one
// before.
bool CPropertyPage::OnSetActive() { return true; }

// UpdateData(true) moves the controls' contents into the members; when it fails, the result keeps
// the user on this page.
bool CPropertyPage::OnKillActive() { return UpdateData(true); }

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

// Applying does the work of OnOK by default, so a page that saves in OnOK needs no second
// override. The sheet clears the modified flag only on a true result.
bool CPropertyPage::OnApply() {
    OnOK();
    return true;
}

// The sheet recomputes its Apply button from its pages, so clearing this page's flag leaves Apply
// enabled while another page is changed.
void CPropertyPage::SetModified(bool changed) {
    modified_ = changed;
    if (sheet_ != nullptr) {
        sheet_->pageModified();
    }
}

// Fills the caller's own copy, so createPage can alter the styles without touching the template
// the page was given.
bool CPropertyPage::findTemplate(DialogTemplate& dialog) const {
    if ((m_psp.dwFlags & PSP_DLGINDIRECT) != 0) {
        if (m_psp.pResource == nullptr) {
            return false;
        }
        dialog = *m_psp.pResource;
        return true;
    }
    return TemplateName().empty() ? findDialogTemplate(TemplateId(), dialog)
                                  : findDialogTemplate(ResourceName(TemplateName()), dialog);
}

std::u16string CPropertyPage::Title() const {
    if ((m_psp.dwFlags & PSP_USETITLE) != 0) {
        return m_psp.pszTitle;
    }
    // Reached when no title was set. A page whose template cannot be found has an empty title.
    DialogTemplate dialog;
    return findTemplate(dialog) ? dialog.caption : std::u16string();
}

// A page is a hidden child dialog of the sheet whose controls count as the sheet's for Tab.
bool CPropertyPage::createPage(WindowHandle sheet, const Rect& area) {
    DialogTemplate dialog;
    if (!findTemplate(dialog)) {
        return false;
    }
    constexpr uint32_t kFrame =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER;
    // A template may be written as a framed popup, but WS_POPUP and WS_CHILD exclude each other
    // and the frame would show inside the sheet. Dropping WS_VISIBLE keeps the page hidden until
    // enterPage has its consent.
    dialog.style = (dialog.style & ~(kFrame | WS_VISIBLE)) | WS_CHILD | DS_CONTROL;
    dialog.exStyle |= WS_EX_CONTROLPARENT;
    WindowHandle window = nullptr;
    {
        // The hook ties the window being created to this object; the block ends it at once, so it
        // does not outlast this one creation.
        WindowCreationHook hook(this);
        window = createDialogIndirect(dialog, sheet);
    }
    if (window == nullptr) {
        // The object may already be attached to a window whose creation then failed. A handle left
        // here would make enterPage believe the page exists.
        if (m_hWnd != nullptr) {
            Detach();
        }
        return false;
    }
    // Above the tab control, whose display area it covers, so that clicks
    // on the page reach its controls.
    setWindowPos(window, kTop, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOACTIVATE);
    return true;
}

// The sheet takes the dialog keys for its pages, so Enter reaches the sheet's OK.
bool CPropertyPage::PreTranslateMessage(Message& message) {
    if (sheet_ == nullptr) {
        return CDialog::PreTranslateMessage(message);
    }
    return CWnd::PreTranslateMessage(message);
}

// ---- the sheet ----

namespace {

// The sheet's layout in dialog units: the tab control at the margin, the
// buttons in a row below it, right-aligned.
constexpr int16_t kMargin = 4;
constexpr int16_t kTabRow = 14;
constexpr int16_t kButtonWidth = 50;
constexpr int16_t kButtonHeight = 14;
constexpr int16_t kButtonGap = 4;

// Adds WS_CHILD and WS_VISIBLE itself, so callers pass just the styles particular to the control.
DialogControlTemplate control(std::u16string text, int32_t id, std::u16string className, uint32_t style,
                              int16_t x, int16_t y, int16_t cx, int16_t cy) {
    DialogControlTemplate c;
    c.text = std::move(text);
    c.id = id;
    c.className = std::move(className);
    c.style = WS_CHILD | WS_VISIBLE | style;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    return c;
}

// The key state as of the message being handled, not of this moment.
bool held(uint8_t key) { return getKeyState(key) < 0; }

}  // namespace

CPropertySheet::CPropertySheet(std::u16string_view caption, CWnd* parent, uint32_t selectPage)
    : parent_(parent) {
    m_psh.pszCaption = std::u16string(caption);
    // Stored unchecked, as pages are added later; build falls back to page 0 when the number is
    // out of range.
    m_psh.nStartPage = selectPage;
}

// A null page or one already in the sheet is ignored. The sheet keeps a bare pointer and does not
// delete it, so the page must live as long as the sheet uses it.
void CPropertySheet::AddPage(CPropertyPage* page) {
    if (page == nullptr || GetPageIndex(page) >= 0) {
        return;
    }
    page->sheet_ = this;
    pages_.push_back(page);
    // On an open sheet the tab is added at once, at the index of the page just pushed. Its window
    // waits for the first visit and gets the page area that build measured. The title needs a
    // local string because the item points into its characters.
    if (tab_ != nullptr) {
        const std::u16string title = page->Title();
        TabItem item{TCIF_TEXT, 0, 0, const_cast<char16_t*>(title.c_str())};
        sendMessage(tab_, TCM_INSERTITEMW, pages_.size() - 1, reinterpret_cast<LParam>(&item));
    }
}

void CPropertySheet::RemovePage(int32_t index) {
    CPropertyPage* page = GetPage(index);
    if (page == nullptr) {
        return;
    }
    // The neighbour is entered before the page goes: the next one, or the previous one for the
    // last page. The leaving page is not asked through OnKillActive.
    if (index == active_) {
        const int32_t other = index + 1 < GetPageCount() ? index + 1 : index - 1;
        if (other >= 0) {
            enterPage(other);
        }
    }
    if (page->m_hWnd != nullptr) {
        page->DestroyWindow();
    }
    page->sheet_ = nullptr;
    pages_.erase(pages_.begin() + index);
    if (tab_ != nullptr) {
        sendMessage(tab_, TCM_DELETEITEM, static_cast<WParam>(index));
    }
    // Indices above the removed page move down by one. Removing active page 1 of three enters page
    // 2, which becomes index 1 after the erase. Removing the sole page takes active_ from 0 to -1.
    if (active_ > index || active_ >= GetPageCount()) {
        --active_;
    }
    // Deleting the selected item leaves the tab control without a selection, so it is set again to
    // match active_.
    if (tab_ != nullptr && active_ >= 0) {
        sendMessage(tab_, TCM_SETCURSEL, static_cast<WParam>(active_));
    }
}

// Gives null for an index out of range, which is why callers can pass an active_ of -1 unchecked.
CPropertyPage* CPropertySheet::GetPage(int32_t index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int32_t CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    const auto at = std::find(pages_.begin(), pages_.end(), page);
    return at == pages_.end() ? -1 : static_cast<int32_t>(at - pages_.begin());
}

// Before the window exists, the start page stands for the active one.
int32_t CPropertySheet::GetActiveIndex() const {
    return m_hWnd != nullptr ? active_ : static_cast<int32_t>(m_psh.nStartPage);
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

bool CPropertySheet::SetActivePage(int32_t index) {
    if (index < 0 || index >= GetPageCount()) {
        return false;
    }
    // Without a window the choice is just remembered for build, and no page is asked.
    if (m_hWnd == nullptr) {
        m_psh.nStartPage = static_cast<uint32_t>(index);
        return true;
    }
    if (index == active_) {
        return true;
    }
    // The old page is asked first; if it refuses, the new one is neither created nor told.
    return leaveActive() && enterPage(index);
}

// A page that is not in the sheet has index -1, which the other overload rejects.
bool CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

void CPropertySheet::SetTitle(std::u16string_view caption) {
    m_psh.pszCaption = std::u16string(caption);
    if (m_hWnd != nullptr) {
        setWindowText(m_hWnd, caption);
    }
}

bool CPropertySheet::build(uint32_t style, uint32_t exStyle, bool modal) {
    // A sheet needs at least one page and cannot be opened twice.
    if (pages_.empty() || m_hWnd != nullptr) {
        return false;
    }
    // The page area is as large as the largest page.
    int16_t pageWidth = 0;
    int16_t pageHeight = 0;
    DialogTemplate sheet;
    for (CPropertyPage* page : pages_) {
        DialogTemplate dialog;
        // One page without a template fails the whole sheet, before any window has been made.
        if (!page->findTemplate(dialog)) {
            return false;
        }
        pageWidth = std::max(pageWidth, dialog.cx);
        pageHeight = std::max(pageHeight, dialog.cy);
        // The sheet speaks in its first page's font, as its buttons and the controls added later do.
        if (sheet.fontName.empty()) {
            sheet.fontName = dialog.fontName;
            sheet.fontSize = dialog.fontSize;
        }
    }
    const bool apply = (m_psh.dwFlags & PSH_NOAPPLYNOW) == 0;
    const bool help = (m_psh.dwFlags & PSH_HASHELP) != 0;
    // For a largest page of 200 x 100 the tab control is 208 x 122, the buttons start at 4 + 122 +
    // 4 = 130, and the sheet is 216 x 148 dialog units.
    const auto tabWidth = static_cast<int16_t>(pageWidth + 2 * kMargin);
    const auto tabHeight = static_cast<int16_t>(pageHeight + kTabRow + 2 * kMargin);
    const auto buttonsTop = static_cast<int16_t>(kMargin + tabHeight + kButtonGap);

    sheet.caption = m_psh.pszCaption;
    sheet.style = style;
    sheet.exStyle = exStyle | WS_EX_CONTROLPARENT;
    sheet.cx = static_cast<int16_t>(tabWidth + 2 * kMargin);
    sheet.cy = static_cast<int16_t>(buttonsTop + kButtonHeight + kMargin);
    sheet.controls.push_back(
        control(u"", AFX_IDC_TAB_CONTROL, WC_TABCONTROL, WS_TABSTOP, kMargin, kMargin, tabWidth, tabHeight));
    // The buttons, right to left: Help, Apply, Cancel, OK.
    struct Button {
        const char16_t* text;
        int32_t id;
        uint32_t style;
        bool wanted;
    };
    // Listed in the order they stand from left to right. Apply starts disabled and is enabled by
    // pageModified.
    const Button buttons[] = {{u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, true},
                              {u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, true},
                              {u"&Apply", ID_APPLY_NOW, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, apply},
                              {u"Help", IDHELP, BS_PUSHBUTTON | WS_TABSTOP, help}};
    int16_t count = 0;
    for (const Button& b : buttons) {
        count = static_cast<int16_t>(count + (b.wanted ? 1 : 0));
    }
    // With a sheet 216 wide and three buttons, x starts at 216 - 4 - 150 - 8 = 54; the third
    // button then ends at 212, one margin from the edge.
    auto x = static_cast<int16_t>(sheet.cx - kMargin - count * kButtonWidth - (count - 1) * kButtonGap);
    for (const Button& b : buttons) {
        if (b.wanted) {
            sheet.controls.push_back(
                control(b.text, b.id, u"Button", b.style, x, buttonsTop, kButtonWidth, kButtonHeight));
            x = static_cast<int16_t>(x + kButtonWidth + kButtonGap);
        }
    }

    modal_ = modal;
    // Without a parent object the active window becomes the owner.
    WindowHandle owner = parent_ != nullptr ? parent_->m_hWnd : getActiveWindow();
    WindowHandle window = nullptr;
    // Shown once its first page is there, so that a modeless sheet's first
    // focus is the page's first field, as a modal one's is.
    const bool visible = (sheet.style & WS_VISIBLE) != 0;
    sheet.style &= ~WS_VISIBLE;
    {
        WindowCreationHook hook(this);
        window = createDialogIndirect(sheet, owner);
    }
    if (window == nullptr) {
        if (m_hWnd != nullptr) {
            Detach();
        }
        return false;
    }
    tab_ = getDlgItem(window, AFX_IDC_TAB_CONTROL);
    // Tabs go in by page order, so a tab's index is also its page's index. OnNotify and enterPage
    // depend on that.
    for (size_t i = 0; i < pages_.size(); ++i) {
        const std::u16string title = pages_[i]->Title();
        TabItem item{TCIF_TEXT, 0, 0, const_cast<char16_t*>(title.c_str())};
        sendMessage(tab_, TCM_INSERTITEMW, i, reinterpret_cast<LParam>(&item));
    }
    makeTabToolTips();
    Rect tabRect;
    getWindowRect(tab_, tabRect);
    // Pages are children of the sheet, so the tab control's screen rectangle is turned into the
    // sheet's client coordinates. TCM_ADJUSTRECT with 0 then shrinks it to the area below the
    // tabs.
    Point corners[2] = {{tabRect.left, tabRect.top}, {tabRect.right, tabRect.bottom}};
    mapWindowPoints(nullptr, window, corners, 2);
    pageArea_ = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    sendMessage(tab_, TCM_ADJUSTRECT, 0, reinterpret_cast<LParam>(&pageArea_));

    // No page is active yet, which tells enterPage that there is none to hide or return to.
    active_ = -1;
    const int32_t start = m_psh.nStartPage < pages_.size() ? static_cast<int32_t>(m_psh.nStartPage) : 0;
    // Only the start page gets its window here; the others follow on their first visit. If the
    // start page cannot be entered, the sheet is taken down again.
    if (!enterPage(start)) {
        DestroyWindow();
        return false;
    }
    if ((m_psh.dwFlags & PSH_USEHICON) != 0 && m_psh.hIcon != nullptr) {
        sendMessage(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LParam>(m_psh.hIcon));
    }
    // Called once the tabs and the first page exist, so an override can work with them. Its result
    // is not used.
    OnInitDialog();
    // An override of OnInitDialog may have closed the sheet, hence the second test. DoModal passes
    // no WS_VISIBLE, so a modal sheet is not shown here.
    if (visible && isWindow(window)) {
        showWindow(window, SW_SHOWNORMAL);
    }
    return true;
}

bool CPropertySheet::OnInitDialog() { return true; }

// The tab control keeps a tool for each tab in the tooltip it is given, over
// the tab as the row scrolls and pages come and go.
void CPropertySheet::makeTabToolTips() {
    if (tabTips_ != nullptr) {
        // The member is cleared before the window is destroyed, so it does not name a dead tooltip
        // if creating the new one fails.
        destroyWindow(std::exchange(tabTips_, nullptr));
    }
    tabTips_ =
        createWindow(WS_EX_TOPMOST, TOOLTIPS_CLASS, u"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd, 0);
    if (tabTips_ != nullptr) {
        sendMessage(tab_, TCM_SETTOOLTIPS, reinterpret_cast<WParam>(tabTips_));
    }
}

// Asks the active page to let go; false keeps it.
bool CPropertySheet::leaveActive() {
    CPropertyPage* page = GetPage(active_);
    // A missing page or one without a window has nothing to validate and lets go.
    return page == nullptr || page->m_hWnd == nullptr || page->OnKillActive();
}

void CPropertySheet::showPage(int32_t index, bool show) {
    CPropertyPage* page = GetPage(index);
    if (page != nullptr && page->m_hWnd != nullptr) {
        showWindow(page->m_hWnd, show ? SW_SHOW : SW_HIDE);
    }
}

// Shows the page (making its window the first time) and tells it; when it
// refuses, the page that was active comes back.
bool CPropertySheet::enterPage(int32_t index) {
    CPropertyPage* page = GetPage(index);
    if (page == nullptr) {
        return false;
    }
    // After a click the tab control already shows the new tab, so a failed creation has to set the
    // selection back to the page still active.
    if (page->m_hWnd == nullptr && !page->createPage(m_hWnd, pageArea_)) {
        if (active_ >= 0) {
            sendMessage(tab_, TCM_SETCURSEL, static_cast<WParam>(active_));
        }
        return false;
    }
    const int32_t previous = active_;
    // Noted now because hiding the old page further down would disturb the focus.
    const WindowHandle focus = getFocus();
    const bool focusInOld = previous >= 0 && GetPage(previous)->m_hWnd != nullptr &&
                            (focus == GetPage(previous)->m_hWnd || isChild(GetPage(previous)->m_hWnd, focus));
    // Set before OnSetActive, so that a page asking the sheet for the active page from there gets
    // itself.
    active_ = index;
    sendMessage(tab_, TCM_SETCURSEL, static_cast<WParam>(index));
    if (!page->OnSetActive()) {
        active_ = previous;
        if (previous >= 0) {
            sendMessage(tab_, TCM_SETCURSEL, static_cast<WParam>(previous));
            // The previous page was usually told to let go already, so it is activated again to
            // undo that.
            GetPage(previous)->OnSetActive();
        }
        return false;
    }
    // The old page is hidden only after the new one has agreed, so a refusal leaves it on screen.
    if (previous >= 0 && previous != index) {
        showPage(previous, false);
    }
    showPage(index, true);
    // The button exists only on a sheet with PSH_HASHELP; there it follows the page's own
    // PSP_HASHELP.
    if (const WindowHandle help = getDlgItem(m_hWnd, IDHELP)) {
        enableWindow(help, (page->m_psp.dwFlags & PSP_HASHELP) != 0);
    }
    // The focus moves only if it was inside the page being hidden. After a click on a tab it stays
    // on the tab control.
    if (focusInOld) {
        // As the dialog keys move it: a field comes with its text selected, so typing replaces it.
        const WindowHandle first = getNextDlgTabItem(page->m_hWnd, nullptr, false);
        sendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WParam>(first != nullptr ? first : tab_), 1);
    }
    return true;
}

// A modal sheet must not be destroyed here: endDialog ends the loop, and DoModal destroys the
// window after it has the result. A modeless sheet goes at once and the result is dropped.
void CPropertySheet::finish(intptr_t result) {
    if (modal_) {
        endDialog(m_hWnd, result);
    } else {
        DestroyWindow();
    }
}

void CPropertySheet::pageModified() {
    if (m_hWnd == nullptr) {
        return;
    }
    // Computed afresh from the pages at each call, so no count of changed pages has to be kept in
    // step.
    const bool any =
        std::any_of(pages_.begin(), pages_.end(), [](const CPropertyPage* p) { return p->IsModified(); });
    if (const WindowHandle apply = getDlgItem(m_hWnd, ID_APPLY_NOW)) {
        enableWindow(apply, any);
    }
}

void CPropertySheet::OnSheetOK() {
    if (!leaveActive()) {
        return;
    }
    // OnOK is overridable and may add or remove pages, so the loop walks a copy. Pages that were
    // not opened have no window and are skipped, since their controls hold nothing to save.
    const std::vector<CPropertyPage*> pages = pages_;
    for (CPropertyPage* page : pages) {
        if (page->m_hWnd != nullptr) {
            page->OnOK();
            page->modified_ = false;
        }
    }
    finish(IDOK);
}

// Unlike OK, this does not ask the active page to let go: an invalid entry must not stop the user
// from cancelling.
void CPropertySheet::OnSheetCancel() {
    const std::vector<CPropertyPage*> pages = pages_;
    for (CPropertyPage* page : pages) {
        if (page->m_hWnd != nullptr) {
            page->OnCancel();
        }
    }
    finish(IDCANCEL);
}

void CPropertySheet::OnSheetApply() {
    // The page stays active, but it is asked as if it were left, so that its entries are checked
    // and moved into its members before OnApply.
    if (!leaveActive()) {
        return;
    }
    for (CPropertyPage* page : pages_) {
        // A page whose OnApply fails keeps its flag, and the update below then leaves Apply
        // enabled.
        if (page->m_hWnd != nullptr && page->IsModified() && page->OnApply()) {
            page->modified_ = false;
        }
    }
    pageModified();
}

void CPropertySheet::OnSheetHelp() {
    CPropertyPage* page = GetActivePage();
    if (page == nullptr || page->m_hWnd == nullptr) {
        return;
    }
    // The page gets its help request as a PSN_HELP notification from the sheet.
    NotifyHeader header{m_hWnd, static_cast<uintptr_t>(getDlgCtrlId(m_hWnd)), PSN_HELP};
    sendMessage(page->m_hWnd, WM_NOTIFY, header.idFrom, reinterpret_cast<LParam>(&header));
}

intptr_t CPropertySheet::DoModal() {
    // A sheet that cannot be built returns -1, which differs from IDOK and IDCANCEL.
    if (!build(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, true)) {
        return -1;
    }
    const intptr_t result = runModalDialog(m_hWnd, m_psh.pszCaption, false);
    DestroyWindow();
    // AddPage and RemovePage send to the tab control while this is set, so it is cleared once the
    // window is gone.
    tab_ = nullptr;
    return result;
}

bool CPropertySheet::Create(CWnd* parent, uint32_t style, uint32_t exStyle) {
    // A null parent keeps the one given to the constructor.
    if (parent != nullptr) {
        parent_ = parent;
    }
    m_psh.dwFlags |= PSH_MODELESS;
    // A style of 0 asks for the default, a visible framed popup; other values replace it entirely.
    return build(style != 0 ? style : (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE),
                 exStyle, false);
}

bool CPropertySheet::PreTranslateMessage(Message& message) {
    if (CWnd::PreTranslateMessage(message)) {
        return true;
    }
    if (message.message == WM_KEYDOWN && held(VK_CONTROL) && tab_ != nullptr && !pages_.empty()) {
        const bool tab = message.wParam == VK_TAB;
        int32_t step = 0;
        // Ctrl+Tab and Ctrl+Page Down go forward, Ctrl+Shift+Tab and Ctrl+Page Up back. With other
        // keys step stays 0 and the message falls through to the dialog keys.
        if (message.wParam == VK_NEXT || (tab && !held(VK_SHIFT))) {
            step = 1;
        } else if (message.wParam == VK_PRIOR || (tab && held(VK_SHIFT))) {
            step = -1;
        }
        const WindowHandle focus = getFocus();
        // A multi-line edit that takes Ctrl+Tab as a tab character keeps it.
        if (tab && focus != nullptr &&
            (sendMessage(focus, WM_GETDLGCODE, message.wParam, reinterpret_cast<LParam>(&message)) &
             DLGC_WANTTAB) != 0) {
            // Returning here also skips IsDialogMessage, which could otherwise take the Tab.
            return false;
        }
        if (step != 0) {
            // The field that has the focus is left first, as for a click on a
            // tab: one that refuses its entry keeps the focus, and the page.
            const bool inPage = focus != nullptr && focus != tab_ && isChild(m_hWnd, focus);
            if (inPage) {
                setFocus(tab_);
                if (getFocus() != tab_) {
                    return true;
                }
            }
            const int32_t count = GetPageCount();
            // Adding count before the modulo keeps the value from going negative: from page 0 of
            // 3, a step back gives (0 - 1 + 3) % 3 = 2.
            chooseTab(tab_, (active_ + step + count) % count);
            // The focus goes on into the page now shown.
            const CPropertyPage* page = GetPage(active_);
            // The page is looked up through active_ again, as the change may have been refused. If
            // a handler has moved the focus off the tab control meanwhile, it stays where that put
            // it.
            if (inPage && getFocus() == tab_ && page != nullptr && page->m_hWnd != nullptr) {
                if (const WindowHandle first = getNextDlgTabItem(page->m_hWnd, nullptr, false)) {
                    sendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WParam>(first), 1);
                }
            }
            return true;
        }
    }
    // Restricts the dialog handling to key and mouse messages; others are left for normal
    // dispatch.
    const bool input = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                       (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST);
    return input && IsDialogMessage(message);
}

LResult CPropertySheet::WindowProc(uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_DESTROY:
            tabTips_ = nullptr;  // owned by the sheet, gone before it
            return CWnd::WindowProc(message, wParam, lParam);
        case PSM_GETTABCONTROL:
            return reinterpret_cast<LResult>(tab_);
        case PSM_GETCURRENTPAGEHWND: {
            const CPropertyPage* page = GetPage(active_);
            return reinterpret_cast<LResult>(page != nullptr ? page->m_hWnd : nullptr);
        }
        // Goes through SetActivePage, so the active page can refuse; the sender sees that as 0.
        case PSM_SETCURSEL:
            return SetActivePage(static_cast<int32_t>(wParam)) ? 1 : 0;
        // Lets a message loop outside the sheet offer it a message. 1 means it was taken and must
        // not be dispatched again.
        case PSM_ISDIALOGMESSAGE: {
            auto* taken = reinterpret_cast<Message*>(lParam);
            return taken != nullptr && PreTranslateMessage(*taken) ? 1 : 0;
        }
        default:
            return CWnd::WindowProc(message, wParam, lParam);
    }
}

bool CPropertySheet::OnCommand(WParam wParam, LParam lParam) {
    // The base class comes first, so a command it handles, OK included, does not reach the sheet's
    // own action.
    if (CWnd::OnCommand(wParam, lParam)) {
        return true;
    }
    switch (loWord(wParam)) {
        case IDOK:
            OnSheetOK();
            return true;
        case IDCANCEL:
            OnSheetCancel();
            return true;
        case ID_APPLY_NOW:
            OnSheetApply();
            return true;
        case IDHELP:
            OnSheetHelp();
            return true;
        default:
            return false;
    }
}

bool CPropertySheet::OnNotify(WParam wParam, LParam lParam, LResult* result) {
    const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
    // The test of tab_ keeps a null sender from matching a tab control that does not exist.
    if (header->windowFrom == tab_ && tab_ != nullptr) {
        // Sent before the selection changes. A result of 1 forbids the change, so a page that
        // refuses to let go keeps its tab.
        if (header->code == TCN_SELCHANGING) {
            *result = leaveActive() ? 0 : 1;
            return true;
        }
        // The old page has agreed by now, so only entering remains. The control has already moved
        // its selection, and enterPage puts it back if the new page refuses.
        if (header->code == TCN_SELCHANGE) {
            enterPage(static_cast<int32_t>(sendMessage(tab_, TCM_GETCURSEL)));
            *result = 0;
            return true;
        }
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

}  // namespace platform::ui
