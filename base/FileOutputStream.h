#pragma once
// Output streams over a native handle and over a file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/FileOpenFlags.h"
#include "base/Handle.h"
#include "base/OutputStream.h"

class HandleOutputStream : public OutputStream {
public:
    HandleOutputStream() = default;

    // Keeps a new reference to `handle` and drops the previous one.
    void setHandle(const Handle& handle) { output_ = handle; }

    // Flushes, then closes the handle for all its owners.
    void close() override;
    bool isOpen() override;
    void flush() override;
    // One system write; a broken pipe or the end of the device throws
    // EndOfStreamException, any other failure IOException with its code.
    size_t write(const void* data, size_t size) override;

protected:
    Handle output_;
};

class FileOutputStream : public HandleOutputStream {
public:
    FileOutputStream() = default;
    // Opens for writing; failure throws IOException "Unable to open the file
    // '<path>'." carrying the system error code.
    FileOutputStream(const std::u16string& path, FileOpenFlags flags);

    // Answers 0, or the system error code with the stream left as it was. An
    // open stream keeps its file and answers 170 (busy).
    uint32_t open(const std::u16string& path, FileOpenFlags flags);
    // Closes the file without flushing: written data is left to the system's cache.
    void close() override;
    bool isSeekable() override { return true; }
    // Origins 0, 1, 2; any other origin answers 0 and moves nothing. A failed
    // seek throws IOException with the system error code.
    int64_t seek(int64_t offset, int origin) override;

private:
    Handle file_;
};
