#pragma once
// The forwarding base of NC filters: each of the operations hands the call
// unchanged (the same references, the same flags word) to the next stream and
// answers that stream's answer. A subclass overrides what it transforms and
// leaves the rest to this class. The next stream is not owned; it may be null
// until the first call, and a call without one throws NullPointerException with
// nothing forwarded.

#include "nc/NCStream.h"

class FilterNCStream : public NCStream {
public:
    FilterNCStream() = default;
    explicit FilterNCStream(NCStream* next) : next(next) {}
    virtual ~FilterNCStream() = default;

    NCStream* getNext() const { return next; }
    // The owner may replace the next stream between calls.
    void setNext(NCStream* stream) { next = stream; }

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
    bool reserved34(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                    uint32_t flags) override;
    bool reserved35(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d, double e,
                    uint32_t flags) override;
    bool reserved36() override;
    bool lineNumber(uint32_t number) override;
    bool endDocument() override;

protected:
    // The next stream, or NullPointerException when there is none.
    NCStream& target() const;

    NCStream* next = nullptr;
};
