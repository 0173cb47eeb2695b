#include "base/xml/ComInitializer.h"

#include "base/xml/XMLParserSupport.h"
#include "platform/os/ComApartment.h"

bool loadComLibrary() {
    // The parser needs no library loaded at run time; setting it up once is all.
    xmlsupport::initialize();
    return true;
}

ComInitializer::ComInitializer() {
    if (!loadComLibrary()) {
        return;
    }
    const platform::HRESULT result =
        platform::comInitialize(platform::COINIT_APARTMENTTHREADED | platform::COINIT_SPEED_OVER_MEMORY);
    initialized_ =
        result == platform::S_OK || result == platform::S_FALSE || result == platform::RPC_E_CHANGED_MODE;
    balanced_ = result == platform::S_OK || result == platform::S_FALSE;
}

ComInitializer::~ComInitializer() {
    if (balanced_) {
        platform::comUninitialize();
    }
}
