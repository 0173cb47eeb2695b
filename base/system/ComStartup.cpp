/*
 * Registers a COM server through its module's own entry point, first for the machine and then, if
 * allowed, for the user. The entry point may therefore run twice.
 */
#include "base/system/ComStartup.h"

#include "platform/os/ComApartment.h"
#include "platform/os/RegistryStore.h"

bool registerServer(ModuleHandle module, bool perUser) {
    using RegisterFunction = int32_t (*)();
    auto registerFunction = reinterpret_cast<RegisterFunction>(getProcAddress(module, "DllRegisterServer"));
    if (registerFunction == nullptr) {
        return false;
    }
    if (platform::succeeded(registerFunction())) {
        return true;
    }
    if (!perUser) {
        return false;
    }
    namespace registry = platform::registry;
    platform::RegistryHandle classes = nullptr;
    if (registry::createKey(platform::kHkeyCurrentUser, u"Software\\Classes",
                            platform::kKeyRead | platform::kKeyWrite, classes) != 0) {
        return false;
    }
    registry::overridePredefinedKey(platform::kHkeyClassesRoot, classes);
    const bool registered = platform::succeeded(registerFunction());
    // Undone before the result is looked at, because the override affects the whole process and
    // would redirect later class lookups too.
    registry::overridePredefinedKey(platform::kHkeyClassesRoot, nullptr);
    registry::closeKey(classes);
    return registered;
}
