#pragma once
// The host's own dialogs that work on the current-operation record, and the
// window objects they take as parents. Each dialog is scripted by tests
// (DialogControl.h); without a script the user cancels it.

#include <cstdint>
#include <map>
#include <string>

#include "platform/ui/core/Types.h"
#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// A window of the host's interface. The windows the host shows (its main
// window) are windows of the window system, which the object views through
// m_hWnd; an object without one (the tool property page the add-in's pages
// are built on) keeps what a dialog's parent needs itself.
class MCHOST_API CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window the object views; null when it has none.
    platform::ui::WindowHandle m_hWnd = nullptr;

    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;

    // Named pointer-sized values kept with the window; a name reads 0 until set.
    // False for a null or empty name.
    bool SetProp(const char16_t* name, uintptr_t value);
    uintptr_t GetProp(const char16_t* name) const;
    // Removes the value and answers it (0 when there was none).
    uintptr_t RemoveProp(const char16_t* name);

    // A message left in the queue of the window's thread; false without a
    // window. The main window's key messages reach the host's wait for input
    // (get_event).
    bool PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    bool enabled_ = true;
    std::map<std::u16string, uintptr_t> properties_;
};

// The tool-plane dialog of the host's milling library, reached by one of its
// decorated names in "MCMill.dll": edits the plane blocks of cur_op; 1 when
// the user accepts. The parent is disabled while the dialog runs.
using ToolPlaneDlgFunction = int (*)(CWnd* parent, char flag);

// The host's tool property page, the parent its coolant and misc values
// dialogs expect. Built with the flag true.
class MCHOST_API CToolProp : public CWnd {
public:
    explicit CToolProp(bool flag);
    ~CToolProp() override;

    virtual void OnRefresh();
    virtual void DisablePage();
    virtual void EnablePage();
    // Creates the page modeless from a dialog template; false without a template.
    virtual bool CreatePage(unsigned templateId, CWnd* parent);

    // The host's misc values dialog on cur_op's misc values block.
    void OnMiscvalPb();
    // Lets the user pick a tool of a tool library (from the current one) and
    // adds a copy of it to the part's tools.
    void OnSelectLibToolPb();

    unsigned GetTemplateId() const { return templateId_; }
    CWnd* GetParentWindow() const { return parent_; }

protected:
    // Makes the page modeless from the template and parent.
    bool Create(unsigned templateId, CWnd* parent);

private:
    unsigned templateId_ = 0;
    CWnd* parent_ = nullptr;
};

// Runs a modal dialog made from the caller's dialog template as a child of
// `parent` (disabled while it runs); answers the control identifier that ended
// it, 2 (cancel) when the user closes it.
MCHOST_API int DoModalDialog(const char* templateName, CWnd* parent);
// A message box of `parent` with one OK button; answers 1.
MCHOST_API int MessageBoxOk(CWnd* parent, const char16_t* text, const char16_t* caption);
// A message box of `parent` with Yes and No buttons (the template name
// "MessageBoxYesNo" for a queued answer): 6 for Yes, 7 for No, and 7 when the
// user closes it.
MCHOST_API int MessageBoxYesNo(CWnd* parent, const char16_t* text, const char16_t* caption);

class CCNCMachine;

// The host's coolant dialog on cur_op: `mode` and `values` are cur_op's own
// coolant mode and 20 channel values. 1 when the user accepts.
MCHOST_API int run_coolant_dialog(CToolProp* page, operation* current, int16_t* mode, int16_t values[20],
                                  CCNCMachine* machine);

// The host's point manager on cur_op, which must be the operation `id`;
// `*ok` is whether the user accepted. The two switches are not used.
MCHOST_API void point_manager(int32_t id, int a, int b, bool* ok);

}  // namespace mastercam
