#pragma once
// Test control of the host's operation database.

#include <cstddef>
#include <cstdint>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam::control {

// Adds a copy of `record` at the end of the list with its own entity; an
// identifier of 0 gets the next free one. Answers the identifier, or 0 when
// the identifier is taken or negative.
MCHOST_API int32_t addOperation(const operation& record);
MCHOST_API size_t operationCount();
// The live record, or null.
MCHOST_API const operation* findOperation(int32_t id);
// Sets the time stamp of the operation's entity.
MCHOST_API bool setOperationTime(int32_t id, int32_t seconds);
// Removes or restores the current-operation record (restored zeroed).
MCHOST_API void setCurrentOperationRecord(bool exists);

}  // namespace mastercam::control
