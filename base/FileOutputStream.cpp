/*
 * Writes bytes to a native handle or an opened file, turning system error codes into exceptions in
 * throwWriteFailure. The file stream stores one opened handle in both output_ and file_: the
 * inherited write and flush go through output_, while seeking and the busy check use file_. A
 * write is a single system call that may take fewer bytes than offered, so callers go on from the
 * returned count.
 */
#include "base/FileOutputStream.h"

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "platform/os/FileIO.h"
#include "platform/os/SystemError.h"

namespace {

[[noreturn]] void throwWriteFailure(uint32_t error) {
    if (error == platform::kErrorHandleEof || error == platform::kErrorBrokenPipe) {
        throwException(EndOfStreamException());
    }
    throwException(IOException(error));
}

}  // namespace

void HandleOutputStream::close() {
    // Flushing needs the handle still open, so it comes before the close.
    flush();
    output_.close();
}

bool HandleOutputStream::isOpen() { return output_.get() != nullptr; }

void HandleOutputStream::flush() {
    uint32_t error = platform::flushFile(output_.get());
    if (error != 0) {
        throwWriteFailure(error);
    }
}

size_t HandleOutputStream::write(const void* data, size_t size) {
    size_t written = 0;
    uint32_t error =
        platform::writeFile(output_.get(), data, size < 0xFFFFFFFFu ? size : size_t(0xFFFFFFFFu), written);
    // Bytes that went out before a failure are counted too, because this runs ahead of the error
    // check.
    if (Handle::HandleImpl* impl = output_.getImpl()) {
        impl->bytesWritten += written;
    }
    if (error != 0) {
        throwWriteFailure(error);
    }
    return written;
}

FileOutputStream::FileOutputStream(const std::u16string& path, FileOpenFlags flags) {
    uint32_t error = open(path, flags);
    if (error != 0) {
        throwException(IOException(format(u"Unable to open the file '%1'.", path), error));
    }
}

uint32_t FileOutputStream::open(const std::u16string& path, FileOpenFlags flags) {
    if (file_.isOpen()) {
        return platform::kErrorBusy;
    }
    Handle opened;
    uint32_t error =
        openFileHandle(toUTF8(path), kFileAccessWrite, flags & ~uint32_t(kFileSequentialScan), opened);
    if (error != 0) {
        return error;
    }
    file_ = opened;
    output_ = opened;
    return 0;
}

void FileOutputStream::close() {
    output_.release();
    file_.close();
}

int64_t FileOutputStream::seek(int64_t offset, int origin) { return seekFileHandle(file_, offset, origin); }
