/*
 * Checks how positions on a toolpath are found, stepped and picked, and how the path is replayed
 * into a stream. The shared cursor fixture stores five moves in two fragments that meet at
 * (2,0,0), so many expectations turn on how that doubled point is treated. Distance and travel
 * lookups rest on indexes built after the last fragment is added; some checks clear the distance
 * index and expect the same answer. The replay tests compare the recorded call names in order, and
 * a listener counts progress and can stop the run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/InputStream.h"
#include "geometry/Arc3D.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCToolpath.h"
#include "nc/tests/RecordingStreams.h"

namespace {

using Fragment = NCToolpath::Fragment;
using Position = NCToolpath::Position;

// Motions 0 (0,0,0) and 1 (2,0,0) in a rapid fragment, then a cutting
// fragment continued from it: 2 (2,0,0) repeated, 3 (2,0,-2), 4 (4,0,-2).
NCToolpath continuedToolpath() {
    NCToolpath t;
    t.sections.emplace_back().placement.setIdentity();
    // f is the open fragment. The change from RAPID to CUTTING makes appendMove file the rapid
    // moves in t and start f again from their last point, so four appended moves become five
    // stored ones.
    Fragment f;
    t.appendMove(Vector3D(0, 0, 0), -1, f, MovementType::RAPID);
    t.appendMove(Vector3D(2, 0, 0), -1, f, MovementType::RAPID);
    t.appendMove(Vector3D(2, 0, -2), 100, f, MovementType::CUTTING);
    t.appendMove(Vector3D(4, 0, -2), 100, f, MovementType::CUTTING);
    // The cutting moves are still held in f here; without this call the path would end at motion
    // 1.
    t.addFragment(f);
    t.buildDistanceIndex();
    return t;
}

// motion counts through the whole toolpath, inFragment from the start of its fragment: motion 3 of
// the fixture is number 1 in the second fragment.
void expectPosition(const Position& p, double distance, uint32_t motion, uint32_t inFragment,
                    const Vector3D& point) {
    EXPECT_FALSE(p.isEmpty());
    EXPECT_DOUBLE_EQ(distance, p.distance);
    EXPECT_EQ(motion, p.motion);
    EXPECT_EQ(inFragment, p.motionInFragment);
    EXPECT_NEAR(point.x, p.point.x, 1e-6);
    EXPECT_NEAR(point.y, p.point.y, 1e-6);
    EXPECT_NEAR(point.z, p.point.z, 1e-6);
    EXPECT_EQ(-1, p.reserved);
}

TEST(NCToolpathCursorTest, LocateByDistance) {
    NCToolpath t = continuedToolpath();
    ASSERT_EQ(5u, t.moveCount);
    ASSERT_DOUBLE_EQ(6, t.length);
    // d is the distance asked for, the rest is the expected position. Between two moves, motion
    // names the one being run towards: distance 3 lies halfway between motion 2, reached at 2, and
    // motion 3, reached at 4, hence z -1.
    struct Case {
        double d;
        double distance;
        uint32_t motion;
        uint32_t inFragment;
        Vector3D point;
    } cases[] = {
        {-5, 0, 0, 0, {0, 0, 0}},  // before the start: the first move
        {0, 0, 0, 0, {0, 0, 0}},   //
        {1, 1, 1, 1, {1, 0, 0}},   // halfway along a segment of length 2
        {2, 2, 2, 0, {2, 0, 0}},   // exactly where the second fragment starts
        {3, 3, 3, 1, {2, 0, -1}},  // the repeated point's zero segment is skipped
        {6, 6, 4, 2, {4, 0, -2}},  // the end
        {7, 6, 4, 2, {4, 0, -2}},  // beyond the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        Position p = t.locate(c.d);
        expectPosition(p, c.distance, c.motion, c.inFragment, c.point);
        // The shared point at distance 2 is credited to the second fragment, so the first one owns
        // motions 0 and 1 only.
        EXPECT_EQ(c.motion < 2 ? &t.fragments.front() : &t.fragments.back(), p.fragment);
        EXPECT_EQ(DEFAULT_TOOL_AXIS, p.axis);
    }
    EXPECT_TRUE(NCToolpath().locate(1).isEmpty());
    // Distance -1 tells an empty position from a real one at the start, which has distance 0.
    EXPECT_EQ(-1, NCToolpath().locate(1).distance);
    // Without an index the walk finds the same point inside a fragment.
    NCToolpath unindexed = continuedToolpath();
    unindexed.index.clear();
    expectPosition(unindexed.locate(3), 3, 3, 1, {2, 0, -1});
    t.moveTo(1);
    EXPECT_EQ(1u, t.current.motion);
    expectPosition(t.endPosition(), 6, 4, 2, {4, 0, -2});
}

TEST(NCToolpathCursorTest, PositionAtMotion) {
    NCToolpath t = continuedToolpath();
    expectPosition(t.positionAtMotion(0), 0, 0, 0, {0, 0, 0});
    expectPosition(t.positionAtMotion(3), 4, 3, 1, {2, 0, -2});
    // A number past the end is held at the last motion, 4.
    expectPosition(t.positionAtMotion(99), 6, 4, 2, {4, 0, -2});
    t.index.clear();
    expectPosition(t.positionAtMotion(2), 2, 2, 0, {2, 0, 0});
    EXPECT_TRUE(NCToolpath().positionAtMotion(0).isEmpty());
}

TEST(NCToolpathCursorTest, FiveAxisBlendIsNotNormalised) {
    NCToolpath t;
    Fragment f;
    f.addMove5D(Vector3D(0, 0, 0), Vector3D(0, 0, 1), 1);
    f.addMove5D(Vector3D(2, 0, 0), Vector3D(1, 0, 0), 1);
    t.addFragment(f);
    t.buildDistanceIndex();
    // Halfway between (0,0,1) and (1,0,0) the linear blend is (0.5, 0, 0.5), about 0.707 long, so
    // a caller that needs a unit axis has to normalise it.
    Position p = t.locate(1);
    EXPECT_NEAR(0.5, p.axis.x, 1e-7);
    EXPECT_NEAR(0.5, p.axis.z, 1e-7);
}

TEST(NCToolpathCursorTest, StepsFromMotionToMotion) {
    NCToolpath t = continuedToolpath();
    // From the last move of a fragment into the continuation: over the repeated point.
    Position p = t.positionAtMotion(1);
    ASSERT_TRUE(t.nextMotion(p));
    EXPECT_EQ(3u, p.motion);
    ASSERT_TRUE(t.nextMotion(p));
    EXPECT_EQ(4u, p.motion);
    // A step that fails leaves the position as it was, so a loop can end on the result and still
    // use p.
    EXPECT_FALSE(t.nextMotion(p));
    EXPECT_EQ(4u, p.motion);
    // Back: onto the repeated point, then over the shared point to the
    // predecessor's motion end before it.
    p = t.positionAtMotion(3);
    ASSERT_TRUE(t.previousMotion(p));
    EXPECT_EQ(2u, p.motion);
    ASSERT_TRUE(t.previousMotion(p));
    // Motion 1 lies on the same point as motion 2; stopping there would be a step of no length.
    EXPECT_EQ(0u, p.motion);
    EXPECT_FALSE(t.previousMotion(p));
    EXPECT_EQ(0u, p.motion);
    Position none;
    EXPECT_FALSE(t.nextMotion(none));

    EXPECT_EQ(&t.fragments.back(), t.nextFragment(&t.fragments.front()));
    EXPECT_EQ(nullptr, t.nextFragment(&t.fragments.back()));
    EXPECT_EQ(&t.fragments.front(), t.previousFragment(&t.fragments.back()));
    EXPECT_EQ(nullptr, t.previousFragment(&t.fragments.front()));
    // Null stands for a place outside the list: going back from it gives the last fragment, going
    // on from it the first.
    EXPECT_EQ(&t.fragments.back(), t.previousFragment(nullptr));
    EXPECT_EQ(&t.fragments.front(), t.nextFragment(nullptr));
}

TEST(NCToolpathCursorTest, AnArcIsOneMotion) {
    NCToolpath t;
    Fragment f;
    f.addMove(Vector3D(10, 0, 0), 100);
    f.addArc(Arc3D(Vector3D(), Vector3D(10, 0, 0), Vector3D(0, 10, 0), Vector3D(0, 0, 1), Arc3D::ARC_CCW),
             100, 0.01, 0);
    // One start move and 18 moves along the quarter circle.
    ASSERT_EQ(19u, f.moves.size());
    t.addFragment(f);
    t.buildDistanceIndex();
    Position p = t.startPosition();
    ASSERT_TRUE(t.nextMotion(p));
    EXPECT_EQ(18u, p.motion);
    ASSERT_TRUE(t.previousMotion(p));
    EXPECT_EQ(0u, p.motion);
    const Fragment& stored = t.fragments.front();
    // Move 9 lies inside the arc, and its motion reaches from the start move 0 to the last arc
    // move 18. Stepping and the bounding box below therefore take the arc as a whole.
    EXPECT_EQ(0u, stored.previousMotionEnd(9));
    EXPECT_EQ(18u, stored.motionEnd(9));
    BoundingBox3D box = t.motionBoundingBox(Matrix4x4::identity(), stored, 9);
    EXPECT_NEAR(0, box.minimum.x, 1e-5);
    EXPECT_NEAR(10, box.maximum.y, 1e-5);
}

TEST(NCToolpathCursorTest, Pick) {
    NCToolpath t = continuedToolpath();
    NCToolpath::Viewport viewport{0, 0, 100, 100};
    // The view maps x and y in [-4, 4] onto the normalised screen.
    Matrix4x4 view = Matrix4x4::scaling(0.25);
    // Motion 1 and the repeated point 2 lie on screen at (75, 50).
    Position p = t.pick(viewport, view, 75, 50, 5, 1, false);
    // x 2 scales to 0.5, and (0.5 + 1) / 2 * 100 gives 75; y 0 gives 50.
    EXPECT_EQ(1u, p.motion);
    EXPECT_DOUBLE_EQ(2, p.distance);
    // With every move searched the tie keeps the earlier move.
    EXPECT_EQ(1u, t.pick(viewport, view, 75, 50, 5, 1, true).motion);
    // Mode 0 finds nothing, even with a move right under the pointer.
    EXPECT_TRUE(t.pick(viewport, view, 75, 50, 5, 0, true).isEmpty());
    EXPECT_TRUE(t.pick(viewport, view, 10, 10, 5, 1, true).isEmpty());
    // Mode 3 searches up to the cursor, mode 4 from it.
    t.current = t.positionAtMotion(1);
    // Mode 3 leaves out the cursor's own motion: before motion 1 there is only motion 0, on screen
    // at (50, 50) and 25 away from the pointer. Mode 4 includes the cursor's motion.
    EXPECT_TRUE(t.pick(viewport, view, 75, 50, 5, 3, true).isEmpty());
    EXPECT_EQ(1u, t.pick(viewport, view, 75, 50, 5, 4, true).motion);
    t.current = t.positionAtMotion(4);
    EXPECT_EQ(4u, t.pick(viewport, view, 100, 50, 5, 4, true).motion);
    EXPECT_EQ(1u, t.pick(viewport, view, 75, 50, 5, 3, false).motion);
    // Mode 2 keeps to the cursor's group.
    t.sections[0].group = 3;
    EXPECT_EQ(4u, t.pick(viewport, view, 100, 50, 5, 2, true).motion);
    // The flag is already set when the search starts, so the result is empty although motion 1 is
    // under the pointer.
    std::atomic<bool> abort(true);
    EXPECT_TRUE(t.pick(viewport, view, 75, 50, 5, 1, true, &abort).isEmpty());
}

TEST(NCToolpathCursorTest, Travel) {
    NCToolpath t = continuedToolpath();
    t.buildTravelIndex();
    // Each entry is the path length covered up to that move; the repeated point adds nothing,
    // hence 2 twice.
    EXPECT_EQ(std::vector<double>({0, 2, 2, 4, 6}), t.travel);
    EXPECT_EQ(0u, t.locateByTravel(-1).motion);
    EXPECT_EQ(4u, t.locateByTravel(6).motion);
    Position p = t.locateByTravel(5);
    // Unlike locate, this names the move already passed: 5 lies halfway between motion 3 at 4 and
    // motion 4 at 6, so x is 3.
    EXPECT_EQ(3u, p.motion);
    EXPECT_NEAR(3, p.point.x, 1e-9);
    EXPECT_TRUE(NCToolpath().locateByTravel(1).isEmpty());
}

class RecordingListener : public ProgressListener {
public:
    std::vector<std::string> calls;
    // Number of the call that answers false, counted from 1. With 0 no call is refused, because a
    // call is recorded before the comparison.
    size_t refuse = 0;
    bool progress(uint64_t done, uint64_t total, const std::u16string&) override {
        calls.push_back(std::to_string(done) + "/" + std::to_string(total));
        return calls.size() != refuse;
    }
};

// Keeps the text before the first space; a line without one stays whole, since find then returns
// npos.
std::vector<std::string> names(const RecordingNCStream& stream) {
    std::vector<std::string> result;
    for (const std::string& line : stream.calls)
        result.push_back(line.substr(0, line.find(' ')));
    return result;
}

TEST(NCToolpathReplayTest, Sequences) {
    {
        NCToolpath empty;
        RecordingNCStream stream;
        RecordingListener listener;
        EXPECT_TRUE(empty.exportTo(&stream, &listener));
        EXPECT_EQ(std::vector<std::string>({"beginDocument", "endDocument"}), names(stream));
        EXPECT_EQ(std::vector<std::string>({"0/0", "0/0"}), listener.calls);
        EXPECT_FALSE(empty.exportTo(nullptr, nullptr));
    }
    NCToolpath t;
    t.sections.resize(1);
    Fragment f;
    f.addMove(Vector3D(0, 0, 0), -1);
    f.addMove(Vector3D(1, 0, 0), 0);
    // The copy leaves f filled, so the same two moves can be added again. addFragment then takes
    // them out, and f is empty when the 5D moves follow.
    t.addFragmentCopy(f);
    t.addFragment(f);
    t.sections.resize(2);
    f.addMove5D(Vector3D(2, 0, 0), Vector3D(0, 1, 0), -1);
    f.addMove5D(Vector3D(3, 0, 0), Vector3D(0, 0, 1), 50);
    t.addFragment(f);
    RecordingNCStream stream;
    RecordingListener listener;
    EXPECT_TRUE(t.exportTo(&stream, &listener));
    EXPECT_EQ(std::vector<std::string>({"beginDocument", "setContext", "setTool", "beginSection", "rapid",
                                        "linear", "rapid", "linear", "endSection", "setContext", "setTool",
                                        "beginSection", "rapid5D", "linear5D", "endSection", "endDocument"}),
              names(stream));
    EXPECT_EQ("rapid5D (2,0,0) (0,1,0) 0x0", stream.calls[12]);
    // Feed 0 is still a cutting move; the feed of -1 is what makes a rapid.
    EXPECT_EQ("linear (1,0,0) 0 0x0", stream.calls[5]);
    // Progress counts finished fragments, with one report before the first and one more at the
    // end.
    EXPECT_EQ(std::vector<std::string>({"0/3", "1/3", "2/3", "3/3", "3/3"}), listener.calls);

    // A refusal ends the replay at once.
    RecordingNCStream refusing;
    refusing.refuseCall(5);
    EXPECT_FALSE(t.exportTo(&refusing, nullptr));
    // The refused call, the first rapid, is recorded as well; neither endSection nor endDocument
    // follows it.
    EXPECT_EQ(5u, refusing.calls.size());
    RecordingNCStream stopped;
    RecordingListener stopping;
    stopping.refuse = 1;
    EXPECT_FALSE(t.exportTo(&stopped, &stopping));
    // The listener is first asked after beginDocument and before any section, so refusing 0/3
    // leaves that single call.
    EXPECT_EQ(std::vector<std::string>({"beginDocument"}), names(stopped));

    // A fragment naming no section is refused instead of read past the list.
    t.sections.pop_back();
    RecordingNCStream missing;
    EXPECT_FALSE(t.exportTo(&missing, nullptr));
    // The third fragment's section number is checked before the first section is closed, so not
    // even endSection comes after the last linear.
    EXPECT_EQ("linear", names(missing).back());
}

TEST(NCToolpathReplayTest, TheBaseExportsNothing) {
    // Plain overrides nothing, so the call reaches the base exportTo, which answers false without
    // touching the stream.
    struct Plain final : NCStreamExporter {
    } plain;
    RecordingNCStream stream;
    EXPECT_FALSE(plain.exportTo(&stream, nullptr));
    EXPECT_TRUE(stream.calls.empty());
}

}  // namespace
