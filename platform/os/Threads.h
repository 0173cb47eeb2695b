#pragma once
// Threads as kernel objects: created (optionally suspended) in the handle
// table, signalled when they end, with a recorded priority. Threads the layer
// did not start (the main thread, std::thread) get their object on first use
// and are signalled when their thread-local data is torn down.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/HandleTable.h"

namespace platform {

using ThreadRoutine = uint32_t (*)(void* argument);

// Exit code of a thread that still runs.
inline constexpr uint32_t kStillActive = 259;
// Answer of getThreadPriority on failure.
inline constexpr int32_t kThreadPriorityErrorReturn = 0x7FFFFFFF;
// Answer of resumeThread on failure.
inline constexpr uint32_t kResumeFailed = 0xFFFFFFFF;

// Starts `routine(argument)` on a new thread; with `suspended` it waits until
// resumeThread. A stack size of 0 takes the default. Null on failure, with the
// system error code in `error` when given.
NativeHandle createThread(ThreadRoutine routine, void* argument, uint64_t stackSize, bool suspended,
                          uint32_t* error = nullptr);

// Lets a suspended thread go on: the suspend count before the call (0 for a
// running thread), or kResumeFailed for a handle that names no thread.
uint32_t resumeThread(NativeHandle thread);

// kStillActive while the thread runs, else its exit code. False for a handle
// that names no thread.
bool getThreadExitCode(NativeHandle thread, uint32_t& exitCode);

// Priorities are recorded per thread and answered back; they are not applied to
// the operating system's scheduling. Valid: -15, -2 to 2, 15.
int32_t getThreadPriority(NativeHandle thread);
// 0; 87 for a value that is not a priority; 6 for a handle that names no thread.
uint32_t setThreadPriority(NativeHandle thread, int32_t priority);

// The kernel's id of the calling thread.
uint32_t currentThreadId();

// Names a thread of this process for debuggers and process lists; `name` fits
// the kernel's 15 bytes. False when there is no such thread.
bool setThreadName(uint32_t threadId, const std::string& name);

// Gives up the processor (0) or sleeps for the given milliseconds.
void sleepMilliseconds(uint32_t milliseconds);

// The object of the calling thread (what kCurrentThread names).
std::shared_ptr<KernelObject> currentThreadObject();

// Makes sure the calling thread's end is seen (its mutexes abandoned), for
// threads the layer did not start.
void watchThreadEnd();

}  // namespace platform
