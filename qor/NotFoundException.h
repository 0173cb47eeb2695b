#pragma once
// Thrown when a looked-up item does not exist.

#include <string>
#include <utility>

#include "base/Exception.h"

class NotFoundException : public Exception {
public:
    NotFoundException() = default;
    explicit NotFoundException(std::u16string message) : Exception(std::move(message)) {}
};
