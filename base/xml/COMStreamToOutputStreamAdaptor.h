#pragma once
// Presents an OutputStream to the XML parser as the byte sink it writes
// serialised documents and transformation results into. The adaptor neither
// owns nor closes the stream and counts no references; it lives on its
// creator's stack for one call into the parser. No exception passes through it:
// a failing stream (or none) answers E_FAIL.

#include <cstdint>

class OutputStream;

class COMStreamToOutputStreamAdaptor {
public:
    COMStreamToOutputStreamAdaptor() = default;
    explicit COMStreamToOutputStreamAdaptor(OutputStream* stream) : stream_(stream) {}
    ~COMStreamToOutputStreamAdaptor() { stream_ = nullptr; }

    void setStream(OutputStream* stream) { stream_ = stream; }
    OutputStream* getStream() const { return stream_; }

    // E_NOTIMPL: the adaptor only writes.
    int32_t read(void* data, uint32_t size, uint32_t* read);
    // The stream's write; the count it accepted is stored when `written` is given.
    int32_t write(const void* data, uint32_t size, uint32_t* written);
    // Origins 0, 1, 2 (begin, current, end) go to the stream's seek; others E_FAIL.
    int32_t seek(int64_t offset, uint32_t origin, uint64_t* newPosition);
    // S_OK without effect.
    int32_t setSize(uint64_t size);
    int32_t commit(uint32_t flags);

    // libxml2 output callback over an adaptor: writes everything or answers -1.
    static int writeCallback(void* adaptor, const char* data, int size);

private:
    OutputStream* stream_ = nullptr;
};
