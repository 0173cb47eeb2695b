#include "geometry/Math.h"

#include <cmath>

namespace Math {

double abs(double x) { return std::fabs(x); }

unsigned getChordCount(double radius, double sweep, double tolerance) {
    if (!(sweep > 0))
        return 1;
    if (tolerance >= radius)
        return 1;
    double step = 2 * std::acos(1 - tolerance / radius);
    double count = std::floor(sweep / step) + 1;
    // A tolerance of zero or below, or one that is not a number, asks for no
    // limit; keep the count finite.
    if (std::isnan(count) || !(step > 0) || count > MAXIMUM_CHORD_COUNT)
        return MAXIMUM_CHORD_COUNT;
    return count < 1 ? 1 : static_cast<unsigned>(count);
}

// Plain loops: the compiler vectorises them without reordering the sums, so the
// results are bit-identical to the element-by-element definition.
void add(double* out, const double* a, const double* b, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

void subtract(double* out, const double* a, const double* b, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] - b[i];
}

void multiply(double* out, const double* a, const double* b, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

void divide(double* out, const double* a, const double* b, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] / b[i];
}

double getSquaredNorm(const double* a, unsigned n) {
    double sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += a[i] * a[i];
    return sum;
}

double dot(const double* a, const double* b, unsigned n) {
    double sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

double getSquaredDistance(const double* a, const double* b, unsigned n) {
    double sum = 0;
    for (unsigned i = 0; i < n; ++i) {
        double d = a[i] - b[i];
        sum += d * d;
    }
    return sum;
}

bool isDifferent(const double* a, const double* b, unsigned n) {
    return getSquaredDistance(a, b, n) >= getEpsilon();
}

uint32_t gcd(uint32_t a, uint32_t b) {
    // A zero divisor would trap; the common divisor of a and 0 is a.
    if (b == 0)
        return a;
    uint32_t r = a % b;
    while (r != 0) {
        a = b;
        b = r;
        r = a % b;
    }
    return b;
}

double maximum(double a, double b, double c) {
    double m = a > b ? a : b;
    return m > c ? m : c;
}

double snapClamp(double low, double v, double high) {
    if (v < low + getEpsilon())
        return low;
    if (v > high - getEpsilon())
        return high;
    return v;
}

}  // namespace Math
