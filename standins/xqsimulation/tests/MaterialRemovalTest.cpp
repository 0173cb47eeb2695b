// What the simulation removes, checked at the cells of the output mesh, and
// that the mesh stays closed.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "SimulationTestSupport.h"
#include "geometry/Math.h"
#include "standins/xqsimulation/Simulation.h"
#include "standins/xqsimulation/Stock.h"
#include "testsupport/TestEnvironment.h"

namespace xqs::test {
namespace {

constexpr int kFlat = 1;
constexpr int kBall = 2;

GridFrame boxFrame(const Vector3D& lo, const Vector3D& hi, double cellSize) {
    std::string warning;
    return Simulation::frameFor(Stock::box(lo, hi), cellSize, warning);
}

TEST(MaterialRemoval, FlatMillGrooveAcrossABox) {
    Vector3D lo(0, 0, 0), hi(40, 20, 10);
    int simulation = boxSimulation(lo, hi, 0.5);
    ASSERT_TRUE(addCut(simulation, tool(kFlat, 3), {segment(-5, 10, 8), segment(45, 10, 8)}));
    std::vector<double> mesh = runAndRead(simulation);
    ASSERT_FALSE(mesh.empty());
    EXPECT_TRUE(isClosed(mesh, true));
    EXPECT_NEAR(enclosedVolume(mesh), 40 * 20 * 10 - 40 * 6 * 2, 1e-6);

    GridFrame frame = boxFrame(lo, hi, 0.5);
    HeightMap cells = heightsOf(mesh, frame);
    for (int j = 0; j < frame.rows; ++j) {
        double expected = std::abs(cells.centreY(j) - 10) <= 3 ? 8 : 10;
        for (int i = 0; i < frame.columns; i += 7)
            ASSERT_EQ(cells.at(i, j), expected) << "cell " << i << ", " << j;
    }
    // Equal heights merge: a handful of strips per row, not two triangles a cell.
    EXPECT_LT(mesh.size() / 9, 20u * frame.rows);
    XQSimulation_deleteOperation(simulation);
}

TEST(MaterialRemoval, BallGrooveHasTheBallsProfile) {
    Vector3D lo(0, 0, 0), hi(30, 20, 10);
    int simulation = boxSimulation(lo, hi, 0.25);
    XQSimulation_setParameterDouble(simulation, XQ_SIMULATION_HEIGHT_STEP, 0.25);
    ASSERT_TRUE(addCut(simulation, tool(kBall, 4), {segment(-5, 10, 7), segment(35, 10, 7)}));
    std::vector<double> mesh = runAndRead(simulation);
    EXPECT_TRUE(isClosed(mesh, false));

    GridFrame frame = boxFrame(lo, hi, 0.25);
    HeightMap cells = heightsOf(mesh, frame);
    for (int j = 0; j < frame.rows; ++j) {
        double d = std::abs(cells.centreY(j) - 10);
        double ball = d < 4 ? 7 + 4 - std::sqrt(16 - d * d) : 10;
        double expected = std::min(10.0, ball);
        // Heights are rounded up to the step, never down.
        EXPECT_GE(cells.at(15, j), expected - 1e-4) << "row " << j;
        EXPECT_LE(cells.at(15, j), expected + 0.25) << "row " << j;
    }
    XQSimulation_deleteOperation(simulation);
}

TEST(MaterialRemoval, FullArcRemovesAnAnnulus) {
    Vector3D lo(0, 0, 0), hi(40, 40, 10);
    int simulation = boxSimulation(lo, hi, 0.5);
    ASSERT_TRUE(addCut(simulation, tool(kFlat, 3),
                       {segment(28, 20, 8), segment(28, 20, 8, XQ_TYPE_HARC_CCW, 20, 20, 8)}));
    std::vector<double> mesh = runAndRead(simulation);
    EXPECT_TRUE(isClosed(mesh, false));
    GridFrame frame = boxFrame(lo, hi, 0.5);
    HeightMap cells = heightsOf(mesh, frame);
    int inside = 0;
    for (int j = 0; j < frame.rows; ++j)
        for (int i = 0; i < frame.columns; ++i) {
            double r = std::hypot(cells.centreX(i) - 20, cells.centreY(j) - 20);
            if (std::abs(r - 8) < 2.8) {
                ASSERT_EQ(cells.at(i, j), 8) << "r " << r;
                ++inside;
            } else if (std::abs(r - 8) > 3.2) {
                ASSERT_EQ(cells.at(i, j), 10) << "r " << r;
            }
        }
    EXPECT_GT(inside, 1000);  // the whole ring, not a part of it
    XQSimulation_deleteOperation(simulation);
}

TEST(MaterialRemoval, HorizontalCylinderIsItsUpperOutline) {
    int simulation = XQSimulation_createOperation(0);
    XQSimulationCylinder cylinder{0, 0, 0, 0, 0, 30, 5};
    ASSERT_EQ(XQSimulation_setStockCylinder(simulation, &cylinder), XQ_KERNEL_STATUS_OK);
    XQSimulation_setParameterDouble(simulation, XQ_SIMULATION_CELL_SIZE, 0.25);
    std::vector<double> mesh = runAndRead(simulation);
    EXPECT_TRUE(isClosed(mesh, false));

    std::string warning;
    GridFrame frame = Simulation::frameFor(Stock::cylinder(0, Vector3D(), 30, 5), 0.25, warning);
    EXPECT_EQ(frame.columns, 120);
    EXPECT_EQ(frame.rows, 40);
    EXPECT_EQ(frame.bottom, -5);
    HeightMap cells = heightsOf(mesh, frame);
    for (int j = 0; j < frame.rows; ++j) {
        double y = cells.centreY(j);
        EXPECT_NEAR(cells.at(60, j), std::sqrt(25 - y * y), 1e-5) << "y " << y;
    }
    XQSimulation_deleteOperation(simulation);
}

TEST(MaterialRemoval, TetrahedronStockByRayCasting) {
    qortest::TempFolder dir;
    auto path = dir.path() / "tetra.stl";
    {
        std::ofstream out(path);
        auto facet = [&](const char* a, const char* b, const char* c) {
            out << " facet normal 0 0 0\n  outer loop\n   vertex " << a << "\n   vertex " << b
                << "\n   vertex " << c << "\n  endloop\n endfacet\n";
        };
        out << "solid tetra\n";
        facet("0 0 0", "0 10 0", "10 0 0");
        facet("0 0 0", "10 0 0", "0 0 10");
        facet("0 0 0", "0 0 10", "0 10 0");
        facet("10 0 0", "0 10 0", "0 0 10");
        out << "endsolid tetra\n";
    }
    int simulation = XQSimulation_createOperation(0);
    std::u16string wide = widen(path);
    ASSERT_EQ(XQSimulation_setSTL(simulation, 0, wide.data(), static_cast<int>(wide.size())), 0);
    XQSimulation_setParameterDouble(simulation, XQ_SIMULATION_CELL_SIZE, 0.5);
    std::vector<double> mesh = runAndRead(simulation);
    EXPECT_TRUE(isClosed(mesh, false));

    std::string warning;
    GridFrame frame = Simulation::frameFor(
        Stock::mesh({Vector3D(0, 0, 0), Vector3D(10, 0, 0), Vector3D(0, 10, 10)}), 0.5, warning);
    HeightMap cells = heightsOf(mesh, frame);
    for (int j = 0; j < frame.rows; ++j)
        for (int i = 0; i < frame.columns; ++i) {
            double x = cells.centreX(i), y = cells.centreY(j);
            if (x + y < 9.9) {
                ASSERT_NEAR(cells.at(i, j), 10 - x - y, 1e-5) << x << ", " << y;
            } else if (x + y > 10.1) {
                ASSERT_EQ(cells.at(i, j), 0) << "no material at " << x << ", " << y;
            }
        }
    XQSimulation_deleteOperation(simulation);
}

// Random moves of every tool shape: the mesh stays closed and encloses exactly
// the columns of its cells.
TEST(MaterialRemoval, RandomCutsKeepTheMeshClosed) {
    std::mt19937 random(39);
    std::uniform_real_distribution<double> x(-2, 22), z(4, 11);
    Vector3D lo(0, 0, 0), hi(20, 15, 10);
    int simulation = boxSimulation(lo, hi, 0.4);
    XQSimulation_setParameterDouble(simulation, XQ_SIMULATION_HEIGHT_STEP, 0.3);
    XQSimulationTool tools[] = {tool(kFlat, 2), tool(kBall, 1.5), tool(3, 2, 0.5), tool(4, 1, 0, 0, 118),
                                tool(12, 0.5, 0.2, 6, 10)};
    for (const XQSimulationTool& t : tools) {
        std::vector<XQSegment> path;
        for (int k = 0; k < 12; ++k)
            path.push_back(segment(x(random), x(random) * 0.7, z(random)));
        path.push_back(segment(10, 7, 6, XQ_TYPE_HELICAL_ARC_CW, 8, 8, 6));
        path.push_back(segment(4, 7, 7, XQ_TYPE_VARC_BELOW, 7, 7, 7));
        ASSERT_TRUE(addCut(simulation, t, path));
    }
    std::vector<double> mesh = runAndRead(simulation);
    ASSERT_FALSE(mesh.empty());
    EXPECT_TRUE(isClosed(mesh, false));

    GridFrame frame = boxFrame(lo, hi, 0.4);
    HeightMap cells = heightsOf(mesh, frame);
    double columns = 0;
    int cut = 0;
    for (int j = 0; j < frame.rows; ++j)
        for (int i = 0; i < frame.columns; ++i) {
            columns += (cells.at(i, j) - frame.bottom) * frame.dx * frame.dy;
            cut += cells.at(i, j) < 10;
        }
    EXPECT_NEAR(enclosedVolume(mesh), columns, 1e-6 * columns);
    EXPECT_GT(cut, frame.rows * frame.columns / 10);
    XQSimulation_deleteOperation(simulation);
}

struct Cut {
    XQSimulationTool tool;
    std::vector<XQSegment> path;
};

// The stock after the cuts of a box simulated in cells of 0.4 mm, its top
// thinned to `tolerance` (zero: every cell's column).
std::vector<double> simulateBox(const Vector3D& lo, const Vector3D& hi, double tolerance,
                                const std::vector<Cut>& cuts) {
    int simulation = boxSimulation(lo, hi, 0.4);
    XQSimulation_setParameterDouble(simulation, XQ_SIMULATION_SURFACE_TOLERANCE, tolerance);
    for (const Cut& cut : cuts)
        EXPECT_TRUE(addCut(simulation, cut.tool, cut.path));
    std::vector<double> mesh = runAndRead(simulation);
    XQSimulation_deleteOperation(simulation);
    return mesh;
}

// The top thinned to a tolerance: the same stock as the cells' columns within
// a thousandth of the volume, closed, inside the box, no flattened triangle,
// far fewer triangles. The grid (75 x 50 cells) is no power of two, a plunge
// through the bottom crosses the box's side and the rest is ball and flat
// cuts of every slope.
TEST(MaterialRemoval, ThinnedSurfaceKeepsTheStockInFewerTriangles) {
    const Vector3D lo(0, 0, 0), hi(30, 20, 10);
    const std::vector<Cut> cuts = {
        {tool(kBall, 3), {segment(-4, 2, 9), segment(34, 18, 6), segment(20, 10, 9)}},
        {tool(kFlat, 2), {segment(5, 15, 8), segment(25, 15, 8)}},
        {tool(kFlat, 1.5), {segment(29.5, 5, 12), segment(29.5, 5, -1)}}};
    const std::vector<double> columns = simulateBox(lo, hi, 0, cuts);
    const std::vector<double> surface = simulateBox(lo, hi, 0.02, cuts);
    ASSERT_FALSE(surface.empty());
    EXPECT_TRUE(isClosed(surface, true));
    EXPECT_NEAR(enclosedVolume(surface), enclosedVolume(columns), 1e-3 * enclosedVolume(columns));
    EXPECT_LT(surface.size(), columns.size() / 2);
    for (size_t t = 0; t < surface.size(); t += 9) {
        float p[9];
        for (int k = 0; k < 9; ++k)
            p[k] = static_cast<float>(surface[t + k]);
        const Vector3D a(p[0], p[1], p[2]), b(p[3], p[4], p[5]), c(p[6], p[7], p[8]);
        ASSERT_GT((b - a).cross(c - a).getLength() / 2, 1e-6) << "triangle " << t / 9;
        for (const Vector3D& v : {a, b, c}) {
            ASSERT_TRUE(v.x >= lo.x && v.x <= hi.x && v.y >= lo.y && v.y <= hi.y && v.z >= lo.z &&
                        v.z <= hi.z)
                << "triangle " << t / 9;
        }
    }
    // The uncut top and the flat floor stay where they are.
    HeightMap cells = heightsOf(surface, boxFrame(lo, hi, 0.4));
    EXPECT_NEAR(cells.at(2, 45), 10, 1e-6);
    EXPECT_NEAR(cells.at(37, 37), 8, 1e-6);
}

// The thinned top on grids that fill the hierarchy's square exactly (64 x 64
// cells), or leave most of it beyond the grid (65 x 3 and 2 x 41 cells): a cut
// from corner to corner and a plunge through the bottom at a side leave the
// same stock as the columns, closed and inside the box.
TEST(MaterialRemoval, ThinnedSurfaceOnGridsOfEveryShape) {
    for (const auto& extent : {std::pair{25.6, 25.6}, std::pair{26.0, 1.2}, std::pair{0.8, 16.4}}) {
        const double x = extent.first, y = extent.second;
        SCOPED_TRACE(std::to_string(x) + " x " + std::to_string(y));
        const Vector3D lo(0, 0, 0), hi(x, y, 10);
        const std::vector<Cut> cuts = {
            {tool(kBall, 1), {segment(-1, -1, 6), segment(x + 1, y + 1, 8)}},
            {tool(kFlat, 0.3), {segment(x - 0.2, y / 2, 12), segment(x - 0.2, y / 2, -1)}}};
        const std::vector<double> columns = simulateBox(lo, hi, 0, cuts);
        const std::vector<double> surface = simulateBox(lo, hi, 0.02, cuts);
        ASSERT_FALSE(surface.empty());
        EXPECT_TRUE(isClosed(surface, true));
        EXPECT_NEAR(enclosedVolume(surface), enclosedVolume(columns), 1e-3 * enclosedVolume(columns));
        for (size_t k = 0; k < surface.size(); k += 3) {
            ASSERT_TRUE(surface[k] >= lo.x && surface[k] <= hi.x && surface[k + 1] >= lo.y &&
                        surface[k + 1] <= hi.y && surface[k + 2] >= lo.z && surface[k + 2] <= hi.z)
                << "corner " << k / 3;
        }
    }
}

}  // namespace
}  // namespace xqs::test
