#pragma once
// The pieces of a crash report: a backtrace of the calling thread, and the file
// written with owner-only access (it may hold paths and addresses).

#include <cstdint>
#include <string>

namespace platform {

// One line per frame, innermost first.
std::string captureBacktrace();
// A short name of a signal ("SIGSEGV"); empty for 0.
std::string signalName(int signal);
// Creates or replaces the file with mode 0600 and writes the text; 0, or the
// system error code (3 when the folder does not exist).
uint32_t writePrivateFile(const std::string& path, const std::string& text);

}  // namespace platform
