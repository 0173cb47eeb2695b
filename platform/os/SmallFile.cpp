/*
 * Loads a whole file into a string and finds single entries in such text by their leading name.
 */
#include "platform/os/SmallFile.h"

#include <fstream>
#include <iterator>

namespace platform {

bool readSmallFile(const std::string& path, std::string& content) {
    content.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // Reads until the stream ends instead of asking for a size first, because entries of /proc
    // report a size of 0.
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        content.clear();
        return false;
    }
    return true;
}

std::string readSmallFile(const std::string& path) {
    std::string content;
    readSmallFile(path, content);
    return content;
}

std::optional<std::string_view> valueOfLine(std::string_view text, std::string_view name, char separator) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        if (line.size() > name.size() && line.substr(0, name.size()) == name &&
            line[name.size()] == separator) {
            // The answer is a view into the caller's `text` and lives no longer than it; blanks
            // after the separator are kept.
            return line.substr(name.size() + 1);
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace platform
