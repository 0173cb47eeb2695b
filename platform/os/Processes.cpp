#include "platform/os/Processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <sstream>

#include "platform/os/Clock.h"
#include "platform/os/Environment.h"
#include "platform/os/Processor.h"
#include "platform/os/SmallFile.h"
#include "platform/os/SystemError.h"

namespace platform {

namespace {

int openPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// A process named by a pidfd; a child of ours is reaped once it has ended.
class ProcessObject : public KernelObject {
public:
    ProcessObject(pid_t pid, int pidfd, bool child) : pid_(pid), pidfd_(pidfd), child_(child) {}
    ~ProcessObject() override {
        reap();
        if (pidfd_ >= 0) {
            ::close(pidfd_);
        }
    }
    pid_t pid() const { return pid_; }
    int descriptor() const override { return pidfd_; }
    // True once the process has ended (reaping a child of ours).
    bool ended(int timeoutMilliseconds) {
        pollfd entry{pidfd_, POLLIN, 0};
        int ready = ::poll(&entry, 1, timeoutMilliseconds);
        if (ready <= 0) {
            return false;
        }
        reap();
        return true;
    }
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
    std::istringstream lines(readSmallFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(lines, line)) {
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

std::atomic<AffinityProvider*> installedProvider{nullptr};

}  // namespace

int spawnChild(const std::vector<std::string>& arguments, const std::string& folder, int& pid) {
    pid = 0;
    if (arguments.empty()) {
        return ENOENT;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    // The environment with the variables set in this process (Environment.h).
    const std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    int result = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    pid = result == 0 ? child : 0;
    return result;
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
        error = systemErrorFromErrno(result, CallKind::OpenFile);
        return nullptr;
    }
    int pidfd = openPidfd(pid);
    if (pidfd < 0) {
        error = systemErrorFromErrno(errno);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return nullptr;
    }
    ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    return registerObject(std::make_shared<ProcessObject>(pid, pidfd, true));
}

NativeHandle openProcess(uint32_t id) {
    if (id == 0) {
        return nullptr;
    }
    int pidfd = openPidfd(static_cast<pid_t>(id));
    if (pidfd < 0) {
        return nullptr;
    }
    return registerObject(std::make_shared<ProcessObject>(static_cast<pid_t>(id), pidfd, false));
}

uint32_t processId(NativeHandle process) { return static_cast<uint32_t>(pidOf(process)); }

bool isProcessRunning(NativeHandle process) {
    if (process == kCurrentProcess) {
        return true;
    }
    std::shared_ptr<ProcessObject> object = processObject(process);
    return object && !object->ended(0);
}

bool waitForProcess(NativeHandle process, uint32_t milliseconds) {
    std::shared_ptr<ProcessObject> object = processObject(process);
    if (!object) {
        return false;
    }
    return object->ended(
        milliseconds == 0xFFFFFFFFu ? -1 : static_cast<int>(std::min<uint32_t>(milliseconds, INT32_MAX)));
}

bool terminateProcess(NativeHandle process) {
    std::shared_ptr<ProcessObject> object = processObject(process);
    if (!object) {
        return false;
    }
    return ::syscall(SYS_pidfd_send_signal, object->descriptor(), SIGKILL, nullptr, 0) == 0;
}

bool getProcessTimes(NativeHandle process, ProcessTimes& times) {
    pid_t pid = pidOf(process);
    std::vector<std::string> fields = statFields(pid);
    if (pid == 0 || fields.size() < 20) {
        return false;
    }
    const uint64_t ticks = static_cast<uint64_t>(::sysconf(_SC_CLK_TCK));
    times.user = std::stoull(fields[11]) * 1000000 / ticks;    // field 14
    times.kernel = std::stoull(fields[12]) * 1000000 / ticks;  // field 15
    // Field 22: start time in ticks after boot.
    uint64_t start = std::stoull(fields[19]);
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
    return fields.size() > 1 ? static_cast<uint32_t>(std::stoul(fields[1])) : 0;
}

bool isProcessTraced(NativeHandle process) {
    pid_t pid = pidOf(process);
    return pid != 0 && statusField(pid, "TracerPid") > 0;
}

uint32_t getProcessSessionId(NativeHandle process) {
    std::vector<std::string> fields = statFields(pidOf(process));
    return fields.size() > 3 ? static_cast<uint32_t>(std::stoul(fields[3])) : 0;
}

std::vector<std::string> getCommandArguments() {
    std::string text = readSmallFile("/proc/self/cmdline");
    std::vector<std::string> arguments;
    size_t start = 0;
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
    if (tasks == nullptr) {
        return ::sched_setaffinity(0, sizeof set, &set) == 0;
    }
    bool allSet = true;
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        pid_t tid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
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
        long last = *end == '-' ? std::strtol(end + 1, nullptr, 10) : first;
        for (long cpu = first; cpu <= last && cpu < 64; ++cpu) {
            if (cpu >= 0) {
                mask |= uint64_t{1} << cpu;
            }
        }
    }
    if (mask == 0) {
        long count = ::sysconf(_SC_NPROCESSORS_ONLN);
        mask = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << (count > 0 ? count : 1)) - 1;
    }
    return mask;
}

AffinityProvider& affinityProvider() {
    static AffinityProvider real;
    AffinityProvider* provider = installedProvider.load();
    return provider != nullptr ? *provider : real;
}

void setAffinityProvider(AffinityProvider* provider) { installedProvider.store(provider); }

}  // namespace platform
