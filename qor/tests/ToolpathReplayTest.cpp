/*
 * Feeds hand-made kernel segments through KernelSegmentReplay and compares the calls that come out
 * with lists of expected lines. The fixture's replay() puts a recording stream at the end of a
 * scripted run, returns the recorded calls and keeps the run's status and messages in members for
 * checks afterwards. The expected lines come from small helpers that spell a call just as the
 * recording stream does. The strategy handed to replay() matters: segments of kind 13 become
 * drilling cycles under Drilling and plain moves under the other strategies tried here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nc/NCMoveFlags.h"
#include "nc/tests/RecordingStreams.h"
#include "qor/regeneration/output/ToolpathReplay.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/ScriptedKernel.h"

namespace {

using Segment = KernelUtility::ToolpathSegment;
using Lines = std::vector<std::string>;

// A kernel segment: geometry kind, movement kind, end point, then the arc's
// centre or the tool axis, plane and direction.
Segment segment(int32_t type, int32_t kind, Vector3D to, Vector3D vector = {}, int32_t plane = 0,
                int32_t direction = 2) {
    Segment s;
    s.type = type;
    s.moveKind = kind;
    s.x = to.x;
    s.y = to.y;
    s.z = to.z;
    s.cx = vector.x;
    s.cy = vector.y;
    s.cz = vector.z;
    s.plane = plane;
    s.direction = direction;
    return s;
}

// This and the two helpers below repeat the recording stream's wording. If that wording changes,
// they must change with it or every comparison in this file fails.
std::string move(Vector3D to, int type) { return "move " + formatPoint(to) + " " + std::to_string(type); }
std::string movementType(int type) { return "setIntegerParameter \"movement-type\" " + std::to_string(type); }
std::string arc(Vector3D center, Vector3D to, Vector3D normal, int type) {
    return "arc " + formatPoint(center) + " " + formatPoint(to) + " " + formatPoint(normal) + " " +
           std::to_string(type);
}

// The regeneration's stream with a recording stream behind it in place of the NC chain.
class ToolpathReplayTest : public HostApplicationTest {
protected:
    // Drilling is the default strategy, so a test that is not about holes either avoids kind 13 or
    // names another strategy.
    Lines replay(const std::vector<Segment>& segments, Strategy::Type strategy = Strategy::DRILLING) {
        ScriptedRun run{OperationSnapshot(operation())};
        // Replaces the run's parameters, so the strategy under test counts and not the one of the
        // host's operation.
        run.parameters = Parameters(strategy, UNIT_MILLIMETERS);
        RecordingToolpathStream chain;
        run.chain.output = &chain;
        KernelSegmentReplay(segments).replay(run);
        EXPECT_FALSE(run.hasFailed());
        // The run ends with this method, so its status and messages are copied out. Each call
        // overwrites them; after a loop they describe the last case.
        status = run.getStatus();
        information = messageTexts(run, MESSAGE_INFORMATION);
        return chain.calls;
    }

    KernelStatus status;
    std::vector<std::u16string> information;
};

}  // namespace

TEST_F(ToolpathReplayTest, MovesArcsAndMovementTypesReachTheChainInOrder) {
    const Vector3D a(1, 2, 3), b(4, 5, 6), c(0, 0, 6);
    using MT = std::vector<Segment>;
    struct Case {
        const char* name;
        MT segments;
        Lines expected;
    };
    // Points to watch in the table: a path that opens with a feed move gets a rapid to the same
    // point first. Kinds 0 and 1 both map to type 2, so going from one to the other announces
    // nothing. Direction 3 gives the positive normal and 2 the negative; plane 0 gives Z, 2 gives
    // Y, and 1 as well as the unlisted 7 give X. A segment of unknown type 9 writes no move, yet
    // its movement type 2 is still announced before 15.
    const std::vector<Case> cases = {
        {"a first feed move starts with a rapid to its point",
         MT{segment(1, 1, a)},
         {"begin", movementType(0), move(a, 0), movementType(2), move(a, 2), "end"}},
        {"a repeated type is announced once",
         MT{segment(0, 3, a), segment(1, 0, b), segment(1, 1, a), segment(1, 4, b)},
         {"begin", movementType(0), move(a, 0), movementType(2), move(b, 2), move(a, 2), movementType(1),
          move(b, 1), "end"}},
        {"arc normals by plane and direction",
         MT{segment(0, 3, a), segment(2, 0, b, c, 0, 3), segment(2, 0, a, c, 0, 2), segment(2, 0, b, c, 2, 3),
            segment(2, 0, a, c, 2, 2), segment(2, 0, b, c, 1, 3), segment(2, 0, a, c, 7, 2)},
         {"begin", movementType(0), move(a, 0), movementType(2), arc(c, b, {0, 0, 1}, 2),
          arc(c, a, {0, 0, -1}, 2), arc(c, b, {0, 1, 0}, 2), arc(c, a, {0, -1, 0}, 2),
          arc(c, b, {1, 0, 0}, 2), arc(c, a, {-1, 0, 0}, 2), "end"}},
        {"five-axis moves carry their axis; unknown kinds write nothing",
         MT{segment(3, 3, a, {0, 0, 1}), segment(9, 0, b), segment(4, 2, b, {0, 1, 0})},
         {"begin", movementType(0), "move5D " + formatPoint(a) + " " + formatPoint({0, 0, 1}) + " 0",
          movementType(2), movementType(15),
          "move5D " + formatPoint(b) + " " + formatPoint({0, 1, 0}) + " 15", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replay(c.segments), c.expected);
    }
    // The status ends on the last segment, with the output's texts.
    EXPECT_DOUBLE_EQ(status.progress, 2.0 / 3.0);
    EXPECT_EQ(status.lines[0], u"Generating NCI.");
    EXPECT_EQ(status.lines[1], u"Generating NCI.");
    EXPECT_EQ(information, std::vector<std::u16string>{u"Generating NCI"});
}

TEST_F(ToolpathReplayTest, MovementKindsMapToMovementTypes) {
    // The index is the kernel's kind and the entry the movement type: kind 3 gives 0, the rapid,
    // and kind 13 gives 3. Kinds 14 and 15 give 2, the same as kind 0.
    const int expected[] = {2, 2, 15, 0, 1, 4, 7, 8, 9, 5, 6, 11, 12, 3, 2, 2};
    for (int32_t kind = 0; kind < 16; ++kind) {
        EXPECT_EQ(KernelSegmentReplay::toMovementType(kind), expected[kind]) << kind;
    }
    // A negative kind must not be used as an index; it falls back to cutting.
    EXPECT_EQ(KernelSegmentReplay::toMovementType(-1), MovementType::CUTTING);
}

TEST_F(ToolpathReplayTest, ThreeHolesWriteTheCycleParametersPerHoleAndTheFirstHeightOnce) {
    // One opening rapid at height 10, then four segments for each of three holes at x 0, 10 and
    // 20: 13 segments in all.
    std::vector<Segment> segments = {segment(0, 3, {0, 0, 10})};
    for (int hole = 0; hole < 3; ++hole) {
        const double x = 10.0 * hole;
        // A hole is a rapid to height 5, a feed down to -8, a feed back up and a closing rapid at
        // the same point. The replay has to fold these into a single cycle.
        segments.push_back(segment(0, 13, {x, 0, 5}));
        segments.push_back(segment(1, 13, {x, 0, -8}));
        segments.push_back(segment(1, 13, {x, 0, 5}));
        segments.push_back(segment(0, 13, {x, 0, 5}));
    }
    const Lines calls = replay(segments);
    auto count = [&](const std::string& prefix) {
        return std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& l) { return l.starts_with(prefix); });
    };
    // Height 5 is where the first hole's segments begin. It is written once for the run, unlike
    // the parameters counted below.
    EXPECT_EQ(count("setFloatParameter \"first-hole-Zposition\" 5"), 1);
    // The prefix ends with the closing quote, so a longer name cannot be counted by mistake. The
    // values are left open; just the number of calls is checked.
    for (const char* name :
         {"dwell", "shift", "first-peck", "subsequent-peck", "peck-clearance", "retract-amount"}) {
        EXPECT_EQ(count("setFloatParameter \"" + std::string(name) + "\""), 3) << name;
    }
    EXPECT_EQ(count("setIntegerParameter \"drilling-cycle\""), 3);
    EXPECT_EQ(count("setIntegerParameter \"enable-drilling-cycle\" 1"), 3);
    EXPECT_EQ(count("setIntegerParameter \"enable-drilling-cycle\" 0"), 3);
    // The approach of the first hole, then one move per hole, at the hole's bottom.
    EXPECT_EQ(count("move"), 1 + 1 + 3);
    // The bottom of a hole is reached by one move of type 3. The way back up and the closing rapid
    // leave no moves of their own, which is why the total above is 5 and not 13.
    EXPECT_EQ(count(move({0, 0, -8}, 3)), 1);
    EXPECT_EQ(count(move({20, 0, -8}, 3)), 1);
    // The cycle's parameters come in their order before the hole's move.
    const auto dwell = std::find_if(calls.begin(), calls.end(), [](const std::string& l) {
        return l.starts_with("setFloatParameter \"dwell\"");
    });
    // Must stop the test when nothing was found, because the next step reads nine entries from
    // this position.
    ASSERT_NE(dwell, calls.end());
    // Six float parameters at 0 to 5, the cycle at 6, its switch at 7 and the move at 8. The
    // switch has to precede the move for the move to count as part of the cycle.
    const Lines order(dwell, dwell + 9);
    EXPECT_TRUE(order[5].starts_with("setFloatParameter \"retract-amount\""));
    EXPECT_TRUE(order[6].starts_with("setIntegerParameter \"drilling-cycle\""));
    EXPECT_EQ(order[7], "setIntegerParameter \"enable-drilling-cycle\" 1");
    EXPECT_EQ(order[8], move({0, 0, -8}, 3));
}

TEST_F(ToolpathReplayTest, LeadOutsOfOtherStrategiesAreMovesNotDrillingCycles) {
    // The kernel hands lead-outs in the kind of the drilling cycle's moves.
    const Vector3D a(0, 0, 10), b(5, 0, 2), c(6, 0, 3), d(7, 0, 4), e(8, 0, 5);
    // Four segments of kind 13 in a row, as many as one hole has above, so what tells the two
    // apart here is the strategy and the points.
    const std::vector<Segment> segments = {segment(0, 3, a), segment(1, 13, b), segment(1, 13, c),
                                           segment(1, 13, d), segment(1, 13, e)};
    for (Strategy::Type strategy : {Strategy::CONTOUR, Strategy::PARALLEL, Strategy::POCKET_2D}) {
        SCOPED_TRACE(strategy);
        // Kind 13 still maps to movement type 3, announced once, but each point keeps its own move
        // and no cycle parameter appears.
        EXPECT_EQ(replay(segments, strategy), (Lines{"begin", movementType(0), move(a, 0), movementType(3),
                                                     move(b, 3), move(c, 3), move(d, 3), move(e, 3), "end"}));
    }
}
