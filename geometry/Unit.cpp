#include "geometry/Unit.h"

double getUnitFactor(int32_t from, int32_t to) {
    static const double factors[4] = {1.0, 25.4, 0.03937007874015748, 1.0};
    // Records carry the unit as a plain integer; keep the index inside the table.
    int f = from == UNIT_INCHES ? 0 : 1;
    int t = to == UNIT_INCHES ? 0 : 1;
    return factors[f * 2 + t];
}
