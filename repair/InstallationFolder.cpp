/*
 * Decides whether a path lies in an installation by comparing link-free paths as text.
 */
#include "repair/InstallationFolder.h"

#include "base/system/Files.h"
#include "base/system/Path.h"

InstallationFolder::InstallationFolder(const std::u16string& folder) : root_(getRealPath(folder)) {}

bool InstallationFolder::contains(const std::u16string& path) const {
    if (root_.empty() || !pathExists(root_)) {
        return false;
    }
    std::u16string resolved;
    if (pathExists(path)) {
        resolved = getRealPath(path);
    } else {
        // A new name has no real path yet, so its existing folder is resolved and the name
        // appended.
        const std::u16string folder = getFolder(path);
        if (!isFolder(folder)) {
            return false;
        }
        resolved = combinePath(getRealPath(folder), getFilename(path));
    }
    if (resolved == root_) {
        return true;
    }
    // The closing slash keeps "/opt/host2" from passing as part of "/opt/host".
    const std::u16string prefix = root_.back() == u'/' ? root_ : root_ + u'/';
    return resolved.starts_with(prefix);
}
