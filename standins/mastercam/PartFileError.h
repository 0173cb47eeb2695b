#pragma once
// What a part file load throws when the file cannot be read or its content is
// not a host state: the message names the file, the section and the entry.

#include <stdexcept>
#include <string>

#include "standins/mastercam/Api.h"

namespace mastercam {

class MCHOST_API PartFileError : public std::runtime_error {
public:
    explicit PartFileError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace mastercam
