/*
 * Writes a plain text crash report and answers a few questions about the running process.
 * writeMinidump takes the process-wide mutex, converts the file name, builds the whole text in
 * memory and writes it in one call; dumpCurrentProcess is the same path without signal data. The
 * module list in the report and getLoadedModules come from the same listing.
 */
#include "base/system/CrashReport.h"

#include "base/CodePage.h"
#include "base/Diagnostics.h"
#include "base/FormatPrintf.h"
#include "base/Module.h"
#include "base/Mutex.h"
#include "base/NamedProperties.h"
#include "base/NativePath.h"
#include "base/system/Path.h"
#include "platform/os/CrashReportFile.h"
#include "platform/os/Processes.h"
#include "platform/os/Threads.h"

namespace {

std::string buildReport(uint32_t processId, uint32_t threadId, const ExceptionPointers* exception) {
    std::string text = "Crash report\n";
    text += formatPrintf("Process: %u\n", processId);
    text += formatPrintf("Thread: %u\n", threadId);
    std::u16string moduleFolder = getPropertyText(kModuleFolderProperty);
    // Without a folder set as a property, the folder of the module holding this code is used.
    if (moduleFolder.empty()) {
        moduleFolder = getFolder(getModulePath(getThisModule()));
    }
    text += "Module folder: " + toUTF8(moduleFolder) + "\n";
    if (exception != nullptr && threadId != 0) {
        text += formatPrintf("Signal: %d %s\n", exception->signal, platform::signalName(exception->signal));
        text += formatPrintf("Code: %d\n", exception->code);
        text += formatPrintf("Fault address: 0x%016llx\n",
                             static_cast<unsigned long long>(exception->faultAddress));
    }
    // The backtrace and module list can be taken only from the process running this code, so a
    // report about another process id ends before them.
    if (processId == platform::processId(platform::kCurrentProcess)) {
        text += "Backtrace:\n" + platform::captureBacktrace();
        text += "Loaded modules:\n";
        for (const LoadedModule& module : listLoadedModules()) {
            text += formatPrintf("  %p %s\n", module.module, toUTF8(module.path));
        }
    }
    return text;
}

}  // namespace

bool writeMinidump(const std::u16string& fileName, const Handle&, uint32_t processId, uint32_t threadId,
                   const ExceptionPointers* exceptionPointers) {
    // Held while the report is built as well as written, so code that already holds this mutex
    // must be able to take it again before calling here.
    MutexLock lock(processMutex);
    try {
        NativePath path = toNativePath(fileName);
        // A name that cannot be converted, or converts to nothing, fails before any report is
        // built.
        if (!path.ok() || path.path.empty()) {
            return false;
        }
        return platform::writePrivateFile(path.path, buildReport(processId, threadId, exceptionPointers)) ==
               0;
    } catch (...) {
        // Building the text allocates memory and may throw; the caller gets false instead of a
        // second failure on top of the crash.
        return false;
    }
}

bool dumpCurrentProcess(const std::u16string& fileName) {
    // Asked for, not caused by a fault: no signal part.
    return writeMinidump(fileName, Handle::make(platform::kCurrentProcess),
                         platform::processId(platform::kCurrentProcess), platform::currentThreadId(),
                         nullptr);
}

std::list<std::u16string> getLoadedModules() {
    std::list<std::u16string> paths;
    for (const LoadedModule& module : listLoadedModules()) {
        // Modules without a path are left out here, though the crash report still lists them by
        // address.
        if (!module.path.empty()) {
            paths.push_back(module.path);
        }
    }
    return paths;
}

bool isDebuggerPresent() { return isDebuggerAttached(); }
