#include "base/system/TempFiles.h"

#include <cstdlib>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/NativePath.h"
#include "base/TextConversion.h"
#include "base/system/Path.h"
#include "platform/os/Environment.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SystemError.h"

namespace {

uint64_t clockMicroseconds() { return static_cast<uint64_t>(getQPCMicroseconds()); }

enum class Attempt { Free, Taken, Failed };

// Nothing is created: the caller makes the file, and the temporary folder is
// private to the user.
Attempt look(const std::u16string& candidate) {
    NativePath native = toNativePath(candidate);
    if (!native.ok()) {
        return Attempt::Failed;
    }
    platform::FileStatus status;
    uint32_t error = platform::getFileStatus(native.path, false, status);
    if (error == 0) {
        return Attempt::Taken;
    }
    return error == platform::kErrorFileNotFound ? Attempt::Free : Attempt::Failed;
}

// The first name `next` gives that nothing in the folder has yet; empty after
// `attempts` taken names or when the folder cannot be looked at.
template <class NextName>
std::u16string firstFreeName(const std::u16string& folder, int attempts, NextName next) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::u16string candidate = combinePath(folder, next());
        switch (look(candidate)) {
            case Attempt::Free:
                return candidate;
            case Attempt::Taken:
                break;
            case Attempt::Failed:
                return {};
        }
    }
    return {};
}

}  // namespace

std::u16string getTempFolder() {
    std::string base;
    if (!platform::getEnvironmentVariable("XDG_CACHE_HOME", base) || base.empty() || base[0] != '/') {
        std::string home;
        if (!platform::getEnvironmentVariable("HOME", home) || home.empty() || home[0] != '/') {
            return {};
        }
        base = home + "/.cache";
    }
    std::string folder = toUTF8(normalizePath(fromUTF8(base + "/qor/tmp")));
    if (platform::preparePrivateFolder(folder) != 0) {
        return {};
    }
    return fromUTF8(folder) + u"/";
}

std::u16string makeTemporaryName(const std::u16string& folder, const std::u16string& prefix) {
    return firstFreeName(folder, 1024, [&prefix] {
        uint16_t bits = static_cast<uint16_t>(clockMicroseconds() * 275604541u);
        std::u16string name = toHexText(bits, HEX_PAD) + u".tmp";
        return prefix.empty() ? name : prefix + u"-" + name;
    });
}

std::u16string makeUniqueName(const std::u16string& folder) {
    return firstFreeName(folder, 256, [] { return toHexText(clockMicroseconds(), HEX_PAD); });
}

uint32_t preparePrivateFolder(const std::u16string& path) {
    std::string folder = toUTF8(normalizePath(path));
    // With a trailing separator the checks would see the target of a link.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return platform::preparePrivateFolder(folder);
}
