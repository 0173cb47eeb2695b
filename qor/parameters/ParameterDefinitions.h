#pragma once
// How built-in defaults are written: entries of an identifier and a typed value,
// values chosen by the unit of the set and, for a few, by its strategy.
// Built-in lengths, feeds and tolerances have a millimetre value and an inch
// value that is the millimetre value divided by 25 (not 25.4).

#include <cstdint>
#include <span>
#include <utility>

#include "geometry/Unit.h"
#include "qor/parameters/ParameterContainer.h"
#include "qor/parameters/Strategy.h"

using DefaultEntry = std::pair<ParameterID, Parameter>;

// The inch value for unit 0, the millimetre value for every other unit.
inline double selectByUnit(Unit unit, double inches, double millimetres) {
    return unit == UNIT_INCHES ? inches : millimetres;
}

// A millimetre value in the set's unit: divided by 25 for inches.
double toUnit(double millimetres, Unit unit);

// The default of the direction setting: 1 for strategies 0, 1, 2, 8, 9, 10, 11
// and 18; 2 for 5 and 6; 0 for every other value.
int32_t getDefaultDirection(Strategy::Type type);

// A container of the entries in list order; an identifier already present keeps
// its first entry.
ParameterContainer toContainer(std::span<const DefaultEntry> entries);
