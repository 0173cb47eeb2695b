#include "base/ReplacingFileOutputStream.h"

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/NativePath.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SystemError.h"

namespace {

using platform::kErrorFileExists;
constexpr int kNameAttempts = 100;

[[noreturn]] void throwOpenFailure(const std::u16string& path, uint32_t error) {
    throwException(IOException(format(u"Unable to open the file '%1'.", path), error));
}

uint32_t moveOver(const std::u16string& source, const std::u16string& target) {
    const NativePath from = toNativePath(source);
    const NativePath to = toNativePath(target);
    if (!from.ok() || !to.ok()) {
        return from.ok() ? to.error : from.error;
    }
    return platform::moveFile(from.path, to.path, true);
}

}  // namespace

ReplacingFileOutputStream::ReplacingFileOutputStream(const std::u16string& path) : target_(path) {
    const NativePath native = toNativePath(path);
    if (native.ok()) {
        // The new file's name is made beside the system's form of the target: a
        // text with '\\' separators names the same file as its '/' form.
        target_ = fromUTF8(native.path);
    }
    platform::FileStatus status;
    const bool exists = native.ok() && platform::getFileStatus(native.path, true, status) == 0;
    if (exists && !status.isFolder && !status.isRegular) {
        // A device or pipe ("/dev/full", a terminal) is written as it is: it has no
        // contents to keep, and renaming over it would replace the device itself.
        const uint32_t error = open(path, kFileCreateOrTruncate);
        if (error != 0) {
            throwOpenFailure(path, error);
        }
        return;
    }
    if (exists) {
        // Through a link, the file it leads to is the one replaced.
        if (std::string real; platform::getRealPath(native.path, real) == 0) {
            target_ = fromUTF8(real);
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
    // A new file under a name nobody knew, created exclusively: a file or a
    // link planted beside the target is never written through.
    uint32_t error = kErrorFileExists;
    for (int attempt = 0; attempt < kNameAttempts && error == kErrorFileExists; ++attempt) {
        temporary_ = fromUTF8(platform::temporaryNameBeside(toUTF8(target_)));
        error = open(temporary_, kFileCreateNew);
    }
    if (error != 0) {
        temporary_.clear();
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
    const uint32_t error = moveOver(temporary_, target_);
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
    if (const NativePath native = toNativePath(temporary_); native.ok()) {
        platform::deleteFile(native.path);
    }
    temporary_.clear();
}
