#pragma once
// The byte sinks. Failures are thrown (IOException family, NullPointerException,
// MemoryException). A filter holds a plain pointer to its target and never
// closes or deletes it: whoever builds a chain owns every stage. Streams are
// used by one thread at a time.

#include <cstddef>
#include <cstdint>

// Seek origins shared by the input and output streams.
enum SeekOrigin : int { kSeekBegin = 0, kSeekCurrent = 1, kSeekEnd = 2 };

class OutputStream {
  public:
    OutputStream() = default;
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;
    virtual ~OutputStream();

    virtual void close();
    virtual bool isOpen();
    virtual bool isSeekable();
    // Answers the new position.
    virtual int64_t seek(int64_t offset, int origin);
    virtual void flush();
    // Answers the bytes accepted, which may be fewer than offered.
    virtual size_t write(const void* data, size_t size);
};

// Passes every operation on to its target; no target throws NullPointerException.
class FilterOutputStream : public OutputStream {
  public:
    FilterOutputStream() = default;
    explicit FilterOutputStream(OutputStream* target) : target_(target) {}

    void setTarget(OutputStream* target) {
        if (target != target_) {
            target_ = target;
        }
    }
    OutputStream* getTarget() const { return target_; }

    void close() override;
    bool isOpen() override;
    bool isSeekable() override;
    int64_t seek(int64_t offset, int origin) override;
    void flush() override;
    size_t write(const void* data, size_t size) override;

  protected:
    // The target, or NullPointerException when there is none.
    OutputStream& target() const;

    OutputStream* target_ = nullptr;
};
