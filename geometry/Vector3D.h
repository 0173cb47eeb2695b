#pragma once
// A point or direction in space: three doubles and nothing else, since lists of
// these values are handed to the toolpath kernel in memory.

#include <algorithm>
#include <cmath>
#include <iosfwd>
#include <string>

#include "geometry/Math.h"

class Vector3D {
public:
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Vector3D() = default;
    constexpr Vector3D(double x, double y, double z) : x(x), y(y), z(z) {}
    static constexpr Vector3D zero() { return Vector3D(); }

    constexpr double getX() const { return x; }
    constexpr double getY() const { return y; }
    constexpr double getZ() const { return z; }
    void setX(double value) { x = value; }
    void setY(double value) { y = value; }
    void setZ(double value) { z = value; }
    // The coordinate of index 0, 1 or 2; any other index gives x.
    constexpr double operator[](int index) const { return index == 1 ? y : index == 2 ? z : x; }
    double& operator[](int index) { return index == 1 ? y : index == 2 ? z : x; }

    constexpr Vector3D operator+(const Vector3D& o) const { return Vector3D(x + o.x, y + o.y, z + o.z); }
    constexpr Vector3D operator-(const Vector3D& o) const { return Vector3D(x - o.x, y - o.y, z - o.z); }
    constexpr Vector3D operator-() const { return Vector3D(-x, -y, -z); }
    constexpr Vector3D operator*(double s) const { return Vector3D(x * s, y * s, z * s); }
    Vector3D& operator+=(const Vector3D& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3D& operator-=(const Vector3D& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3D& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    // Exact comparison of each coordinate; a NaN coordinate always differs.
    constexpr bool operator==(const Vector3D& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3D& o) const { return x != o.x || y != o.y || z != o.z; }

    constexpr double dot(const Vector3D& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vector3D cross(const Vector3D& o) const {
        return Vector3D(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    constexpr double getSquaredLength() const { return x * x + y * y + z * z; }
    double getLength() const { return std::sqrt(getSquaredLength()); }

    // Squared length at least 1e-18 (inclusive).
    constexpr bool isNonZero() const { return getSquaredLength() >= Math::getSquaredEpsilon(); }

    // Multiplied by 1 / length; a vector shorter than the tolerance gives (0, 0, 1).
    Vector3D normalized() const {
        double squared = getSquaredLength();
        if (squared >= Math::getSquaredEpsilon()) {
            double inverse = 1.0 / std::sqrt(squared);
            return Vector3D(x * inverse, y * inverse, z * inverse);
        }
        return Vector3D(0, 0, 1);
    }
    void normalize() { *this = normalized(); }

    // Signed angle about `normal`, seen from this point, from the direction towards
    // `center` to the direction towards `target`, both taken in the plane through the centre.
    double getChordAngle(const Vector3D& center, const Vector3D& target, const Vector3D& normal) const;

    // Componentwise minimum and maximum.
    static Vector3D minimum(const Vector3D& a, const Vector3D& b) {
        return Vector3D(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    }
    static Vector3D maximum(const Vector3D& a, const Vector3D& b) {
        return Vector3D(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    }

    // "(x, y, z)" with each coordinate as "%g" writes it.
    std::u16string toString() const;
};

constexpr Vector3D operator*(double s, const Vector3D& v) { return Vector3D(s * v.x, s * v.y, s * v.z); }

// "(x, y, z)" with every digit the coordinates hold, for test failure messages.
void PrintTo(const Vector3D& v, std::ostream* out);

static_assert(sizeof(Vector3D) == 3 * sizeof(double), "Vector3D is three doubles");
