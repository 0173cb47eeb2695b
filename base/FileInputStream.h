#pragma once
// Input streams over a native handle and over a file. The handle stream
// answers 0 at the end of a file; the file stream throws EndOfStreamException.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/FileOpenFlags.h"
#include "base/Handle.h"
#include "base/InputStream.h"

class HandleInputStream : public InputStream {
public:
    HandleInputStream() = default;

    // Keeps a new reference to `handle` and drops the previous one.
    void setHandle(const Handle& handle) { input_ = handle; }

    // Closes the handle for all its owners.
    void close() override;
    bool isOpen() override;
    // One system read; 0 at the end of a file. A broken pipe or the end of the
    // device throws EndOfStreamException, any other failure IOException.
    size_t read(void* buffer, size_t size) override;

protected:
    Handle input_;
};

class FileInputStream : public HandleInputStream {
public:
    FileInputStream() = default;
    // Opens for reading; failure throws IOException carrying the system error code.
    FileInputStream(const std::u16string& path, FileOpenFlags flags);

    // False at once when already open; otherwise as the constructor, answering
    // false instead of throwing.
    bool open(const std::u16string& path, FileOpenFlags flags);
    void close() override;
    // Reading nothing throws EndOfStreamException.
    size_t read(void* buffer, size_t size) override;
    bool isSeekable() override { return true; }
    // As FileOutputStream::seek.
    int64_t seek(int64_t offset, int origin) override;
    // Asked anew at every call.
    uint64_t getSize() override;

private:
    uint32_t openFile(const std::u16string& path, FileOpenFlags flags);

    Handle file_;
};
