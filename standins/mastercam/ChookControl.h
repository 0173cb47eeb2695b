#pragma once
// The host's add-in modules (C-hooks) as the user reaches them. Operations and
// menus name a module by the file name they store for it; the host is told
// which module file in its C-hook folder (globals().chook_prefix) stands for
// that name, loads it from there by absolute path the first time it is needed,
// and calls the module's functions by name, one call at a time, on the host's
// interface thread: a thread of the host's own, so the module sees every entry
// on one thread whichever thread asked for it. A call made on the interface
// thread itself (a module asking the host for another entry) runs at once.
// Loaded modules stay loaded until the process ends: their threads may outlive
// a host object.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "standins/mastercam/Api.h"

namespace mastercam::control {

// One call into a module: whether the function ran and what it answered, else
// why not.
struct ChookCall {
    bool called = false;
    int answer = 0;
    std::string error;
};

// The module file of the C-hook folder that stands for `storedName`. False,
// nothing changed, when the file is not a plain file name (empty, ".", "..",
// or holding a separator): a module is only ever loaded from that folder.
MCHOST_API bool installChook(const std::u16string& storedName, const std::u16string& moduleFile);
// Loads the module of the stored name when it is not loaded yet. Fails for a
// name without a module file, a C-hook folder that is not absolute, and a file
// that cannot be loaded.
MCHOST_API ChookCall loadChook(const std::u16string& storedName);

// Calls the module's function `int name()`, loading the module first.
MCHOST_API ChookCall callChook(const std::u16string& storedName, const std::string& name);
// Calls `int name(int)` with the argument.
MCHOST_API ChookCall callChook(const std::u16string& storedName, const std::string& name, int argument);
// Calls `void name(void*, char* flag)` with a flag holding 0; the answer is
// the flag as the function left it.
MCHOST_API ChookCall callChookFlag(const std::u16string& storedName, const std::string& name);

// The host's call of an operation's entry point of `kind` (the record's
// entry-point names: 0 parameters, 1 tool, 2 regenerate, 3 geometry, 6
// multi-threadable, 7 no tool): a copy of the operation's record becomes the
// current-operation record, then the function that the record names is called
// from the module that the record names. Fails for an unknown operation, a
// kind outside 0 to 7 and a record naming no function.
MCHOST_API ChookCall callOperationHook(int32_t id, int kind);

// The add-in asks for an operation to be regenerated through the NCI manager:
// the host takes the request and, once the outermost module call running on
// its interface thread has returned, calls the operation's regeneration entry
// point (kind 2) for each request in turn. Every request taken so far.
MCHOST_API std::vector<int32_t> regenerationRequests();

// Runs `call` on the interface thread, as a module call would run there: a
// program or test prepares that thread with it (an interaction script that
// answers the module's dialogs, say).
MCHOST_API void runOnInterfaceThread(const std::function<void()>& call);

}  // namespace mastercam::control
