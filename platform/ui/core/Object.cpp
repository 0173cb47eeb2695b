/*
 * Answers run-time type questions by walking CRuntimeClass records linked through their base
 * pointers, and makes objects by class name through a process-wide registry guarded by a mutex.
 * RuntimeClassRegistration objects fill the registry; FromName reads it, and CreateObject by name
 * builds on that.
 */
#include "platform/ui/core/Object.h"

#include <map>
#include <mutex>
#include <string>

namespace platform::ui {

namespace {

struct ClassRegistry {
    std::mutex lock;
    std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};

ClassRegistry& classRegistry() {
    // Made on first use, so registrations that run during static initialization work in whatever
    // order the files load.
    static ClassRegistry* registry = new ClassRegistry();  // outlives every static user
    return *registry;
}

}  // namespace

const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

// Classes are compared by address, and a class counts as derived from itself; a null base gives
// false.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == base) {
            return true;
        }
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name) {
    ClassRegistry& registry = classRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto it = registry.byName.find(name);
    return it != registry.byName.end() ? it->second : nullptr;
}

CObject* CRuntimeClass::CreateObject(std::string_view name) {
    const CRuntimeClass* runtimeClass = FromName(name);
    return runtimeClass != nullptr ? runtimeClass->CreateObject() : nullptr;
}

detail::RuntimeClassRegistration::RuntimeClassRegistration(const CRuntimeClass* runtimeClass) {
    ClassRegistry& registry = classRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // A later class of the same name replaces the earlier one.
    registry.byName[runtimeClass->m_lpszClassName] = runtimeClass;
}

}  // namespace platform::ui
