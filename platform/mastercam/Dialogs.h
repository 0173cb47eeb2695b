#pragma once
// The host's own dialogs that work on the current-operation record, and the
// window objects they take as parents. Each dialog is scripted by tests
// (DialogControl.h); without a script the user cancels it.

#include "platform/mastercam/Api.h"

namespace mastercam {

// A window of the host's interface: here only what a dialog's parent needs.
class MCHOST_API CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    void EnableWindow(bool enable) { enabled_ = enable; }
    bool IsWindowEnabled() const { return enabled_; }

private:
    bool enabled_ = true;
};

// The tool-plane dialog of the host's milling library, reached by one of its
// decorated names in "MCMill.dll": edits the plane blocks of cur_op; 1 when
// the user accepts. The parent is disabled while the dialog runs.
using ToolPlaneDlgFunction = int (*)(CWnd* parent, char flag);

}  // namespace mastercam
