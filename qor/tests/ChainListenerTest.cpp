#include <gtest/gtest.h>

#include "base/Exception.h"
#include "qor/regeneration/ChainListener.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/HostOperationFixture.h"

namespace {

// An operation whose tool plane is the top view moved to (10, 0, 0).
class ChainListenerTest : public HostOperationTest {
protected:
    void SetUp() override {
        startWith([](mastercam::operation& record) {
            record.tool_plane.set = 1;
            const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            std::copy(identity, identity + 9, record.tool_plane.m);
            record.tool_plane.origin[0] = 10;
        });
    }
};

}  // namespace

TEST_F(ChainListenerTest, PointsBecomeToolPlaneLinesFromTheSecondOn) {
    Regenerate regeneration{OperationSnapshot(operation())};
    ChainListener listener(&regeneration, 0.01);
    EXPECT_DOUBLE_EQ(listener.toleranceSquared, 0.0001);

    listener.addPoint(Vector3D(10, 5, 3));
    EXPECT_TRUE(listener.contour.entities.empty());  // the first point makes no line
    EXPECT_DOUBLE_EQ(listener.maximumZ, 3);
    EXPECT_EQ(listener.previousPoint, Vector2D(0, 5));

    listener.addPoint(Vector3D(12, 7, 1));
    ASSERT_EQ(listener.contour.entities.size(), 1u);
    const Boundary2D::Entity& line = listener.contour.entities[0];
    EXPECT_TRUE(line.isLine());
    EXPECT_EQ(line.flag, 1u);
    EXPECT_EQ(line.start, Vector2D(0, 5));
    EXPECT_EQ(line.end, Vector2D(2, 7));
    EXPECT_DOUBLE_EQ(listener.maximumZ, 3);
    // The model points are kept as given.
    EXPECT_EQ(listener.points, (std::vector<Vector3D>{Vector3D(10, 5, 3), Vector3D(12, 7, 1)}));
}

TEST_F(ChainListenerTest, PointsBelowThePlaneLeaveMaximumZAtZero) {
    Regenerate regeneration{OperationSnapshot(operation())};
    ChainListener listener(&regeneration, 0.01);
    listener.addPoint(Vector3D(0, 0, -1));
    listener.addPoint(Vector3D(1, 0, -2));
    EXPECT_DOUBLE_EQ(listener.maximumZ, 0);
    EXPECT_THROW(ChainListener(nullptr, 0.01), NullPointerException);
}
