#pragma once
// A file written whole or not at all: the bytes go to a new file beside the
// target, which commit() renames over it. Until then the target keeps what it
// held, and a stream destroyed without commit (a full disk, an exception on the
// way) removes its new file and leaves the target untouched. A target that is
// a device or a pipe is written directly: it has nothing to keep.

#include <string>

#include "base/FileOutputStream.h"

class ReplacingFileOutputStream final : public FileOutputStream {
public:
    // Refuses, with IOException "Unable to open the file '<path>'." and the
    // system error code, a target that a plain create-or-truncate would refuse:
    // a read-only file, a folder, one whose holder shares no writing, a path
    // that cannot be written; then opens the new file beside it.
    explicit ReplacingFileOutputStream(const std::u16string& path);
    ~ReplacingFileOutputStream() override;
    ReplacingFileOutputStream(const ReplacingFileOutputStream&) = delete;
    ReplacingFileOutputStream& operator=(const ReplacingFileOutputStream&) = delete;

    // Flushes and closes the new file and renames it over the target. A failure
    // throws IOException with the system error code and leaves the target as it was.
    void commit();

private:
    void discard();

    std::u16string target_;
    std::u16string temporary_;
};
