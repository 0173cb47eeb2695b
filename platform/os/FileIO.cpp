/*
 * Resolves a handle to a descriptor, makes the system call and turns errno into a system error
 * code. Each function keeps the kernel object referenced until it returns, and sets its result to
 * 0 before anything can fail. Writes take one of three paths, because SIGPIPE is suppressed
 * differently for sockets and for pipes and does not concern other files.
 */
#include "platform/os/FileIO.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/os/SystemError.h"

namespace platform {

namespace {

// The descriptor behind a handle, or -1.
int descriptorOf(NativeHandle handle, std::shared_ptr<KernelObject>& keep) {
    // The caller must hold `keep` for as long as it uses the descriptor, which belongs to that
    // object.
    keep = lookupObject(handle);
    return keep ? keep->descriptor() : -1;
}

// One write to a pipe with SIGPIPE blocked for this thread; a SIGPIPE that the
// write itself raises is taken back before the mask is restored.
ssize_t writeToPipe(int fd, const void* data, size_t size) {
    sigset_t pipeSignal, previous, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    // Looked up after blocking and before the write, to tell a SIGPIPE that was already waiting
    // from one the write raises.
    sigpending(&pending);
    bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t n = ::write(fd, data, size);
    int error = errno;
    // A signal that was pending before is left for its owner; taking it here would lose it.
    if (n < 0 && error == EPIPE && !wasPending) {
        struct timespec zero {};
        // The zero timeout takes the signal or gives up at once; only an interruption repeats the
        // call.
        while (sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The calls above may change errno, and writeFile decides by the write's own error.
    errno = error;
    return n;
}

}  // namespace

uint32_t readFile(NativeHandle handle, void* buffer, size_t size, size_t& done) {
    done = 0;
    std::shared_ptr<KernelObject> object;
    int fd = descriptorOf(handle, object);
    if (fd < 0) {
        return kErrorInvalidHandle;
    }
    // Larger counts have no portable meaning for read. A shortened read is fine, since `done`
    // tells the caller how much arrived.
    if (size > SSIZE_MAX) {
        size = SSIZE_MAX;
    }
    ssize_t n;
    while ((n = ::read(fd, buffer, size)) < 0 && errno == EINTR) {
    }
    if (n < 0) {
        return systemErrorForDescriptor(errno, CallKind::Read, fd);
    }
    done = size_t(n);
    // A request for 0 bytes also returns 0 and is no sign of the end. Sockets share kFileTypePipe,
    // so fstat singles out real pipes; a socket closed by its peer answers 0 with `done` at 0.
    if (n == 0 && size != 0 && object->fileType() == kFileTypePipe) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
            return kErrorBrokenPipe;
        }
    }
    return 0;
}

uint32_t writeFile(NativeHandle handle, const void* data, size_t size, size_t& done) {
    done = 0;
    std::shared_ptr<KernelObject> object;
    int fd = descriptorOf(handle, object);
    if (fd < 0) {
        return kErrorInvalidHandle;
    }
    bool pipeOrSocket = object->fileType() == kFileTypePipe;
    bool socket = false;
    if (pipeOrSocket) {
        struct stat info {};
        socket = ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
    }
    const auto* in = static_cast<const uint8_t*>(data);
    while (done < size) {
        size_t chunk = size - done < size_t(SSIZE_MAX) ? size - done : size_t(SSIZE_MAX);
        ssize_t n;
        if (socket) {
            // The flag stops SIGPIPE for this call, so sockets need no signal masking.
            n = ::send(fd, in + done, chunk, MSG_NOSIGNAL);
        } else if (pipeOrSocket) {
            n = writeToPipe(fd, in + done, chunk);
        } else {
            n = ::write(fd, in + done, chunk);
        }
        if (n < 0) {
            // `done` has not moved, so the same bytes are offered again.
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE) {
                return kErrorBrokenPipe;
            }
            return systemErrorForDescriptor(errno, socket ? CallKind::Socket : CallKind::Write, fd);
        }
        // The chunk is at least one byte here, so 0 means no progress; returning avoids an endless
        // loop.
        if (n == 0) {
            return kErrorWriteFault;
        }
        // A write may take only part: if 4 of 10 bytes went out, the next round starts at in + 4
        // with a chunk of 6.
        done += size_t(n);
    }
    return 0;
}

uint32_t seekFile(NativeHandle handle, int64_t offset, int origin, uint64_t& position) {
    position = 0;
    std::shared_ptr<KernelObject> object;
    int fd = descriptorOf(handle, object);
    if (fd < 0) {
        return kErrorInvalidHandle;
    }
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Must come before the lseek, where origin indexes the table.
    if (origin < 0 || origin > 2) {
        return kErrorInvalidParameter;
    }
    // The offset may be negative for origins 1 and 2: -10 from the end of a 100-byte file answers
    // 90.
    off_t result = ::lseek(fd, off_t(offset), kWhence[origin]);
    if (result < 0) {
        return systemErrorForDescriptor(errno, CallKind::Seek, fd);
    }
    position = uint64_t(result);
    return 0;
}

uint32_t getFileSize(NativeHandle handle, uint64_t& size) {
    size = 0;
    std::shared_ptr<KernelObject> object;
    int fd = descriptorOf(handle, object);
    if (fd < 0) {
        return kErrorInvalidHandle;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return systemErrorForDescriptor(errno, CallKind::Generic, fd);
    }
    size = uint64_t(info.st_size);
    return 0;
}

uint32_t flushFile(NativeHandle handle) {
    std::shared_ptr<KernelObject> object;
    int fd = descriptorOf(handle, object);
    if (fd < 0) {
        return kErrorInvalidHandle;
    }
    // fsync answers EINVAL or EROFS for objects that do not support syncing, such as pipes; these
    // count as flushed.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        return systemErrorForDescriptor(errno, CallKind::Write, fd);
    }
    return 0;
}

}  // namespace platform
