/*
 * Drives the C functions for the tests and measures the meshes they hand out. A test makes a stock
 * with boxSimulation, adds a section per tool with addCut, then calls runAndRead, and deletes the
 * handle itself. Meshes travel as flat vectors of nine doubles a triangle, three corners of x, y
 * and z, which isClosed, enclosedVolume and heightsOf take apart again.
 */
#include "SimulationTestSupport.h"

#include <map>
#include <tuple>

#include "standins/xqsimulation/Stock.h"
#include "testsupport/WideText.h"

namespace xqs::test {

// The last three numbers depend on the type: the centre for an arc, a direction for a 5-axis line.
XQSegment segment(double x, double y, double z, int type, double cx, double cy, double cz) {
    return XQSegment{type, 0, x, y, z, cx, cy, cz};
}

int boxSimulation(const Vector3D& minimum, const Vector3D& maximum, double cellSize) {
    int simulation = XQSimulation_createOperation(0);
    double lo[3] = {minimum.x, minimum.y, minimum.z}, hi[3] = {maximum.x, maximum.y, maximum.z};
    // A refused stock is recorded as a failure, but the handle is still returned for the caller to
    // delete.
    EXPECT_EQ(XQSimulation_setStockBox(simulation, lo, hi), XQ_KERNEL_STATUS_OK);
    XQSimulation_setParameterDouble(simulation, XQ_SIMULATION_CELL_SIZE, cellSize);
    return simulation;
}

XQSimulationTool tool(int type, double radius, double cornerRadius, double fluteLength, double taper) {
    return XQSimulationTool{type, 0, radius, cornerRadius, fluteLength, taper, {0, 0}};
}

bool addCut(int simulation, const XQSimulationTool& shape, std::vector<XQSegment> segments) {
    static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int section = XQSimulation_addSection(simulation, identity, 0);
    // A negative index is a refusal, and the tool is then not tried.
    if (section < 0 || XQSimulation_setSectionTool(simulation, section, &shape, shape.radius) != 0)
        return false;
    XQSimulationPath path{segments.data(), static_cast<uint32_t>(segments.size()), 0, 0, 0};
    return XQSimulation_addSectionPath(simulation, section, &path, 0) == XQ_KERNEL_STATUS_OK;
}

// The result of the run is dropped: a failed run shows as an empty mesh.
std::vector<double> runAndRead(int simulation) {
    XQSimulation_process(simulation, 0);
    XQTriangles out{};
    if (XQSimulation_getOutputTriangles(simulation, &out) != XQ_KERNEL_STATUS_OK)
        return {};
    // A copy, so the mesh outlives the simulation. size_t keeps the product from wrapping at 32
    // bits.
    return std::vector<double>(out.triangles, out.triangles + 9 * size_t{out.count});
}

std::string verifyText(int simulation, int* status) {
    char text[4096] = {};
    int answer = XQSimulation_verifyParameters(simulation, text, sizeof text);
    if (status)
        *status = answer;
    return text;
}

::testing::AssertionResult isClosed(const std::vector<double>& triangles, bool exactlyTwo) {
    using Corner = std::tuple<double, double, double>;
    // Per undirected edge: uses from the smaller corner to the larger, and back.
    std::map<std::pair<Corner, Corner>, std::pair<int, int>> edges;
    // An empty mesh passes, so callers check for that themselves.
    for (size_t t = 0; t + 9 <= triangles.size(); t += 9) {
        for (int k = 0; k < 3; ++k) {
            const double* p = &triangles[t + 3 * k];
            const double* q = &triangles[t + 3 * ((k + 1) % 3)];
            Corner a{p[0], p[1], p[2]}, b{q[0], q[1], q[2]};
            // Corners are compared exactly; a tiny gap counts as open.
            if (a == b)
                return ::testing::AssertionFailure() << "triangle " << t / 9 << " has a zero-length edge";
            auto& uses = a < b ? edges[{a, b}] : edges[{b, a}];
            (a < b ? uses.first : uses.second)++;
        }
    }
    for (const auto& [edge, uses] : edges) {
        // Neighbours must run along a shared edge in opposite directions. Without exactlyTwo, two
        // uses each way also pass, as where two bodies touch along an edge.
        bool fine = uses.first == uses.second && (!exactlyTwo || uses.first == 1);
        if (!fine) {
            auto [a, b] = edge;
            return ::testing::AssertionFailure()
                   << "edge (" << std::get<0>(a) << ", " << std::get<1>(a) << ", " << std::get<2>(a)
                   << ") - (" << std::get<0>(b) << ", " << std::get<1>(b) << ", " << std::get<2>(b)
                   << ") is used " << uses.first << " times one way and " << uses.second
                   << " times the other";
        }
    }
    return ::testing::AssertionSuccess();
}

double enclosedVolume(const std::vector<double>& triangles) {
    double volume = 0;
    for (size_t t = 0; t + 9 <= triangles.size(); t += 9) {
        const double* p = &triangles[t];
        Vector3D a(p[0], p[1], p[2]), b(p[3], p[4], p[5]), c(p[6], p[7], p[8]);
        // Signed volume of the tetrahedron to the origin: (1,0,0), (0,1,0), (0,0,1) gives 1/6.
        // Only for a closed mesh does the sum not depend on the origin.
        volume += a.dot(b.cross(c)) / 6;
    }
    return volume;
}

HeightMap heightsOf(const std::vector<double>& triangles, const GridFrame& frame) {
    HeightMap map(frame);
    std::vector<Vector3D> corners;
    for (size_t i = 0; i + 3 <= triangles.size(); i += 3)
        corners.emplace_back(triangles[i], triangles[i + 1], triangles[i + 2]);
    // The stop flag, never set, so the fill runs through every row.
    const std::atomic<bool> running{false};
    if (corners.size() >= 3)
        Stock::mesh(std::move(corners)).fill(map, 0, frame.rows, running);
    return map;
}

// The path's UTF-8 decoded: a byte of its own per letter would make
// "\xc3\xa9" two other letters.
std::u16string widen(const std::filesystem::path& path) { return qortest::wide(path); }

}  // namespace xqs::test
