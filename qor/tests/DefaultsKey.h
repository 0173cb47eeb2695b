#pragma once
// The registry key the stored defaults of a unit live under, opened for the
// tests that read or damage them.

#include <cstdint>

#include "base/system/Registry.h"
#include "qor/document/DefaultParameters.h"

inline RegistryKey defaultsKey(int32_t unit) {
    return RegistryKey::open(RegistryKey::kCurrentUser, getDefaultsKeyPath(unit), RegistryKey::kReadWrite,
                             RegistryKey::kDefaultView);
}
