/*
 * Turns the arguments into RepairOptions in one pass from left to right, and holds the usage text.
 * Options add up, so several releases and folders can be given together. The parse fails only when
 * /configurefirewall lacks its two values and no help is asked for.
 */
#include "repair/CommandLine.h"

#include <algorithm>

#include "base/CodePage.h"

namespace {

// The position in this table is the index into versionSelected, so the order must match that of
// the releases.
constexpr const char* kVersionOptions[kHostReleaseCount] = {"/2019", "/2020", "/2021",
                                                            "/2022", "/2023", "/2024"};

bool asksForHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h" || argument == "/?";
}

}  // namespace

std::optional<RepairOptions> parseCommandLine(const std::vector<std::string>& arguments) {
    RepairOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (asksForHelp(argument)) {
            options.help = true;
        } else if (argument == "/install") {
            options.versionSelected.fill(true);
        } else if (argument == "/verbose") {
            options.verbose = true;
        } else if (argument == "/configurefirewall") {
            // The option and its two values need three places: with "/configurefirewall" and
            // "PROGRAM" alone, 2 - 0 is less than 3.
            if (arguments.size() - i < 3) {
                // A request for help, before or after the option, wins over the missing values.
                if (options.help || std::any_of(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                                                arguments.end(), asksForHelp)) {
                    options.help = true;
                    return options;
                }
                return std::nullopt;
            }
            options.configureFirewall = true;
            // Both values are taken unread, so even "--help" here is a program or a name and not
            // an option.
            options.firewallProgram = arguments[++i];
            // A second '/' tells a folder from an option: "/opt/host/" is a folder, "/opt" is not.
            // Arguments without a leading '/' and those of at most one character count as folders
            // too.
            options.firewallName = arguments[++i];
        } else if (argument.size() <= 1 || argument[0] != '/' || argument.find('/', 1) != std::string::npos) {
            options.mastercamFolders.push_back(toWide(argument));
        } else {
            // An option that matches no release, such as "/2018", changes nothing and raises no
            // error.
            for (size_t release = 0; release < kHostReleaseCount; ++release) {
                if (argument == kVersionOptions[release]) {
                    options.versionSelected[release] = true;
                }
            }
        }
    }
    return options;
}

// The releases are written out here, so a change to kVersionOptions has to be made in this text as
// well.
const char* repairUsageText() {
    return "usage: repair [/install | /2019 ... /2024] [/verbose] [FOLDER]...\n"
           "       repair /configurefirewall PROGRAM NAME\n"
           "       repair --help\n"
           "\n"
           "Places the add-in into host installations: copies its library from the add-in's\n"
           "installation folder (the value \"installation folder\" of the product key in the\n"
           "machine registry) into each host's Chooks folder, with its resource library, its\n"
           "function table and its toolbars. Locale files in ./locales refresh those of the\n"
           "installation folder.\n"
           "\n"
           "  /install           install into every release, 2019 to 2024\n"
           "  /2019 ... /2024    install into that release\n"
           "  /verbose           print what is found, installed and skipped\n"
           "  FOLDER             a host installation folder (an absolute one needs a second\n"
           "                     '/': \"/opt/host/\"); without one, the hosts the registry names\n"
           "  /configurefirewall PROGRAM NAME\n"
           "                     authorise PROGRAM under NAME in the firewall list, nothing else\n"
           "\n"
           "Exit status: 0 success, 1 failure (no installation folder, no host, a selected\n"
           "host not installed into).\n";
}
