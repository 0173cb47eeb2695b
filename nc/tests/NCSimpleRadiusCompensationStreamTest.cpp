#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCSimpleRadiusCompensationStream.h"
#include "nc/tests/RecordingStreams.h"

namespace {

constexpr uint32_t LEFT = NCMoveFlags::COMPENSATION_LEFT;
constexpr uint32_t RIGHT = NCMoveFlags::COMPENSATION_RIGHT;

std::string linear(double x, double y, double z, uint32_t flags = 0) {
    return "linear " + formatPoint(Vector3D(x, y, z)) + " 100 " + formatFlags(flags);
}

// A filter on a recording stream, in a section, with a tool of radius 1, after
// an uncompensated first move to the origin.
struct CompensationTest : ::testing::Test {
    RecordingNCStream out;
    NCSimpleRadiusCompensationStream filter{&out};

    void SetUp() override {
        NCTool tool;
        tool.diameter = 2;
        ASSERT_TRUE(filter.beginDocument());
        ASSERT_TRUE(filter.setTool(tool));
        ASSERT_TRUE(filter.beginSection());
        ASSERT_TRUE(filter.linear(Vector3D(0, 0, 0), 100, 0));
        out.clear();
    }
    bool line(double x, double y, double z, uint32_t flags) {
        return filter.linear(Vector3D(x, y, z), 100, flags);
    }
    // The lines sent up to and including endSection, without it.
    std::vector<std::string> finish() {
        EXPECT_TRUE(filter.endSection());
        EXPECT_EQ("endSection", out.last());
        std::vector<std::string> calls = out.calls;
        calls.pop_back();
        return calls;
    }
};

}  // namespace

TEST_F(CompensationTest, TheApproachEndsAtTheCompensatedStartOfTheNextMove) {
    EXPECT_TRUE(line(10, 0, 0, LEFT));
    EXPECT_TRUE(line(10, 10, 0, LEFT));
    EXPECT_TRUE(out.calls.empty());  // both held
    EXPECT_EQ(2u, filter.getHeldCount());
    EXPECT_EQ((std::vector<std::string>{linear(9, 0, 0), linear(9, 10, 0)}), finish());
}

TEST_F(CompensationTest, CornersBetweenLines) {
    struct Case {
        const char* name;
        uint32_t side;
        double x, y;  // the third point after (10, 0) and (20, 0)
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // An outside corner gets a connector about the programmed corner.
        {"right turn on the left",
         LEFT,
         20,
         -10,
         {linear(10, 1, 0), linear(20, 1, 0), "arcCW (20,0,0) (21,0,0) (0,0,1) 100 0x0", linear(21, -10, 0)}},
        {"left turn on the right",
         RIGHT,
         20,
         10,
         {linear(10, -1, 0), linear(20, -1, 0), "arcCCW (20,0,0) (21,0,0) (0,0,1) 100 0x0",
          linear(21, 10, 0)}},
        // An inside corner ends both lines where their offsets cross, clear of both walls.
        {"left turn on the left", LEFT, 20, 10, {linear(10, 1, 0), linear(19, 1, 0), linear(19, 10, 0)}},
        {"right turn on the right",
         RIGHT,
         20,
         -10,
         {linear(10, -1, 0), linear(19, -1, 0), linear(19, -10, 0)}},
        // A next line shorter than the radius: the offsets cross beyond it, nothing is trimmed.
        {"inside corner too short to trim",
         LEFT,
         20,
         0.5,
         {linear(10, 1, 0), linear(20, 1, 0), linear(19, 0.5, 0)}},
        // Within the tangent band no connector is made although the offsets do not meet.
        {"tangent band",
         LEFT,
         30,
         0.1,
         {linear(10, 1, 0), linear(20, 1, 0),
          "linear " +
              formatPoint(Vector3D(30 - 0.1 / std::sqrt(10 * 10 + 0.1 * 0.1),
                                   0.1 + 10 / std::sqrt(10 * 10 + 0.1 * 0.1), 0)) +
              " 100 0x0"}},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_TRUE(line(10, 0, 0, c.side));
        EXPECT_TRUE(line(20, 0, 0, c.side));
        EXPECT_TRUE(line(c.x, c.y, 0, c.side));
        EXPECT_EQ(c.expected, finish()) << c.name;
    }
}

// Inside corners used to send the tool centre onto the next wall, a full-radius gouge.
TEST_F(CompensationTest, APocketKeepsTheToolOffEveryWall) {
    EXPECT_TRUE(line(-5, -5, 0, 0));
    out.clear();
    for (const auto& [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}})
        EXPECT_TRUE(line(x, y, 0, LEFT));
    EXPECT_EQ((std::vector<std::string>{linear(0, 1, 0), linear(9, 1, 0), linear(9, 9, 0), linear(1, 9, 0),
                                        linear(1, 1, 0), linear(10, 1, 0)}),
              finish());
}

TEST_F(CompensationTest, AnInsideCornerBeforeAnArcIsTrimmedOnBoth) {
    EXPECT_TRUE(line(10, 0, 0, LEFT));
    EXPECT_TRUE(line(20, 0, 0, LEFT));
    // Counter-clockwise about (15, 5) from (20, 0) to (20, 10): a left turn, the tool inside.
    EXPECT_TRUE(filter.arcCCW(Vector3D(15, 5, 0), Vector3D(20, 10, 0), Vector3D(0, 0, 1), 100, LEFT));
    const std::vector<std::string> calls = finish();
    ASSERT_EQ(3u, calls.size());
    Vector3D p;
    ASSERT_TRUE(readPoint(calls[1], "linear ", p)) << calls[1];
    const double x = p.x, y = p.y;
    // On the line's offset and on the arc's offset circle of radius sqrt(50) - 1.
    EXPECT_NEAR(1, y, 1e-12);
    EXPECT_NEAR(std::sqrt(50.0) - 1, std::hypot(x - 15, y - 5), 1e-9);
    EXPECT_LT(x, 20);  // the crossing before the corner, not the far one
    const double end = 20 - std::sqrt(0.5);
    EXPECT_EQ("arcCCW (15,5,0) " + formatPoint(Vector3D(end, 10 - std::sqrt(0.5), 0)) + " (0,0,1) 100 0x0",
              calls[2]);
}

// A full circle begins and ends at one point; it used to be dropped as a move of no length.
TEST_F(CompensationTest, FullCirclesAreKept) {
    struct Case {
        const char* name;
        double z;  // of the circle's end: 0 flat, else a helix
    };
    for (const Case& c : {Case{"flat", 0}, Case{"helical", -2}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_TRUE(line(10, 0, 0, LEFT));
        EXPECT_TRUE(filter.circleCCW(Vector3D(0, 0, 0), Vector3D(10, 0, c.z), Vector3D(0, 0, 1), 100, LEFT));
        EXPECT_TRUE(line(0, 0, c.z, 0));
        EXPECT_EQ(
            (std::vector<std::string>{
                linear(9, 0, 0), "circleCCW (0,0,0) " + formatPoint(Vector3D(9, 0, c.z)) + " (0,0,1) 100 0x0",
                linear(0, 0, c.z)}),
            out.calls);
    }
}

TEST_F(CompensationTest, AFullCircleOpeningCompensationIsSentOnce) {
    EXPECT_TRUE(filter.circleCCW(Vector3D(-10, 0, 0), Vector3D(0, 0, 0), Vector3D(0, 0, 1), 100, LEFT));
    EXPECT_TRUE(line(0, 0, 5, 0));
    EXPECT_EQ((std::vector<std::string>{"circleCCW (-10,0,0) (-1,0,0) (0,0,1) 100 0x0", linear(0, 0, 5)}),
              out.calls);
}

TEST_F(CompensationTest, APlungeIsHeldAtTheCompensatedPosition) {
    EXPECT_TRUE(line(10, 0, 0, LEFT));
    EXPECT_TRUE(line(20, 0, 0, LEFT));
    EXPECT_TRUE(line(20, 0, -5, LEFT));
    EXPECT_TRUE(line(30, 0, -5, LEFT));
    EXPECT_EQ(
        (std::vector<std::string>{linear(10, 1, 0), linear(20, 1, 0), linear(20, 1, -5), linear(30, 1, -5)}),
        finish());
}

TEST_F(CompensationTest, LineNumbersTravelWithTheirMoves) {
    EXPECT_TRUE(filter.lineNumber(2));  // nothing held: at once
    EXPECT_TRUE(line(10, 0, 0, LEFT));
    EXPECT_TRUE(filter.lineNumber(3));
    EXPECT_TRUE(filter.lineNumber(3));
    EXPECT_TRUE(line(20, 0, 0, LEFT));
    EXPECT_TRUE(filter.lineNumber(4));
    EXPECT_EQ((std::vector<std::string>{"lineNumber 2", linear(10, 1, 0), "lineNumber 3", linear(20, 1, 0),
                                        "lineNumber 4"}),
              finish());
}

TEST_F(CompensationTest, SwitchingOffWritesTheHeldMovesFirst) {
    EXPECT_TRUE(line(10, 0, 0, LEFT));
    EXPECT_TRUE(line(20, 0, 0, LEFT));
    // Dwells queue behind held moves; comments overtake them.
    EXPECT_TRUE(filter.dwell(1.5, LEFT));
    EXPECT_TRUE(filter.comment("now"));
    EXPECT_TRUE(line(30, 5, 0, 0));
    EXPECT_FALSE(filter.isActive());
    // The dwell made room by sending the oldest held move.
    EXPECT_EQ((std::vector<std::string>{linear(10, 1, 0), "comment \"now\"", linear(20, 1, 0),
                                        "dwell 1.5 0x0", linear(30, 5, 0)}),
              out.calls);
    // Nothing held: a dwell passes with its flags untouched.
    EXPECT_TRUE(filter.dwell(2, LEFT));
    EXPECT_EQ("dwell 2 " + formatFlags(LEFT), out.last());
}

TEST_F(CompensationTest, FiveAxisMovesPassUncompensatedAndLeaveCompensationOn) {
    EXPECT_TRUE(line(10, 0, 0, LEFT));
    EXPECT_TRUE(filter.linear5D(Vector3D(10, 0, 5), Vector3D(0, 0, 1), 50, LEFT | NCMoveFlags::START));
    EXPECT_TRUE(filter.isActive());
    EXPECT_EQ((std::vector<std::string>{linear(10, 0, 0), "linear5D (10,0,5) (0,0,1) 50 0x1"}), out.calls);
}

TEST_F(CompensationTest, DroppedMovesKeepTheChainMarks) {
    EXPECT_TRUE(line(10, 0, 0, LEFT));
    EXPECT_TRUE(line(20, 0, 0, LEFT | NCMoveFlags::START));
    // Zero length: dropped, its END moves to the line before it.
    EXPECT_TRUE(line(20, 0, 0, LEFT | NCMoveFlags::END));
    EXPECT_EQ((std::vector<std::string>{linear(10, 1, 0), linear(20, 1, 0, 3)}), finish());
}

TEST_F(CompensationTest, ArcsAreShiftedRadially) {
    EXPECT_TRUE(line(10, 0, 0, LEFT));
    EXPECT_TRUE(line(20, 0, 0, LEFT));
    // Counter-clockwise about (20, 10) on the left: the tool is inside, radius 9.
    EXPECT_TRUE(filter.arcCCW(Vector3D(20, 10, 0), Vector3D(30, 10, 0), Vector3D(0, 0, 1), 100, LEFT));
    EXPECT_EQ((std::vector<std::string>{linear(10, 1, 0), linear(20, 1, 0),
                                        "arcCCW (20,10,0) (29,10,0) (0,0,1) 100 0x0"}),
              finish());
    // Arcs with an explicit sweep are not supported.
    EXPECT_FALSE(filter.circular(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 0, 1), 1, 100, 0));
    EXPECT_EQ("endSection", out.last());
}

TEST_F(CompensationTest, AnArcCannotOpenCompensationOutOfTheXYPlane) {
    EXPECT_FALSE(filter.arcCCW(Vector3D(0, 5, 0), Vector3D(0, 10, 0), Vector3D(1, 0, 0), 100, LEFT));
    EXPECT_FALSE(filter.isActive());
    EXPECT_TRUE(out.calls.empty());
}

TEST_F(CompensationTest, RadiusSources) {
    EXPECT_TRUE(line(10, 0, 0, LEFT));
    EXPECT_EQ(1, filter.getRadius());
    NCContext millimetres;
    EXPECT_TRUE(filter.setContext(millimetres));
    NCTool inch;
    inch.diameter = 0.5;
    inch.unit = UNIT_INCHES;
    EXPECT_TRUE(filter.setTool(inch));
    EXPECT_EQ(1, filter.getRadius());  // until the next computeOffset
    EXPECT_TRUE(filter.setFloatParameter(
        "http://www.varno.example/namespace/nc/radius-compensation/additional-offset", 0.5));
    EXPECT_DOUBLE_EQ(6.35 + 0.5, filter.getRadius());
    EXPECT_TRUE(
        filter.setFloatParameter("http://www.varno.example/namespace/nc/radius-compensation/offset", 2));
    EXPECT_EQ(2.5, filter.getRadius());
    EXPECT_TRUE(filter.setFloatParameter(
        "http://www.varno.example/namespace/nc/radius-compensation/additional-offset", -9));
    EXPECT_EQ(0, filter.getRadius());  // never negative
    NCTool offsetTool;
    offsetTool.diameter = 8;
    filter.offsetTable[7] = offsetTool;
    EXPECT_TRUE(
        filter.setIntegerParameter("http://www.varno.example/namespace/nc/radius-compensation/tool", 7));
    EXPECT_EQ(0, filter.getRadius());
    EXPECT_TRUE(filter.setFloatParameter(
        "http://www.varno.example/namespace/nc/radius-compensation/additional-offset", 0));
    EXPECT_EQ(4, filter.getRadius());
    EXPECT_TRUE(filter.setRadiusCompensationSide(0));
    EXPECT_FALSE(filter.isActive());
    EXPECT_EQ(0, filter.getRadius());
}

TEST_F(CompensationTest, ARefusedMoveStopsTheFlush) {
    EXPECT_TRUE(line(10, 0, 0, LEFT));
    EXPECT_TRUE(line(20, 0, 0, LEFT));
    out.refuseCall(1);
    EXPECT_FALSE(filter.endSection());
    EXPECT_EQ(1u, filter.getHeldCount());  // the refused one counts as sent
    EXPECT_TRUE(filter.endSection());
    EXPECT_EQ((std::vector<std::string>{linear(10, 1, 0), linear(20, 1, 0), "endSection"}), out.calls);
}

// The ring exists from construction, so a move before beginDocument is held
// like any other instead of writing through missing slots.
TEST(NCSimpleRadiusCompensationStreamTest, MovesBeforeBeginDocumentAreHeld) {
    RecordingNCStream out;
    NCSimpleRadiusCompensationStream filter(&out);
    NCTool tool;
    tool.diameter = 2;
    EXPECT_TRUE(filter.setTool(tool));
    EXPECT_TRUE(filter.linear(Vector3D(10, 0, 0), 100, LEFT));
    EXPECT_TRUE(filter.linear(Vector3D(20, 0, 0), 100, LEFT));
    EXPECT_TRUE(filter.linear(Vector3D(30, 0, 0), 100, LEFT));
    EXPECT_TRUE(filter.endDocument());
    EXPECT_EQ(0u, filter.getHeldCount());
    EXPECT_EQ("endDocument", out.last());

    NCSimpleRadiusCompensationStream detached(nullptr);
    EXPECT_THROW(detached.beginDocument(), NullPointerException);
}
