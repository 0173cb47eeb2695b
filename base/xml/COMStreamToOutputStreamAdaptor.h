#pragma once
// Presents an OutputStream to the XML parser as the byte sink it writes
// serialised documents and transformation results into. The adaptor neither
// owns nor closes the stream and counts no references; it lives on its
// creator's stack for one call into the parser. No exception passes through it:
// a failing stream (or none) answers E_FAIL.

#include <cstdint>

#include "platform/os/ComApartment.h"

class OutputStream;

class COMStreamToOutputStreamAdaptor {
public:
    COMStreamToOutputStreamAdaptor() = default;
    explicit COMStreamToOutputStreamAdaptor(OutputStream* stream) : stream_(stream) {}
    ~COMStreamToOutputStreamAdaptor() { stream_ = nullptr; }

    void setStream(OutputStream* stream) { stream_ = stream; }
    OutputStream* getStream() const { return stream_; }

    // The adaptor itself for the unknown, sequential-stream and stream
    // interfaces (S_OK); null and E_NOINTERFACE for any other, E_POINTER
    // without a place for the answer.
    int32_t queryInterface(const platform::InterfaceId& interfaceId, void** object);
    // The adaptor counts no references: both answer 1.
    uint32_t addRef() { return 1; }
    uint32_t release() { return 1; }

    // E_NOTIMPL: the adaptor only writes.
    int32_t read(void* data, uint32_t size, uint32_t* read);
    // The stream's write; the count it accepted is stored when `written` is given.
    int32_t write(const void* data, uint32_t size, uint32_t* written);
    // Origins 0, 1, 2 (begin, current, end) go to the stream's seek; others E_FAIL.
    int32_t seek(int64_t offset, uint32_t origin, uint64_t* newPosition);
    // S_OK without effect.
    int32_t setSize(uint64_t size);
    int32_t commit(uint32_t flags);
    // E_FAIL: a stream of this kind cannot be copied from, reverted, locked,
    // described or cloned. The out arguments are left as they are.
    int32_t copyTo(COMStreamToOutputStreamAdaptor* target, uint64_t size, uint64_t* read, uint64_t* written);
    int32_t revert();
    int32_t lockRegion(uint64_t offset, uint64_t size, uint32_t lockType);
    int32_t unlockRegion(uint64_t offset, uint64_t size, uint32_t lockType);
    // `statistics` would be a stream description record.
    int32_t stat(void* statistics, uint32_t flags);
    int32_t clone(COMStreamToOutputStreamAdaptor** clone);

    // libxml2 output callback over an adaptor: writes everything or answers -1.
    static int writeCallback(void* adaptor, const char* data, int size);

private:
    OutputStream* stream_ = nullptr;
};
