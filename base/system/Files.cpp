/*
 * Answers questions about files and folders and acts on them by path, as a layer over the platform
 * calls. A path is first turned into its native form; where that fails, its error is returned in
 * place of a system error, or the answer is false or empty. The templates hold the bodies that the
 * wide and narrow overloads share. Nothing is remembered between calls, so an answer describes
 * only the moment it was asked for.
 */
#include "base/system/Files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/CodePage.h"
#include "base/NativePath.h"
#include "base/system/Path.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SystemError.h"

namespace {

// Folds a path without native form and every system error into one false. The status may be read
// only after true, which is why callers join the two with &&.
template <class S>
bool getStatus(const S& path, platform::FileStatus& status) {
    NativePath native = toNativePath(path);
    return native.ok() && platform::getFileStatus(native.path, true, status) == 0;
}

// The pair lets a caller tell a real time of 0 from a failure, which also carries DateTime(0) but
// has a code other than 0.
template <class S>
std::pair<DateTime, uint32_t> fileTime(const S& path, bool creation) {
    NativePath native = toNativePath(path);
    if (!native.ok()) {
        return {DateTime(0), native.error};
    }
    platform::FileStatus status;
    uint32_t error = platform::getFileStatus(native.path, true, status);
    if (error != 0) {
        return {DateTime(0), error};
    }
    return {DateTime::fromNanosecondsSince1970(creation ? status.creationTime : status.modificationTime), 0};
}

template <class S>
std::pair<uint64_t, uint32_t> fileSize(const S& path) {
    NativePath native = toNativePath(path);
    if (!native.ok()) {
        return {0, native.error};
    }
    platform::FileStatus status;
    uint32_t error = platform::getFileStatus(native.path, true, status);
    // The size is taken only on success, so a failure answers 0 whatever the status holds.
    return {error == 0 ? status.size : 0, error};
}

template <class S>
uint32_t removeFolderT(const S& path) {
    NativePath native = toNativePath(path);
    return native.ok() ? platform::removeFolder(native.path) : native.error;
}

template <class S>
bool deleteFileT(const S& path) {
    NativePath native = toNativePath(path);
    return native.ok() && platform::deleteFile(native.path) == 0;
}

// "." and ".." resolved as text; ".." at a root stays at the root.
std::u16string resolveDots(const std::u16string& path) {
    std::vector<std::u16string> out;
    std::vector<std::u16string> components = splitPath(path);
    // The first component is tested with a slash put behind it, so "C:" is judged as "C:/". When
    // it is a root it is copied as it is and never popped.
    bool rooted = !components.empty() && isAbsolutePath(components[0] + u"/");
    for (size_t i = 0; i < components.size(); ++i) {
        const std::u16string& c = components[i];
        if (i == 0 && rooted) {
            out.push_back(c);
        } else if (c == u".") {
            continue;
        } else if (c == u"..") {
            // A ".." with nothing before it to cancel must be kept: "../../a" stays the same,
            // while "a/../b" becomes "b".
            if (out.empty() || out.back() == u"..") {
                // With only the root left, the ".." is dropped.
                out.push_back(c);
            } else if (!(rooted && out.size() == 1)) {
                out.pop_back();
            }
        } else {
            out.push_back(c);
        }
    }
    std::u16string joined = joinPath(out);
    // A relative text that cancels out, such as "a/..", becomes "." so that it still names a
    // folder; an empty text stays empty.
    return joined.empty() && !path.empty() ? u"." : joined;
}

}  // namespace

// False stands for any failure to read the status, not only for a path that is missing.
bool pathExists(const std::u16string& path) {
    platform::FileStatus status;
    return getStatus(path, status);
}

// Everything that is not a folder counts as a file, devices included.
bool isFile(const std::u16string& path) {
    platform::FileStatus status;
    return getStatus(path, status) && !status.isFolder;
}

bool isFile(const std::string& path) {
    platform::FileStatus status;
    return getStatus(path, status) && !status.isFolder;
}

bool isFolder(const std::u16string& path) {
    platform::FileStatus status;
    return getStatus(path, status) && status.isFolder;
}

bool isFolder(const std::string& path) {
    platform::FileStatus status;
    return getStatus(path, status) && status.isFolder;
}

bool isReadOnly(const std::u16string& path) {
    platform::FileStatus status;
    // A path whose status cannot be read answers false, the same as a writable one, so setReadOnly
    // has to ask for existence separately.
    return getStatus(path, status) && (status.mode & 0200) == 0;
}

bool isHidden(const std::u16string&) { return false; }
bool isSystem(const std::u16string&) { return false; }

void setReadOnly(const std::u16string& path, bool readOnly) {
    // For a missing path and readOnly true the first test does not return, since isReadOnly
    // answers false; pathExists stops it. That check also shows the path has a native form, which
    // is why the result of toNativePath is used below without asking ok().
    if (isReadOnly(path) == readOnly || !pathExists(path)) {
        return;
    }
    platform::setReadOnlyBit(toNativePath(path).path, readOnly);
}

void setHidden(const std::u16string&, bool) {}
void setSystem(const std::u16string&, bool) {}

std::pair<DateTime, uint32_t> getCreationTime(const std::u16string& path) { return fileTime(path, true); }
std::pair<DateTime, uint32_t> getCreationTime(const std::string& path) { return fileTime(path, true); }
std::pair<DateTime, uint32_t> getModificationTime(const std::u16string& path) {
    return fileTime(path, false);
}
std::pair<DateTime, uint32_t> getModificationTime(const std::string& path) { return fileTime(path, false); }

DateTime getFileSystemTime(const std::u16string& path) {
    NativePath native = toNativePath(path);
    int64_t time = 0;
    if (!native.ok() || platform::probeFileSystemTime(native.path, time) != 0) {
        return DateTime(0);
    }
    return DateTime::fromNanosecondsSince1970(time);
}

std::pair<uint64_t, uint32_t> getFileSize(const std::u16string& path) { return fileSize(path); }
std::pair<uint64_t, uint32_t> getFileSize(const std::string& path) { return fileSize(path); }

bool deleteFile(const std::u16string& path) { return deleteFileT(path); }
bool deleteFile(const std::string& path) { return deleteFileT(path); }
uint32_t removeFolder(const std::u16string& path) { return removeFolderT(path); }
uint32_t removeFolder(const std::string& path) { return removeFolderT(path); }

void deleteFolderTree(const std::u16string& path) {
    NativePath native = toNativePath(path);
    if (native.ok()) {
        platform::deleteFolderTree(native.path);
    }
}

uint32_t createFolders(const std::u16string& path) {
    if (isFolder(path)) {
        return 0;
    }
    std::u16string text = normalizePath(path);
    // The walk starts after the root.
    size_t pos = 0;
    // "C:/a" starts at 3, behind the root; a bare "C:" starts at its end, 2, and the loop does not
    // run.
    if (text.size() >= 2 && text[1] == u':' && (text.size() == 2 || text[2] == u'/')) {
        pos = std::min<size_t>(3, text.size());
    } else if (text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\') {
        // The server name is skipped with the root, as it is no folder to create: "\\server/a"
        // starts at 'a'.
        pos = text.find(u'/', 2);
        pos = pos == std::u16string::npos ? text.size() : pos + 1;
    } else if (!text.empty() && text[0] == u'/') {
        pos = 1;
    }
    while (pos < text.size()) {
        // Each round takes a longer prefix of the text, so a parent is in place before its child.
        // "/a/b" starts at 1 and handles "/a", then "/a/b"; pos is then 5, past the size of 4, and
        // the walk ends.
        size_t end = text.find(u'/', pos);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        std::u16string folder = text.substr(0, end);
        if (!isFolder(folder)) {
            NativePath native = toNativePath(folder);
            uint32_t error = native.ok() ? platform::makeFolder(native.path, 0777) : native.error;
            if (error != 0) {
                // Folders made in earlier rounds stay; nothing is rolled back.
                return error;
            }
        }
        pos = end + 1;
    }
    return 0;
}

namespace {

// A call on the native forms of two paths, or the error of the first that has none.
template <class Call>
uint32_t onNativePaths(const std::u16string& source, const std::u16string& target, Call call) {
    NativePath from = toNativePath(source);
    NativePath to = toNativePath(target);
    if (!from.ok() || !to.ok()) {
        // When neither path has a native form, the source's error is the one returned.
        return from.ok() ? to.error : from.error;
    }
    return call(from.path, to.path);
}

}  // namespace

uint32_t copyFile(const std::u16string& source, const std::u16string& target, bool overwrite) {
    // The lambda carries the extra flag, which onNativePaths does not know about;
    // replaceFileWithCopy has none and passes the platform function directly.
    return onNativePaths(source, target, [&](const std::string& from, const std::string& to) {
        return platform::copyFile(from, to, overwrite);
    });
}

uint32_t moveFile(const std::u16string& source, const std::u16string& target, bool replace) {
    return onNativePaths(source, target, [&](const std::string& from, const std::string& to) {
        return platform::moveFile(from, to, replace);
    });
}

// The target comes first here, unlike in replaceFileWithCopy, where it follows the source.
uint32_t replaceFile(const std::u16string& target, std::string_view content, uint32_t newFileMode) {
    NativePath to = toNativePath(target);
    return to.ok() ? platform::replaceFile(to.path, content, newFileMode) : to.error;
}

uint32_t replaceFileWithCopy(const std::u16string& source, const std::u16string& target) {
    return onNativePaths(source, target, platform::replaceFileWithCopy);
}

std::u16string getCurrentFolder() {
    // With an error code current_path does not throw for a system error, for example when the
    // current folder has been removed. The answer is then empty, and callers have to test for that
    // before combining.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::u16string() : fromUTF8(folder.native());
}

// The path is made absolute before its dots are resolved, so that a leading ".." has folders to
// cancel: in "/home/u", "../x" becomes "/home/u/../x" and then "/home/x". Without a current folder
// the answer is empty. As links are not looked up, a ".." behind a link can lead elsewhere than
// getRealPath does.
std::u16string getFullPath(const std::u16string& path) {
    if (path.empty()) {
        return {};
    }
    std::u16string text = normalizePath(path);
    if (!isAbsolutePath(text)) {
        std::u16string current = getCurrentFolder();
        if (current.empty()) {
            return {};
        }
        text = combinePath(current, text);
    }
    return resolveDots(text);
}

std::string getFullPath(const std::string& path) { return toUTF8(getFullPath(fromUTF8(path))); }

std::u16string getLongPath(const std::u16string& path) { return path; }
std::string getLongPath(const std::string& path) { return path; }

std::u16string getRealPath(const std::u16string& path) {
    NativePath native = toNativePath(path);
    std::string real;
    return native.ok() && !native.path.empty() && platform::getRealPath(native.path, real) == 0
               ? fromUTF8(real)
               : path;
}

bool isSameFile(const std::u16string& first, const std::u16string& second) {
    platform::FileStatus a;
    platform::FileStatus b;
    // Inode numbers are unique only within one device, so both must agree. Two equal texts still
    // answer false when the status cannot be read.
    return getStatus(first, a) && getStatus(second, b) && a.device == b.device && a.inode == b.inode;
}

std::u16string getWindowsFolder() { return u"/"; }
