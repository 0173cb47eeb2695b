#include "repair/CommandLine.h"

#include "base/CodePage.h"

namespace {

constexpr const char* kVersionOptions[kHostReleaseCount] = {"/2019", "/2020", "/2021",
                                                            "/2022", "/2023", "/2024"};

}  // namespace

std::optional<RepairOptions> parseCommandLine(const std::vector<std::string>& arguments) {
    RepairOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "/install") {
            options.versionSelected.fill(true);
        } else if (argument == "/verbose") {
            options.verbose = true;
        } else if (argument == "/configurefirewall") {
            if (arguments.size() - i < 3) {
                return std::nullopt;
            }
            options.configureFirewall = true;
            options.firewallProgram = arguments[++i];
            options.firewallName = arguments[++i];
        } else if (argument.size() <= 1 || argument[0] != '/' || argument.find('/', 1) != std::string::npos) {
            options.mastercamFolders.push_back(toWide(argument));
        } else {
            for (size_t release = 0; release < kHostReleaseCount; ++release) {
                if (argument == kVersionOptions[release]) {
                    options.versionSelected[release] = true;
                }
            }
        }
    }
    return options;
}
