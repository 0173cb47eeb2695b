#include "geometry/Angle.h"

#include <cmath>
#include <limits>

#include "geometry/Math.h"

double normalizeAngle(double a) {
    const double turn = Math::getTwoPi();
    if (std::isnan(a))
        return a;
    if (std::isinf(a))
        return std::numeric_limits<double>::quiet_NaN();
    // Whole turns one at a time, as long as a turn still changes the value; far
    // from zero (where it no longer does, or would take long) the remainder is
    // taken directly so that the loop always ends.
    if (std::fabs(a) > 65536 * turn) {
        a = std::fmod(a, turn);
        if (a < 0)
            a += turn;
        return a < turn ? a : 0.0;
    }
    while (a >= turn)
        a -= turn;
    while (a < 0)
        a += turn;
    // A tiny negative angle plus a turn rounds to the turn itself.
    return a < turn ? a : 0.0;
}
