#pragma once
// The bit set with which the file streams and the raw file open files, and the
// seek the file streams share.

#include <cstdint>
#include <string>

#include "base/Handle.h"

using FileOpenFlags = uint32_t;

enum FileOpenFlag : uint32_t {
    kFileCreateOrTruncate = 1,
    kFileOpenOrCreate = 2,  // only when kFileCreateOrTruncate is clear; with neither the file must exist
    kFileDeleteOnClose = 4,
    kFileShareDelete = 8,
    kFileShareRead = 16,
    kFileShareWrite = 32,
    kFileSequentialScan = 64,  // a read-ahead hint
    kFileNoFollow = 128,       // refuse a path whose last component is a symbolic link
    kFileCreateNew =
        256,  // create a file that must not exist yet (80 when the name is taken, a link included)
};

// Data access of an open: 1 read, 2 write, 3 both.
enum FileAccessMode : uint32_t { kFileAccessRead = 1, kFileAccessWrite = 2 };

// Opens `path` with an access mode and the flags; other bits are ignored. The
// path is read by the native-path rule ('\' as '/'; a drive or network text
// answers 3 and a text holding a NUL 123, without touching the disk). A FIFO or
// a device never makes the open wait. Answers 0 and a new Handle, or the system
// error code (32 when a holder's sharing refuses this open) and leaves `handle`
// alone.
uint32_t openFileHandle(const std::string& utf8Path, uint32_t access, FileOpenFlags flags, Handle& handle);

// Moves the file pointer of an open file from origin 0 (begin), 1 (current) or
// 2 (end) and answers the new position; any other origin answers 0 and moves
// nothing. A failure throws IOException with the system error code.
int64_t seekFileHandle(const Handle& file, int64_t offset, int origin);
