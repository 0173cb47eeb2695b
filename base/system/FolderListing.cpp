/*
 * Lists the names in one folder that match a wildcard. The three public functions differ only in
 * the kind they hand to list, which splits the pattern at its last separator, reads the folder and
 * filters by kind, then by matchesWildcard. A folder that cannot be read gives an empty list, just
 * like one without a match.
 */
#include "base/system/FolderListing.h"

#include "base/CodePage.h"
#include "base/NativePath.h"
#include "base/system/Path.h"
#include "platform/os/FileSystem.h"

namespace {

char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

enum class Kind { Files, Folders, All };

std::vector<std::u16string> list(const std::u16string& pattern, Kind kind) {
    std::vector<std::u16string> names;
    size_t separator = findLastSeparator(pattern);
    std::u16string folder;
    std::u16string namePattern;
    if (separator == std::u16string::npos) {
        folder = u".";
        namePattern = pattern;
    } else {
        folder = separator == 0 ? std::u16string(u"/") : pattern.substr(0, separator);
        namePattern = pattern.substr(separator + 1);
    }
    NativePath native = toNativePath(folder);
    std::vector<platform::FolderEntry> entries;
    // A pattern ending in a separator has no name part and lists nothing.
    if (namePattern.empty() || !native.ok() || platform::listFolder(native.path, entries) != 0) {
        return names;
    }
    for (const auto& entry : entries) {
        if ((kind == Kind::Files && entry.isFolder) || (kind == Kind::Folders && !entry.isFolder)) {
            continue;
        }
        std::u16string name = fromUTF8(entry.name);
        if (matchesWildcard(name, namePattern)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

}  // namespace

bool matchesWildcard(const std::u16string& name, const std::u16string& pattern) {
    if (pattern == u"*.*") {
        return true;
    }
    // Greedy match with one back-tracking point for the last '*'.
    size_t n = 0;
    size_t p = 0;
    size_t starPattern = std::u16string::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || fold(pattern[p]) == fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::u16string::npos) {
            // The last '*' takes one more character and matching resumes behind it. For "aab" and
            // "*ab", 'b' fails against the second 'a'; the star then takes the first 'a' and "ab"
            // fits.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

std::vector<std::u16string> listFiles(const std::u16string& pattern) { return list(pattern, Kind::Files); }
std::vector<std::u16string> listFolders(const std::u16string& pattern) {
    return list(pattern, Kind::Folders);
}
std::vector<std::u16string> listEntries(const std::u16string& pattern) { return list(pattern, Kind::All); }
