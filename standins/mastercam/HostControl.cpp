/*
 * Passes the test controls on to the installed host, each free function holding that host's lock
 * for its whole call.
 */
#include "standins/mastercam/HostControl.h"

#include "standins/mastercam/Host.h"

namespace mastercam::control {

HostScope::HostScope() : previous_(Host::install(std::make_unique<Host>())) {}

// Install answers the scope's own host, which is destroyed here as nobody takes it.
HostScope::~HostScope() { Host::install(std::move(previous_)); }

void savePartFile(const std::string& path) {
    HostLock host;
    host->savePartFile(path);
}

void loadPartFile(const std::string& path) {
    HostLock host;
    host->loadPartFile(path);
}

void setTime(std::optional<int32_t> seconds) {
    HostLock host;
    host->setFixedTime(seconds);
}

void injectFault(const std::string& call, int nth) {
    HostLock host;
    host->injectFault(call, nth);
}

std::vector<std::string> calls() {
    HostLock host;
    return host->calls();
}

void clearCalls() {
    HostLock host;
    host->clearCalls();
}

}  // namespace mastercam::control
