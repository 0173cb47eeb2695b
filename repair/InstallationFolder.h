#pragma once
// The folder of one installation the installer writes into (a host installation
// or the add-in's own). The installer writes a path only when it lies inside:
// with every link resolved, at the folder or below it. So a subfolder or file
// that is a link leading out of the folder counts as outside, while the folder
// itself may be reached through a link.

#include <string>

class InstallationFolder {
public:
    explicit InstallationFolder(const std::u16string& folder);

    // `path` names an existing file or folder, or a new name in an existing
    // folder; anything else is outside.
    bool contains(const std::u16string& path) const;

private:
    std::u16string root_;  // the folder with its links resolved
};
