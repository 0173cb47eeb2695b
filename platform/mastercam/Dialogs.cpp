/*
 * Plays the host's dialogs from scripts. queueDialog stores scripts under a dialog's name, and
 * runDialog takes the oldest one and runs it on the current operation, with the parent window
 * disabled meanwhile. The queues live in a host area that is reached under HostLock.
 */
#include "platform/mastercam/Dialogs.h"

#include <deque>
#include <map>

#include "platform/mastercam/DialogControl.h"
#include "platform/mastercam/DialogRunner.h"
#include "platform/mastercam/Host.h"
#include "platform/mastercam/Operations.h"
#include "platform/mastercam/Symbols.h"

namespace mastercam {

namespace {

// Queued scripts; not part of a part file.
class DialogArea final : public HostArea {
public:
    // Keyed by dialog name; the script queued first runs first.
    std::map<std::string, std::deque<control::DialogScript>> scripts;

    void save(PartFileSection&) const override {}
    void load(const PartFileSection&, Host&) override {}
};

MCHOST_REGISTER_AREA(DialogArea, "dialogs", 101)

// Disables a parent window for the scope, also when the dialog throws.
class DisabledParent {
public:
    // A dialog may have no parent; both ends then do nothing.
    explicit DisabledParent(CWnd* parent) : parent_(parent) {
        if (parent_ != nullptr) {
            parent_->EnableWindow(false);
        }
    }
    ~DisabledParent() {
        if (parent_ != nullptr) {
            parent_->EnableWindow(true);
        }
    }
    DisabledParent(const DisabledParent&) = delete;
    DisabledParent& operator=(const DisabledParent&) = delete;

private:
    CWnd* parent_;
};

int ToolPlaneDlg(CWnd* parent, char) { return runDialog("ToolPlaneDlg", parent); }

const bool toolPlaneDialogRegistered =
    registerHostSymbol(u"MCMill.dll", "?ToolPlaneDlg@@YAHPEAVCWnd@@D@Z",
                       [](Host&) { return reinterpret_cast<void*>(&ToolPlaneDlg); });

}  // namespace

CWnd::~CWnd() = default;

int runDialog(const std::string& dialog, CWnd* parent) {
    HostLock host;
    auto& queue = host->area<DialogArea>().scripts[dialog];
    host->logCall(dialog + (queue.empty() ? " cancelled" : " scripted"));
    operation* current = cur_op();
    // Without a current operation the result is 0, as for a cancel, and the script stays queued
    // for a later run.
    if (queue.empty() || current == nullptr) {
        return 0;
    }
    // Taken out of the queue before it runs, so a script that opens or queues the same dialog
    // finds the queue already moved on.
    control::DialogScript script = std::move(queue.front());
    queue.pop_front();
    DisabledParent disabled(parent);
    return script(*current);
}

namespace control {

void queueDialog(const std::string& dialog, DialogScript script) {
    HostLock host;
    host->area<DialogArea>().scripts[dialog].push_back(std::move(script));
}

size_t pendingDialogs(const std::string& dialog) {
    HostLock host;
    auto& scripts = host->area<DialogArea>().scripts;
    // Uses find because operator[] would add an empty queue for each name asked about.
    auto found = scripts.find(dialog);
    return found == scripts.end() ? 0 : found->second.size();
}

}  // namespace control

}  // namespace mastercam
