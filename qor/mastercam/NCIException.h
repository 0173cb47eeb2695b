#pragma once
// What the host binding throws when the host refuses an NCI record written
// into an operation: no message of its own; the thrown copy names its class.

#include "base/Exception.h"

namespace mastercam {

class NCIException : public Exception {
public:
    NCIException() = default;
};

}  // namespace mastercam
