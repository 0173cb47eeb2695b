#pragma once
// Processes: started with posix_spawnp (never through a shell), held in the
// handle table over a pidfd, and the per-thread processor affinity of this
// process. The current process is the pseudo handle kCurrentProcess.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/HandleTable.h"

namespace platform {

// Starts a child with posix_spawnp (PATH search, never a shell): argv[0] is
// the program, `folder` the child's working folder when not empty. Answers
// 0 with the child's pid, or the errno value of the failure.
int spawnChild(const std::vector<std::string>& arguments, const std::string& folder, int& pid);
// Runs a program (searched on PATH when the name has no '/') to its end, its
// standard output and error going to the file `output` (made or emptied).
// Answers 0 with the child's exit status (128 + the signal's number when one
// ended it) and its peak resident set in bytes, or the errno value of what
// failed (the file, the start or the wait).
int runChildToEnd(const std::vector<std::string>& arguments, const std::string& output, int& status,
                  uint64_t& peakResident);
// Starts a program (searched on PATH when the name has no '/') with the
// arguments (argv[0] included), in the folder when it is not empty. A handle
// on the new process, or null with the system error code in `error`.
NativeHandle spawnProcess(const std::vector<std::string>& arguments, const std::string& folder,
                          uint32_t& error);

// A child whose start is checked before it is made: the program found, the
// folder and the standard handles known good, so that making it later can fail
// only for want of resources.
struct ChildStart {
    std::vector<std::string> arguments;  // argv; argv[0] names the program
    std::string folder;                  // empty: this process's working folder
    // Handles the child gets as its descriptors 0, 1 and 2; null leaves it this
    // process's own.
    NativeHandle standardHandles[3] = {nullptr, nullptr, nullptr};
    // The child also gets the descriptor of every inheritable handle (HandleTable.h),
    // under the same number.
    bool inheritHandles = false;
    std::string program;  // the path that is run, filled by prepareChild
};
// Finds the program (argv[0]; searched on PATH when it holds no '/') and checks
// the folder and the standard handles: 0, or 2 (no such program), 5 (not
// executable), 3 (the folder is none) or 6 (a standard handle names no
// descriptor). errno is left set on failure.
uint32_t prepareChild(ChildStart& start);
// Makes the child prepared above; a handle on it, or null with the system
// error code in `error` (and errno set).
NativeHandle startChild(const ChildStart& start, uint32_t& error);
// A handle on a running process by id; null when it cannot be opened.
NativeHandle openProcess(uint32_t processId);

// The id of the process a handle names; 0 for none.
uint32_t processId(NativeHandle process);
// True while the process runs; false for a handle that names none.
bool isProcessRunning(NativeHandle process);
// Waits up to `milliseconds` (0xFFFFFFFF: no limit); true when it ended.
bool waitForProcess(NativeHandle process, uint32_t milliseconds);
// Kills the process; false for the current process or a handle that names none.
bool terminateProcess(NativeHandle process);

struct ProcessTimes {
    uint64_t creation = 0;  // microseconds since 1601
    uint64_t kernel = 0;    // microseconds
    uint64_t user = 0;
};
bool getProcessTimes(NativeHandle process, ProcessTimes& times);
// Resident and peak resident set sizes in bytes.
bool getProcessMemory(NativeHandle process, uint64_t& workingSet, uint64_t& peakWorkingSet);
// The nice value (-20 .. 19) and whether a real-time policy runs it.
bool getProcessNice(NativeHandle process, int& nice, bool& realTime);
bool setProcessNice(NativeHandle process, int nice);
uint32_t getParentProcessId(NativeHandle process);
bool isProcessTraced(NativeHandle process);
uint32_t getProcessSessionId(NativeHandle process);
// The session of this process; false when the system does not tell it.
bool getCurrentSessionId(uint32_t& session);
// The command line of this process, its arguments in order.
std::vector<std::string> getCommandArguments();

// The processor affinity of this process. Linux keeps it per thread: the mask
// read is the calling thread's, a mask set goes to every thread of the process.
class AffinityProvider {
public:
    virtual ~AffinityProvider();
    virtual bool getProcessMask(uint64_t& mask);
    virtual bool setProcessMask(uint64_t mask);
    // The processors that exist and are online (the first 64).
    virtual uint64_t getSystemMask();
};
AffinityProvider& affinityProvider();
// Tests put their own in place; null restores the real one.
void setAffinityProvider(AffinityProvider* provider);

}  // namespace platform
