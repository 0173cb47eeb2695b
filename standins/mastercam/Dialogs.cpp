/*
 * Stands in for the host's dialogs by running functions that tests queued beforehand. Queued
 * scripts and shown messages sit in one DialogArea, reached through HostLock. Dialogs on the
 * current operation go through runDialog, which passes that record to the script, while template
 * dialogs and Yes/No boxes go through DoModalDialog, whose scripts take no argument. Both take the
 * oldest script for a name, disable the parent while it runs and return its answer. A script must
 * therefore be queued before the dialog is opened, under exactly the name the dialog looks up.
 * CWnd supplies the parent, with or without a real window behind it.
 */
#include "standins/mastercam/Dialogs.h"

#include <deque>
#include <map>

#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "standins/mastercam/DialogControl.h"
#include "standins/mastercam/DialogRunner.h"
#include "standins/mastercam/Host.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/Symbols.h"

namespace mastercam {

namespace ui = platform::ui;

namespace {

// Queued scripts; not part of a part file.
class DialogArea final : public HostArea {
public:
    // Keyed by dialog name and consumed from the front, so two scripts queued under one name
    // answer the first and the second run in that order.
    std::map<std::string, std::deque<control::DialogScript>> scripts;
    std::map<std::string, std::deque<std::function<int()>>> modals;
    std::vector<std::string> messages;

    void save(PartFileSection&) const override {}
    void load(const PartFileSection&, Host&) override {}
    bool inPartFile() const override { return false; }
};

MCHOST_REGISTER_AREA(DialogArea, "dialogs", 101)

// Disables a parent window for the scope, also when the dialog throws.
class DisabledParent {
public:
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

// The symbol is handed out as void*, which drops type checking, so the signature of ToolPlaneDlg
// has to stay in step with ToolPlaneDlgFunction.
const bool toolPlaneDialogRegistered =
    registerHostSymbol(u"MCMill.dll", "?ToolPlaneDlg@@YAHPEAVCWnd@@D@Z",
                       [](Host&) { return reinterpret_cast<void*>(&ToolPlaneDlg); });

}  // namespace

CWnd::~CWnd() = default;

// The state lives either in the real window or in enabled_, chosen by m_hWnd on each call. Nothing
// copies it across, so a window attached later does not take over an earlier enabled_.
void CWnd::EnableWindow(bool enable) {
    if (m_hWnd != nullptr) {
        ui::enableWindow(m_hWnd, enable);
    } else {
        enabled_ = enable;
    }
}

bool CWnd::IsWindowEnabled() const { return m_hWnd != nullptr ? ui::isWindowEnabled(m_hWnd) : enabled_; }

// Storing 0 succeeds, but GetProp then reads the same as for a name that was not set.
bool CWnd::SetProp(const char16_t* name, uintptr_t value) {
    if (name == nullptr || *name == 0) {
        return false;
    }
    if (m_hWnd != nullptr) {
        return ui::setProp(m_hWnd, name,
                           reinterpret_cast<void*>(value));  // NOLINT(performance-no-int-to-ptr)
    }
    HostLock host;
    properties_[name] = value;
    return true;
}

uintptr_t CWnd::GetProp(const char16_t* name) const {
    if (name == nullptr) {
        return 0;
    }
    if (m_hWnd != nullptr) {
        return reinterpret_cast<uintptr_t>(ui::getProp(m_hWnd, name));
    }
    HostLock host;
    auto found = properties_.find(name);
    return found != properties_.end() ? found->second : 0;
}

bool CWnd::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return m_hWnd != nullptr && ui::postMessage(m_hWnd, message, wParam, lParam);
}

uintptr_t CWnd::RemoveProp(const char16_t* name) {
    if (name == nullptr) {
        return 0;
    }
    if (m_hWnd != nullptr) {
        return reinterpret_cast<uintptr_t>(ui::removeProp(m_hWnd, name));
    }
    HostLock host;
    auto found = properties_.find(name);
    if (found == properties_.end()) {
        return 0;
    }
    uintptr_t value = found->second;
    properties_.erase(found);
    return value;
}

CToolProp::CToolProp(bool) {}

CToolProp::~CToolProp() = default;

void CToolProp::OnRefresh() {}

void CToolProp::DisablePage() { EnableWindow(false); }

void CToolProp::EnablePage() { EnableWindow(true); }

bool CToolProp::CreatePage(unsigned templateId, CWnd* parent) { return Create(templateId, parent); }

// A template id of 0 leaves an earlier template and parent in place.
bool CToolProp::Create(unsigned templateId, CWnd* parent) {
    if (templateId == 0) {
        return false;
    }
    templateId_ = templateId;
    parent_ = parent;
    return true;
}

// The answer is dropped because the script edits the current record directly, so there is no
// result to copy back.
void CToolProp::OnMiscvalPb() { runDialog("OnMiscvalPb", this); }

// The pointers are only checked for null. The script gets the record from cur_op(), so its coolant
// edits reach the caller only if `current` is that same record.
int run_coolant_dialog(CToolProp* page, operation* current, int16_t* mode, int16_t values[20], CCNCMachine*) {
    if (current == nullptr || mode == nullptr || values == nullptr) {
        return 0;
    }
    return runDialog("run_coolant_dialog", page);
}

void point_manager(int32_t id, int, int, bool* ok) {
    operation* current = cur_op();
    // The tests run left to right, so a wrong or zero id neither logs the dialog nor uses up its
    // script. Only an answer of exactly 1 counts as accepted.
    bool accepted =
        current != nullptr && current->op_idn == id && id != 0 && runDialog("point_manager", nullptr) == 1;
    if (ok != nullptr) {
        *ok = accepted;
    }
}

int DoModalDialog(const char* templateName, CWnd* parent) {
    HostLock host;
    std::string name = templateName == nullptr ? "" : templateName;
    auto& queue = host->area<DialogArea>().modals[name];
    host->logCall("DoModal " + name + (queue.empty() ? " cancelled" : " scripted"));
    if (queue.empty()) {
        return 2;
    }
    std::function<int()> script = std::move(queue.front());
    queue.pop_front();
    // Declared after the lock, so it is destroyed first: the parent is enabled again while the
    // host is still locked, whether the script returns or throws.
    DisabledParent disabled(parent);
    return script();
}

namespace {

// Records a shown message box as "caption: text".
void showMessage(Host& host, const char16_t* text, const char16_t* caption) {
    std::u16string wideCaption = caption == nullptr ? u"" : caption;
    std::u16string wideText = text == nullptr ? u"" : text;
    std::string line = utf16ToUtf8(wideCaption.data(), wideCaption.size()) + ": " +
                       utf16ToUtf8(wideText.data(), wideText.size());
    host.logCall("MessageBox " + line);
    host.area<DialogArea>().messages.push_back(line);
}

}  // namespace

int MessageBoxOk(CWnd*, const char16_t* text, const char16_t* caption) {
    HostLock host;
    showMessage(*host, text, caption);
    return 1;
}

int MessageBoxYesNo(CWnd* parent, const char16_t* text, const char16_t* caption) {
    constexpr int NO = 7;
    {
        HostLock host;
        showMessage(*host, text, caption);
        // Checked here because DoModalDialog would answer 2 for an empty queue, which is not a
        // Yes/No answer. With a script queued, its answer, such as 6, passes through unchanged.
        if (host->area<DialogArea>().modals["MessageBoxYesNo"].empty()) {
            return NO;
        }
    }
    return DoModalDialog("MessageBoxYesNo", parent);
}

int runDialog(const std::string& dialog, CWnd* parent) {
    HostLock host;
    auto& queue = host->area<DialogArea>().scripts[dialog];
    host->logCall(dialog + (queue.empty() ? " cancelled" : " scripted"));
    operation* current = cur_op();
    // Without a current operation the script stays queued for a later run, since it is removed
    // only below this test.
    if (queue.empty() || current == nullptr) {
        return 0;
    }
    // Moved out and popped before it runs, so a script that throws is still used up, and one that
    // queues a follow-up for the same dialog does not disturb itself.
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

void queueModal(const std::string& templateName, std::function<int()> script) {
    HostLock host;
    host->area<DialogArea>().modals[templateName].push_back(std::move(script));
}

std::vector<std::string> shownMessages() {
    HostLock host;
    return host->area<DialogArea>().messages;
}

size_t pendingDialogs(const std::string& dialog) {
    HostLock host;
    auto& scripts = host->area<DialogArea>().scripts;
    // Uses find rather than operator[], so that asking about an unknown dialog does not add an
    // empty queue for it.
    auto found = scripts.find(dialog);
    return found == scripts.end() ? 0 : found->second.size();
}

}  // namespace control

}  // namespace mastercam
