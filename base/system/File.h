#pragma once
// A file opened for direct, unbuffered access: explicit access and sharing,
// position, size, truncation, block reads and writes, times and link count.
// Opens go through the one shared open (share modes, delete-on-close). Nothing
// here throws for a file-system failure: actions answer a system error code,
// queries answer their value.

#include <cstdint>
#include <string>

#include "base/DateTime.h"
#include "base/FileOpenFlags.h"
#include "base/Handle.h"
#include "base/OutputStream.h"  // the seek origins

// Bytes transferred by one read or write, and the system error code (0 on success).
struct FileTransfer {
    uint32_t count = 0;
    uint32_t error = 0;
};

class File {
public:
    File() = default;
    // Opens as open() does; a failure leaves the File closed and is not reported.
    File(const std::u16string& path, uint32_t access, FileOpenFlags flags);
    File(const std::string& path, uint32_t access, FileOpenFlags flags);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Access 1 read, 2 write, 3 both, anything else no data access. On
    // success the previous file (if any) is let go; on failure it stays. The
    // sequential-scan hint is honoured by the narrow form only.
    uint32_t open(const std::u16string& path, uint32_t access, FileOpenFlags flags);
    uint32_t open(const std::string& path, uint32_t access, FileOpenFlags flags);
    // Closes the file at once: 0, or the error of closing; 0 when already closed.
    uint32_t close();
    bool isOpen() const { return handle_.isOpen(); }
    const Handle& getHandle() const { return handle_; }

    uint64_t getPosition();
    // Origin 0 begin, 1 current, 2 end (any other value: begin). Answers the
    // new position, or 2^64 - 1 when the system refuses the seek.
    uint64_t seek(int64_t distance, int origin);
    // 0 when the size cannot be read.
    uint64_t getSize();
    // Ends the file at the current position.
    uint32_t setEnd();
    // One transfer of up to `count` bytes; a read at the end answers 0 bytes and code 0.
    FileTransfer read(void* buffer, uint32_t count);
    FileTransfer write(const void* data, uint32_t count);

    // 0 when the system query fails.
    DateTime getCreationTime();
    DateTime getModificationTime();
    uint32_t getLinkCount();

private:
    uint32_t openUTF8(const std::string& path, uint32_t access, FileOpenFlags flags);

    Handle handle_;
};
