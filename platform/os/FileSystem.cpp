/*
 * Wraps Linux file calls so that each failure comes back as a system error code, translated from
 * errno, and adds a read-only rule based on the owner's write bit. Plain queries and deletions go
 * straight to the kernel, while copying goes through the shared open and its locks. Replacing a
 * file runs in stages: pick a hidden name beside the target, create it exclusively, fill it, then
 * let the move function rename it over the target. The order matters, because the target's name
 * must not point at the new file before its bytes are complete. Small owner types close
 * descriptors and handles on early returns and exceptions, and folder trees are emptied through
 * open descriptors rather than paths.
 */
#include "platform/os/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

#include "platform/os/FileOpen.h"
#include "platform/os/HandleTable.h"
#include "platform/os/SystemError.h"

namespace platform {

namespace {

// The nanosecond part counts forward even before 1970: half a second before the epoch is -1 s and
// 500000000 ns, which gives -500000000.
int64_t toNanoseconds(const struct statx_timestamp& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Only the owner bit counts, whoever is asking: 0644 is writable, 0464 is read-only although its
// group may write.
bool ownerCanWrite(uint32_t mode) { return (mode & S_IWUSR) != 0; }

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Passes ownership to the caller; the destructor then finds -1 and closes nothing.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // 0 is a valid descriptor, so only negative numbers mean empty.
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

// A handle from the shared open, closed on every way out.
struct OpenHandle {
    NativeHandle handle = nullptr;
    ~OpenHandle() { close(); }
    // The number is borrowed from the registered object and must not be closed by the caller.
    // Without an object the answer is -1, which makes the system call that receives it fail.
    int descriptor() const {
        auto object = lookupObject(handle);
        return object ? object->descriptor() : -1;
    }
    // Clearing the handle makes a second call harmless, so a caller can close early to see the
    // error and leave the destructor nothing to do.
    uint32_t close() {
        uint32_t error = handle != nullptr ? closeHandle(handle) : 0;
        handle = nullptr;
        return error;
    }
};

// A write may take fewer bytes than offered: of 10 bytes with 4 accepted, the loop goes on with
// the remaining 6. An interrupted write is repeated from the same place, and a size of 0 succeeds
// without a call.
uint32_t writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemErrorFromErrno(errno, CallKind::Write);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

uint32_t copyBytes(int from, int to) {
    // The kernel copies when it can; otherwise through a buffer.
    for (;;) {
        // Null offsets make the call use and advance both descriptors' own positions. The buffer
        // loop below can therefore take over after a partial kernel copy without repeating or
        // skipping bytes. One call moves at most 1 GiB, hence the loop.
        ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0) {
            return 0;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // These errors mean that this pair of files or this kernel does not support the call,
            // not that the copy is lost; other errors end it.
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
                break;
            }
            return systemErrorFromErrno(errno, CallKind::Write);
        }
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0) {
            return 0;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemErrorFromErrno(errno, CallKind::Read);
        }
        uint32_t error = writeAll(to, buffer, static_cast<size_t>(n));
        if (error != 0) {
            return error;
        }
    }
}

// Empties the folder open at `folder`; entries that cannot go stay.
void emptyFolder(int folder) {
    // closedir closes the descriptor it was given, so the listing runs on a duplicate and `folder`
    // stays open for the calls relative to it.
    int listing = ::dup(folder);
    if (listing < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    // The names are gathered before anything is deleted, because removing entries while readdir is
    // running may change what it still returns.
    std::vector<std::string> names;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(std::move(name));
        }
    }
    ::closedir(dir);
    for (const auto& name : names) {
        struct stat info {};
        // The link itself is examined, so a link to a folder goes to the unlink branch and is not
        // descended into.
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // Opening relative to the parent's descriptor keeps the descent inside this tree even
            // if a path above is renamed meanwhile. An entry that became a link since the check
            // fails to open and is skipped.
            Descriptor sub(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.get() < 0) {
                continue;
            }
            emptyFolder(sub.get());
            sub.reset();
            // A read-only folder is still emptied of what may go; only the folder itself stays.
            // One that still holds entries makes the removal fail, which is ignored.
            if (ownerCanWrite(info.st_mode)) {
                ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
            }
        } else if (S_ISLNK(info.st_mode) || ownerCanWrite(info.st_mode)) {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

}  // namespace

// `status` is written only after the call succeeds, so on an error it keeps its former contents.
uint32_t getFileStatus(const std::string& path, bool followLinks, FileStatus& status) {
    struct statx info {};
    int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return systemErrorForPath(errno, CallKind::OpenFile, path.c_str());
    }
    status.isFolder = S_ISDIR(info.stx_mode);
    status.isLink = S_ISLNK(info.stx_mode);
    status.isRegular = S_ISREG(info.stx_mode);
    // Drops the file type bits and keeps the permissions with the set-id and sticky bits: 0100644
    // becomes 0644.
    status.mode = info.stx_mode & 07777;
    status.owner = info.stx_uid;
    status.size = info.stx_size;
    // Major number in the upper half, minor in the lower: 8 and 1 give 0x800000001.
    status.device = (static_cast<uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
    status.inode = info.stx_ino;
    // The returned mask tells whether the file system supplied a birth time; without that bit the
    // field holds no usable value.
    status.creationTime = toNanoseconds((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime);
    status.modificationTime = toNanoseconds(info.stx_mtime);
    return 0;
}

uint32_t getRealPath(const std::string& path, std::string& real) {
    // With a null buffer realpath allocates the result with malloc, so it has to be released with
    // free, not delete.
    std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (resolved == nullptr) {
        return systemErrorForPath(errno, CallKind::OpenFile, path.c_str());
    }
    real = resolved.get();
    return 0;
}

// Both calls follow links, so a link's target is changed. The two directions are not inverses:
// 0664 becomes 0444 when set, and clearing that gives 0644, without the group's write bit.
uint32_t setReadOnlyBit(const std::string& path, bool readOnly) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return systemErrorForPath(errno, CallKind::OpenFile, path.c_str());
    }
    mode_t mode = info.st_mode & 07777;
    mode = readOnly ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return ::chmod(path.c_str(), mode) == 0 ? 0 : systemErrorFromErrno(errno, CallKind::Generic);
}

// unlink asks for write permission on the containing folder, not on the file, so the read-only
// rule has to be checked here. A link is judged by neither its own bits nor its target's and can
// be removed.
uint32_t deleteFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return systemErrorForPath(errno, CallKind::DeleteFile, path.c_str());
    }
    if (S_ISDIR(info.st_mode) || (!S_ISLNK(info.st_mode) && !ownerCanWrite(info.st_mode))) {
        return kErrorAccessDenied;
    }
    return ::unlink(path.c_str()) == 0 ? 0 : systemErrorForPath(errno, CallKind::DeleteFile, path.c_str());
}

// lstat keeps a link to a folder from passing as a folder; it answers kErrorDirectory like any
// other non-folder. A folder that still has entries is refused by rmdir itself.
uint32_t removeFolder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return systemErrorForPath(errno, CallKind::RemoveFolder, path.c_str());
    }
    if (!S_ISDIR(info.st_mode)) {
        return kErrorDirectory;
    }
    if (!ownerCanWrite(info.st_mode)) {
        return kErrorAccessDenied;
    }
    return ::rmdir(path.c_str()) == 0 ? 0 : systemErrorFromErrno(errno, CallKind::RemoveFolder);
}

// The umask is taken off `mode`, and a missing parent is an error, not created.
uint32_t makeFolder(const std::string& path, uint32_t mode) {
    return ::mkdir(path.c_str(), mode) == 0 ? 0 : systemErrorFromErrno(errno, CallKind::CreateFolder);
}

uint32_t copyFile(const std::string& source, const std::string& target, bool overwrite) {
    // Through the shared open, so a file another opener holds without sharing is refused (32).
    OpenHandle from;
    // Reading while sharing reads takes a shared lock, so several copies of one source can run at
    // once, while an exclusive holder makes this fail.
    uint32_t error =
        openFile(source, kFileRead, kShareRead, FileCreation::OpenExisting, kSequentialScan, from.handle);
    if (error != 0) {
        return error;
    }
    struct stat info {};
    if (::fstat(from.descriptor(), &info) != 0) {
        return systemErrorFromErrno(errno, CallKind::Read);
    }
    struct stat existing {};
    // stat follows links, so a link at the target is judged by the file it leads to. These checks
    // come before the open below, which truncates an existing file.
    if (::stat(target.c_str(), &existing) == 0) {
        if (!overwrite) {
            return kErrorFileExists;
        }
        if (S_ISDIR(existing.st_mode) || !ownerCanWrite(existing.st_mode)) {
            return kErrorAccessDenied;
        }
        if (existing.st_dev == info.st_dev && existing.st_ino == info.st_ino) {
            return kErrorSharingViolation;  // copying a file onto itself would empty it
        }
    }
    OpenHandle to;
    if (overwrite) {
        error = openFile(target, kFileWrite, 0, FileCreation::CreateAlways, 0, to.handle);
    } else {
        // Mode 0600 keeps the bytes from other users until the source's permission bits are
        // applied at the end. O_EXCL settles the case where the name appeared after the check
        // above: the answer is then the already-exists error of the create.
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        error = fd < 0 ? systemErrorForPath(errno, CallKind::CreateFile, target.c_str()) : 0;
        if (fd >= 0) {
            to.handle = registerDescriptor(fd);
        }
    }
    if (error != 0) {
        return error;
    }
    error = copyBytes(from.descriptor(), to.descriptor());
    if (error == 0) {
        // Set after the last byte, since every write would move the modification time again. A
        // failure here is ignored, whereas failing to set the permission bits fails the copy.
        struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(to.descriptor(), times);
        if (::fchmod(to.descriptor(), info.st_mode & 07777) != 0) {
            error = systemErrorFromErrno(errno, CallKind::Write);
        }
    }
    // Closed by hand because the destructor would discard the error. An earlier error takes
    // precedence over this one.
    uint32_t closing = to.close();
    if (error == 0) {
        error = closing;
    }
    if (error != 0) {
        ::unlink(target.c_str());
    }
    return error;
}

// Links are moved as links, since neither lstat nor rename follows the last component. The target
// checks run first because rename would replace a read-only file without complaint.
uint32_t moveFile(const std::string& source, const std::string& target, bool replace) {
    struct stat from {};
    if (::lstat(source.c_str(), &from) != 0) {
        return systemErrorForPath(errno, CallKind::Rename, source.c_str());
    }
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) {
        if (!replace) {
            return kErrorAlreadyExists;
        }
        // A target that is the source itself is exempt from the read-only check, because no other
        // file would be lost.
        bool sameFile = existing.st_dev == from.st_dev && existing.st_ino == from.st_ino;
        if (!sameFile &&
            (S_ISDIR(existing.st_mode) || (!S_ISLNK(existing.st_mode) && !ownerCanWrite(existing.st_mode)))) {
            return kErrorAccessDenied;
        }
    }
    // RENAME_NOREPLACE makes the kernel refuse a target that appeared after the lstat above, which
    // a plain rename would overwrite.
    int result =
        ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), replace ? 0 : RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL && !replace) {
        // A file system without the no-replace rename: the check above stands.
        result = ::rename(source.c_str(), target.c_str());
    }
    if (result == 0) {
        return 0;
    }
    // EXDEV alone means that the two paths lie on different file systems; other errors are final.
    if (errno != EXDEV) {
        return systemErrorForPath(errno, CallKind::Rename, target.c_str());
    }
    // Only a regular file can be moved by copying its bytes; folders, links and devices are
    // refused.
    if (!S_ISREG(from.st_mode)) {
        return kErrorNotSameDevice;
    }
    uint32_t error = copyFile(source, target, replace);
    if (error != 0) {
        return error;
    }
    // The source goes only after the copy has succeeded. If it cannot be removed, the copy is
    // taken away again so that the file does not remain under both names.
    if (::unlink(source.c_str()) != 0) {
        error = systemErrorFromErrno(errno, CallKind::DeleteFile);
        ::unlink(target.c_str());
    }
    return error;
}

std::string temporaryNameBeside(const std::string& target) {
    // 64 random bits: a name that another user cannot know in advance, so
    // nothing can be planted under it (a process id and a counter can).
    static std::atomic<uint64_t> counter{0};
    // All 64 bits have to arrive; a short or failed read falls back to mixing clock, counter and
    // process id.
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        // No entropy source: still unique here; the exclusive create refuses a planted name.
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        bits = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
               (counter++ * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(::getpid());
    }
    // 16 hexadecimal digits and the terminating null; %016llx pads with zeros, so the length is
    // the same for every value.
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(bits));
    // The name stays in the target's own folder, so the later rename normally stays within one
    // file system. "/a/b.txt" gives "/a/.b.txt.", the digits and ".tmp"; a target without a slash
    // gives a name in the current folder.
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + "." + suffix + ".tmp";
}

namespace {

// Makes a new file under a fresh temporary name with `create` (which answers 80
// when the name is taken and removes what it made on any other failure).
template <class Create>
uint32_t createTemporaryBeside(const std::string& target, Create create, std::string& temporary) {
    // Only a taken name is worth another try, each with new bits; any other result ends the loop
    // at once. On failure `temporary` is left empty, so a caller cannot mistake it for a file to
    // clean up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryNameBeside(target);
        uint32_t error = create(temporary);
        if (error != kErrorFileExists) {
            if (error != 0) {
                temporary.clear();
            }
            return error;
        }
    }
    temporary.clear();
    return kErrorFileExists;
}

// Then renames it over the target.
template <class Create>
uint32_t replaceThroughTemporary(const std::string& target, Create create) {
    // `create` must leave a finished, closed file behind, since the rename follows directly. When
    // the move is refused, for example by a read-only target, the temporary file is removed here.
    std::string temporary;
    uint32_t error = createTemporaryBeside(target, create, temporary);
    if (error == 0) {
        error = moveFile(temporary, target, true);
        if (error != 0) {
            ::unlink(temporary.c_str());
        }
    }
    return error;
}

}  // namespace

namespace {

// A stream's bytes to a descriptor through a buffer; pieces longer than the
// buffer go straight through. The first failed write ends it.
class DescriptorBuffer final : public std::streambuf {
public:
    // The whole buffer is the put area, so characters are stored without a virtual call until it
    // is full. Nothing is flushed on destruction: the user must flush and then ask getError.
    explicit DescriptorBuffer(int fd) : fd_(fd), buffer_(kSize) {
        setp(buffer_.data(), buffer_.data() + kSize);
    }
    uint32_t getError() const { return error_; }

protected:
    // Called when the buffer is full: it is written out, then the character that did not fit
    // becomes the first in the empty buffer. An end-of-file argument only flushes, and not_eof
    // turns it into a success value.
    int_type overflow(int_type c) override {
        if (sync() != 0) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        // Shorter pieces go through the base class, which fills the buffer and calls overflow as
        // needed. From 65536 bytes on, buffering would only add a copy.
        if (count < static_cast<std::streamsize>(kSize)) {
            return std::streambuf::xsputn(data, count);
        }
        // Buffered bytes precede this piece in the stream, so they have to reach the file first.
        if (sync() != 0) {
            return 0;
        }
        error_ = writeAll(fd_, data, static_cast<size_t>(count));
        return error_ == 0 ? count : 0;
    }
    int sync() override {
        // The first error is kept and blocks later writes, so no bytes land after a gap. The
        // buffer is reset even then, which discards its contents but leaves the pointers valid.
        if (error_ == 0) {
            error_ = writeAll(fd_, pbase(), static_cast<size_t>(pptr() - pbase()));
        }
        setp(buffer_.data(), buffer_.data() + kSize);
        return error_ == 0 ? 0 : -1;
    }

private:
    static constexpr size_t kSize = size_t{1} << 16;
    int fd_;
    uint32_t error_ = 0;
    std::vector<char> buffer_;
};

// The new file under a temporary name: its bytes written by `write` (0 or
// the error), then its mode, synced and closed; removed on any failure.
template <class Write>
uint32_t writeNewBeside(const std::string& target, uint32_t newFileMode, std::string& temporary,
                        const Write& write) {
    struct stat existing {};
    // lstat, so that a link at the target does not lend the mode of the file it points to; a link
    // or a missing target leaves the new file with `newFileMode`.
    bool keepMode = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    return createTemporaryBeside(
        target,
        [&](const std::string& name) -> uint32_t {
            Descriptor fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 newFileMode & 07777));
            if (fd.get() < 0) {
                return systemErrorForPath(errno, CallKind::CreateFile, name.c_str());  // 80 when taken
            }
            uint32_t error = 0;
            // The writer may be a caller's function that throws. The file is unlinked before the
            // exception goes on, and `fd` is closed while the stack unwinds.
            try {
                error = write(fd.get());
            } catch (...) {
                ::unlink(name.c_str());
                throw;
            }
            // fchmod is not subject to the umask, unlike the mode given to open, so the old bits
            // are carried over exactly.
            if (error == 0 && keepMode && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
                error = systemErrorFromErrno(errno, CallKind::Write);
            }
            // The data is forced to disk before any caller can rename the file; otherwise a crash
            // could leave the target's name on a file whose bytes were not stored yet.
            if (error == 0 && ::fsync(fd.get()) != 0) {
                error = systemErrorFromErrno(errno, CallKind::Write);
            }
            // release comes first so that the destructor does not close the number a second time,
            // when it could already belong to another file.
            if (error == 0 && ::close(fd.release()) != 0) {
                error = systemErrorFromErrno(errno, CallKind::Write);
            }
            if (error != 0) {
                ::unlink(name.c_str());
            }
            return error;
        },
        temporary);
}

}  // namespace

uint32_t writeTemporaryBeside(const std::string& target, std::string_view content, uint32_t newFileMode,
                              std::string& temporary) {
    return writeNewBeside(target, newFileMode, temporary,
                          [&](int fd) { return writeAll(fd, content.data(), content.size()); });
}

uint32_t writeTemporaryBeside(const std::string& target, const std::function<bool(std::ostream&)>& write,
                              uint32_t newFileMode, std::string& temporary) {
    return writeNewBeside(target, newFileMode, temporary, [&](int fd) -> uint32_t {
        DescriptorBuffer buffer(fd);
        std::ostream out(&buffer);
        // The flush pushes out the last partly filled buffer; without it a short text would never
        // reach the file. It is skipped when the writer answers false, as the file is then deleted
        // anyway.
        const bool written = write(out) && out.flush();
        // A failed write outranks the writer's own answer, since it is usually the reason why the
        // stream failed: a full disk is reported as such and not as kWriterFailed.
        return buffer.getError() != 0 ? buffer.getError() : written ? 0 : kWriterFailed;
    });
}

uint32_t replaceFile(const std::string& target, std::string_view content, uint32_t newFileMode) {
    std::string temporary;
    uint32_t error = writeTemporaryBeside(target, content, newFileMode, temporary);
    if (error == 0) {
        // The read-only and folder checks on the target happen in this call, after the content has
        // been written, so a refusal costs only the temporary file.
        error = moveFile(temporary, target, true);
        if (error != 0) {
            ::unlink(temporary.c_str());
        }
    }
    return error;
}

// The result carries the source's permission bits and times, not those of the file it replaces. A
// taken temporary name makes copyFile answer 80, which leads to another try under a new name.
uint32_t replaceFileWithCopy(const std::string& source, const std::string& target) {
    // copyFile without overwrite creates its target exclusively and removes it on failure.
    return replaceThroughTemporary(
        target, [&](const std::string& temporary) { return copyFile(source, temporary, false); });
}

void deleteFolderTree(const std::string& given) {
    // "link/" would make lstat and open follow the link: the last name is
    // looked at without its trailing separators.
    std::string path = given;
    // "a/b//" becomes "a/b"; the length check keeps "/" from becoming an empty path.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return;
    }
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        return;
    }
    emptyFolder(folder.get());
    // removeFolder applies the read-only rule to the top folder as well, and its error is dropped:
    // a folder with remaining entries simply stays.
    folder.reset();
    removeFolder(path);
}

uint32_t listFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        return systemErrorForPath(errno, CallKind::OpenFile, folder.c_str());
    }
    // On success the stream takes over the descriptor and closedir closes it, so it is released
    // only afterwards; on failure it still belongs to `fd`.
    DIR* dir = ::fdopendir(fd.get());
    if (dir == nullptr) {
        return systemErrorFromErrno(errno, CallKind::Read);
    }
    int dirFd = fd.release();
    while (struct dirent* entry = ::readdir(dir)) {
        FolderEntry item;
        item.name = entry->d_name;
        if (entry->d_type == DT_DIR) {
            item.isFolder = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // The entry type is missing on some file systems and says nothing about where a link
            // leads, so these cases are looked up with links followed. A dangling link fails the
            // look-up and counts as no folder.
            struct stat info {};
            item.isFolder = ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(std::move(item));
    }
    ::closedir(dir);
    return 0;
}

// The time is the one the file system stamps on a new file, which on a network mount can differ
// from the local clock. The file is removed even when fstat fails, and `time` is set only on
// success.
uint32_t probeFileSystemTime(const std::string& path, int64_t& time) {
    Descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        return systemErrorForPath(errno, CallKind::CreateFile, path.c_str());
    }
    struct stat info {};
    uint32_t error = ::fstat(fd.get(), &info) == 0 ? 0 : systemErrorFromErrno(errno, CallKind::Read);
    if (error == 0) {
        time = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    ::unlink(path.c_str());
    return error;
}

uint32_t preparePrivateFolder(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        return kErrorPathNotFound;
    }
    // Missing parents are made private too.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
    // An existing name is accepted here and judged by the checks that follow, which also cover a
    // folder made by someone else in the meantime.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return systemErrorForPath(errno, CallKind::CreateFolder, path.c_str());
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return systemErrorForPath(errno, CallKind::OpenFile, path.c_str());
    }
    // 077 covers the group and other bits: 0700 passes, while 0750 leaves 050 and is refused.
    // lstat above makes a link fail the folder test.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        return kErrorAccessDenied;
    }
    return 0;
}

uint32_t currentUser() { return ::geteuid(); }

}  // namespace platform
