#include "base/NativePath.h"

#include "base/CodePage.h"
#include "platform/os/SystemError.h"

namespace {

template <class S>
NativePath convert(const S& path, std::string bytes) {
    using C = typename S::value_type;
    NativePath native;
    if (path.empty()) {
        native.error = platform::kErrorPathNotFound;
        return native;
    }
    bool drive = path.size() >= 2 && path[1] == C(':') &&
                 ((path[0] >= C('a') && path[0] <= C('z')) || (path[0] >= C('A') && path[0] <= C('Z')));
    bool network = path.size() >= 2 && path[0] == C('\\') && path[1] == C('\\');
    if (drive || network) {
        native.error = platform::kErrorPathNotFound;
        return native;
    }
    if (bytes.find('\0') != std::string::npos) {
        native.error = platform::kErrorInvalidName;
        return native;
    }
    for (char& c : bytes) {
        if (c == '\\') {
            c = '/';
        }
    }
    native.path = std::move(bytes);
    return native;
}

}  // namespace

NativePath toNativePath(const std::u16string& path) { return convert(path, toUTF8(path)); }

NativePath toNativePath(const std::string& path) { return convert(path, path); }
