#pragma once
// Numeric tolerances and small helpers shared by all geometry code.
// Lengths, distances, radii and angles use the tolerance 1e-9; squared lengths
// and squared distances use 1e-18.

#include <cstdint>
#include <limits>

namespace Math {

constexpr double getEpsilon() { return 1e-9; }
constexpr double getSquaredEpsilon() { return 1e-18; }
constexpr bool isPositiveProper(double x) { return x >= getEpsilon(); }
constexpr double getPi() { return 3.141592653589793; }
constexpr double getHalfPi() { return 1.5707963267948966; }
constexpr double getTwoPi() { return 6.283185307179586; }
constexpr double getInfinity() { return std::numeric_limits<double>::infinity(); }

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
constexpr double EULER = 2.718281828459045;

// The absolute value: the sign bit cleared (also for -0 and NaN).
double abs(double x);

// Element-wise operations on arrays of n doubles; the output may alias an input.
void add(double* out, const double* a, const double* b, unsigned n);
void subtract(double* out, const double* a, const double* b, unsigned n);
void multiply(double* out, const double* a, const double* b, unsigned n);
void divide(double* out, const double* a, const double* b, unsigned n);

// Sums start at 0 and add their terms in index order.
double getSquaredNorm(const double* a, unsigned n);
double dot(const double* a, const double* b, unsigned n);
double getSquaredDistance(const double* a, const double* b, unsigned n);

// True when the squared distance is at least 1e-9 (not 1e-18).
bool isDifferent(const double* a, const double* b, unsigned n);

// The most chords getChordCount answers.
constexpr unsigned MAXIMUM_CHORD_COUNT = 65536;
// The number of equal chords whose height stays within the tolerance on an arc
// of this radius and sweep: floor(sweep / (2 acos(1 - tolerance / radius))) + 1,
// from 1 to MAXIMUM_CHORD_COUNT. One chord for a sweep not above 0 (or not a
// number) and for a tolerance not below the radius; the most for a tolerance of
// 0 or below, or one that is not a number.
unsigned getChordCount(double radius, double sweep, double tolerance);

// Greatest common divisor by Euclid's algorithm; gcd(a, 0) is a.
uint32_t gcd(uint32_t a, uint32_t b);

// Scalar tests of the planar code: zero means strictly inside (-1e-9, 1e-9).
constexpr bool isZero(double v) { return v > -getEpsilon() && v < getEpsilon(); }
constexpr bool isNonZero(double v) { return !isZero(v); }
constexpr double square(double v) { return v * v; }
double maximum(double a, double b, double c);
// minimum <= x <= maximum, both ends inclusive.
constexpr bool isInRange(double minimum, double maximum, double x) { return minimum <= x && x <= maximum; }
constexpr bool equalWithin(double a, double b, double tolerance) {
    return (a > b ? a - b : b - a) <= tolerance;
}
// low when v < low + 1e-9, high when v > high - 1e-9, else v.
double snapClamp(double low, double v, double high);

}  // namespace Math
