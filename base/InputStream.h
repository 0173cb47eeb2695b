#pragma once
// The byte sources, and the listener that long operations report progress to.
// How a source shows its end is part of each class's contract: the file and
// buffered streams throw EndOfStreamException, the handle stream answers 0.
// A filter never owns its source; streams are used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>

class ProgressListener {
  public:
    virtual ~ProgressListener();
    // Answers false to ask the running operation to stop. The text is optional.
    virtual bool progress(uint64_t done, uint64_t total, const std::u16string& text = std::u16string()) = 0;
};

class InputStream {
  public:
    InputStream() = default;
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    virtual ~InputStream();

    virtual void close() = 0;
    virtual bool isOpen() = 0;
    // Answers the bytes read.
    virtual size_t read(void* buffer, size_t size) = 0;
    virtual bool isSkippable();
    // Reads and discards `count` bytes.
    virtual void skip(uint64_t count);
    virtual bool isSeekable();
    // Answers the new position.
    virtual int64_t seek(int64_t offset, int origin);
    // The size of the source, 0 when unknown.
    virtual uint64_t getSize();
};

// Reads exactly `size` bytes, for readers of fixed-size records; a source that
// ends first throws EndOfStreamException.
void readFully(InputStream& in, void* buffer, size_t size);

// Passes every operation but skip on to its source; no source throws
// NullPointerException.
class FilterInputStream : public InputStream {
  public:
    FilterInputStream() = default;
    explicit FilterInputStream(InputStream* source) : source_(source) {}

    void setSource(InputStream* source) { source_ = source; }
    InputStream* getSource() const { return source_; }

    void close() override;
    bool isOpen() override;
    size_t read(void* buffer, size_t size) override;
    bool isSeekable() override;
    int64_t seek(int64_t offset, int origin) override;
    uint64_t getSize() override;

  protected:
    // The source, or NullPointerException when there is none.
    InputStream& source() const;

    InputStream* source_ = nullptr;
};
