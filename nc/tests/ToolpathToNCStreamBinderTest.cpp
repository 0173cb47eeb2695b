/*
 * Drives ToolpathToNCStreamBinder with short toolpaths and compares the text lines that a
 * RecordingNCStream noted. The binder holds each move until a later call shows whether its cutting
 * chain goes on, so the marks on one line depend on the call after it, and end() sends the last
 * move. run() gives each script a fresh sink and binder with one feed per setting. Further tests
 * cover rapid arcs, refused calls and a binder without a target, where it matters which calls send
 * something and which only store it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "geometry/Vector3D.h"
#include "nc/NCMoveFlags.h"
#include "nc/ToolpathToNCStreamBinder.h"
#include "nc/tests/RecordingStreams.h"

namespace {

using namespace NCMoveFlags;
using Script = std::function<bool(ToolpathToNCStreamBinder&)>;

const Vector3D A(1, 0, 0);
const Vector3D B(2, 0, 0);
const Vector3D C(3, 0, 0);
const Vector3D UP(0, 0, 1);

// The cast comes before the shift, so the shift works on an unsigned value. Nothing is masked
// here, so callers pass a type that fits a byte; the case for 300 is therefore expected as
// type(44).
uint32_t type(int t) { return static_cast<uint32_t>(t) << MOVEMENT_TYPE_SHIFT; }

// The flags are compared as one whole word, so a mark too many fails a line just as a missing one
// does.
std::string linear(const Vector3D& to, double feed, uint32_t flags) {
    return "linear " + formatPoint(to) + " " + formatReal(feed) + " " + formatFlags(flags);
}

// Distinct feeds per setting, so a line shows which one was used.
void setFeeds(ToolpathToNCStreamBinder& binder) {
    binder.leadInFeed = 1;
    // Also the fallback: the feed table below expects this 2 for types 3, 12, 13, 16, -1 and 300.
    binder.defaultFeed = 2;
    binder.transitionFeed = 4;
    binder.directFeed = 5;
    binder.helixRampFeed = 6;
    // Shared by types 7 to 10 in the feed table, which is why no feeds 8, 9 or 10 are set.
    binder.rampFeed = 7;
    binder.predrillFeed = 11;
    binder.finishCuttingFeed = 14;
    binder.type15Feed = 15;
}

// What a script leaves behind once its binder and sink are gone.
struct Outcome {
    bool result;
    std::vector<std::string> calls;
};

// The sink is declared before the binder that points to it, so it outlives the binder.
Outcome run(const Script& script) {
    RecordingNCStream sink;
    ToolpathToNCStreamBinder binder(&sink);
    setFeeds(binder);
    // A begin that fails skips the script and makes the result false.
    bool result = binder.begin() && script(binder);
    return {result, sink.calls};
}

// An empty expected list has a second meaning: the script must return false.
struct FlagCase {
    const char* name;
    Script script;
    std::vector<std::string> expected;
};

// Each case lists the whole recorded sequence with the section's brackets, so a line too many or
// in the wrong place fails too.
TEST(ToolpathToNCStreamBinderTest, ChainPassAndCompensationMarks) {
    const std::string comp = RADIUS_COMPENSATION_PARAMETER;
    std::vector<FlagCase> cases = {
        {"one cutting move is the start and end of its chain",
         [](auto& b) { return b.move(A, MovementType::CUTTING) && b.end(); },
         {"beginSection", linear(A, 2, START | END | type(2)), "endSection"}},
        {"cutting, cutting, rapid",
         [](auto& b) {
             // A is held until B arrives and shows that the chain goes on, so A gets START alone.
             // The rapid to C then closes the chain while B is held, which gives B its END.
             return b.move(A, MovementType::CUTTING) && b.move(B, MovementType::CUTTING) &&
                    b.move(C, MovementType::RAPID) && b.end();
         },
         {"beginSection", linear(A, 2, START | type(2)), linear(B, 2, END | type(2)), "rapid (3,0,0) 0x0",
          "endSection"}},
        {"lead-out and unnamed cutting continue a chain; a lead-in ends it",
         [](auto& b) {
             // B lies inside the chain and gets neither mark. The lead-in closes the chain at C.
             // The feeds 2, 2, 15 and 1 show that a lead-out uses the default feed and unnamed
             // cutting its own.
             return b.move(A, MovementType::CUTTING) && b.move(B, MovementType::LEAD_OUT) &&
                    b.move(C, MovementType::UNNAMED_CUTTING) && b.move(A, MovementType::LEAD_IN) && b.end();
         },
         {"beginSection", linear(A, 2, START | type(2)), linear(B, 2, type(3)), linear(C, 15, END | type(15)),
          linear(A, 1, type(1)), "endSection"}},
        {"a new pass ends the chain and marks the lead-in, which gets no START",
         [](auto& b) {
             // The new pass cuts A off from what follows, so A is a chain of its own. NEW_PASS
             // goes to the next move only, here B, and C begins a fresh chain without it.
             return b.move(A, MovementType::CUTTING) && b.beginPass() && b.move(B, MovementType::LEAD_IN) &&
                    b.move(C, MovementType::CUTTING) && b.end();
         },
         {"beginSection", linear(A, 2, START | END | type(2)), linear(B, 1, NEW_PASS | type(1)),
          linear(C, 2, START | END | type(2)), "endSection"}},
        {"a rapid swallows the new-pass mark",
         [](auto& b) {
             // The rapid to A is the first move of the pass and goes out with flags 0x0. The mark
             // is used up there and doesn't wait for B.
             return b.beginPass() && b.move(A, MovementType::RAPID) && b.move(B, MovementType::LEAD_IN) &&
                    b.end();
         },
         {"beginSection", "rapid (1,0,0) 0x0", linear(B, 1, type(1)), "endSection"}},
        {"compensation on feed moves, not on rapids",
         [comp](auto& b) {
             // A move keeps the side that was set when it was made: B is followed by "right"
             // before C and still goes out with the left mark. "center" takes both marks away
             // again.
             return b.setStringParameter(comp.c_str(), "left") && b.move(A, MovementType::RAPID) &&
                    b.move(B, MovementType::CUTTING) && b.setStringParameter(comp.c_str(), "right") &&
                    b.move(C, MovementType::LEAD_IN) && b.setStringParameter(comp.c_str(), "center") &&
                    b.move(A, MovementType::LEAD_IN) && b.end();
         },
         {"beginSection", "rapid (1,0,0) 0x0", linear(B, 2, COMPENSATION_LEFT | START | END | type(2)),
          linear(C, 1, COMPENSATION_RIGHT | type(1)), linear(A, 1, type(1)), "endSection"}},
        {"reversed sides",
         [comp](auto& b) {
             // Only the marks are swapped, so "left" gives the right mark and "right" the left
             // one; the texts accepted stay the same.
             b.reverseCompensationSide = true;
             return b.setStringParameter(comp.c_str(), "left") && b.move(A, MovementType::LEAD_IN) &&
                    b.setStringParameter(comp.c_str(), "right") && b.move(B, MovementType::LEAD_IN) &&
                    b.end();
         },
         {"beginSection", linear(A, 1, COMPENSATION_RIGHT | type(1)),
          linear(B, 1, COMPENSATION_LEFT | type(1)), "endSection"}},
        {"an unknown compensation text is refused and keeps the side",
         [comp](auto& b) {
             // The match is exact, so "Right" with a capital is refused, as is a null text.
             // Neither refusal reaches the sink or clears the earlier "left", which A still
             // carries.
             return b.setStringParameter(comp.c_str(), "left") &&
                    !b.setStringParameter(comp.c_str(), "Right") &&
                    !b.setStringParameter(comp.c_str(), nullptr) && b.move(A, MovementType::LEAD_IN) &&
                    b.end();
         },
         {"beginSection", linear(A, 1, COMPENSATION_LEFT | type(1)), "endSection"}},
        {"five-axis and arc feed moves carry the same marks",
         [](auto& b) {
             // The chain runs across kinds of move: the five-axis move starts it and the arc ends
             // it, because a rapid follows. The arc takes its center first and its end second, and
             // about UP it goes out as arcCCW.
             return b.move(A, MovementType::RAPID) && b.move5D(B, UP, MovementType::CUTTING) &&
                    b.arc(A, C, UP, MovementType::CUTTING) && b.move5D(A, UP, MovementType::RAPID) && b.end();
         },
         {"beginSection", "rapid (1,0,0) 0x0", "linear5D (2,0,0) (0,0,1) 2 " + formatFlags(START | type(2)),
          "arcCCW (1,0,0) (3,0,0) (0,0,1) 2 " + formatFlags(END | type(2)), "rapid5D (1,0,0) (0,0,1) 0x0",
          "endSection"}},
        {"an empty toolpath still has its section",
         [](auto& b) { return b.end(); },
         {"beginSection", "endSection"}},
        {"other calls send the held move first and open the section where they belong",
         [](auto& b) {
             // endGroup comes before the first move and is recorded ahead of beginSection. The
             // dwell forces A out and doesn't continue a chain, so A has both marks. reserved15
             // arrives at the sink as reserved4.
             return b.endGroup() && b.move(A, MovementType::CUTTING) && b.dwell(2.5) && b.toolChange() &&
                    b.beginGroup("g") && b.reserved15(7) && b.setIntegerParameter("i", 3) && b.end();
         },
         {"endGroup", "beginSection", linear(A, 2, START | END | type(2)), "dwell 2.5 0x0", "toolChange",
          "beginGroup \"g\"", "reserved4 7", "setIntegerParameter \"i\" 3", "endSection"}},
        {"comments by exact name",
         [](auto& b) {
             // Only the exact lower-case name turns a parameter into a comment; "Comment" and
             // "commentx" pass through as parameters. With no move and no end there is no section
             // around the lines.
             return b.setStringParameter("comment", "a") && b.setStringParameter("Comment", "b") &&
                    b.setWideStringParameter("comment", u"ü") && b.setWideStringParameter("commentx", u"c");
         },
         {"comment \"a\"", "setStringParameter \"Comment\" \"b\"", "wideComment \"ü\"",
          "setWideStringParameter \"commentx\" \"c\""}},
        {"a toolpath may not start with an arc: nothing is sent",
         [](auto& b) { return b.arc(A, B, UP, MovementType::CUTTING) && b.end(); },
         {}},
        {"nor with a rapid arc", [](auto& b) { return b.arc(A, B, UP, MovementType::RAPID) && b.end(); }, {}},
    };
    for (const FlagCase& c : cases) {
        Outcome r = run(c.script);
        // A case without expected lines is a refused one; all others must succeed.
        bool refusesArc = c.expected.empty();
        EXPECT_EQ(!refusesArc, r.result) << c.name;
        EXPECT_EQ(c.expected, r.calls) << c.name;
    }
}

// Sends each type as the only move of a toolpath and checks its feed and its type bits.
TEST(ToolpathToNCStreamBinderTest, FeedAndTypeBitsPerMovementType) {
    struct Case {
        // A plain int, so that values outside the named types can be tried.
        int type;
        double feed;
        uint32_t typeBits;
    };
    // Of -1 the low byte is 0xFF, which stands at 0xFF0000 in the flags. 300 is 256 + 44, so 44
    // remains, and the ninth bit must not spill into the flags above the type.
    std::vector<Case> cases = {
        {1, 1, type(1)},
        {2, 2, type(2)},
        {3, 2, type(3)},
        {4, 4, type(4)},
        {5, 5, type(5)},
        {6, 6, type(6)},
        {7, 7, type(7)},
        {8, 7, type(8)},
        {9, 7, type(9)},
        {10, 7, type(10)},
        {11, 11, type(11)},
        {12, 2, type(12)},
        {13, 2, type(13)},
        {14, 14, type(14)},
        {15, 15, type(15)},
        {16, 2, type(16)},
        // Types beyond a byte keep their low byte and leave the other flag bits alone.
        {-1, 2, 0xFF0000},
        {300, 2, type(44)},
    };
    for (const Case& c : cases) {
        Outcome r = run([&](auto& b) { return b.move(A, c.type) && b.end(); });
        // A lone cutting move both starts and ends its chain, and the other types get neither
        // mark. The split is taken from isCuttingMovement, so the table itself pins feeds and type
        // bits.
        uint32_t chain = isCuttingMovement(c.type) ? START | END : 0;
        // The three lines are beginSection, the move and endSection. The assertion must come
        // before calls[1] is read.
        ASSERT_EQ(3u, r.calls.size()) << c.type;
        EXPECT_EQ(linear(A, c.feed, chain | c.typeBits), r.calls[1]) << c.type;
    }
}

TEST(ToolpathToNCStreamBinderTest, AnnouncedFeedsAreTheFourteenNamedTypes) {
    RecordingNCStream sink;
    ToolpathToNCStreamBinder binder(&sink);
    setFeeds(binder);
    binder.announceFeeds = true;
    ASSERT_TRUE(binder.begin());
    // begin alone sends these; no move is needed.
    ASSERT_EQ(14u, sink.calls.size());
    EXPECT_EQ("setFloatParameter \"movement:lead_in\" 1", sink.calls.front());
    // The tenth entry has the value of rampFeed, which the feed table gives to types 7 to 10.
    EXPECT_EQ("setFloatParameter \"movement:plunge\" 7", sink.calls[9]);
    EXPECT_EQ("setFloatParameter \"movement:finish_cutting\" 14", sink.calls.back());

    // The first refusal ends begin.
    RecordingNCStream refusing;
    // The refused call is recorded too, so the sink ends up with three lines and not two.
    refusing.refuseCall(3);
    // The target may be changed between toolpaths; the feeds and announceFeeds stay as set above.
    binder.target = &refusing;
    EXPECT_FALSE(binder.begin());
    EXPECT_EQ(3u, refusing.calls.size());
}

// Counts the rapids of a rapid arc of radius 10 about the origin from (10, 0, 0).
struct RapidArc {
    // Only the pieces of the arc, without the rapid that leads to its start.
    int rapids;
    std::string last;
};

// The arc is held like any other move and is cut into rapids only when end() sends it, so the sink
// is read after the whole sequence.
RapidArc rapidArc(double tolerance, double sweep, double endRadius = 10) {
    RecordingNCStream sink;
    ToolpathToNCStreamBinder binder(&sink);
    binder.arcTolerance = tolerance;
    // Set directly, without the parameter, to give the last rapid a mark that the test can look
    // for.
    binder.compensationFlags = COMPENSATION_LEFT;
    Vector3D end(endRadius * std::cos(sweep), endRadius * std::sin(sweep), 0);
    EXPECT_TRUE(binder.begin() && binder.move(Vector3D(10, 0, 0), MovementType::RAPID) &&
                binder.arc(Vector3D(), end, UP, MovementType::RAPID) && binder.end());
    int rapids = 0;
    for (const std::string& line : sink.calls) {
        // A match at position 0 is a test for the prefix. The space after the word keeps "rapid5D"
        // lines out of the count.
        if (line.rfind("rapid ", 0) == 0)
            ++rapids;
    }
    // Less the rapid to the arc's start and the section's two brackets.
    return {rapids - 1, sink.calls[sink.calls.size() - 2]};
}

TEST(ToolpathToNCStreamBinderTest, RapidArcsBecomeRunsOfRapids) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double tolerance;
        double sweep;
        int rapids;
    };
    // The step is 2 acos(1 - tolerance / radius), rounded up to whole pieces. For 0.1 and radius
    // 10 it is 0.283, and 1.571 / 0.283 = 5.5 gives 6. For 0.01 it is 0.0894, and 3.142 / 0.0894 =
    // 35.1 gives 36.
    std::vector<Case> cases = {
        {"quarter circle: step 2 acos(0.99), six pieces", 0.1, M_PI / 2, 6},
        {"half circle at 0.01: 36 pieces", 0.01, M_PI, 36},
        {"radius not above the tolerance: one rapid", 10, M_PI / 2, 1},
        {"end on the start: no sweep, one rapid", 0.1, 0, 1},
    };
    for (const Case& c : cases) {
        RapidArc r = rapidArc(c.tolerance, c.sweep);
        EXPECT_EQ(c.rapids, r.rapids) << c.name;
        // The last rapid reaches the end exactly and carries the compensation.
        Vector3D end(10 * std::cos(c.sweep), 10 * std::sin(c.sweep), 0);
        // The end is computed as in rapidArc, so both have the same rounding: 10 cos(pi/2) is
        // about 6e-16 and not 0, and the texts still agree.
        EXPECT_EQ("rapid " + formatPoint(end) + " 0x80", r.last) << c.name;
    }
    // A tolerance of 0 or NaN gives a bounded run instead of an endless one.
    for (double tolerance : {0.0, -1.0, NaN}) {
        // At tolerance 0 the step 2 acos(1) is 0, and NaN fails every comparison, so neither gives
        // a usable piece count. The checks ask only for 1 to 65536 pieces.
        RapidArc r = rapidArc(tolerance, M_PI);
        EXPECT_GE(r.rapids, 1) << tolerance;
        EXPECT_LE(r.rapids, 65536) << tolerance;
    }
}

TEST(ToolpathToNCStreamBinderTest, RefusalsStopAtOnceAndKeepTheMoveHeld) {
    RecordingNCStream sink;
    ToolpathToNCStreamBinder binder(&sink);
    // Call 1 is beginSection, so the refusal meets the line for A.
    sink.refuseCall(2);
    ASSERT_TRUE(binder.begin());
    ASSERT_TRUE(binder.move(A, MovementType::CUTTING));
    // B can't be taken before A has gone out. A is refused, so A stays held and B is dropped.
    EXPECT_FALSE(binder.move(B, MovementType::CUTTING));
    EXPECT_TRUE(binder.holdsMove());
    EXPECT_EQ(A, binder.getPendingMove().to);
    // The refused line is recorded as well. Its feed is 0 because setFeeds wasn't called here, and
    // it has no END because B would have continued the chain.
    EXPECT_EQ((std::vector<std::string>{"beginSection", linear(A, 0, START | type(2))}), sink.calls);

    // begin forgets the held move; the last position of the previous toolpath stays.
    sink.refuseCall(0);
    ASSERT_TRUE(binder.begin());
    EXPECT_FALSE(binder.holdsMove());
    // A was never accepted by the sink, so the position is still the initial one.
    EXPECT_EQ(Vector3D(), binder.getLastPosition());
    ASSERT_TRUE(binder.move(C, MovementType::RAPID) && binder.end());
    EXPECT_EQ(C, binder.getLastPosition());

    // A refused rapid in the middle of a rapid arc ends the arc.
    RecordingNCStream arcSink;
    ToolpathToNCStreamBinder arcBinder(&arcSink);
    arcBinder.arcTolerance = 0.1;
    // The calls are beginSection, the rapid to the start, and then the pieces of the arc. The
    // fourth is the second of the six pieces that this quarter circle needs.
    arcSink.refuseCall(4);
    ASSERT_TRUE(arcBinder.begin() && arcBinder.move(Vector3D(10, 0, 0), MovementType::RAPID) &&
                arcBinder.arc(Vector3D(), Vector3D(0, 10, 0), UP, MovementType::RAPID));
    // The arc call itself succeeded because the arc was only held; the refusal shows up here.
    // Neither the other four pieces nor endSection follow it.
    EXPECT_FALSE(arcBinder.end());
    EXPECT_EQ(4u, arcSink.calls.size());
}

TEST(ToolpathToNCStreamBinderTest, WithoutTargetOnlyCallsThatSendThrow) {
    ToolpathToNCStreamBinder binder;
    // These three calls only store something: begin resets, beginPass sets a mark, and the first
    // move is held.
    EXPECT_TRUE(binder.begin());
    EXPECT_TRUE(binder.beginPass());
    EXPECT_TRUE(binder.move(A, MovementType::CUTTING));
    // The second move has to send the first one, and that needs the target.
    EXPECT_THROW(binder.move(B, MovementType::CUTTING), NullPointerException);
    EXPECT_THROW(binder.end(), NullPointerException);
    binder.announceFeeds = true;
    // With feeds to announce, begin sends something as well.
    EXPECT_THROW(binder.begin(), NullPointerException);
}

}  // namespace
