/*
 * Pins down the conventions of the 3x3 and 4x4 matrices: elements are stored row by row, access
 * takes the column first, axes are columns, and a product applies its right factor first. Small
 * integer matrices are checked for exact equality, while results that pass through trigonometry or
 * normalization get a tolerance. The inverses and rigid transforms are checked mostly by round
 * trips, where a transformed point must come back to its start. Changing a storage or sign
 * convention in the matrix classes shows up here first as swapped or negated elements.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Matrix3x3.h"
#include "geometry/Matrix4x4.h"
#include "geometry/Vector3F.h"
#include "geometry/tests/GeometryTestSupport.h"

namespace {

using geometrytest::expectNear;

// Takes the elements in reading order, row after row, which is also their order in m.
Matrix3x3 rows(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    Matrix3x3 r;
    double values[9] = {a, b, c, d, e, f, g, h, i};
    for (int k = 0; k < 9; ++k)
        r.m[k] = values[k];
    return r;
}

// A tolerance of 0 demands equal values, though 0 and -0 still count as equal. The element number
// k in a message stands for row k / 3 and column k % 3.
void expectMatrix(const Matrix3x3& expected, const Matrix3x3& actual, double tolerance = 0) {
    for (int k = 0; k < 9; ++k) {
        if (tolerance == 0) {
            EXPECT_EQ(expected.m[k], actual.m[k]) << "element " << k;
        } else {
            EXPECT_NEAR(expected.m[k], actual.m[k], tolerance) << "element " << k;
        }
    }
}

TEST(Matrix3x3Test, StorageAndAccess) {
    Matrix3x3 m = rows(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(3, m.get(2, 0));  // column 2, row 0
    EXPECT_EQ(7, m.get(0, 2));
    m.set(1, 2, 42);
    // Column 1, row 2 lies at 3 * 2 + 1 = 7.
    EXPECT_EQ(42, m.m[7]);
    EXPECT_EQ(Vector3D(1, 4, 7), m.getXAxis());
    EXPECT_EQ(Vector3D(3, 6, 9), m.getZAxis());
    // Index 3 is the negated column 1, which now reads (2, 5, 42) because of the set above. Index
    // 4 is column 2 unchanged, and index 6 is outside the axes and gives the zero vector.
    EXPECT_EQ(Vector3D(-2, -5, -42), m.getAxis(3));
    EXPECT_EQ(Vector3D(3, 6, 9), m.getAxis(4));
    EXPECT_EQ(Vector3D(0, 0, 0), m.getAxis(6));
    m.setYAxis(Vector3D(-1, -2, -3));
    EXPECT_EQ(Vector3D(-1, -2, -3), m.getYAxis());

    Matrix3x3 identity;
    EXPECT_EQ(u"((1, 0, 0), (0, 1, 0), (0, 0, 1))", identity.toString());
    EXPECT_EQ(3, identity.getTrace());
    Matrix3x3 axes = Matrix3x3::fromAxes(Vector3D(1, 2, 3), Vector3D(4, 5, 6), Vector3D(7, 8, 9));
    // The three vectors become columns, so the first row collects their x components 1, 4 and 7.
    expectMatrix(rows(1, 4, 7, 2, 5, 8, 3, 6, 9), axes);
}

TEST(Matrix3x3Test, ProductsTransformsAndMeasures) {
    Matrix3x3 a = rows(1, 2, 3, 4, 5, 6, 7, 8, 10);
    Matrix3x3 b = rows(0, 1, 0, 1, 0, 0, 0, 0, 1);
    // b exchanges x and y. As the right factor it swaps the first two columns of a; as the left
    // factor it would swap rows, so this also fixes the order of multiplication.
    expectMatrix(rows(2, 1, 3, 5, 4, 6, 8, 7, 10), a * b);
    expectMatrix(rows(1, 1, 3, 3, 5, 6, 7, 8, 9), a - b);
    EXPECT_EQ(Vector3D(14, 32, 53), a.transform(Vector3D(1, 2, 3)));
    expectMatrix(rows(1, 4, 7, 2, 5, 8, 3, 6, 10), a.transposed());
    EXPECT_EQ(1 + 4 + 9 + 16 + 25 + 36 + 49 + 64 + 100, a.getSquaredNorm());
    EXPECT_EQ(1 + 1 + 9 + 9 + 25 + 36 + 49 + 64 + 81, a.getSquaredDistance(b));

    EXPECT_EQ(1, Matrix3x3().getDeterminant());
    // Exchanging two axes is a mirroring, hence -1.
    EXPECT_EQ(-1, b.getDeterminant());
    EXPECT_EQ(0, rows(1, 2, 3, 1, 2, 3, 4, 5, 6).getDeterminant());
}

TEST(Matrix3x3Test, RotationsAreRightHanded) {
    Matrix3x3 r = Matrix3x3::rotation(Vector3D(0, 0, 1), M_PI / 2);
    expectNear(Vector3D(0, 1, 0), r.transform(Vector3D(1, 0, 0)));
    Matrix3x3 y = Matrix3x3::rotationY(M_PI / 2);
    // The rotation by -angle about Y.
    expectMatrix(Matrix3x3::rotation(Vector3D(0, 1, 0), -M_PI / 2), y, 1e-15);
    // The cosine of the rounded M_PI / 2 is about 6e-17, not 0, so the expected value is computed
    // the same way.
    EXPECT_EQ(std::cos(M_PI / 2), y.m[0]);
    EXPECT_EQ(-1, y.m[2]);
}

TEST(Matrix3x3Test, SnapToAxes) {
    Matrix3x3 m = rows(0.9999999, 1e-8, 0, 0, 1, 0, 0, 0, 1);
    // Snapping returns a new matrix: m still holds 0.9999999 for the next check. That element is
    // 1e-7 away from 1, inside a tolerance of 1e-6 but outside 1e-9.
    expectMatrix(Matrix3x3(), m.snapToAxes(1e-6));
    // The exact 1 at (1, 1) clears its column, the 1e-8 included.
    expectMatrix(rows(0.9999999, 0, 0, 0, 1, 0, 0, 0, 1), m.snapToAxes(1e-9));
    Matrix3x3 turned = rows(0.7071, 0.7071, 0, -0.7071, 0.7071, 0, 0, 0, 1);
    // Both 0.7071 entries are far from 0 and from 1, so a real 45 degree turn must pass through
    // unchanged.
    expectMatrix(turned, turned.snapToAxes(1e-3));
    // The sign survives: -0.9999999 becomes -1, not 1.
    expectMatrix(rows(0, -1, 0, 1, 0, 0, 0, 0, -1),
                 rows(1e-7, -0.9999999, 0, 1, 0, 0, 0, 0, -1).snapToAxes(1e-6));
}

TEST(Matrix3x3Test, FramesFromANormal) {
    // A zero normal and one tilted by only 1e-10 both give the identity. The normal (0, 3, 4) has
    // length 5 and must yield the same frame as its unit form (0, 0.6, 0.8).
    struct Case {
        Vector3D normal;
        Vector3D x, y, z;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1e-10, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        {{0, 0.6, 0.8}, {1, 0, 0}, {0, 0.8, -0.6}, {0, 0.6, 0.8}},
        {{0, 3, 4}, {1, 0, 0}, {0, 0.8, -0.6}, {0, 0.6, 0.8}},
    };
    for (const Case& c : cases) {
        // The checks below report the same lines for each case, so the trace is what tells which
        // normal failed.
        SCOPED_TRACE(testing::Message() << c.normal.x << " " << c.normal.y << " " << c.normal.z);
        Matrix3x3 f = Matrix3x3::fromNormal(c.normal);
        expectNear(c.x, f.getXAxis(), 1e-15);
        expectNear(c.y, f.getYAxis(), 1e-15);
        expectNear(c.z, f.getZAxis(), 1e-15);
    }
    // Exact this time: the tilt of 1e-10 must leave no trace in any element.
    expectMatrix(Matrix3x3(), Matrix3x3::fromNormal(Vector3D(1e-10, 0, 1)));
    // Right-handed for a general normal.
    Matrix3x3 f = Matrix3x3::fromNormal(Vector3D(1, 2, 3));
    EXPECT_NEAR(1, f.getDeterminant(), 1e-15);
    expectNear(f.getZAxis(), f.getXAxis().cross(f.getYAxis()));
}

TEST(Matrix3x3Test, OrthonormalizeKeepsTheZDirection) {
    Matrix3x3 m = Matrix3x3::fromAxes(Vector3D(1, 0.01, 0), Vector3D(0.02, 2, 0), Vector3D(0, 0, 3));
    m.orthonormalize();
    expectNear(Vector3D(0, 0, 1), m.getZAxis());
    // Column 1 is the longer one: it keeps its direction in the plane.
    expectNear(Vector3D(0.02, 2, 0).normalized(), m.getYAxis());
    EXPECT_NEAR(1, m.getDeterminant(), 1e-15);

    // Now column 0 is the longer one, about 3 against 2, so it keeps its direction and column 1
    // has to give way.
    Matrix3x3 n = Matrix3x3::fromAxes(Vector3D(3, 0.01, 0), Vector3D(0.02, 2, 0), Vector3D(0, 0, 3));
    n.orthonormalize();
    expectNear(Vector3D(3, 0.01, 0).normalized(), n.getXAxis());
    EXPECT_NEAR(1, n.getDeterminant(), 1e-15);
}

TEST(Matrix3x3Test, RotationAxis) {
    // The identity turns about no particular axis; X is the agreed answer.
    EXPECT_EQ(Vector3D(1, 0, 0), Matrix3x3().getRotationAxis());
    expectNear(Vector3D(0, 0, 1), Matrix3x3::rotation(Vector3D(0, 0, 1), 0.5).getRotationAxis(), 1e-7);
    // A negative angle comes back as a positive turn about the opposite axis.
    expectNear(Vector3D(0, 0, -1), Matrix3x3::rotation(Vector3D(0, 0, 1), -0.5).getRotationAxis(), 1e-7);
    Vector3D axis = Vector3D(1, -2, 2).normalized();
    expectNear(axis, Matrix3x3::rotation(axis, 1.2).getRotationAxis(), 1e-7);
}

TEST(Matrix4x4Test, ConstructionProductAndText) {
    Matrix4x4 zero;
    for (double v : zero.m)
        EXPECT_EQ(0, v);
    Matrix4x4 identity = Matrix4x4::scaling(1);
    EXPECT_EQ(u"((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1))", identity.toString());
    Matrix4x4 t = Matrix4x4::translation(Vector3D(1, 2, 3));
    // The translation sits in the last column, here at column 3, row 2.
    EXPECT_EQ(3, t.get(3, 2));
    EXPECT_EQ(Vector3D(11, 22, 33), t.transform(Vector3D(10, 20, 30)));
    EXPECT_EQ(Vector3D(10, 20, 30), identity.transform(Vector3D(10, 20, 30)));

    Matrix4x4 r = Matrix4x4::fromMatrix3x3(Matrix3x3::rotation(Vector3D(0, 0, 1), M_PI / 2));
    EXPECT_EQ(1, r.m[15]);
    EXPECT_EQ(0, r.m[3]);
    Matrix4x4 rt = r * t;  // translate, then rotate
    // The origin moves to (1, 2, 3) first, and the quarter turn takes that to (-2, 1, 3). The
    // other order would leave it at (1, 2, 3).
    expectNear(Vector3D(-2, 1, 3), rt.transform(Vector3D()));
    // The bottom row takes part in the product and is not read by transform.
    Matrix4x4 odd = t;
    odd.set(0, 3, 5);
    EXPECT_EQ(Vector3D(11, 22, 33), odd.transform(Vector3D(10, 20, 30)));
    EXPECT_EQ(5, (identity * odd).get(0, 3));
    EXPECT_EQ(u"(1, -2.5, 1e+10, 0)", Matrix4x4::formatRow(1, -2.5, 1e10, 0));
}

TEST(Matrix4x4Test, RigidPartsAndSinglePrecision) {
    Matrix4x4 m;
    m.setIdentity();
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(k % 5 == 0 ? 1 : 0, m.m[k]) << k;
    // A quarter turn about z, then a move by (1, 2, 3).
    Matrix4x4 rigid = Matrix4x4::translation(Vector3D(1, 2, 3)) *
                      Matrix4x4::fromMatrix3x3(Matrix3x3::rotation(Vector3D(0, 0, 1), M_PI / 2));
    double r[9];
    rigid.rotationPart(r);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(rigid.get(column, row), r[3 * row + column]);
    }
    expectNear(Vector3D(0, 1, 0), rigid.column0());
    expectNear(Vector3D(-1, 0, 0), rigid.column1());
    EXPECT_EQ(Vector3D(0, 0, 1), rigid.column2());
    EXPECT_EQ(Vector3D(1, 2, 3), rigid.column3());
    // Directions are turned but not moved: the result lacks the (1, 2, 3) that transform would
    // add.
    expectNear(Vector3D(-2, 1, 5), rigid.rotate(Vector3D(1, 2, 5)));
    Vector3D p(4, -7, 0.5);
    expectNear(p, rigid.inverseTransform(rigid.transform(p)));
    expectNear(rigid.inverseRigid().transform(p), rigid.inverseTransform(p));

    Matrix4x4F f(rigid);
    // The y translation is read at (1, 3) here, while the double matrix has it at get(3, 1); the
    // arguments cannot be carried over unchanged.
    EXPECT_EQ(2.0f, f.get(1, 3));
    float x;
    float y;
    f.transformXY(Vector3F(1, 0, 9), x, y);
    // (1, 0) turns to (0, 1) and moves by (1, 2) to (1, 3). The z of 9 has no effect because the
    // turn is about z.
    EXPECT_NEAR(1.0f, x, 1e-6f);
    EXPECT_NEAR(3.0f, y, 1e-6f);
}

TEST(Matrix4x4Test, Inverses) {
    Matrix4x4 inverse = Matrix4x4::translation(Vector3D(1, 2, 3)).inverse();
    Matrix4x4 expected = Matrix4x4::translation(Vector3D(-1, -2, -3));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(expected.m[k], inverse.m[k]) << k;

    // A singular matrix: a zero adjugate times an infinite reciprocal.
    Matrix4x4 singular = Matrix4x4::scaling(0).inverse();
    // A singular matrix raises no error, so a caller has to test the result for NaN.
    for (double v : singular.m)
        EXPECT_TRUE(std::isnan(v));

    Matrix4x4 m;
    // The bottom row is (0.5, 0, 0, 1), so this inverse cannot be had by treating the matrix as a
    // rotation or scale plus a translation.
    double values[16] = {2, 1, 0, 4, 0, 3, 1, -1, 1, 0, 5, 2, 0.5, 0, 0, 1};
    for (int k = 0; k < 16; ++k)
        m.m[k] = values[k];
    Matrix4x4 product = m * m.inverse();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(r == c ? 1 : 0, product.get(c, r), 1e-14);
    }

    Matrix4x4 rigid = Matrix4x4::translation(Vector3D(4, -5, 6)) *
                      Matrix4x4::fromMatrix3x3(Matrix3x3::rotation(Vector3D(1, 2, 2).normalized(), 0.7));
    Matrix4x4 back = rigid.inverseRigid();
    Vector3D p(0.5, 7, -3);
    expectNear(p, back.transform(rigid.transform(p)));
    // The bottom row must be exactly (0, 0, 0, 1) at both ends, not merely close to it.
    EXPECT_EQ(0, back.m[12]);
    EXPECT_EQ(1, back.m[15]);
    // For a rigid matrix the general inverse and the rigid one must agree; the tolerance covers
    // their different rounding.
    Matrix4x4 general = rigid.inverse();
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(general.m[k], back.m[k], 1e-14) << k;
}

}  // namespace
