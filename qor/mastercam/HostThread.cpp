#include "qor/mastercam/HostThread.h"

#include "base/Diagnostics.h"
#include "base/Exception.h"
#include "qor/mastercam/MasterCam.h"

namespace mastercam {

bool onHostThread(std::atomic<bool>& reported, const char16_t* text, const SourceLocation& location) {
    if (MasterCam::isMainThread()) {
        return true;
    }
    if (!reported.exchange(true)) {
        assertionFailed(text, location);
    }
    return false;
}

}  // namespace mastercam
