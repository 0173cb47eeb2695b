#pragma once
// A point or direction in the plane.

#include <cmath>
#include <iosfwd>
#include <string>

#include "geometry/Math.h"

class Vector2D {
public:
    double x = 0;
    double y = 0;

    constexpr Vector2D() = default;
    constexpr Vector2D(double x, double y) : x(x), y(y) {}

    // (cos a, sin a), a in radians.
    static Vector2D fromAngle(double a);
    // (r cos a, r sin a).
    static Vector2D fromPolar(double r, double a);
    // (s, s).
    static constexpr Vector2D filled(double s) { return Vector2D(s, s); }

    constexpr double getX() const { return x; }
    constexpr double getY() const { return y; }
    void setX(double value) { x = value; }
    void setY(double value) { y = value; }

    constexpr Vector2D operator+(const Vector2D& o) const { return Vector2D(x + o.x, y + o.y); }
    constexpr Vector2D operator-(const Vector2D& o) const { return Vector2D(x - o.x, y - o.y); }
    constexpr Vector2D operator-() const { return Vector2D(-x, -y); }
    constexpr Vector2D operator*(double s) const { return Vector2D(s * x, s * y); }
    // Multiplied by 1 / s.
    constexpr Vector2D operator/(double s) const { return *this * (1.0 / s); }
    Vector2D& operator+=(const Vector2D& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2D& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vector2D& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2D& o) const { return x != o.x || y != o.y; }

    constexpr double dot(const Vector2D& o) const { return x * o.x + y * o.y; }
    constexpr double cross(const Vector2D& o) const { return x * o.y - y * o.x; }
    // (a·b, a×b).
    constexpr Vector2D dotCross(const Vector2D& o) const { return Vector2D(dot(o), cross(o)); }
    double length() const { return std::sqrt(squaredLength()); }
    constexpr double squaredLength() const { return x * x + y * y; }
    // Squared length below 1e-18.
    constexpr bool isZero() const { return squaredLength() < Math::getSquaredEpsilon(); }

    // v / length when the length is at least 1e-9, else (0, 0).
    Vector2D normalize() const {
        double l = length();
        if (l >= Math::getEpsilon() || l <= -Math::getEpsilon())
            return Vector2D(x / l, y / l);
        return Vector2D();
    }
    // The contour code's variant: v / length when the squared length is at least 1e-9, else (0, 0).
    Vector2D normalizedForContour() const;

    constexpr Vector2D perpendicularLeft() const { return Vector2D(-y, x); }
    constexpr Vector2D perpendicularRight() const { return Vector2D(y, -x); }
    // atan2(y, x).
    double angle() const;
    Vector2D rotated(double a) const;
    // (cos a, -sin a).
    static Vector2D rotationPair(double a);

    // "(x, y)" with each coordinate as "%g" writes it.
    std::u16string toString() const;
};

constexpr Vector2D operator*(double s, const Vector2D& v) { return v * s; }

// "(x, y)" with every digit the coordinates hold, for test failure messages.
void PrintTo(const Vector2D& v, std::ostream* out);

// The angle from direction `from` to direction `to`, turning counter-clockwise
// (or clockwise), in [0, 2pi); a value in [-1e-9, 0) counts as 0.
double getDirectedAngle(const Vector2D& from, const Vector2D& to, bool ccw);

// Index of the point with the greatest y; the first of equal ones (0 for an empty array).
unsigned getTopmostPoint(const Vector2D* points, unsigned count);
