/*
 * Translates the library's own open flags into the platform's terms, opens the file and wraps the
 * native handle in a Handle; it also holds the seek shared by the file streams. Opening reports
 * failure by return value and seeking by exception, so a caller of both has to handle the two
 * styles.
 */
#include "base/FileOpenFlags.h"

#include "base/Exception.h"
#include "base/NativePath.h"
#include "base/OutputStream.h"
#include "platform/os/FileIO.h"
#include "platform/os/FileOpen.h"

uint32_t openFileHandle(const std::string& utf8Path, uint32_t access, FileOpenFlags flags, Handle& handle) {
    NativePath path = toNativePath(utf8Path);
    if (!path.ok()) {
        return path.error;
    }
    // The strictest demand is tested first: with kFileCreateNew and kFileCreateOrTruncate together
    // (257) CreateNew wins, and an existing file is not emptied.
    platform::FileCreation creation = (flags & kFileCreateNew)          ? platform::FileCreation::CreateNew
                                      : (flags & kFileCreateOrTruncate) ? platform::FileCreation::CreateAlways
                                      : (flags & kFileOpenOrCreate)     ? platform::FileCreation::OpenAlways
                                                                    : platform::FileCreation::OpenExisting;
    uint32_t share = ((flags & kFileShareRead) ? platform::kShareRead : 0) |
                     ((flags & kFileShareWrite) ? platform::kShareWrite : 0) |
                     ((flags & kFileShareDelete) ? platform::kShareDelete : 0);
    uint32_t options = ((flags & kFileDeleteOnClose) ? platform::kDeleteOnClose : 0) |
                       ((flags & kFileSequentialScan) ? platform::kSequentialScan : 0) |
                       ((flags & kFileNoFollow) ? platform::kNoFollow : 0);
    uint32_t platformAccess = ((access & kFileAccessRead) ? platform::kFileRead : 0) |
                              ((access & kFileAccessWrite) ? platform::kFileWrite : 0);
    platform::NativeHandle native = nullptr;
    uint32_t error = platform::openFile(path.path, platformAccess, share, creation, options, native);
    // The native handle goes into a Handle only on success; until then the caller's handle keeps
    // its old value.
    if (error == 0) {
        handle = Handle::make(native);
    }
    return error;
}

int64_t seekFileHandle(const Handle& file, int64_t offset, int origin) {
    // The 0 for a refused origin looks the same as a real move to the start.
    if (origin < kSeekBegin || origin > kSeekEnd) {
        return 0;
    }
    uint64_t position = 0;
    uint32_t error = platform::seekFile(file.get(), offset, origin, position);
    if (error != 0) {
        throwException(IOException(error));
    }
    return int64_t(position);
}
