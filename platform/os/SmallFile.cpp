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

}  // namespace platform
