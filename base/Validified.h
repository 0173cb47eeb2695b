#pragma once
// A value that may be missing: returned by parsers and lookups that can fail.

#include <utility>

template <class T>
class Validified {
public:
    Validified() = default;
    Validified(T value) : value_(std::move(value)), valid_(true) {}

    bool isValid() const { return valid_; }
    const T& getValue() const { return value_; }
    T& getValue() { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    T valueOr(T fallback) const { return valid_ ? value_ : std::move(fallback); }
    bool operator==(const Validified& other) const {
        return valid_ == other.valid_ && (!valid_ || value_ == other.value_);
    }

private:
    T value_{};
    bool valid_ = false;
};
