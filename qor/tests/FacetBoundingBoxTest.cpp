#include <gtest/gtest.h>

#include <cmath>

#include "geometry/FacetStream.h"
#include "geometry/Matrix4x4.h"
#include "qor/regeneration/preparation/FacetBoundingBox.h"
#include "qor/regeneration/preparation/WorkplaneTransform.h"

namespace {

ColorFacet facetAt(float x0, float y0, float z0) {
    ColorFacet facet{};
    const float normal[3] = {0, 0, 1};
    const float a[3] = {x0, y0, z0};
    const float b[3] = {x0 + 1, y0, z0};
    const float c[3] = {x0, y0 + 2, z0};
    facet.facet.set(normal, a, b, c);
    return facet;
}

// A quarter turn about Z, then a move by (5, 6, 7).
Matrix4x4 turnAndMove() {
    Matrix4x4 m = Matrix4x4::identity();
    m.set(0, 0, 0);
    m.set(1, 0, -1);
    m.set(0, 1, 1);
    m.set(1, 1, 0);
    m.set(3, 0, 5);
    m.set(3, 1, 6);
    m.set(3, 2, 7);
    return m;
}

}  // namespace

TEST(FacetBoundingBoxTest, MeasuresRotatedCornersWithoutTheTranslation) {
    FacetBoundingBox box(turnAndMove());
    EXPECT_TRUE(box.isEmpty());
    box.add(facetAt(10, 0, 3));
    EXPECT_FALSE(box.isEmpty());
    // (x, y) turns to (-y, x): corners (0,10), (0,11), (-2,10).
    EXPECT_EQ(box.getBox().minimum, Vector3D(-2, 10, 3));
    EXPECT_EQ(box.getBox().maximum, Vector3D(0, 11, 3));
    box.add(facetAt(-4, 1, -1));
    EXPECT_EQ(box.getBox().minimum, Vector3D(-3, -4, -1));
    EXPECT_EQ(box.getTranslation(), Vector3D(5, 6, 7));
}

// Corner by corner in order, a bound moves only for a value strictly beyond
// it: of -0 and 0 the first stays, in a block of facets as one by one.
TEST(FacetBoundingBoxTest, TheFirstOfEqualValuesStays) {
    const float normal[3] = {0, 0, 1};
    const float a[3] = {-0.0f, -1, -1}, b[3] = {0, -1, -1}, c[3] = {0, -2, -1};
    ColorFacet facets[2] = {};
    facets[0].facet.set(normal, a, b, c);
    facets[1].facet.set(normal, b, c, b);
    FacetBoundingBox block(Matrix4x4::identity());
    block.add(facets, 2);
    FacetBoundingBox single(Matrix4x4::identity());
    single.add(facets[0]);
    single.add(facets[1]);
    for (const FacetBoundingBox* box : {&block, &single}) {
        EXPECT_TRUE(std::signbit(box->getBox().minimum.x));
        EXPECT_TRUE(std::signbit(box->getBox().maximum.x));
        EXPECT_EQ(box->getBox().minimum, Vector3D(0, -2, -1));
    }
}

TEST(WorkplaneTransformTest, MovesPositionsAndTurnsNormals) {
    WorkplaneTransform transform(turnAndMove());
    ColorFacet facet = facetAt(1, 0, 0);
    facet.facet.vertices[0].normal[0] = 1;
    facet.facet.vertices[0].normal[2] = 0;
    transform.apply(facet.facet);
    const FacetVertex& first = facet.facet.vertices[0];
    EXPECT_FLOAT_EQ(first.position[0], 5);
    EXPECT_FLOAT_EQ(first.position[1], 7);
    EXPECT_FLOAT_EQ(first.position[2], 7);
    // A normal stays a unit direction.
    EXPECT_FLOAT_EQ(first.normal[0], 0);
    EXPECT_FLOAT_EQ(first.normal[1], 1);
    EXPECT_FLOAT_EQ(first.normal[2], 0);
    EXPECT_FLOAT_EQ(facet.facet.vertices[2].position[0], 3);  // (1, 2) turns to (-2, 1), moved to (3, 7)
}
