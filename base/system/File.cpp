/*
 * Wraps one system handle for direct file access. The open forms meet in openUTF8, and the other
 * calls pass the current handle to the platform layer. Reads, writes and setEnd depend on the
 * handle's file position, which seek moves, so their order matters.
 */
#include "base/system/File.h"

#include "base/CodePage.h"
#include "platform/os/FileIO.h"
#include "platform/os/FileInformation.h"

File::File(const std::u16string& path, uint32_t access, FileOpenFlags flags) { open(path, access, flags); }

File::File(const std::string& path, uint32_t access, FileOpenFlags flags) { open(path, access, flags); }

File::~File() { handle_.release(); }

uint32_t File::openUTF8(const std::string& path, uint32_t access, FileOpenFlags flags) {
    // Exactly 1, 2 or 3 is accepted; a value such as 5 becomes 0 as a whole instead of keeping its
    // read bit.
    if (access != kFileAccessRead && access != kFileAccessWrite &&
        access != (kFileAccessRead | kFileAccessWrite)) {
        access = 0;
    }
    // Opened into a separate handle first, so a failure leaves the current file in place.
    Handle opened;
    uint32_t error = openFileHandle(path, access, flags, opened);
    if (error == 0) {
        handle_ = opened;
    }
    return error;
}

uint32_t File::open(const std::u16string& path, uint32_t access, FileOpenFlags flags) {
    // Clears the sequential-scan hint, which only the narrow form passes on.
    return openUTF8(toUTF8(path), access, flags & ~FileOpenFlags(kFileSequentialScan));
}

uint32_t File::open(const std::string& path, uint32_t access, FileOpenFlags flags) {
    return openUTF8(path, access, flags);
}

uint32_t File::close() { return handle_.close(); }

// Moving by 0 from the current place reports the position without changing it.
uint64_t File::getPosition() { return seek(0, kSeekCurrent); }

uint64_t File::seek(int64_t distance, int origin) {
    if (origin != kSeekCurrent && origin != kSeekEnd) {
        origin = kSeekBegin;
    }
    uint64_t position = 0;
    if (platform::seekFile(handle_.get(), distance, origin, position) != 0) {
        // The largest value marks failure because 0 is a valid position.
        return UINT64_MAX;
    }
    return position;
}

uint64_t File::getSize() {
    uint64_t size = 0;
    platform::getFileSize(handle_.get(), size);
    return size;
}

uint32_t File::setEnd() { return platform::setEndOfFile(handle_.get()); }

FileTransfer File::read(void* buffer, uint32_t count) {
    size_t done = 0;
    uint32_t error = platform::readFile(handle_.get(), buffer, count, done);
    // Counted even when an error is returned, since part of the data may have moved first. The
    // totals live in the handle's implementation, which is absent when no file is open.
    if (Handle::HandleImpl* impl = handle_.getImpl()) {
        impl->bytesRead += done;
    }
    // The count and the error belong together: a short transfer can come with code 0, so callers
    // needing a full block must check both.
    return FileTransfer{uint32_t(done), error};
}

FileTransfer File::write(const void* data, uint32_t count) {
    size_t done = 0;
    uint32_t error = platform::writeFile(handle_.get(), data, count, done);
    if (Handle::HandleImpl* impl = handle_.getImpl()) {
        impl->bytesWritten += done;
    }
    return FileTransfer{uint32_t(done), error};
}

DateTime File::getCreationTime() {
    platform::FileInformation information;
    // A failed query gives time 0, which a caller cannot tell from a real time of that value.
    if (platform::getFileInformation(handle_.get(), information) != 0) {
        return DateTime(0);
    }
    return DateTime::fromNanosecondsSince1970(information.creationTime);
}

DateTime File::getModificationTime() {
    platform::FileInformation information;
    if (platform::getFileInformation(handle_.get(), information) != 0) {
        return DateTime(0);
    }
    return DateTime::fromNanosecondsSince1970(information.modificationTime);
}

uint32_t File::getLinkCount() {
    platform::FileInformation information;
    platform::getFileInformation(handle_.get(), information);
    return information.linkCount;
}
