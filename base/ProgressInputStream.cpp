/*
 * Counts the bytes that pass through read and hands the running total to a listener, which can
 * cancel by answering false. Reads, the end of the source and close report through checkProgress;
 * the destructor calls the listener directly and ignores its answer.
 */
#include "base/ProgressInputStream.h"

#include <algorithm>

#include "base/DateTime.h"
#include "base/Exception.h"

ProgressInputStream::ProgressInputStream(InputStream* source) : FilterInputStream(source) {
    total_ = this->source().getSize();
}

ProgressInputStream::~ProgressInputStream() {
    if (listener_ != nullptr) {
        done_ = std::max(done_, bytesRead_);
        try {
            listener_->progress(done_, std::max(done_, total_));
        } catch (...) {
            // A destructor cannot report.
        }
    }
}

size_t ProgressInputStream::read(void* buffer, size_t size) {
    size_t n;
    try {
        n = FilterInputStream::read(buffer, size);
    } catch (const EndOfStreamException&) {
        // The end is reported whatever the interval says; if the listener refuses here,
        // InterruptedIOException leaves instead of the end-of-stream exception.
        checkProgress();
        throw;
    }
    bytesRead_ += n;
    int64_t now = getQPCMicroseconds();
    if (now >= nextReport_) {
        checkProgress();
        // Not reached when the listener refuses, so the next read asks it again.
        nextReport_ = now + interval_;
    }
    return n;
}

void ProgressInputStream::close() {
    FilterInputStream::close();
    checkProgress();
}

void ProgressInputStream::checkProgress() {
    if (listener_ == nullptr) {
        return;
    }
    done_ = std::max(done_, bytesRead_);
    // A source that grows while it is read never shows more done than total.
    if (!listener_->progress(done_, std::max(done_, total_))) {
        throwException(InterruptedIOException());
    }
}
