#pragma once
// Test control of the host's dialogs: what the user does in the next run of a
// dialog, as a script that edits the current-operation record.

#include <functional>
#include <string>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam::control {

// The next run of `dialog` ("ToolPlaneDlg", "run_coolant_dialog",
// "OnMiscvalPb", "point_manager") calls `script` with the current-operation
// record; its answer is the dialog's (1 accepted, 0 cancelled) and whatever it
// throws leaves the dialog. A dialog without a queued script is cancelled.
using DialogScript = std::function<int(operation& current)>;
MCHOST_API void queueDialog(const std::string& dialog, DialogScript script);
MCHOST_API size_t pendingDialogs(const std::string& dialog);
// The next run of the modal dialog made from `templateName` ends with the
// script's answer (a control identifier); without a script it is cancelled (2).
MCHOST_API void queueModal(const std::string& templateName, std::function<int()> script);
// The message boxes shown so far, as "caption: text".
MCHOST_API std::vector<std::string> shownMessages();

}  // namespace mastercam::control
