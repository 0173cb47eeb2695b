#pragma once
// File-system calls over UTF-8 paths, answering Windows system error codes.
//
// A file or folder is read-only when its owner write bit is clear. The calls
// that delete, replace or remove check that bit themselves and answer 5
// (access denied), so the rule holds for a process running as root as well.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FileStatus {
    bool isFolder = false;
    bool isLink = false;     // only when asked not to follow links
    bool isRegular = false;  // a plain file: no folder, link, device, pipe or socket
    uint32_t mode = 0;       // permission bits
    uint32_t owner = 0;
    uint64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    // Nanoseconds since 1970-01-01 UTC. Creation is the birth time where the
    // file system keeps one, else the time of the last status change.
    int64_t creationTime = 0;
    int64_t modificationTime = 0;
};

// 0 and the status, or the error of the failed stat.
uint32_t getFileStatus(const std::string& path, bool followLinks, FileStatus& status);

// The absolute path of an existing file or folder with every link, "." and
// ".." resolved; 0 and the path, or the error of the failed look-up.
uint32_t getRealPath(const std::string& path, std::string& real);

// Sets (readOnly) or clears the write bits: clearing takes every write bit,
// setting gives the owner's back.
uint32_t setReadOnlyBit(const std::string& path, bool readOnly);

uint32_t deleteFile(const std::string& path);
// Removes an empty folder.
uint32_t removeFolder(const std::string& path);
uint32_t makeFolder(const std::string& path, uint32_t mode);

// Copies the bytes, permission bits and modification time. Without overwrite
// an existing target answers 80 (file exists); a read-only target answers 5.
uint32_t copyFile(const std::string& source, const std::string& target, bool overwrite);

// A hidden name in the target's folder for a file that will be renamed over
// it: the target's name after a dot, with 64 random bits in hexadecimal and
// ".tmp" (".NAME.0123456789abcdef.tmp"), so that no other user can know it
// beforehand. Create it exclusively all the same (O_EXCL, O_NOFOLLOW).
std::string temporaryNameBeside(const std::string& target);

// Put a new file in place of `target` so that it is never seen half written:
// the content goes to a new file created exclusively (never through a link)
// under a hidden temporary name in the target's folder, which is then renamed
// over the target. A link at the target is replaced, not followed; a folder or a
// read-only file there answers 5. On failure the target is as it was and the
// temporary file is gone. 0 or the error.
//
// replaceFile: the bytes given; the new file keeps an existing regular
// target's permission bits, else gets `newFileMode` (less the umask).
uint32_t replaceFile(const std::string& target, std::string_view content, uint32_t newFileMode);
// writeTemporaryBeside: the first half of replaceFile, for a set of files put in
// place together: the new file is written, synced and closed under the name
// left in `temporary`; the caller renames it over the target (moveFile) or
// deletes it.
uint32_t writeTemporaryBeside(const std::string& target, std::string_view content, uint32_t newFileMode,
                              std::string& temporary);
// The same with the bytes `write` puts in the stream it is given, which go to
// the new file as they come rather than being held whole first. A failed write
// to the file answers its error (the stream fails); a writer that answers false
// without one answers kWriterFailed. On failure no temporary file is left.
constexpr uint32_t kWriterFailed = 1627;  // "function failed"
uint32_t writeTemporaryBeside(const std::string& target, const std::function<bool(std::ostream&)>& write,
                              uint32_t newFileMode, std::string& temporary);
// replaceFileWithCopy: a copy of `source` (as copyFile makes it).
uint32_t replaceFileWithCopy(const std::string& source, const std::string& target);

// Renames; across file systems a file is copied and the source deleted. Without
// replace an existing target answers 183; a folder or a read-only file as the
// target answers 5.
uint32_t moveFile(const std::string& source, const std::string& target, bool replace);

// Deletes everything below `path` and then the folder itself, depth first,
// ignoring failures. Links are removed, never followed; read-only files and
// folders stay, and so do the folders that hold them. A path that is not a
// folder (a link to one included) is left alone.
void deleteFolderTree(const std::string& path);

struct FolderEntry {
    std::string name;
    bool isFolder = false;  // a link counts as what it points to
};
// The entries of a folder in the order the file system gives them, "." and ".." included.
uint32_t listFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// Creates `path` exclusively, reads its modification time (ns since 1970) and removes it.
uint32_t probeFileSystemTime(const std::string& path, int64_t& time);

// A folder that only the current user can reach: made with mode 0700 (with its
// missing parents) when absent; when present it must be a folder, not a link,
// owned by the effective user and without group or other permission bits.
// Answers 0, or 5 for a folder that fails those checks.
uint32_t preparePrivateFolder(const std::string& path);

// The effective user's identifier (for tests and the private-folder checks).
uint32_t currentUser();

}  // namespace platform
