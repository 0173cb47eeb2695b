#include "base/Diagnostics.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <string>

#include "platform/os/HandleTable.h"
#include "platform/os/Processes.h"
#include "platform/os/Threads.h"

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

}  // namespace

AssertionHandler* setAssertionHandler(AssertionHandler* handler) {
    return installedHandler.exchange(handler);
}

int assertionFailed(const char16_t* text, const SourceLocation& location) {
    AssertionHandler* handler = installedHandler.load();
    return handler ? handler->report(text, location) : 0;
}

bool shouldBreakOnThrow() { return false; }

bool isDebuggerAttached() { return platform::isProcessTraced(platform::kCurrentProcess); }

void debugBreak() {
    // Without a tracer SIGTRAP would end the process, so it is raised only for one.
    if (isDebuggerAttached()) {
        std::raise(SIGTRAP);
    }
}

void setThreadName(uint32_t threadId, const std::string& name) {
    // A debugger aid: failures are not reported.
    platform::setThreadName(threadId == kCurrentThreadId ? platform::currentThreadId() : threadId,
                            cutThreadName(name));
}
