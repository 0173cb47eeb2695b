// "qor-setup FOLDER": records FOLDER as the add-in's installation folder in the
// machine registry, the value the installer and the add-in read it from. The
// files themselves are put there by scripts/install-addin.

#include <iostream>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "base/system/SystemErrorText.h"
#include "repair/ProductKey.h"

namespace {

// Checks one argument, opens the product key for writing and stores the folder there, returning
// the outcome as the exit status. Control runs straight down main: help and version end the
// program first, then the argument and the folder are checked, and only then is the registry
// opened, so a refused argument leaves it untouched. The usage text goes to standard output for
// --help and to standard error for a wrong count or an unknown option.
constexpr const char* kUsage =
    "usage: qor-setup FOLDER\n"
    "       qor-setup --help | --version\n"
    "\n"
    "Records FOLDER, an absolute path to an existing folder holding the add-in's\n"
    "files (qorhook.so, its libraries, the kernel's and the stylesheets), as the\n"
    "add-in's installation folder: the value \"installation folder\" of its product\n"
    "key in the machine registry ($QOR_MACHINE_HOME/machine.registry, else\n"
    "/var/lib/qor/machine.registry), where repair and the add-in look for it.\n"
    "\n"
    "Exit status: 0 recorded, 1 not recorded, 2 bad arguments.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // The whole line is scanned before the count is checked, so "/some/folder --help" prints the
    // usage and returns 0 instead of failing for two arguments.
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--version") {
            std::cout << "qor-setup " << QOR_VERSION_TEXT << "\n";
            return 0;
        }
    }
    if (arguments.size() != 1 || arguments[0].starts_with("-")) {
        std::cerr << "qor-setup: "
                  << (arguments.size() != 1 ? "give one folder" : "unknown option '" + arguments[0] + "'")
                  << "\n"
                  << kUsage;
        return 2;
    }
    const std::u16string folder = fromUTF8(arguments[0]);
    // A relative path such as "build/addin" is refused even when that folder exists; an empty
    // argument gets this far and fails on the slash.
    if (!arguments[0].starts_with("/") || !isFolder(folder)) {
        std::cerr << "qor-setup: " << arguments[0] << " is no absolute path of an existing folder\n";
        return 2;
    }
    RegistryKey key = RegistryKey::open(RegistryKey::kLocalMachine, kProductKey, RegistryKey::kReadWrite,
                                        RegistryKey::k64BitView);
    // For a key that did not open, the error code is fetched before any other call can replace it.
    const uint32_t error = key.isNull() ? getLastError() : key.setText(u"installation folder", folder);
    // The null test is repeated so that a failed open counts as a failure even if its error code
    // is 0.
    if (key.isNull() || error != 0) {
        std::cerr << "qor-setup: cannot write the product key into the machine registry: "
                  << toUTF8(describeSystemError(error)) << "\n";
        return 1;
    }
    std::cout << "qor-setup: the add-in's installation folder is " << arguments[0] << "\n";
    return 0;
}
