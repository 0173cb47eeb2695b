/*
 * Puts the add-in into one host's add-in folder and finds the resource library to go with it.
 * installIntoMastercam makes all its checks before the first write, then copies the add-in
 * library, writes the function table and lastly tries the toolbars. The first two must succeed;
 * the toolbar step reports nothing back.
 */
#include "repair/MastercamInstallation.h"

#include <optional>
#include <vector>

#include "base/CodePage.h"
#include "base/TextConversion.h"
#include "base/locale/Locale.h"
#include "base/system/Files.h"
#include "base/system/OperatingSystem.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "repair/FunctionTable.h"
#include "repair/InstallationFolder.h"
#include "repair/ProductKey.h"
#include "repair/RepairConsole.h"
#include "repair/ToolbarFile.h"
#include "standins/mastercam/InstallationLayout.h"

namespace {

// The language code of a chosen locale file's path: the text between its last
// '_' and the first '.' after that; nothing when either is missing.
std::optional<std::u16string> languageCodeOfLocalePath(const std::u16string& path) {
    // With "x_de.xml" the underscore is at 1 and the dot at 4, so two characters from position 2
    // are taken: "de".
    const size_t underscore = path.rfind(u'_');
    if (underscore == std::u16string::npos) {
        return std::nullopt;
    }
    const size_t dot = path.find(u'.', underscore);
    if (dot == std::u16string::npos) {
        return std::nullopt;
    }
    return path.substr(underscore + 1, dot - underscore - 1);
}

// The add-in library: one build serves every host release, and the host
// loads it from its add-in folder under the same name.
constexpr char16_t kHookLibrary[] = u"qorhook.so";

}  // namespace

bool copyInstallFile(const std::u16string& sourceFolder, const std::u16string& targetFolder,
                     const std::u16string& sourceName, const std::u16string& targetName,
                     RepairConsole& console) {
    const std::u16string source = combinePath(sourceFolder, sourceName);
    const std::u16string target = combinePath(targetFolder, targetName.empty() ? sourceName : targetName);
    // This refusal prints nothing, so a caller that needs the file must report its absence itself,
    // as installIntoMastercam does before it calls.
    if (!isFile(source)) {
        return false;
    }
    console.print("Copying file '" + toNarrow(source) + "' -> '" + toNarrow(target) + "'");
    if (replaceFileWithCopy(source, target) != 0) {
        console.printErrorAlways("Error: Failed to copy file.");
        return false;
    }
    return true;
}

std::u16string findResourceLibrary(const std::u16string& installationFolder) {
    // Candidates in order of preference. A code may occur twice, which only repeats a failed test.
    std::vector<std::u16string> codes;
    const Validified<std::u16string> localePath =
        getSetting(kProductKey, u"locale path", Validified<std::u16string>(), RegistryKey::k64BitView);
    if (localePath.isValid()) {
        if (std::optional<std::u16string> code = languageCodeOfLocalePath(localePath.getValue())) {
            codes.push_back(std::move(*code));
        }
    }
    codes.push_back(getCountryCode(getUserLanguage()));
    codes.push_back(u"en");
    for (const std::u16string& code : codes) {
        const std::u16string path = combinePath(installationFolder, u"qor_" + code + u".dll");
        if (isFile(path)) {
            return path;
        }
    }
    // Passed on to writeFunctionTable, the empty path makes it remove a resource library installed
    // earlier.
    return {};
}

bool installIntoMastercam(const std::u16string& installationFolder, const std::u16string& mastercamFolder,
                          const std::u16string& hookFolder, const std::u16string& resourceLibrary,
                          RepairConsole& console) {
    console.print("");
    console.print("Installing:");
    console.print("  Mastercam: " + toNarrow(mastercamFolder));
    console.print("  Hook: " + toNarrow(hookFolder));
    console.print("  Resource: " + toNarrow(resourceLibrary));
    // This needs its own test: InstallationFolder::contains also accepts a name that does not
    // exist yet in an existing folder.
    if (!isFolder(hookFolder)) {
        console.printErrorAlways("Error: Hook folder does not exist.");
        return false;
    }
    const InstallationFolder installation(mastercamFolder);
    // The add-in folder could be a link that leads elsewhere, and the writes below would follow
    // it.
    if (!installation.contains(hookFolder)) {
        console.printErrorAlways("Error: Hook folder lies outside the Mastercam folder.");
        return false;
    }
    const std::u16string library = combinePath(installationFolder, kHookLibrary);
    if (!isFile(library)) {
        console.printErrorAlways("Error: Add-in library not found: " + toNarrow(library));
        return false;
    }
    // The library goes before the table, so a failed copy leaves the host's existing table and
    // resource library untouched. The empty target name keeps the source name.
    if (!copyInstallFile(installationFolder, hookFolder, kHookLibrary, {}, console)) {
        return false;
    }
    // False here means that "qor.ft" was not written; a resource library that could not be copied
    // is not reported as a failure.
    if (!writeFunctionTable(hookFolder, resourceLibrary)) {
        console.printErrorAlways("Error: Failed to write the function table.");
        return false;
    }
    // The toolbars only offer the commands; the host loads the add-in without them.
    updateToolbarFile(hookFolder, installation);
    return true;
}
