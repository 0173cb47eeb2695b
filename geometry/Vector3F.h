/*
 * Holds points and directions as three floats and does their arithmetic in float, with an explicit
 * narrowing from Vector3D and a widening back. Lengths and distances build on the squared length.
 * IntervalF is a separate running range that grows through extend().
 */
#pragma once
// Single-precision points and directions for stored toolpaths, where a move must
// stay small; arithmetic and square roots are done in float.

#include <algorithm>
#include <cmath>

#include "geometry/Vector3D.h"

class Vector3F {
public:
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3F() = default;
    constexpr Vector3F(float x, float y, float z) : x(x), y(y), z(z) {}
    // Each component narrowed to float.
    explicit constexpr Vector3F(const Vector3D& v)
        : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}

    // Widening is exact, so narrowing the result again gives back the same floats.
    constexpr Vector3D toVector3D() const { return Vector3D(x, y, z); }

    constexpr Vector3F operator+(const Vector3F& o) const { return Vector3F(x + o.x, y + o.y, z + o.z); }
    constexpr Vector3F operator-(const Vector3F& o) const { return Vector3F(x - o.x, y - o.y, z - o.z); }
    constexpr Vector3F operator*(float s) const { return Vector3F(x * s, y * s, z * s); }
    // Exact comparison without a tolerance: 0 equals -0, and a NaN component makes a vector
    // unequal even to itself.
    constexpr bool operator==(const Vector3F& o) const { return x == o.x && y == o.y && z == o.z; }

    constexpr float dot(const Vector3F& o) const { return x * o.x + y * o.y + z * o.z; }
    // The squares are floats too: a component of 1e20 gives infinity here, and so an infinite
    // length.
    constexpr float getSquaredLength() const { return x * x + y * y + z * z; }
    float getLength() const { return std::sqrt(getSquaredLength()); }
    float distanceTo(const Vector3F& o) const { return (*this - o).getLength(); }
};

constexpr Vector3F operator*(float s, const Vector3F& v) { return v * s; }

// The tool axis of a three-axis move.
inline constexpr Vector3F DEFAULT_TOOL_AXIS_F(0.0f, 0.0f, 1.0f);
inline constexpr Vector3D DEFAULT_TOOL_AXIS(0.0, 0.0, 1.0);

// A closed single-precision interval {minimum, maximum}.
class IntervalF {
public:
    float minimum = 0;
    float maximum = 0;

    // The default is {0, 0}, not an empty interval: extending it by 5 gives {0, 5}. Start from the
    // first value to leave 0 out.
    constexpr IntervalF() = default;
    explicit constexpr IntervalF(float value) : minimum(value), maximum(value) {}
    constexpr IntervalF(float minimum, float maximum) : minimum(minimum), maximum(maximum) {}

    void extend(float value) {
        // The stored bound comes first, so a NaN value compares false and leaves both bounds as
        // they are.
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    void extend(const IntervalF& other) {
        minimum = std::min(minimum, other.minimum);
        maximum = std::max(maximum, other.maximum);
    }
    constexpr float getMinimum() const { return minimum; }
    constexpr float getMaximum() const { return maximum; }
};

static_assert(sizeof(Vector3F) == 3 * sizeof(float), "Vector3F is three floats");
