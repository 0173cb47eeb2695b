/*
 * Checks how a machining context turns its origin, plane and unit into transformations, and how it
 * maps points to and from an unrolled cylinder. The transformations are built from the current
 * fields on request, so the tests change public fields and ask again. Expected points are small
 * enough to follow by hand, and inverses are checked by sending the result back. Equality is
 * covered field by field, since some fields are compared within a tolerance, some exactly and some
 * not at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geometry/NCContext.h"
#include "geometry/tests/GeometryTestSupport.h"

namespace {

using geometrytest::expectNear;

// Exact comparison, used where the elements involve no rounding beyond the expected constant
// itself.
void expectMatrix(const Matrix4x4& expected, const Matrix4x4& actual) {
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(expected.m[k], actual.m[k]) << "element " << k;
}

TEST(NCContextTest, Defaults) {
    NCContext c;
    EXPECT_EQ(0u, c.machineType);
    EXPECT_EQ(1, c.unit);
    EXPECT_EQ(2, c.reservedWord1);
    EXPECT_EQ(0, c.feedUnit);
    EXPECT_EQ(0, c.compensation);
    EXPECT_FALSE(c.axisSubstitution);
    EXPECT_FALSE(c.sectionStartFlag);
    EXPECT_EQ(0, c.axisSubstitutionScale);
    EXPECT_EQ(Vector3D(), c.getOrigin());
    // A squared distance of 0 means that all nine elements equal the identity's.
    EXPECT_EQ(0, c.getPlane().getSquaredDistance(Matrix3x3()));
    EXPECT_EQ(0, c.getWorkPlane().getSquaredDistance(Matrix3x3()));
    EXPECT_EQ(Vector3D(), c.getWorkOrigin());
    EXPECT_EQ(1, c.getUnit());
}

TEST(NCContextTest, Transformations) {
    NCContext c;
    Matrix4x4 identity = Matrix4x4::scaling(1);
    expectMatrix(identity, c.getTransformation());
    c.unit = 0;
    // Unit 0 scales by 25.4, inches to millimetres; the default unit 1 leaves lengths alone.
    expectMatrix(Matrix4x4::scaling(25.4), c.getTransformation());
    Matrix4x4 inverse = c.getInverseTransformation();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0.03937007874015748, inverse.get(i, i));
    // The scale stays out of the corner element. If it were applied there too, it would cancel for
    // code that divides by the fourth coordinate.
    EXPECT_EQ(1, inverse.get(3, 3));

    // Scaled after the translation.
    c.origin = Vector3D(10, 0, 0);
    // (1 + 10) * 25.4 = 279.4. Scaling before the move would give 35.4.
    EXPECT_EQ(Vector3D(279.4, 0, 0), c.getTransformation().transform(Vector3D(1, 0, 0)));
    expectNear(Vector3D(1, 0, 0), c.getInverseTransformation().transform(Vector3D(279.4, 0, 0)));

    // A turned plane in millimetres: rotate, then move.
    NCContext turned;
    turned.origin = Vector3D(1, 2, 3);
    turned.plane = Matrix3x3::rotation(Vector3D(0, 0, 1), M_PI / 2);
    Vector3D p(1, 0, 5);
    // The quarter turn takes (1, 0, 5) to (0, 1, 5), and the origin adds (1, 2, 3).
    expectNear(Vector3D(1, 3, 8), turned.getTransformation().transform(p));
    expectNear(p, turned.getInverseTransformation().transform(Vector3D(1, 3, 8)));

    NCContext work;
    work.workOrigin = Vector3D(0, 0, 5);
    work.workPlane = turned.plane;
    expectNear(Vector3D(0, 1, 5), work.getWorkTransformation().transform(Vector3D(1, 0, 0)));
    Matrix3x3 relative = work.getRelativePlane();
    // The plane is the identity, so seen from a work plane turned by +90 degrees it appears turned
    // by -90, and its X axis points along -Y.
    expectNear(Vector3D(0, -1, 0), relative.getXAxis());
}

TEST(NCContextTest, PlacementIgnoresTheUnit) {
    NCContext c;
    c.unit = 0;
    c.origin = Vector3D(1, 2, 3);
    c.plane = Matrix3x3::rotation(Vector3D(0, 0, 1), M_PI / 2);
    Vector3D p(1, 0, 5);
    // The same numbers as for the millimetre context above, although the unit is 0: no factor of
    // 25.4 enters.
    expectNear(Vector3D(1, 3, 8), c.placement().transform(p));
    expectNear(p, c.inversePlacement().transform(Vector3D(1, 3, 8)));
}

TEST(NCContextTest, Equality) {
    NCContext base;
    EXPECT_TRUE(base == NCContext());

    // Each case changes one field of a fresh context and states whether it still equals the
    // default. Origins and planes tolerate 1e-10 but not 1e-8, whereas toolRotation is compared
    // exactly, so even 1e-300 counts. machineType and reservedWord2 do not take part. A field
    // added to the comparison needs a case here.
    struct Case {
        const char* name;
        std::function<void(NCContext&)> change;
        bool equal;
    } cases[] = {
        {"origin 1e-10", [](NCContext& c) { c.origin.y = 1e-10; }, true},
        {"origin 1e-8", [](NCContext& c) { c.origin.y = 1e-8; }, false},
        {"work origin 1e-8", [](NCContext& c) { c.workOrigin.x = 1e-8; }, false},
        {"plane 1e-10", [](NCContext& c) { c.plane.m[1] = 1e-10; }, true},
        {"plane 1e-8", [](NCContext& c) { c.plane.m[1] = 1e-8; }, false},
        {"work plane 1e-8", [](NCContext& c) { c.workPlane.m[5] = 1e-8; }, false},
        {"machineType", [](NCContext& c) { c.machineType = 1; }, true},
        {"reservedWord2", [](NCContext& c) { c.reservedWord2 = 9; }, true},
        {"toolRotation", [](NCContext& c) { c.toolRotation = 1e-300; }, false},
        {"sectionStartFlag", [](NCContext& c) { c.sectionStartFlag = true; }, false},
        {"feedUnit", [](NCContext& c) { c.feedUnit = 1; }, false},
        {"sectionGroup", [](NCContext& c) { c.sectionGroup = 3; }, false},
        {"unit", [](NCContext& c) { c.unit = 0; }, false},
        {"compensation", [](NCContext& c) { c.compensation = 1; }, false},
        {"axisSubstitution", [](NCContext& c) { c.axisSubstitution = true; }, false},
        {"axisSubstitutionScale", [](NCContext& c) { c.axisSubstitutionScale = 0.1; }, false},
        {"workOffset", [](NCContext& c) { c.workOffset = 54; }, false},
        {"reservedByte1", [](NCContext& c) { c.reservedByte1 = 1; }, false},
        {"reservedWord1", [](NCContext& c) { c.reservedWord1 = 0; }, false},
        {"reservedByte2", [](NCContext& c) { c.reservedByte2 = 1; }, false},
        {"reservedWord3", [](NCContext& c) { c.reservedWord3 = 1; }, false},
        {"reservedWord4", [](NCContext& c) { c.reservedWord4 = 1; }, false},
        {"reservedByte3", [](NCContext& c) { c.reservedByte3 = 1; }, false},
        {"reservedWord5", [](NCContext& c) { c.reservedWord5 = 1; }, false},
        {"reservedByte4", [](NCContext& c) { c.reservedByte4 = 1; }, false},
        {"NaN toolRotation", [](NCContext& c) { c.toolRotation = std::nan(""); }, false},
    };
    for (const Case& c : cases) {
        NCContext changed;
        c.change(changed);
        EXPECT_EQ(c.equal, changed == base) << c.name;
        // Both operators are checked, so they must stay opposites, also for the NaN case.
        EXPECT_EQ(!c.equal, changed != base) << c.name;
    }
    NCContext copy;
    copy.toolRotation = std::nan("");
    EXPECT_FALSE(copy == copy);  // IEEE: a NaN is unequal to itself
}

TEST(NCContextTest, CylindricalMapping) {
    NCContext c;
    c.axisSubstitution = true;
    c.axisSubstitutionScale = 0.1;  // radius 10
    // The result holds the position along the axis, the arc length and the distance from the axis.
    // The point lies a quarter turn from X at distance 10, so the arc is pi / 2 divided by the
    // scale 0.1, about 15.708.
    Vector3D cylindrical = c.toCylindrical(Vector3D(0, 10, 5));
    EXPECT_EQ(5, cylindrical.x);
    EXPECT_EQ(15.707963267948966, cylindrical.y);
    EXPECT_EQ(10, cylindrical.z);
    expectNear(Vector3D(0, 10, 5), c.fromCylindrical(cylindrical));

    // On the axis: radial 0 and wrapped 0.
    Vector3D onAxis = c.toCylindrical(Vector3D(0, 0, 7));
    EXPECT_EQ(Vector3D(7, 0, 0), onAxis);

    // A moved and turned axis.
    NCContext moved = c;
    moved.origin = Vector3D(1, 1, 1);
    // The cylinder axis is the plane's Z, which now points along X. The axial coordinate of p is
    // therefore 4 - 1 = 3, as checked below.
    moved.plane = Matrix3x3::fromNormal(Vector3D(1, 0, 0));
    Vector3D p(4, 3, -2);
    expectNear(p, moved.fromCylindrical(moved.toCylindrical(p)));
    EXPECT_NEAR(3, moved.toCylindrical(p).x, 1e-15);

    NCContext noScale;
    Vector3D wrapped = noScale.toCylindrical(Vector3D(0, 10, 5));
    // The default scale is 0: a nonzero angle divided by it is infinite, and on the axis 0 / 0
    // gives NaN. The mapping neither throws nor falls back.
    EXPECT_TRUE(std::isinf(wrapped.y));
    EXPECT_TRUE(std::isnan(noScale.toCylindrical(Vector3D(0, 0, 5)).y));
}

TEST(NCContextTest, RadialDirectionAndRotation) {
    NCContext c;
    c.axisSubstitutionScale = 0.1;
    // Without axis substitution the radial direction is plain Z and the rotation is the identity,
    // whatever point is passed in.
    EXPECT_EQ(Vector3D(0, 0, 1), c.getRadialDirection(Vector3D(0, 15.7, 0)));
    EXPECT_EQ(0, c.getRotation(Vector3D(0, 1, 0)).getSquaredDistance(Matrix3x3()));

    c.axisSubstitution = true;
    // Only y matters: 15.708 * 0.1 is a quarter turn, which points along Y. The two 99s must have
    // no influence.
    expectNear(Vector3D(0, 1, 0), c.getRadialDirection(Vector3D(99, 15.707963267948966, 99)));
    Matrix3x3 r = c.getRotation(Vector3D(0, M_PI / 2, 0));  // the angle is used without the scale
    Matrix3x3 expected = Matrix3x3::rotation(Vector3D(0, 0, 1), M_PI / 2) * Matrix3x3::rotationY(M_PI / 2);
    // Exact equality holds only if the factors are multiplied in this order, the turn about Z on
    // the left.
    EXPECT_EQ(0, r.getSquaredDistance(expected));
    EXPECT_EQ(6.123233995736766e-17, Matrix3x3::rotationY(M_PI / 2).m[0]);
}

TEST(NCContextTest, SnapAndWorkRelative) {
    NCContext c;
    c.origin = Vector3D(1e-7, 0, 0);
    c.workOrigin = Vector3D(1e-5, 0, 0);
    c.plane = Matrix3x3::fromAxes(Vector3D(0.9999999, 1e-8, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1));
    // Works in place. One tolerance serves origins and planes alike: 1e-7 is cleared, while 1e-5
    // in the work origin is larger than 1e-6 and stays.
    c.snapToAxes(1e-6);
    EXPECT_EQ(Vector3D(0, 0, 0), c.origin);
    EXPECT_EQ(Vector3D(1e-5, 0, 0), c.workOrigin);
    EXPECT_EQ(0, c.plane.getSquaredDistance(Matrix3x3()));

    NCContext w;
    w.workOrigin = Vector3D(0, 0, 5);
    w.origin = Vector3D(1, 2, 8);
    w.plane = Matrix3x3::rotation(Vector3D(0, 0, 1), 0.3);
    // Copied first because the call below rewrites the context.
    Matrix3x3 plane = w.plane;
    w.makeWorkRelative();
    // With an untouched work plane only the origins are subtracted, 8 - 5 = 3 in z.
    EXPECT_EQ(Vector3D(1, 2, 3), w.origin);
    EXPECT_EQ(0, w.plane.getSquaredDistance(plane));
    EXPECT_EQ(Vector3D(), w.workOrigin);

    NCContext turned;
    turned.workOrigin = Vector3D(1, 0, 0);
    turned.workPlane = Matrix3x3::rotation(Vector3D(0, 0, 1), M_PI / 2);
    turned.origin = Vector3D(1, 3, 0);
    turned.makeWorkRelative();
    // The difference of the origins is (0, 3, 0), and undoing the quarter turn of the work plane
    // brings it to (3, 0, 0). Turning before subtracting would give a different point.
    expectNear(Vector3D(3, 0, 0), turned.origin);
    expectNear(Vector3D(0, -1, 0), turned.plane.getXAxis());
    // Once absorbed into origin and plane, the work plane must be the identity again, or it would
    // count twice.
    EXPECT_EQ(0, turned.workPlane.getSquaredDistance(Matrix3x3()));
}

}  // namespace
