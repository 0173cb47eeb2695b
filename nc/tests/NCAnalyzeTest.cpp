/*
 * Feeds small NC programs to NCAnalyze and compares the statistics it gathers with values worked
 * out by hand. Tests of a single section go through analyse, which wraps the moves in one document
 * and one section and returns the analyser's own document record. The merging and hook tests open
 * and close their sections themselves, because they check what passes from one section to the
 * next. Axis rates are set on the analyser before the document begins, and the spindle parameters
 * are checked without a document.
 */
#include "nc/NCAnalyze.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/Math.h"
#include "geometry/tests/GeometryTestSupport.h"
#include "nc/NCMoveFlags.h"

namespace {

using geometrytest::expectNear;

const Vector3D kUp(0, 0, 1);
const double kPi = Math::getPi();

// A document of one section in the given context with the given tool; the
// section's moves come from `moves`.
template <class Moves>
const NCStatistics& analyse(NCAnalyze& a, Moves moves, const NCContext& context = NCContext(),
                            const NCTool& tool = NCTool()) {
    // Context and tool go in before beginSection, so the section starts with them. beginDocument
    // empties the record, which lets a test run a second program on the same analyser: the dwell
    // test gets 2 the second time, not 5 plus 2.
    a.beginDocument();
    a.setContext(context);
    a.setTool(tool);
    a.beginSection();
    moves(a);
    a.endSection();
    a.endDocument();
    // The reference is to a member of the analyser, so it lasts only as long as the analyser and
    // shows the figures of a later document once one is run.
    return a.document;
}

TEST(NCAnalyze, RapidsTakeNoTimeWithoutAxisRates) {
    auto program = [](NCAnalyze& a) {
        a.rapid(Vector3D(0, 0, 50), 0);  // the first move measures nothing
        a.rapid(Vector3D(0, 0, 10), 0);
        a.linear(Vector3D(0, 100, 10), 1000, 0);
    };
    NCAnalyze plain;
    const NCStatistics& s = analyse(plain, program);
    // Only the feed move takes time: 100 at 1000 per minute is 0.1. The 40 of the rapid still
    // count in linearDistance, and both rapids are among the three linear moves.
    EXPECT_DOUBLE_EQ(0.1, s.feedTime);
    EXPECT_DOUBLE_EQ(40, s.rapidDistance);
    EXPECT_DOUBLE_EQ(140, s.linearDistance);
    EXPECT_DOUBLE_EQ(40 * 40 + 100 * 100, s.squaredLengthSum);
    EXPECT_EQ(3, s.linearMoves);
    EXPECT_EQ(2, s.rapidMoves);
    // The rapid straight down gives the slope of -90 degrees, the level feed move the slope of 0.
    EXPECT_DOUBLE_EQ(-kPi / 2, s.minimumSlope);
    EXPECT_DOUBLE_EQ(0, s.maximumSlope);
    EXPECT_EQ(Vector3D(0, 0, 10), s.rapidBox.minimum);
    EXPECT_EQ(Vector3D(0, 0, 50), s.rapidBox.maximum);
    // The feed box includes the point the feed move leaves from, (0,0,10), although a rapid
    // reached it.
    EXPECT_EQ(Vector3D(0, 0, 10), s.feedBox.minimum);
    EXPECT_EQ(Vector3D(0, 100, 10), s.feedBox.maximum);

    // With rates the rapid takes its slowest axis; the simultaneous model adds
    // the third axis after the first two.
    NCAnalyze rated;
    rated.axisRates[0] = rated.axisRates[1] = rated.axisRates[2] = 1000;
    // 40 down at 1000 adds 0.04 to the 0.1 of the feed move.
    EXPECT_DOUBLE_EQ(0.04 + 0.1, analyse(rated, program).feedTime);
    NCAnalyze simultaneous;
    simultaneous.axisRates[0] = simultaneous.axisRates[1] = simultaneous.axisRates[2] = 1000;
    simultaneous.rapidXYSimultaneous = true;
    auto diagonal = [](NCAnalyze& a) {
        a.rapid(Vector3D(0, 0, 0), 0);
        // X 30, Y 40 and Z 10 at 1000: the simultaneous model takes max(0.03, 0.04) + 0.01, the
        // other one just the longest, 0.04.
        a.rapid(Vector3D(30, 40, 10), 0);
    };
    EXPECT_DOUBLE_EQ(0.04 + 0.01, analyse(simultaneous, diagonal).feedTime);
    EXPECT_DOUBLE_EQ(0.04, analyse(rated, diagonal).feedTime);
}

TEST(NCAnalyze, ChainRolesAndFragments) {
    NCAnalyze a;
    const NCStatistics& s = analyse(a, [](NCAnalyze& a) {
        a.rapid(Vector3D(0, 0, 5), 0);
        a.linear(Vector3D(0, 0, 0), 100, 0);                    // lead
        a.linear(Vector3D(10, 0, 0), 100, NCMoveFlags::START);  // cutting
        a.linear(Vector3D(20, 0, 0), 100, 0);                   // stays cutting
        a.linear(Vector3D(30, 0, 0), 100, NCMoveFlags::END);    // still cutting
        a.linear(Vector3D(30, 0, 5), 100, 0);                   // a new lead
        a.rapid(Vector3D(0, 0, 5), 0);
        a.linear(Vector3D(0, 0, 0), 100, NCMoveFlags::START);
    });
    // A fragment ends where the role changes, not at each move, so the sequence rapid, lead, cut,
    // lead, rapid, cut gives two of each.
    EXPECT_EQ(2, s.rapidFragments);
    EXPECT_EQ(2, s.leadFragments);
    EXPECT_EQ(2, s.cuttingFragments);
    EXPECT_EQ(2, s.leadMoves);
    EXPECT_EQ(4, s.cuttingMoves);
    // The leads are 5 down and 5 up. The cuts are three moves of 10 and the last 5 down, whose
    // START makes it a cut at once instead of a lead.
    EXPECT_DOUBLE_EQ(10, s.leadDistance);
    EXPECT_DOUBLE_EQ(35, s.cuttingDistance);
    EXPECT_EQ(1, s.toolChanges);  // the first tool of the document
}

TEST(NCAnalyze, DwellInRevolutionsUsesTheSpindleSpeed) {
    NCTool tool;
    tool.spindleSpeed = 600;
    NCAnalyze a;
    auto dwells = [](NCAnalyze& a) {
        // 30 revolutions at 600 per minute last 0.05 minutes, which is 3 seconds.
        a.dwell(30, NCDwellFlags::REVOLUTIONS);
        a.dwell(2, 0);
    };
    const NCStatistics& s = analyse(a, dwells, NCContext(), tool);
    EXPECT_DOUBLE_EQ(3 + 2, s.dwellTime);
    EXPECT_EQ(2, s.dwells);
    EXPECT_DOUBLE_EQ(2, analyse(a, dwells).dwellTime);  // no spindle speed: revolutions take nothing
}

TEST(NCAnalyze, InverseTimeFeed) {
    auto program = [](NCAnalyze& a) {
        // With feed unit 2 the feed is the inverse of the move's time, so a feed of 0.5 means a
        // time of 1 / 0.5 = 2 whatever the length.
        a.setIntegerParameter(NCAnalyze::FEED_UNIT, 2);
        a.rapid(Vector3D(0, 0, 0), 0);
        a.linear(Vector3D(100, 0, 0), 0.5, 0);
    };
    NCAnalyze a;
    const NCStatistics& s = analyse(a, program);
    EXPECT_DOUBLE_EQ(2, s.feedTime);
    EXPECT_DOUBLE_EQ(50, s.maximumFeedrate);  // the move's length times the feed

    NCAnalyze slowAxis;
    slowAxis.axisRates[0] = 10;
    // X needs 100 / 10 = 10 for the move, longer than the 2 the feed asks for, so the axis rate
    // sets the time.
    EXPECT_DOUBLE_EQ(10, analyse(slowAxis, program).feedTime);
}

TEST(NCAnalyze, CirclesAndArcs) {
    NCAnalyze a;
    const NCStatistics& s = analyse(a, [](NCAnalyze& a) {
        a.rapid(Vector3D(10, 0, 0), 0);
        a.circleCW(Vector3D(0, 0, 0), Vector3D(10, 0, 0), kUp, 100, 0);
        a.arcCCW(Vector3D(0, 0, 0), Vector3D(-10, 0, 0), kUp, 100, 0);
        // Seen about -Y, clockwise from -X leads to +Z, so this is a quarter turn in the XZ plane.
        a.arcCW(Vector3D(0, 0, 0), Vector3D(0, 0, 10), Vector3D(0, -1, 0), 100, 0);
    });
    EXPECT_EQ(2, s.cwMoves);
    EXPECT_EQ(1, s.ccwMoves);
    EXPECT_EQ(2, s.arcMoves);  // circles are not arcs
    EXPECT_EQ(2, s.xyMoves);
    EXPECT_EQ(1, s.xzMoves);
    EXPECT_DOUBLE_EQ(2 * kPi, s.maximumSweep);
    EXPECT_DOUBLE_EQ(kPi / 2, s.minimumSweep);
    // The full circle closes on itself, yet its chord of 0 does not become the minimum; the
    // quarter's sqrt(100 + 100) does.
    EXPECT_DOUBLE_EQ(std::sqrt(200.0), s.minimumChord);
    EXPECT_DOUBLE_EQ(20, s.maximumChord);
    EXPECT_DOUBLE_EQ(10, s.minimumRadius);
    EXPECT_NEAR(20 * kPi + 10 * kPi + 5 * kPi, s.circularDistance, 1e-9);
    EXPECT_NEAR(35 * kPi / 100, s.feedTime, 1e-12);
    EXPECT_EQ(Vector3D(-10, -10, 0), s.feedBox.minimum);
    EXPECT_EQ(Vector3D(10, 10, 10), s.feedBox.maximum);
}

TEST(NCAnalyze, HalfArcAddsTheAxisItCrosses) {
    NCAnalyze a;
    const NCStatistics& s = analyse(a, [](NCAnalyze& a) {
        a.rapid(Vector3D(10, 0, 0), 0);
        a.arcCCW(Vector3D(0, 0, 0), Vector3D(-10, 0, 0), kUp, 100, 0);
    });
    EXPECT_EQ(Vector3D(-10, 0, 0), s.feedBox.minimum);
    // Counter-clockwise from +X to -X passes (0,10,0), which neither end point shows. It does not
    // pass -Y, so the minimum Y stays 0.
    EXPECT_EQ(Vector3D(10, 10, 0), s.feedBox.maximum);
}

TEST(NCAnalyze, HelixLengthCountsTheRiseOnce) {
    NCAnalyze a;
    const NCStatistics& s = analyse(a, [](NCAnalyze& a) {
        a.rapid(Vector3D(10, 0, 0), 0);
        a.circular(Vector3D(0, 0, 0), Vector3D(10, 0, 5), kUp, 2 * kPi, 100, 0);
    });
    EXPECT_DOUBLE_EQ(10, s.maximumRadius);
    // One turn at radius 10 unrolls to 20 pi, and the rise of 5 is the other side of the right
    // triangle.
    EXPECT_NEAR(std::hypot(5, 20 * kPi), s.circularDistance, 1e-9);
    EXPECT_NEAR(std::atan2(5, std::hypot(5, 20 * kPi)), s.maximumSlope, 1e-12);
}

TEST(NCAnalyze, SpindleParameters) {
    NCAnalyze a;
    a.setFloatParameter(NCAnalyze::MAXIMUM_SPINDLE_SPEED, 5000);
    EXPECT_EQ(5000, a.maximumSpindleSpeed);
    a.setFloatParameter(NCAnalyze::MAXIMUM_SPINDLE_SPEED, 0);  // removes the cap
    EXPECT_EQ(1e10, a.maximumSpindleSpeed);
    a.setFloatParameter(NCAnalyze::SPINDLE_RPM, -1200);
    // The sign is dropped and the magnitude kept.
    EXPECT_EQ(1200, a.spindleSpeed);
    a.setFloatParameter("spindle-rpm", 7);  // only the full name counts
    EXPECT_EQ(1200, a.spindleSpeed);
    a.setStringParameter(NCAnalyze::NC_TYPE, "turning");
    EXPECT_FALSE(a.milling);
    EXPECT_TRUE(a.feedPerRevolution);
    // A null type puts the analyser back to milling.
    a.setStringParameter(NCAnalyze::NC_TYPE, nullptr);
    EXPECT_TRUE(a.milling);
}

TEST(NCAnalyze, FeedPerRevolutionInMilling) {
    NCContext context;
    context.feedUnit = 1;
    NCTool tool;
    tool.spindleSpeed = 1000;
    NCAnalyze a;
    const NCStatistics& s = analyse(
        a,
        [](NCAnalyze& a) {
            a.rapid(Vector3D(0, 0, 0), 0);
            a.linear(Vector3D(50, 0, 0), 0.1, 0);
        },
        context, tool);
    // 0.1 per revolution at 1000 revolutions is 100 per minute, and a length of 50 at that feed
    // takes 0.5.
    EXPECT_DOUBLE_EQ(100, s.maximumFeedrate);
    EXPECT_DOUBLE_EQ(0.5, s.feedTime);
}

TEST(NCAnalyze, SectionsMergeInTheDocumentFrame) {
    NCAnalyze a;
    a.beginDocument();
    NCContext first;
    a.setContext(first);
    a.beginSection();
    a.rapid(Vector3D(0, 0, 10), 0);
    a.linear(Vector3D(10, 0, 0), 100, NCMoveFlags::START);
    a.rapid(Vector3D(10, 0, 10), 0);
    a.endSection();

    NCContext second;
    second.unit = UNIT_INCHES;
    second.origin = Vector3D(100, 0, 0);
    NCTool tool;
    tool.number = 2;
    a.setContext(second);
    a.setTool(tool);
    a.beginSection();
    a.linear(Vector3D(1, 0, 0), 4, NCMoveFlags::START);
    a.endSection();
    a.endDocument();

    const NCStatistics& s = a.document;
    EXPECT_EQ(1, s.sectionNumber);
    // The first section counts as a change although no setTool precedes it; tool 2 is the other.
    EXPECT_EQ(2, s.toolChanges);
    EXPECT_EQ(2, s.cuttingMoves);
    EXPECT_EQ(2, s.cuttingFragments);
    // The record is in millimetres: the 4 inches per minute of the second section are 101.6, above
    // the 100 of the first.
    EXPECT_DOUBLE_EQ(4 * 25.4, s.maximumFeedrate);
    EXPECT_DOUBLE_EQ(100, s.minimumFeedrate);
    // Each feed box starts where its chain started; the second section starts
    // where the first ended, mapped into its frame and back.
    expectNear(Vector3D(0, 0, 0), s.feedBox.minimum, 1e-9);
    // The end point of 1 inch becomes 25.4 and the section's origin adds 100.
    expectNear(Vector3D(125.4, 0, 10), s.feedBox.maximum, 1e-9);
    // Unlike the feed box, the rapid box holds end points alone: the second rapid leaves from Z 0,
    // yet the minimum stays at 10.
    EXPECT_EQ(Vector3D(0, 0, 10), s.rapidBox.minimum);
    EXPECT_EQ(Vector3D(10, 0, 10), s.rapidBox.maximum);
    EXPECT_TRUE(s.millingSeen);
    EXPECT_FALSE(s.turningSeen);
}

// Records what the hook receives.
class HookedAnalyze final : public NCAnalyze {
public:
    std::vector<int> sections;
    bool sectionAnalysed(const NCStatistics& record) override {
        sections.push_back(record.sectionNumber);
        // Accepts section 1 and turns down section 2, so that both answers can be seen coming back
        // through endSection.
        return record.sectionNumber < 2;
    }
};

TEST(NCAnalyze, EndSectionAnswersTheHook) {
    HookedAnalyze a;
    a.beginDocument();
    a.beginSection();
    EXPECT_TRUE(a.endSection());
    a.beginSection();
    EXPECT_FALSE(a.endSection());
    EXPECT_EQ((std::vector<int>{1, 2}), a.sections);
}

}  // namespace

// A drilling program: rapid above the hole, feed down with no chain mark (a
// lead by its role), rapid back up.
TEST(NCAnalyze, ExtentsHoldFeedMovesOfEitherRole) {
    auto drill = [](NCAnalyze& a, double x) {
        a.rapid(Vector3D(x, 8, 42), 0);
        a.linear(Vector3D(x, 8, 15), 500, 0);
        a.rapid(Vector3D(x, 8, 42), 0);
    };
    NCAnalyze one;
    const NCStatistics& s = analyse(one, [&](NCAnalyze& a) { drill(a, 8); });
    EXPECT_EQ(1, s.leadMoves);
    EXPECT_EQ(0, s.cuttingMoves);
    EXPECT_DOUBLE_EQ(27, s.leadDistance);
    EXPECT_EQ(Vector3D(8, 8, 15), s.getBoundingBox().minimum);
    EXPECT_EQ(Vector3D(8, 8, 42), s.getBoundingBox().maximum);

    // Later sections of lead moves only widen the document's box as well.
    NCAnalyze three;
    three.beginDocument();
    // The sections run without setContext or setTool, so the analyser's defaults apply.
    for (double x : {8.0, 112.0, 60.0}) {
        three.beginSection();
        // The last section has a rapid only, at Z 50. It must raise the overall box to 50 while
        // the feed box stays at 42.
        if (x != 60.0)
            drill(three, x);
        else
            three.rapid(Vector3D(x, 8, 50), 0);
        three.endSection();
    }
    // endDocument has not been called: each endSection has already merged its section into the
    // document's record.
    const BoundingBox3D box = three.document.getBoundingBox();
    EXPECT_EQ(Vector3D(8, 8, 15), box.minimum);
    EXPECT_EQ(Vector3D(112, 8, 50), box.maximum);
    EXPECT_EQ(Vector3D(8, 8, 15), three.document.feedBox.minimum);
    EXPECT_EQ(Vector3D(112, 8, 42), three.document.feedBox.maximum);
}
