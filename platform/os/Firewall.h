#pragma once
// The firewall list: whether the machine's firewall is on, its globally open
// ports and the programs it lets through. This system keeps no such list of its
// own, so by default there is no profile; tests and embedding programs supply one.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

inline constexpr uint32_t kFirewallProfileDomain = 0;
inline constexpr uint32_t kFirewallProfileStandard = 1;
inline constexpr uint32_t kFirewallProtocolTcp = 6;
inline constexpr uint32_t kFirewallProtocolUdp = 17;

struct FirewallPort {
    uint16_t port = 0;
    uint32_t protocol = kFirewallProtocolTcp;
    std::u16string name;
    bool enabled = true;
};

// The current profile; shared, and changed under its lock.
struct FirewallProfile {
    std::mutex lock;
    uint32_t type = kFirewallProfileStandard;
    bool enabled = false;
    std::vector<FirewallPort> openPorts;
    std::vector<std::u16string> authorizedApplications;
};

using FirewallProfileSource = std::function<std::shared_ptr<FirewallProfile>()>;
// The current profile, or null when the machine has none.
std::shared_ptr<FirewallProfile> openFirewallProfile();
// Null restores the default (no profile).
void setFirewallProfileSource(FirewallProfileSource source);

}  // namespace platform
