/*
 * Carries the stored image of an old record forward to the current layout by interpreting tables
 * of rows. findLegacyLayout turns the build into a place in the chain, and migrateLegacyImage then
 * feeds the output of each step to the next one. migrateLegacyLayout starts every new image from
 * zeros, reads the strategy from the old image and applies the rows in two passes through
 * applyRow, so a byte that no row writes stays zero. Row offsets are not checked against the
 * images: the tables must fit the sizes of their step. The only state kept between calls is the
 * set of report flags.
 */
#include "qor/legacy/LegacyLayoutMigration.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/ReportOnce.h"
#include "qor/legacy/LegacyMigrationTables.h"

namespace {

// The width also decides the sign in readLegacyStrategy: four bytes can come out negative, one
// byte gives 0 to 255.
constexpr LegacyStrategyField INT32_AT(uint16_t offset) { return {offset, 4}; }
constexpr LegacyStrategyField BYTE_AT(uint16_t offset) { return {offset, 1}; }

// The chain, oldest layout first.
constexpr std::array<LegacyLayout, kLegacyLayoutCount> kLayouts{{
    {24, 342, INT32_AT(75)},   {31, 344, INT32_AT(75)},   {32, 353, INT32_AT(72)},
    {33, 353, INT32_AT(72)},   {37, 413, INT32_AT(72)},   {40, 425, INT32_AT(76)},
    {45, 437, INT32_AT(88)},   {47, 445, INT32_AT(88)},   {57, 445, INT32_AT(88)},
    {62, 573, INT32_AT(88)},   {69, 621, INT32_AT(88)},   {74, 629, INT32_AT(88)},
    {89, 650, BYTE_AT(88)},    {95, 779, BYTE_AT(88)},    {104, 787, BYTE_AT(88)},
    {106, 787, BYTE_AT(88)},   {127, 787, BYTE_AT(88)},   {137, 787, BYTE_AT(88)},
    {6000, 723, BYTE_AT(88)},  {30964, 935, BYTE_AT(40)}, {30975, 943, BYTE_AT(40)},
    {30982, 951, BYTE_AT(40)}, {31026, 967, BYTE_AT(40)}, {31097, 967, BYTE_AT(40)},
    {31104, 967, BYTE_AT(40)}, {31115, 967, BYTE_AT(40)}, {31134, 967, BYTE_AT(40)},
    {31135, 967, BYTE_AT(40)}, {31162, 979, BYTE_AT(40)}, {31185, 983, BYTE_AT(40)},
    {31193, 983, BYTE_AT(40)}, {31521, 995, BYTE_AT(40)}, {31657, kLegacyCurrentSize, BYTE_AT(40)},
}};

// One flag per step, at the step number minus 1. They are atomic because they are shared by all
// migrations in the process.
std::array<std::atomic<bool>, kLegacyStepCount> reported{};

// The size 0 is the mark that callers test for. It is a static object because
// getLegacyMigrationStep returns a reference to it.
const LegacyMigrationStep kNotBuilt{0, 0, {0, 1}, 0, {}};

// Puts the word together byte by byte, lowest first, so bytes 34 12 (hex) with width 2 give
// 0x1234. The width may be 4 at most, the size of the result.
uint32_t readWord(std::span<const uint8_t> image, uint32_t offset, uint32_t width) {
    uint32_t word = 0;
    for (uint32_t i = 0; i < width; ++i) {
        word |= static_cast<uint32_t>(image[offset + i]) << (8 * i);
    }
    return word;
}

void writeWord(std::span<uint8_t> image, uint32_t offset, uint32_t width, uint32_t word) {
    for (uint32_t i = 0; i < width; ++i) {
        image[offset + i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

// Copies through memcpy because packed fields start at odd offsets such as 75, where a direct
// access would be misaligned. The bytes are taken in the host's order, so this relies on a
// little-endian host.
template <class T>
T readValue(std::span<const uint8_t> image, uint32_t offset) {
    T value;
    std::memcpy(&value, image.data() + offset, sizeof value);
    return value;
}

template <class T>
void writeValue(std::span<uint8_t> image, uint32_t offset, T value) {
    std::memcpy(image.data() + offset, &value, sizeof value);
}

// Rounds to the nearest float; a double beyond the float range becomes an
// infinity of its sign instead of an undefined conversion.
float toNearestFloat(double value) {
    // Half an ulp above the largest float: from here on, rounding gives infinity.
    constexpr double limit = 0x1.ffffffp127;
    // NaN and infinities skip this branch and convert unchanged; 1e39 becomes infinity and -1e39
    // minus infinity.
    if (std::isfinite(value) && std::fabs(value) >= limit) {
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value > 0 ? 1 : -1));
    }
    return static_cast<float>(value);
}

// Writes the new bytes of one row; the caller has already decided that the row applies. The width
// comes from the new range alone, so a copied source range must be equally long.
void applyRow(const LegacyMigrationRow& row, std::span<const uint8_t> old, std::span<uint8_t> out,
              bool metric, uint32_t strategyBit) {
    const uint32_t width = row.writeEnd() - row.first;
    const double chosen = metric ? row.metric : row.inch;
    switch (row.op) {
        case LegacyRowOp::Copy:
            std::memcpy(out.data() + row.first, old.data() + row.source, width);
            break;
        case LegacyRowOp::Double:
            writeValue(out, row.first, chosen);
            break;
        case LegacyRowOp::Float:
            writeValue(out, row.first, toNearestFloat(chosen));
            break;
        case LegacyRowOp::Int32:
            writeValue(out, row.first, static_cast<int32_t>(row.metric));
            break;
        case LegacyRowOp::Byte:
            out[row.first] = static_cast<uint8_t>(row.metric);
            break;
        case LegacyRowOp::CodePage:
            writeValue(out, row.first, getCodePage());
            break;
        case LegacyRowOp::FloatFromDouble:
            writeValue(out, row.first, toNearestFloat(readValue<double>(old, row.source)));
            break;
        case LegacyRowOp::DoubleFromFloat:
            writeValue(out, row.first, static_cast<double>(readValue<float>(old, row.source)));
            break;
        case LegacyRowOp::Bits: {
            // Clearing comes first, so a condition can decide a cleared bit: with clear 4 and a
            // condition on bit 2, the bit ends as 1 only if the condition's old byte is not 0.
            uint32_t word = (readWord(old, row.source, width) & ~row.clear) | row.set;
            for (const LegacyMigrationRow::Condition& condition : row.conditions) {
                if (condition.used && old[condition.oldByte] != 0) {
                    word |= 1u << condition.bit;
                }
            }
            writeWord(out, row.first, width, word);
            break;
        }
        case LegacyRowOp::Int32WhenByte:
            writeValue(out, row.first, old[row.source] != 0 ? static_cast<int32_t>(row.metric) : 0);
            break;
        case LegacyRowOp::Int32ByStrategy:
            // Here `set` is a strategy set, not bits to write. A strategy outside 0 to 31 arrives
            // as the bit 0 and so gets `metric`.
            writeValue(out, row.first,
                       static_cast<int32_t>((row.set & strategyBit) ? row.special[0] : row.metric));
            break;
        case LegacyRowOp::DoubleByStrategy:
            writeValue(out, row.first, (row.set & strategyBit) ? row.special[metric ? 0 : 1] : chosen);
            break;
        case LegacyRowOp::TrailingTag: {
            const auto tail = old.subspan(row.source, width);
            if (std::any_of(tail.begin(), tail.end(), [](uint8_t b) { return b != 0; })) {
                std::memcpy(out.data() + row.first, tail.data(), width);
            } else if (old[15] >= 95 && old[15] <= 103) {
                // Builds 95 to 103 could leave the trailing tag zero.
                std::memcpy(out.data() + row.first, kLegacyRecordTag, std::min<uint32_t>(width, 8));
            }
            break;
        }
    }
}

}  // namespace

// Conditions are counted too, since their bytes may lie beyond the source range. A copy whose last
// old byte is 786 gives 787.
uint32_t LegacyMigrationRow::readEnd() const {
    uint32_t end = 0;
    switch (op) {
        case LegacyRowOp::Copy:
        case LegacyRowOp::FloatFromDouble:
        case LegacyRowOp::DoubleFromFloat:
        case LegacyRowOp::Bits:
        case LegacyRowOp::Int32WhenByte:
        case LegacyRowOp::TrailingTag:
            end = sourceLast + 1u;
            break;
        default:
            break;
    }
    for (const Condition& condition : conditions) {
        if (condition.used) {
            end = std::max<uint32_t>(end, condition.oldByte + 1u);
        }
    }
    return end;
}

std::span<const LegacyLayout> getLegacyLayouts() { return kLayouts; }

// Searches from the newest layout down, so the table must stay in ascending order of builds: 5999
// finds the layout of build 137, 6000 the next one.
int findLegacyLayout(uint32_t build) {
    for (int i = kLegacyLayoutCount - 1; i >= 0; --i) {
        if (build >= kLayouts[i].firstBuild) {
            return i;
        }
    }
    return -1;
}

const LegacyMigrationStep& getLegacyMigrationStep(int number) {
    const std::span<const LegacyMigrationStep> early = getLegacyMigrationSteps1To17();
    const std::span<const LegacyMigrationStep> late = getLegacyMigrationSteps18To32();
    if (number >= 1 && static_cast<size_t>(number) <= early.size()) {
        return early[number - 1];
    }
    // A number of 0 or less wraps to a huge index here, so the sign is tested again below. With 17
    // early steps, number 18 gives index 0.
    const size_t index = static_cast<size_t>(number) - early.size() - 1;
    if (number > 0 && index < late.size()) {
        return late[index];
    }
    return kNotBuilt;
}

int32_t readLegacyStrategy(std::span<const uint8_t> image, LegacyStrategyField field) {
    if (field.offset + field.width > image.size()) {
        return -1;
    }
    return field.width == 1 ? image[field.offset] : readValue<int32_t>(image, field.offset);
}

std::vector<uint8_t> migrateLegacyLayout(int stepNumber, std::span<const uint8_t> old, bool metric) {
    const LegacyMigrationStep& step = getLegacyMigrationStep(stepNumber);
    // The test for 0 is needed because an empty image would match the size of a step that is not
    // built. It also keeps invalid step numbers away from the flag index below.
    if (step.oldSize == 0 || old.size() != step.oldSize) {
        return {};
    }
    std::vector<uint8_t> out(step.newSize, 0);
    const int32_t strategy = readLegacyStrategy(old, step.strategyField);
    // The range is tested before the shift, since shifting a 32-bit mask by a negative count or by
    // 32 and more is undefined.
    const bool known = strategy >= 0 && strategy < 32 && (step.known >> strategy) & 1u;
    if (!known) {
        reportOnce(reported[stepNumber - 1], u"Unhandled strategy.", SourceLocation{u"Parameters", 0, u""});
    }
    // Fields written for every strategy before the section; then the other
    // rows, which never overlap for one strategy, in any order.
    const uint32_t strategyBit = strategy >= 0 && strategy < 32 ? 1u << strategy : 0;
    // This pass ignores the known set, so unknown strategies get these values too. The second pass
    // may replace them: step 19 writes 506-509 here, then copies old bytes over them for strategy
    // 1.
    for (const LegacyMigrationRow& row : step.rows) {
        if (row.op == LegacyRowOp::Int32ByStrategy) {
            applyRow(row, old, out, metric, strategyBit);
        }
    }
    // For an unknown strategy this is 0, which lets only the rows for all strategies through.
    // applyRow still receives the real bit for its *ByStrategy choices.
    const uint32_t knownBit = known ? strategyBit : 0;
    for (const LegacyMigrationRow& row : step.rows) {
        if (row.op != LegacyRowOp::Int32ByStrategy && row.appliesTo(knownBit)) {
            applyRow(row, old, out, metric, strategyBit);
        }
    }
    return out;
}

bool migrateLegacyImage(std::vector<uint8_t>& image, uint32_t build, bool metric) {
    const int layout = findLegacyLayout(build);
    if (layout < 0 || image.size() != kLayouts[layout].size) {
        return false;
    }
    // The whole chain is checked before the first step runs, because the loop below overwrites the
    // image and could not restore it.
    for (int number = layout + 1; number <= kLegacyStepCount; ++number) {
        if (getLegacyMigrationStep(number).oldSize == 0) {
            return false;
        }
    }
    // Build 31200 has layout index 30, so steps 31 and 32 run: 983 to 995 to 1090 bytes. An image
    // of the last layout runs no step and is returned as it is.
    for (int number = layout + 1; number <= kLegacyStepCount; ++number) {
        image = migrateLegacyLayout(number, image, metric);
    }
    return true;
}

void resetLegacyMigrationReports() {
    for (std::atomic<bool>& flag : reported) {
        flag.store(false);
    }
}
