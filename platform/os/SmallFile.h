#pragma once
// Small files read whole at once: entries of /proc and /sys, resource files.

#include <string>

namespace platform {

// The file's whole content; false, with `content` empty, when the file cannot
// be opened or a read fails.
bool readSmallFile(const std::string& path, std::string& content);
// As above; empty on failure.
std::string readSmallFile(const std::string& path);

}  // namespace platform
