#pragma once
// Runs a scripted host dialog on the current-operation record. Internal to the
// host library.

#include <string>

namespace mastercam {

class CWnd;

// Logs the dialog, disables `parent` (when given) for its run and answers the
// queued script's answer; 0 without a script or a current-operation record.
int runDialog(const std::string& dialog, CWnd* parent);

}  // namespace mastercam
