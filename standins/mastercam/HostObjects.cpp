/*
 * Hands out number keys for pointers an add-in leaves and finds them again by key and kind. Both
 * calls work on one area of the installed host under its lock.
 */
#include "standins/mastercam/HostObjects.h"

#include <map>
#include <string>

#include "standins/mastercam/Host.h"

namespace mastercam {

namespace {

struct HostObject {
    std::string kind;
    void* object = nullptr;
};

// Lives with the host's process, not with a part file.
class HostObjectArea final : public HostArea {
public:
    std::map<uint64_t, HostObject> objects;
    uint64_t lastKey = 0;

    // Both stay empty because inPartFile() is false, so the host skips them.
    void save(PartFileSection&) const override {}
    void load(const PartFileSection&, Host&) override {}
    bool inPartFile() const override { return false; }
};

MCHOST_REGISTER_AREA(HostObjectArea, "objects", 90)

}  // namespace

uint64_t RegisterHostObject(const char* kind, void* object) {
    if (kind == nullptr || object == nullptr) {
        return 0;
    }
    HostLock host;
    auto& area = host->area<HostObjectArea>();
    // Counting up first makes the first key 1, which keeps 0 free as the failure answer.
    const uint64_t key = ++area.lastKey;
    area.objects[key] = HostObject{kind, object};
    return key;
}

void* FindHostObject(uint64_t key, const char* kind) {
    if (kind == nullptr) {
        return nullptr;
    }
    HostLock host;
    const auto& objects = host->area<HostObjectArea>().objects;
    auto found = objects.find(key);
    // The kind is compared as text, not by address.
    return found != objects.end() && found->second.kind == kind ? found->second.object : nullptr;
}

}  // namespace mastercam
