#include "base/ReplacingFileOutputStream.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/NativePath.h"
#include "base/system/Files.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SystemError.h"

namespace {

[[noreturn]] void throwOpenFailure(const std::u16string& path, uint32_t error) {
    throwException(IOException(format(u"Unable to open the file '%1'.", path), error));
}

// A name beside the target that no other writer picks: the target's name with
// a hidden-file dot and a suffix unique to this process and moment.
std::u16string temporaryNameFor(const std::u16string& path) {
    static std::atomic<uint32_t> counter{0};
    const size_t slash = path.find_last_of(u"/\\");
    const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    char suffix[64];
    std::snprintf(
        suffix, sizeof suffix, ".%llx-%x.tmp",
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()),
        counter.fetch_add(1));
    return path.substr(0, nameStart) + u"." + path.substr(nameStart) + toWideASCII(suffix);
}

}  // namespace

ReplacingFileOutputStream::ReplacingFileOutputStream(const std::u16string& path) : target_(path) {
    const NativePath native = toNativePath(path);
    platform::FileStatus status;
    if (native.ok() && platform::getFileStatus(native.path, true, status) == 0 && !status.isFolder &&
        !status.isRegular) {
        // A device or pipe ("/dev/full", a terminal) is written as it is: it has no
        // contents to keep, and renaming over it would replace the device itself.
        const uint32_t error = open(path, kFileCreateOrTruncate);
        if (error != 0) {
            throwOpenFailure(path, error);
        }
        return;
    }
    if (pathExists(path)) {
        // Through a link, the file it leads to is the one replaced.
        if (std::u16string real = getRealPath(path); !real.empty()) {
            target_ = real;
        }
        // The target is only renamed over, never opened: ask the same questions an
        // open for writing would (read-only, a folder, a holder that shares no writing).
        Handle probe;
        const uint32_t error = openFileHandle(toUTF8(target_), kFileAccessWrite,
                                              kFileShareRead | kFileShareWrite | kFileShareDelete, probe);
        if (error != 0) {
            throwOpenFailure(path, error);
        }
    }
    temporary_ = temporaryNameFor(target_);
    const uint32_t error = open(temporary_, kFileCreateOrTruncate);
    if (error != 0) {
        throwOpenFailure(path, error);
    }
}

ReplacingFileOutputStream::~ReplacingFileOutputStream() {
    try {
        discard();
    } catch (...) {
        // A destructor throws nothing; the new file may stay behind.
    }
}

void ReplacingFileOutputStream::commit() {
    try {
        flush();
        FileOutputStream::close();
    } catch (...) {
        discard();
        throw;
    }
    if (temporary_.empty()) {
        return;  // written in place
    }
    const uint32_t error = moveFile(temporary_, target_, true);
    if (error != 0) {
        discard();
        throwException(IOException(format(u"Unable to replace the file '%1'.", target_), error));
    }
    temporary_.clear();
}

void ReplacingFileOutputStream::discard() {
    FileOutputStream::close();
    if (temporary_.empty()) {
        return;
    }
    deleteFile(temporary_);
    temporary_.clear();
}
