#pragma once
// The forwarding base of toolpath filters: each of the operations hands the call
// with the same arguments to the next stream and answers that stream's answer,
// false included. ToolpathStream is a virtual base, so a class deriving from the
// filter and naming ToolpathStream again shares one ToolpathStream part with it.
// The next stream is not owned and may be replaced by the owner between calls; a
// call without one throws NullPointerException with nothing forwarded. Derived
// filters pass a call on by calling these operations qualified
// (ToolpathStreamFilter::move(...)).

#include "nc/ToolpathStream.h"

class ToolpathStreamFilter : public virtual ToolpathStream {
public:
    explicit ToolpathStreamFilter(ToolpathStream* next = nullptr) : next(next) {}
    virtual ~ToolpathStreamFilter() = default;

    ToolpathStream* getNext() const { return next; }
    void setNext(ToolpathStream* stream) { next = stream; }

    bool begin() override;
    bool progress(uint64_t done, uint64_t total) override;
    bool toolChange() override;
    bool beginPass() override;
    bool dwell(double seconds) override;
    bool move(const Vector3D& to, int type) override;
    bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) override;
    bool move5D(const Vector3D& to, const Vector3D& direction, int type) override;
    bool reserved8(uintptr_t first, uintptr_t second) override;
    bool beginGroup(const char* id) override;
    bool endGroup() override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setFloatParameter(const char* name, double value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool reserved15(uint32_t code) override;
    bool end() override;

protected:
    // The next stream, or NullPointerException when there is none.
    ToolpathStream& target() const;

    ToolpathStream* next = nullptr;
};
