#pragma once
// A filter that reports the bytes read against the source's size to a
// ProgressListener: at the first read, then at most once per interval, when
// the source ends, when closed and when destroyed. A listener that answers
// false makes the read (or close) throw InterruptedIOException.

#include <cstddef>
#include <cstdint>

#include "base/InputStream.h"

class ProgressInputStream : public FilterInputStream {
public:
    // A null source throws NullPointerException.
    explicit ProgressInputStream(InputStream* source);
    // Reports once more (its answer ignored); the source is left alone.
    ~ProgressInputStream() override;

    void setListener(ProgressListener* listener) { listener_ = listener; }
    ProgressListener* getListener() const { return listener_; }

    size_t read(void* buffer, size_t size) override;
    // The source's close, then a report.
    void close() override;

    virtual void checkProgress();

private:
    ProgressListener* listener_ = nullptr;
    uint64_t done_ = 0;
    uint64_t total_ = 0;
    uint64_t bytesRead_ = 0;
    int64_t interval_ = 1000000;
    int64_t nextReport_ = 0;
};
