/*
 * Reads a file's size, times and link count through its handle, and sets the file's length to its
 * current position. Both functions resolve the handle to a descriptor and keep the object
 * referenced while they use it.
 */
#include "platform/os/FileInformation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/SystemError.h"

namespace platform {

namespace {

int64_t toNanoseconds(const struct statx_timestamp& t) {
    // 2 s and 5 ns give 2000000005. Before 1970 the seconds are negative and the nanoseconds still
    // count upward: -1 s and 999999999 ns give -1.
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

uint32_t getFileInformation(NativeHandle handle, FileInformation& information) {
    information = FileInformation();
    std::shared_ptr<KernelObject> object = lookupObject(handle);
    int fd = object ? object->descriptor() : -1;
    if (fd < 0) {
        return kErrorInvalidHandle;
    }
    struct statx info {};
    // The empty path with AT_EMPTY_PATH makes statx describe the descriptor itself.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return systemErrorForDescriptor(errno, CallKind::Generic, fd);
    }
    information.size = info.stx_size;
    // Some file systems record no birth time; the mask tells, and the last status change then
    // stands in, which can be later than the creation.
    information.creationTime = toNanoseconds((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime);
    information.modificationTime = toNanoseconds(info.stx_mtime);
    information.linkCount = info.stx_nlink;
    return 0;
}

uint32_t setEndOfFile(NativeHandle handle) {
    std::shared_ptr<KernelObject> object = lookupObject(handle);
    int fd = object ? object->descriptor() : -1;
    if (fd < 0) {
        return kErrorInvalidHandle;
    }
    // Moving by 0 reads the position without changing it; a pipe has none and fails here.
    off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0) {
        return systemErrorForDescriptor(errno, CallKind::Seek, fd);
    }
    int result;
    // A position past the end extends the file with zeros: at 100 in a 40-byte file, 60 zero bytes
    // are added.
    while ((result = ::ftruncate(fd, position)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        // A descriptor open for reading only answers EINVAL here.
        int error = errno == EINVAL && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY ? EBADF : errno;
        return systemErrorForDescriptor(error, CallKind::Write, fd);
    }
    return 0;
}

}  // namespace platform
