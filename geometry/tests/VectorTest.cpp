/*
 * Pins down the numeric behaviour of the vectors, array functions, angles, unit factors and boxes.
 * Most results are compared as exact doubles, so reordering floating-point operations can fail a
 * test even where the algebra is unchanged. Tolerance cases are placed just below and exactly at
 * 1e-9 to fix which side the limit belongs to.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/Angle.h"
#include "geometry/BoundingBox2D.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/Math.h"
#include "geometry/Matrix4x4.h"
#include "geometry/Unit.h"
#include "geometry/Vector3D.h"
#include "testsupport/TestEnvironment.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Compares exactly and also tells 0 from -0 in x, which EXPECT_EQ treats as equal; the sign of a
// zero in y or z is not checked.
void expectBits(const Vector3D& expected, const Vector3D& actual) {
    EXPECT_EQ(std::signbit(expected.x), std::signbit(actual.x));
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
}

// The expected values come from computing 1 / length first and multiplying by it: for (3, 0, 4)
// that is 3 * 0.2 = 0.6000000000000001. Vectors that are too short give the fallback direction (0,
// 0, 1).
TEST(Vector3DTest, NormalizedMultipliesByTheReciprocalLength) {
    struct Case {
        Vector3D in;
        Vector3D out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}},
        {{1e-10, 0, 0}, {0, 0, 1}},  // squared length 1e-20
        {{3, 0, 4}, {0.6000000000000001, 0, 0.8}},
        {{0, -2, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z);
        expectBits(c.out, c.in.normalized());
        Vector3D v = c.in;
        v.normalize();
        expectBits(c.out, v);
    }
    EXPECT_NE(0.6, Vector3D(3, 0, 4).normalized().x);  // not the quotient 3 / 5
    // Squared length at the bound: still a direction, not the fallback.
    Vector3D atBound = Vector3D(1e-9, 0, 0).normalized();
    // The bound is 1e-18, the square of 1e-9. Rounding in the root and the reciprocal may miss 1
    // by a last digit, hence the tolerance.
    EXPECT_NEAR(1, atBound.x, 1e-15);
    EXPECT_EQ(0, atBound.z);
}

TEST(Vector3DTest, NonZeroAndExactInequality) {
    EXPECT_FALSE(Vector3D().isNonZero());
    // The squared length is 5e-19, while the vector on the next line reaches 1e-18.
    EXPECT_FALSE(Vector3D(5e-10, 5e-10, 0).isNonZero());
    EXPECT_TRUE(Vector3D(1e-9, 0, 0).isNonZero());

    EXPECT_FALSE(Vector3D(0, 0, 0) != Vector3D(-0.0, 0, 0));
    EXPECT_TRUE(Vector3D(NaN, 0, 0) != Vector3D(NaN, 0, 0));
    EXPECT_TRUE(Vector3D(1, 2, 3) != Vector3D(1, 2, 3.0000000001));
}

TEST(Vector3DTest, ArithmeticAndText) {
    Vector3D n = -Vector3D(0, 1, 2);
    // Negation has to flip the sign of each component; computing 0 - 0 would give +0 and the text
    // below would lose its minus sign.
    EXPECT_TRUE(std::signbit(n.x));
    EXPECT_EQ(u"(-0, -1, -2)", n.toString());
    EXPECT_EQ(u"(1, 2.5, -3)", Vector3D(1, 2.5, -3).toString());
    // Numbers are cut to six significant digits, so 123456789 becomes 1.23457e+08.
    EXPECT_EQ(u"(0.1, 1e-07, 1.23457e+08)", Vector3D(0.1, 0.0000001, 123456789).toString());

    Vector3D a(1, 2, 3);
    Vector3D b(4, -5, 6);
    EXPECT_EQ(Vector3D(5, -3, 9), a + b);
    EXPECT_EQ(Vector3D(-3, 7, -3), a - b);
    EXPECT_EQ(Vector3D(2, 4, 6), a * 2);
    EXPECT_EQ(Vector3D(2, 4, 6), 2 * a);
    EXPECT_EQ(12, a.dot(b));
    // Worked out: x = 2 * 6 - 3 * -5 = 27, y = 3 * 4 - 1 * 6 = 6, z = 1 * -5 - 2 * 4 = -13.
    EXPECT_EQ(Vector3D(27, 6, -13), a.cross(b));
    EXPECT_EQ(14, a.getSquaredLength());
    a *= 3;
    EXPECT_EQ(Vector3D(3, 6, 9), a);
}

TEST(Vector3DTest, TextDoesNotFollowTheProcessLocale) {
    // German uses a decimal comma, so formatting that followed the locale would print 2,5 here.
    QOR_REQUIRE_LOCALE("de_DE.UTF-8");
    qortest::ScopedCLocale guard("de_DE.UTF-8");
    ASSERT_TRUE(guard.ok());
    EXPECT_EQ(u"(1, 2.5, -3)", Vector3D(1, 2.5, -3).toString());
}

TEST(MathTest, ArrayOperationsTouchEveryElementOnce) {
    // Besides 0 and 1, the lengths are a multiple of 16 and one past a multiple, so code working
    // in blocks would run with and without a remainder.
    for (unsigned n : {0u, 1u, 16u, 17u, 33u}) {
        SCOPED_TRACE(n);
        // The spare element keeps the buffers non-empty for n = 0 and leaves a sentinel at out[n];
        // an addition running too far would replace -7 with 0 + 0.
        std::vector<double> a(n + 1), b(n + 1), out(n + 1, -7);
        for (unsigned i = 0; i < n; ++i) {
            a[i] = i + 1;
            b[i] = 2.0 * i - 3;
        }
        Math::add(out.data(), a.data(), b.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_EQ(a[i] + b[i], out[i]);
        EXPECT_EQ(-7, out[n]);  // nothing written past n
        Math::subtract(out.data(), a.data(), b.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_EQ(a[i] - b[i], out[i]);
        Math::multiply(out.data(), a.data(), b.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_EQ(a[i] * b[i], out[i]);
        Math::divide(out.data(), a.data(), a.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_EQ(1, out[i]);

        // The values are small whole numbers, so the sums are exact in double and match whatever
        // order the elements are added in.
        double norm = 0, dot = 0, distance = 0;
        for (unsigned i = 0; i < n; ++i) {
            norm += a[i] * a[i];
            dot += a[i] * b[i];
            distance += (a[i] - b[i]) * (a[i] - b[i]);
        }
        EXPECT_EQ(norm, Math::getSquaredNorm(a.data(), n));
        EXPECT_EQ(dot, Math::dot(a.data(), b.data(), n));
        EXPECT_EQ(distance, Math::getSquaredDistance(a.data(), b.data(), n));
    }
    // The output may alias an input.
    double a[3] = {1, 2, 3};
    Math::add(a, a, a, 3);
    EXPECT_EQ(6, a[2]);
}

TEST(MathTest, IsDifferentComparesTheSquaredDistanceWith1e9) {
    double a[4] = {1, 2, 3, 4};
    double b[4] = {1, 2, 3 + 3e-5, 4};
    double c[4] = {1, 2, 3 + 4e-5, 4};
    // 3e-5 squared is 9e-10 and stays below 1e-9; 4e-5 squared is 1.6e-9 and exceeds it.
    EXPECT_FALSE(Math::isDifferent(a, b, 4));
    EXPECT_TRUE(Math::isDifferent(a, c, 4));
}

TEST(MathTest, GcdAndScalars) {
    EXPECT_EQ(6u, Math::gcd(12, 18));
    EXPECT_EQ(1u, Math::gcd(7, 1));
    EXPECT_EQ(5u, Math::gcd(0, 5));
    EXPECT_EQ(7u, Math::gcd(7, 0));  // would divide by zero
    EXPECT_EQ(0u, Math::gcd(0, 0));

    EXPECT_TRUE(std::signbit(-0.0) && !std::signbit(Math::abs(-0.0)));
    EXPECT_EQ(2.5, Math::abs(-2.5));
    // The limit 1e-9 itself already counts as non-zero, in both signs; 9.99e-10 does not.
    EXPECT_TRUE(Math::isPositiveProper(1e-9));
    EXPECT_FALSE(Math::isPositiveProper(9.99e-10));
    EXPECT_TRUE(Math::isZero(9.99e-10));
    EXPECT_FALSE(Math::isZero(-1e-9));
    // A value 5e-10 inside either end becomes exactly that end, while 1.5 passes through
    // unchanged.
    EXPECT_EQ(1.0, Math::snapClamp(1, 1 + 5e-10, 2));
    EXPECT_EQ(2.0, Math::snapClamp(1, 2 - 5e-10, 2));
    EXPECT_EQ(1.5, Math::snapClamp(1, 1.5, 2));
    // The tolerance is inclusive: a difference of exactly 0.5 still counts as equal.
    EXPECT_TRUE(Math::equalWithin(1, 1.5, 0.5));
    EXPECT_FALSE(Math::equalWithin(1, 1.5, 0.49));
    EXPECT_TRUE(Math::isInRange(0, 1, 1));
    EXPECT_EQ(3, Math::maximum(1, 3, 2));
    EXPECT_EQ(std::acos(0.0), Math::getHalfPi());
}

TEST(AngleTest, NormalizeAngleByWholeTurns) {
    // This is 2 pi as a double; results lie in the range from 0 up to, but not including, this
    // value.
    const double turn = 6.283185307179586;
    EXPECT_EQ(turn - 0.5, normalizeAngle(-0.5));
    EXPECT_EQ(0, normalizeAngle(turn));
    EXPECT_EQ(1.0, normalizeAngle(1.0));
    // Adding the turn rounds, so the expected value repeats the same two operations instead of
    // stating 1.0.
    EXPECT_EQ((1.0 + turn) - turn, normalizeAngle(1.0 + turn));
    EXPECT_TRUE(std::isnan(normalizeAngle(NaN)));
    // Far from zero a turn no longer changes the value; the result still comes back.
    // A negative angle so small that adding a turn gives the turn itself comes back as 0.
    for (double a : {1e20, -1e20, 1e300, -1e-17, -1e-300, -4.9e-324}) {
        double r = normalizeAngle(a);
        // NaN fails both comparisons, so these lines also prove that huge angles come back as
        // ordinary numbers.
        EXPECT_GE(r, 0);
        EXPECT_LT(r, turn) << a;
    }
    // Doubles near 6.28 are about 8.9e-16 apart, so adding -1e-17 to the turn is lost in rounding
    // and the sum has to wrap to 0.
    EXPECT_EQ(0, normalizeAngle(-1e-17));
    EXPECT_TRUE(std::isnan(normalizeAngle(std::numeric_limits<double>::infinity())));
}

TEST(UnitTest, UnitFactorTable) {
    EXPECT_EQ(1.0, getUnitFactor(UNIT_INCHES, UNIT_INCHES));
    EXPECT_EQ(25.4, getUnitFactor(UNIT_INCHES, UNIT_MILLIMETERS));
    EXPECT_EQ(0.03937007874015748, getUnitFactor(UNIT_MILLIMETERS, UNIT_INCHES));
    EXPECT_EQ(1.0, getUnitFactor(UNIT_MILLIMETERS, UNIT_MILLIMETERS));
    EXPECT_EQ(1 / 25.4, getUnitFactor(UNIT_MILLIMETERS, UNIT_INCHES));
    // A unit outside the table reads as millimetres instead of reading past it.
    EXPECT_EQ(25.4, getUnitFactor(UNIT_INCHES, 7));
    // Both units are outside the table and both read as millimetres, hence 1.
    EXPECT_EQ(1.0, getUnitFactor(-1, 7));
}

TEST(BoundingBox2DTest, UnitSquareMappingAndText) {
    BoundingBox2D box(Vector2D(0, 0), Vector2D(10, 20));
    // The square runs from -1 to 1 on each axis with the box centre at 0: x = 5 in 0 to 10 maps to
    // 0, and y = 20 in 0 to 20 maps to 1.
    EXPECT_EQ(Vector2D(0, 1), box.toUnitSquare(Vector2D(5, 20)));
    EXPECT_EQ(Vector2D(0, 0), box.fromUnitSquare(Vector2D(-1, -1)));
    EXPECT_EQ(Vector2D(10, 10), box.fromUnitSquare(Vector2D(1, 0)));
    EXPECT_EQ(20, box.getHeight());
    EXPECT_EQ(Vector2D(10, 20), box.getSize());
    EXPECT_EQ(u"((0, 0)->(2, 1.5))", BoundingBox2D(Vector2D(0, 0), Vector2D(2, 1.5)).toString());
}

TEST(BoundingBox2DTest, CornersAndInclusion) {
    BoundingBox2D box(Vector2D(1, 2), Vector2D(3, 4));
    EXPECT_EQ(Vector2D(1, 2), box.getCorner(0));
    EXPECT_EQ(Vector2D(3, 2), box.getCorner(1));
    EXPECT_EQ(Vector2D(3, 4), box.getCorner(2));
    EXPECT_EQ(Vector2D(1, 4), box.getCorner(3));
    // Indices outside 0 to 3 give corner 0. They are not reduced modulo 4, which would turn 7 into
    // corner 3.
    EXPECT_EQ(Vector2D(1, 2), box.getCorner(7));
    EXPECT_EQ(Vector2D(1, 2), box.getCorner(-1));

    box.include(Vector2D(0, 5));
    // Each axis grows on its own: x = 0 lowers the minimum from 1 and y = 5 raises the maximum
    // from 4, while the other two limits stay.
    EXPECT_EQ(Vector2D(0, 2), box.minimum);
    EXPECT_EQ(Vector2D(3, 5), box.maximum);
    box.include(BoundingBox2D(Vector2D(-1, 3), Vector2D(2, 9)));
    EXPECT_EQ(Vector2D(-1, 2), box.minimum);
    EXPECT_EQ(Vector2D(3, 9), box.maximum);
}

TEST(BoundingBox3DTest, ExtendUniteAndNiceBox) {
    // The two points are mixed, with the larger x but the smaller y first, so the constructor has
    // to sort each axis separately.
    BoundingBox3D box(Vector3D(3, -1, 2), Vector3D(1, 4, 2));
    EXPECT_EQ(Vector3D(1, -1, 2), box.minimum);
    EXPECT_EQ(Vector3D(3, 4, 2), box.maximum);
    BoundingBox3D point(Vector3D(5, 6, 7));
    EXPECT_EQ(point.minimum, point.maximum);

    BoundingBox3D same = box;
    same.extend(box);
    EXPECT_EQ(box.minimum, same.minimum);
    EXPECT_EQ(box.maximum, same.maximum);
    same.extend(BoundingBox3D(Vector3D(2, 0, 2)));  // inside
    EXPECT_EQ(box.maximum, same.maximum);

    BoundingBox3D united = box.unite(point);
    EXPECT_EQ(Vector3D(1, -1, 2), united.minimum);
    EXPECT_EQ(Vector3D(5, 6, 7), united.maximum);
    EXPECT_EQ(Vector3D(3, 4, 2), box.maximum);  // unite leaves the box alone

    const double inf = Math::getInfinity();
    BoundingBox3D empty;
    // An inverted box, with its minimum at +infinity and its maximum at -infinity, is the neutral
    // start for extend: the first point becomes both limits.
    empty.minimum = Vector3D(inf, inf, inf);
    empty.maximum = -empty.minimum;
    empty.extend(Vector3D(1, 2, 3));
    EXPECT_EQ(Vector3D(1, 2, 3), empty.minimum);
    EXPECT_EQ(Vector3D(1, 2, 3), empty.maximum);

    BoundingBox3D rough;
    // -5e-10 and 9.9e-10 are small enough to become 0, without a minus sign, while 1e-9 and -1e-9
    // are kept as they are.
    rough.minimum = Vector3D(-5e-10, 1e-9, -1e-9);
    rough.maximum = Vector3D(9.9e-10, 2, -0.0);
    BoundingBox3D nice = rough.getNiceBoundingBox();
    expectBits(Vector3D(0, 1e-9, -1e-9), nice.minimum);
    expectBits(Vector3D(0, 2, 0), nice.maximum);
}

TEST(Vector3DTest, ElementByIndex) {
    Vector3D v(1, 2, 3);
    const Vector3D& fixed = v;
    EXPECT_EQ(fixed[0], 1);
    EXPECT_EQ(fixed[1], 2);
    EXPECT_EQ(fixed[2], 3);
    for (int other : {-1, 3, 1000}) {
        EXPECT_EQ(fixed[other], 1) << other;  // any other index reads x
    }
    v[2] = 7;
    // Writing follows the same rule as reading, so index 5 changes x.
    v[5] = 9;
    EXPECT_EQ(Vector3D(9, 2, 7), v);
}

TEST(BoundingBox3DTest, SizeAndTransformedBox) {
    const BoundingBox3D box(Vector3D(1, 2, 3), Vector3D(4, 6, 8));
    EXPECT_EQ(Vector3D(3, 4, 5), box.getSize());

    // A quarter turn about z, then a shift: the box of all eight moved corners.
    Matrix4x4 turn = Matrix4x4::translation(Vector3D(10, 0, -1));
    // set takes the column before the row, so these calls make x' = 10 - y, y' = x and z' = z - 1.
    // With y from 2 to 6, x' runs from 4 to 8.
    turn.set(0, 0, 0);
    turn.set(1, 0, -1);
    turn.set(0, 1, 1);
    turn.set(1, 1, 0);
    BoundingBox3D moved = transformBoundingBox(box, turn);
    EXPECT_EQ(Vector3D(4, 1, 2), moved.minimum);
    EXPECT_EQ(Vector3D(8, 4, 7), moved.maximum);

    // A tilted box grows to hold every corner, not just the two it was given.
    Matrix4x4 tilt = Matrix4x4::scaling(1.0);
    tilt.set(1, 0, -1);  // x' = x - y
    moved = transformBoundingBox(BoundingBox3D(Vector3D(0, 0, 0), Vector3D(1, 1, 0)), tilt);
    // Corner (0, 1) moves to x' = -1 and corner (1, 0) to x' = 1; the two given corners alone
    // would both land on x' = 0.
    EXPECT_EQ(Vector3D(-1, 0, 0), moved.minimum);
    EXPECT_EQ(Vector3D(1, 1, 0), moved.maximum);
}

}  // namespace
