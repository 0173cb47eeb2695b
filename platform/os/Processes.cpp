/*
 * Starts programs through posix_spawn, then watches, kills and inspects processes through handles.
 * A start ends in spawnWith; where a handle is wanted, holdChild then opens a pidfd on the new
 * child and registers a ProcessObject, which later calls look up again from the handle. Waiting
 * and killing go through that pidfd, while times, memory, parent and session are parsed from /proc
 * by pid. Callers that want checks before the start run prepareChild first and hand the same
 * ChildStart to startChild, which runs the path found there. The affinity part treats a mask as
 * belonging to the whole process by setting it on each thread, behind a provider that can be
 * swapped.
 */
#include "platform/os/Processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/os/Clock.h"
#include "platform/os/Environment.h"
#include "platform/os/Processor.h"
#include "platform/os/SmallFile.h"
#include "platform/os/SystemError.h"

namespace platform {

namespace {

// Goes through syscall directly, so a failure is -1 with the reason in errno. The flags are 0, a
// plain pidfd.
int openPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// A process named by a pidfd; a child of ours is reaped once it has ended.
class ProcessObject : public KernelObject {
public:
    // Takes over pidfd, which the destructor closes. `child` must be true only for a process this
    // one started and has not waited for, since it allows the waitpid in reap.
    ProcessObject(pid_t pid, int pidfd, bool child) : pid_(pid), pidfd_(pidfd), child_(child) {}
    ~ProcessObject() override {
        // A last chance to collect a child that has ended, so that no zombie stays behind it. A
        // child still running is neither killed nor waited for.
        reap();
        if (pidfd_ >= 0) {
            ::close(pidfd_);
        }
    }
    pid_t pid() const { return pid_; }
    int descriptor() const override { return pidfd_; }
    // True once the process has ended (reaping a child of ours).
    bool ended(int timeoutMilliseconds) {
        // A pidfd turns readable when its process ends, which also works for processes that are
        // not our children, where waitpid would fail. A timeout of 0 only looks, -1 waits without
        // limit.
        pollfd entry{pidfd_, POLLIN, 0};
        int ready = ::poll(&entry, 1, timeoutMilliseconds);
        if (ready <= 0) {
            return false;
        }
        reap();
        return true;
    }
    // Called from ended and from the destructor, possibly by several threads at once. Once waitpid
    // has collected the child, its pid may be given to a new process, so the lock and reaped_ make
    // sure that a successful wait is not repeated on that number. WNOHANG keeps it from blocking
    // while the child still runs.
    void reap() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (child_ && !reaped_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
            }
        }
    }

private:
    pid_t pid_;
    int pidfd_;
    bool child_;
    bool reaped_ = false;
    std::mutex mutex_;
};

// Null when the handle is unknown or names another kind of object. The shared pointer keeps the
// object and its pidfd alive during a long wait, even if the handle is closed meanwhile.
std::shared_ptr<ProcessObject> processObject(NativeHandle handle) {
    return std::dynamic_pointer_cast<ProcessObject>(lookupObject(handle));
}

// The pid a handle stands for: this process for the pseudo handle, 0 for none.
pid_t pidOf(NativeHandle handle) {
    if (handle == kCurrentProcess) {
        return ::getpid();
    }
    std::shared_ptr<ProcessObject> object = processObject(handle);
    return object ? object->pid() : 0;
}

// A field "Name:\t<number> kB" of /proc/<pid>/status; -1 when missing.
int64_t statusField(pid_t pid, const std::string& name) {
    // The file is read afresh for each field, so two fields asked for one after the other may come
    // from slightly different moments.
    std::istringstream lines(readSmallFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(lines, line)) {
        // Comparing the colon too keeps a name from matching a longer one that starts the same.
        // strtoll then skips the tab and stops at the unit: "VmRSS:\t 5120 kB" gives 5120. Fields
        // without a unit, such as TracerPid, read the same way.
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            return std::strtoll(line.c_str() + name.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

// The fields of /proc/<pid>/stat after the command name (field 3 first).
std::vector<std::string> statFields(pid_t pid) {
    std::string text = readSmallFile("/proc/" + std::to_string(pid) + "/stat");
    std::vector<std::string> fields;
    // The command name stands in parentheses and may itself hold spaces and parentheses, so the
    // last ')' is the one that ends it. From "42 (a) b) S 1 42 7" the fields are S, 1, 42, 7:
    // field n of the file is at index n - 3.
    size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return fields;
    }
    std::istringstream rest(text.substr(close + 1));
    std::string field;
    while (rest >> field) {
        fields.push_back(field);
    }
    return fields;
}

// Borrowed, not owned: whoever installs a provider keeps it alive while it is in use. Null selects
// the built-in one.
std::atomic<AffinityProvider*> installedProvider{nullptr};

// One posix_spawn: `program` is run as it stands (searched on PATH when
// `search`), after the descriptor moves of `moves` (source, target).
int spawnWith(const char* program, bool search, const std::vector<std::string>& arguments,
              const std::string& folder, const std::vector<std::pair<int, int>>& moves, int& pid) {
    pid = 0;
    // Callers pass a null `program` when there are no arguments, so this must come before anything
    // uses it.
    if (arguments.empty()) {
        return ENOENT;
    }
    // argv only points into `arguments`, and the casts are there for the signature posix_spawn
    // has; the strings are not written to. The closing null pointer ends the list.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the actions in the order they are added: first the change of folder,
    // then the descriptor moves.
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    // A move onto the same number clears close-on-exec: the child keeps the descriptor.
    for (const auto& [source, target] : moves) {
        posix_spawn_file_actions_adddup2(&actions, source, target);
    }
    // The environment with the variables set in this process (Environment.h).
    const std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    // Both calls return the error number instead of setting errno, so callers must use the result.
    // The null attributes leave the child with the default spawn settings.
    int result = search ? ::posix_spawnp(&child, program, &actions, nullptr, argv.data(), envp.data())
                        : ::posix_spawn(&child, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    pid = result == 0 ? child : 0;
    return result;
}

// A handle on a child just made; null (the child killed) when no pidfd can be had.
NativeHandle holdChild(int pid, uint32_t& error) {
    // The child has not been waited for here, so even if it has already ended its pid still
    // belongs to it and the pidfd names the right process.
    int pidfd = openPidfd(pid);
    if (pidfd < 0) {
        // Taken before kill and waitpid, which may change errno. The child is then ended and
        // collected, because without a handle nobody could do so later.
        error = systemErrorFromErrno(errno);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return nullptr;
    }
    ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    // From here the object owns the pidfd, and `true` lets it reap the child.
    return registerObject(std::make_shared<ProcessObject>(pid, pidfd, true));
}

// The regular-file test is needed because access also grants X_OK on a folder that may be entered.
bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Closes the descriptors of a spawn's moves that were made for it.
struct Descriptors {
    std::vector<int> owned;
    // Runs on each way out of startChild, early error returns included, so copies made for the
    // child do not pile up in this process.
    ~Descriptors() {
        for (int fd : owned) {
            ::close(fd);
        }
    }
};

}  // namespace

int spawnChild(const std::vector<std::string>& arguments, const std::string& folder, int& pid) {
    return spawnWith(arguments.empty() ? nullptr : arguments[0].c_str(), true, arguments, folder, {}, pid);
}

int runChildToEnd(const std::vector<std::string>& arguments, const std::string& output, int& status,
                  uint64_t& peakResident) {
    status = 0;
    peakResident = 0;
    // Close-on-exec keeps this descriptor itself out of the child, which gets only the copies
    // placed at 1 and 2. Both copies share one file position, so output and errors follow each
    // other instead of overwriting.
    const int file = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        return errno;
    }
    int pid = 0;
    const int result = spawnWith(arguments.empty() ? nullptr : arguments[0].c_str(), true, arguments, {},
                                 {{file, 1}, {file, 2}}, pid);
    ::close(file);
    if (result != 0) {
        return result;
    }
    int ended = 0;
    rusage usage{};
    pid_t waited = 0;
    // wait4 both collects the child and reports its resource usage. A signal handler can interrupt
    // the wait with EINTR, and giving up then would leave the child uncollected.
    do {
        waited = ::wait4(pid, &ended, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) {
        return errno;
    }
    // An exit code of 3 gives 3; a child ended by signal 9 gives 128 + 9 = 137. A program that
    // itself exits with 137 looks the same.
    status = WIFEXITED(ended) ? WEXITSTATUS(ended) : 128 + WTERMSIG(ended);
    peakResident = static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // counted in kilobytes
    return 0;
}

NativeHandle spawnProcess(const std::vector<std::string>& arguments, const std::string& folder,
                          uint32_t& error) {
    error = 0;
    if (arguments.empty() || arguments[0].empty()) {
        error = kErrorFileNotFound;
        return nullptr;
    }
    int pid = 0;
    int result = spawnChild(arguments, folder, pid);
    if (result != 0) {
        // The spawn result is an errno value, translated as for opening a file, since what usually
        // fails is finding or opening the program.
        error = systemErrorFromErrno(result, CallKind::OpenFile);
        return nullptr;
    }
    return holdChild(pid, error);
}

uint32_t prepareChild(ChildStart& start) {
    // On success start.program holds an absolute path, ready for startChild. It is cleared first,
    // so a ChildStart prepared a second time does not keep an old path.
    const std::string name = start.arguments.empty() ? std::string() : start.arguments[0];
    start.program.clear();
    if (name.empty()) {
        errno = ENOENT;
        return kErrorFileNotFound;
    }
    if (name.find('/') != std::string::npos) {
        start.program = name;
    } else {
        // The search posix_spawnp makes: each folder of PATH in turn.
        std::string folders;
        if (!getEnvironmentVariable("PATH", folders)) {
            folders = "/usr/local/bin:/usr/bin:/bin";
        }
        size_t begin = 0;
        // `<=` rather than `<` so that an empty last entry is visited too. For "/bin:" the first
        // round takes 0 to 4 and sets begin to 5, the size; the second finds an empty entry, which
        // stands for the current folder, and sets begin to 6, ending the loop.
        while (begin <= folders.size()) {
            size_t end = folders.find(':', begin);
            if (end == std::string::npos) {
                end = folders.size();
            }
            std::string folder = folders.substr(begin, end - begin);
            std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
            if (isExecutableFile(candidate)) {
                start.program = candidate;
                break;
            }
            begin = end + 1;
        }
        if (start.program.empty()) {
            errno = ENOENT;
            return kErrorFileNotFound;
        }
    }
    if (start.program[0] != '/') {
        // Found from this process's folder, so run from there whatever the child's folder.
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here) == nullptr) {
            return systemErrorFromErrno(errno);
        }
        // The child changes folder before it runs the program, so a relative path would be
        // resolved in the wrong place. With "./tool" started from /srv this gives "/srv/./tool".
        start.program = std::string(here) + "/" + start.program;
    }
    struct stat info {};
    if (::stat(start.program.c_str(), &info) != 0) {
        return systemErrorFromErrno(errno, CallKind::OpenFile);
    }
    // A folder or a file without execute permission is told apart here from a missing one, which
    // failed at stat above.
    if (!S_ISREG(info.st_mode) || ::access(start.program.c_str(), X_OK) != 0) {
        errno = EACCES;
        return kErrorAccessDenied;
    }
    if (!start.folder.empty() && (::stat(start.folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        errno = ENOTDIR;
        return kErrorPathNotFound;
    }
    for (NativeHandle handle : start.standardHandles) {
        std::shared_ptr<KernelObject> object = lookupObject(handle);
        // A null handle is allowed and means that the child shares this process's descriptor.
        // Others must name an object that has a descriptor.
        if (handle != nullptr && (!object || object->descriptor() < 0)) {
            errno = EBADF;
            return kErrorInvalidHandle;
        }
    }
    return 0;
}

NativeHandle startChild(const ChildStart& start, uint32_t& error) {
    error = 0;
    // The objects stay alive, and their descriptors open, until the child has them.
    std::vector<std::shared_ptr<KernelObject>> held;
    std::vector<std::pair<int, int>> moves;
    // Declared before the loop so that its destructor closes the copies when a later handle turns
    // out bad, as well as after the spawn.
    Descriptors made;
    for (int target = 0; target < 3; ++target) {
        NativeHandle handle = start.standardHandles[target];
        if (handle == nullptr) {
            continue;
        }
        std::shared_ptr<KernelObject> object = lookupObject(handle);
        // Checked again although prepareChild did so, because a handle may have been closed
        // between the two calls.
        if (!object || object->descriptor() < 0) {
            error = kErrorInvalidHandle;
            errno = EBADF;
            return nullptr;
        }
        int source = object->descriptor();
        // For example, with 5 meant for 0 and 0 meant for 1, doing the moves in order would put 5
        // in both places. Copying 0 to a number from 3 up first keeps the original.
        if (source < 3) {
            // A source among 0 to 2 could be overwritten by an earlier move: move a copy.
            source = ::fcntl(source, F_DUPFD_CLOEXEC, 3);
            if (source < 0) {
                error = systemErrorFromErrno(errno);
                return nullptr;
            }
            made.owned.push_back(source);
        }
        moves.emplace_back(source, target);
        held.push_back(std::move(object));
    }
    if (start.inheritHandles) {
        for (std::shared_ptr<KernelObject>& object : listInheritableObjects()) {
            int fd = object->descriptor();
            // Skips objects without a descriptor (below 0) and those at 0 to 2, whose numbers
            // belong to the standard handles placed above.
            if (fd >= 3) {
                moves.emplace_back(fd, fd);
                held.push_back(std::move(object));
            }
        }
    }
    int pid = 0;
    int result = spawnWith(start.program.c_str(), false, start.arguments, start.folder, moves, pid);
    if (result != 0) {
        error = systemErrorFromErrno(result, CallKind::OpenFile);
        // posix_spawn does not report through errno, so it is set here to keep the promise made to
        // callers.
        errno = result;
        return nullptr;
    }
    return holdChild(pid, error);
}

NativeHandle openProcess(uint32_t id) {
    if (id == 0) {
        return nullptr;
    }
    int pidfd = openPidfd(static_cast<pid_t>(id));
    if (pidfd < 0) {
        return nullptr;
    }
    // `false`: this object does not wait on the pid, even when the process is a child of ours, so
    // the exit status stays for whoever started it.
    return registerObject(std::make_shared<ProcessObject>(static_cast<pid_t>(id), pidfd, false));
}

uint32_t processId(NativeHandle process) { return static_cast<uint32_t>(pidOf(process)); }

bool isProcessRunning(NativeHandle process) {
    if (process == kCurrentProcess) {
        return true;
    }
    std::shared_ptr<ProcessObject> object = processObject(process);
    // A look with timeout 0. If the process is a child that has ended, asking also reaps it.
    return object && !object->ended(0);
}

bool waitForProcess(NativeHandle process, uint32_t milliseconds) {
    std::shared_ptr<ProcessObject> object = processObject(process);
    if (!object) {
        return false;
    }
    // poll takes a signed int, where a negative number means no limit. 3000000000 would turn
    // negative and wait forever, so values are capped at 2147483647 ms, about 24.8 days; only
    // 0xFFFFFFFF becomes -1.
    return object->ended(
        milliseconds == 0xFFFFFFFFu ? -1 : static_cast<int>(std::min<uint32_t>(milliseconds, INT32_MAX)));
}

bool terminateProcess(NativeHandle process) {
    std::shared_ptr<ProcessObject> object = processObject(process);
    if (!object) {
        return false;
    }
    // Sending through the pidfd cannot hit another process that got the same pid later. Success
    // means the signal was sent, not that the process is gone; waitForProcess tells that.
    return ::syscall(SYS_pidfd_send_signal, object->descriptor(), SIGKILL, nullptr, 0) == 0;
}

bool getProcessTimes(NativeHandle process, ProcessTimes& times) {
    pid_t pid = pidOf(process);
    std::vector<std::string> fields = statFields(pid);
    // Index 19 is the highest used below, hence at least 20 fields.
    if (pid == 0 || fields.size() < 20) {
        return false;
    }
    // Ticks per second. At 100, a count of 250 becomes 250 * 1000000 / 100 = 2500000 microseconds;
    // multiplying first keeps the fraction of a second.
    const uint64_t ticks = static_cast<uint64_t>(::sysconf(_SC_CLK_TCK));
    times.user = std::stoull(fields[11]) * 1000000 / ticks;    // field 14
    times.kernel = std::stoull(fields[12]) * 1000000 / ticks;  // field 15
    // Field 22: start time in ticks after boot.
    uint64_t start = std::stoull(fields[19]);
    // The start time counts from boot, so the moment of boot is worked out as now minus uptime.
    // With an uptime of 1000 s and a start at 60000 ticks of 1/100 s, the process began 600 s
    // after boot, 400 s ago. The division by 10 turns file time units of 100 ns into microseconds.
    double uptime = std::strtod(readSmallFile("/proc/uptime").c_str(), nullptr);
    int64_t now = systemTimeAsFileTime() / 10;
    times.creation = static_cast<uint64_t>(now - static_cast<int64_t>(uptime * 1e6) +
                                           static_cast<int64_t>(start * 1000000 / ticks));
    return true;
}

bool getProcessMemory(NativeHandle process, uint64_t& workingSet, uint64_t& peakWorkingSet) {
    pid_t pid = pidOf(process);
    int64_t resident = pid != 0 ? statusField(pid, "VmRSS") : -1;
    int64_t peak = pid != 0 ? statusField(pid, "VmHWM") : -1;
    // Kernel threads have no such fields, so they answer false here and the outputs are left
    // alone.
    if (resident < 0 || peak < 0) {
        return false;
    }
    workingSet = static_cast<uint64_t>(resident) * 1024;
    peakWorkingSet = static_cast<uint64_t>(peak) * 1024;
    return true;
}

bool getProcessNice(NativeHandle process, int& nice, bool& realTime) {
    pid_t pid = pidOf(process);
    if (pid == 0) {
        return false;
    }
    // -1 is a valid nice value, so the result alone cannot show a failure; errno has to be cleared
    // before and tested after.
    errno = 0;
    nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
    if (errno != 0) {
        return false;
    }
    int policy = ::sched_getscheduler(pid);
    realTime = policy == SCHED_FIFO || policy == SCHED_RR;
    return true;
}

bool setProcessNice(NativeHandle process, int nice) {
    pid_t pid = pidOf(process);
    return pid != 0 && ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), nice) == 0;
}

uint32_t getParentProcessId(NativeHandle process) {
    std::vector<std::string> fields = statFields(pidOf(process));
    // Index 1 is field 4, the parent's pid. Too few fields, as for a process that is gone, give 0.
    return fields.size() > 1 ? static_cast<uint32_t>(std::stoul(fields[1])) : 0;
}

bool isProcessTraced(NativeHandle process) {
    pid_t pid = pidOf(process);
    // The field is 0 when nothing traces the process and -1 when it cannot be read; both answer
    // false.
    return pid != 0 && statusField(pid, "TracerPid") > 0;
}

uint32_t getProcessSessionId(NativeHandle process) {
    std::vector<std::string> fields = statFields(pidOf(process));
    // Index 3 is field 6, the session id.
    return fields.size() > 3 ? static_cast<uint32_t>(std::stoul(fields[3])) : 0;
}

bool getCurrentSessionId(uint32_t& session) {
    const pid_t id = ::getsid(0);
    if (id < 0) {
        return false;
    }
    session = static_cast<uint32_t>(id);
    return true;
}

std::vector<std::string> getCommandArguments() {
    std::string text = readSmallFile("/proc/self/cmdline");
    std::vector<std::string> arguments;
    size_t start = 0;
    // Each argument ends with a zero byte, so empty ones survive: "a\0\0b\0" gives "a", "" and
    // "b". The last zero leaves start at the size, which ends the loop without an extra argument.
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

AffinityProvider::~AffinityProvider() = default;

// The calling thread's mask stands for the process's: threads inherit it from
// their creator, and setProcessMask sets every thread's.
bool AffinityProvider::getProcessMask(uint64_t& mask) { return getThreadAffinity(mask); }

bool AffinityProvider::setProcessMask(uint64_t mask) {
    // An empty mask would leave no processor to run on, so it is refused before any thread is
    // touched.
    if (mask == 0) {
        return false;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64; ++cpu) {
        if ((mask >> cpu & 1) != 0) {
            CPU_SET(cpu, &set);
        }
    }
    // Every thread of the process; new threads inherit from their creator.
    DIR* tasks = ::opendir("/proc/self/task");
    // Without the thread list only the calling thread can be set.
    if (tasks == nullptr) {
        return ::sched_setaffinity(0, sizeof set, &set) == 0;
    }
    bool allSet = true;
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        pid_t tid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        // ESRCH means the thread ended after it was listed, which is no failure. After a real
        // failure the loop goes on, and threads already changed keep the new mask although the
        // answer is false.
        if (::sched_setaffinity(tid, sizeof set, &set) != 0 && errno != ESRCH) {
            allSet = false;
        }
    }
    ::closedir(tasks);
    return allSet;
}

uint64_t AffinityProvider::getSystemMask() {
    // "0-3,5" lists the online processors.
    std::string text = readSmallFile("/sys/devices/system/cpu/online");
    uint64_t mask = 0;
    std::istringstream ranges(text);
    std::string range;
    while (std::getline(ranges, range, ',')) {
        char* end = nullptr;
        long first = std::strtol(range.c_str(), &end, 10);
        // A single number is a range of one. "0-3,5" sets bits 0 to 3 and 5, which makes 0x2F.
        long last = *end == '-' ? std::strtol(end + 1, nullptr, 10) : first;
        for (long cpu = first; cpu <= last && cpu < 64; ++cpu) {
            if (cpu >= 0) {
                mask |= uint64_t{1} << cpu;
            }
        }
    }
    // Falls back to the online count, assuming the processors are numbered from 0: 4 gives 0xF.
    // From 64 up the shift would be undefined, so all bits are set instead; a failed count is
    // taken as 1.
    if (mask == 0) {
        long count = ::sysconf(_SC_NPROCESSORS_ONLN);
        mask = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << (count > 0 ? count : 1)) - 1;
    }
    return mask;
}

AffinityProvider& affinityProvider() {
    // Built on first use and returned whenever no other provider is installed. The caller gets a
    // reference, so an installed provider must not be destroyed while someone still holds it.
    static AffinityProvider real;
    AffinityProvider* provider = installedProvider.load();
    return provider != nullptr ? *provider : real;
}

void setAffinityProvider(AffinityProvider* provider) { installedProvider.store(provider); }

}  // namespace platform
