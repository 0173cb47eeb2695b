/*
 * A non-empty Reference holds one count on its object, taken by acquire and given back by release;
 * the release that brings the count to 0 deletes the object. Copies add a count, while moves carry
 * the existing one over and leave the source empty.
 */
#pragma once
// Intrusive counted pointer to a ReferenceCountable. Dereferencing an empty
// Reference throws NullPointerException instead of touching a null pointer.

#include <cstddef>
#include <utility>

#include "base/ReferenceCountable.h"

[[noreturn]] void throwNullPointerException();

template <class T>
class Reference {
public:
    Reference() = default;
    Reference(std::nullptr_t) {}
    // The count lives in the object and starts at 0, so the first Reference to a new object brings
    // it to 1.
    Reference(T* object) : object_(object) { acquire(); }
    Reference(const Reference& other) : object_(other.object_) { acquire(); }
    Reference(Reference&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    Reference(const Reference<U>& other) : object_(other.get()) {
        acquire();
    }
    ~Reference() { release(); }

    Reference& operator=(const Reference& other) {
        // Take the new reference before dropping the old one: self-assignment is safe.
        T* incoming = other.object_;
        if (incoming) {
            incoming->addReference();
        }
        release();
        object_ = incoming;
        return *this;
    }
    Reference& operator=(Reference&& other) noexcept {
        // Without this check, moving a Reference onto itself would release its object and leave it
        // empty.
        if (this != &other) {
            release();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    // The temporary takes its count before the old object is released, so assigning the pointer
    // already held goes 1, 2, 1 and deletes nothing.
    Reference& operator=(T* object) { return *this = Reference(object); }

    void reset() { release(); }
    T* get() const { return object_; }
    T* operator->() const {
        if (object_ == nullptr) {
            throwNullPointerException();
        }
        return object_;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const Reference& other) const { return object_ == other.object_; }

private:
    void acquire() {
        if (object_) {
            object_->addReference();
        }
    }
    void release() {
        if (object_) {
            T* old = object_;
            if (old->removeReference() == 0) {
                // Cleared before the delete, so a destructor that reaches back to this Reference
                // finds it empty.
                object_ = nullptr;
                delete old;
                return;
            }
            object_ = nullptr;
        }
    }

    T* object_ = nullptr;
};
