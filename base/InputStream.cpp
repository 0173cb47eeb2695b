/*
 * Gives sources their default behaviour: not skippable, not seekable, size unknown. Filters
 * forward to a source that is checked for null on each call.
 */
#include "base/InputStream.h"

#include "base/Exception.h"

ProgressListener::~ProgressListener() = default;

InputStream::~InputStream() = default;

bool InputStream::isSkippable() {
    return false;
}

void InputStream::skip(uint64_t count) {
    uint8_t scratch[1024];
    while (count != 0) {
        // Skipping 2500 bytes asks for 1024, 1024 and 452 if each read is full; short reads just
        // add rounds. The count is compared before it is narrowed to size_t, so a large one is not
        // cut.
        size_t n = read(scratch, count < sizeof scratch ? size_t(count) : sizeof scratch);
        if (n == 0) {
            throwException(IOException(u"Stream cannot be skipped."));
        }
        count -= n;
    }
}

bool InputStream::isSeekable() {
    return false;
}

int64_t InputStream::seek(int64_t, int) {
    throwException(IOException(u"Seek not support for stream."));
}

uint64_t InputStream::getSize() {
    return 0;
}

// Short reads are continued where they stopped. Size 0 never touches the source, and on a throw
// the bytes already read stay in the buffer.
void readFully(InputStream& in, void* buffer, size_t size) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (size != 0) {
        size_t n = in.read(out, size);
        if (n == 0) {
            throwException(EndOfStreamException());
        }
        out += n;
        size -= n;
    }
}

// Every forwarding method goes through here, so a filter without a source throws instead of
// dereferencing null.
InputStream& FilterInputStream::source() const {
    if (source_ == nullptr) {
        throwException(NullPointerException());
    }
    return *source_;
}

void FilterInputStream::close() {
    source().close();
}

bool FilterInputStream::isOpen() {
    return source().isOpen();
}

size_t FilterInputStream::read(void* buffer, size_t size) {
    return source().read(buffer, size);
}

bool FilterInputStream::isSeekable() {
    return source().isSeekable();
}

int64_t FilterInputStream::seek(int64_t offset, int origin) {
    return source().seek(offset, origin);
}

uint64_t FilterInputStream::getSize() {
    return source().getSize();
}
