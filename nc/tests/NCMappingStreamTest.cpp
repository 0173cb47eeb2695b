/*
 * Checks what NCMappingStream sends on for the moves it is given: mapped points, rapids filtered
 * or split, arcs kept or cut into feed moves, chain marks, statistics and refusals. A recording
 * sink sits behind the stream and turns each call into a line of text, so expected output is
 * compared as strings, flags in hexadecimal. Moves depend on state left by earlier ones (last
 * position, open chain, statistics), so the order of calls inside a test is part of what it
 * checks. Several tests are tables of cases that build a new fixture per case to keep that state
 * apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "geometry/Vector3D.h"
#include "nc/NCMappingStream.h"
#include "nc/NCMoveFlags.h"
#include "nc/tests/RecordingStreams.h"

namespace {

using namespace NCMoveFlags;

const Vector3D UP(0, 0, 1);
const Vector3D DOWN(0, 0, -1);

// A stream whose arc limits keep every planar circular arc, positioned at
// `start` inside a section.
struct Fixture {
    // Declared before the stream because the stream's initialiser takes its address and members
    // are built in declaration order.
    RecordingNCStream sink;
    NCMappingStream stream{&sink};

    // The opening rapid gives the stream a position, without which an arc is refused. Clearing the
    // sink hides the two setup calls from the recorded lines, but the statistics are not reset:
    // rapidMoves already stands at 1 when a test starts.
    explicit Fixture(const Vector3D& start = Vector3D(10, 0, 0)) {
        stream.arcMaximumRadius = 1e9;
        stream.linearizeTolerance = 0.01;
        // EXPECT rather than ASSERT, because a fatal assertion expands to a return statement,
        // which a constructor cannot hold.
        EXPECT_TRUE(stream.beginSection() && stream.rapid(start, 0));
        sink.clear();
    }
    // Counts the recorded lines that start with the prefix; searching backwards from index 0 can
    // only match at the start. The prefix "arc" takes in both arcCCW and arcCW.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : sink.calls)
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST(NCMappingStreamTest, PointsAreScaledAndOffsetAlongTheToolAxis) {
    RecordingNCStream sink;
    NCMappingStream stream(&sink);
    stream.scale = 0.5;
    stream.axisOffset = 2;
    ASSERT_TRUE(stream.beginSection());
    // Scale comes first, then the offset along the tool axis, which is +Z for three-axis moves: Z
    // -6 * 0.5 + 2 = -1.
    ASSERT_TRUE(stream.linear(Vector3D(4, 8, -6), 300, 0x20001));
    ASSERT_TRUE(stream.rapid(Vector3D(4, 8, 10), 0));
    // Five-axis moves are offset along their own axis: the origin with axis (0,1,0) becomes
    // (0,2,0), and (2,0,0) with axis (1,0,0) becomes 1 + 2 = 3 in X.
    ASSERT_TRUE(stream.linear5D(Vector3D(), Vector3D(0, 1, 0), 50, 3));
    ASSERT_TRUE(stream.rapid5D(Vector3D(2, 0, 0), Vector3D(1, 0, 0), 0));
    // Dwells and explicit-sweep arcs pass unmapped.
    ASSERT_TRUE(stream.dwell(1, 0));
    // Last on purpose: the position check below still finds the point of the five-axis rapid, so
    // neither the dwell nor this arc moves the stored position.
    ASSERT_TRUE(stream.circular(Vector3D(4, 0, 0), Vector3D(8, 0, 0), UP, 7, 10, 0));
    EXPECT_EQ((std::vector<std::string>{"beginSection", "linear (2,4,-1) 300 0x20001", "rapid (2,4,7) 0x0",
                                        "linear5D (0,2,0) (0,1,0) 50 0x3", "rapid5D (3,0,0) (1,0,0) 0x0",
                                        "dwell 1 0x0", "circular (4,0,0) (8,0,0) (0,0,1) 7 10 0x0"}),
              sink.calls);
    // The position is kept in input coordinates.
    EXPECT_EQ(Vector3D(2, 0, 0), stream.getLastPosition());

    // Millimetres into an inch document.
    sink.clear();
    stream.scale = 1 / 25.4;
    stream.axisOffset = 0;
    ASSERT_TRUE(stream.linear(Vector3D(25.4, 50.8, -2.54), 10, START));
    Vector3D p;
    // 1 / 25.4 has no exact binary value, so the point is read back and compared within 1e-12,
    // while the text from the closing bracket on, feed and flags, must match exactly.
    ASSERT_TRUE(readPoint(sink.last(), "linear ", p)) << sink.last();
    EXPECT_EQ(sink.last().substr(sink.last().find(')')), ") 10 0x1");
    EXPECT_NEAR(1, p.x, 1e-12);
    EXPECT_NEAR(2, p.y, 1e-12);
    EXPECT_NEAR(-0.1, p.z, 1e-12);
}

TEST(NCMappingStreamTest, RapidFilterModes) {
    struct Case {
        Vector3D d;
        // Whether modes 0 to 7 keep the rapid (-1 stands for mode 7).
        bool kept[8];
    };
    // Read by column: mode 0 keeps all the rapids, 1 those purely along Z or purely in XY, 2 those
    // along Z, 3 those in XY, and 4 those along a single axis. Modes 5, 6 and -1 keep none, not
    // even a rapid of zero length. The limit for zero is strict: a component of exactly 1e-9
    // already counts as movement, so (1e-9,0,3) fails modes 1, 2 and 4.
    std::vector<Case> cases = {
        {Vector3D(0, 0, -5), {true, true, true, false, true, false, false, false}},
        {Vector3D(5, 5, 0), {true, true, false, true, false, false, false, false}},
        {Vector3D(5, 0, 0), {true, true, false, true, true, false, false, false}},
        {Vector3D(5, 5, 5), {true, false, false, false, false, false, false, false}},
        // Components within 1e-9 count as zero.
        {Vector3D(9e-10, -9e-10, 3), {true, true, true, false, true, false, false, false}},
        {Vector3D(1e-9, 0, 3), {true, false, false, false, false, false, false, false}},
        {Vector3D(), {true, true, true, true, true, false, false, false}},
    };
    // No next stream is attached; asking whether a rapid is allowed sends nothing.
    NCMappingStream stream;
    for (const Case& c : cases) {
        for (int mode = 0; mode < 8; ++mode) {
            stream.rapidFilter = mode == 7 ? -1 : mode;
            EXPECT_EQ(c.kept[mode], stream.isRapidAllowed(c.d)) << formatPoint(c.d) << " mode " << mode;
        }
    }

    // A filtered rapid becomes a feed move at the high feed with flags 0.
    Fixture f(Vector3D(0, 0, 10));
    // Mode 1 is judged on the displacement, not the target: (5,5,0) is kept, while the next step
    // (5,5,-5) mixes XY and Z and is turned into a feed move.
    f.stream.rapidFilter = 1;
    f.stream.highFeedRate = 5000;
    ASSERT_TRUE(f.stream.rapid(Vector3D(5, 5, 10), 0x40));
    ASSERT_TRUE(f.stream.rapid(Vector3D(10, 10, 5), 0x40));
    EXPECT_EQ((std::vector<std::string>{"rapid (5,5,10) 0x40", "linear (10,10,5) 5000 0x0"}), f.sink.calls);
    // One rapid from the fixture and the one that was kept; the filtered one counts as a linear
    // move only.
    EXPECT_EQ(2, f.stream.stats.rapidMoves);
    EXPECT_EQ(1, f.stream.stats.linearMoves);
}

TEST(NCMappingStreamTest, DownwardRapidsEndInAPlunge) {
    struct Case {
        const char* name;
        Vector3D from;
        Vector3D to;
        int mode;
        double scale;
        std::vector<std::string> expected;
    };
    // The split height is measured along Z, not along the path. In the slanted case Z falls from
    // 10 to 2 and the split is at 2 + 2 = 4, three quarters of the way, hence X = 6. With scale
    // 0.5 a distance of 2 in the output is 4 in the input, so the split is still written as Z 2.
    // At height 2.0005 only 0.0005 would be left for the rapid, so it is dropped. The filter acts
    // on the first part alone: that part loses its flags, the plunge keeps 0x40.
    std::vector<Case> cases = {
        {"split 2 above the target",
         Vector3D(0, 0, 10),
         Vector3D(),
         0,
         1,
         {"rapid (0,0,2) 0x40", "linear (0,0,0) 100 0x40"}},
        {"the distance is in output units",
         Vector3D(0, 0, 20),
         Vector3D(),
         0,
         0.5,
         {"rapid (0,0,2) 0x40", "linear (0,0,0) 100 0x40"}},
        {"slanted: the split lies on the rapid",
         Vector3D(0, 0, 10),
         Vector3D(8, 0, 2),
         0,
         1,
         {"rapid (6,0,4) 0x40", "linear (8,0,2) 100 0x40"}},
        {"too short to split: one plunge",
         Vector3D(0, 0, 2.0005),
         Vector3D(),
         0,
         1,
         {"linear (0,0,0) 100 0x40"}},
        {"a filtered first part goes at the high feed",
         Vector3D(0, 0, 10),
         Vector3D(8, 0, 2),
         2,
         1,
         {"linear (6,0,4) 5000 0x0", "linear (8,0,2) 100 0x40"}},
        {"upward rapids are not split", Vector3D(), Vector3D(0, 0, 10), 0, 1, {"rapid (0,0,10) 0x40"}},
    };
    for (const Case& c : cases) {
        Fixture f(c.from);
        f.stream.rapidPlungeDistance = 2;
        f.stream.scale = c.scale;
        f.stream.plungeFeed = 100;
        f.stream.highFeedRate = 5000;
        f.stream.rapidFilter = c.mode;
        ASSERT_TRUE(f.stream.rapid(c.to, 0x40)) << c.name;
        EXPECT_EQ(c.expected, f.sink.calls) << c.name;
    }

    // The plunge after the split starts at the split point: it is a lead move
    // straight down.
    Fixture f(Vector3D(0, 0, 10));
    f.stream.rapidPlungeDistance = 2;
    ASSERT_TRUE(f.stream.rapid(Vector3D(), 0));
    EXPECT_EQ(90, f.stream.stats.maximumPlungeAngle);
    EXPECT_EQ(1, f.stream.stats.leadMoves);
    // The fixture's rapid and the first part of the split; the plunge counts as a feed move.
    EXPECT_EQ(2, f.stream.stats.rapidMoves);
}

// One quarter arc about the origin, sent through arcCCW with feed 50 and flags 0x20000. Start and
// end are in input coordinates, while keptAs holds the mapped output.
struct ArcCase {
    const char* name;
    Vector3D start;
    Vector3D end;
    Vector3D normal;
    // Runs after the fixture has positioned the stream, so it changes the settings for the arc
    // alone.
    std::function<void(NCMappingStream&)> setup;
    // The line the arc reaches the next stream as; empty when it is linearised.
    std::string keptAs;
};

TEST(NCMappingStreamTest, ArcsKeptOrLinearised) {
    // Both points lie 10 from the origin, so an arc between them has radius 10 and chord 14.142;
    // the limits in the cases sit just beside these values.
    const Vector3D X(10, 0, 0);
    const Vector3D Y(0, 10, 0);
    auto none = [](NCMappingStream&) {};
    // Kept arcs are written about the positive axis of their plane, so a normal along a negative
    // axis turns arcCCW into arcCW. The tilted case is a true arc, as both its points are 10 from
    // the centre and perpendicular to the normal, but its plane is none of the three main ones and
    // it is linearised.
    std::vector<ArcCase> cases = {
        {"XY counter-clockwise", X, Y, UP, none, "arcCCW (0,0,0) (0,10,0) (0,0,1) 50 0x20000"},
        {"XY with a downward normal: clockwise about +Z", X, Vector3D(0, -10, 0), DOWN, none,
         "arcCW (0,0,0) (0,-10,0) (0,0,1) 50 0x20000"},
        {"XZ about -Y: clockwise about +Y", X, Vector3D(0, 0, 10), Vector3D(0, -1, 0), none,
         "arcCW (0,0,0) (0,0,10) (0,1,0) 50 0x20000"},
        {"YZ about +X", Y, Vector3D(0, 0, 10), Vector3D(1, 0, 0), none,
         "arcCCW (0,0,0) (0,0,10) (1,0,0) 50 0x20000"},
        {"radius drift 0.0005 stays an arc", X, Vector3D(0, 10.0005, 0), UP, none,
         "arcCCW (0,0,0) (0,10.0005,0) (0,0,1) 50 0x20000"},
        {"near spiral: radius drift 0.002", X, Vector3D(0, 10.002, 0), UP, none, ""},
        {"helix kept without the helix switch", X, Vector3D(0, 10, 1), UP, none,
         "arcCCW (0,0,0) (0,10,1) (0,0,1) 50 0x20000"},
        {"helix linearised with the switch", X, Vector3D(0, 10, 1), UP,
         [](NCMappingStream& s) { s.linearizeHelicalArcs = true; }, ""},
        {"radius above the maximum", X, Y, UP, [](NCMappingStream& s) { s.arcMaximumRadius = 9.99; }, ""},
        {"radius below the minimum", X, Y, UP, [](NCMappingStream& s) { s.arcMinimumRadius = 10.01; }, ""},
        {"chord below the minimum", X, Y, UP, [](NCMappingStream& s) { s.arcMinimumChord = 14.2; }, ""},
        {"limits compare scaled values", X, Y, UP,
         [](NCMappingStream& s) {
             // The output radius is 10 * 0.5 = 5, which equals the maximum and still passes, and
             // the chord is 7.07 against a minimum of 7. Comparing the unscaled radius 10 would
             // linearise this arc.
             s.scale = 0.5;
             s.arcMaximumRadius = 5;
             s.arcMinimumChord = 7;
         },
         "arcCCW (0,0,0) (0,5,0) (0,0,1) 50 0x20000"},
        {"scaled radius below the minimum", X, Y, UP,
         [](NCMappingStream& s) {
             // The reverse check: the unscaled radius 10 would pass a minimum of 6, the scaled 5
             // does not.
             s.scale = 0.5;
             s.arcMinimumRadius = 6;
         },
         ""},
        {"XY switched off", X, Y, UP, [](NCMappingStream& s) { s.disableXYArcs = true; }, ""},
        {"XZ switched off", X, Vector3D(0, 0, 10), Vector3D(0, -1, 0),
         [](NCMappingStream& s) { s.disableXZArcs = true; }, ""},
        {"YZ switched off", Y, Vector3D(0, 0, 10), Vector3D(1, 0, 0),
         [](NCMappingStream& s) { s.disableYZArcs = true; }, ""},
        {"tilted plane", X, Vector3D(0, 8, -6), Vector3D(0, 0.6, 0.8), none, ""},
    };
    for (const ArcCase& c : cases) {
        Fixture f(c.start);
        c.setup(f.stream);
        ASSERT_TRUE(f.stream.arcCCW(Vector3D(), c.end, c.normal, 50, 0x20000)) << c.name;
        if (!c.keptAs.empty()) {
            EXPECT_EQ(std::vector<std::string>{c.keptAs}, f.sink.calls) << c.name;
            EXPECT_EQ(1, f.stream.stats.keptArcs) << c.name;
            EXPECT_EQ(0, f.stream.stats.linearMoves) << c.name;
        } else {
            EXPECT_EQ(0, f.count("arc")) << c.name;
            EXPECT_LT(1, f.count("linear")) << c.name;
            // "linear " is 7 characters long, so the substring runs from the opening bracket
            // through the closing one. The last piece must land on the scaled end itself, also
            // where the radius drifts.
            EXPECT_EQ(formatPoint(c.end * f.stream.scale),
                      f.sink.last().substr(7, f.sink.last().find(')') - 6))
                << c.name;
            EXPECT_EQ(0, f.stream.stats.keptArcs) << c.name;
        }
        // Holds for both outcomes: the stored position is the unscaled end.
        EXPECT_EQ(c.end, f.stream.getLastPosition()) << c.name;
    }
}

TEST(NCMappingStreamTest, ArcStatisticsByPlaneAndDirection) {
    // Each arc starts where the move before it ended. The first is a quarter of radius 10, the
    // next two are half circles of radius 5 and chord 10 that lead through the origin back to
    // (10,0,0), and the last is a quarter of radius 10 in YZ. Changing one end point changes the
    // radius and sweep of the arc after it.
    Fixture f;
    ASSERT_TRUE(f.stream.arcCCW(Vector3D(), Vector3D(0, 10, 0), UP, 50, 0));
    ASSERT_TRUE(f.stream.arcCCW(Vector3D(0, 5, 0), Vector3D(), UP, 50, 0));
    ASSERT_TRUE(f.stream.arcCCW(Vector3D(5, 0, 0), Vector3D(10, 0, 0), DOWN, 50, 0));
    ASSERT_TRUE(f.stream.rapid(Vector3D(0, 10, 0), 0));
    ASSERT_TRUE(f.stream.arcCCW(Vector3D(), Vector3D(0, 0, 10), Vector3D(1, 0, 0), 50, 0));
    const NCMappingStream::Stats& s = f.stream.stats;
    EXPECT_EQ(4, s.keptArcs);
    EXPECT_EQ(3, s.counterClockwiseArcs);
    EXPECT_EQ(1, s.clockwiseArcs);
    EXPECT_EQ(3, s.xyPlaneArcs);
    EXPECT_EQ(0, s.xzPlaneArcs);
    EXPECT_EQ(1, s.yzPlaneArcs);
    EXPECT_EQ(5, s.minimumArcRadius);
    EXPECT_EQ(10, s.maximumArcRadius);
    EXPECT_DOUBLE_EQ(M_PI / 2, s.minimumArcSweep);
    EXPECT_DOUBLE_EQ(M_PI, s.maximumArcSweep);
    EXPECT_EQ(10, s.minimumArcChord);
    // Arcs outside a cutting chain are lead moves.
    EXPECT_EQ(4, s.leadMoves);
}

TEST(NCMappingStreamTest, LinearisedArcsSplitTheirChainMarks) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double tolerance;
        int pieces;
    };
    // For the first case the step is 2 acos(1 - 0.01 / 10) = 0.0894 radians, and pi / 0.0894 =
    // 35.1 is rounded up to 36 pieces.
    std::vector<Case> cases = {
        {"half circle of radius 10 at 0.01: step 2 acos(0.999)", 0.01, 36},
        {"tolerance at the radius: one move to the end", 10, 1},
        {"tolerance above the radius", 11, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.stream.disableXYArcs = true;
        f.stream.linearizeTolerance = c.tolerance;
        ASSERT_TRUE(f.stream.arcCCW(Vector3D(), Vector3D(-10, 0, 0), UP, 50, START | END | 0x20000))
            << c.name;
        // Fatal, because the checks below index into the recorded calls.
        ASSERT_EQ(static_cast<size_t>(c.pieces), f.sink.calls.size()) << c.name;
        EXPECT_EQ(c.pieces, f.stream.stats.linearMoves) << c.name;
        // END belongs to the last piece and START to the first, so a single piece carries both.
        // Repeating START on later pieces would mark new chains inside one arc.
        EXPECT_EQ("linear (-10,0,0) 50 " + formatFlags((c.pieces == 1 ? START : 0) | END | 0x20000),
                  f.sink.last())
            << c.name;
        if (c.pieces > 1) {
            EXPECT_EQ(formatFlags(START | 0x20000),
                      f.sink.calls.front().substr(f.sink.calls.front().rfind(' ') + 1));
            EXPECT_EQ(formatFlags(0x20000), f.sink.calls[1].substr(f.sink.calls[1].rfind(' ') + 1));
        }
        EXPECT_FALSE(f.stream.isInChain()) << c.name;
    }
    // A tolerance of 0 or NaN gives a bounded run of moves, not an endless one.
    for (double tolerance : {0.0, NaN}) {
        Fixture f;
        f.stream.disableXYArcs = true;
        f.stream.linearizeTolerance = tolerance;
        ASSERT_TRUE(f.stream.arcCCW(Vector3D(), Vector3D(-10, 0, 0), UP, 50, 0));
        // Only the bounds are fixed, not the number of pieces; the run must still finish on the
        // exact end point.
        EXPECT_GE(f.sink.calls.size(), 1u);
        EXPECT_LE(f.sink.calls.size(), 65536u);
        EXPECT_EQ("linear (-10,0,0) 50 0x0", f.sink.last());
    }
}

TEST(NCMappingStreamTest, ArcsNeedAPositionAndASweep) {
    RecordingNCStream sink;
    NCMappingStream stream(&sink);
    stream.arcMaximumRadius = 100;
    // Right after a section start there is no start point: refused, nothing sent.
    ASSERT_TRUE(stream.beginSection());
    // The START flag is taken in even though the arc is refused, so the chain is open afterwards.
    EXPECT_FALSE(stream.arcCCW(Vector3D(), Vector3D(0, 10, 0), UP, 50, START));
    EXPECT_TRUE(stream.isInChain());
    ASSERT_TRUE(stream.linear(Vector3D(10, 0, 0), 50, 0));
    // A new section forgets both the position and the open chain, so the arc after it is refused
    // although a point was reached before.
    ASSERT_TRUE(stream.beginSection());
    EXPECT_FALSE(stream.hasPosition());
    EXPECT_FALSE(stream.isInChain());
    EXPECT_FALSE(stream.arcCW(Vector3D(), Vector3D(0, 10, 0), UP, 50, 0));
    EXPECT_EQ((std::vector<std::string>{"beginSection", "linear (10,0,0) 50 0x0", "beginSection"}),
              sink.calls);

    // An arc ending at its start has no sweep: nothing is sent, the answer is true.
    ASSERT_TRUE(stream.rapid(Vector3D(10, 0, 0), 0));
    sink.clear();
    EXPECT_TRUE(stream.arcCCW(Vector3D(), Vector3D(10, 0, 0), UP, 50, START));
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(0, stream.stats.leadMoves);

    // A clockwise arc is the counter-clockwise arc about the negated normal.
    EXPECT_TRUE(stream.arcCW(Vector3D(), Vector3D(0, -10, 0), UP, 50, 0));
    EXPECT_EQ("arcCW (0,0,0) (0,-10,0) (0,0,1) 50 0x0", sink.last());
}

TEST(NCMappingStreamTest, PlungeAngleAndLeadMovesOutsideChains) {
    Fixture f(Vector3D(0, 0, 10));
    // A reference, so the checks below read the current counts.
    const NCMappingStream::Stats& s = f.stream.stats;
    // Drops 10 over a horizontal distance of 10, hence 45 degrees.
    ASSERT_TRUE(f.stream.linear(Vector3D(10, 0, 0), 50, 0));
    EXPECT_DOUBLE_EQ(45, s.maximumPlungeAngle);
    EXPECT_EQ(1, s.leadMoves);
    // A chain's moves count neither, however steep.
    ASSERT_TRUE(f.stream.linear(Vector3D(10, 0, 10), 50, START));
    ASSERT_TRUE(f.stream.linear(Vector3D(10, 0, -10), 50, 0));
    // The move that carries END still belongs to the chain; the next one is the first to count as
    // a lead move again.
    ASSERT_TRUE(f.stream.linear(Vector3D(10, 1, -10), 50, END));
    EXPECT_DOUBLE_EQ(45, s.maximumPlungeAngle);
    EXPECT_EQ(1, s.leadMoves);
    ASSERT_TRUE(f.stream.linear(Vector3D(10, 1, -20), 50, 0));
    EXPECT_DOUBLE_EQ(90, s.maximumPlungeAngle);
    EXPECT_EQ(2, s.leadMoves);
    // Linear moves are counted inside and outside chains alike, unlike lead moves.
    EXPECT_EQ(5, s.linearMoves);
    // Tool changes, rapids and five-axis moves end a chain.
    for (int kind = 0; kind < 3; ++kind) {
        ASSERT_TRUE(f.stream.linear(Vector3D(0, 0, 0), 50, START));
        ASSERT_TRUE(kind == 0   ? f.stream.toolChange()
                    : kind == 1 ? f.stream.rapid(Vector3D(0, 0, 5), 0)
                                : f.stream.linear5D(Vector3D(), UP, 50, 0));
        EXPECT_FALSE(f.stream.isInChain()) << kind;
    }
    EXPECT_EQ(1, s.toolChanges);
    // Unchanged by the loop: moves with START are in a chain, and the five-axis move is not
    // counted as a lead move.
    EXPECT_EQ(2, s.leadMoves);
}

TEST(NCMappingStreamTest, RefusalsAndMissingNextStream) {
    Fixture f;
    f.sink.refuseCall(1);
    EXPECT_FALSE(f.stream.arcCCW(Vector3D(), Vector3D(0, 10, 0), UP, 50, 0));
    EXPECT_EQ(0, f.stream.stats.keptArcs);
    // A refused arc leaves the position at its start, so the next arc below begins at (10,0,0)
    // again.
    EXPECT_EQ(Vector3D(10, 0, 0), f.stream.getLastPosition());

    // A refused piece ends the linearisation.
    f.stream.disableXYArcs = true;
    f.sink.clear();
    // At tolerance 0.01 this quarter circle needs 18 pieces. Three recorded calls, the refused one
    // included, show that the run stopped at the refusal.
    f.sink.refuseCall(3);
    EXPECT_FALSE(f.stream.arcCCW(Vector3D(), Vector3D(0, 10, 0), UP, 50, 0));
    EXPECT_EQ(3u, f.sink.calls.size());

    // A missing next stream throws instead of returning false, which is kept for refused calls.
    NCMappingStream alone;
    EXPECT_THROW(alone.beginSection(), NullPointerException);
    EXPECT_THROW(alone.linear(Vector3D(), 1, 0), NullPointerException);
}

}  // namespace
