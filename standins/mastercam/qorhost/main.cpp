// The CAM host stand-in's program: "qorhost run PART ..." (see CommandLine.h).

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "standins/mastercam/ChookControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/InstallationLayout.h"
#include "standins/mastercam/qorhost/CommandLine.h"
#include "standins/mastercam/qorhost/HostJob.h"

// Loads the named C-hook from the host's C-hook folder and runs its main
// menu, as the host does for other programs that ask it to open an add-in.
extern "C" __attribute__((visibility("default"))) void execute_dll(const char* name) {
    if (name != nullptr) {
        mastercam::control::callChook(std::u16string(name, name + std::char_traits<char>::length(name)),
                                      "m_main");
    }
}

namespace {

// The host's C-hook folder: "Chooks" in the folder of this program (the host's
// installation folder), where the installer puts the add-in; else the program's
// folder itself, where the build puts the add-in module beside it.
std::string addinFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::string();
    }
    const std::filesystem::path installed =
        self.parent_path() / toUTF8(mastercam::installation::kAddInFolder);
    return std::filesystem::is_regular_file(installed / qorhost::kAddinModuleFile, error)
               ? installed.string()
               : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    qorhost::CommandLine line;
    std::string error;
    if (!qorhost::parseCommandLine(arguments, line, error)) {
        std::cerr << "qorhost: " << error << "\n" << qorhost::usageText();
        return qorhost::kBadArguments;
    }
    if (line.help) {
        std::cout << qorhost::helpText();
        return 0;
    }
    if (line.version) {
        std::cout << "qorhost " << QOR_HOST_VERSION << " (the CAM host stand-in's 2024 release)\n";
        return 0;
    }
    mastercam::control::HostScope host;
    qorhost::HostJob job(line, addinFolder(), std::cout, std::cerr);
    return line.command == qorhost::CommandLine::Command::kExport ? job.exportParameters() : job.run();
}
