/*
 * Checks the calling thread; off the host's thread it reports through the caller's flag, so
 * callers can bail out.
 */
#include "qor/mastercam/HostThread.h"

#include "base/ReportOnce.h"
#include "qor/mastercam/MasterCam.h"

namespace mastercam {

bool onHostThread(std::atomic<bool>& reported, const char16_t* text, const SourceLocation& location) {
    if (MasterCam::isMainThread()) {
        return true;
    }
    reportOnce(reported, text, location);
    return false;
}

}  // namespace mastercam
