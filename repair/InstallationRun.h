#pragma once
// The installation run: finds the add-in's installation folder, refreshes its
// locale files, finds the host installations (or takes those given) and
// installs into each one of a selected release.

#include <string>
#include <vector>

class RepairConsole;
struct RepairOptions;

// True when the add-in's installation folder was found, at least one host
// folder was found or given, and every selected host was installed into. Each
// failure has its error line, shown with or without "/verbose".
bool runInstallation(const RepairOptions& options, RepairConsole& console);

// Copies each "*.xml" of "./locales" (names ending exactly in ".xml") into the
// "locales" folder of the add-in's installation folder, replacing files there.
// Nothing is done when both are the same folder, when the source is no folder,
// or when the target lies outside the installation folder; failed copies are
// ignored and the target folder is never created.
void refreshLocaleFiles(const std::u16string& installationFolder);

// The host installation folders the registry names: the release keys under the
// vendor keys (current user, then machine), then the uninstall entries of the
// host's publisher (32-bit view, then 64-bit view), each folder once.
std::vector<std::u16string> findMastercamFolders(RepairConsole& console);

// Appends an existing folder that the list does not hold yet, neither as the
// same text nor as another path to the same folder; true when appended.
bool addMastercamFolder(std::vector<std::u16string>& folders, const std::u16string& folder);
