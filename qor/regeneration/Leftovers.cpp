/*
 * Clears a folder in two passes: files are judged by their names alone, subfolders by name,
 * process and lock. Because a file's name is its only test, a live writer's file would go too, so
 * the caller must hold the folder's lock first.
 */
#include "qor/regeneration/Leftovers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/CodePage.h"
#include "base/system/File.h"
#include "base/system/Files.h"
#include "base/system/FolderListing.h"
#include "base/system/Path.h"
#include "base/system/Process.h"

namespace {

constexpr size_t kRandomDigits = 16;

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

bool isProcessNumber(const std::u16string& name) {
    return !name.empty() && name.size() <= 10 &&
           std::all_of(name.begin(), name.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A subfolder named by a process that is gone and whose lock nobody holds.
bool isAbandoned(const std::u16string& folder, const std::u16string& name) {
    const uint32_t id = static_cast<uint32_t>(std::stoul(toUTF8(name)));
    // A number the system has since given to another process also keeps the folder.
    if (id == Process::getCurrentId() || openProcess(id).isRunning()) {
        return false;
    }
    const std::u16string lock = combinePath(combinePath(folder, name), u".lock");
    if (!pathExists(lock)) {
        return true;
    }
    // Only an open that answers 0 proves the lock free; any other answer keeps the folder.
    File probe;
    return probe.open(lock, kFileAccessRead | kFileAccessWrite, kFileNoFollow) == 0;
}

}  // namespace

bool isTemporaryName(const std::u16string& name) {
    const size_t suffix = 1 + kRandomDigits + 4;  // ".<digits>.tmp"
    if (name.size() < 2 + suffix || name[0] != u'.' || !name.ends_with(u".tmp")) {
        return false;
    }
    // For .a.nc.0123456789abcdef.tmp, 26 characters less the suffix of 21 give 5, the index of the
    // dot before the digits. Capital hexadecimal digits are refused.
    const size_t dot = name.size() - suffix;
    return name[dot] == u'.' &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot + 1), name.end() - 4, isHexDigit);
}

void removeLeftovers(const std::u16string& folder) {
    for (const std::u16string& name : listFiles(combinePath(folder, u"*"))) {
        // The cache's copy is written under its name and ".new".
        if (isTemporaryName(name) || name.ends_with(u".new")) {
            deleteFile(combinePath(folder, name));
        }
    }
    for (const std::u16string& name : listFolders(combinePath(folder, u"*"))) {
        if (isProcessNumber(name) && isAbandoned(folder, name)) {
            deleteFolderTree(combinePath(folder, name));
        }
    }
}
