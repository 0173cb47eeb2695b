// The firewall list: any text reads as a profile or is refused as damaged; a
// profile that read is written as a list that reads back as the same profile,
// and writing it again gives the same text.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/os/Firewall.h"

namespace {

bool sameProfile(const platform::FirewallProfile& a, const platform::FirewallProfile& b) {
    if (a.enabled != b.enabled || a.type != b.type || a.openPorts.size() != b.openPorts.size() ||
        a.authorizedApplications.size() != b.authorizedApplications.size()) {
        return false;
    }
    for (size_t i = 0; i < a.openPorts.size(); ++i) {
        const platform::FirewallPort& p = a.openPorts[i];
        const platform::FirewallPort& q = b.openPorts[i];
        if (p.port != q.port || p.protocol != q.protocol || p.enabled != q.enabled || p.name != q.name) {
            return false;
        }
    }
    for (size_t i = 0; i < a.authorizedApplications.size(); ++i) {
        const platform::FirewallApplication& p = a.authorizedApplications[i];
        const platform::FirewallApplication& q = b.authorizedApplications[i];
        if (p.enabled != q.enabled || p.path != q.path || p.name != q.name) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::FirewallProfile profile;
    if (!platform::parseFirewallList(fuzz::text(data, size), profile)) {
        return 0;
    }
    const std::string written = platform::formatFirewallList(profile);
    platform::FirewallProfile again;
    fuzz::check(platform::parseFirewallList(written, again), "a written list is refused");
    fuzz::check(sameProfile(profile, again), "a written list reads as another profile");
    fuzz::check(platform::formatFirewallList(again) == written, "writing the list again gives another text");
    return 0;
}
