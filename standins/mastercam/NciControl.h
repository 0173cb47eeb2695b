#pragma once
// Test control of the host's NCI file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam::control {

// The records of an operation's section in order (empty when it has none),
// each whole: 6,368 bytes a record where the host keeps a move in a few
// dozen, so readers of a whole toolpath go through CBnciReadWrite instead.
MCHOST_API std::vector<nci_bin> nciRecords(int32_t id);
// The bytes the host keeps for the section's records.
MCHOST_API size_t nciStoredBytes(int32_t id);
// The section's records as the host's NCI file holds them: each a 16-bit
// length and the record's bytes without its trailing zeros (empty when the
// operation has no section).
MCHOST_API std::vector<uint8_t> nciSectionRecords(int32_t id);
// Whether the section of the operation exists (started, perhaps empty).
MCHOST_API bool hasNciSection(int32_t id);
// Removes or restores the NCI file object.
MCHOST_API void setNciFile(bool exists);

}  // namespace mastercam::control
