/*
 * Reads bytes from a native handle or an opened file and turns system error codes into exceptions.
 * Both read methods make a single system call and may return fewer bytes than asked, so callers
 * loop until the end shows. The file stream opens through openFile, which puts the same handle
 * into file_ and input_: reading, seeking and sizing use file_, while the inherited isOpen looks
 * at input_. Both members therefore have to be set and cleared together.
 */
#include "base/FileInputStream.h"

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/OutputStream.h"
#include "platform/os/FileIO.h"
#include "platform/os/SystemError.h"

namespace {

// A request of 5 GiB (5368709120 bytes) becomes one of 4294967295; the caller sees from the
// returned count that more is outstanding.
size_t clampToSystemCall(size_t size) { return size < 0xFFFFFFFFu ? size : size_t(0xFFFFFFFFu); }

}  // namespace

void HandleInputStream::close() { input_.close(); }

bool HandleInputStream::isOpen() { return input_.get() != nullptr; }

size_t HandleInputStream::read(void* buffer, size_t size) {
    size_t done = 0;
    uint32_t error = platform::readFile(input_.get(), buffer, clampToSystemCall(size), done);
    // Counted before the error is examined, so bytes delivered along with an error are included.
    if (Handle::HandleImpl* impl = input_.getImpl()) {
        impl->bytesRead += done;
    }
    if (error == platform::kErrorHandleEof || error == platform::kErrorBrokenPipe) {
        throwException(EndOfStreamException());
    }
    if (error != 0) {
        throwException(IOException(error));
    }
    return done;
}

FileInputStream::FileInputStream(const std::u16string& path, FileOpenFlags flags) {
    uint32_t error = openFile(path, flags);
    if (error != 0) {
        throwException(IOException(error));
    }
}

uint32_t FileInputStream::openFile(const std::u16string& path, FileOpenFlags flags) {
    // A local handle keeps file_ and input_ untouched when the open fails.
    Handle opened;
    uint32_t error =
        openFileHandle(toUTF8(path), kFileAccessRead, flags & ~uint32_t(kFileSequentialScan), opened);
    if (error == 0) {
        file_ = opened;
        input_ = opened;
    }
    return error;
}

bool FileInputStream::open(const std::u16string& path, FileOpenFlags flags) {
    if (isOpen()) {
        return false;
    }
    return openFile(path, flags) == 0;
}

void FileInputStream::close() {
    input_.release();
    file_.close();
}

size_t FileInputStream::read(void* buffer, size_t size) {
    size_t done = 0;
    uint32_t error = platform::readFile(file_.get(), buffer, clampToSystemCall(size), done);
    // A named pipe answers its end as a broken pipe: that is the end of the stream too.
    if (done == 0 && (error == 0 || error == platform::kErrorBrokenPipe)) {
        throwException(EndOfStreamException());
    }
    if (error != 0) {
        throwException(IOException(error));
    }
    return done;
}

int64_t FileInputStream::seek(int64_t offset, int origin) { return seekFileHandle(file_, offset, origin); }

uint64_t FileInputStream::getSize() {
    uint64_t size = 0;
    platform::getFileSize(file_.get(), size);
    return size;
}
