/*
 * Turns errno values into Windows error codes through layered tables. systemErrorFromErrno does
 * the main translation, with socket calls sent to tables of their own. The path and descriptor
 * variants each settle one ambiguous errno (ENOENT, EBADF) by asking the system again, and pass
 * the rest on to it. Those extra calls can themselves change errno, which is why the value to
 * translate travels as an argument.
 */
#include "platform/os/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace platform {

namespace {

// Codes for errno values that only socket calls produce, whatever the kind.
uint32_t socketOnlyError(int e) {
    // Zero means the value is not in this table; systemErrorFromErrno turns that into 31 in the
    // end.
    switch (e) {
        case ENOTSOCK:
            return kWsaEnotsock;
        case EDESTADDRREQ:
            return kWsaEdestaddrreq;
        case EMSGSIZE:
            return kWsaEmsgsize;
        case EPROTOTYPE:
            return kWsaEprototype;
        case ENOPROTOOPT:
            return kWsaEnoprotoopt;
        case EPROTONOSUPPORT:
            return kWsaEprotonosupport;
        case ESOCKTNOSUPPORT:
            return kWsaEsocktnosupport;
        case EPFNOSUPPORT:
            return kWsaEpfnosupport;
        case EAFNOSUPPORT:
            return kWsaEafnosupport;
        case EADDRINUSE:
            return kWsaEaddrinuse;
        case EADDRNOTAVAIL:
            return kWsaEaddrnotavail;
        case ENETDOWN:
            return kWsaEnetdown;
        case ENETUNREACH:
            return kWsaEnetunreach;
        case ENETRESET:
            return kWsaEnetreset;
        case ECONNABORTED:
            return kWsaEconnaborted;
        case ECONNRESET:
            return kWsaEconnreset;
        case ENOBUFS:
            return kWsaEnobufs;
        case EISCONN:
            return kWsaEisconn;
        case ENOTCONN:
            return kWsaEnotconn;
        case ESHUTDOWN:
            return kWsaEshutdown;
        case ECONNREFUSED:
            return kWsaEconnrefused;
        case EHOSTDOWN:
            return kWsaEhostdown;
        case EHOSTUNREACH:
            return kWsaEhostunreach;
        case EINPROGRESS:
            return kWsaEinprogress;
        case EALREADY:
            return kWsaEalready;
        default:
            return 0;
    }
}

// Codes for errno values a socket call shares with other calls.
uint32_t socketError(int e) {
    // These values need a table apart from the file one: EACCES is 10013 for a socket but 5 for an
    // ordinary file call. What is not listed goes on to socketOnlyError, so 0 can come out of here
    // too.
    switch (e) {
        case EINTR:
            return kWsaEintr;
        case EBADF:
            return kWsaEbadf;
        case EACCES:
        case EPERM:
            return kWsaEacces;
        case EFAULT:
            return kWsaEfault;
        case EINVAL:
            return kWsaEinval;
        case EMFILE:
        case ENFILE:
            return kWsaEmfile;
        // EWOULDBLOCK has the same number as EAGAIN on Linux, so this one label covers both.
        case EAGAIN:
            return kWsaEwouldblock;
        case EPIPE:
            return kWsaEshutdown;  // sending after either side shut the connection down
        case ETIMEDOUT:
            return kWsaEtimedout;
        case ELOOP:
            return kWsaEloop;
        case ENAMETOOLONG:
            return kWsaEnametoolong;
        case EOPNOTSUPP:
            return kWsaEopnotsupp;
        // The socket codes have no separate value for lack of memory, so it shares 10055 with
        // ENOBUFS.
        case ENOMEM:
            return kWsaEnobufs;
        default:
            return socketOnlyError(e);
    }
}

}  // namespace

uint32_t systemErrorFromErrno(int e, CallKind kind) {
    // Tested before the kind, so success is 0 for sockets as well; otherwise 0 would run through
    // the tables and come out as 31.
    if (e == 0) {
        return kErrorSuccess;
    }
    // Socket calls leave here and never reach the switch below. ECONNRESET gives 10054, while
    // ENOENT, which neither socket table lists, gives 31.
    if (kind == CallKind::Socket) {
        uint32_t code = socketError(e);
        return code != 0 ? code : kErrorGenFailure;
    }
    switch (e) {
        case ENOENT:
            // Creating fails with ENOENT only when a folder on the way is missing.
            return kind == CallKind::CreateFile || kind == CallKind::CreateFolder ? kErrorPathNotFound
                                                                                  : kErrorFileNotFound;
        case ENOTDIR:
            // For a folder being removed, the answer is 267, that the target is no folder; for
            // other kinds a part of the path is taken to be the culprit, 3.
            return kind == CallKind::RemoveFolder ? kErrorDirectory : kErrorPathNotFound;
        case EEXIST:
            // Three answers: 80 when opening or creating a file, 145 when removing a folder, since
            // POSIX lets rmdir report a folder with content this way, and 183 for the rest, such
            // as CreateFolder.
            if (kind == CallKind::CreateFile || kind == CallKind::OpenFile) {
                return kErrorFileExists;
            }
            return kind == CallKind::RemoveFolder ? kErrorDirNotEmpty : kErrorAlreadyExists;
        case ENOTEMPTY:
            return kErrorDirNotEmpty;
        case EACCES:
        case EPERM:
            // POSIX lets fcntl refuse a lock with either EACCES or EAGAIN, so the lock kinds must
            // give the same codes here as in the EAGAIN case: 32 for Lock, 33 for LockRange.
            if (kind == CallKind::Lock) {
                return kErrorSharingViolation;
            }
            return kind == CallKind::LockRange ? kErrorLockViolation : kErrorAccessDenied;
        case EAGAIN:
            switch (kind) {
                case CallKind::Lock:
                    return kErrorSharingViolation;
                case CallKind::LockRange:
                    return kErrorLockViolation;
                case CallKind::Read:
                case CallKind::Write:
                    return kErrorNoData;
                default:
                    return kErrorBusy;
            }
        case EBADF:
            // A read or write on a descriptor opened without that access; a
            // descriptor that is not open at all is an invalid handle.
            return kind == CallKind::Read || kind == CallKind::Write ? kErrorAccessDenied
                                                                     : kErrorInvalidHandle;
        case EISDIR:
            return kErrorAccessDenied;
        case EROFS:
            return kErrorWriteProtect;
        case ETXTBSY:
        case EBUSY:
            // Only a Generic call reports 170; with a named kind the file is treated as in use by
            // someone else, 32.
            return kind == CallKind::Generic ? kErrorBusy : kErrorSharingViolation;
        case EPIPE:
            return kErrorBrokenPipe;
        case ENXIO:
            // A FIFO opened for writing with no reader, or a socket's path.
            return kErrorPipeNotConnected;
        case ENOSPC:
        case EDQUOT:
            return kErrorDiskFull;
        case EFBIG:
            return kErrorFileTooLarge;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case ENAMETOOLONG:
            return kErrorFilenameExcedRange;
        case ELOOP:
            return kErrorCantResolveFilename;
        case EXDEV:
            return kErrorNotSameDevice;
        case ESPIPE:
            return kErrorSeekOnDevice;
        case EINVAL:
            // lseek reports EINVAL when the resulting offset would be negative, hence 131 for Seek
            // and 87 elsewhere.
            return kind == CallKind::Seek ? kErrorNegativeSeek : kErrorInvalidParameter;
        case EFAULT:
            return kErrorInvalidParameter;
        case EILSEQ:
            return kErrorInvalidName;
        case EIO:
            if (kind == CallKind::Read) {
                return kErrorReadFault;
            }
            return kind == CallKind::Write ? kErrorWriteFault : kErrorIoDevice;
        case EINTR:
        case ECANCELED:
            return kErrorOperationAborted;
        case ETIMEDOUT:
            return kErrorTimeout;
        case ENOSYS:
            return kErrorCallNotImplemented;
        case EOPNOTSUPP:
            return kErrorNotSupported;
        case ERANGE:
            return kErrorInsufficientBuffer;
        default:
            break;
    }
    // Plain reads and writes on a socket can fail with socket errors too: ECONNRESET under Read
    // gives 10054. Values the switch already lists keep their file meaning, so EPIPE under Write
    // stays 109.
    uint32_t code = socketOnlyError(e);
    return code != 0 ? code : kErrorGenFailure;
}

uint32_t systemErrorForPath(int e, CallKind kind, const char* path) {
    // Only ENOENT needs the look at the folder. Its answer then ignores the kind: CreateFile with
    // an existing folder gives 2 here, where systemErrorFromErrno would give 3.
    if (e != ENOENT || path == nullptr) {
        return systemErrorFromErrno(e, kind);
    }
    std::string_view text(path);
    // Without this, "/a/b/" would count "/a/b" as its own parent. The size test keeps "/" from
    // shrinking to nothing.
    while (text.size() > 1 && text.back() == '/') {
        text.remove_suffix(1);
    }
    auto slash = text.rfind('/');
    // "name" looks in ".", "/name" in "/" and "/a/b" in "/a". An empty path has no slash either,
    // so it also looks in ".". The copy into a string supplies the terminating zero that stat
    // needs and a view lacks.
    std::string folder = slash == std::string_view::npos
                             ? std::string(1, '.')
                             : std::string(text.substr(0, slash == 0 ? 1 : slash));
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as one. A parent that is a plain
    // file, or that cannot be examined, answers 3.
    bool folderExists = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return folderExists ? kErrorFileNotFound : kErrorPathNotFound;
}

uint32_t systemErrorForDescriptor(int e, CallKind kind, int fd) {
    // F_GETFD fails on a descriptor that is not open and changes nothing on one that is. A closed
    // descriptor gives 10038 for a socket call, not the 10009 of the table; an open one goes on to
    // the table, where Read and Write give 5.
    if (e == EBADF && (fd < 0 || ::fcntl(fd, F_GETFD) == -1)) {
        return kind == CallKind::Socket ? kWsaEnotsock : kErrorInvalidHandle;
    }
    return systemErrorFromErrno(e, kind);
}

}  // namespace platform
