#pragma once
// Processes: the current one and those it starts, in a counted Handle; the
// processor affinity scope; the command line; opening and printing documents
// and opening folders on the desktop; COM start-up of a thread (ComStartup.h);
// window message names; keyboard state and tones. Nothing here throws:
// failures answer false, 0 or an empty value.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/DateTime.h"
#include "base/Handle.h"
#include "base/system/ComStartup.h"
#include "base/system/CrashReport.h"

class Process {
public:
    enum PriorityClass : int32_t {
        IDLE = 0,
        BELOW_NORMAL = 1,
        NORMAL = 2,
        ABOVE_NORMAL = 3,
        HIGH = 4,
        REALTIME = 5,
    };

    Process() = default;
    explicit Process(Handle handle) : handle_(std::move(handle)) {}

    static Process getCurrent();
    static uint32_t getCurrentId();

    PriorityClass getPriorityClass() const;
    // Takes a Windows priority class value (0x40 idle, 0x4000 below normal, 0x20
    // normal, 0x8000 above normal, 0x80 high, 0x100 real time).
    bool setPriorityClass(uint32_t windowsClass);
    uint64_t getAffinityMask() const;
    bool setAffinityMask(uint64_t mask);
    bool isRunning() const;
    // Kills the process. The exit code is not kept: a killed process here ends by a signal.
    bool terminate();
    bool terminate(uint32_t exitCode);
    bool wait(uint32_t timeoutMicroseconds) const;
    // Kernel plus user time in microseconds.
    uint64_t getCpuTime() const;
    // Working set and peak working set in bytes.
    std::pair<uint64_t, uint64_t> getMemoryCounters() const;
    uint64_t getWorkingSetSize() const { return getMemoryCounters().first; }
    uint64_t getPeakWorkingSetSize() const { return getMemoryCounters().second; }
    DateTime getCreationTime() const;
    uint32_t getId() const;
    uint32_t getParentId() const;
    Process getParent() const;
    uint32_t getSessionId() const;
    bool isBeingDebugged() const;
    // Writes a crash report of this process (see CrashReport.h).
    bool writeMinidump(const std::u16string& fileName, uint32_t threadId,
                       const ExceptionPointers* exceptionPointers) const;

    const Handle& getHandle() const { return handle_; }

private:
    Handle handle_;
};

// The processors that exist; 0 on failure.
uint64_t getSystemAffinityMask();
// The command line of this process, arguments quoted where they need it.
std::u16string getCommandLine();
// Starts a program. The application name (else the first word of the command
// line) names it; the command line's words, split as Windows splits them, are
// its arguments. An empty Process on failure.
Process startProcess(const std::u16string& applicationName, const std::u16string& commandLine,
                     const std::u16string& workingFolder);
Process openProcess(uint32_t processId);
// Ends the process with the exit code (its low 8 bits are what a parent sees),
// after the handlers registered with atexit and the static destructors ran.
[[noreturn]] void exitProcess(uint32_t exitCode);
// Gives the heap's free pages back to the system.
void trimWorkingSet();

// Narrows the process to one processor (or widens it to all) for the length of a
// scope. Each scope gives back the mask it replaced, so a narrow scope inside a
// wide one leaves the wide mask. A scope that ends while a later one is still
// open hands its saved mask to that one, so overlapping scopes never leave the
// process narrowed.
class ProcessAffinityScope {
public:
    explicit ProcessAffinityScope(bool allProcessors);
    ~ProcessAffinityScope();
    ProcessAffinityScope(const ProcessAffinityScope&) = delete;
    ProcessAffinityScope& operator=(const ProcessAffinityScope&) = delete;

private:
    uint64_t saved_ = 0;  // the mask this scope replaced; 0 when reading it failed
};

// The desktop opens the folder or document ("xdg-open" with the path as its one
// argument); false when it cannot be started.
bool exploreFolder(const std::u16string& folder);
bool shellOpen(const std::u16string& file);
// With parameters the file is started as a program with them; without, it is
// opened as a document. Windows are not shown or hidden here.
bool shellOpen(const std::u16string& file, const std::u16string& parameters, bool hidden,
               const std::u16string& workingFolder);
bool selectInExplorer(const std::u16string& path);
// The desktop's character map: the path of the first of gucharmap,
// gnome-characters and kcharselect found on PATH; empty when none is.
std::u16string findCharacterMap();
// Starts the program without arguments (recorded as the opens are); false
// when it cannot be started.
bool startProgram(const std::u16string& program);

// One open asked for while a ShellOpenRecording was on.
struct ShellOpenRecord {
    std::u16string target;  // the document, folder or program
    std::u16string parameters;
    std::u16string workingFolder;
    std::vector<std::string> commandLine;  // the program and its arguments that would have started
};

// While it lives, shellOpen, exploreFolder and selectInExplorer start
// nothing: each open they would have made is recorded and answers the
// configured success (an empty target still fails). The recording made
// before it is back after it. Made and ended on one thread.
class ShellOpenRecording {
public:
    explicit ShellOpenRecording(bool succeed = true);
    ~ShellOpenRecording();
    ShellOpenRecording(const ShellOpenRecording&) = delete;
    ShellOpenRecording& operator=(const ShellOpenRecording&) = delete;

    void setSucceed(bool succeed);
    std::vector<ShellOpenRecord> opens() const;
    void clear();

    // For the opens: records into the innermost recording and sets the
    // answer; false when no recording is on.
    static bool recordIfOn(ShellOpenRecord record, bool& succeeded);

private:
    bool succeed_;
    std::vector<ShellOpenRecord> opens_;
    ShellOpenRecording* outer_;
};
// Hands the file to the print system ("lp", to its default printer or to the
// named one); false when the file is empty or "lp" cannot be started.
bool shellPrint(const std::u16string& file);
bool shellPrintTo(const std::u16string& file, const std::u16string& printer);

// The number of a window message name, the same for every caller in the
// process that registers it (platform/os/WindowMessages.h): from 0xC000 on, 0
// for an empty or too long name and once all numbers are taken.
uint32_t registerWindowMessage(const std::u16string& name);

// Key codes 0 to 18 (see the table of the implementation); above 18 as 11 (Num Lock).
bool isKeyDown(uint32_t code);
// Bit 0 Shift, 1 Ctrl, 2 Alt pressed; bit 3 Caps Lock, 4 Scroll Lock, 5 Num Lock on.
uint32_t getModifierKeys();
// Plays the tone pattern of a kind 0 to 5; above 5 nothing.
void beep(uint32_t kind);

std::string getEnvironmentVariable(const std::string& name);
bool setEnvironmentVariable(const std::string& name, const std::string& value);
