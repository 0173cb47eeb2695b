#pragma once
// The settings of the record's strategy, bytes 642 to 1081 of the current
// legacy layout, decoded into the record's block of that strategy with the
// corrections earlier builds need. The blocks of other strategies keep their
// constructed values.

#include <cstddef>
#include <cstdint>

class LegacyImageFields;
class LegacyParameterRecord;
namespace mastercam {
class Operation;
}

// Decodes the block of `record.strategy` from `image` of `build`; the record's
// tool must be in place (percentages follow its diameter). `metric` is the
// document's unit; `operation` supplies the model text of the earliest pocket
// records. A strategy without a block is reported once per process.
void decodeLegacyStrategyBlock(LegacyParameterRecord& record, const LegacyImageFields& image, uint32_t build,
                               bool metric, const mastercam::Operation& operation);

// Lets the next strategy without a block be reported again (for tests).
void resetLegacyStrategyBlockReport();
