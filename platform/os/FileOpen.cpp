#include "platform/os/FileOpen.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/os/SystemError.h"

namespace platform {

namespace {

// How often an opener tries again when the file it locked was unlinked or
// replaced between its open and its lock.
constexpr int kOpenAttempts = 100;

class FileObject : public DescriptorObject {
public:
    FileObject(int fd, const struct stat& info, bool exclusive, bool deleteOnClose, std::string path)
        : DescriptorObject(fd),
          device_(info.st_dev),
          inode_(info.st_ino),
          type_(typeOf(info.st_mode)),
          exclusive_(exclusive),
          deleteOnClose_(deleteOnClose),
          path_(std::move(path)) {}

    ~FileObject() override {
        if (deleteOnClose_) {
            removeWhileLocked();
        }
    }

    FileType fileType() const override { return type_; }

private:
    static FileType typeOf(mode_t mode) {
        if (S_ISREG(mode) || S_ISBLK(mode)) {
            return kFileTypeDisk;
        }
        if (S_ISCHR(mode)) {
            return kFileTypeChar;
        }
        return S_ISFIFO(mode) || S_ISSOCK(mode) ? kFileTypePipe : kFileTypeUnknown;
    }

    void removeWhileLocked() {
        int fd = descriptor();
        // A shared holder removes the file only when it turns out to be the last.
        if (!exclusive_ && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            return;
        }
        struct stat now {};
        if (::stat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) {
            ::unlink(path_.c_str());
        }
    }

    dev_t device_;
    ino_t inode_;
    FileType type_;
    bool exclusive_;
    bool deleteOnClose_;
    std::string path_;
};

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    char folder[4096];
    if (::getcwd(folder, sizeof folder) == nullptr) {
        return path;
    }
    return std::string(folder) + "/" + path;
}

// Exclusive when a second open with the same access and share bits would be
// refused by this one's share bits, or when nothing is shared.
bool needsExclusiveLock(uint32_t access, uint32_t share) {
    if ((share & (kShareRead | kShareWrite | kShareDelete)) == 0) {
        return true;
    }
    uint32_t shared = ((share & kShareRead) ? kFileRead : 0) | ((share & kShareWrite) ? kFileWrite : 0);
    return (access & ~shared & (kFileRead | kFileWrite)) != 0;
}

}  // namespace

uint32_t openFile(const std::string& path, uint32_t access, uint32_t share, FileCreation creation,
                  uint32_t options, NativeHandle& handle) {
    handle = nullptr;
    // Without O_NONBLOCK a FIFO waits for its other end and a serial line for
    // its carrier; the flag is cleared again once the descriptor is open.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if ((access & kFileRead) && (access & kFileWrite)) {
        flags |= O_RDWR;
    } else if (access & kFileWrite) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    if (creation != FileCreation::OpenExisting) {
        flags |= O_CREAT;
    }
    if (creation == FileCreation::CreateNew) {
        flags |= O_EXCL | O_NOFOLLOW;
    }
    if (options & kNoFollow) {
        flags |= O_NOFOLLOW;
    }
    CallKind openKind = creation == FileCreation::OpenExisting ? CallKind::OpenFile : CallKind::CreateFile;
    bool exclusive = needsExclusiveLock(access, share);

    int fd = -1;
    struct stat info {};
    for (int attempt = 1;; ++attempt) {
        fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0) {
            return systemErrorForPath(errno, openKind, path.c_str());
        }
        if (::fstat(fd, &info) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            int error = errno;
            ::close(fd);
            return systemErrorFromErrno(error, openKind);
        }
        // A read-only file (owner write bit clear) is refused for writing also to root.
        if (S_ISDIR(info.st_mode) || ((access & kFileWrite) && !(info.st_mode & S_IWUSR))) {
            ::close(fd);
            return kErrorAccessDenied;
        }
        int lock;
        while ((lock = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (lock != 0) {
            int error = errno;
            ::close(fd);
            return systemErrorFromErrno(error, CallKind::Lock);
        }
        // The lock may have been granted because its last holder just removed
        // the file: then the path names another file, or none.
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino) {
            break;
        }
        ::close(fd);
        if (attempt == kOpenAttempts) {
            return kErrorSharingViolation;
        }
    }
    if (creation == FileCreation::CreateAlways && S_ISREG(info.st_mode) && info.st_size != 0) {
        // A descriptor without write access cannot truncate; the path can, and
        // it names the locked file.
        int cut = (access & kFileWrite) ? ::ftruncate(fd, 0) : ::truncate(path.c_str(), 0);
        if (cut != 0) {
            int error = errno;
            ::close(fd);
            return systemErrorFromErrno(error, CallKind::Write);
        }
        info.st_size = 0;
    }
    if (options & kSequentialScan) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    bool deleteOnClose = (options & kDeleteOnClose) != 0;
    handle = registerObject(std::make_shared<FileObject>(fd, info, exclusive, deleteOnClose,
                                                         deleteOnClose ? absolutePath(path) : std::string()));
    return 0;
}

}  // namespace platform
