#pragma once
// Memory for large buffers that are filled once and then read: whole pages
// from the system, backed by huge pages where the system offers them, so
// that filling a buffer of many megabytes takes a few page faults instead
// of one for every 4 KiB, and reading it scattered misses the TLB less.
// Blocks given back are kept for later buffers (up to 1 GiB in all), so
// that memory once touched is used again without faults: a kept block serves
// a buffer of its length or up to half of it, until releaseKeptLarge gives
// them back at the end of a job. Buffers under
// 64 KiB come from the ordinary heap.

#include <cstddef>
#include <new>
#include <utility>

namespace platform {

// At least `bytes` of memory aligned for any type; throws std::bad_alloc.
void* allocateLarge(std::size_t bytes);
// Gives back memory from allocateLarge, with the size it was asked for.
void releaseLarge(void* memory, std::size_t bytes) noexcept;
// Gives the blocks kept for later buffers back to the system, at the end of
// a job whose buffers are gone: the process shrinks to what it holds.
void releaseKeptLarge() noexcept;

// A standard allocator over allocateLarge. Elements built without a value
// are default-initialised, so that a buffer of plain numbers resized before
// it is filled is not written twice.
template <class T>
struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(allocateLarge(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { releaseLarge(memory, count * sizeof(T)); }

    template <class U>
    void construct(U* at) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Arguments>
    void construct(U* at, Arguments&&... arguments) {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }

    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace platform
