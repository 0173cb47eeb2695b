#include "base/Diagnostics.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>

namespace {

std::atomic<AssertionHandler*> installedHandler{nullptr};

// The kernel keeps 15 bytes of a thread name (16 with the terminating zero).
constexpr size_t kThreadNameLimit = 15;

std::string cutThreadName(const std::string& name) {
    std::string cut = name.substr(0, std::min(name.find('\0'), name.size()));
    if (cut.size() > kThreadNameLimit) {
        size_t length = kThreadNameLimit;
        // Step back over continuation bytes so no character is split.
        while (length > 0 && (static_cast<unsigned char>(cut[length]) & 0xC0) == 0x80) {
            --length;
        }
        cut.resize(length);
    }
    return cut;
}

// Reads a small file of /proc whole; empty on failure.
std::string readProcFile(const char* path) {
    std::string content;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return content;
    }
    char buffer[1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return content;
}

}  // namespace

AssertionHandler* setAssertionHandler(AssertionHandler* handler) {
    return installedHandler.exchange(handler);
}

int assertionFailed(const char16_t* text, const SourceLocation& location) {
    AssertionHandler* handler = installedHandler.load();
    return handler ? handler->report(text, location) : 0;
}

bool shouldBreakOnThrow() { return false; }

bool isDebuggerAttached() {
    std::string status = readProcFile("/proc/self/status");
    static const char kField[] = "\nTracerPid:";
    size_t at = status.find(kField);
    if (at == std::string::npos) {
        return false;
    }
    for (size_t i = at + sizeof kField - 1; i < status.size() && status[i] != '\n'; ++i) {
        if (status[i] >= '1' && status[i] <= '9') {
            return true;  // any non-zero process id
        }
    }
    return false;
}

void debugBreak() {
    // Without a tracer SIGTRAP would end the process, so it is raised only for one.
    if (isDebuggerAttached()) {
        std::raise(SIGTRAP);
    }
}

void setThreadName(uint32_t threadId, const std::string& name) {
    std::string cut = cutThreadName(name);
    if (threadId == kCurrentThreadId || threadId == static_cast<uint32_t>(::gettid())) {
        ::pthread_setname_np(::pthread_self(), cut.c_str());
        return;
    }
    // Another thread of this process: its name is in /proc; a thread that does
    // not exist (or belongs to another process) has no entry there.
    std::string path = "/proc/self/task/" + std::to_string(threadId) + "/comm";
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t written = ::write(fd, cut.data(), cut.size());
        (void)written;  // a debugger aid: failures are not reported
        ::close(fd);
    }
}
