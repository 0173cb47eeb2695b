#pragma once
// Listings of a folder by pattern ("folder/*.xml"): the last component is
// matched with the wildcard rules of the original system ('*' any run, '?' one
// character, "*.*" every name, ASCII letters without regard to case). Names
// come in the order the file system gives them; "." and ".." are folders.

#include <string>
#include <vector>

bool matchesWildcard(const std::u16string& name, const std::u16string& pattern);

// Entries that are not folders.
std::vector<std::u16string> listFiles(const std::u16string& pattern);
// Folders, "." and ".." included.
std::vector<std::u16string> listFolders(const std::u16string& pattern);
// Everything, "." and ".." included.
std::vector<std::u16string> listEntries(const std::u16string& pattern);
