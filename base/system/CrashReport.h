#pragma once
// Crash reports and diagnostic probes. A crash report is a text file written
// where the caller asks: the process and thread, the signal and fault address
// when given, the backtrace of the calling thread and the loaded modules.
// Reports are written one at a time under the process-wide mutex.

#include <cstdint>
#include <list>
#include <string>

#include "base/Handle.h"

// What went wrong, as a signal handler sees it.
struct ExceptionPointers {
    int32_t signal = 0;
    int32_t code = 0;
    uint64_t faultAddress = 0;
};

// True when the report was written. The signal part is written only when the
// pointers are given and the thread id is not 0. A folder that does not exist,
// or a file that cannot be created, gives false.
bool writeMinidump(const std::u16string& fileName, const Handle& process, uint32_t processId,
                   uint32_t threadId, const ExceptionPointers* exceptionPointers);
// A report of the calling process and thread, asked for rather than caused by a fault.
bool dumpCurrentProcess(const std::u16string& fileName);
// Full file names of the loaded modules, in ascending address order.
std::list<std::u16string> getLoadedModules();
bool isDebuggerPresent();
