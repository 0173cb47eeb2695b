// The installer's command line: any arguments (the input split at NUL bytes)
// give options or the early end of a "/configurefirewall" without its two
// arguments. The options read are a fixpoint: written back as a command line
// (releases, "/verbose", the folders, the firewall request last) they read as
// the same options.

#include <optional>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "fuzz/FuzzSupport.h"
#include "repair/CommandLine.h"

namespace {

// Cuts at each NUL and keeps empty pieces: "a\0\0b" gives "a", "" and "b", and a NUL at the very
// end adds an empty last argument.
std::vector<std::string> arguments(std::string_view bytes) {
    std::vector<std::string> list;
    // Without this, empty input would give one empty argument instead of none, and the empty
    // command line would not be tried.
    if (bytes.empty()) {
        return list;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = bytes.find('\0', start);
        // For the last piece end is npos; the length is then larger than what is left, and substr
        // cuts it down to the rest.
        list.emplace_back(bytes.substr(start, end - start));
        if (end == std::string_view::npos) {
            return list;
        }
        start = end + 1;
    }
}

std::vector<std::string> writtenBack(const RepairOptions& options) {
    // Indexed like versionSelected, so the order matters: entry 0 is written as "/2019". If
    // kHostReleaseCount grows, the table must grow with it, as unfilled entries are null and
    // cannot make a string.
    static const char* const kReleases[kHostReleaseCount] = {"/2019", "/2020", "/2021",
                                                             "/2022", "/2023", "/2024"};
    std::vector<std::string> line;
    for (size_t release = 0; release < kHostReleaseCount; ++release) {
        if (options.versionSelected[release]) {
            line.emplace_back(kReleases[release]);
        }
    }
    if (options.verbose) {
        line.emplace_back("/verbose");
    }
    for (const std::u16string& folder : options.mastercamFolders) {
        line.push_back(toNarrow(folder));
    }
    if (options.configureFirewall) {
        // The program must come directly after the switch and the name after the program, as they
        // are told apart by position alone.
        line.insert(line.end(), {"/configurefirewall", options.firewallProgram, options.firewallName});
    }
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> given = arguments(fuzz::text(data, size));
    const std::optional<RepairOptions> options = parseCommandLine(given);
    // A refusal is accepted as soon as the switch stands anywhere among the arguments; whether its
    // two values were really absent is not checked here.
    if (!options) {
        bool asked = false;
        for (const std::string& argument : given) {
            asked = asked || argument == "/configurefirewall";
        }
        fuzz::check(asked, "a command line without \"/configurefirewall\" was refused");
        return 0;
    }
    const std::optional<RepairOptions> again = parseCommandLine(writtenBack(*options));
    fuzz::check(again.has_value(), "options written back are refused");
    fuzz::check(again->versionSelected == options->versionSelected && again->verbose == options->verbose &&
                    again->configureFirewall == options->configureFirewall &&
                    again->firewallProgram == options->firewallProgram &&
                    again->firewallName == options->firewallName,
                "options written back read otherwise");
    fuzz::check(again->mastercamFolders.size() == options->mastercamFolders.size(),
                "folders written back are not all folders");
    // The sizes were compared first because this loop indexes both lists by the length of one.
    for (size_t i = 0; i < again->mastercamFolders.size(); ++i) {
        // Compared in narrow form, since that is the form in which writtenBack put the folder on
        // the command line.
        fuzz::check(toNarrow(again->mastercamFolders[i]) == toNarrow(options->mastercamFolders[i]),
                    "a folder written back reads as another");
    }
    return 0;
}
