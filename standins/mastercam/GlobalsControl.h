#pragma once
// Test control of the host's document unit, version and milling types.

#include <cstdint>
#include <set>

#include "standins/mastercam/Api.h"

namespace mastercam::control {

enum class DocumentUnit { ENGLISH, METRIC, NEITHER };

MCHOST_API void setDocumentUnit(DocumentUnit unit);
MCHOST_API void setVersion(uint8_t major, uint8_t minor, uint8_t release);
// The operation types op_is_milling answers 1 for (default: 16 and the
// classic milling types 1 to 15, 17 to 30).
MCHOST_API void setMillingTypes(const std::set<int>& types);

}  // namespace mastercam::control
