#pragma once
// The one way files are opened: with an access, what other openers may share,
// a creation rule and options. Share modes are whole-file flock locks, so they
// hold between processes: an open that its share bits would not let a second
// identical open through (or that shares nothing) takes an exclusive lock,
// any other a shared one; a refusal answers 32 (sharing violation). Nothing is
// truncated before the lock is held.
//
// Delete-on-close rests on the lock: at the last close the file is unlinked
// only while this opener holds the lock exclusively and only if the path still
// names the same file. A holder that dies releases its lock with its
// descriptor, so the next opener is never blocked by a leftover file; an
// opener that gets a lock on a file that was unlinked or replaced meanwhile
// opens the path again.

#include <cstdint>
#include <string>

#include "platform/os/HandleTable.h"

namespace platform {

// Data access; neither bit opens without data access.
inline constexpr uint32_t kFileRead = 1;
inline constexpr uint32_t kFileWrite = 2;
// What other openers may do while this one holds the file.
inline constexpr uint32_t kShareRead = 1;
inline constexpr uint32_t kShareWrite = 2;
inline constexpr uint32_t kShareDelete = 4;
enum class FileCreation {
    OpenExisting,  // the file must exist
    OpenAlways,    // open, creating it when missing
    CreateAlways,  // create, or truncate an existing file
    CreateNew,     // create; a name that is taken, a link included, answers 80
};
// Options.
inline constexpr uint32_t kDeleteOnClose = 1;
inline constexpr uint32_t kSequentialScan = 2;  // a read-ahead hint
inline constexpr uint32_t kNoFollow = 4;        // a symbolic link as the last component is refused

// Opens `path` (UTF-8) and registers the descriptor in the handle table.
// Answers 0 and the new handle, or a system error code and a null handle.
uint32_t openFile(const std::string& path, uint32_t access, uint32_t share, FileCreation creation,
                  uint32_t options, NativeHandle& handle);

}  // namespace platform
