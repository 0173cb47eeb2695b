#include "base/xml/ComInitializer.h"

#include "base/ComThreadStartup.h"
#include "base/xml/XMLParserSupport.h"
#include "platform/os/ComApartment.h"

ComInitializer::ComInitializer() {
    // The parser is set up for this thread before anything parses under the scope.
    xmlsupport::initialize();
    initialized_ = startComOnThread(false, balanced_);
}

ComInitializer::~ComInitializer() {
    if (balanced_) {
        platform::comUninitialize();
    }
}
