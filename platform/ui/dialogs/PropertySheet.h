#pragma once
// Property sheets: a window with a tab control over pages (child dialogs made
// from templates) and the OK, Cancel, Apply and Help buttons beneath.
//
// A page's window is made the first time its tab is shown (its OnInitDialog
// runs then). Leaving a page asks its OnKillActive, which may refuse and keep
// the page; the page shown next hears OnSetActive, and when that refuses the
// sheet goes back to the page it left. OK asks the active page to let go,
// then runs OnOK of every page that has a window and ends a modal sheet with
// IDOK (a modeless one closes); Cancel runs OnCancel of those pages and ends
// with IDCANCEL. Help is enabled while the page shown has PSP_HASHELP and
// sends that page PSN_HELP (a command handler of the sheet for IDHELP comes
// first). Each tab has a tooltip whose text the sheet gives (TTN_NEEDTEXT
// with the tab's index). Ctrl+Tab and Ctrl+PageDown go to the next tab, with Shift
// or Ctrl+PageUp to the previous one; the other dialog keys work over the
// sheet and the controls of the page shown.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialogs/Dialog.h"

namespace platform::ui {

struct DialogTemplate;

// Page flags.
inline constexpr uint32_t PSP_DEFAULT = 0x0000;
inline constexpr uint32_t PSP_DLGINDIRECT = 0x0001;
inline constexpr uint32_t PSP_USETITLE = 0x0008;
inline constexpr uint32_t PSP_HASHELP = 0x0020;
// Sheet flags.
inline constexpr uint32_t PSH_DEFAULT = 0x0000;
inline constexpr uint32_t PSH_USEHICON = 0x0002;
inline constexpr uint32_t PSH_NOAPPLYNOW = 0x0080;
inline constexpr uint32_t PSH_HASHELP = 0x0200;
inline constexpr uint32_t PSH_MODELESS = 0x0400;
// Sheet messages.
inline constexpr uint32_t PSM_SETCURSEL = WM_USER + 101;
inline constexpr uint32_t PSM_GETTABCONTROL = WM_USER + 116;
inline constexpr uint32_t PSM_ISDIALOGMESSAGE = WM_USER + 117;
inline constexpr uint32_t PSM_GETCURRENTPAGEHWND = WM_USER + 118;
// The notification a page gets when the sheet's Help button is pressed.
inline constexpr uint32_t PSN_HELP = static_cast<uint32_t>(-205);
// Ids of the sheet's own controls.
inline constexpr int32_t AFX_IDC_TAB_CONTROL = 0x3020;
inline constexpr int32_t ID_APPLY_NOW = 0x3021;

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    struct PageHeader {
        uint32_t dwFlags = PSP_DEFAULT;
        std::u16string pszTitle;                    // the tab's text with PSP_USETITLE
        const DialogTemplate* pResource = nullptr;  // the template with PSP_DLGINDIRECT
    };

    CPropertyPage();
    explicit CPropertyPage(uint32_t templateId, std::u16string_view title = {});
    explicit CPropertyPage(std::u16string_view templateName, std::u16string_view title = {});
    // A page from a template held in memory (kept by the caller while the page lives).
    explicit CPropertyPage(const DialogTemplate& dialog, std::u16string_view title = {});

    PageHeader m_psp;

    // True lets the page be shown.
    virtual bool OnSetActive();
    // True lets the page go; by default the page's data must pass UpdateData.
    virtual bool OnKillActive();
    // OK and Cancel of the sheet; a page does nothing by default.
    void OnOK() override;
    void OnCancel() override;
    // Apply of the sheet; by default the page's OnOK.
    virtual bool OnApply();
    // Marks the page changed; the sheet's Apply button follows.
    void SetModified(bool changed = true);
    bool IsModified() const { return modified_; }
    // The tab's text: the title when PSP_USETITLE, else the template's caption.
    std::u16string Title() const;
    CPropertySheet* GetSheet() const { return sheet_; }

    bool PreTranslateMessage(Message& message) override;

private:
    friend class CPropertySheet;
    bool findTemplate(DialogTemplate& dialog) const;
    bool createPage(WindowHandle sheet, const Rect& area);
    CPropertySheet* sheet_ = nullptr;
    bool modified_ = false;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)

public:
    struct SheetHeader {
        uint32_t dwFlags = PSH_DEFAULT;
        uint32_t nStartPage = 0;
        std::u16string pszCaption;
        void* hIcon = nullptr;
    };

    explicit CPropertySheet(std::u16string_view caption = {}, CWnd* parent = nullptr,
                            uint32_t selectPage = 0);

    SheetHeader m_psh;

    // Pages stay the caller's; they are shown in the order added.
    void AddPage(CPropertyPage* page);
    void RemovePage(int32_t index);
    int32_t GetPageCount() const { return static_cast<int32_t>(pages_.size()); }
    CPropertyPage* GetPage(int32_t index) const;
    int32_t GetPageIndex(const CPropertyPage* page) const;
    int32_t GetActiveIndex() const;
    CPropertyPage* GetActivePage() const;
    // Shows another page as a tab click would; false when a page refused or
    // the index is outside the sheet.
    bool SetActivePage(int32_t index);
    bool SetActivePage(CPropertyPage* page);
    WindowHandle GetTabControl() const { return tab_; }
    void SetTitle(std::u16string_view caption);

    // Runs the sheet modally (a step of the interaction script, named by the
    // caption): IDOK, IDCANCEL, or -1 when the sheet has no page or a page's
    // template is missing.
    virtual intptr_t DoModal();
    // A modeless sheet; `style` 0 takes the usual visible, captioned pop-up.
    using CWnd::Create;
    virtual bool Create(CWnd* parent = nullptr, uint32_t style = 0, uint32_t exStyle = 0);
    // Once the sheet's window, tabs and start page exist; the answer (whether
    // it set the focus itself) does not stop the sheet.
    virtual bool OnInitDialog();
    bool PreTranslateMessage(Message& message) override;

protected:
    LResult WindowProc(uint32_t message, WParam wParam, LParam lParam) override;
    bool OnCommand(WParam wParam, LParam lParam) override;
    bool OnNotify(WParam wParam, LParam lParam, LResult* result) override;
    // The default button actions.
    virtual void OnSheetOK();
    virtual void OnSheetCancel();
    virtual void OnSheetApply();
    virtual void OnSheetHelp();

private:
    friend class CPropertyPage;
    bool build(uint32_t style, uint32_t exStyle, bool modal);
    bool leaveActive();
    bool enterPage(int32_t index);
    void showPage(int32_t index, bool show);
    void finish(intptr_t result);
    void pageModified();
    // A tooltip for each tab, its text asked of the sheet (TTN_NEEDTEXT, idFrom the tab's index).
    void makeTabToolTips();

    std::vector<CPropertyPage*> pages_;
    CWnd* parent_ = nullptr;
    WindowHandle tab_ = nullptr;
    WindowHandle tabTips_ = nullptr;
    int32_t active_ = -1;
    bool modal_ = false;
    Rect pageArea_;
};

}  // namespace platform::ui
