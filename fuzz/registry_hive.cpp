// Registry hives: whatever the user's hive file holds, every key and value in
// it can be walked; a change writes a hive that reads back (from a fresh copy)
// as the same tree plus the change; a damaged hive refuses the change and is
// left exactly as it was.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/os/RegistryStore.h"

namespace {

namespace registry = platform::registry;

constexpr char16_t kChangedKey[] = u"qor-fuzz-written-key";

// Every key by its path, with its values as "name type bytes" lines.
using Tree = std::map<std::u16string, std::vector<std::string>>;

void walk(platform::RegistryHandle key, const std::u16string& path, Tree& tree, int depth) {
    fuzz::check(depth <= int(platform::kMaximumKeyDepth) + 1, "keys nest deeper than their bound");
    std::vector<std::string>& values = tree[path];
    std::u16string name;
    for (uint32_t i = 0; registry::enumerateValue(key, i, name) == 0; ++i) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        fuzz::check(registry::queryValue(key, name, type, data) == 0, "an enumerated value cannot be read");
        values.push_back(std::string(name.begin(), name.end()) + " " + std::to_string(type) + " " +
                         std::string(data.begin(), data.end()));
    }
    for (uint32_t i = 0; registry::enumerateSubKey(key, i, name) == 0; ++i) {
        if (depth == 0 && name == kChangedKey) {
            continue;
        }
        platform::RegistryHandle sub = nullptr;
        fuzz::check(registry::openKey(key, name, platform::kKeyRead, sub) == 0,
                    "an enumerated key cannot be opened");
        walk(sub, path + u"\\" + name, tree, depth + 1);
        registry::closeKey(sub);
    }
}

Tree readHive() {
    Tree tree;
    walk(platform::kHkeyCurrentUser, u"", tree, 0);
    return tree;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useScratchSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    const std::string hive = fuzz::writeScratchFile("user.registry", bytes);
    const Tree before = readHive();

    platform::RegistryHandle changed = nullptr;
    const uint32_t created =
        registry::createKey(platform::kHkeyCurrentUser, kChangedKey, platform::kKeyAllAccess, changed);
    if (created != 0) {
        fuzz::check(created == platform::kErrorBadDatabase, "a change failed other than on a damaged hive");
        fuzz::check(readFile(hive) == bytes, "a damaged hive was changed");
        return 0;
    }
    const uint32_t number = 7;
    fuzz::check(registry::setValue(changed, u"v", platform::kRegDword, &number, sizeof number) == 0,
                "a value could not be set");
    registry::closeKey(changed);
    // A copy is a new file to the store, so the tree comes from the written text.
    fuzz::writeScratchFile("user.registry", readFile(hive));
    fuzz::check(readHive() == before, "a written hive reads back as another tree");
    platform::RegistryHandle again = nullptr;
    fuzz::check(registry::openKey(platform::kHkeyCurrentUser, kChangedKey, platform::kKeyRead, again) == 0,
                "the written key is missing");
    registry::closeKey(again);
    return 0;
}
