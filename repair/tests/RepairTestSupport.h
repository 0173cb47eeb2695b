#pragma once
// Helpers of the installer's tests: host installations and add-in files in a
// test's temporary folder, registry entries, the installer run in-process with
// its lines captured, and the installer program run as a child.

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/system/Registry.h"

namespace repairtest {

namespace fs = std::filesystem;

std::u16string wide(const fs::path& path);

// Writes the bytes, making the file's folder first.
void writeFile(const fs::path& path, const std::string& bytes);
// A host program whose version block holds the major file version given.
void writeHostProgram(const fs::path& path, uint16_t major);

// A text value in the key, created with the key.
void setRegistryText(RegistryKey::Root root, const std::u16string& key, const std::u16string& name,
                     const std::u16string& value, RegistryKey::View view = RegistryKey::kDefaultView);

// Every file below a folder with its bytes, by path relative to the folder.
std::map<std::string, std::string> snapshot(const fs::path& folder);

// What one run of the installer answered and printed.
struct RepairResult {
    int exitCode = -1;
    std::string output;
    std::string error;
    std::string debugger;
};

// repairMain in this process.
RepairResult runRepairHere(const std::vector<std::string>& arguments);

// The installer program as a child in `workingFolder`, with this process's
// environment and LANG (LC_ALL and LC_MESSAGES removed) set to `language`.
RepairResult runRepairProgram(const std::vector<std::string>& arguments, const fs::path& workingFolder,
                              const std::string& language);

}  // namespace repairtest
