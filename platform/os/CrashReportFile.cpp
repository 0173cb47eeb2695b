/*
 * Produces the text pieces of a crash report and writes text to a file that only its owner can
 * open; the functions share no state.
 */
#include "platform/os/CrashReportFile.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os/SystemError.h"

namespace platform {

std::string captureBacktrace() {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    std::string text;
    char** symbols = ::backtrace_symbols(frames, count);
    for (int i = 0; i < count; ++i) {
        text += "  ";
        // When the symbols cannot be allocated the pointer is null; each frame still gets a "?"
        // line, and free accepts the null.
        text += symbols != nullptr ? symbols[i] : "?";
        text += '\n';
    }
    std::free(symbols);
    return text;
}

std::string signalName(int signal) {
    if (signal == 0) {
        return std::string();
    }
    // Gives the name without its prefix ("SEGV"), or null for a number it does not know, which
    // becomes text such as "signal 200".
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

uint32_t writePrivateFile(const std::string& path, const std::string& text) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, so the
    // link's target is not truncated.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return systemErrorForPath(errno, CallKind::CreateFile, path.c_str());
    }
    uint32_t error = 0;
    // The mode given to open applies only to a newly created file; this narrows an existing one
    // before any text goes in.
    if (::fchmod(fd, 0600) != 0) {
        error = systemErrorFromErrno(errno);
    }
    size_t written = 0;
    while (error == 0 && written < text.size()) {
        ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = systemErrorFromErrno(errno, CallKind::Write);
            break;
        }
        written += static_cast<size_t>(count);
    }
    ::close(fd);
    return error;
}

}  // namespace platform
