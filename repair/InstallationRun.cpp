/*
 * Carries one installation run from the registry to the hosts. runInstallation reads the add-in's
 * own folder from the product key, picks the resource library, refreshes the locale files, gathers
 * the host folders and hands those of a selected release to installIntoMastercam. The two registry
 * searches fill one list through addMastercamFolder, which keeps a folder from entering twice. A
 * host that fails does not stop the ones after it, but makes the whole run answer false.
 */
#include "repair/InstallationRun.h"

#include <algorithm>

#include "base/CodePage.h"
#include "base/TextConversion.h"
#include "base/system/Files.h"
#include "base/system/FolderListing.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "repair/CommandLine.h"
#include "repair/FileMajorVersion.h"
#include "repair/InstallationFolder.h"
#include "repair/MastercamInstallation.h"
#include "repair/ProductKey.h"
#include "repair/RepairConsole.h"
#include "standins/mastercam/InstallationLayout.h"

namespace {

using namespace mastercam::installation;

// versionSelected is indexed by the major version less kFirstMajorVersion. Were the array shorter
// than the accepted range, a host that passes the range check could index past its end.
static_assert(kHostReleaseCount == kLastMajorVersion - kFirstMajorVersion + 1);

// What the debugger is told at the start of every run.
constexpr const char* kDebuggerLines = "VARNO Integration\nLumaro for Mastercam\nhttp://www.varno.example\n";

// A value that cannot be read becomes an empty text, so callers handle a missing and an empty
// value alike.
std::u16string textValue(const RegistryKey& key, const std::u16string& name) {
    return key.getText(name).valueOr(std::u16string());
}

void findInVendorKeys(std::vector<std::u16string>& folders) {
    for (const char16_t* vendorKey : kVendorKeys) {
        for (RegistryKey::Root root : {RegistryKey::kCurrentUser, RegistryKey::kLocalMachine}) {
            const RegistryKey vendor =
                RegistryKey::open(root, vendorKey, RegistryKey::kRead, RegistryKey::kDefaultView);
            // A vendor key may be absent from one hive and present in the other, so the search
            // goes on.
            if (vendor.isNull()) {
                continue;
            }
            for (const std::u16string& name : vendor.getSubKeyNames()) {
                for (uint16_t major = kFirstMajorVersion; major <= kLastMajorVersion; ++major) {
                    // The name must equal the prefix and year exactly. Years and major versions
                    // advance together: kFirstMajorVersion + 2 stands for kFirstReleaseYear + 2.
                    if (name ==
                        kReleaseKeyPrefix + toText(kFirstReleaseYear + (major - kFirstMajorVersion))) {
                        const RegistryKey release =
                            vendor.openSubKey(name, RegistryKey::kRead, RegistryKey::kDefaultView);
                        addMastercamFolder(folders, textValue(release, kDirectoryValue));
                    }
                }
            }
        }
    }
}

// The publisher must equal one of the listed names in full; an entry without a readable publisher
// is no match.
bool isHostPublisher(const Validified<std::u16string>& publisher) {
    if (publisher.isValid()) {
        for (const char16_t* name : kPublishers) {
            if (publisher.getValue() == name) {
                return true;
            }
        }
    }
    return false;
}

// The same view is used for the uninstall key and for its entries, so both are read from the same
// side of the registry. The caller runs this once for each view.
void findInUninstallEntries(std::vector<std::u16string>& folders, RegistryKey::View view,
                            RepairConsole& console) {
    const std::string bits = view == RegistryKey::k32BitView ? " (32-bit): " : " (64-bit): ";
    const RegistryKey uninstall =
        RegistryKey::open(RegistryKey::kLocalMachine, kUninstallKey, RegistryKey::kRead, view);
    if (uninstall.isNull()) {
        return;
    }
    for (const std::u16string& name : uninstall.getSubKeyNames()) {
        const RegistryKey entry = uninstall.openSubKey(name, RegistryKey::kRead, view);
        if (!isHostPublisher(entry.getText(kPublisherValue))) {
            continue;
        }
        console.print("Found CNC Software" + bits + toNarrow(name));
        const Validified<std::u16string> location = entry.getText(kInstallLocationValue);
        if (!location.isValid()) {
            continue;
        }
        const std::string shown = toNarrow(location.getValue());
        console.print("Found location" + bits + shown);
        // The publisher alone does not prove that an entry is the host, so the location counts
        // only when the host's program file lies in it.
        if (isFile(combinePath(location.getValue(), kProgramFile))) {
            console.print("Found Mastercam folder" + bits + shown);
            addMastercamFolder(folders, location.getValue());
        } else {
            console.print("Not Mastercam" + bits + shown);
        }
    }
}

}  // namespace

// The first spelling found of a folder is the one kept, so the order of the searches decides which
// path later steps use and print. The text comparison comes first and spares the file comparison
// when the paths are equal.
bool addMastercamFolder(std::vector<std::u16string>& folders, const std::u16string& folder) {
    if (!isFolder(folder)) {
        return false;
    }
    for (const std::u16string& known : folders) {
        if (known == folder || isSameFile(known, folder)) {
            return false;
        }
    }
    folders.push_back(folder);
    return true;
}

std::vector<std::u16string> findMastercamFolders(RepairConsole& console) {
    std::vector<std::u16string> folders;
    findInVendorKeys(folders);
    findInUninstallEntries(folders, RegistryKey::k32BitView, console);
    findInUninstallEntries(folders, RegistryKey::k64BitView, console);
    return folders;
}

void refreshLocaleFiles(const std::u16string& installationFolder) {
    // The source is relative to the current directory, not to the program's own location.
    const std::u16string source = combinePath(u".", u"locales");
    const std::u16string target = combinePath(installationFolder, u"locales");
    // When the tool is started in the installation folder, source and target are one folder, and
    // going on would replace each file with a copy of itself.
    if (isSameFile(source, target) || !isFolder(source) ||
        !InstallationFolder(installationFolder).contains(target)) {
        return;
    }
    for (const std::u16string& name : listFiles(combinePath(source, u"*.xml"))) {
        if (name.ends_with(u".xml")) {
            replaceFileWithCopy(combinePath(source, name), combinePath(target, name));
        }
    }
}

bool runInstallation(const RepairOptions& options, RepairConsole& console) {
    console.print("64-bit Windows detected.");
    console.writeDebugger(kDebuggerLines);

    const RegistryKey product = RegistryKey::open(RegistryKey::kLocalMachine, kProductKey,
                                                  RegistryKey::kReadWrite, RegistryKey::k64BitView);
    // Everything the run copies to the hosts comes from this folder, so it ends here without one,
    // before any file is touched.
    const std::u16string installationFolder = textValue(product, u"installation folder");
    if (installationFolder.empty()) {
        console.printErrorAlways("Error: Installation folder not found.");
        return false;
    }
    console.print("Installation: " + toNarrow(installationFolder));

    const std::u16string resourceLibrary = findResourceLibrary(installationFolder);
    refreshLocaleFiles(installationFolder);
    // Folders from the command line replace the registry search instead of adding to it. They do
    // not pass through addMastercamFolder; the version check in the loop below sorts out the
    // unsuitable ones.
    const std::vector<std::u16string> folders =
        options.mastercamFolders.empty() ? findMastercamFolders(console) : options.mastercamFolders;

    if (folders.empty()) {
        console.printErrorAlways("Error: No Mastercam installation found.");
        return false;
    }
    const bool anySelected = std::find(options.versionSelected.begin(), options.versionSelected.end(),
                                       true) != options.versionSelected.end();
    if (!anySelected) {
        // Success all the same: the locale files were refreshed and the hosts found.
        console.printAlways(
            "No Mastercam release selected: nothing installed (give /install for every "
            "release, or one of /2019 to /2024).");
    }
    // Only a failed installation clears this. Skipped folders leave it true, even when all of them
    // are skipped.
    bool installed = true;
    for (const std::u16string& folder : folders) {
        const std::u16string hookFolder = combinePath(folder, kAddInFolder);
        const uint16_t major = getFileMajorVersion(combinePath(folder, kProgramFile));
        // This range check must stay ahead of the subscript in the next branch: a lower version
        // would give a negative index, a higher one an index past the array.
        if (major < kFirstMajorVersion || major > kLastMajorVersion) {
            console.print("Skipped, no Mastercam 2019 to 2024 (" + toNarrow(kProgramFile) +
                          " missing or of another version): " + toNarrow(folder));
        } else if (!options.versionSelected[major - kFirstMajorVersion]) {
            console.print("Skipped, Mastercam " +
                          std::to_string(kFirstReleaseYear + (major - kFirstMajorVersion)) +
                          " not selected: " + toNarrow(folder));
        } else if (!installIntoMastercam(installationFolder, folder, hookFolder, resourceLibrary, console)) {
            installed = false;  // the others are still installed into
        }
    }
    return installed;
}
