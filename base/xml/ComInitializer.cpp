#include "base/xml/ComInitializer.h"

#include "base/xml/XMLParserSupport.h"
#include "platform/os/ComApartment.h"

bool loadComLibrary() {
    // The parser needs no library loaded at run time; setting it up once is all.
    xmlsupport::initialize();
    return true;
}

bool startComOnThread(bool multithreaded, bool& owesUninitialize) {
    owesUninitialize = false;
    if (!loadComLibrary()) {
        return false;
    }
    const platform::HRESULT result = platform::comInitialize(
        (multithreaded ? platform::COINIT_MULTITHREADED : platform::COINIT_APARTMENTTHREADED) |
        platform::COINIT_SPEED_OVER_MEMORY);
    owesUninitialize = result == platform::S_OK || result == platform::S_FALSE;
    return owesUninitialize || result == platform::RPC_E_CHANGED_MODE;
}

ComInitializer::ComInitializer() { initialized_ = startComOnThread(false, balanced_); }

ComInitializer::~ComInitializer() {
    if (balanced_) {
        platform::comUninitialize();
    }
}
