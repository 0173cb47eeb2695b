#pragma once
// The installer's command line. Arguments are compared whole, byte for byte and
// with case: "/install" selects every host release, "/2019" to "/2024" one of
// them, "/verbose" asks for progress lines, "/configurefirewall" takes the next
// two arguments as a program path and a name (whatever they look like). An
// argument that does not begin with '/', or is at most one character long,
// names a host installation folder; so does one that begins with '/' and holds
// a further '/' ("/opt/host/", an absolute path here, never an option). Any
// other "/..." is ignored. "--help", "-h" and "/?" ask for the usage alone,
// wherever they stand (but as the two arguments of "/configurefirewall").

#include <array>
#include <optional>
#include <string>
#include <vector>

inline constexpr size_t kHostReleaseCount = 6;  // 2019 to 2024

struct RepairOptions {
    std::array<bool, kHostReleaseCount> versionSelected{};  // index 0 is 2019
    bool verbose = false;
    bool help = false;
    bool configureFirewall = false;
    std::string firewallProgram;
    std::string firewallName;
    // Installation folders given, in command-line order.
    std::vector<std::u16string> mastercamFolders;
};

// Nothing when a "/configurefirewall" lacks its two arguments and no help is
// asked for: the program then ends at once, whatever came before. Options may repeat; a later
// "/configurefirewall" replaces the program and name of an earlier one.
std::optional<RepairOptions> parseCommandLine(const std::vector<std::string>& arguments);

// What "--help" prints.
const char* repairUsageText();
