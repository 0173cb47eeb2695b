#pragma once
// How finely the tool drawings cut an arc of the outline into segments.

#include <cmath>
#include <cstdint>
#include <numbers>

// trunc(sweep / step) + 1 segments, the step being the chord angle whose
// sagitta is the tolerance (a quarter turn for an arc within the tolerance).
inline uint32_t toolArcSegments(double radius, double sweep, double tolerance) {
    const double step =
        radius > tolerance && tolerance > 0 ? 2 * std::acos(1 - tolerance / radius) : std::numbers::pi / 2;
    const double count = std::trunc(sweep / step) + 1;
    return count < 1e6 ? static_cast<uint32_t>(count) : 1000000u;
}
