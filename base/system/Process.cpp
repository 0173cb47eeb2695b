/*
 * Answers questions about processes and changes them through the platform layer, and also opens
 * documents, starts programs, prints and reads keys. A Process wraps a Handle; its methods pass
 * the native handle to a platform call and turn a failure into false, 0 or an empty value. Desktop
 * opens run through openOrRecord, which first offers the request to the innermost
 * ShellOpenRecording and launches it when no recording takes it. Two process-wide records, each
 * behind its own mutex, hold the state shared between calls: the chain of recordings and the list
 * of open affinity scopes. Recordings have to end in the reverse order of their making.
 */
#include "base/system/Process.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "base/CodePage.h"
#include "base/system/CommandLine.h"
#include "base/system/CrashReport.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "platform/os/Desktop.h"
#include "platform/os/Environment.h"
#include "platform/os/Processes.h"
#include "platform/os/WindowMessages.h"

namespace {

// The values setPriorityClass takes. They are a different scale from the PriorityClass enumerators
// 0 to 5 that getPriorityClass answers, so a result of one cannot be passed to the other.
constexpr uint32_t kWindowsIdle = 0x40;
constexpr uint32_t kWindowsBelowNormal = 0x4000;
constexpr uint32_t kWindowsNormal = 0x20;
constexpr uint32_t kWindowsAboveNormal = 0x8000;
constexpr uint32_t kWindowsHigh = 0x80;
constexpr uint32_t kWindowsRealTime = 0x100;

struct AffinityScopes {
    std::mutex lock;
    std::vector<ProcessAffinityScope*> open;  // oldest first
};

// Allocated on first use and not deleted, so a scope that ends while static objects are being
// destroyed still finds the mutex and the list.
AffinityScopes& affinityScopes() {
    static AffinityScopes* scopes = new AffinityScopes();
    return *scopes;
}

struct ShellRecordings {
    std::mutex lock;
    // The innermost live recording, not owned; outer ones are reached through outer_. Null means
    // opens really start programs.
    ShellOpenRecording* current = nullptr;
};

ShellRecordings& shellRecordings() {
    static ShellRecordings* recordings = new ShellRecordings();
    return *recordings;
}

}  // namespace

// The mutex is held from reading current until the record is stored, so the recording's destructor
// cannot unlink it in between. With no recording on, succeeded keeps the caller's value.
bool ShellOpenRecording::recordIfOn(ShellOpenRecord record, bool& succeeded) {
    ShellRecordings& recordings = shellRecordings();
    std::lock_guard<std::mutex> guard(recordings.lock);
    ShellOpenRecording* recording = recordings.current;
    if (recording == nullptr) {
        return false;
    }
    recording->opens_.push_back(std::move(record));
    succeeded = recording->succeed_;
    return true;
}

namespace {

// Starts the program and arguments in the folder, or records them.
bool openOrRecord(const std::u16string& target, const std::u16string& parameters,
                  const std::u16string& workingFolder, const std::vector<std::string>& commandLine) {
    // The command line arrives fully built, so a recording holds exactly the arguments that launch
    // would have been given.
    bool succeeded = false;
    if (ShellOpenRecording::recordIfOn({target, parameters, workingFolder, commandLine}, succeeded)) {
        return succeeded;
    }
    return platform::launch(commandLine, toUTF8(workingFolder));
}

bool openOnDesktop(const std::u16string& path) {
    // Tested before the recording is asked, so an empty path fails even under a recording set to
    // succeed, and leaves no record.
    if (path.empty()) {
        return false;
    }
    return openOrRecord(path, u"", u"", {"xdg-open", toUTF8(path)});
}

}  // namespace

ShellOpenRecording::ShellOpenRecording(bool succeed) : succeed_(succeed) {
    ShellRecordings& recordings = shellRecordings();
    std::lock_guard<std::mutex> guard(recordings.lock);
    // Pushes onto the chain: with A on, making B sets B's outer_ to A and current to B.
    outer_ = recordings.current;
    recordings.current = this;
}

ShellOpenRecording::~ShellOpenRecording() {
    ShellRecordings& recordings = shellRecordings();
    std::lock_guard<std::mutex> guard(recordings.lock);
    // Pops the chain by writing back outer_, which is right when the recording that ends is the
    // current one.
    recordings.current = outer_;
}

void ShellOpenRecording::setSucceed(bool succeed) {
    // recordIfOn reads succeed_ under this same mutex.
    std::lock_guard<std::mutex> guard(shellRecordings().lock);
    succeed_ = succeed;
}

std::vector<ShellOpenRecord> ShellOpenRecording::opens() const {
    std::lock_guard<std::mutex> guard(shellRecordings().lock);
    // The copy is made under the mutex, so the caller can walk it while further opens are
    // recorded.
    return opens_;
}

void ShellOpenRecording::clear() {
    std::lock_guard<std::mutex> guard(shellRecordings().lock);
    opens_.clear();
}

Process Process::getCurrent() { return Process(Handle::make(platform::kCurrentProcess)); }

uint32_t Process::getCurrentId() { return platform::processId(platform::kCurrentProcess); }

// Maps nice values to classes in bands: -15 and below is HIGH, -14 to -1 ABOVE_NORMAL, 0 NORMAL, 1
// to 14 BELOW_NORMAL, 15 and up IDLE. The values setPriorityClass writes fall in the band of their
// class, except that real time is written as -15 and reads back as HIGH. A failed read also
// answers IDLE.
Process::PriorityClass Process::getPriorityClass() const {
    int nice = 0;
    bool realTime = false;
    if (!platform::getProcessNice(handle_.get(), nice, realTime)) {
        return IDLE;
    }
    // The real-time policy outranks the nice value, so it is tested first.
    if (realTime) {
        return REALTIME;
    }
    if (nice <= -15) {
        return HIGH;
    }
    if (nice < 0) {
        return ABOVE_NORMAL;
    }
    if (nice == 0) {
        return NORMAL;
    }
    return nice < 15 ? BELOW_NORMAL : IDLE;
}

bool Process::setPriorityClass(uint32_t windowsClass) {
    int nice = 0;
    switch (windowsClass) {
        case kWindowsIdle:
            nice = 19;
            break;
        case kWindowsBelowNormal:
            nice = 10;
            break;
        case kWindowsNormal:
            nice = 0;
            break;
        case kWindowsAboveNormal:
            nice = -5;
            break;
        case kWindowsHigh:
        case kWindowsRealTime:  // never a real-time policy: it could starve the machine
            nice = -15;
            break;
        default:
            return false;
    }
    return platform::setProcessNice(handle_.get(), nice);
}

// A handle other than kCurrentProcess gets 0, the same answer as a failed read.
uint64_t Process::getAffinityMask() const {
    uint64_t mask = 0;
    if (handle_.get() != platform::kCurrentProcess || !platform::affinityProvider().getProcessMask(mask)) {
        return 0;
    }
    return mask;
}

bool Process::setAffinityMask(uint64_t mask) {
    return handle_.get() == platform::kCurrentProcess && platform::affinityProvider().setProcessMask(mask);
}

bool Process::isRunning() const { return handle_.isOpen() && platform::isProcessRunning(handle_.get()); }

bool Process::terminate() { return terminate(0xFFFFFFFFu); }

bool Process::terminate(uint32_t) { return handle_.isOpen() && platform::terminateProcess(handle_.get()); }

bool Process::wait(uint32_t timeoutMicroseconds) const {
    // Rounds up, so a short wait does not become a mere poll: 1 gives 1 ms, 1000 gives 1, 1001
    // gives 2, and 0 stays 0. The sum is made in 64 bits because adding 999 near the 32-bit limit
    // would wrap to a tiny timeout.
    uint32_t milliseconds = static_cast<uint32_t>((uint64_t{timeoutMicroseconds} + 999) / 1000);
    return platform::waitForProcess(handle_.get(), milliseconds);
}

uint64_t Process::getCpuTime() const {
    platform::ProcessTimes times;
    return platform::getProcessTimes(handle_.get(), times) ? times.kernel + times.user : 0;
}

std::pair<uint64_t, uint64_t> Process::getMemoryCounters() const {
    uint64_t workingSet = 0;
    uint64_t peak = 0;
    if (!platform::getProcessMemory(handle_.get(), workingSet, peak)) {
        return {0, 0};
    }
    return {workingSet, peak};
}

DateTime Process::getCreationTime() const {
    platform::ProcessTimes times;
    return platform::getProcessTimes(handle_.get(), times) ? DateTime(static_cast<int64_t>(times.creation))
                                                           : DateTime(0);
}

uint32_t Process::getId() const { return platform::processId(handle_.get()); }
uint32_t Process::getParentId() const { return platform::getParentProcessId(handle_.get()); }

Process Process::getParent() const {
    uint32_t parent = getParentId();
    // A parent id of 0 gives an empty Process without an attempt to open it.
    return parent == 0 ? Process() : openProcess(parent);
}

uint32_t Process::getSessionId() const { return platform::getProcessSessionId(handle_.get()); }
bool Process::isBeingDebugged() const { return platform::isProcessTraced(handle_.get()); }

bool Process::writeMinidump(const std::u16string& fileName, uint32_t threadId,
                            const ExceptionPointers* exceptionPointers) const {
    // The leading :: is needed: inside the class the plain name finds this member, not the free
    // function.
    return ::writeMinidump(fileName, handle_, getId(), threadId, exceptionPointers);
}

uint64_t getSystemAffinityMask() { return platform::affinityProvider().getSystemMask(); }

// Joins the separate arguments again with one space between them, so the spacing originally typed
// is not kept.
std::u16string getCommandLine() {
    std::u16string line;
    for (const std::string& argument : platform::getCommandArguments()) {
        if (!line.empty()) {
            line.push_back(u' ');
        }
        line += quoteArgument(fromUTF8(argument));
    }
    return line;
}

Process startProcess(const std::u16string& applicationName, const std::u16string& commandLine,
                     const std::u16string& workingFolder) {
    std::vector<std::string> arguments = splitCommandLine(commandLine);
    // A given application name replaces the command line's first word: "tool" with "x -v" starts
    // {"tool", "-v"}. The command line therefore has to begin with a program word, or its first
    // real argument is lost. With no words at all, push_back makes the element that the assignment
    // needs.
    if (!applicationName.empty()) {
        if (arguments.empty()) {
            arguments.push_back(toUTF8(applicationName));
        }
        arguments[0] = toUTF8(applicationName);
    }
    uint32_t error = 0;
    Handle::Native native = platform::spawnProcess(arguments, toUTF8(workingFolder), error);
    return native == nullptr ? Process() : Process(Handle::make(native));
}

Process openProcess(uint32_t processId) {
    Handle::Native native = platform::openProcess(processId);
    return native == nullptr ? Process() : Process(Handle::make(native));
}

void exitProcess(uint32_t exitCode) { std::exit(static_cast<int>(exitCode)); }

void trimWorkingSet() { ::malloc_trim(0); }

ProcessAffinityScope::ProcessAffinityScope(bool allProcessors) {
    AffinityScopes& scopes = affinityScopes();
    std::lock_guard<std::mutex> guard(scopes.lock);
    // Joins the list before the early return below, since the destructor relies on finding itself
    // there. The mutex stays held while the mask is read and set, so the list order is the order
    // in which the masks were replaced.
    scopes.open.push_back(this);
    Process process = Process::getCurrent();
    saved_ = process.getAffinityMask();
    uint64_t mask = 0;
    if (allProcessors) {
        mask = getSystemAffinityMask();
    } else {
        // For a mask of 12 (binary 1100) this keeps bit 2 and gives 4. A failed read leaves saved_
        // at 0, which gives 0 and takes the early return.
        mask = saved_ & (~saved_ + 1);  // the lowest set bit
        if (mask == saved_) {
            return;  // already on one processor
        }
    }
    // 0 here means the system mask could not be read; the process then keeps the mask it has.
    if (mask != 0) {
        process.setAffinityMask(mask);
    }
}

ProcessAffinityScope::~ProcessAffinityScope() {
    AffinityScopes& scopes = affinityScopes();
    std::lock_guard<std::mutex> guard(scopes.lock);
    auto self = std::find(scopes.open.begin(), scopes.open.end(), this);
    // Example: A replaces mask 15 with 1, then B opens and saves 1. If A ends first, B's saved_
    // becomes 15 and the process mask is left alone; B's end then sets 15.
    if (self + 1 != scopes.open.end()) {
        // A later scope is still open: it gives back what this one replaced.
        (*(self + 1))->saved_ = saved_;
    } else if (saved_ != 0) {
        Process::getCurrent().setAffinityMask(saved_);
    }
    // Erased last, because the hand-over above reaches the next scope through self.
    scopes.open.erase(self);
}

bool exploreFolder(const std::u16string& folder) { return openOnDesktop(folder); }

bool shellOpen(const std::u16string& file) { return openOnDesktop(file); }

bool shellOpen(const std::u16string& file, const std::u16string& parameters, bool,
               const std::u16string& workingFolder) {
    if (file.empty()) {
        return false;
    }
    if (parameters.empty()) {
        return openOrRecord(file, parameters, workingFolder, {"xdg-open", toUTF8(file)});
    }
    // The file leads the list as the program to run. The parameters are split for the launch,
    // while a record also keeps them as one text.
    std::vector<std::string> arguments = splitCommandLine(parameters);
    arguments.insert(arguments.begin(), toUTF8(file));
    return openOrRecord(file, parameters, workingFolder, arguments);
}

std::u16string findCharacterMap() {
    // The order is the preference: the first name that prepareChild accepts ends the search. A new
    // ChildStart for each name carries nothing over from a failed one.
    for (const char* name : {"gucharmap", "gnome-characters", "kcharselect"}) {
        platform::ChildStart start;
        start.arguments = {name};
        if (platform::prepareChild(start) == 0) {
            return fromUTF8(start.program);
        }
    }
    return {};
}

bool startProgram(const std::u16string& program) {
    if (program.empty()) {
        return false;
    }
    // The text goes in as one argument and is not split, so a path with spaces stays whole.
    return openOrRecord(program, u"", u"", {toUTF8(program)});
}

bool selectInExplorer(const std::u16string& path) {
    // The desktop has no "select this item" request: open the folder that holds it.
    if (isFolder(path)) {
        return exploreFolder(path);
    }
    return exploreFolder(getFolder(path));
}

// Launched directly and not through openOrRecord, so a live ShellOpenRecording does not hold
// printing back.
bool shellPrint(const std::u16string& file) {
    if (file.empty()) {
        return false;
    }
    // "--" ends the options: a file name that starts with '-' stays a file.
    return platform::launch({"lp", "--", toUTF8(file)});
}

bool shellPrintTo(const std::u16string& file, const std::u16string& printer) {
    if (file.empty()) {
        return false;
    }
    if (printer.empty()) {
        return shellPrint(file);
    }
    // The printer is an argument of its own after -d, so spaces in its name need no quoting.
    return platform::launch({"lp", "-d", toUTF8(printer), "--", toUTF8(file)});
}

uint32_t registerWindowMessage(const std::u16string& name) { return platform::registerWindowMessage(name); }

bool isKeyDown(uint32_t code) {
    struct Test {
        int key;
        bool toggle;
    };
    // The index is the code callers pass, so the order is fixed. toggle picks the bit that
    // decides: switched on, or held down.
    static constexpr Test tests[] = {
        {platform::kKeyLeftShift, false},
        {platform::kKeyRightShift, false},
        {platform::kKeyShift, false},
        {platform::kKeyLeftControl, false},
        {platform::kKeyRightControl, false},
        {platform::kKeyControl, false},
        {platform::kKeyLeftAlt, false},
        {platform::kKeyRightAlt, false},
        {platform::kKeyAlt, false},
        {platform::kKeyCapsLock, true},
        {platform::kKeyScrollLock, true},
        {platform::kKeyNumLock, true},
        {platform::kKeyEscape, true},
        {0x31, false},
        {0x32, false},
        {0x33, false},
        {0x58, false},
        {platform::kKeyLeftButton, false},
        {platform::kKeyRightButton, false},
    };
    // The table has 19 entries, 0 to 18, and larger codes use entry 11, so the index stays inside.
    // The 19 has to change together with the table.
    const Test& test = tests[code < 19 ? code : 11];
    uint16_t state = platform::getKeyState(test.key);
    return test.toggle ? (state & 1) != 0 : (state & 0x8000) != 0;
}

// Example: Shift and Alt held with Num Lock on give 1 + 4 + 32 = 37.
uint32_t getModifierKeys() {
    uint32_t bits = 0;
    auto pressed = [](int key) { return (platform::getKeyState(key) & 0x8000) != 0; };
    auto on = [](int key) { return (platform::getKeyState(key) & 1) != 0; };
    bits |= pressed(platform::kKeyShift) ? 1 : 0;
    bits |= pressed(platform::kKeyControl) ? 2 : 0;
    bits |= pressed(platform::kKeyAlt) ? 4 : 0;
    bits |= on(platform::kKeyCapsLock) ? 8 : 0;
    bits |= on(platform::kKeyScrollLock) ? 16 : 0;
    bits |= on(platform::kKeyNumLock) ? 32 : 0;
    return bits;
}

void beep(uint32_t kind) {
    struct Tone {
        uint32_t frequency;
        uint32_t milliseconds;
    };
    static const std::vector<Tone> patterns[] = {
        {{350, 25}, {350, 25}}, {{350, 25}},
        {{300, 125}},           {{600, 125}, {30, 125}, {600, 125}, {30, 125}},
        {{600, 250}},           {{400, 125}, {30, 125}, {400, 125}},
    };
    // patterns has six entries, so this test has to come before the indexing and change with the
    // table.
    if (kind > 5) {
        return;
    }
    for (const Tone& tone : patterns[kind]) {
        platform::playTone(tone.frequency, tone.milliseconds);
    }
}

std::string getEnvironmentVariable(const std::string& name) {
    std::string value;
    // A value of 1024 bytes or more is dropped whole, not cut; 1023 bytes is the longest returned.
    // An empty answer can thus mean unset, empty or too long.
    if (!platform::getEnvironmentVariable(name, value) || value.size() >= 1024) {
        return std::string();
    }
    return value;
}

bool setEnvironmentVariable(const std::string& name, const std::string& value) {
    return platform::setEnvironmentVariable(name, value);
}
