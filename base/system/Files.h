#pragma once
// Files and folders by path. Nothing here throws for a failure of the system:
// tests answer false, actions a system error code (0 on success), queries a
// value with a code, an empty text or an empty list.
//
// Read-only is the owner's write bit; deleting, removing and replacing check it
// themselves (answer 5), so the rules hold for a process running as root.
// Drive texts ("C:/...") and network texts ("\\server/...") are never resolved
// on disk: operations on them fail with 3 (path not found).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/DateTime.h"

bool pathExists(const std::u16string& path);
bool isFile(const std::u16string& path);
bool isFile(const std::string& path);
bool isFolder(const std::u16string& path);
bool isFolder(const std::string& path);

bool isReadOnly(const std::u16string& path);
// Hidden and system marks do not exist here: the tests answer false and the setters do nothing.
bool isHidden(const std::u16string& path);
bool isSystem(const std::u16string& path);
void setReadOnly(const std::u16string& path, bool readOnly);
void setHidden(const std::u16string& path, bool hidden);
void setSystem(const std::u16string& path, bool system);

// Times and sizes by path: the value and an error code; 0 and the code on failure.
// Creation is the birth time where the file system keeps one, else the last status change.
std::pair<DateTime, uint32_t> getCreationTime(const std::u16string& path);
std::pair<DateTime, uint32_t> getCreationTime(const std::string& path);
std::pair<DateTime, uint32_t> getModificationTime(const std::u16string& path);
std::pair<DateTime, uint32_t> getModificationTime(const std::string& path);
std::pair<uint64_t, uint32_t> getFileSize(const std::u16string& path);
std::pair<uint64_t, uint32_t> getFileSize(const std::string& path);

bool deleteFile(const std::u16string& path);
bool deleteFile(const std::string& path);
// Removes an empty folder.
uint32_t removeFolder(const std::u16string& path);
uint32_t removeFolder(const std::string& path);
// Deletes a folder and everything in it, depth first; never follows a link out
// of the tree, leaves read-only files and the folders that hold them, reports nothing.
void deleteFolderTree(const std::u16string& path);
// Creates each missing folder of the chain; stops at the first failure.
uint32_t createFolders(const std::u16string& path);
uint32_t copyFile(const std::u16string& source, const std::u16string& target, bool overwrite);
uint32_t moveFile(const std::u16string& source, const std::u16string& target, bool replace);
// A new file put in place of `target` whole, never seen half written, through a
// temporary file in its folder (platform/os/FileSystem.h): the bytes given (a new
// file gets `newFileMode` less the umask), or a copy of `source`. A failure leaves
// the target as it was.
uint32_t replaceFile(const std::u16string& target, std::string_view content, uint32_t newFileMode = 0666);
uint32_t replaceFileWithCopy(const std::u16string& source, const std::u16string& target);

std::u16string getCurrentFolder();
// The absolute form of a path, with "." and ".." resolved as text.
std::u16string getFullPath(const std::u16string& path);
std::string getFullPath(const std::string& path);
// The current time as the file system holding `path` sees it: a new file is
// created there (never over an existing one), its time read and the file
// removed; 0 when the file cannot be created.
DateTime getFileSystemTime(const std::u16string& path);
// Paths have no short forms here: the path itself.
std::u16string getLongPath(const std::u16string& path);
std::string getLongPath(const std::string& path);
// The path of an existing file with links, "." and ".." resolved; a path that
// names nothing answers unchanged.
std::u16string getRealPath(const std::u16string& path);

// True when both paths name the same file (a link and its target included).
bool isSameFile(const std::u16string& first, const std::u16string& second);

// The root folder: the system holds no folder of its own apart from it.
std::u16string getWindowsFolder();
