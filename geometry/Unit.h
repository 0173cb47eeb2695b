#pragma once
// Length units of NC records and tools.

#include <cstdint>

enum Unit : int32_t { UNIT_INCHES = 0, UNIT_MILLIMETERS = 1 };

// The factor by which a length in unit `from` is multiplied to give unit `to`:
// 1 between equal units, 25.4 from inches to millimetres, 0.03937007874015748
// back. Any unit value other than 0 counts as millimetres.
double getUnitFactor(int32_t from, int32_t to);
