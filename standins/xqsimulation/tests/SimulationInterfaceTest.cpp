// The C functions: states, refusals, messages, stopping, simulations side by
// side, and the library loaded by absolute path.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "SimulationTestSupport.h"
#include "TestPaths.h"
#include "standins/xqsimulation/CutterProfile.h"
#include "standins/xqsimulation/SectionMoves.h"
#include "standins/xqsimulation/Stock.h"
#include "standins/xqsimulation/StockMesh.h"

namespace xqs::test {
namespace {

// Tool type numbers, handed unchanged to both the C tool struct and the C++ ToolShape.
constexpr int kFlatTool = 1;
constexpr int kBallTool = 2;

// The call's own result is not looked at. The state starts zeroed, so a call that writes nothing
// reads as status 0.
XQSimulationState stateOf(int simulation) {
    XQSimulationState state{};
    XQSimulation_getSimulationState(simulation, &state);
    return state;
}

// Passing 1 to XQSimulation_process starts the run and returns while it is still going, so the
// test has to poll. With 0, as in runAndRead, the output can be read straight after the call.
TEST(SimulationInterface, StatesFromReadyToFinished) {
    int simulation = boxSimulation(Vector3D(0, 0, 0), Vector3D(10, 10, 10), 0.5);
    EXPECT_EQ(stateOf(simulation).status, XQ_SIMULATION_STATUS_READY);
    ASSERT_TRUE(addCut(simulation, tool(kFlatTool, 2), {segment(0, 0, 9), segment(10, 10, 9)}));
    // Starts at a value other than OK, so the check below fails if the call leaves it alone.
    int status = -1;
    EXPECT_EQ(verifyText(simulation, &status), "");
    EXPECT_EQ(status, XQ_KERNEL_STATUS_OK);
    ASSERT_EQ(XQSimulation_process(simulation, 1), XQ_KERNEL_STATUS_OK);
    XQSimulationState state{};
    // The state is assigned inside the condition, so the checks after the loop see the last one
    // read. 5000 polls with a pause of 1 ms give the run at least five seconds. Until it is
    // Finished, a status other than Processing is a failure, and that includes Ready.
    for (int i = 0; i < 5000 && (state = stateOf(simulation)).status != XQ_SIMULATION_STATUS_FINISHED; ++i) {
        EXPECT_EQ(state.status, XQ_SIMULATION_STATUS_PROCESSING);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(state.status, XQ_SIMULATION_STATUS_FINISHED);
    EXPECT_EQ(state.progress, 1.0);
    XQTriangles out{};
    ASSERT_EQ(XQSimulation_getOutputTriangles(simulation, &out), XQ_KERNEL_STATUS_OK);
    // An uncut box needs 12 triangles, two for each of six faces, so more than 12 shows that the
    // cut left a mark.
    EXPECT_GT(out.count, 12u);
    XQSimulation_deleteOperation(simulation);
    // The handle is dead after the deletion: its status reads 0 and its output is refused.
    EXPECT_EQ(stateOf(simulation).status, 0);
    EXPECT_NE(XQSimulation_getOutputTriangles(simulation, &out), XQ_KERNEL_STATUS_OK);
}

TEST(SimulationInterface, RefusedInputs) {
    int simulation = XQSimulation_createOperation(0);
    ASSERT_GT(simulation, 0);
    // Both corners lie at z = 5, so the box has no height.
    double lo[3] = {0, 0, 5}, hi[3] = {10, 10, 5};
    EXPECT_NE(XQSimulation_setStockBox(simulation, lo, hi), XQ_KERNEL_STATUS_OK);
    EXPECT_NE(verifyText(simulation).find("no extent"), std::string::npos);
    // The first number is the axis, 0 being X, and the last is the radius. The first cylinder has
    // radius 0 and the second names axis 3.
    XQSimulationCylinder flat{2, 0, 0, 0, 0, 10, 0}, sideways{3, 0, 0, 0, 0, 10, 1};
    EXPECT_NE(XQSimulation_setStockCylinder(simulation, &flat), XQ_KERNEL_STATUS_OK);
    EXPECT_NE(XQSimulation_setStockCylinder(simulation, &sideways), XQ_KERNEL_STATUS_OK);
    std::u16string missing = u"/nonexistent/stock.stl";
    EXPECT_NE(XQSimulation_setSTL(simulation, 0, missing.data(), static_cast<int>(missing.size())), 0);

    // A quarter turn about Z: X and Y change places, one with its sign flipped, and Z stays. It is
    // refused with a negative number where a section index would be.
    const double tilted[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_LT(XQSimulation_addSection(simulation, tilted, 0), 0);
    // No matrix at all is accepted. The index is 0, so the refused section before it has not used
    // one up.
    int section = XQSimulation_addSection(simulation, nullptr, 0);
    ASSERT_EQ(section, 0);
    // One segment has a type that is refused, the other a coordinate that is not a number. Each is
    // tried alone in a path of one segment.
    XQSegment unknown = segment(1, 1, 1, 512), nan = segment(NAN, 1, 1);
    XQSimulationPath path{&unknown, 1, 0, 0, 0};
    EXPECT_EQ(XQSimulation_addSectionPath(simulation, section, &path, 0), XQ_KERNEL_STATUS_INVALID_CONTOUR);
    path.segments = &nan;
    EXPECT_EQ(XQSimulation_addSectionPath(simulation, section, &path, 0), XQ_KERNEL_STATUS_INVALID_CONTOUR);
    path = XQSimulationPath{nullptr, 0, -1, 0, 0};  // a fragment without moves
    EXPECT_EQ(XQSimulation_addSectionPath(simulation, section, &path, -1), XQ_KERNEL_STATUS_OK);
    // The path is the one just accepted. Only the section index is wrong, as section 0 is the only
    // one there.
    EXPECT_EQ(XQSimulation_addSectionPath(simulation, 5, &path, -1), XQ_KERNEL_STATUS_INVALID_PARAMETERS);

    // Without stock and with a section that has no tool it cannot run; it
    // says why, finishes at once and hands out nothing.
    int status = 0;
    // The text must name both problems together, not just the first one met.
    std::string text = verifyText(simulation, &status);
    EXPECT_NE(status, XQ_KERNEL_STATUS_OK);
    EXPECT_NE(text.find("The stock cannot be used"), std::string::npos) << text;
    EXPECT_NE(text.find("Section 0 has no tool"), std::string::npos) << text;
    EXPECT_NE(XQSimulation_process(simulation, 1), XQ_KERNEL_STATUS_OK);
    EXPECT_EQ(stateOf(simulation).status, XQ_SIMULATION_STATUS_FINISHED);
    XQTriangles out{};
    EXPECT_NE(XQSimulation_getOutputTriangles(simulation, &out), XQ_KERNEL_STATUS_OK);
    // The refused run leaves the message as it was.
    EXPECT_EQ(verifyText(simulation), text);
    // Mended inputs make it Ready again.
    double top[3] = {10, 10, 6};
    // Only the upper corner changes: z now runs from 5 to 6. With a tool for section 0 as well,
    // both complaints are gone and the state goes from Finished back to Ready.
    EXPECT_EQ(XQSimulation_setStockBox(simulation, lo, top), XQ_KERNEL_STATUS_OK);
    XQSimulationTool endMill = tool(kFlatTool, 1);
    EXPECT_EQ(XQSimulation_setSectionTool(simulation, section, &endMill, 1), XQ_KERNEL_STATUS_OK);
    EXPECT_EQ(stateOf(simulation).status, XQ_SIMULATION_STATUS_READY);
    EXPECT_EQ(verifyText(simulation, &status), "");
    EXPECT_EQ(status, XQ_KERNEL_STATUS_OK);
    XQSimulation_deleteOperation(simulation);

    EXPECT_EQ(XQSimulation_process(12345678, 1), XQ_KERNEL_STATUS_INVALID_JOB);
    // Room for seven letters and the closing zero, so a longer message arrives cut off but still
    // terminated.
    char small[8];
    EXPECT_EQ(XQSimulation_verifyParameters(12345678, small, sizeof small), XQ_KERNEL_STATUS_INVALID_JOB);
    EXPECT_STREQ(small, "Simulat");
}

// The box asks for 1000 / 0.1 = 10000 columns and 10 / 0.1 = 100 rows. The cell size in the
// expected warning, 0.244141, is 1000 / 4096. These are warnings only, so the status stays OK.
TEST(SimulationInterface, WarningsForACoarserGridAndFiveAxisMoves) {
    int simulation = boxSimulation(Vector3D(0, 0, 0), Vector3D(1000, 10, 10), 0.1);
    XQSegment tilted = segment(5, 5, 9, XQ_TYPE_LINE_5D_AXIS, 0, 0.6, 0.8);
    // Two 5-axis moves in each of the first two sections and none in the third, to show that the
    // warning comes once per section and only where it applies.
    for (int section = 0; section < 2; ++section)
        ASSERT_TRUE(addCut(simulation, tool(kFlatTool, 1), {segment(0, 5, 9), tilted, tilted}));
    ASSERT_TRUE(addCut(simulation, tool(kFlatTool, 1), {segment(0, 5, 9), segment(5, 5, 9)}));
    int status = -1;
    std::string text = verifyText(simulation, &status);
    EXPECT_EQ(status, XQ_KERNEL_STATUS_OK);
    EXPECT_NE(text.find("needs 10000 x 100 cells; the stock is simulated with cells of 0.244141 mm"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Section 0 holds 5-axis moves"), std::string::npos) << text;
    EXPECT_NE(text.find("Section 1 holds 5-axis moves"), std::string::npos) << text;
    EXPECT_EQ(text.find("Section 2"), std::string::npos) << text;
    // The second search begins one letter after the first hit, so it finds only a repetition.
    EXPECT_EQ(text.find("Section 0", text.find("Section 0") + 1), std::string::npos) << "once a section";
    XQSimulation_deleteOperation(simulation);
}

// A run long enough to be caught in the middle: many ball moves on the
// largest grid.
int longSimulation() {
    // 400 / 0.1 gives 4000 cells a side, 16 million in all.
    int simulation = boxSimulation(Vector3D(0, 0, 0), Vector3D(400, 400, 50), 0.1);
    std::vector<XQSegment> path;
    // Each move after the first crosses the whole box in X, while Y climbs to 399.98 and Z sinks
    // from 45 to about 25.
    for (int k = 0; k < 20000; ++k)
        path.push_back(segment(k % 2 ? 400 : 0, k * 0.02, 45 - k * 0.001));
    addCut(simulation, tool(kBallTool, 5), path);
    return simulation;
}

TEST(SimulationInterface, StopEndsALongRunWithoutOutput) {
    int simulation = longSimulation();
    ASSERT_EQ(XQSimulation_process(simulation, 1), XQ_KERNEL_STATUS_OK);
    // Gives the run time to get going. The check after it makes sure the stop below meets a run in
    // progress, not one already finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(stateOf(simulation).status, XQ_SIMULATION_STATUS_PROCESSING);
    XQSimulation_stop(simulation);
    // A deadline, so that a stop without effect fails the test and does not hang it.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stateOf(simulation).status != XQ_SIMULATION_STATUS_FINISHED &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(stateOf(simulation).status, XQ_SIMULATION_STATUS_FINISHED);
    XQTriangles out{};
    EXPECT_NE(XQSimulation_getOutputTriangles(simulation, &out), XQ_KERNEL_STATUS_OK);
    int status = 0;
    EXPECT_EQ(verifyText(simulation, &status), "The simulation was stopped");
    EXPECT_NE(status, XQ_KERNEL_STATUS_OK);
    // Deleting a running simulation stops it as well.
    ASSERT_EQ(XQSimulation_process(simulation, 1), XQ_KERNEL_STATUS_OK);
    XQSimulation_deleteOperation(simulation);
}

// A stop is noticed inside a band of rows, not only between bands: each
// stage, handed a band of every row with the flag already set, does at most
// one row (or no move) of it; and the moves of a long toolpath are not all
// gone through before the first look.
TEST(SimulationInterface, EveryStageLooksAtTheStopWithinItsRows) {
    // 40 cells of 0.1 by 3000 cells of 0.1 cover the same 4 x 300 as the stock below, and the top
    // matches its height of 10.
    GridFrame frame;
    frame.columns = 40;
    frame.rows = 3000;
    frame.dx = frame.dy = 0.1;
    frame.top = 10;
    HeightMap map(frame);
    Stock stock = Stock::box(Vector3D(0, 0, 0), Vector3D(4, 300, 10));
    CutterProfile ball(ToolShape{kBallTool, 1});
    std::vector<LineMove> moves;
    // Rows of moves 0.15 apart, the last at y = 299.85, so that the whole length of the grid has
    // work to do.
    for (int k = 0; k < 2000; ++k) {
        moves.push_back({Vector3D(0, 0.15 * k, 5), Vector3D(4, 0.15 * k, 5), 0});
    }
    // Never reset between the two passes. The total checked in the second pass therefore also
    // shows that the stopped pass reported no moves.
    size_t reported = 0;
    auto progress = [&](size_t count) { reported += count; };
    // 20000 segments to the same point. Each must still give a line of its own, as the size check
    // below expects.
    std::vector<XQSegment> path(20000, XQSegment{XQ_TYPE_LINE, 0, 1, 2, 5, 0, 0, 0});
    // The stopped pass has to come first: it leaves the map without stock. The second pass then
    // fills, cuts, rounds and meshes the same map, each stage working on what the one before it
    // left.
    for (bool stopped : {true, false}) {
        SCOPED_TRACE(stopped);
        const std::atomic<bool> stop{stopped};
        std::vector<LineMove> lines;
        EXPECT_EQ(appendLineMoves(path, Vector3D(), 0.01, 0, lines, stop), !stopped);
        EXPECT_EQ(lines.size(), stopped ? 0 : path.size());
        int all = frame.rows;
        EXPECT_EQ(stock.fill(map, 0, all, stop), stopped ? 0 : all);
        if (!stopped) {
            EXPECT_EQ(cutMoves(map, moves, {ball}, 0, all, stop, progress), moves.size());
            EXPECT_EQ(reported, moves.size());
        } else {
            EXPECT_EQ(cutMoves(map, moves, {ball}, 0, all, stop, progress), 0u);
        }
        EXPECT_EQ(StockMesh::roundHeights(map, 0.5, 0, all, stop), stopped ? 0 : all);
        if (!stopped) {
            std::vector<double> triangles;
            StockMesh mesh(map);
            EXPECT_EQ(mesh.appendRows(0, all, triangles, stop), all);
            EXPECT_TRUE(isClosed(triangles, false));
        }
    }
    // A stopped mesh stage leaves its rows after the first look.
    StockMesh mesh(map);
    // The map still holds the cut stock from the second pass, so an empty result here comes from
    // the stop and not from a lack of material.
    std::vector<double> triangles;
    const std::atomic<bool> stop{true};
    EXPECT_EQ(mesh.appendRows(0, frame.rows, triangles, stop), 0);
    EXPECT_TRUE(triangles.empty());
}

// Each job runs once by itself and once beside the other. State shared between simulations would
// show up as a difference.
TEST(SimulationInterface, SimulationsInTwoThreadsAreIndependent) {
    auto make = [](int shape, double depth) {
        int simulation = boxSimulation(Vector3D(0, 0, 0), Vector3D(30, 30, 10), 0.2);
        std::vector<XQSegment> path;
        for (int k = 0; k < 40; ++k)
            path.push_back(segment(k % 2 ? 30 : 0, k * 0.75, depth));
        addCut(simulation, tool(shape, 2), path);
        return simulation;
    };
    int alone[2] = {make(kFlatTool, 8), make(kBallTool, 6)};
    std::vector<double> expected[2] = {runAndRead(alone[0]), runAndRead(alone[1])};
    int together[2] = {make(kFlatTool, 8), make(kBallTool, 6)};
    std::vector<double> found[2];
    // Each thread writes only its own element of found, and the join comes before found[1] is
    // read.
    std::thread other([&] { found[1] = runAndRead(together[1]); });
    found[0] = runAndRead(together[0]);
    other.join();
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(found[k].empty());
        // Compared exactly, without a tolerance: the same input must give the same doubles in the
        // same order.
        EXPECT_TRUE(found[k] == expected[k]) << "simulation " << k;
        XQSimulation_deleteOperation(alone[k]);
        XQSimulation_deleteOperation(together[k]);
    }
    // If both jobs gave the same mesh, swapped results would go unnoticed above.
    EXPECT_NE(expected[0], expected[1]);
}

// The caller passes the type, taken from the header with decltype, and the lookup goes by name
// alone, so the two must be kept in step by hand. A missing symbol is only recorded as a failure
// and null is returned.
template <class F>
F bind(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
}

TEST(SimulationInterface, ThroughTheLoadedLibrary) {
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
    // and not a later call. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded
    // afterwards.
    void* library = dlopen(XQSIMULATION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto create = bind<decltype(&XQSimulation_createOperation)>(library, "XQSimulation_createOperation");
    auto box = bind<decltype(&XQSimulation_setStockBox)>(library, "XQSimulation_setStockBox");
    auto setDouble =
        bind<decltype(&XQSimulation_setParameterDouble)>(library, "XQSimulation_setParameterDouble");
    auto section = bind<decltype(&XQSimulation_addSection)>(library, "XQSimulation_addSection");
    auto setTool = bind<decltype(&XQSimulation_setSectionTool)>(library, "XQSimulation_setSectionTool");
    auto addPath = bind<decltype(&XQSimulation_addSectionPath)>(library, "XQSimulation_addSectionPath");
    auto process = bind<decltype(&XQSimulation_process)>(library, "XQSimulation_process");
    auto triangles =
        bind<decltype(&XQSimulation_getOutputTriangles)>(library, "XQSimulation_getOutputTriangles");
    auto remove = bind<decltype(&XQSimulation_deleteOperation)>(library, "XQSimulation_deleteOperation");
    // Ends the test before a null pointer from bind could be called.
    ASSERT_FALSE(::testing::Test::HasFailure());

    int simulation = create(0);
    double lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
    ASSERT_EQ(box(simulation, lo, hi), 0);
    setDouble(simulation, XQ_SIMULATION_CELL_SIZE, 1);
    int id = section(simulation, nullptr, 0);
    // Radius 20 about (5, 5) covers the box, whose corners are only about 7.1 away.
    XQSimulationTool flat = tool(kFlatTool, 20);
    ASSERT_EQ(setTool(simulation, id, &flat, 20), 0);
    // Start and end are the same point, so the tool cuts standing still.
    XQSegment moves[] = {segment(5, 5, 4), segment(5, 5, 4)};
    XQSimulationPath path{moves, 2, 0, 0, 0};
    ASSERT_EQ(addPath(simulation, id, &path, 0), 0);
    ASSERT_EQ(process(simulation, 0), 0);
    XQTriangles out{};
    ASSERT_EQ(triangles(simulation, &out), 0);
    // The whole top is lowered to 4.
    std::vector<double> mesh(out.triangles, out.triangles + 9 * size_t{out.count});
    EXPECT_TRUE(isClosed(mesh, true));
    // 10 x 10 x 4 = 400.
    EXPECT_NEAR(enclosedVolume(mesh), 400, 1e-9);
    remove(simulation);
    // The mangled name of xqs::Simulation::compute(): the library must not export its C++ members.
    EXPECT_EQ(dlsym(library, "_ZN3xqs10Simulation7computeEv"), nullptr);
    dlclose(library);
}

}  // namespace
}  // namespace xqs::test
