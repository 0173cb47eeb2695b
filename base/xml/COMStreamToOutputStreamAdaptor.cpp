/*
 * Forwards writes and seeks to an OutputStream through COM-style methods and turns exceptions into
 * result codes, so none unwinds through the C code of libxml2. writeCallback is the way in for
 * libxml2: it casts the context back to the adaptor and repeats write until the whole block is
 * through. The remaining stream operations never touch the stream: setSize and commit report
 * success, the others an error code.
 */
#include "base/xml/COMStreamToOutputStreamAdaptor.h"

#include "base/OutputStream.h"
#include "base/Reference.h"
#include "platform/os/ComApartment.h"

int32_t COMStreamToOutputStreamAdaptor::queryInterface(const platform::InterfaceId& interfaceId,
                                                       void** object) {
    if (object == nullptr) {
        return platform::E_POINTER;
    }
    if (interfaceId == platform::kIidUnknown || interfaceId == platform::kIidSequentialStream ||
        interfaceId == platform::kIidStream) {
        *object = this;
        return platform::S_OK;
    }
    *object = nullptr;
    return platform::E_NOINTERFACE;
}

int32_t COMStreamToOutputStreamAdaptor::read(void*, uint32_t, uint32_t*) { return platform::E_NOTIMPL; }

int32_t COMStreamToOutputStreamAdaptor::write(const void* data, uint32_t size, uint32_t* written) {
    try {
        // With no stream set, this exception is caught a few lines below, so the caller gets
        // E_FAIL as after a failing write, and `written` keeps its old value.
        if (stream_ == nullptr) {
            throwNullPointerException();
        }
        const size_t accepted = stream_->write(data, size);
        if (written != nullptr) {
            *written = static_cast<uint32_t>(accepted);
        }
        return platform::S_OK;
    } catch (...) {
        return platform::E_FAIL;
    }
}

int32_t COMStreamToOutputStreamAdaptor::seek(int64_t offset, uint32_t origin, uint64_t* newPosition) {
    // The origin is unsigned, so this one comparison keeps the cast to int below within 0 to 2.
    if (origin > 2) {
        return platform::E_FAIL;
    }
    try {
        if (stream_ == nullptr) {
            throwNullPointerException();
        }
        const int64_t position = stream_->seek(offset, static_cast<int>(origin));
        if (newPosition != nullptr) {
            *newPosition = static_cast<uint64_t>(position);
        }
        return platform::S_OK;
    } catch (...) {
        return platform::E_FAIL;
    }
}

int32_t COMStreamToOutputStreamAdaptor::setSize(uint64_t) { return platform::S_OK; }

int32_t COMStreamToOutputStreamAdaptor::commit(uint32_t) { return platform::S_OK; }

int32_t COMStreamToOutputStreamAdaptor::copyTo(COMStreamToOutputStreamAdaptor*, uint64_t, uint64_t*,
                                               uint64_t*) {
    return platform::E_FAIL;
}

int32_t COMStreamToOutputStreamAdaptor::revert() { return platform::E_FAIL; }

int32_t COMStreamToOutputStreamAdaptor::lockRegion(uint64_t, uint64_t, uint32_t) { return platform::E_FAIL; }

int32_t COMStreamToOutputStreamAdaptor::unlockRegion(uint64_t, uint64_t, uint32_t) {
    return platform::E_FAIL;
}

int32_t COMStreamToOutputStreamAdaptor::stat(void*, uint32_t) { return platform::E_FAIL; }

int32_t COMStreamToOutputStreamAdaptor::clone(COMStreamToOutputStreamAdaptor**) { return platform::E_FAIL; }

int COMStreamToOutputStreamAdaptor::writeCallback(void* adaptor, const char* data, int size) {
    auto* self = static_cast<COMStreamToOutputStreamAdaptor*>(adaptor);
    int done = 0;
    while (done < size) {
        uint32_t written = 0;
        // A stream may take only part of a block: if it accepts 6 of 10 bytes, done becomes 6 and
        // the next round offers the other 4. A success that accepts nothing also answers -1,
        // because done would not advance and the loop would not end.
        if (platform::failed(self->write(data + done, static_cast<uint32_t>(size - done), &written)) ||
            written == 0) {
            return -1;
        }
        done += static_cast<int>(written);
    }
    return size;
}
