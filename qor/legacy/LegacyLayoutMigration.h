#pragma once
// The stored legacy record changed its byte layout with the builds that wrote
// it: 33 layouts, from 342 bytes (build 24) to the current 1090 bytes (build
// 31657 on), joined by 32 migration steps. A step builds the next layout from
// the previous one by the rows of its table: it copies byte ranges, inserts new
// fields with their defaults in the document's unit, narrows and widens reals
// and folds flags into bit words. Images are little-endian and packed.
//
// A step reads the strategy from the old image; the rows of a strategy it does
// not know are skipped (the strategy section stays zero) and "Unhandled
// strategy." is reported once per step in the life of the process. Rows for
// all strategies, the head and the trailing tag among them, always apply.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

// The record tag at bytes 0-7 of every image: "VARNO" and three zero bytes.
inline constexpr uint8_t kLegacyRecordTag[8] = {'V', 'A', 'R', 'N', 'O', 0, 0, 0};

// Where a layout keeps its strategy: a signed int32 or an unsigned byte.
struct LegacyStrategyField {
    uint16_t offset;
    uint8_t width;  // 4 or 1
};

enum class LegacyRowOp : uint8_t {
    Copy,              // old bytes `source` to `sourceLast`, unchanged
    Double,            // a double: `metric` in a millimetre document, else `inch`
    Float,             // a float: `metric`, else `inch`
    Int32,             // an int32 `metric`
    Byte,              // a byte `metric`
    CodePage,          // a uint32: the process's ANSI code page
    FloatFromDouble,   // the old double at `source`, rounded to the nearest float
    DoubleFromFloat,   // the old float at `source`, widened
    Bits,              // the old little-endian word at `source` (as wide as the new bytes) with
                       // `clear` bits cleared, `set` bits set and each `condition` bit set when
                       // its old byte is not 0
    Int32WhenByte,     // an int32 `metric` when the old byte at `source` is not 0, else 0
    TrailingTag,       // old `source` to `sourceLast` when not all zero; else the record tag when
                       // the old byte 15 (the writing build) is 95 to 103, else zero
    Int32ByStrategy,   // an int32: `special` for the strategies in `set`, else `metric`, for every
                       // strategy, known or not; written first, strategy rows may overwrite it
    DoubleByStrategy,  // a double: `special` (by unit) for the strategies in `set`, known or not,
                       // else `metric` / `inch`
};

// Strategy set of a row: a bit per strategy 0 to 31, or every strategy, known
// to the step or not.
inline constexpr uint32_t kAllStrategies = 0xFFFFFFFFu;
constexpr uint32_t strategies(std::initializer_list<int> values) {
    uint32_t mask = 0;
    for (int value : values) {
        mask |= 1u << value;
    }
    return mask;
}
constexpr uint32_t strategyRange(int first, int last) {
    uint32_t mask = 0;
    for (int value = first; value <= last; ++value) {
        mask |= 1u << value;
    }
    return mask;
}

struct LegacyMigrationRow {
    struct Condition {
        uint8_t bit = 0;
        uint16_t oldByte = 0;
        bool used = false;
    };

    uint32_t strategies = kAllStrategies;
    uint16_t first = 0;  // new bytes, both ends included
    uint16_t last = 0;
    LegacyRowOp op = LegacyRowOp::Copy;
    uint16_t source = 0;  // old bytes, both ends included, where the op reads
    uint16_t sourceLast = 0;
    double metric = 0;
    double inch = 0;
    double special[2] = {0, 0};  // millimetre and inch value of the *ByStrategy ops
    uint32_t clear = 0;
    uint32_t set = 0;
    Condition conditions[2] = {};

    // One past the last new byte written and the last old byte read (0 for no read).
    constexpr uint32_t writeEnd() const { return last + 1u; }
    uint32_t readEnd() const;
    bool appliesTo(uint32_t strategyBit) const {
        return strategies == kAllStrategies || (strategies & strategyBit);
    }
};

struct LegacyMigrationStep {
    uint16_t oldSize;
    uint16_t newSize;
    LegacyStrategyField strategyField;  // in the old image
    uint32_t known;                     // strategies whose rows the step has
    std::span<const LegacyMigrationRow> rows;
};

// One row of the chain: the layout and the builds that wrote it. The step that
// leaves layout i is step i + 1; the last layout is the current one.
struct LegacyLayout {
    uint32_t firstBuild;
    uint16_t size;
    LegacyStrategyField strategyField;
};

inline constexpr uint32_t kLegacyFirstBuild = 24;
inline constexpr uint16_t kLegacyCurrentSize = 1090;
inline constexpr int kLegacyLayoutCount = 33;
inline constexpr int kLegacyStepCount = 32;

// The 33 layouts in chain order.
std::span<const LegacyLayout> getLegacyLayouts();
// The index of the layout that `build` wrote; -1 for builds below 24.
int findLegacyLayout(uint32_t build);

// Step 1 to 32. Steps not built yet answer an empty step (no rows, sizes 0).
const LegacyMigrationStep& getLegacyMigrationStep(int number);

// The strategy in the old image's field (a byte unsigned, an int32 signed).
int32_t readLegacyStrategy(std::span<const uint8_t> image, LegacyStrategyField field);

// Builds the image of the step's new layout from `old`, which must have the
// step's old size (else an empty image). `metric`: the host document is in
// millimetres; it chooses the defaults of inserted lengths only.
std::vector<uint8_t> migrateLegacyLayout(int stepNumber, std::span<const uint8_t> old, bool metric);

// Carries an image that `build` wrote through every later step to the current
// layout. False, with the image untouched, for a build below 24, an image whose
// size is not its layout's, or a chain that holds a step not built yet.
bool migrateLegacyImage(std::vector<uint8_t>& image, uint32_t build, bool metric);

// Lets the next unknown strategy of every step be reported again; for tests.
void resetLegacyMigrationReports();
