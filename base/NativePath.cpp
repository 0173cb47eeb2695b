/*
 * Both overloads hand their text and its bytes to one template, which rejects what has no native
 * form and then swaps the separators. On a rejection the error is set and the path stays empty.
 */
#include "base/NativePath.h"

#include "base/CodePage.h"
#include "platform/os/SystemError.h"

namespace {

template <class C>
bool hasDriveT(std::basic_string_view<C> text, size_t pos) {
    // The first test keeps the subtraction from wrapping when pos lies past the end.
    return pos < text.size() && text.size() - pos >= 2 &&
           ((text[pos] >= C('a') && text[pos] <= C('z')) || (text[pos] >= C('A') && text[pos] <= C('Z'))) &&
           text[pos + 1] == C(':');
}

template <class S>
NativePath convert(const S& path, std::string bytes) {
    using C = typename S::value_type;
    NativePath native;
    if (path.empty()) {
        native.error = platform::kErrorPathNotFound;
        return native;
    }
    bool drive = hasDrive(path);
    bool network = path.size() >= 2 && path[0] == C('\\') && path[1] == C('\\');
    if (drive || network) {
        native.error = platform::kErrorPathNotFound;
        return native;
    }
    if (bytes.find('\0') != std::string::npos) {
        native.error = platform::kErrorInvalidName;
        return native;
    }
    // Safe byte by byte, because in UTF-8 the value of '\\' never occurs inside a longer
    // character.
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

bool hasDrive(std::u16string_view text, size_t pos) { return hasDriveT(text, pos); }
bool hasDrive(std::string_view text, size_t pos) { return hasDriveT(text, pos); }
