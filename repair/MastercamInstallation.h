#pragma once
// Placing the add-in into one host installation: its add-in library
// "qorhook.so" (one build for every release, the name the host loads it by),
// the resource library, the function table and the toolbars. Also the two helpers the installation run uses
// around it.

#include <cstdint>
#include <string>

class RepairConsole;

// Copies `sourceName` from the source folder into the target folder under
// `targetName` (under the source name when that is empty), replacing a file
// there. False, without a line, when the source is no file; false, with an
// error line, when the copy fails (an existing target then stays as it was).
bool copyInstallFile(const std::u16string& sourceFolder, const std::u16string& targetFolder,
                     const std::u16string& sourceName, const std::u16string& targetName,
                     RepairConsole& console);

// The resource library of the user's language in the add-in's installation
// folder: "qor_<code>.dll" for the code in the "locale path" setting, else for
// the user's language, else "qor_en.dll"; the first that exists. Empty when none does.
std::u16string findResourceLibrary(const std::u16string& installationFolder);

// Installs into the host installation at `mastercamFolder` whose add-in folder
// is `hookFolder`; true when the host can load the add-in (its library and
// function table written). Nothing is touched when the add-in folder is
// missing or lies outside the installation, or when the add-in library is
// missing or cannot be copied. A refused or failed installation answers false
// with its error line, which is shown with or without "/verbose".
bool installIntoMastercam(const std::u16string& installationFolder, const std::u16string& mastercamFolder,
                          const std::u16string& hookFolder, const std::u16string& resourceLibrary,
                          RepairConsole& console);
