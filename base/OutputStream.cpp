/*
 * The base class is a stream that can do nothing: closing, seeking and writing throw, the queries
 * answer false and flush is empty, so a derived stream overrides what it supports. The filter
 * forwards each call through target(), which checks for null every time.
 */
#include "base/OutputStream.h"

#include "base/Exception.h"

OutputStream::~OutputStream() = default;

void OutputStream::close() {
    throwException(IOException(u"Stream cannot be closed."));
}

bool OutputStream::isOpen() {
    return false;
}

bool OutputStream::isSeekable() {
    return false;
}

int64_t OutputStream::seek(int64_t, int) {
    throwException(IOException(u"Seek not supported by stream."));
}

void OutputStream::flush() {}

size_t OutputStream::write(const void*, size_t) {
    throwException(IOException(u"Write to stream is not supported."));
}

OutputStream& FilterOutputStream::target() const {
    if (target_ == nullptr) {
        throwException(NullPointerException());
    }
    return *target_;
}

void FilterOutputStream::close() {
    // An explicit close travels down the chain to the target, whereas destroying the filter leaves
    // the target alone.
    target().close();
}

bool FilterOutputStream::isOpen() {
    return target().isOpen();
}

bool FilterOutputStream::isSeekable() {
    return target().isSeekable();
}

int64_t FilterOutputStream::seek(int64_t offset, int origin) {
    return target().seek(offset, origin);
}

void FilterOutputStream::flush() {
    target().flush();
}

size_t FilterOutputStream::write(const void* data, size_t size) {
    return target().write(data, size);
}
