/*
 * Expands canned machining cycles through NCCycle and checks the moves it sends to its output
 * stream. For exact sequences the stream records each call as a line of text, and the tests build
 * the expected lines with the same formatting functions; for arc geometry and long peck runs,
 * small streams keep values or counts instead. The cycle holds state between calls, above all its
 * position, its tool and its list of errors, so tests that run several expansions on one cycle
 * reset what matters or rely on where the last one ended. A refused cycle answers false and, in
 * the cases checked for it, leaves an error code and sends no moves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "nc/NCCycle.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCStreamDefaultImpl.h"
#include "nc/tests/RecordingStreams.h"

namespace {

const std::string CYCLE = "http://www.varno.example/namespace/nc/cycle/";

// The text must equal the recorder's line character for character, which is why numbers go through
// formatPoint, formatReal and formatFlags and not through the standard conversions.
std::string rapid(double x, double y, double z, uint32_t flags = 0) {
    return "rapid " + formatPoint(Vector3D(x, y, z)) + " " + formatFlags(flags);
}
std::string linear(double x, double y, double z, double feed, uint32_t flags) {
    return "linear " + formatPoint(Vector3D(x, y, z)) + " " + formatReal(feed) + " " + formatFlags(flags);
}
std::string code(int n) { return "reserved4 " + std::to_string(n); }
std::string dwell(double t) { return "dwell " + formatReal(t) + " 0x0"; }

// A cycle that keeps its error codes.
class CodeKeepingCycle : public NCCycle {
public:
    using NCCycle::NCCycle;
    std::vector<int> errors;
    void onError(int code) override { errors.push_back(code); }
};

// The cycle takes the address of out, so out is declared first and destroyed last.
struct CycleTest : ::testing::Test {
    RecordingNCStream out;
    CodeKeepingCycle cycle{&out};

    std::vector<std::string> lines() const { return out.calls; }
    // Matches the start of a line: rfind at position 0 finds the prefix there or not at all. A
    // prefix may therefore run on into the coordinates to count moves to one point.
    size_t countOf(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& line : out.calls)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    // A tool whose milling diameter is its stated diameter.
    void useToolOfDiameter(double diameter) {
        cycle.tool.type = TOOL_CUSTOM_PROFILE;
        cycle.tool.diameter = diameter;
    }
};

// Arcs as values, for checks on their geometry.
struct ArcRecord {
    bool counterClockwise;
    Vector3D center;
    Vector3D end;
    uint32_t flags;
};
// Drops the axis and the feed, and notes the turning sense by which of the two methods was called.
class ArcKeeper final : public NCStreamDefaultImpl {
public:
    std::vector<ArcRecord> arcs;
    bool arcCW(const Vector3D& c, const Vector3D& to, const Vector3D&, double, uint32_t flags) override {
        arcs.push_back({false, c, to, flags});
        return true;
    }
    bool arcCCW(const Vector3D& c, const Vector3D& to, const Vector3D&, double, uint32_t flags) override {
        arcs.push_back({true, c, to, flags});
        return true;
    }
};

// The pecks of a pecking cycle: its cutting moves, and the deepest point.
class PeckCounter final : public NCStreamDefaultImpl {
public:
    size_t pecks = 0;
    double deepest = 0;
    bool linear(const Vector3D& to, double, uint32_t flags) override {
        // Flags of exactly START and END mark a peck, a complete chain of one move. Back-off feeds
        // carry no flags and are left out.
        if (flags == (NCMoveFlags::START | NCMoveFlags::END)) {
            ++pecks;
            deepest = std::min(deepest, to.z);
        }
        return true;
    }
};

// In this builder and the next two, kind must agree with the value member that is set; a stock
// given as an integer makes a drilling expansion fail further down.
NCCycleParameter real(const char* name, double value) {
    NCCycleParameter p;
    p.name = name;
    p.kind = NCCycleParameter::REAL;
    p.realValue = value;
    return p;
}
NCCycleParameter integer(const char* name, int value) {
    NCCycleParameter p;
    p.name = name;
    p.kind = NCCycleParameter::INTEGER;
    p.integerValue = value;
    return p;
}
NCCycleParameter text(const char* name, const char* value) {
    NCCycleParameter p;
    p.name = name;
    p.kind = NCCycleParameter::TEXT;
    p.textValue = value;
    return p;
}
// Leaves the point without a direction, so the cycle's own axis decides where up is.
NCCyclePoint at(double x, double y, double z) {
    NCCyclePoint p;
    p.position = Vector3D(x, y, z);
    return p;
}

}  // namespace

TEST(NCCycleKindTest, UrisAndNames) {
    EXPECT_EQ(CYCLE + "ciruclar-pocket-milling", NCCycle::uriOf(NCCycleKind::CIRCULAR_POCKET_MILLING));
    // Stored documents hold the written spelling, so both spellings are read.
    EXPECT_EQ(16, NCCycle::kindFromUri(CYCLE + "ciruclar-pocket-milling"));
    // Both spellings give 16, but uriOf writes just the first, so the round trip at the end of the
    // test covers one of them.
    EXPECT_EQ(16, NCCycle::kindFromUri(CYCLE + "circular-pocket-milling"));
    EXPECT_EQ(21, NCCycle::kindFromUri(CYCLE + "right-thread-milling"));
    EXPECT_EQ(5, NCCycle::kindFromUri(CYCLE + "tapping"));
    // The name must match whole: a longer word, a further path step, a missing slash or another
    // host all give 0. The form ending in /expanded names a group in the output and is not a kind.
    EXPECT_EQ(0, NCCycle::kindFromUri(CYCLE + "tappingX"));
    EXPECT_EQ(0, NCCycle::kindFromUri(CYCLE + "tapping/expanded"));
    EXPECT_EQ(0, NCCycle::kindFromUri("http://www.varno.example/namespace/nc/cycletapping"));
    EXPECT_EQ(0, NCCycle::kindFromUri("http://other.example/namespace/nc/cycle/tapping"));
    EXPECT_EQ(0, NCCycle::kindFromUri(""));
    // Numbers outside the known kinds give an empty text, and an empty text reads back as 0.
    EXPECT_EQ("", NCCycle::uriOf(0));
    EXPECT_EQ("", NCCycle::uriOf(26));
    EXPECT_EQ("", NCCycle::uriOf(-1));
    for (int32_t kind = 1; kind <= NCCycleKind::LAST; ++kind)
        EXPECT_EQ(kind, NCCycle::kindFromUri(NCCycle::uriOf(kind))) << kind;
}

TEST_F(CycleTest, HeightsAxesAndSmallDistances) {
    EXPECT_EQ(0.125, cycle.getPeckClearance());
    // The peck clearance follows the unit: 0.125 by default, 0.005 with unit 0.
    cycle.unit = 0;
    EXPECT_EQ(0.005, cycle.getPeckClearance());
    EXPECT_EQ(0.005, cycle.getDefaultChipBreakDistance());
    cycle.axis = 0;
    EXPECT_EQ(Vector3D(1, 0, 0), cycle.getAxisVector());
    // With axis 0 the height is the X coordinate; the other two stay as they are.
    EXPECT_EQ(Vector3D(7, 2, 3), cycle.withHeight(Vector3D(1, 2, 3), 7));
    cycle.useDirection = true;
    cycle.direction = Vector3D(0, 1, 0);
    // Axis is still 0 here, so the height of 2 shows that the direction takes precedence once
    // useDirection is set.
    EXPECT_EQ(2, cycle.heightOf(Vector3D(1, 2, 3)));
    EXPECT_EQ(Vector3D(1, 5, 3), cycle.withHeight(Vector3D(1, 2, 3), 5));
}

TEST_F(CycleTest, DrillingFromGivenHeights) {
    struct Case {
        double startZ;
        std::vector<std::string> expected;
    };
    // The part shared by the three cases: down to the retract height 2, one cut to stock 0 minus
    // depth 5, then out to the clearance 10.
    const std::vector<std::string> cut = {rapid(1, 2, 2), linear(1, 2, -5, 100, 3), rapid(1, 2, 10)};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), cut.begin(), cut.end());
        return head;
    };
    const Case cases[] = {
        {10, with({rapid(1, 2, 10)})},
        {20, with({rapid(1, 2, 20), rapid(1, 2, 10)})},  // across first, then down
        {5, with({rapid(0, 0, 10), rapid(1, 2, 10)})},   // up first, then across
    };
    for (const Case& c : cases) {
        out.clear();
        cycle.position = Vector3D(0, 0, c.startZ);
        // The point's Z of 99 has no effect, since the heights come from the arguments. The
        // position must end at the clearance, because the next approach starts from it.
        EXPECT_TRUE(cycle.drilling(Vector3D(1, 2, 99), 10, 2, 0, 5, 100, 0));
        EXPECT_EQ(c.expected, lines()) << c.startZ;
        EXPECT_EQ(Vector3D(1, 2, 10), cycle.position);
    }
    // With the clearance at the retract height there is no rapid to the retract.
    out.clear();
    // The tool already stands at (1,2,10) from the loop, and the approach rapid is sent all the
    // same.
    EXPECT_TRUE(cycle.drilling(Vector3D(1, 2, 0), 10, 10, 0, 5, 100, 0));
    EXPECT_EQ((std::vector<std::string>{rapid(1, 2, 10), linear(1, 2, -5, 100, 3), rapid(1, 2, 10)}),
              lines());
    // Back to the start height on request.
    out.clear();
    cycle.position = Vector3D(0, 0, 30);
    EXPECT_TRUE(cycle.drilling(Vector3D(1, 2, 0), 10, 10, 0, 5, 100, NCCycle::RETURN_TO_START_HEIGHT));
    // The hole ends at the 30 the tool came from, not at the clearance of 10.
    EXPECT_EQ(rapid(1, 2, 30), out.last());
}

TEST_F(CycleTest, SimpleCoreFlagsAndCodes) {
    struct Case {
        const char* name;
        std::function<bool(NCCycle&)> run;
        std::vector<std::string> expected;
    };
    const Vector3D p(0, 0, 0);
    // Boring carries START on the way in and END on the way out, so both feeds form one chain; the
    // cycles that leave by rapid put both flags on the one cut. The two tapping hands differ just
    // in swapping codes 4 and 5. Fine boring moves 0.25 towards -X at the bottom and keeps that
    // offset in its final rapid, so the tool does not return over the centre.
    const Case cases[] = {
        {"boring feeds out",
         [&](NCCycle& c) { return c.boring(p, 10, 10, 0, 5, 100, 50, 0, 0); },
         {rapid(0, 0, 10), linear(0, 0, -5, 100, 1), linear(0, 0, 10, 100, 2), rapid(0, 0, 10)}},
        {"counter boring dwells",
         [&](NCCycle& c) { return c.counterBoring(p, 10, 10, 0, 5, 100, 2, 0); },
         {rapid(0, 0, 10), linear(0, 0, -5, 100, 3), dwell(2), rapid(0, 0, 10)}},
        {"right tapping",
         [&](NCCycle& c) { return c.rightTapping(p, 10, 10, 0, 5, 100, 0); },
         {rapid(0, 0, 10), code(4), code(12), linear(0, 0, -5, 100, 1), code(5), linear(0, 0, 10, 100, 2),
          code(13), rapid(0, 0, 10)}},
        {"left tapping",
         [&](NCCycle& c) { return c.leftTapping(p, 10, 10, 0, 5, 100, 0); },
         {rapid(0, 0, 10), code(5), code(12), linear(0, 0, -5, 100, 1), code(4), linear(0, 0, 10, 100, 2),
          code(13), rapid(0, 0, 10)}},
        {"stop boring",
         [&](NCCycle& c) { return c.stopBoring(p, 10, 10, 0, 5, 100, 1, 0); },
         {rapid(0, 0, 10), linear(0, 0, -5, 100, 3), dwell(1), code(7), code(6), rapid(0, 0, 10)}},
        {"fine boring shifts off the wall",
         [&](NCCycle& c) { return c.fineBoring(p, 10, 10, 0, 5, 100, 1, 0.25, 0); },
         {rapid(0, 0, 10), linear(0, 0, -5, 100, 3), dwell(1), code(7), code(8), linear(-0.25, 0, -5, 100, 0),
          code(6), rapid(-0.25, 0, 10)}},
        {"a dwell below the threshold is not sent",
         [&](NCCycle& c) { return c.counterBoring(p, 10, 10, 0, 5, 100, 1e-10, 0); },
         {rapid(0, 0, 10), linear(0, 0, -5, 100, 3), rapid(0, 0, 10)}},
    };
    for (const Case& c : cases) {
        out.clear();
        // All cases share one cycle. Starting each at the clearance height above the hole keeps
        // the approach down to a single rapid.
        cycle.position = Vector3D(0, 0, 10);
        EXPECT_TRUE(c.run(cycle)) << c.name;
        EXPECT_EQ(c.expected, lines()) << c.name;
    }
}

TEST_F(CycleTest, GroupsWrapTheExpansionWhenAsked) {
    cycle.emitGroups = true;
    cycle.position = Vector3D(0, 0, 10);
    EXPECT_TRUE(cycle.stopBoring(Vector3D(), 10, 10, 0, 5, 100, 0, 0));
    // The pair must enclose everything, so the first and the last call are the ones to look at.
    EXPECT_EQ("beginGroup \"" + CYCLE + "drilling/expanded\"", out.calls.front());
    EXPECT_EQ("endGroup", out.last());
}

TEST_F(CycleTest, DeepDrillingLevelsAndReapproachHeights) {
    cycle.position = Vector3D(0, 0, 10);
    EXPECT_TRUE(cycle.deepDrilling(Vector3D(), 10, 2, 0, 10, 100, 3, 0, 0, 0, 0));
    const uint32_t again = NCMoveFlags::PECK_REAPPROACH;
    // Pecks of 3 reach -3, -6 and -9, and the last is cut short to 1 so as to stop at -10. After
    // each retract to 2 the rapid back stops the peck clearance of 0.125 above the level already
    // cut, for example at -3 + 0.125 = -2.875. After the last peck the tool goes straight to the
    // clearance height.
    EXPECT_EQ((std::vector<std::string>{
                  rapid(0, 0, 10), rapid(0, 0, 2),                                           //
                  linear(0, 0, -3, 100, 3), rapid(0, 0, 2),                                  //
                  rapid(0, 0, -2.875, again), linear(0, 0, -6, 100, 3), rapid(0, 0, 2),      //
                  rapid(0, 0, -5.875, again), linear(0, 0, -9, 100, 3), rapid(0, 0, 2),      //
                  rapid(0, 0, -8.875, again), linear(0, 0, -10, 100, 3), rapid(0, 0, 10)}),  //
              lines());
}

TEST_F(CycleTest, ChipBreakingBacksOffUntilTheAccumulatedDepth) {
    cycle.position = Vector3D(0, 0, 10);
    EXPECT_TRUE(cycle.chipBreaking(Vector3D(), 10, 2, 0, 10, 100, 3, 0, 0, 7, 0.5, 0, 0, 0));
    const uint32_t again = NCMoveFlags::PECK_REAPPROACH;
    // The accumulated depth is 7. After 3 and 6 the tool feeds back by 0.5, to -2.5 and -5.5; at 9
    // the limit is passed and it retracts fully to 2. The way back in stops 0.125 above the last
    // level after either kind of retreat.
    EXPECT_EQ((std::vector<std::string>{
                  rapid(0, 0, 10), rapid(0, 0, 2),                                                   //
                  linear(0, 0, -3, 100, 3), linear(0, 0, -2.5, 100, 0),                              //
                  rapid(0, 0, -2.875, again), linear(0, 0, -6, 100, 3), linear(0, 0, -5.5, 100, 0),  //
                  rapid(0, 0, -5.875, again), linear(0, 0, -9, 100, 3), rapid(0, 0, 2),              //
                  rapid(0, 0, -8.875, again), linear(0, 0, -10, 100, 3), rapid(0, 0, 10)}),          //
              lines());
}

// An accumulated depth of one peck retracts fully after every peck, also
// where the levels round a little short of whole pecks.
TEST_F(CycleTest, ChipBreakingByOnePeckRetractsAfterEveryPeck) {
    // Levels are worked out from the stock height, so 0.1 added up from 100.1 rounds differently
    // than from 0. A plain comparison with the accumulated depth could then miss a full retract.
    for (double stock : {0.0, 1.0, 5.0, 100.1}) {
        out.clear();
        cycle.position = Vector3D(0, 0, stock + 10);
        EXPECT_TRUE(
            cycle.chipBreaking(Vector3D(), stock + 10, stock + 2, stock, 3, 100, 0.1, 0, 0, 0.1, 0, 0, 0, 0));
        // 3 / 0.1 gives 30 pecks. Exactly 30 feeds means that no back-off was fed, since each
        // would add one more linear move.
        EXPECT_EQ(countOf("linear"), 30u) << stock;
        // One rapid to the retract height comes from the approach and 29 from the pecks; after the
        // thirtieth the tool goes to the clearance height instead.
        EXPECT_EQ(countOf("rapid (0,0," + formatReal(stock + 2) + ") 0x0"), 30u) << stock << "\n"
                                                                                 << out.text();
    }
}

TEST_F(CycleTest, TappingWithChipBreakingFeedsOutWithCodes) {
    cycle.position = Vector3D(0, 0, 10);
    EXPECT_TRUE(cycle.rightTappingWithChipBreaking(Vector3D(), 10, 10, 0, 4, 100, 3, 0, 0, 0, 0, 0));
    // The tap stays in feed throughout: even the re-approach to -2.875 is a linear move, where
    // drilling uses a rapid. Each way in is preceded by code 4 and each way out by code 5, while
    // 12 and 13 come once, around the whole hole.
    EXPECT_EQ((std::vector<std::string>{
                  rapid(0, 0, 10), code(12), code(4), linear(0, 0, -3, 100, 3), code(5),
                  linear(0, 0, 10, 100, 0), code(4), linear(0, 0, -2.875, 100, NCMoveFlags::PECK_REAPPROACH),
                  linear(0, 0, -4, 100, 3), code(5), linear(0, 0, 10, 100, 0), code(13)}),
              lines());
}

TEST_F(CycleTest, PeckingWithoutAPeckSendsNothing) {
    // A peck of 0 counts as nothing to do, not as an error, so the answer is true.
    EXPECT_TRUE(cycle.deepDrilling(Vector3D(), 10, 2, 0, 10, 100, 0, 0, 0, 0, 0));
    EXPECT_TRUE(out.calls.empty());
}

// A damaged record with a tiny peck over a deep hole fails before any move
// instead of sending millions of them.
TEST_F(CycleTest, PeckAndLevelCountsAreBounded) {
    // 1e6 / 1e-6 would be 1e12 pecks. The NaN depth on the next call has to be refused as well,
    // although comparisons with NaN are false, so a limit check must not let it through.
    EXPECT_FALSE(cycle.deepDrilling(Vector3D(), 10, 2, 0, 1e6, 100, 1e-6, 0, 0, 0, 0));
    EXPECT_FALSE(cycle.chipBreaking(Vector3D(), 10, 2, 0, NAN, 100, 1, 0, 0, 0, 0, 0, 0, 0));
    useToolOfDiameter(1);
    // The pocket has two counts to bound: the levels here, and the spiral turns in the next call,
    // where a stepover of 1e-9 has to fill the pocket's radius.
    EXPECT_FALSE(cycle.circularPocketMilling(Vector3D(), 10, 2, 0, 1e6, 1e-6, 1, 20, 100, 50, 0, 0));
    EXPECT_FALSE(cycle.circularPocketMilling(Vector3D(), 10, 2, 0, 1, 1, 1e-9, 20, 100, 50, 0, 0));
    EXPECT_TRUE(out.calls.empty());
    EXPECT_EQ((std::vector<int>{9, 9, 9, 9}), cycle.errors);
    // An absurd stock height that swallows each peck still ends.
    NCStreamDefaultImpl sink;
    CodeKeepingCycle quiet(&sink);
    // At 1e300 neighbouring doubles are far more than 3 apart, so stock minus peck equals stock
    // and a loop that waits for the level to reach the bottom would not move on.
    EXPECT_FALSE(quiet.deepDrilling(Vector3D(), 1e300, 1e300, 1e300, 10, 100, 3, 0, 0, 0, 0));
    EXPECT_EQ((std::vector<int>{9}), quiet.errors);
}

// The bound counts the pecks the hole takes: pecks that never shrink are not
// counted at the size of the smallest peck they could have shrunk to.
TEST_F(CycleTest, DeepHolesOfManyPecksAreDrilledToTheBottom) {
    // The peck shrinks by the reduction until it meets the minimum. With 1, 0.125 and 0.0625 the
    // first eight pecks run 1, 0.875 down to 0.125, and the other 15.5 take 248 more, 256 in all.
    // In the last row the first peck is 0.5 and the later ones 2: 19.5 / 2 needs ten, so 11.
    struct Case {
        double depth, peck, reduction, minimum;
        size_t pecks;  // 0: refused
    } cases[] = {
        {20, 0.01, 0, 0, 2000},       // 1 % of the peck would count 200,000
        {999, 0.01, 0, 0, 99900},     // nearly the most pecks one hole may take
        {1001, 0.01, 0, 0, 0},        // more than that
        {20, 1, 0.125, 0.0625, 256},  // eight shrinking pecks cut 4.5, then 15.5 at the minimum
        {20, 1, 0.1, 0.0001, 0},      // 145,000 pecks of the minimum
        {20, 1, 1e-160, 0.5, 20},     // a reduction too small to count
        {20, 0.5, 0, 2, 11},          // a minimum above the peck: the later pecks are larger
    };
    for (const Case& c : cases) {
        PeckCounter pecks;
        CodeKeepingCycle drill(&pecks);
        const bool ok =
            drill.deepDrilling(Vector3D(), 10, 2, 0, c.depth, 100, c.peck, c.reduction, c.minimum, 0, 0);
        EXPECT_EQ(c.pecks != 0, ok) << c.depth << " " << c.peck << " " << c.minimum;
        if (c.pecks != 0) {
            EXPECT_EQ(c.pecks, pecks.pecks) << c.depth << " " << c.peck << " " << c.minimum;
            // The last peck must land exactly on the depth, however many pecks have been added up
            // before it.
            EXPECT_DOUBLE_EQ(-c.depth, pecks.deepest) << c.depth;
        } else {
            // A refusal comes before the first peck, so no part of the hole is cut.
            EXPECT_EQ(0u, pecks.pecks) << c.depth;
            EXPECT_EQ((std::vector<int>{9}), drill.errors) << c.depth;
        }
    }
}

TEST_F(CycleTest, BackBoring) {
    cycle.position = Vector3D(0, 0, 10);
    EXPECT_TRUE(cycle.backBoring(Vector3D(), 10, 10, 0, 20, 100, 5, 0, 1, 0));
    // The tool goes down 1 off centre towards -X, moves onto the centre at -20 and cuts upwards by
    // 5 to -15. It then steps off centre again before the rapid out, as it has to leave along the
    // offset path it came by.
    EXPECT_EQ(
        (std::vector<std::string>{rapid(-1, 0, 10), linear(-1, 0, -20, 100, 3), linear(0, 0, -20, 100, 0),
                                  code(4), linear(0, 0, -15, 100, 0), code(7), code(8),
                                  linear(-1, 0, -15, 100, 2), code(4), rapid(-1, 0, 10)}),
        lines());
    out.clear();
    cycle.turning = true;
    // Back boring is refused in turning mode with error 1.
    EXPECT_FALSE(cycle.backBoring(Vector3D(), 10, 10, 0, 20, 100, 5, 0, 1, 0));
    EXPECT_EQ(1, cycle.errors.back());
}

TEST_F(CycleTest, TurningDrillsAlongX) {
    cycle.turning = true;
    cycle.position = Vector3D(50, 0, 0);
    EXPECT_TRUE(cycle.drilling(Vector3D(0, 3, 0), 10, 5, 0, 20, 100, 0));
    // In turning the height is X. The tool first moves across to Y 3 at its starting X of 50, then
    // comes down to the clearance 10 and the retract 5 and cuts to 0 - 20.
    EXPECT_EQ((std::vector<std::string>{rapid(50, 3, 0), rapid(10, 3, 0), rapid(5, 3, 0),
                                        linear(-20, 3, 0, 100, 3), rapid(10, 3, 0)}),
              lines());
}

TEST_F(CycleTest, GenericExpansion) {
    const NCCyclePoint one[] = {at(1, 2, 0)};
    // No points: true before the parameters are read.
    const NCCycleParameter malformed[] = {integer("stock", 1)};
    EXPECT_TRUE(cycle.expand(CYCLE + "drilling", {}, malformed));
    EXPECT_FALSE(cycle.expand(CYCLE + "drilling", one, malformed));
    const NCCycleParameter badDirection[] = {text("direction", "sideways")};
    EXPECT_FALSE(cycle.expand(CYCLE + "bore-milling", one, badDirection));
    const NCCycleParameter negativeSteps[] = {integer("numberOfSteps", -1)};
    EXPECT_FALSE(cycle.expand(CYCLE + "thread-milling", one, negativeSteps));
    const NCCyclePoint three[] = {at(0, 0, 0), at(1, 0, 0), at(2, 0, 0)};
    // Three points do not suit the rectangular pocket, while the stock transfer accepts them and
    // sends nothing. Neither outcome may leave a call in the stream.
    EXPECT_FALSE(cycle.expandKind(NCCycleKind::RECTANGULAR_POCKET_MILLING, three, {}));
    EXPECT_TRUE(cycle.expandKind(NCCycleKind::STOCK_TRANSFER, three, {}));
    EXPECT_TRUE(out.calls.empty());
    // An unknown number is an error with code 0. An unknown URI, at the end of this test, is
    // passed on instead.
    EXPECT_FALSE(cycle.expandKind(26, one, {}));
    EXPECT_EQ(0, cycle.errors.back());

    // Retract and stock default to the clearance.
    const NCCycleParameter heights[] = {real("clearance", 10), real("depth", 5)};
    // With the stock at the clearance of 10 a depth of 5 ends at Z 5, not at -5, and with the
    // retract there too no further rapid is sent. No feed was given, so the cut carries 0.
    EXPECT_TRUE(cycle.expand(CYCLE + "drilling", one, heights));
    EXPECT_EQ(
        (std::vector<std::string>{rapid(0, 0, 10), rapid(1, 2, 10), linear(1, 2, 5, 0, 3), rapid(1, 2, 10)}),
        lines());

    // Generic tapping follows the hand of the tap.
    out.clear();
    cycle.tool.type = TOOL_TAP_LEFT_HAND;
    EXPECT_TRUE(cycle.expand(CYCLE + "tapping", one, heights));
    // Call 0 is the approach rapid, a single one because the drilling before it left the tool at
    // (1,2,10). Code 5 ahead of 12 is the left-hand order.
    EXPECT_EQ(code(5), out.calls[1]);
    EXPECT_EQ(code(12), out.calls[2]);

    // An unknown cycle passes as a group holding its parameters.
    out.clear();
    const NCCycleParameter named[] = {real("r", 1.5), integer("i", 2), text("t", "x")};
    // This works without points too: the parameters go out in their given order, each through the
    // setter for its kind.
    EXPECT_TRUE(cycle.expand("urn:other", {}, named));
    EXPECT_EQ((std::vector<std::string>{"beginGroup \"urn:other\"", "setFloatParameter \"r\" 1.5",
                                        "setIntegerParameter \"i\" 2", "setStringParameter \"t\" \"x\"",
                                        "endGroup"}),
              lines());
}

TEST_F(CycleTest, GenericExpansionAlongPointDirections) {
    NCCyclePoint point = at(0, 0, 0);
    point.hasDirection = true;
    point.direction = Vector3D(1, 0, 0);
    const NCCyclePoint points[] = {point};
    const NCCycleParameter heights[] = {real("clearance", 10), real("depth", 5)};
    EXPECT_TRUE(cycle.expand(CYCLE + "drilling", points, heights));
    EXPECT_TRUE(cycle.useDirection);
    EXPECT_EQ("rapid5D (0,0,0) (1,0,0) 0x0", out.calls[0]);
    // Heights now run along X, the point's direction: clearance 10 less depth 5 puts the bottom at
    // (5,0,0). useDirection stays set on the cycle afterwards.
    EXPECT_EQ(linear(5, 0, 0, 0, 3), out.calls[1]);
}

TEST_F(CycleTest, AStreamRefusalEndsTheExpansion) {
    out.refuseCall(2);
    cycle.position = Vector3D(0, 0, 10);
    EXPECT_FALSE(cycle.drilling(Vector3D(), 10, 2, 0, 5, 100, 0));
    // The refused call is recorded too, so two calls mean that nothing followed the refusal. The
    // position stays at the last move the stream accepted, (0,0,10), and does not take the refused
    // retract height.
    EXPECT_EQ(2u, out.calls.size());
    EXPECT_EQ(Vector3D(0, 0, 10), cycle.position);

    NCCycle detached;
    // A cycle without a stream throws and does not answer false, so a caller can tell this misuse
    // from a refused move.
    EXPECT_THROW(detached.drilling(Vector3D(), 10, 2, 0, 5, 100, 0), NullPointerException);
}

TEST(NCCycleHelixTest, SegmentCountsAndFlags) {
    const double degree = 3.141592653589793 / 180;
    struct Case {
        double degrees;
        size_t segments;
        double segmentDegrees;
    };
    // The expected counts fit one arc below a full turn and, from 360 degrees on, the fewest equal
    // arcs that each stay below 270. So 539 gives two of 269.5, while 540 would give two of
    // exactly 270 and takes three. A negative sweep gives the same count, turned clockwise.
    const Case cases[] = {{350, 1, 350}, {360, 2, 180}, {540, 3, 180}, {539, 2, 269.5}, {-540, 3, 180}};
    for (const Case& c : cases) {
        ArcKeeper out;
        NCCycle cycle(&out);
        cycle.position = Vector3D(10, 0, 0);
        const Vector3D end(10 * std::cos(c.degrees * degree), 10 * std::sin(c.degrees * degree), -6);
        EXPECT_TRUE(cycle.helix(Vector3D(), end, Vector3D(0, 0, 1), c.degrees * degree, 100, 3));
        ASSERT_EQ(c.segments, out.arcs.size()) << c.degrees;
        EXPECT_EQ(end, cycle.position);
        // The last arc must end on the given point exactly, not on one computed from the angles,
        // so that rounding does not build up into the next move.
        EXPECT_EQ(end, out.arcs.back().end);
        for (size_t i = 0; i < out.arcs.size(); ++i) {
            const ArcRecord& arc = out.arcs[i];
            EXPECT_EQ(c.degrees > 0, arc.counterClockwise);
            // START belongs to the first arc and END to the last, and each arc but the last
            // carries SEGMENT_MARK. A single arc therefore has START and END and no mark.
            bool first = i == 0, last = i + 1 == out.arcs.size();
            EXPECT_EQ(first, (arc.flags & NCMoveFlags::START) != 0) << c.degrees << " " << i;
            EXPECT_EQ(last, (arc.flags & NCMoveFlags::END) != 0) << c.degrees << " " << i;
            EXPECT_EQ(!last, (arc.flags & NCMoveFlags::SEGMENT_MARK) != 0) << c.degrees << " " << i;
            // Each segment advances its share of the depth and turns its share of the sweep.
            double t = static_cast<double>(i + 1) / c.segments;
            EXPECT_NEAR(-6 * t, arc.end.z, 1e-12);
            // Checked for split helices only, where the centre is moved down to the height at
            // which each segment ends.
            if (c.segments > 1) {
                EXPECT_NEAR(-6 * t, arc.center.z, 1e-12);
            }
            Vector3D from = i == 0 ? Vector3D(10, 0, 0) : out.arcs[i - 1].end;
            double turned = std::atan2(arc.end.y, arc.end.x) - std::atan2(from.y, from.x);
            double expected = std::copysign(c.segmentDegrees, c.degrees) * degree;
            // The difference of two atan2 values can be a whole turn off, so cosine and sine are
            // compared instead of the angles.
            EXPECT_NEAR(std::cos(expected), std::cos(turned), 1e-9) << c.degrees << " " << i;
            EXPECT_NEAR(std::sin(expected), std::sin(turned), 1e-9) << c.degrees << " " << i;
        }
    }
}

TEST(NCCycleHelixTest, NativeHelixIsOneCircularMove) {
    RecordingNCStream out;
    NCCycle cycle(&out);
    cycle.nativeHelix = true;
    cycle.position = Vector3D(10, 0, 0);
    EXPECT_TRUE(cycle.helix(Vector3D(0, 0, 5), Vector3D(10, 0, -4), Vector3D(0, 0, 1), 12.5, 100, 3));
    // The centre is passed at the end point's height, -4 and not the 5 it was given, and the sweep
    // of 12.5 goes through unsplit.
    EXPECT_EQ("circular (0,0,-4) (10,0,-4) (0,0,1) 12.5 100 0x3", out.text());
    EXPECT_EQ(Vector3D(10, 0, -4), cycle.position);
}

TEST_F(CycleTest, ThreadMilling) {
    useToolOfDiameter(4);
    cycle.position = Vector3D(0, 0, 10);
    // Ten turns cut as a helix of 14 segments.
    EXPECT_TRUE(cycle.threadMilling(Vector3D(), 10, 2, 0, 10, 1, 0, 10, 1, 100, 0, 0, 0, false, 0, true));
    // Ten turns are 3600 degrees: 14 arcs are 257 degrees each, while 13 would be 277 and pass the
    // limit of 270 that the helix counts above fit.
    EXPECT_EQ(14u, countOf("arcCCW"));
    // Right-hand climb: bottom-up from the centre at the bottom, lead-in onto the circle.
    EXPECT_EQ((std::vector<std::string>{rapid(0, 0, 10), rapid(0, 0, 2), linear(0, 0, 0, 100, 0),
                                        linear(0, 0, -10, 100, 0), linear(3, 0, -10, 100, 0)}),
              std::vector<std::string>(out.calls.begin(), out.calls.begin() + 5));
    // The full angle goes through cos and sin because the recorded text carries the rounding of
    // that calculation; a plain (3,0) could print differently. The radius of 3 is half of 10 - 4.
    const double turns = 20 * 3.141592653589793;
    EXPECT_EQ("rapid " + formatPoint(Vector3D(3 * std::cos(turns), 3 * std::sin(turns), 10)) + " 0x0",
              out.last());

    // Too many turns.
    out.clear();
    // A depth of 1 at a pitch of 0.0009 is over 1100 turns and ends with error 7. A pitch of 0
    // would give no finite number and has its own code, 2.
    EXPECT_FALSE(
        cycle.threadMilling(Vector3D(), 10, 2, 0, 1, 1, 0, 10, 0.0009, 100, 0, 0, 0, false, 0, true));
    EXPECT_EQ(7, cycle.errors.back());
    EXPECT_FALSE(cycle.threadMillingPass(Vector3D(), 10, 2, 0, 1, 10, 0, 100, 0, 0, 0, false, 0, true));
    EXPECT_EQ(2, cycle.errors.back());
    // Three passes of stepover 1 leave no diameter for the first pass.
    EXPECT_FALSE(cycle.threadMilling(Vector3D(), 10, 2, 0, 10, 3, 1, 4, 1, 100, 0, 0, 0, false, 0, true));
    EXPECT_FALSE(cycle.threadMilling(Vector3D(), 10, 2, 0, 10, 1, 0, 10, 1, 100, 0, 0, 9, false, 0, true));
    EXPECT_TRUE(out.calls.empty());
    // Zero passes are nothing to do and answer true, unlike the impossible values above.
    EXPECT_TRUE(cycle.threadMilling(Vector3D(), 10, 2, 0, 10, 0, 0, 10, 1, 100, 0, 0, 0, false, 0, true));
    EXPECT_TRUE(out.calls.empty());
}

TEST_F(CycleTest, ThreadMillingTopDownWithControlCompensation) {
    useToolOfDiameter(4);
    cycle.position = Vector3D(0, 0, 10);
    // Right-hand conventional cuts from the top; control compensation keeps the
    // full diameter and marks the cut for the right side.
    EXPECT_TRUE(cycle.threadMillingPass(Vector3D(), 10, 10, 0, 2, 10, 1, 100, 0.5, 1, 1, true, 0, true));
    const std::vector<std::string> calls = lines();
    ASSERT_EQ(8u, calls.size());
    // The approach point lies two turns back from the thread start.
    const Vector3D a(5 * std::cos(-4 * 3.141592653589793), 5 * std::sin(-4 * 3.141592653589793), 10);
    EXPECT_EQ("rapid " + formatPoint(a) + " 0x0", calls[0]);
    EXPECT_EQ("linear " + formatPoint(Vector3D(a.x, a.y, 0)) + " 100 0x0", calls[1]);
    // Two turns are 720 degrees, so three arcs of 240. Their flags add up as 0x100 on each, 8 as
    // segment mark on the first two, 1 for START on the first and 2 for END on the last.
    EXPECT_EQ(3u, countOf("arcCCW"));
    EXPECT_NE(std::string::npos, calls[2].find("(0,0,-1) 100 0x109"));
    EXPECT_NE(std::string::npos, calls[3].find("(0,0,-1) 100 0x108"));
    EXPECT_EQ("arcCCW (0,0,-2) (5,0,-2) (0,0,-1) 100 0x102", calls[4]);
    EXPECT_EQ(dwell(0.5), calls[5]);
    // The tool goes back to the centre before it rises, so the rapid out does not run along the
    // thread.
    EXPECT_EQ(linear(0, 0, -2, 100, 0), calls[6]);
    EXPECT_EQ(rapid(0, 0, 10), calls[7]);
}

TEST_F(CycleTest, BoreMilling) {
    useToolOfDiameter(10);
    cycle.position = Vector3D(0, 0, 10);
    // A tool of the hole's diameter plunges.
    EXPECT_TRUE(cycle.boreMillingPass(Vector3D(), 10, 10, 0, 5, 10, 1, 100, 0, 0, false, 0));
    EXPECT_EQ((std::vector<std::string>{rapid(0, 0, 10), linear(0, 0, 0, 100, 0), linear(0, 0, -5, 100, 3),
                                        rapid(0, 0, 10)}),
              lines());

    // Two steps of 2 on a 20 hole cut 16 and 20; only 20 gets the repeat circle.
    out.clear();
    EXPECT_TRUE(
        cycle.boreMilling(Vector3D(), 10, 10, 0, 1, 2, 2, 20, 1, 100, 0, 0, true, NCCycle::REPEAT_PASS));
    std::vector<std::string> circles;
    for (const std::string& line : out.calls) {
        if (line.rfind("circleCCW", 0) == 0)
            circles.push_back(line);
    }
    // The path radii are (16 - 10) / 2 = 3 and (20 - 10) / 2 = 5. END sits on the last circle of a
    // pass, so the repeat takes it over and the circle before carries 0.
    EXPECT_EQ((std::vector<std::string>{"circleCCW (0,0,-1) (3,0,-1) (0,0,1) 100 0x2",
                                        "circleCCW (0,0,-1) (5,0,-1) (0,0,1) 100 0x0",
                                        "circleCCW (0,0,-1) (5,0,-1) (0,0,1) 100 0x2"}),
              circles);
    // Computer compensation returns to the centre by a half circle.
    EXPECT_NE(std::string::npos, out.calls[out.calls.size() - 2].find("arcCCW (2.5,0,-1) (0,0,-1)"));
    EXPECT_EQ(rapid(0, 0, 10), out.last());
}

TEST_F(CycleTest, CircularPocketRadii) {
    useToolOfDiameter(10);
    cycle.position = Vector3D(0, 0, 10);
    EXPECT_TRUE(cycle.circularPocketMilling(Vector3D(), 10, 2, 0, 5, 5, 2, 20, 100, 50, 0, 0));
    // One half turn at the level -5, with its centre on the X axis at cx and its end at x.
    auto half = [](double cx, double x, uint32_t flags) {
        return "arcCCW " + formatPoint(Vector3D(cx, 0, -5)) + " " + formatPoint(Vector3D(x, 0, -5)) +
               " (0,0,1) 100 " + formatFlags(flags);
    };
    // The spiral grows by half the stepover of 2 in each half turn: 1, -2, 3, -4, 5. Each centre
    // lies midway between two ends, such as 0.5 between -2 and 3. The radius 5 is (20 - 10) / 2,
    // and the full circle there clears what the spiral leaves. Plunges use the feed 50, cuts 100.
    EXPECT_EQ((std::vector<std::string>{
                  rapid(0, 0, 10), rapid(0, 0, 2), linear(0, 0, 0, 50, 0), linear(0, 0, -5, 50, 0),
                  half(0.5, 1, 1), half(-0.5, -2, 0), half(0.5, 3, 0), half(-0.5, -4, 0), half(0.5, 5, 0),
                  "circleCCW (0,0,-5) (5,0,-5) (0,0,1) 100 0x2", linear(0, 0, -5, 100, 0), rapid(0, 0, 10)}),
              lines());

    // A tool of the pocket's diameter drills it at the plunge feed.
    out.clear();
    useToolOfDiameter(20);
    EXPECT_TRUE(cycle.circularPocketMilling(Vector3D(), 10, 10, 0, 5, 5, 2, 20, 100, 50, 0, 0));
    EXPECT_EQ((std::vector<std::string>{rapid(0, 0, 10), linear(0, 0, -5, 50, 3), rapid(0, 0, 10)}), lines());

    struct Bad {
        double incrementalDepth, stepover, diameter;
        int error;
    };
    // Each unusable value has its own code: incremental depth 4, diameter 5, stepover 3.
    for (const Bad& bad : {Bad{0, 1, 10, 4}, Bad{1, 1, 0, 5}, Bad{1, 0, 10, 3}}) {
        EXPECT_FALSE(cycle.circularPocketMilling(Vector3D(), 10, 10, 0, 5, bad.incrementalDepth, bad.stepover,
                                                 bad.diameter, 100, 50, 0, 0));
        EXPECT_EQ(bad.error, cycle.errors.back());
    }
}

TEST_F(CycleTest, ThreadTurning) {
    cycle.position = Vector3D(50, 0, 5);
    EXPECT_TRUE(cycle.threadTurning(Vector3D(20, 0, -30), 40, 1, 2, 1.5));
    // The start lies 2 before the thread's Z, at -32, and 1 below its X, at 19, so the cut runs in
    // both axes to (20,0,-30). Z moves first, while X is still at 50; the tool then leaves to X 40
    // before it goes back along Z.
    EXPECT_EQ((std::vector<std::string>{rapid(50, 0, -32), rapid(40, 0, -32), rapid(19, 0, -32),
                                        linear(20, 0, -30, 1.5, 3), rapid(40, 0, -30), rapid(40, 0, -32)}),
              lines());
}

TEST_F(CycleTest, NurbsPlaceholderSamplesTheCurve) {
    struct Line final : NCCycleCurve {
        // X equals the parameter, so the X of each recorded line shows which parameter value was
        // sampled.
        Vector3D pointAt(double t) const override { return Vector3D(t, 0, 0); }
    } curve;
    EXPECT_TRUE(cycle.nurbs(curve, 0, 2.5, 100, 1));
    // The flags are the given 1 with the segment mark 8 added. The group appears although
    // emitGroups was not turned on.
    EXPECT_EQ((std::vector<std::string>{"beginGroup \"http://www.varno.example/namespace/nc/cycle/nurbs\"",
                                        linear(0, 0, 0, 100, 9), linear(1, 0, 0, 100, 9),
                                        linear(2, 0, 0, 100, 9), "endGroup"}),
              lines());
}
