#pragma once
// Small files read whole at once: entries of /proc and /sys, resource files.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The file's whole content; false, with `content` empty, when the file cannot
// be opened or a read fails.
bool readSmallFile(const std::string& path, std::string& content);
// As above; empty on failure.
std::string readSmallFile(const std::string& path);

// The rest of the first line of such a text that starts with `name` and then
// `separator` ("MemTotal:", "PRETTY_NAME="); nothing when no line does.
std::optional<std::string_view> valueOfLine(std::string_view text, std::string_view name, char separator);

}  // namespace platform
