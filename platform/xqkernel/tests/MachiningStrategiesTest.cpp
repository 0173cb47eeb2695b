// Parallel finishing, parallel roughing, 2D contour and 2D pocket, each run
// once end to end through the C functions.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "KernelTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace xqk::test {
namespace {

// A dome of radius 10 on a square plate 30 wide, as ASCII STL.
void writeDome(const std::filesystem::path& path) {
    std::ofstream out(path);
    out << "solid dome\n";
    auto facet = [&](double a[3], double b[3], double c[3]) {
        out << " facet normal 0 0 1\n  outer loop\n";
        for (double* v : {a, b, c}) {
            out << "   vertex " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
        }
        out << "  endloop\n endfacet\n";
    };
    const int segments = 96, rings = 24;
    // 17 digits carry a double through text unchanged.
    out.precision(17);
    // Ring 0 is the top at z = 10 and ring 24 the rim at z = 0. Both angles advance by 3.75
    // degrees, so the middle of a chord lies about 0.005 inside the true sphere.
    auto dome = [&](int ring, int segment, double* v) {
        double polar = M_PI / 2 * ring / rings, azimuth = 2 * M_PI * segment / segments;
        v[0] = 10 * std::sin(polar) * std::cos(azimuth);
        v[1] = 10 * std::sin(polar) * std::sin(azimuth);
        v[2] = 10 * std::cos(polar);
    };
    auto plate = [&](int segment, double* v) {
        double a = 2 * M_PI * segment / segments, c = std::cos(a), s = std::sin(a);
        // Stretches the direction until it meets the square of half width 15. Segment 0 gives (15,
        // 0), and segment 12, at 45 degrees, is scaled by 21.2 to the corner (15, 15), so the
        // plate's corners are met exactly.
        double scale = 15 / std::max(std::fabs(c), std::fabs(s));
        v[0] = c * scale, v[1] = s * scale, v[2] = 0;
    };
    for (int s = 0; s < segments; ++s) {
        double a[3], b[3], c[3], d[3];
        for (int r = 0; r < rings; ++r) {
            // At the top a and d are the same point, so the second facet there has no area.
            dome(r, s, a), dome(r + 1, s, b), dome(r + 1, s + 1, c), dome(r, s + 1, d);
            facet(a, b, c), facet(a, c, d);
        }
        // Joins the dome's rim to the edge of the plate, all at z = 0.
        dome(rings, s, a), plate(s, b), plate(s + 1, c), dome(rings, s + 1, d);
        facet(a, b, c), facet(a, c, d);
    }
    out << "endsolid dome\n";
}

int makeOperation(int strategy, std::initializer_list<std::pair<int, double>> reals,
                  std::initializer_list<std::pair<int, int>> ints) {
    int op = createOperation(strategy, "TEST", 4, 0, 0);
    // Pairs of parameter number and value, the reals set before the integers.
    for (auto [n, v] : reals) {
        setParameterDouble(op, n, v);
    }
    for (auto [n, v] : ints) {
        setParameterInt(op, n, v);
    }
    return op;
}

void loadPart(int op, const std::filesystem::path& stl) {
    std::u16string path = widen(stl);
    loadSTL(op, XQ_INPUT_SURFACE_TYPE_ORIGINAL, path.data(), static_cast<int>(path.size()));
}

// A closed square contour of lines.
void addSquare(int op, double x0, double y0, double x1, double y1, bool ccw) {
    // The first corner is repeated to close the contour, and reversing the list keeps the same
    // start. The ccw flag holds only for x0 < x1 and y0 < y1.
    std::vector<std::pair<double, double>> corners{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    if (!ccw) {
        std::reverse(corners.begin(), corners.end());
    }
    std::vector<XQSegment> segments;
    for (auto [x, y] : corners) {
        segments.push_back({XQ_TYPE_LINE, 0, x, y, 0, 0, 0, 0});
    }
    XQContour contour{segments.data(), static_cast<uint32_t>(segments.size()), -1, 0, 0};
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(addInputContour(op, XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY, &contour, 0.01),
              XQ_KERNEL_STATUS_OK);
}

std::set<int> kinds(const std::vector<PassCopy>& passes) {
    std::set<int> found;
    for (const PassCopy& p : passes) {
        found.insert(p.kind);
    }
    return found;
}

std::string verifyText(int op) {
    char buffer[1024] = {};
    // Empty when the parameters pass, so that comparing with "" prints the kernel's message on
    // failure.
    return verifyParameters(op, buffer, sizeof buffer) == 0 ? std::string() : std::string(buffer);
}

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
    // The path begins with a rapid move at the height given as parameter 63.
    EXPECT_EQ(passes.front().segments.front().z, 40);
    size_t cutting = 0;
    for (const PassCopy& p : passes) {
        for (const XQSegment& s : p.segments) {
            // Points beyond 13 are left out, which keeps the check 2 away from the plate's edge at
            // 15.
            if (p.kind == XQ_PASS_CUTTING && std::max(std::fabs(s.x), std::fabs(s.y)) < 13) {
                ++cutting;
                // On the dome offset by the ball (within the facets' sag) or on the plate.
                double toCentre = std::sqrt(s.x * s.x + s.y * s.y + (s.z + 2) * (s.z + 2)) - 12;
                // The ball's centre is 2 above the tip and must lie 12 from the origin, 10 for the
                // dome and 2 for the ball. At the top the tip is at z = 10, so the distance is 12
                // and the error 0. One of the two surfaces must be close, whichever the tool rests
                // on.
                EXPECT_LE(std::min(std::fabs(toCentre), std::fabs(s.z)), 0.08) << s.x << ", " << s.y;
                EXPECT_GE(s.z, -0.01);
            }
        }
    }
    // Guards against the checks above passing because hardly a point was looked at.
    EXPECT_GT(cutting, 100u);
    deleteOperation(op);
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
                // Heights are counted in hundredths, so rounding noise does not pass for further
                // levels.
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
    // Shows that corners are written as true arcs and not as chains of short lines, which would
    // pass the distance check as well.
    EXPECT_TRUE(arcs);
    deleteOperation(op);

    // Without a contour the kernel says so.
    op = makeOperation(1, {{1, 3}, {5, 0.01}}, {});
    EXPECT_NE(verifyText(op).find("No machining contour was given"), std::string::npos);
    deleteOperation(op);
}

TEST(MachiningStrategies, Pocket2DWithAnIsland) {
    int op = makeOperation(
        2, {{1, 3}, {5, 0.01}, {14, 2}, {9, 0}, {10, -6}, {25, 3}, {51, 3}, {55, 4}, {63, 20}, {62, 10}},
        {{0, 1}, {204, 1}, {49, 4}});
    addSquare(op, 0, 0, 40, 40, true);
    // The island runs clockwise, opposite to the outer square.
    addSquare(op, 15, 15, 25, 25, false);
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    std::vector<PassCopy> passes = readPasses(op);
    // Between a wall and the island lie 15, less 3 on either side for the tool, which leaves its
    // centre a band 9 wide to turn a helix in.
    EXPECT_TRUE(kinds(passes).count(XQ_PASS_HELIX_RAMP));
    std::set<long> levels;
    for (const PassCopy& p : passes) {
        for (const XQSegment& s : p.segments) {
            if (s.z < 0 && p.kind == XQ_PASS_CUTTING) {
                levels.insert(std::lround(s.z));
                // Clear of the walls and of the island by the radius.
                EXPECT_GE(std::min({s.x, s.y, 40 - s.x, 40 - s.y}), 3 - 0.01);
                // Measured to the nearest point of the island, so the tool may pass closer round a
                // corner than a square margin would allow: (27.2, 27.2) is 3.11 away and passes.
                double dx = std::max({15 - s.x, 0.0, s.x - 25}), dy = std::max({15 - s.y, 0.0, s.y - 25});
                EXPECT_GE(std::hypot(dx, dy), 3 - 0.01) << s.x << ", " << s.y;
            }
        }
    }
    // Comparing the whole set also rules out extra levels. Going from 0 down to -6 by 3 gives just
    // these two.
    EXPECT_EQ(levels, (std::set<long>{-6, -3}));
    deleteOperation(op);
}

}  // namespace
}  // namespace xqk::test
