#pragma once
// One thread-local slot shared by counted copies: every thread keeps its own
// pointer in it (null until set). The slot is freed with the last copy.

#include <cstdint>

#include "base/Reference.h"

class ThreadLocalStorage {
public:
    class HandleImpl : public ReferenceCountable {
    public:
        explicit HandleImpl(uint64_t index) : index(index) {}
        ~HandleImpl() override;
        uint64_t index;
    };

    // False when a slot is held already or none is left.
    bool create();
    // The calling thread's value; null without a slot.
    void* getValue() const;
    // Nothing without a slot.
    void setValue(void* value);

private:
    Reference<HandleImpl> impl_;
};
