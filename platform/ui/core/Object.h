#pragma once
// Run-time classes: each class that declares one can be asked its name and
// bases, and a creatable one can be made by its name ("TreeWidget").

#include <string_view>

namespace platform::ui {

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();  // null: not creatable by name
    const CRuntimeClass* m_pBaseClass;

    // A new object the caller owns, or null when the class is not creatable.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The registered class of the name (exact), or null.
    static const CRuntimeClass* FromName(std::string_view name);
    static CObject* CreateObject(std::string_view name);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* runtimeClass) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
};

namespace detail {
// Enters a run-time class in the by-name registry when its file loads.
struct RuntimeClassRegistration {
    explicit RuntimeClassRegistration(const CRuntimeClass* runtimeClass);
};
}  // namespace detail

}  // namespace platform::ui

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                               \
public:                                                     \
    static const ::platform::ui::CRuntimeClass class##name; \
    const ::platform::ui::CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name) \
    DECLARE_DYNAMIC(name)       \
    static ::platform::ui::CObject* CreateObject();

#define QOR_IMPLEMENT_RUNTIME_CLASS(name, base, create)                                                \
    const ::platform::ui::CRuntimeClass name::class##name { #name, create, RUNTIME_CLASS(base) };      \
    const ::platform::ui::CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); } \
    static const ::platform::ui::detail::RuntimeClassRegistration registration##name(RUNTIME_CLASS(name));

#define IMPLEMENT_DYNAMIC(name, base) QOR_IMPLEMENT_RUNTIME_CLASS(name, base, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)                                \
    ::platform::ui::CObject* name::CreateObject() { return new name; } \
    QOR_IMPLEMENT_RUNTIME_CLASS(name, base, &name::CreateObject)
