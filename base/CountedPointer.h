#pragma once
// Counted pointer for objects that carry no count of their own: the count lives
// in a separate cell shared by every CountedPointer that holds the object.
// Empty pointers share one static cell that is never freed.

#include <atomic>
#include <cstdint>
#include <utility>

namespace detail {
std::atomic<uint32_t>* emptyCountCell();
}

template <class T>
class CountedPointer {
public:
    CountedPointer() : count_(detail::emptyCountCell()) { count_->fetch_add(1, std::memory_order_relaxed); }
    explicit CountedPointer(T* object)
        : object_(object), count_(object ? new std::atomic<uint32_t>(1) : detail::emptyCountCell()) {
        if (!object) {
            count_->fetch_add(1, std::memory_order_relaxed);
        }
    }
    CountedPointer(const CountedPointer& other) : object_(other.object_), count_(other.count_) {
        count_->fetch_add(1, std::memory_order_relaxed);
    }
    ~CountedPointer() { release(); }

    CountedPointer& operator=(const CountedPointer& other) {
        other.count_->fetch_add(1, std::memory_order_relaxed);
        T* object = other.object_;
        std::atomic<uint32_t>* count = other.count_;
        release();
        object_ = object;
        count_ = count;
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    uint32_t useCount() const { return count_ ? count_->load() : 0; }

private:
    void release() {
        if (count_ == nullptr) {
            return;
        }
        std::atomic<uint32_t>* count = std::exchange(count_, nullptr);
        T* object = std::exchange(object_, nullptr);
        if (count->fetch_sub(1, std::memory_order_acq_rel) == 1 && count != detail::emptyCountCell()) {
            delete count;
            delete object;
        }
    }

    T* object_ = nullptr;
    std::atomic<uint32_t>* count_ = nullptr;
};
