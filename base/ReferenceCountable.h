#pragma once
// Root of the object model and the intrusively counted base.

#include <atomic>
#include <cstdint>
#include <string>

class DynamicObject {
public:
    virtual std::string toString() const { return {}; }
    virtual ~DynamicObject() = default;
};

class ReferenceCountable : public DynamicObject {
public:
    ReferenceCountable() = default;
    // Copies start with their own count.
    ReferenceCountable(const ReferenceCountable&) : DynamicObject() {}
    ReferenceCountable& operator=(const ReferenceCountable&) { return *this; }

    uint32_t addReference() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Never deletes: the caller that sees 0 deletes.
    uint32_t removeReference() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    uint32_t getReferenceCount() const { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> count_{0};
};
