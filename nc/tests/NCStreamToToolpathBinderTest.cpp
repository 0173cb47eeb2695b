#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/Math.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCStreamToToolpathBinder.h"

namespace {

using Move = NCToolpath::Move;

constexpr uint32_t START = NCMoveFlags::START;
constexpr uint32_t END = NCMoveFlags::END;
constexpr uint32_t NEW_PASS = NCMoveFlags::NEW_PASS;

// A binder in millimetres with a section begun in the given context.
struct Fixture {
    NCStreamToToolpathBinder binder;

    explicit Fixture(const NCContext& context = NCContext()) {
        binder.unit = 1;
        binder.chordTolerance = 0.01;
        binder.chordToleranceSquared = 0.0001;
        EXPECT_TRUE(binder.beginDocument());
        EXPECT_TRUE(binder.setContext(context));
        EXPECT_TRUE(binder.setTool(NCTool()));
        EXPECT_TRUE(binder.beginSection());
    }
    const NCToolpath& finish() {
        EXPECT_TRUE(binder.endSection());
        EXPECT_TRUE(binder.endDocument());
        return binder.toolpath;
    }
};

std::vector<int> types(const NCToolpath& toolpath) {
    std::vector<int> result;
    for (const NCToolpath::Fragment& f : toolpath.fragments)
        result.push_back(f.movementType);
    return result;
}

// What a replay sends: each move with its section and tool.
struct ReplayedMove {
    size_t section;
    Vector3D point;
    double feed;  // negative for a rapid
};

class ReplayCollector final : public NCStreamDefaultImpl {
public:
    std::vector<ReplayedMove> moves;
    std::vector<double> toolDiameters;

    bool setTool(const NCTool& tool) override {
        toolDiameters.push_back(tool.diameter);
        return true;
    }
    bool rapid(const Vector3D& to, uint32_t) override { return add(to, -1); }
    bool linear(const Vector3D& to, double feed, uint32_t) override { return add(to, feed); }

private:
    bool add(const Vector3D& to, double feed) {
        moves.push_back({toolDiameters.size(), to, feed});
        return true;
    }
};

// The program of the round trip: two sections with their own tools, lines,
// a half circle and a helical full circle.
void driveProgram(NCStream& out) {
    NCTool first;
    first.diameter = 6;
    NCTool second;
    second.diameter = 2;
    const Vector3D up(0, 0, 1);
    ASSERT_TRUE(out.beginDocument());
    ASSERT_TRUE(out.setContext(NCContext()));
    ASSERT_TRUE(out.setTool(first));
    ASSERT_TRUE(out.beginSection());
    ASSERT_TRUE(out.rapid(Vector3D(0, 0, 10), 0));
    ASSERT_TRUE(out.linear(Vector3D(0, 0, 0), 100, START));
    ASSERT_TRUE(out.linear(Vector3D(10, 0, 0), 100, 0));
    ASSERT_TRUE(out.arcCCW(Vector3D(10, 5, 0), Vector3D(10, 10, 0), up, 100, 0));
    ASSERT_TRUE(out.linear(Vector3D(0, 10, 0), 100, END));
    ASSERT_TRUE(out.rapid(Vector3D(0, 10, 10), 0));
    ASSERT_TRUE(out.endSection());
    ASSERT_TRUE(out.setTool(second));
    ASSERT_TRUE(out.beginSection());
    ASSERT_TRUE(out.rapid(Vector3D(20, 0, 5), 0));
    ASSERT_TRUE(out.linear(Vector3D(20, 0, 0), 50, START));
    ASSERT_TRUE(out.circleCW(Vector3D(25, 0, 0), Vector3D(20, 0, -1), up, 50, END));
    ASSERT_TRUE(out.endSection());
    ASSERT_TRUE(out.endDocument());
}

TEST(NCStreamToToolpathBinderTest, ProgramRoundTripsThroughTheToolpath) {
    NCStreamToToolpathBinder binder;
    binder.chordTolerance = 0.01;
    binder.chordToleranceSquared = 0.0001;
    driveProgram(binder);
    ReplayCollector replay;
    ASSERT_TRUE(binder.toolpath.exportTo(&replay, nullptr));

    EXPECT_EQ(std::vector<double>({6, 2}), replay.toolDiameters);
    // Every programmed end point comes back, in order, in its section, with its
    // kind of move; the points between them lie on the arcs, whose chords stay
    // within the chord tolerance.
    struct Expected {
        size_t section;
        Vector3D point;
        double feed;
    };
    const Expected ends[] = {
        {1, Vector3D(0, 0, 10), -1},   {1, Vector3D(0, 0, 0), 100},  {1, Vector3D(10, 0, 0), 100},
        {1, Vector3D(10, 10, 0), 100}, {1, Vector3D(0, 10, 0), 100}, {1, Vector3D(0, 10, 10), -1},
        {2, Vector3D(20, 0, 5), -1},   {2, Vector3D(20, 0, 0), 50},  {2, Vector3D(20, 0, -1), 50},
    };
    size_t next = 0;
    const ReplayedMove* previous = nullptr;
    for (const ReplayedMove& move : replay.moves) {
        SCOPED_TRACE(testing::Message()
                     << "move to " << move.point.x << ", " << move.point.y << ", " << move.point.z);
        if (previous != nullptr && (move.point - previous->point).getLength() < 1e-5) {
            previous = &move;  // a fragment continued from the last point of the one before
            continue;
        }
        const bool isEnd = next < std::size(ends) && (move.point - ends[next].point).getLength() < 1e-5;
        if (isEnd) {
            EXPECT_EQ(ends[next].section, move.section);
            EXPECT_EQ(ends[next].feed, move.feed);
            ++next;
        } else {
            // A chord point of the half circle or of the helix.
            ASSERT_GT(next, 0u);
            const Vector3D center = move.section == 1 ? Vector3D(10, 5, 0) : Vector3D(25, 0, 0);
            EXPECT_NEAR(5, std::hypot(move.point.x - center.x, move.point.y - center.y), 1e-5);
            EXPECT_GT(move.feed, 0);
        }
        if (previous != nullptr && previous->section == move.section && move.feed > 0 && !isEnd) {
            const double chord =
                std::hypot(move.point.x - previous->point.x, move.point.y - previous->point.y);
            EXPECT_LE(5 - std::sqrt(25 - chord * chord / 4), 0.01 + 1e-6);
        }
        previous = &move;
    }
    EXPECT_EQ(std::size(ends), next) << "programmed end points missing from the replay";

    // Stored again, the replay gives the same path: nothing drifts (the points
    // that continue a fragment may repeat otherwise).
    NCStreamToToolpathBinder again;
    again.chordTolerance = 0.01;
    again.chordToleranceSquared = 0.0001;
    ReplayCollector secondReplay;
    ASSERT_TRUE(binder.toolpath.exportTo(&again, nullptr));
    ASSERT_TRUE(again.toolpath.exportTo(&secondReplay, nullptr));
    auto path = [](const std::vector<ReplayedMove>& moves) {
        std::vector<std::pair<Vector3D, bool>> points;
        for (const ReplayedMove& move : moves) {
            if (points.empty() || !(points.back().first == move.point)) {
                points.emplace_back(move.point, move.feed < 0);
            }
        }
        return points;
    };
    EXPECT_EQ(path(replay.moves), path(secondReplay.moves));
}

TEST(NCStreamToToolpathBinderTest, ProgramWithOneCuttingChain) {
    Fixture fx;
    NCStreamToToolpathBinder& b = fx.binder;
    EXPECT_TRUE(b.rapid(Vector3D(0, 0, 10), 0));
    EXPECT_TRUE(b.linear(Vector3D(0, 0, 0), 100, START));
    EXPECT_TRUE(b.linear(Vector3D(10, 0, 0), 100, 0));
    EXPECT_TRUE(b.linear(Vector3D(10, 10, 0), 100, END));
    const NCToolpath& t = fx.finish();
    ASSERT_EQ(1u, t.sections.size());
    // A rapid fragment of one move cannot be stored: its point opens the
    // cutting fragment as a motion of its own.
    EXPECT_EQ(std::vector<int>({2}), types(t));
    ASSERT_EQ(4u, t.fragments.back().moves.size());
    EXPECT_EQ(0, t.fragments.back().moves[0].flags);
    EXPECT_EQ(-1.0f, t.fragments.back().moves[0].feed);
    EXPECT_EQ(100.0f, t.fragments.back().moves[3].feed);
    EXPECT_TRUE(t.hasFeedMoves);
    EXPECT_FALSE(b.inCuttingChain);
}

TEST(NCStreamToToolpathBinderTest, FeedMovesOutsideAChainByDirection) {
    struct Case {
        const char* name;
        double z;
        int type;
    } cases[] = {
        {"up", 1, MovementType::TRANSITION},
        {"level", 0, MovementType::TRANSITION},
        {"just below level", -0.000001, MovementType::TRANSITION},
        {"down", -0.01, MovementType::PREDRILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        fx.binder.rapid(Vector3D(0, 0, 0), 0);
        fx.binder.rapid(Vector3D(0, 0, 0), 0);
        fx.binder.linear(Vector3D(1, 0, c.z), 50, 0);
        const NCToolpath& t = fx.finish();
        EXPECT_EQ(std::vector<int>({0, c.type}), types(t));
        EXPECT_FALSE(t.hasFeedMoves);
    }
    // The first feed move after a closed fragment has no start height: predrill.
    Fixture fx;
    fx.binder.linear(Vector3D(1, 0, 5), 50, 0);
    EXPECT_EQ(MovementType::PREDRILL, fx.binder.fragment.movementType);
}

TEST(NCStreamToToolpathBinderTest, NewPassClosesTheFragment) {
    Fixture fx;
    NCStreamToToolpathBinder& b = fx.binder;
    b.linear(Vector3D(0, 0, 0), 100, START);
    b.linear(Vector3D(1, 0, 0), 100, 0);
    b.linear(Vector3D(2, 0, 0), 100, NEW_PASS);
    ASSERT_EQ(1u, b.toolpath.fragments.size());
    EXPECT_EQ(NCToolpath::Fragment::PASS_BOUNDARY, b.toolpath.fragments.front().flags);
    EXPECT_EQ(1u, b.fragment.moves.size());
    b.linear(Vector3D(3, 0, 0), 100, END);
    const NCToolpath& t = fx.finish();
    EXPECT_EQ(2u, t.fragments.size());
    EXPECT_EQ(4u, t.moveCount);
}

TEST(NCStreamToToolpathBinderTest, SectionPlacementAndToolUnit) {
    NCContext inches;
    inches.unit = 0;
    inches.origin = Vector3D(1, 2, 3);
    inches.sectionGroup = 7;
    NCTool tool;
    tool.unit = 1;
    tool.diameter = 25.4;
    tool.spindleSpeed = 1200;
    NCStreamToToolpathBinder b;
    b.beginDocument();
    b.setContext(inches);
    b.setTool(tool);
    b.beginSection();
    const NCToolpath::Section& s = b.toolpath.sections.at(0);
    EXPECT_EQ(0u, s.firstMove);
    EXPECT_EQ(7, s.group);
    EXPECT_EQ(0, s.tool.unit);
    EXPECT_NEAR(1.0, s.tool.diameter, 1e-12);
    EXPECT_EQ(1200, s.spindleSpeed);
    Vector3D p = s.placement.transform(Vector3D(1, 0, 0));
    EXPECT_NEAR(50.8, p.x, 1e-12);
    EXPECT_NEAR(50.8, p.y, 1e-12);
    EXPECT_NEAR(76.2, p.z, 1e-12);

    // Axis substitution: a uniform scale alone.
    inches.axisSubstitution = true;
    b.setContext(inches);
    b.beginSection();
    EXPECT_NEAR(25.4, b.toolpath.sections.at(1).placement.transform(Vector3D(1, 0, 0)).x, 1e-12);
    EXPECT_EQ(0, b.toolpath.sections.at(1).placement.transform(Vector3D(1, 0, 0)).y);
}

TEST(NCStreamToToolpathBinderTest, ArcsAndCircles) {
    {
        // A full circle as the first move of a fragment stores only its end point.
        Fixture fx;
        fx.binder.circleCCW(Vector3D(), Vector3D(5, 0, 0), Vector3D(0, 0, 1), 100, START);
        EXPECT_EQ(1u, fx.binder.fragment.moves.size());
        EXPECT_EQ(0, fx.binder.fragment.moves[0].flags);
    }
    {
        Fixture fx;
        NCStreamToToolpathBinder& b = fx.binder;
        b.linear(Vector3D(10, 0, 0), 100, START);
        b.arcCCW(Vector3D(), Vector3D(0, 10, 0), Vector3D(0, 0, 1), 100, 0);
        EXPECT_EQ(19u, b.fragment.moves.size());
        EXPECT_GT(b.fragment.moves[9].x, 0);
        b.arcCW(Vector3D(), Vector3D(10, 0, 0), Vector3D(0, 0, 1), 100, 0);
        // Clockwise back through the first quadrant.
        EXPECT_GT(b.fragment.moves[27].y, 0);
        EXPECT_GT(b.fragment.moves[27].x, 0);
        size_t before = b.fragment.moves.size();
        b.circleCW(Vector3D(), Vector3D(10, 0, 0), Vector3D(0, 0, 1), 100, END);
        size_t circle = b.fragment.moves.size() - before;
        EXPECT_GT(circle, 60u);
        EXPECT_LT(b.fragment.moves[before + circle / 4].y, -9.9);
        // SEGMENT_MARK travels into the arc points' flags.
        b.circular(Vector3D(), Vector3D(-10, 0, 0), Vector3D(0, 0, 1), M_PI, 100, NCMoveFlags::SEGMENT_MARK);
        EXPECT_EQ(Move::ARC | 8, b.fragment.moves.back().flags);
        EXPECT_GT(b.fragment.moves[b.fragment.moves.size() - 5].y, 0);
    }
}

TEST(NCStreamToToolpathBinderTest, ReservedMovesAreRefusedDwellsAdded) {
    Fixture fx;
    NCStreamToToolpathBinder& b = fx.binder;
    b.linear(Vector3D(0, 0, 0), 100, START);
    b.linear(Vector3D(1, 0, 0), 100, 0);
    Vector3D v;
    EXPECT_FALSE(b.reserved33(v, v, v, v, 0));
    EXPECT_FALSE(b.reserved34(v, v, v, v, 0));
    EXPECT_TRUE(b.toolpath.fragments.empty());
    EXPECT_FALSE(b.reserved35(v, v, v, v, 0, NEW_PASS));
    EXPECT_EQ(1u, b.toolpath.fragments.size());
    EXPECT_TRUE(b.dwell(1.5, 0));
    EXPECT_TRUE(b.dwell(2, 0x8000));
    EXPECT_EQ(3.5, b.toolpath.dwellTime);
    EXPECT_TRUE(b.comment("text"));
}

// Axis substitution: x along the rotary axis, y unrolled, z the radius.
NCContext wrapped() {
    NCContext c;
    c.axisSubstitution = true;
    c.axisSubstitutionScale = 0.1;  // radius 10
    return c;
}

TEST(NCStreamToToolpathBinderTest, MappedMovesAreSubdividedWithinTheChord) {
    Fixture fx(wrapped());
    NCStreamToToolpathBinder& b = fx.binder;
    b.linear(Vector3D(0, 0, 10), 100, START);
    // Machine point of the first move: origin + x·Z + z·(cos a X + sin a Y).
    EXPECT_EQ(10.0f, b.fragment.moves[0].x);
    // A quarter turn around the cylinder of radius 10.
    b.linear(Vector3D(0, 10 * M_PI / 2, 10), 100, END);
    const std::vector<Move>& moves = b.fragment.moves;
    ASSERT_GT(moves.size(), 10u);
    for (size_t i = 1; i + 1 < moves.size(); ++i) {
        EXPECT_EQ(Move::INTERMEDIATE, moves[i].flags) << i;
        EXPECT_NEAR(10, std::hypot(moves[i].x, moves[i].y), 1e-4) << i;
    }
    EXPECT_EQ(0, moves.back().flags);
    EXPECT_NEAR(10, moves.back().y, 1e-5);

    // A change of y above a quarter of the unrolled circle is halved however
    // small the chord error.
    Fixture straight(wrapped());
    straight.binder.chordToleranceSquared = 1e10;
    straight.binder.linear(Vector3D(0, 0, 0), 100, START);
    straight.binder.linear(Vector3D(0, 2, 0), 100, 0);
    EXPECT_EQ(3u, straight.binder.fragment.moves.size());
}

TEST(NCStreamToToolpathBinderTest, MappedSubdivisionEndsOnNaNAndZeroTolerance) {
    Fixture fx(wrapped());
    NCStreamToToolpathBinder& b = fx.binder;
    b.chordTolerance = 0;
    b.chordToleranceSquared = 0;
    b.linear(Vector3D(0, 0, 10), 100, START);
    double nan = std::numeric_limits<double>::quiet_NaN();
    b.linear(Vector3D(0, nan, 10), 100, 0);
    EXPECT_EQ(2u, b.fragment.moves.size());
    // A NaN start counts as present: the next move is appended directly too.
    b.linear(Vector3D(0, 1, 10), 100, 0);
    EXPECT_EQ(3u, b.fragment.moves.size());
}

}  // namespace
