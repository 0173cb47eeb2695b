#pragma once
// Test control of the host's toolpath objects: the multi-threading switch, the
// user's stop, waiting for the host's workers, and what the objects showed.

#include <cstdint>
#include <string>
#include <vector>

#include "standins/mastercam/Api.h"

namespace mastercam::control {

// Off in a new host.
MCHOST_API void setMultiThreadedToolpaths(bool on);
// The user's stop of the operation's toolpath object; 0 stops every object.
MCHOST_API void requestToolpathStop(int32_t id);
// On: the host's workers leave complete to the host's interface thread, which
// runs it in waitToolpathObjects. Off in a new host: complete follows process
// on the worker.
MCHOST_API void setCompleteOnInterfaceThread(bool on);
// The calling thread acts as the host's interface thread: returns once every
// object submitted so far has run on the host's workers and has been completed.
MCHOST_API void waitToolpathObjects();

struct ToolpathProgress {
    int32_t id = 0;
    bool multiThreaded = false;
    std::u16string text;
    int percent = 0;
    bool operator==(const ToolpathProgress&) const = default;
};
MCHOST_API std::vector<ToolpathProgress> toolpathProgress();
MCHOST_API std::vector<std::u16string> toolpathErrors();

// One object the host ran: its operation, the thread kind, the answers of
// process and complete, and what escaped them (complete is not called after
// process threw).
struct ToolpathObjectRun {
    int32_t id = 0;
    bool multiThreaded = false;
    bool processAnswer = false;
    bool completed = false;
    bool completeAnswer = false;
    std::string failure;
};
MCHOST_API std::vector<ToolpathObjectRun> toolpathObjectRuns();

}  // namespace mastercam::control
