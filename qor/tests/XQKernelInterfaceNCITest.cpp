// Computed segments written straight into a host operation's NCI and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nc/tests/RecordingStreams.h"
#include "qor/kernel/XQKernelInterface.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/tests/HostOperationFixture.h"

namespace {

using KernelUtility::ToolpathSegment;

// The second vector is the centre for an arc (type 2) and the tool axis for the five-axis types 3
// and 4. Plane and direction matter only for arcs.
ToolpathSegment segment(int32_t type, int32_t moveKind, Vector3D to, Vector3D second = Vector3D(),
                        int32_t plane = 0, int32_t direction = 2) {
    ToolpathSegment s;
    s.type = type;
    s.moveKind = moveKind;
    s.x = to.x;
    s.y = to.y;
    s.z = to.z;
    s.cx = second.x;
    s.cy = second.y;
    s.cz = second.z;
    // The feed is derived from the move kind so that it can be recognised when read back: kind 8
    // gives 800, kind 1 gives 100.
    s.feed = 100.0 * moveKind;
    s.plane = plane;
    s.direction = direction;
    return s;
}

class GenerateNCITest : public HostOperationTest {};

TEST_F(GenerateNCITest, EverySegmentTypeReachesTheNCIAndIsCounted) {
    std::vector<ToolpathSegment> segments = {
        segment(0, 3, Vector3D(0, 0, 10)),
        segment(1, 8, Vector3D(0, 0, 0)),  // a ramp
        segment(1, 1, Vector3D(10, 0, 0)),
        segment(2, 1, Vector3D(10, 10, 0), Vector3D(10, 5, 0), 0, 3),
        segment(2, 1, Vector3D(10, 10, -10), Vector3D(10, 10, -5), 2, 2),
        segment(9, 1, Vector3D(50, 50, 50)),  // no such type: left out
        segment(4, 1, Vector3D(12, 10, -10), Vector3D(0, 0, 1)),
        segment(3, 3, Vector3D(12, 10, 20), Vector3D(0, 0, 1)),
    };
    NCIMoveCounts counts;
    counts.rapidMoves = 1;  // the counts add up
    ASSERT_TRUE(XQKernelInterface::GenerateNCI(opId, segments, counts));
    EXPECT_TRUE(segments.empty());
    // The initial 1 plus the segments of type 0 and type 3 make 3. The linear count is also 3: two
    // of type 1 and one of type 4, with the ramp counted here as well as in rampMoves.
    EXPECT_EQ(counts.rapidMoves, 3);
    EXPECT_EQ(counts.linearMoves, 3);
    EXPECT_EQ(counts.circularMoves, 2);
    // Direction 2 is clockwise and 3 counterclockwise; plane 0 is XY and plane 2 is XZ, which
    // reads back with the normal (0,1,0).
    EXPECT_EQ(counts.clockwiseArcs, 1);
    EXPECT_EQ(counts.counterClockwiseArcs, 1);
    EXPECT_EQ(counts.xyArcs, 1);
    EXPECT_EQ(counts.xzArcs, 1);
    EXPECT_EQ(counts.yzArcs, 0);
    EXPECT_EQ(counts.rampMoves, 1);

    mastercam::BinaryNCIReader reader(opId);
    RecordingNCStream stream;
    ASSERT_TRUE(reader.import(stream));
    const std::vector<std::string> moves = {
        "rapid (0,0,10) 0x0",
        "linear (0,0,0) 800 0x0",
        "linear (10,0,0) 100 0x0",
        "arcCCW (10,5,0) (10,10,0) (0,0,1) 100 0x0",
        "arcCW (10,10,-5) (10,10,-10) (0,1,0) 100 0x0",
        "linear5D (12,10,-10) (0,0,1) 100 0x0",
        "rapid5D (12,10,20) (0,0,1) 0x0",
    };
    auto at = stream.calls.begin();
    for (const std::string& move : moves) {
        // Each search starts where the last match was found, so the moves must appear in this
        // order, while other calls may lie between them.
        at = std::find(at, stream.calls.end(), move);
        EXPECT_NE(at, stream.calls.end()) << move << "\n" << stream.text();
    }
    EXPECT_EQ(stream.tools.size(), 1u);
}

TEST_F(GenerateNCITest, ARefusedRecordKeepsTheSegments) {
    std::vector<ToolpathSegment> segments = {segment(1, 1, Vector3D(1, 2, 3))};
    NCIMoveCounts counts;
    EXPECT_FALSE(XQKernelInterface::GenerateNCI(opId + 100, segments, counts));
    // Segments are emptied only on success; after a refusal the caller still has them, and the
    // counts are unchanged.
    EXPECT_EQ(segments.size(), 1u);
    EXPECT_EQ(counts.linearMoves, 0);
}

}  // namespace
