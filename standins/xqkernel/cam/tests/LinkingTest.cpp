#include "standins/xqkernel/cam/Linking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/HolderCheck.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"

namespace xqk::cam {
namespace {

constexpr double kTolerance = 0.01;
constexpr double kRadius = 3;

// A floor z = 0 from -40 to 40 with a block 10 wide and 20 high in its middle.
std::vector<Triangle> floorWithBlock() {
    std::vector<Triangle> t;
    auto v = [](double x, double y, double z) { return Vector3D(x, y, z); };
    test::addQuad(t, v(-40, -40, 0), v(40, -40, 0), v(40, 40, 0), v(-40, 40, 0));
    test::addQuad(t, v(-5, -5, 20), v(5, -5, 20), v(5, 5, 20), v(-5, 5, 20));
    test::addQuad(t, v(-5, -5, 0), v(5, -5, 0), v(5, -5, 20), v(-5, -5, 20));
    test::addQuad(t, v(5, -5, 0), v(5, 5, 0), v(5, 5, 20), v(5, -5, 20));
    test::addQuad(t, v(5, 5, 0), v(-5, 5, 0), v(-5, 5, 20), v(5, 5, 20));
    test::addQuad(t, v(-5, 5, 0), v(-5, -5, 0), v(-5, -5, 20), v(-5, 5, 20));
    return t;
}

Cut lineCut(Vector3D a, Vector3D b, int group = 0, bool reversible = false) {
    return Cut{{Pass{kCutting, {{kLine, a, {}}, {kLine, b, {}}}}}, group, reversible};
}

class LinkingOverBlock : public ::testing::Test {
protected:
    LinkingOverBlock() : mesh_(floorWithBlock()), cutter_(mesh_, {kRadius, 0}) {}

    static LinkParameters parameters() {
        LinkParameters p;
        p.tolerance = kTolerance;
        p.heights.clearance = -HUGE_VAL;
        p.heights.retract = -HUGE_VAL;
        p.heights.safeDistance = 2;
        p.maxStaydown = 100;
        return p;
    }

    // Largest depth by which a pass of the kind lies under the tool's surface.
    double worstGouge(const Toolpath& path, int kind) const {
        double worst = -HUGE_VAL;
        test::walk(path, 0.25, [&](const Vector3D& p, int k) {
            if (k == kind) {
                worst = std::max(worst, cutter_.getTipZ(p.x, p.y) - p.z);
            }
        });
        return worst;
    }

    // The least height over the tool's surface of the moves of a kind that travel sideways.
    double leastTravelClearance(const Toolpath& path, int kind) const {
        double least = HUGE_VAL;
        Vector3D at = path.front().moves.front().end;
        for (const Pass& pass : path) {
            for (const Move& m : pass.moves) {
                double length = std::hypot(m.end.x - at.x, m.end.y - at.y);
                if (pass.kind == kind && length > 1e-9) {
                    for (int k = 0; k <= 400; ++k) {
                        Vector3D p = at + (m.end - at) * (k / 400.0);
                        least = std::min(least, p.z - cutter_.getTipZ(p.x, p.y));
                    }
                }
                at = m.end;
            }
        }
        return least;
    }

    static int count(const Toolpath& path, int kind) {
        int n = 0;
        for (const Pass& p : path) {
            n += p.kind == kind;
        }
        return n;
    }

    MeshIndex mesh_;
    DropCutter cutter_;
};

TEST(OrderCuts, NearestStartWithinGroupsAndReversal) {
    std::vector<Cut> cuts{lineCut({0, 0, 0}, {1, 0, 0}), lineCut({20, 0, 0}, {21, 0, 0}),
                          lineCut({2, 0, 0}, {3, 0, 0}), lineCut({-1, 0, -5}, {0, 0, -5}, 1),
                          lineCut({9, 0, 0}, {4, 0, 0}, 0, true)};
    orderCuts(cuts);
    ASSERT_EQ(cuts.size(), 5u);
    std::vector<double> starts;
    for (const Cut& c : cuts) {
        starts.push_back(c.passes[0].moves[0].end.x);
    }
    // The reversible cut is taken from its near end; the deeper group comes last.
    EXPECT_EQ(starts, (std::vector<double>{0, 2, 4, 20, -1}));
}

TEST(OrderCuts, ALiftedToolComesDownAtTheHeadOfARun) {
    // Three pieces of one corner, 0.5 mm apart, listed last first, the middle
    // one traced the other way. From the first cut the nearest start is the
    // last piece's: nearest first comes down there and lifts twice more.
    auto order = [](double joinDistance) {
        std::vector<Cut> cuts{lineCut({40, 0, 0}, {35, 0, 0}), lineCut({25.5, 0, 0}, {30, 0, 0}),
                              lineCut({25, 0, 0}, {21.5, 0, 0}, 0, true), lineCut({20, 0, 0}, {21, 0, 0})};
        orderCuts(cuts, joinDistance);
        std::vector<std::pair<double, double>> ends;
        for (const Cut& c : cuts) {
            ends.emplace_back(c.passes[0].moves.front().end.x, c.passes[0].moves.back().end.x);
        }
        return ends;
    };
    using Ends = std::vector<std::pair<double, double>>;
    EXPECT_EQ(order(0), (Ends{{40, 35}, {25.5, 30}, {25, 21.5}, {20, 21}}));
    // Within a join distance the tool walks back from the nearest piece to
    // the run's head and machines the pieces in turn, the middle one reversed.
    EXPECT_EQ(order(1), (Ends{{40, 35}, {20, 21}, {21.5, 25}, {25.5, 30}}));
}

TEST_F(LinkingOverBlock, RapidsClearThePartWhateverTheHeightsSay) {
    std::vector<Cut> cuts{lineCut({-20, 0, 0}, {-10, 0, 0}), lineCut({10, 0, 0}, {20, 0, 0}),
                          lineCut({20, 10, 0}, {-20, 10, 0})};
    for (RetractPolicy policy : {RetractPolicy::kFull, RetractPolicy::kMinimum, RetractPolicy::kShortest}) {
        LinkParameters p = parameters();
        p.retract = policy;
        p.heights.retract = 5;  // lower than the block
        Toolpath path = linkCuts(cuts, p, &cutter_);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front().kind, kRapid);
        EXPECT_EQ(path.back().kind, kRapid);
        // Rapids travel the safe distance over the part; nothing cuts into it.
        EXPECT_LE(worstGouge(path, kRapid), 0);
        EXPECT_GE(leastTravelClearance(path, kRapid), 2);
        EXPECT_LE(worstGouge(path, kCutting), kTolerance);
        EXPECT_LE(worstGouge(path, kTransition), kTolerance);
        // The block stands between the first two cuts: a rapid there, a stay-down
        // link only between the last two.
        EXPECT_EQ(count(path, kCutting), 3);
        EXPECT_EQ(count(path, kTransition), 1) << static_cast<int>(policy);
        EXPECT_EQ(count(path, kRapid), 3);
    }
}

TEST_F(LinkingOverBlock, StaysDownOnlyWhereThePartAllowsAndWithinTheDistance) {
    std::vector<Cut> cuts{lineCut({-20, -20, 0}, {20, -20, 0}), lineCut({20, -15, 0}, {-20, -15, 0})};
    LinkParameters p = parameters();
    Toolpath path = linkCuts(cuts, p, &cutter_);
    ASSERT_EQ(count(path, kTransition), 1);
    EXPECT_EQ(count(path, kRapid), 2);  // in and out only
    EXPECT_GE(leastTravelClearance(path, kTransition), 2 - kTolerance);

    p.maxStaydown = 4;
    EXPECT_EQ(count(linkCuts(cuts, p, &cutter_), kTransition), 0);
    p.maxStaydown = 100;
    p.canStayDown = [](const Vector3D&, const Vector3D&) { return false; };
    EXPECT_EQ(count(linkCuts(cuts, p, &cutter_), kTransition), 0);
}

TEST_F(LinkingOverBlock, AStayDownLinkUpAWallIsCheckedBetweenItsEnds) {
    // From the floor beside the block's wall onto its top, 0.1 mm further in:
    // a straight link would cut through the wall's edge between its ends.
    std::vector<Cut> cuts{lineCut({-20, 0, 0}, {-8.05, 0, 0}), lineCut({-7.95, 0, 20}, {-7.95, 3, 20})};
    LinkParameters p = parameters();
    Toolpath path = linkCuts(cuts, p, &cutter_);
    DropCutter shrunk(mesh_, {kRadius, 0, -kTolerance, -kTolerance});
    double deepest = -HUGE_VAL;
    test::walk(path, 0.002, [&](const Vector3D& q, int kind) {
        if (kind != kRapid) {
            deepest = std::max(deepest, shrunk.getTipZ(q.x, q.y) - q.z);
        }
    });
    EXPECT_LE(deepest, 0);
    EXPECT_EQ(count(path, kTransition), 0);
    // Along the surface the link climbs the wall beside it instead.
    p.alongSurface = true;
    p.shrunk = &shrunk;
    path = linkCuts(cuts, p, &cutter_);
    EXPECT_EQ(count(path, kTransition), 1);
    deepest = -HUGE_VAL;
    test::walk(path, 0.002, [&](const Vector3D& q, int kind) {
        if (kind != kRapid) {
            deepest = std::max(deepest, shrunk.getTipZ(q.x, q.y) - q.z);
        }
    });
    EXPECT_LE(deepest, 0);
}

TEST_F(LinkingOverBlock, NearCutsOnThePartAreJoinedAlongIt) {
    // Pieces of one pass on the floor and on the block's top, 2 mm apart, and
    // one 12 mm away; the stay-down distance allows none.
    std::vector<Cut> cuts{lineCut({-30, -20, 0}, {-10, -20, 0}), lineCut({-8, -20, 0}, {8, -20, 0}),
                          lineCut({20, -20, 0}, {30, -20, 0}), lineCut({-3, -2, 20}, {-3, 2, 20}),
                          lineCut({-1, 2, 20}, {-1, -2, 20})};
    LinkParameters p = parameters();
    p.maxStaydown = 0;
    p.alongSurface = true;
    p.joinDistance = kRadius;
    Toolpath path = linkCuts(cuts, p, &cutter_);
    EXPECT_EQ(count(path, kTransition), 2);
    EXPECT_EQ(count(path, kRapid), 4);  // in, to the far cut, onto the block, out
    // The joins run on the part: no lift, no hop.
    for (const Pass& pass : path) {
        if (pass.kind == kTransition) {
            for (const Move& m : pass.moves) {
                EXPECT_NEAR(m.end.z, cutter_.getTipZ(m.end.x, m.end.y), kTolerance);
            }
        }
    }
    // Without a surface to ride on, cuts so near still lift or not at all as the distance says.
    p.alongSurface = false;
    EXPECT_EQ(count(linkCuts(cuts, p, &cutter_), kTransition), 0);
}

TEST(DropShortCuts, LeavesOutCutsNoLongerThanTheTolerance) {
    std::vector<Cut> cuts{lineCut({0, 0, 0}, {0.004, 0.004, 0}), lineCut({1, 0, 0}, {3, 0, 0}),
                          Cut{{Pass{kCutting, {{kLine, {5, 0, 0}, {}}}}}},
                          Cut{{Pass{kCutting, {{kLine, {6, 0, 0}, {}}, {kLine, {6, 0, -0.02}, {}}}}}}};
    dropShortCuts(cuts, kTolerance);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].passes[0].moves[0].end.x, 1);
    EXPECT_EQ(cuts[1].passes[0].moves[0].end.x, 6);
}

TEST_F(LinkingOverBlock, LeadsAreAddedWhereTheyDoNotCutThePart) {
    LinkParameters p = parameters();
    p.maxStaydown = 0;
    // Leads within a tenth of the cuts (22 and 40 mm), kept whole.
    p.leadIn.linearDistance = 2;
    p.leadOut.horizontalRadius = 1.5;
    p.leadOut.verticalRadius = 1;
    // The first cut ends against the block's wall: its lead-out would climb
    // into the block and is left out.
    std::vector<Cut> cuts{lineCut({-30, 0, 0}, {-8, 0, 0}), lineCut({30, 20, 0}, {30, -20, 0})};
    Toolpath path = linkCuts(cuts, p, &cutter_);
    EXPECT_EQ(count(path, kLeadIn), 2);
    EXPECT_EQ(count(path, kLeadOut), 1);
    EXPECT_LE(worstGouge(path, kLeadIn), kTolerance);
    EXPECT_LE(worstGouge(path, kLeadOut), kTolerance);
    // The linear lead-in runs back along the first cut.
    for (const Pass& pass : path) {
        if (pass.kind == kLeadIn) {
            EXPECT_NEAR(pass.moves.front().end.x, -32, 1e-9);
            EXPECT_NEAR(pass.moves.back().end.x, -30, 1e-9);
            break;
        }
    }
    // A lead-out ends a vertical radius up.
    for (const Pass& pass : path) {
        if (pass.kind == kLeadOut) {
            EXPECT_NEAR(pass.moves.back().end.z, 1, 1e-9);
            break;
        }
    }
}

TEST_F(LinkingOverBlock, ALeadIsSizedToItsCutAndToTheRoomBesideIt) {
    LinkParameters p = parameters();
    p.leadIn.linearDistance = 2;
    struct Case {
        const char* what;
        Vector3D from, to;
        double leadStart;  // x where the lead-in starts; it runs back along the cut
    };
    const Case cases[] = {
        {"a long cut keeps the whole lead", {-30, -20, 0}, {10, -20, 0}, -32},
        {"a short cut gets a lead of a tenth of its length", {-30, -20, 0}, {-28, -20, 0}, -30.2},
        // 0.6 mm from touching the wall and leaving it: 2 and 1 mm reach into
        // the block, the lead halved to 0.5 mm fits.
        {"beside the wall the lead is halved until it fits", {-8.6, 0, 0}, {-30, 0, 0}, -8.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Toolpath path = linkCuts({lineCut(c.from, c.to)}, p, &cutter_);
        auto lead = std::find_if(path.begin(), path.end(), [](const Pass& q) { return q.kind == kLeadIn; });
        ASSERT_NE(lead, path.end());
        EXPECT_NEAR(lead->moves.front().end.x, c.leadStart, 1e-9);
        EXPECT_NEAR(lead->moves.back().end.x, c.from.x, 1e-9);
        EXPECT_LE(worstGouge(path, kLeadIn), kTolerance);
    }
}

TEST_F(LinkingOverBlock, HolderClashesAreFoundPerPass) {
    std::vector<Cut> cuts{lineCut({-20, 0, 0}, {-9, 0, 0}), lineCut({-20, 30, 0}, {20, 30, 0})};
    LinkParameters p = parameters();
    p.maxStaydown = 0;
    Toolpath path = linkCuts(cuts, p, &cutter_);
    // A holder 8 in radius from 10 over the tip reaches the block's top beside the first cut.
    std::vector<HolderPiece> pieces{{10, 40, 8, true}, {5, 10, 3.5, false}};
    std::vector<HolderClash> clashes = findHolderClashes(path, mesh_, pieces, kTolerance);
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_TRUE(clashes[0].holder);
    EXPECT_EQ(path[clashes[0].pass].kind, kCutting);
    EXPECT_EQ(path[clashes[0].pass].moves.back().end.x, -9);
    pieces[0].radius = 3.5;
    EXPECT_TRUE(findHolderClashes(path, mesh_, pieces, kTolerance).empty());
}

}  // namespace
}  // namespace xqk::cam
