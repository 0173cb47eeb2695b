#pragma once
// Finds the legacy record in an operation's data area, reads its header and
// the layout its build wrote, carries that layout to the current one and
// decodes it into a LegacyParameterRecord completed from the operation.
//
// The data area is outside input: every read asks the area for a fixed number
// of bytes and fails when the area cannot give them; the decoder never reads
// beyond the 1,090-byte current image.

#include <array>
#include <cstddef>
#include <cstdint>

#include "qor/legacy/LegacyLayoutMigration.h"

class LegacyParameterRecord;
namespace mastercam {
class Operation;
}

// The record carried to the current layout.
using LegacyImage = std::array<uint8_t, kLegacyCurrentSize>;

// The data area as the host binding reads it: `size` bytes placed with
// arrangement 0 to 3 (any other number reads as 0); false, the buffer
// untouched, when the arrangement cannot hold that many bytes.
class LegacyDataArea {
public:
    virtual bool read(void* buffer, size_t size, int arrangement) const = 0;

protected:
    ~LegacyDataArea() = default;
};

// The values of the 16-byte header every layout begins with.
struct LegacyHeader {
    uint32_t value24;  // bytes 9 to 11
    uint32_t major;
    uint32_t minor;
    uint32_t micro;
    // Byte 15, with byte 8 as its high byte from major version 2 on.
    uint32_t build;
};
LegacyHeader decodeLegacyHeader(const uint8_t (&header)[16]);

// The second read of a record: the size of its build's own layout and the
// arrangement that build stored it with. Size 0 when there is none: builds
// below 24 are not imported, and the current layout (builds 31657 on) is what
// the first read already holds.
struct LegacyReadPlan {
    uint16_t size = 0;
    int arrangement = 0;
};
LegacyReadPlan getLegacyReadPlan(uint32_t build);

// The strategies a legacy record may hold: 0 to 23.
bool isLegacyStrategy(int32_t strategy);

// The record of the area in the current layout: the first 1,090 bytes through
// arrangement 0, else the first of arrangements 1 to 3 that holds them; the
// tag must begin them; then the build's own layout, carried forward (lengths
// the steps insert take the document's unit). False when any read fails, the
// tag is missing, the build is below 24 or its layout cannot be carried.
bool readLegacyImage(const LegacyDataArea& area, bool metric, LegacyImage& image);

// Reads the area's record into `record` and completes it from `operation`. On
// false the record may hold part of the values; it is no successful import.
bool importLegacyRecord(LegacyParameterRecord& record, const LegacyDataArea& area,
                        const mastercam::Operation& operation, bool metric);

// The whole import of the listed operation `operationId` in the document's
// unit. False for 0, an unknown identifier, an operation that is not the
// add-in's, and every failure of importLegacyRecord.
bool importFromOperation(LegacyParameterRecord& record, uint32_t operationId);
