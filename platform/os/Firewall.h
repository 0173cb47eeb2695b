#pragma once
// The firewall list: whether the machine's firewall is on, its globally open
// ports and the programs it lets through. Linux firewalls keep no list of
// programs, so the list is a file of this system: "firewall.list" in the
// machine's settings folder (RegistryStore.h). Without that file there is no
// profile, as on a machine without a firewall service; tests and embedding
// programs may supply profiles of their own instead.
//
// The file is UTF-8 text, one record a line, fields separated by one TAB:
//   firewall     <enabled 0|1> <profile type>      (first line)
//   port         <port> <protocol> <enabled 0|1> <name>
//   application  <enabled 0|1> <program path> <name>
// Empty lines are skipped. A file that does not read so is damaged: it gives no
// profile and is never written over.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

struct FirewallApplication {
    std::u16string path;  // the program's file, compared exactly
    std::u16string name;
    bool enabled = true;
};

// The current profile; shared, and changed under its lock.
struct FirewallProfile {
    std::mutex lock;
    uint32_t type = kFirewallProfileStandard;
    bool enabled = false;
    std::vector<FirewallPort> openPorts;
    std::vector<FirewallApplication> authorizedApplications;
    // The list file the profile was read from; empty for a profile kept in memory.
    std::string file;
};

using FirewallProfileSource = std::function<std::shared_ptr<FirewallProfile>()>;
// The current profile, or null when the machine has none.
std::shared_ptr<FirewallProfile> openFirewallProfile();
// Null restores the default (the machine's list file).
void setFirewallProfileSource(FirewallProfileSource source);

// The machine's list file: "firewall.list" in the machine's settings folder.
std::string getFirewallListPath();
// The profile of a list file's text; false when the text is damaged.
bool parseFirewallList(std::string_view text, FirewallProfile& profile);
std::string formatFirewallList(const FirewallProfile& profile);
// Whether a text can stand in a field of the list (no TAB, CR or LF).
bool isFirewallListField(const std::u16string& text);
// Writes a profile back to the list file it was read from (a new file renamed
// over it); 0 for a profile kept in memory. The caller holds the profile's lock.
// 0 or the system error code.
uint32_t saveFirewallProfile(const FirewallProfile& profile);

}  // namespace platform
