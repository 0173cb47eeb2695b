// Parallel finishing, parallel roughing, 2D contour and 2D pocket, each run
// once end to end through the C functions.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "KernelTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace xqk::test {
namespace {

TEST(MachiningStrategies, ParallelFinishingOfADome) {
    qortest::TempFolder dir;
    writeDome(dir / "dome.stl");
    int op = makeOperation(24, {{1, 2}, {5, 0.01}, {18, 2}, {63, 40}, {62, 20}}, {{0, 2}, {6, 2}});
    loadPart(op, dir / "dome.stl");
    EXPECT_EQ(verifyText(op), "");
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    std::vector<PassCopy> passes = readPasses(op);
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes.front().kind, XQ_PASS_RAPID);
    EXPECT_EQ(passes.front().segments.front().z, 40);
    size_t cutting = 0;
    for (const PassCopy& p : passes) {
        for (const XQSegment& s : p.segments) {
            if (p.kind == XQ_PASS_CUTTING && std::max(std::fabs(s.x), std::fabs(s.y)) < 13) {
                ++cutting;
                // On the dome offset by the ball (within the facets' sag) or on the plate.
                double toCentre = std::sqrt(s.x * s.x + s.y * s.y + (s.z + 2) * (s.z + 2)) - 12;
                EXPECT_LE(std::min(std::fabs(toCentre), std::fabs(s.z)), 0.08) << s.x << ", " << s.y;
                EXPECT_GE(s.z, -0.01);
            }
        }
    }
    EXPECT_GT(cutting, 100u);
    deleteOperation(op);
}

TEST(MachiningStrategies, ParallelFinishingWarnsWhereTheHolderTouches) {
    qortest::TempFolder dir;
    writeDome(dir / "dome.stl");
    // A holder 15 in radius from 5 over the tip meets the dome beside it.
    XQHolderSection holder[2] = {{2, 2, 2, 0, 0}, {20, 15, 15, 2, 0}};
    for (int mode : {0, 1}) {
        int op = makeOperation(24, {{1, 2}, {3, 3}, {5, 0.01}, {18, 2}, {63, 40}, {62, 20}},
                               {{0, 2}, {6, 2}, {155, mode}});
        setToolHolder(op, holder, 2);
        loadPart(op, dir / "dome.stl");
        ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
        std::vector<std::string> warnings = readMessages(op, false);
        if (mode == 0) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].rfind("The tool holder touches the part in passes ", 0), 0u) << warnings[0];
        }
        deleteOperation(op);
    }
}

TEST(MachiningStrategies, ParallelRoughingOfADome) {
    qortest::TempFolder dir;
    writeDome(dir / "dome.stl");
    int op = makeOperation(37, {{1, 3}, {2, 1}, {5, 0.02}, {14, 3}, {25, 4}, {51, 5}, {63, 40}, {62, 20}},
                           {{0, 3}, {6, 2}, {49, 8}});
    loadPart(op, dir / "dome.stl");
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    std::vector<PassCopy> passes = readPasses(op);
    EXPECT_TRUE(kinds(passes).count(XQ_PASS_RAMP));
    std::set<long> levels;
    for (const PassCopy& p : passes) {
        if (p.kind == XQ_PASS_CUTTING) {
            for (const XQSegment& s : p.segments) {
                levels.insert(std::lround(s.z * 100));
            }
        }
    }
    EXPECT_GE(levels.size(), 3u);
    deleteOperation(op);

    // Without a stepdown the kernel says so.
    op = makeOperation(37, {{1, 3}, {5, 0.02}, {14, 3}}, {{0, 1}});
    loadPart(op, dir / "dome.stl");
    EXPECT_NE(verifyText(op).find("The stepdown must be greater than 0"), std::string::npos);
    deleteOperation(op);
}

TEST(MachiningStrategies, Contour2DOfASquare) {
    int op = makeOperation(1, {{1, 3}, {5, 0.01}, {7, 0.5}, {63, 20}, {62, 10}}, {{0, 1}});
    addSquare(op, 0, 0, 20, 10, true);
    EXPECT_EQ(verifyText(op), "");
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    std::vector<PassCopy> passes = readPasses(op);
    bool arcs = false;
    for (const PassCopy& p : passes) {
        if (p.kind != XQ_PASS_CUTTING) {
            continue;
        }
        for (const XQSegment& s : p.segments) {
            arcs = arcs || s.type == XQ_TYPE_HARC_CW;
            // 3.5 outside the square (default side: right of a counter-clockwise contour).
            double dx = std::max({-s.x, 0.0, s.x - 20}), dy = std::max({-s.y, 0.0, s.y - 10});
            EXPECT_NEAR(std::hypot(dx, dy), 3.5, 0.01) << s.x << ", " << s.y;
        }
    }
    EXPECT_TRUE(arcs);
    deleteOperation(op);

    // Without a contour the kernel says so.
    op = makeOperation(1, {{1, 3}, {5, 0.01}}, {});
    EXPECT_NE(verifyText(op).find("No machining contour was given"), std::string::npos);
    deleteOperation(op);
}

// The 2D strategies take their tolerance from the contours: without any, the
// missing contour is the one problem named, not a tolerance of 0 as well.
TEST(MachiningStrategies, A2DStrategyWithoutContoursNamesOnlyTheMissingContour) {
    for (const int strategy : {1, 2, 5}) {
        SCOPED_TRACE(strategy);
        const int op = makeOperation(strategy, {{1, 3}}, {});
        EXPECT_EQ(verifyText(op), "No machining contour was given");
        deleteOperation(op);
    }
}

TEST(MachiningStrategies, Pocket2DWithAnIsland) {
    int op = makeOperation(
        2, {{1, 3}, {5, 0.01}, {14, 2}, {9, 0}, {10, -6}, {25, 3}, {51, 3}, {55, 4}, {63, 20}, {62, 10}},
        {{0, 1}, {204, 1}, {49, 4}});
    addSquare(op, 0, 0, 40, 40, true);
    addSquare(op, 15, 15, 25, 25, false);
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    std::vector<PassCopy> passes = readPasses(op);
    EXPECT_TRUE(kinds(passes).count(XQ_PASS_HELIX_RAMP));
    std::set<long> levels;
    for (const PassCopy& p : passes) {
        for (const XQSegment& s : p.segments) {
            if (s.z < 0 && p.kind == XQ_PASS_CUTTING) {
                levels.insert(std::lround(s.z));
                // Clear of the walls and of the island by the radius.
                EXPECT_GE(std::min({s.x, s.y, 40 - s.x, 40 - s.y}), 3 - 0.01);
                double dx = std::max({15 - s.x, 0.0, s.x - 25}), dy = std::max({15 - s.y, 0.0, s.y - 25});
                EXPECT_GE(std::hypot(dx, dy), 3 - 0.01) << s.x << ", " << s.y;
            }
        }
    }
    EXPECT_EQ(levels, (std::set<long>{-6, -3}));
    deleteOperation(op);
}

// A helix asked for at ramp angle 0 ramps at the default angle instead of
// plunging at feed, and says so; a helix too wide for the pocket at its
// smallest size gives way to a ramp along the cut, with a warning.
TEST(MachiningStrategies, Pocket2DHelixAtAngleZeroOrTooWideIsExplained) {
    struct Case {
        double angle;
        double helixDiameter;
        bool helix;           // helix entries made
        const char* warning;  // a warning holding this
    } cases[] = {
        {0, 4, true, "The ramp angle 0 degrees cannot ramp: the entries ramp at 3 degrees"},
        {3, 40.5, false,
         "No helix of 40.5 mm down to 20 mm across fits where the entries are: they ramp along the cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        int op = makeOperation(2,
                               {{1, 3},
                                {5, 0.01},
                                {14, 2},
                                {9, 0},
                                {10, -6},
                                {25, 3},
                                {50, 20},
                                {51, c.angle},
                                {55, c.helixDiameter},
                                {63, 20},
                                {62, 10}},
                               {{0, 1}, {204, 1}, {49, 4}});
        addSquare(op, 0, 0, 30, 30, true);
        ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
        const std::vector<PassCopy> passes = readPasses(op);
        EXPECT_EQ(kinds(passes).count(XQ_PASS_HELIX_RAMP) != 0, c.helix);
        // No entry goes straight down at feed.
        const XQSegment* previous = nullptr;
        for (const PassCopy& p : passes) {
            for (const XQSegment& s : p.segments) {
                if (p.kind == XQ_PASS_LEAD_IN && previous != nullptr && s.x == previous->x &&
                    s.y == previous->y && s.z < previous->z) {
                    ADD_FAILURE() << "a plunge at feed to z " << s.z;
                }
                previous = &s;
            }
        }
        const std::vector<std::string> warnings = readMessages(op, false);
        bool found = false;
        for (const std::string& w : warnings) {
            found = found || w.find(c.warning) != std::string::npos;
        }
        EXPECT_TRUE(found) << (warnings.empty() ? "no warning" : warnings.front());
        deleteOperation(op);
    }
}

// Without depth limits the pocket is cut down to its contours from the top of
// the material: the top of the loaded surfaces, else (nothing known) the
// retract height, in levels at the stepdown (3). No rapid comes below the safe
// distance (1) above the material left (its top, then the level cut last),
// and the asked-for helix brings the tool down.
TEST(MachiningStrategies, Pocket2DWithoutDepthLimitsEntersFromTheTopOfTheMaterial) {
    struct Case {
        bool stock;  // a dome 10 high as the stock surface
        double retract;
        double materialTop;
        std::set<long> levels;
    };
    for (const Case& c : {Case{true, 5, 10, {7, 4, 1, 0}}, Case{false, 15, 15, {12, 9, 6, 3, 0}}}) {
        SCOPED_TRACE(c.stock);
        qortest::TempFolder dir;
        int op = makeOperation(
            2, {{1, 3}, {5, 0.01}, {14, 2}, {25, 3}, {51, 3}, {55, 4}, {63, 20}, {62, c.retract}, {70, 1}},
            {{0, 1}, {49, 4}});
        if (c.stock) {
            writeDome(dir / "stock.stl");
            std::u16string path = widen(dir / "stock.stl");
            loadSTL(op, XQ_INPUT_SURFACE_TYPE_STOCK, path.data(), static_cast<int>(path.size()));
        }
        addSquare(op, -20, -20, 20, 20, true);
        ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
        std::vector<PassCopy> passes = readPasses(op);
        EXPECT_TRUE(kinds(passes).count(XQ_PASS_HELIX_RAMP));
        double material = c.materialTop;
        std::set<long> levels;
        for (const PassCopy& p : passes) {
            for (const XQSegment& s : p.segments) {
                if (p.kind == XQ_PASS_RAPID) {
                    EXPECT_GE(s.z, material + 1 - 1e-9);
                }
                if (p.kind == XQ_PASS_CUTTING) {
                    levels.insert(std::lround(s.z));
                    material = std::min(material, s.z);
                }
            }
        }
        EXPECT_EQ(levels, c.levels);
        deleteOperation(op);
    }
}

}  // namespace
}  // namespace xqk::test
