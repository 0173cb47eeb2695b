/*
 * Checks the basic shapes by the vertices they emit, with the recorder standing in for OpenGL.
 * Each test draws, then reads the recorded primitives; the recording is cleared before each test
 * and again between draws that are counted separately.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GLRecorder.h"
#include "qor/opengl/Primitives.h"

namespace {

using glrecorder::primitives;

class Primitives : public ::testing::Test {
protected:
    void SetUp() override { glrecorder::clear(); }
};

TEST_F(Primitives, CirclesTakeTheChordCountOfTheirTolerance) {
    OpenGL::drawCircleXY(Vector3D(1, 2, 3), 1, 0.01);
    ASSERT_EQ(primitives().size(), 1u);
    EXPECT_EQ(primitives()[0].mode, static_cast<uint32_t>(GL_LINE_LOOP));
    // A chord may stray 0.01 from a circle of radius 1, so it spans at most 2 * acos(0.99) = 0.283
    // radians; 2 * pi / 0.283 = 22.2, rounded up to 23.
    ASSERT_EQ(primitives()[0].vertices.size(), 23u);
    for (const auto& v : primitives()[0].vertices) {
        EXPECT_NEAR(std::hypot(v.position.x - 1, v.position.y - 2), 1, 1e-12);
        EXPECT_EQ(v.position.z, 3);
    }
    glrecorder::clear();
    OpenGL::drawCircleXY(Vector3D(0, 0, 0), 0.01, 0.01);             // not above the tolerance
    OpenGL::drawCircle(Vector3D(0, 0, 0), Vector3D(0, 0, 1), 1, 0);  // no tolerance: no endless circle
    EXPECT_TRUE(primitives().empty());
    // A tilted circle lies in the plane of its normal.
    OpenGL::drawCircle(Vector3D(0, 0, 0), Vector3D(1, 0, 0), 2, 0.01);
    ASSERT_EQ(primitives().size(), 1u);
    for (const auto& v : primitives()[0].vertices)
        EXPECT_NEAR(v.position.x, 0, 1e-12);
}

TEST_F(Primitives, ADownwardDiscIsMirroredAndFacesDown) {
    OpenGL::drawDisc(5, 8, false);
    OpenGL::drawDisc(5, 8, true);
    ASSERT_EQ(primitives().size(), 2u);
    const auto& down = primitives()[0].vertices;
    const auto& up = primitives()[1].vertices;
    ASSERT_EQ(down.size(), 10u);  // centre and slices + 1 rim points
    for (size_t i = 0; i < down.size(); ++i) {
        EXPECT_EQ(down[i].normal.z, -1);
        EXPECT_EQ(up[i].normal.z, 1);
        // Negating x reverses the fan's winding along with its normal.
        EXPECT_NEAR(down[i].position.x, -up[i].position.x, 1e-12);
        EXPECT_NEAR(down[i].position.y, up[i].position.y, 1e-12);
    }
    // Vertex 0 is the centre, so the rim starts at index 1, at angle 0.
    EXPECT_NEAR(up[1].position.x, 5, 1e-12);
}

TEST_F(Primitives, ATruncatedConeStacksItsBandsWithNormalsLeaningUpWhereItNarrows) {
    OpenGL::drawTruncatedCone(2, 1, 4, 12, 3);
    ASSERT_EQ(primitives().size(), 1u);
    const auto& strip = primitives()[0];
    EXPECT_EQ(strip.mode, static_cast<uint32_t>(GL_QUAD_STRIP));
    // Three bands of 13 pairs each, the last pair closing the turn: 78 vertices in one strip.
    EXPECT_EQ(strip.vertices.size(), 2u * (12 + 1) * 3);
    // First pair: top then bottom of the lowest band at angle 0.
    EXPECT_NEAR(strip.vertices[0].position.x, 2 - 1.0 / 3, 1e-12);
    EXPECT_NEAR(strip.vertices[0].position.z, 4.0 / 3, 1e-12);
    EXPECT_NEAR(strip.vertices[1].position.x, 2, 1e-12);
    for (const auto& v : strip.vertices) {
        EXPECT_GT(v.normal.z, 0);
        EXPECT_NEAR(v.normal.getLength(), 1, 1e-12);
    }
}

TEST_F(Primitives, AnnuliSpheresAndToriAreClosedStrips) {
    OpenGL::drawAnnulus(1, 2, 6, false);
    ASSERT_EQ(primitives().size(), 1u);
    EXPECT_NEAR(primitives()[0].vertices[0].position.x, 2, 1e-12);  // outer first when facing down
    // Six slices need seven pairs, as the first is repeated to close the ring.
    EXPECT_EQ(primitives()[0].vertices.size(), 14u);
    glrecorder::clear();
    // A radius this close to zero draws nothing at all.
    OpenGL::drawSphere(Vector3D(0, 0, 0), 1e-10, 8);
    OpenGL::drawTorus(Vector3D(0, 0, 0), 1e-10, 5, 8);
    EXPECT_TRUE(primitives().empty());
    // Two slices are raised to four, which gives the four strips counted below.
    OpenGL::drawSphere(Vector3D(1, 0, 0), 2, 2);  // at least 4 slices
    ASSERT_EQ(primitives().size(), 4u);
    for (const auto& strip : primitives()) {
        EXPECT_TRUE(strip.ended);
        for (const auto& v : strip.vertices)
            EXPECT_NEAR((v.position - Vector3D(1, 0, 0)).getLength(), 2, 1e-12);
    }
}

}  // namespace
