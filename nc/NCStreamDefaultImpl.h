#pragma once
// The base of every NC consumer: each operation ignores its arguments and
// answers `status`, so an operation a consumer does not know succeeds silently.
// reserved34 and reserved35 answer true whatever `status` holds. A consumer
// overrides only the operations it acts on. An instance of this class itself is a
// sink that accepts everything.

#include "nc/NCStream.h"

class NCStreamDefaultImpl : public NCStream {
public:
    virtual ~NCStreamDefaultImpl() = default;
    // True from construction on; nothing in this system changes it.
    bool status = true;

    bool reserved0(uintptr_t value) override;
    bool reserved1(uintptr_t value) override;
    bool wideComment(const char16_t* text) override;
    bool comment(const char* text) override;
    bool reserved4(uint32_t code) override;
    bool reserved5(uintptr_t value) override;
    bool reserved6(uintptr_t value) override;
    bool reserved7(double value) override;
    bool setRadiusCompensationActive(bool active) override;
    bool setRadiusCompensationSide(int side) override;
    bool beginDocument() override;
    bool setFloatParameter(const char* name, double value) override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool reserved15(uintptr_t first, uintptr_t second) override;
    bool setContext(const NCContext& context) override;
    bool setTool(const NCTool& tool) override;
    bool toolChange() override;
    bool beginSection() override;
    bool beginGroup(const char* id) override;
    bool endGroup() override;
    bool endSection() override;
    bool dwell(double time, uint32_t flags) override;
    bool rapid(const Vector3D& to, uint32_t flags) override;
    bool rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) override;
    bool linear(const Vector3D& to, double feed, uint32_t flags) override;
    bool linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) override;
    bool arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
               uint32_t flags) override;
    bool arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                uint32_t flags) override;
    bool circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                  double feed, uint32_t flags) override;
    bool circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                  uint32_t flags) override;
    bool circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                   uint32_t flags) override;
    bool reserved33(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                    uint32_t flags) override;
    // Always true.
    bool reserved34(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                    uint32_t flags) override;
    // Always true.
    bool reserved35(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d, double e,
                    uint32_t flags) override;
    bool reserved36() override;
    bool lineNumber(uint32_t number) override;
    bool endDocument() override;
};
