#include "platform/os/Firewall.h"

namespace platform {

namespace {

struct Source {
    std::mutex lock;
    FirewallProfileSource source;
};

Source& source() {
    static Source* instance = new Source();
    return *instance;
}

}  // namespace

std::shared_ptr<FirewallProfile> openFirewallProfile() {
    FirewallProfileSource current;
    {
        std::lock_guard<std::mutex> guard(source().lock);
        current = source().source;
    }
    return current ? current() : nullptr;
}

void setFirewallProfileSource(FirewallProfileSource newSource) {
    std::lock_guard<std::mutex> guard(source().lock);
    source().source = std::move(newSource);
}

}  // namespace platform
