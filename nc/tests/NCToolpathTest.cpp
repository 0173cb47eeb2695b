/*
 * Checks how a toolpath is built from fragments, how arcs become chords, how lengths, boxes and
 * feeds are measured, and what copying and moving carry over. A typical test fills a fragment move
 * by move, hands it over with addFragment or lets appendMove and the continueFragment calls do so,
 * then reads the public members. Storing a fragment empties the caller's one, which can then take
 * the next stretch. Box, length and move count follow each stored fragment, while the feed,
 * segment and axis ranges have to be asked for after the last one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Arc3D.h"
#include "geometry/Math.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCToolpath.h"

namespace {

using Fragment = NCToolpath::Fragment;
using Move = NCToolpath::Move;

// Closes a fragment of the given points, movement type and feed into the toolpath.
void addPoints(NCToolpath& toolpath, std::initializer_list<Vector3D> points, int type = 2,
                 float feed = 100) {
    Fragment f;
    f.movementType = type;
    for (const Vector3D& p : points)
        f.addMove(p, feed);
    // A failed ASSERT returns from this helper, not from the calling test, which runs on. At least
    // two points have to be passed, since addFragment refuses a single one.
    ASSERT_TRUE(toolpath.addFragment(f));
}

// One point makes no segment, so addFragment answers false and leaves both the fragment and the
// toolpath as they were. The second point lies 3 away in x and 4 in y, hence the length 5.
TEST(NCToolpathTest, FragmentOfOneMoveIsRefusedTwoAreStored) {
    NCToolpath toolpath;
    Fragment f;
    f.addMove(Vector3D(1, 2, 3), 50);
    EXPECT_FALSE(toolpath.addFragment(f));
    EXPECT_EQ(1u, f.moves.size());
    EXPECT_TRUE(toolpath.fragments.empty());
    EXPECT_FALSE(toolpath.changed);
    f.addMove(Vector3D(4, 6, 3), 50);
    EXPECT_TRUE(toolpath.addFragment(f));
    EXPECT_EQ(2u, toolpath.moveCount);
    EXPECT_TRUE(toolpath.changed);
    EXPECT_DOUBLE_EQ(5, toolpath.length);
    // The producer's fragment is fresh again.
    EXPECT_TRUE(f.isEmpty());
    EXPECT_EQ(-1, f.ordinal);
    EXPECT_EQ(2, f.movementType);
    EXPECT_EQ(0u, f.flags);
}

// The points run from x = 0 to x = 2048. The first 2048 of them fill one stored fragment, and the
// next fragment starts with a repeat of x = 2047, so the segment from 2047 to 2048 is not lost
// between the two.
TEST(NCToolpathTest, FullFragmentIsContinuedWithItsLastPoint) {
    NCToolpath toolpath;
    Fragment f;
    for (int i = 0; i < 2049; ++i)
        toolpath.appendMove(Vector3D(i, 0, 0), 100, f, MovementType::CUTTING);
    ASSERT_EQ(1u, toolpath.fragments.size());
    EXPECT_EQ(2048u, toolpath.fragments.front().moves.size());
    ASSERT_EQ(2u, f.moves.size());
    EXPECT_EQ(2047.0f, f.moves[0].x);
    // The repeated point is marked, and the mark also shows in the fragment's own flags, so a
    // reader can tell it from a programmed point.
    EXPECT_EQ(Move::INTERMEDIATE, f.moves[0].flags);
    EXPECT_EQ(Fragment::HAS_INTERMEDIATE, f.flags);
    EXPECT_TRUE(toolpath.addFragment(f));
    // 2049 appended points and the one repeat make 2050 moves. The repeat adds no distance, so the
    // length stays 2048.
    EXPECT_EQ(2050u, toolpath.moveCount);
    EXPECT_DOUBLE_EQ(2048, toolpath.length);
}

TEST(NCToolpathTest, TypeChangeAfterASingleMoveKeepsTheMove) {
    NCToolpath toolpath;
    Fragment f;
    f.movementType = MovementType::RAPID;
    f.addMove(Vector3D(1, 1, 1), -1, 16);
    // True reports the type change, not a stored fragment: a single move is too short to store, so
    // it stays in place, keeps its flags and takes the new type.
    EXPECT_TRUE(toolpath.continueFragment(f, MovementType::CUTTING));
    EXPECT_TRUE(toolpath.fragments.empty());
    ASSERT_EQ(1u, f.moves.size());
    EXPECT_EQ(16, f.moves[0].flags);
    EXPECT_EQ(MovementType::CUTTING, f.movementType);
    // The same type again adds nothing.
    EXPECT_FALSE(toolpath.continueFragment(f, MovementType::CUTTING));
    EXPECT_EQ(1u, f.moves.size());
}

TEST(NCToolpathTest, FiveAxisContinuationCarriesTheLastAxis) {
    NCToolpath toolpath;
    Fragment f;
    toolpath.appendMove(Vector3D(0, 0, 0), 10, f, 2);
    toolpath.appendMove(Vector3D(1, 0, 0), 10, f, 2);
    // The two moves so far are stored as a fragment without directions. The new one begins with
    // their last point, and since no axis was ever given, that point gets the default one.
    EXPECT_TRUE(toolpath.continueFragment5D(f, 0));
    ASSERT_EQ(1u, f.directions.size());
    EXPECT_EQ(DEFAULT_TOOL_AXIS_F, f.directions[0]);
    f.addMove5D(Vector3D(2, 0, 0), Vector3D(0, 1, 0), -1);
    // A move without an axis in a fragment that has directions gets the default axis, not the (0,
    // 1, 0) of the move before it. Moves and directions thus stay the same in number.
    f.addMove(Vector3D(3, 0, 0), 5);
    ASSERT_EQ(3u, f.directions.size());
    EXPECT_EQ(DEFAULT_TOOL_AXIS_F, f.directions[2]);
    EXPECT_TRUE(toolpath.addFragment(f));
    EXPECT_EQ(NCToolpath::HAS_DIRECTIONS, toolpath.flags);
}

// Directions are matched to moves by index, so the first five-axis move must also fill the places
// of the moves before it.
TEST(NCToolpathTest, FiveAxisMoveGivesEarlierMovesTheDefaultAxis) {
    Fragment f;
    f.addMove(Vector3D(0, 0, 0), 1);
    f.addMove(Vector3D(1, 0, 0), 1);
    f.addMove5D(Vector3D(2, 0, 0), Vector3D(1, 0, 0), 1);
    ASSERT_EQ(3u, f.directions.size());
    EXPECT_EQ(DEFAULT_TOOL_AXIS_F, f.directions[0]);
    EXPECT_EQ(DEFAULT_TOOL_AXIS_F, f.directions[1]);
    EXPECT_EQ(Vector3F(1, 0, 0), f.directions[2]);
    f.addRapid5D(Vector3D(3, 0, 0), Vector3D(0, 1, 0), 0);
    // A rapid has no feed of its own and stores -1.
    EXPECT_EQ(-1.0f, f.moves[3].feed);
    EXPECT_EQ(Vector3D(0, 1, 0), f.lastAxis());
    // An index past the end answers with the last axis instead of reading outside the list.
    EXPECT_EQ(Vector3D(0, 1, 0), f.directionAt(99));
    // A fragment whose directions fell short is filled when it is stored.
    NCToolpath toolpath;
    f.addMove5D(Vector3D(4, 0, 0), Vector3D(1, 0, 0), 1, 0);
    // Five moves now have three directions. Storing fills the two missing places with the default
    // axis, so the removed (1, 0, 0) does not come back.
    f.directions.pop_back();
    f.directions.pop_back();
    ASSERT_TRUE(toolpath.addFragment(f));
    EXPECT_EQ(5u, toolpath.fragments.front().directions.size());
    EXPECT_EQ(DEFAULT_TOOL_AXIS_F, toolpath.fragments.front().directions[4]);
}

// One arc and the chords expected from it. Points counts the moves added after the start point,
// and 0 leaves the count unchecked; endFlags are those of the last move, while inner moves carry
// INTERMEDIATE as well.
struct ArcCase {
    const char* name;
    double radius;
    double endRadius;
    double sweep;
    double rise;
    double tolerance;
    size_t points;
    int endFlags;
};

// The quarter at radius 10 and tolerance 0.01 has a half step of acos(0.999) = 0.0447, so
// floor(1.5708 / 0.0894) + 1 = 18 chords. With a tolerance above the radius, an arc over half a
// turn still gets three chords, and a shorter one gets a single chord.
TEST(NCToolpathTest, ArcsAsChords) {
    const ArcCase cases[] = {
        {"quarter", 10, 10, M_PI / 2, 0, 0.01, 18, Move::ARC},
        {"over half a turn, coarse", 10, 10, 1.5 * M_PI, 0, 20, 3, Move::ARC},
        {"coarse below half a turn", 10, 10, M_PI / 2, 0, 20, 1, Move::ARC},
        {"spiral", 10, 11, M_PI / 2, 0, 0.01, 0, Move::ARC | Move::SPIRAL},
        {"helix", 10, 10, M_PI / 2, 2, 0.01, 18, Move::ARC | Move::HELICAL},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3D start(c.radius, 0, 0);
        // An end radius other than the start radius makes the arc a spiral, and a rise along the
        // normal makes it a helix.
        Vector3D end(c.endRadius * std::cos(c.sweep), c.endRadius * std::sin(c.sweep), c.rise);
        Arc3D arc(Vector3D(), start, end, Vector3D(0, 0, 1), Arc3D::ARC_CCW);
        Fragment f;
        f.addMove(start, 100);
        f.addArc(arc, 100, c.tolerance, 0);
        if (c.points != 0) {
            ASSERT_EQ(c.points + 1, f.moves.size());
        }
        // Index 0 is the start point, which addMove stored, and the last index is the arc's end;
        // neither carries INTERMEDIATE.
        for (size_t i = 1; i + 1 < f.moves.size(); ++i)
            EXPECT_EQ(c.endFlags | Move::INTERMEDIATE, f.moves[i].flags) << i;
        EXPECT_EQ(c.endFlags, f.moves.back().flags);
        // The sine and cosine of the sweep are rounded, cos(pi / 2) is not exactly 0, so the end
        // is compared within a margin.
        EXPECT_NEAR(end.x, f.moves.back().x, 1e-5);
        EXPECT_NEAR(end.y, f.moves.back().y, 1e-5);
        EXPECT_EQ(f.moves.size() > 2 ? Fragment::HAS_INTERMEDIATE : 0u, f.flags);
    }
    // The coarse long arc puts its two inner points at a third and two thirds.
    Arc3D arc(Vector3D(), Vector3D(10, 0, 0), Vector3D(0, -10, 0), Vector3D(0, 0, 1), Arc3D::ARC_CCW);
    Fragment f;
    f.addMove(Vector3D(10, 0, 0), 1);
    f.addArc(arc, 1, 20, 0);
    // The sweep is 270 degrees, so three chords turn 90 degrees each and the inner points are (0,
    // 10) and (-10, 0).
    EXPECT_NEAR(10, f.moves[1].y, 1e-5);
    EXPECT_NEAR(-10, f.moves[2].x, 1e-5);
}

// The preview's moves have no feed; a first five-axis move gives the moves
// before it the default axis, and the box and length follow every point.
TEST(NCToolpathTest, PreviewMovesStoreNoFeed) {
    Fragment f;
    f.addMove(Vector3D(0, 0, 0));
    f.addMove(Vector3D(3, 4, 0));
    f.addMove(Vector3D(3, 4, -2));
    EXPECT_TRUE(f.directions.empty());
    // Three moves already exist, so their directions are filled in here; until this call the list
    // is empty.
    f.addMove5D(Vector3D(3, 4, -1), Vector3D(0, 1, 0));
    f.addMove(Vector3D(-1, 4, -1));
    ASSERT_EQ(5u, f.moves.size());
    const std::vector<Vector3F> axes = {DEFAULT_TOOL_AXIS_F, DEFAULT_TOOL_AXIS_F, DEFAULT_TOOL_AXIS_F,
                                        Vector3F(0, 1, 0), DEFAULT_TOOL_AXIS_F};
    EXPECT_EQ(axes, f.directions);
    for (const Move& move : f.moves) {
        EXPECT_EQ(-1.0f, move.feed);
        EXPECT_EQ(0, move.flags);
    }
    EXPECT_DOUBLE_EQ(5 + 2 + 1 + 4, f.length);
    EXPECT_EQ(Vector3D(-1, 0, -2), f.minimum);
    EXPECT_EQ(Vector3D(3, 4, 0), f.maximum);
}

struct PreviewArcCase {
    const char* name;
    double radius;
    double sweep;
    double tolerance;
    size_t pieces;
};

// Here the arc is given by its sweep instead of its end point. The piece count follows the same
// half step as above, with one piece for a radius no larger than the tolerance and three for a
// full circle however coarse.
TEST(NCToolpathTest, PreviewArcPieces) {
    const PreviewArcCase cases[] = {
        // acos(0.999) = 0.0447: floor(pi / 0.0894) + 1.
        {"half circle", 10, M_PI, 0.01, 36},
        {"radius within the tolerance", 0.01, M_PI / 2, 0.01, 1},
        {"coarse full circle", 10, 2 * M_PI, 15, 3},
    };
    for (const PreviewArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3D start(c.radius, 0, 0);
        // The start is passed as the end point too, so the sweep alone decides where the arc
        // stops: the half circle ends at x = -10.
        const Arc3D arc(Vector3D(), start, start, c.sweep, Vector3D(0, 0, 1));
        Fragment f;
        f.addMove(start);
        f.addArc(arc, c.tolerance, 0);
        ASSERT_EQ(c.pieces + 1, f.moves.size());
        for (size_t i = 1; i < f.moves.size(); ++i) {
            const bool last = i + 1 == f.moves.size();
            EXPECT_EQ(last ? Move::ARC : Move::ARC | Move::INTERMEDIATE, f.moves[i].flags) << i;
            EXPECT_EQ(-1.0f, f.moves[i].feed) << i;
        }
        EXPECT_NEAR(c.radius * std::cos(c.sweep), f.moves.back().x, 1e-5);
        EXPECT_EQ(c.pieces > 1 ? Fragment::HAS_INTERMEDIATE : 0u, f.flags);
    }
}

// The same two fragments give different minimums. With the rapid first, its -1 is replaced by the
// later 100; with the cut first, the later -1 becomes the minimum.
TEST(NCToolpathTest, FeedRangeDependsOnFragmentOrder) {
    NCToolpath rapidFirst;
    addPoints(rapidFirst, {{0, 0, 0}, {1, 0, 0}}, 0, -1);
    addPoints(rapidFirst, {{1, 0, 0}, {2, 0, 0}}, 2, 100);
    rapidFirst.updateStatistics(NCToolpath::FEED_RANGE);
    EXPECT_EQ(100.0f, rapidFirst.minimumFeed);
    EXPECT_EQ(100.0f, rapidFirst.maximumFeed);
    // Ranges not asked for get their start values.
    EXPECT_EQ(0.0f, rapidFirst.minimumSegment);
    EXPECT_EQ(0.0f, rapidFirst.maximumSegment);
    EXPECT_EQ(1.0f, rapidFirst.minimumAxisDot);
    EXPECT_EQ(1.0f, rapidFirst.maximumAxisDot);

    NCToolpath cutFirst;
    addPoints(cutFirst, {{1, 0, 0}, {2, 0, 0}}, 2, 100);
    addPoints(cutFirst, {{0, 0, 0}, {1, 0, 0}}, 0, -1);
    cutFirst.updateFeedRange();
    EXPECT_EQ(-1.0f, cutFirst.minimumFeed);
    EXPECT_EQ(100.0f, cutFirst.maximumFeed);
}

// Segment ranges hold squared lengths and leave rapids out. The cutting segments are 1, 3, 2, 1
// and 1 long, so the range is 1 to 9; the rapid of length 10 would have made it 100.
TEST(NCToolpathTest, SegmentAndAxisRanges) {
    NCToolpath toolpath;
    addPoints(toolpath, {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, MovementType::CUTTING);
    addPoints(toolpath, {{0, 0, 0}, {10, 0, 0}}, MovementType::RAPID);
    addPoints(toolpath, {{0, 0, 0}, {0, 2, 0}}, MovementType::UNNAMED_CUTTING);
    Fragment f;
    f.addMove5D(Vector3D(0, 0, 0), Vector3D(0, 0, 1), 1);
    f.addMove5D(Vector3D(1, 0, 0), Vector3D(0, 0.6, 0.8), 1);
    f.addMove5D(Vector3D(2, 0, 0), Vector3D(0, 0, 1), 1);
    toolpath.sections.emplace_back();
    ASSERT_TRUE(toolpath.addFragment(f));
    toolpath.updateStatistics(NCToolpath::SEGMENT_RANGE | NCToolpath::AXIS_RANGE);
    EXPECT_EQ(1.0f, toolpath.minimumSegment);
    EXPECT_EQ(9.0f, toolpath.maximumSegment);
    // Both pairs of neighbouring axes give (0, 0, 1) · (0, 0.6, 0.8) = 0.8, so minimum and maximum
    // agree.
    EXPECT_NEAR(0.8f, toolpath.minimumAxisDot, 1e-6f);
    EXPECT_NEAR(0.8f, toolpath.maximumAxisDot, 1e-6f);
    // The moves do have feeds, but FEED_RANGE was not asked for.
    EXPECT_EQ(0.0f, toolpath.maximumFeed);
}

TEST(NCToolpathTest, BoxesTotalsAndFrames) {
    NCToolpath toolpath;
    addPoints(toolpath, {{1, 2, 3}, {4, -5, 6}});
    EXPECT_EQ(Vector3D(1, -5, 3), toolpath.minimum);
    EXPECT_EQ(Vector3D(4, 2, 6), toolpath.maximum);
    addPoints(toolpath, {{0, 0, 10}, {2, 1, 1}}, 0);
    EXPECT_EQ(Vector3D(0, -5, 1), toolpath.minimum);
    EXPECT_EQ(Vector3D(4, 2, 10), toolpath.maximum);

    // Sections: the first at the origin, the second moved by (10, 0, 0).
    NCToolpath framed;
    framed.sections.emplace_back().placement.setIdentity();
    addPoints(framed, {{0, 0, 0}, {1, 1, 1}});
    framed.sections.emplace_back().placement = Matrix4x4::translation(Vector3D(10, 0, 0));
    addPoints(framed, {{0, 0, -1}, {1, 0, 0}}, 0);
    // A fragment belongs to the section that was last when it was added.
    EXPECT_EQ(1u, framed.fragments.back().section);
    BoundingBox3D all = framed.boundingBoxIn(Matrix4x4::identity(), false);
    EXPECT_EQ(Vector3D(0, 0, -1), all.minimum);
    EXPECT_EQ(Vector3D(11, 1, 1), all.maximum);
    // The matrix is the frame to measure in, so points go through its inverse: a frame raised by 1
    // lowers z from 0..1 to -1..0. The true leaves out the rapid fragment of the second section.
    BoundingBox3D cutting = framed.boundingBoxIn(Matrix4x4::translation(Vector3D(0, 0, 1)), true);
    EXPECT_EQ(Vector3D(0, 0, -1), cutting.minimum);
    EXPECT_EQ(Vector3D(1, 1, 0), cutting.maximum);
    BoundingBox3D second = framed.sectionBoundingBoxIn(Matrix4x4::identity(), 1, false);
    EXPECT_EQ(Vector3D(10, 0, -1), second.minimum);
    // Section 1 holds just a rapid, so nothing is left to measure and both corners are zero.
    BoundingBox3D none = framed.sectionBoundingBoxIn(Matrix4x4::identity(), 1, true);
    EXPECT_EQ(Vector3D(), none.minimum);
    EXPECT_EQ(Vector3D(), none.maximum);

    EXPECT_EQ(Vector3D(11, 2, 3), framed.sectionPointToMachine(1, Vector3D(1, 2, 3)));
    EXPECT_EQ(Vector3D(1, 2, 3), framed.machinePointToSection(1, Vector3D(11, 2, 3)));
    // A direction is turned by the placement but not shifted, so the translation by 10 has no
    // effect.
    EXPECT_EQ(Vector3D(1, 2, 3), framed.sectionDirectionToMachine(1, Vector3D(1, 2, 3)));
    // There is no section 7. A point then becomes the zero vector and a direction the default tool
    // axis.
    EXPECT_EQ(Vector3D(), framed.sectionPointToMachine(7, Vector3D(1, 2, 3)));
    EXPECT_EQ(DEFAULT_TOOL_AXIS, framed.machineDirectionToSection(7, Vector3D(1, 2, 3)));
}

TEST(NCToolpathTest, CopyDropsPointersIntoTheSourceMoveKeepsThem) {
    NCToolpath source;
    source.sections.emplace_back();
    addPoints(source, {{0, 0, 0}, {3, 4, 0}});
    addPoints(source, {{3, 4, 0}, {3, 4, 5}}, 0);
    source.buildDistanceIndex();
    source.sortFragments(Vector3D());
    // Each fragment is 5 long, so distance 6 falls in the second one and current points at it.
    source.moveTo(6);
    const Fragment* second = &source.fragments.back();
    ASSERT_EQ(second, source.current.fragment);

    NCToolpath copy;
    // The index, the references and the current position refer to the source's fragments, so the
    // copy starts without them and has to build its own.
    copy = source;
    EXPECT_EQ(4u, copy.moveCount);
    EXPECT_EQ(2u, copy.fragments.size());
    EXPECT_TRUE(copy.index.empty());
    EXPECT_TRUE(copy.references.empty());
    EXPECT_FALSE(copy.referencesSorted);
    EXPECT_TRUE(copy.current.isEmpty());
    EXPECT_EQ(source.fragments.back().moves[1].z, copy.fragments.back().moves[1].z);

    NCToolpath moved;
    moved = std::move(source);
    // Moving hands over the fragments without relocating them, so pointers taken before stay
    // valid. The source ends up empty.
    EXPECT_EQ(second, moved.current.fragment);
    EXPECT_EQ(3u, moved.index.size());
    EXPECT_TRUE(moved.referencesSorted);
    EXPECT_EQ(second, &moved.fragments.back());
    EXPECT_TRUE(source.fragments.empty());
    EXPECT_TRUE(source.sections.empty());
}

TEST(NCToolpathTest, FlagsWordHelpers) {
    EXPECT_EQ(0x20000u, movementTypeFlags(MovementType::CUTTING));
    EXPECT_EQ(0u, compensationFlags(0));
    EXPECT_EQ(128u, compensationFlags(1));
    EXPECT_EQ(256u, compensationFlags(2));
    // The count says how many characters of the first text are compared, and the second text must
    // have just that length: "abcd" is not equal to "abc".
    EXPECT_TRUE(equalText("abcdef", 3, "abc"));
    EXPECT_FALSE(equalText("abcdef", 4, "abc"));
    EXPECT_FALSE(equalText("abd", 3, "abc"));
}

}  // namespace
