#pragma once
// The rows of the migration steps, written as the step tables give them, and
// the builders that keep each row to one line.

#include <span>

#include "qor/legacy/LegacyLayoutMigration.h"

namespace legacy_rows {

using Row = LegacyMigrationRow;
using Op = LegacyRowOp;
inline constexpr uint32_t ALL = kAllStrategies;

// new[first..last] = old[from..to]
constexpr Row copy(uint32_t s, uint16_t first, uint16_t last, uint16_t from, uint16_t to) {
    Row row;
    row.strategies = s;
    row.first = first;
    row.last = last;
    row.op = Op::Copy;
    row.source = from;
    row.sourceLast = to;
    return row;
}
constexpr Row value(Op op, uint32_t s, uint16_t first, uint16_t last, double metric, double inch) {
    Row row;
    row.strategies = s;
    row.first = first;
    row.last = last;
    row.op = op;
    row.metric = metric;
    row.inch = inch;
    return row;
}
// double mm / in; a single value is the same in both units
constexpr Row f64(uint32_t s, uint16_t first, uint16_t last, double metric, double inch) {
    return value(Op::Double, s, first, last, metric, inch);
}
constexpr Row f64(uint32_t s, uint16_t first, uint16_t last, double both) {
    return f64(s, first, last, both, both);
}
constexpr Row f32(uint32_t s, uint16_t first, uint16_t last, double metric, double inch) {
    return value(Op::Float, s, first, last, metric, inch);
}
constexpr Row f32(uint32_t s, uint16_t first, uint16_t last, double both) {
    return f32(s, first, last, both, both);
}
constexpr Row i32(uint32_t s, uint16_t first, uint16_t last, int32_t n) {
    return value(Op::Int32, s, first, last, n, n);
}
constexpr Row byte(uint32_t s, uint16_t at, uint8_t n) { return value(Op::Byte, s, at, at, n, n); }
constexpr Row codePage(uint32_t s, uint16_t first, uint16_t last) {
    return value(Op::CodePage, s, first, last, 0, 0);
}
// A float from the old double at `from`, a double from the old float at `from`.
constexpr Row narrow(uint32_t s, uint16_t first, uint16_t last, uint16_t from) {
    Row row = value(Op::FloatFromDouble, s, first, last, 0, 0);
    row.source = from;
    row.sourceLast = from + 7;
    return row;
}
constexpr Row widen(uint32_t s, uint16_t first, uint16_t last, uint16_t from) {
    Row row = value(Op::DoubleFromFloat, s, first, last, 0, 0);
    row.source = from;
    row.sourceLast = from + 3;
    return row;
}
// The old word at `from` (as wide as the new bytes) with bits cleared and set;
// bit b set when old byte x is not 0 for each {b, x} given.
struct When {
    uint8_t bit;
    uint16_t oldByte;
};
constexpr Row bits(uint32_t s, uint16_t first, uint16_t last, uint16_t from, uint32_t clear, uint32_t set,
                   std::initializer_list<When> conditions = {}) {
    Row row = value(Op::Bits, s, first, last, 0, 0);
    row.source = from;
    row.sourceLast = static_cast<uint16_t>(from + (last - first));
    row.clear = clear;
    row.set = set;
    int i = 0;
    for (When when : conditions) {
        row.conditions[i++] = {when.bit, when.oldByte, true};
    }
    return row;
}
// int32 n when old byte `at` is not 0, else 0
constexpr Row i32When(uint32_t s, uint16_t first, uint16_t last, int32_t n, uint16_t at) {
    Row row = value(Op::Int32WhenByte, s, first, last, n, n);
    row.source = at;
    row.sourceLast = at;
    return row;
}
constexpr Row trailingTag(uint32_t s, uint16_t first, uint16_t last, uint16_t from, uint16_t to) {
    Row row = copy(s, first, last, from, to);
    row.op = Op::TrailingTag;
    return row;
}

// int32 `special` for the strategies in `set`, `otherwise` for all others,
// known or not, written before the strategy rows.
constexpr Row i32ByStrategy(uint16_t first, uint16_t last, uint32_t set, int32_t special, int32_t otherwise) {
    Row row = value(Op::Int32ByStrategy, ALL, first, last, otherwise, otherwise);
    row.set = set;
    row.special[0] = row.special[1] = special;
    return row;
}
// double special mm / in for the strategies in `set`, known or not; else mm / in.
constexpr Row f64ByStrategy(uint16_t first, uint16_t last, uint32_t set, double specialMetric,
                            double specialInch, double metric, double inch) {
    Row row = value(Op::DoubleByStrategy, ALL, first, last, metric, inch);
    row.set = set;
    row.special[0] = specialMetric;
    row.special[1] = specialInch;
    return row;
}

// Bit n as a mask.
constexpr uint32_t bit(int n) { return 1u << n; }
constexpr uint32_t S(std::initializer_list<int> values) { return strategies(values); }
constexpr uint32_t R(int first, int last) { return strategyRange(first, last); }

}  // namespace legacy_rows

// Steps 1 to 17 and 18 to 32, in order.
std::span<const LegacyMigrationStep> getLegacyMigrationSteps1To17();
std::span<const LegacyMigrationStep> getLegacyMigrationSteps18To32();
