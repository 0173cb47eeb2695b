/*
 * Tests how StockSimulation turns a toolpath and a stock shape into calls on the simulation
 * library, and how it treats the answers. The fixture's tests run over a recording library: script
 * sets the states it will report and clears its log, the simulation runs, and log is compared with
 * the calls expected. The last test uses the kernel and the simulation themselves, cuts a
 * hemisphere out of a box, and measures the mesh that remains. The library is looked up through
 * ApplicationContext when a StockSimulation is constructed, so the context and its folders have to
 * be set up first.
 */
#include "qor/kernel/StockSimulation.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <thread>
#include <tuple>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/InputStream.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/FacetStream.h"
#include "geometry/STLFile.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCToolpath.h"
#include "qor/ApplicationContext.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/parameters/Parameters.h"
#include "qor/tests/KernelTestSupport.h"
#include "standins/xqsimulation/XQSimulation.h"
#include "testsupport/TestEnvironment.h"

namespace {

// Every progress report, and the answer to give from the given report on.
class RecordingListener final : public ProgressListener {
public:
    // With the default limit the listener in practice never asks for a stop.
    explicit RecordingListener(size_t stopAt = SIZE_MAX) : stopAt_(stopAt) {}
    bool progress(uint64_t done, uint64_t total, const std::u16string&) override {
        reports.emplace_back(done, total);
        // The report is stored before the answer is worked out, so the refused one is in the list
        // too. With stopAt 2 the first report gives 1 < 2 and goes on, the second gives 2 < 2 and
        // stops.
        return reports.size() < stopAt_;
    }
    std::vector<std::pair<uint64_t, uint64_t>> reports;

private:
    size_t stopAt_;
};

// Keeps the facets it receives and how it was called.
class FacetCollector final : public FacetStream {
public:
    bool begin() override {
        // Each call leaves a word, so one string shows the order and also the number of batches.
        calls += "begin ";
        return true;
    }
    bool addFacets(const Facet* added, size_t count) override {
        calls += "add ";
        // The facets are copied, so the sender may reuse its buffer after the call.
        facets.insert(facets.end(), added, added + count);
        return true;
    }
    bool end() override {
        calls += "end";
        return true;
    }
    std::string calls;
    std::vector<Facet> facets;
};

NCToolpath::Fragment makeFragment(uint32_t section, int movementType, const std::vector<Vector3D>& points,
                                  bool fiveAxis = false) {
    NCToolpath::Fragment fragment;
    fragment.section = section;
    fragment.movementType = movementType;
    for (const Vector3D& point : points) {
        // Five-axis moves all get the same tool axis, (0, 1, 0), which can be recognised in the
        // log. With no points the loop adds nothing and the fragment has no moves.
        if (fiveAxis) {
            fragment.addMove5D(point, Vector3D(0, 1, 0), 100);
        } else {
            fragment.addMove(point, 100);
        }
    }
    return fragment;
}

NCTool makeTool(ToolType type, double diameter, double cornerRadius, double fluteLength = 20) {
    NCTool tool;
    tool.type = type;
    tool.diameter = diameter;
    tool.cornerRadius = cornerRadius;
    tool.fluteLength = fluteLength;
    return tool;
}

// Simulations over the recording library, whose states and output each test
// scripts; the fixture keeps the library loaded so its recording survives the
// simulations.
class StockSimulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApplicationContext::create().setKernelFolders({fromUTF8(QOR_RECORDING_SIMULATION_FOLDER)});
        // Opening the same file again gives the already loaded library, not a second copy, so the
        // log read here is the one the simulation writes to. Holding this handle keeps that log
        // alive after a simulation lets go of the library.
        library_ = ::dlopen(QOR_RECORDING_SIMULATION_FOLDER "/libXQSimulation.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        // dlsym returns an untyped pointer, so these signatures have to match the functions in the
        // recording library exactly; nothing checks them.
        log_ = reinterpret_cast<const char* (*)()>(::dlsym(library_, "recordingLog"));
        reset_ = reinterpret_cast<void (*)(const XQSimulationState*, int, int)>(
            ::dlsym(library_, "recordingReset"));
        ASSERT_TRUE(log_ != nullptr && reset_ != nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed, and then there may be no library to close.
        if (library_ != nullptr) {
            ::dlclose(library_);
        }
        ApplicationContext::destroy();
    }

    // Forgets the calls so far; the library then answers `states` in turn.
    void script(const std::vector<XQSimulationState>& states, int outputStatus = XQ_KERNEL_STATUS_OK) {
        // `outputStatus` is the library's answer when it is asked for its output, separate from
        // the states of the run.
        reset_(states.data(), static_cast<int>(states.size()), outputStatus);
    }
    std::string log() const { return log_(); }

    // A toolpath of one cutting fragment under tool 0.
    static NCToolpath oneCut() {
        NCToolpath toolpath;
        // Only section 0 exists, and the single fragment refers to it, so a run makes one library
        // section with one path.
        toolpath.sections.resize(1);
        toolpath.sections[0].tool = makeTool(TOOL_FLAT_END_MILL, 4, 0);
        toolpath.fragments.push_back(
            makeFragment(0, MovementType::CUTTING, {Vector3D(0, 0, 0), Vector3D(1, 0, 0)}));
        return toolpath;
    }

private:
    void* library_ = nullptr;
    const char* (*log_)() = nullptr;
    void (*reset_)(const XQSimulationState*, int, int) = nullptr;
};

// The last number is the finished share of the work, from 0 to 1, which the progress reports are
// computed from.
constexpr XQSimulationState finished{0, XQ_SIMULATION_STATUS_FINISHED, 1};

TEST_F(StockSimulationTest, SectionsFollowRisingToolIndicesAndFragmentsBecomePaths) {
    NCToolpath toolpath;
    // Section 0 gets no fragment and so never reaches the library: toolpath sections 1 and 2
    // become library sections 0 and 1 in the expected log.
    toolpath.sections.resize(3);
    toolpath.sections[1].tool = makeTool(TOOL_BALL_END_MILL, 6, 3);
    toolpath.sections[2].tool = makeTool(TOOL_BULL_NOSE_END_MILL, 10, 1, 30);
    toolpath.sections[2].tool.taperAngle = 2;
    toolpath.fragments.push_back(
        makeFragment(1, MovementType::CUTTING, {Vector3D(0, 0, 1), Vector3D(2, 0, 1)}));
    toolpath.fragments.push_back(
        makeFragment(2, MovementType::RAPID, {Vector3D(2, 0, 9), Vector3D(4, 0, 9)}));
    // A lower tool index joins the section of tool 2.
    toolpath.fragments.push_back(
        makeFragment(1, MovementType::LEAD_IN, {Vector3D(4, 0, 9), Vector3D(4, 1, 9)}));
    // A fragment without moves is an empty path of kind -1, whatever its type.
    toolpath.fragments.push_back(makeFragment(2, MovementType::CUTTING, {}));
    // Five-axis moves appear in the log with the flag 128 and the axis after a slash, while
    // three-axis moves have the flag 1 and a position only.
    toolpath.fragments.push_back(
        makeFragment(2, MovementType::CUTTING, {Vector3D(5, 0, 1), Vector3D(6, 0, 1)}, true));

    StockSimulation simulation;
    ASSERT_TRUE(simulation.isLoaded());
    simulation.setResolution(0.25);
    script({finished});
    EXPECT_TRUE(simulation.simulate(toolpath, nullptr));
    // The whole log is compared, so any extra, missing or reordered call fails. Tools are passed
    // by radius: the ball mill of diameter 6 gives "3 3 20 0", that is radius, corner radius,
    // flute length and taper angle, and the bull nose mill of diameter 10 gives "5 1 30 2". The
    // tool lines stand directly after the section they belong to, before its paths.
    EXPECT_EQ(log(),
              "real 18 0.25\n"
              "real 0 0.25\n"
              "int 17 1\n"
              "section 0\n"
              "tool 0 type 2 3 3 20 0 radius 3\n"
              "path 0 count 2 kind 0 0 1:0,0,1 1:2,0,1\n"
              "section 1\n"
              "tool 1 type 3 5 1 30 2 radius 5\n"
              "path 1 count 2 kind 2 2 1:2,0,9 1:4,0,9\n"
              "path 1 count 2 kind 3 3 1:4,0,9 1:4,1,9\n"
              "path 1 count 0 kind -1 -1\n"
              "path 1 count 2 kind 0 0 128:5,0,1/0,1,0 128:6,0,1/0,1,0\n"
              "verify 4096\n"
              "process 1\n");
}

TEST_F(StockSimulationTest, PassKindsByMovementType) {
    // The index is the movement type and the value is the kind passed to the library. Several
    // types share a kind, and type 3 has none although it is a valid index.
    const int32_t expected[] = {2, 3, 0, -1, 4, 8, 9, 5, 6, 7, 6, 10, 11, 0, 0, 1, 0};
    for (int type = 0; type < static_cast<int>(std::size(expected)); ++type) {
        EXPECT_EQ(getSimulationPassKind(type), expected[type]) << type;
    }
    // One past the last type and one before the first: values outside the table have no kind and
    // must not read beyond it.
    EXPECT_EQ(getSimulationPassKind(17), -1);
    EXPECT_EQ(getSimulationPassKind(-1), -1);
}

TEST_F(StockSimulationTest, ProgressIsReportedOutOfAThousandUntilFinished) {
    NCToolpath toolpath = oneCut();
    StockSimulation simulation;
    // The share is multiplied by 1000 and cut off, not rounded: 0.4567 gives 456. The final 1000
    // comes from the finished state.
    script({{0, XQ_SIMULATION_STATUS_PROCESSING, 0.4567},
            {0, XQ_SIMULATION_STATUS_PROCESSING, 0.999},
            finished});
    RecordingListener listener;
    EXPECT_TRUE(simulation.simulate(toolpath, &listener));
    EXPECT_EQ(listener.reports,
              (std::vector<std::pair<uint64_t, uint64_t>>{{456, 1000}, {999, 1000}, {1000, 1000}}));
}

// Each of these ends a run as failed; those that leave it running stop it.
TEST_F(StockSimulationTest, FailuresAndStopsAnswerFalse) {
    // Half done and not finished, so a run that sees only this state has to be ended from outside.
    const XQSimulationState running{0, XQ_SIMULATION_STATUS_PROCESSING, 0.5};
    struct Case {
        const char* name;
        std::vector<XQSimulationState> states;
        int outputStatus;
        size_t listenerStopsAt;
        bool stopped;
    };
    // `stopped` tells whether the library must be told to stop. That is needed while it may still
    // be working, but not once it has reported the end, even if it then has no output to give.
    const Case cases[] = {
        {"the listener answers false", {running}, XQ_KERNEL_STATUS_OK, 2, true},
        {"finished without output (failed or stopped run)",
         {running, finished},
         XQ_KERNEL_STATUS_ERROR,
         SIZE_MAX,
         false},
        {"a status the library does not define", {running, {0, 7, 0.5}}, XQ_KERNEL_STATUS_OK, SIZE_MAX, true},
        {"the state stands still", {running}, XQ_KERNEL_STATUS_OK, SIZE_MAX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NCToolpath toolpath = oneCut();
        StockSimulation simulation;
        // Set before the run and short, so the case whose state never moves ends after a tenth of
        // a second.
        simulation.setStallLimit(std::chrono::milliseconds(100));
        script(c.states, c.outputStatus);
        RecordingListener listener(c.listenerStopsAt);
        EXPECT_FALSE(simulation.simulate(toolpath, &listener));
        // The log is searched for the stop call, and finding one where none belongs is as wrong as
        // missing one.
        EXPECT_EQ(log().find("stop\n") != std::string::npos, c.stopped) << log();
    }

    // A path the library refuses ends before the run starts.
    NCToolpath toolpath = oneCut();
    // A path of 101 points is more than the recording library takes. The refusal has to end the
    // call while paths are still being handed over, so the log contains no "process".
    std::vector<Vector3D> many(101, Vector3D(1, 1, 1));
    toolpath.fragments.push_back(makeFragment(0, MovementType::CUTTING, many));
    StockSimulation simulation;
    script({finished});
    EXPECT_FALSE(simulation.simulate(toolpath, nullptr));
    EXPECT_EQ(log().find("process"), std::string::npos);
}

TEST_F(StockSimulationTest, AbortFromAnotherThreadEndsTheRunWithinASecond) {
    NCToolpath toolpath = oneCut();
    StockSimulation simulation;
    // No finished state is scripted, so a result within the time limit below has to come from the
    // abort.
    script({{0, XQ_SIMULATION_STATUS_PROCESSING, 0.5}});
    auto start = std::chrono::steady_clock::now();
    // The pause lets the run get under way first, so the abort meets simulate while it is waiting
    // for the library.
    std::thread aborter([&simulation] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        simulation.abort();
    });
    bool result = simulation.simulate(toolpath, nullptr);
    // The thread uses `simulation` by reference and must have ended before that object goes;
    // destroying a thread that was not joined would also end the program.
    aborter.join();
    EXPECT_FALSE(result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(log().find("stop\n"), std::string::npos);

    // An aborted simulation stays aborted.
    script({finished});
    EXPECT_FALSE(simulation.simulate(toolpath, nullptr));
    // The script call emptied the log, so an empty log now means that the second run did not reach
    // the library at all.
    EXPECT_EQ(log(), "");
}

TEST_F(StockSimulationTest, StockIsRefusedWithoutACallWhenItHasNoSize) {
    qortest::TempFolder home;
    // The file only has to exist: the recording library just notes the call, so a solid without
    // facets will do.
    std::ofstream(home / "stock.stl") << "solid s\nendsolid s\n";
    std::u16string existing = fromUTF8((home / "stock.stl").string());
    struct Case {
        const char* name;
        std::function<bool(StockSimulation&)> set;
        bool accepted;
        std::string call;
    };
    // A cylinder is given by base point, length, diameter and axis. With base (1, 2, 3), length 50
    // and diameter 20 the library gets radius 10, and for an axis along X or Y the height 3 + 10 =
    // 13; along Z the height stays 3. Sizes as small as 1e-9 count as none, just like 0. For a
    // model, the log holds the length of the path, since the temporary folder's name changes.
    const Case cases[] = {
        {"box",
         [](StockSimulation& s) {
             return s.setStockBox({Vector3D(0, 0, 0), Vector3D(10, 20, 5)});
         },
         true, "box 0 0 0 10 20 5\n"},
        {"box with equal z",
         [](StockSimulation& s) {
             return s.setStockBox({Vector3D(0, 0, 5), Vector3D(10, 20, 5)});
         },
         false, ""},
        {"box of 1e-9 in x",
         [](StockSimulation& s) {
             return s.setStockBox({Vector3D(0, 0, 0), Vector3D(1e-9, 20, 5)});
         },
         false, ""},
        // Lying along X or Y the axis is half the diameter above the base
        // point; standing along Z the cylinder starts at it.
        {"cylinder along x", [](StockSimulation& s) { return s.setStockCylinder(1, 2, 3, 50, 20, 0); }, true,
         "cylinder 0 1 2 13 50 10\n"},
        {"cylinder along y", [](StockSimulation& s) { return s.setStockCylinder(1, 2, 3, 50, 20, 1); }, true,
         "cylinder 1 1 2 13 50 10\n"},
        {"cylinder along z", [](StockSimulation& s) { return s.setStockCylinder(1, 2, 3, 50, 20, 2); }, true,
         "cylinder 2 1 2 3 50 10\n"},
        {"cylinder of no length", [](StockSimulation& s) { return s.setStockCylinder(1, 2, 3, 0, 20, 2); },
         false, ""},
        {"cylinder of no diameter",
         [](StockSimulation& s) { return s.setStockCylinder(1, 2, 3, 50, 1e-10, 2); }, false, ""},
        {"model", [&existing](StockSimulation& s) { return s.setStockModel(existing); }, true,
         "stl " + std::to_string(existing.size()) + "\n"},
        {"missing model", [](StockSimulation& s) { return s.setStockModel(u"/nowhere/stock.stl"); }, false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockSimulation simulation;
        // Clears the log after the constructor has run, so what is compared below comes from the
        // stock call alone.
        script({});
        EXPECT_EQ(c.set(simulation), c.accepted);
        EXPECT_EQ(log(), c.call);
    }
}

TEST_F(StockSimulationTest, TrianglesAreScaledFacetsWithoutNormals) {
    NCToolpath toolpath = oneCut();
    StockSimulation simulation;
    script({finished});
    // A finished run comes first, so that there is output to fetch.
    ASSERT_TRUE(simulation.simulate(toolpath, nullptr));
    FacetCollector collector;
    ASSERT_TRUE(simulation.getTriangles(collector, 25.4));
    // Exactly one batch, framed by one begin and one end.
    EXPECT_EQ(collector.calls, "begin add end");
    ASSERT_EQ(collector.facets.size(), 2u);
    // The factor 25.4 applies to each coordinate: this corner is (0, 1, 1) in the library's output
    // and arrives as (0, 25.4, 25.4).
    const FacetVertex& corner = collector.facets[1].vertices[2];
    EXPECT_EQ(corner.position[0], 0.0f);
    EXPECT_EQ(corner.position[1], 25.4f);
    EXPECT_EQ(corner.position[2], 25.4f);
    for (const Facet& facet : collector.facets) {
        for (const FacetVertex& vertex : facet.vertices) {
            EXPECT_EQ(vertex.normal[0], 0.0f);
            EXPECT_EQ(vertex.normal[1], 0.0f);
            EXPECT_EQ(vertex.normal[2], 0.0f);
        }
    }

    // Without output nothing reaches the stream.
    script({}, XQ_KERNEL_STATUS_ERROR);
    FacetCollector none;
    EXPECT_FALSE(simulation.getTriangles(none, 1));
    // Not even begin may be called, so a stream that writes a file is left untouched when there is
    // nothing to write.
    EXPECT_EQ(none.calls, "");
}

TEST_F(StockSimulationTest, WithoutALibraryEveryCallFails) {
    qortest::TempFolder empty;
    // The model file does exist, so its refusal below is due to the library and not to a missing
    // file.
    std::ofstream(empty / "stock.stl") << "solid s\nendsolid s\n";
    // A relative folder is never searched.
    ApplicationContext::getInstance()->setKernelFolders(
        {fromUTF8(empty.path().string()), fromUTF8(QOR_RECORDING_SIMULATION_FOLDER).substr(1)});
    // The folders were changed before this line because the library is looked up during
    // construction. The fixture still holds the recording library open, yet that does not make it
    // count as loaded here.
    StockSimulation simulation;
    EXPECT_FALSE(simulation.isLoaded());
    EXPECT_FALSE(simulation.setStockBox({Vector3D(0, 0, 0), Vector3D(1, 1, 1)}));
    EXPECT_FALSE(simulation.setStockCylinder(0, 0, 0, 1, 1, 2));
    EXPECT_FALSE(simulation.setStockModel(fromUTF8((empty / "stock.stl").string())));
    NCToolpath toolpath = oneCut();
    EXPECT_FALSE(simulation.simulate(toolpath, nullptr));
    FacetCollector collector;
    EXPECT_FALSE(simulation.getTriangles(collector, 1));
    // Has to be harmless without a library, as there is no run to stop.
    simulation.abort();

    // TearDown destroys the context once more, so destroying it twice has to be allowed.
    ApplicationContext::destroy();
    EXPECT_THROW(StockSimulation(), NullPointerException);
}

// Collects the facets of an STL file.
class FacetReader final : public FacetStream {
public:
    bool begin() override { return true; }
    bool addFacets(const Facet* added, size_t count) override {
        // Facets may arrive in several batches, so they are appended rather than replaced.
        facets.insert(facets.end(), added, added + count);
        return true;
    }
    bool end() override { return true; }
    std::vector<Facet> facets;
};

// Every edge used as often in one direction as in the other.
::testing::AssertionResult isClosed(const std::vector<Facet>& facets) {
    using Corner = std::tuple<float, float, float>;
    // Each facet side adds 1 for its own direction and takes 1 from the reverse. Where two
    // neighbours meet, one runs from A to B and the other from B to A, so both balances return to
    // 0; a side used by one facet only leaves 1 and -1. Corners are compared as exact floats, so
    // neighbours must have equal coordinates, not just close ones.
    std::map<std::pair<Corner, Corner>, int> edges;
    for (const Facet& facet : facets) {
        for (int k = 0; k < 3; ++k) {
            const float* a = facet.vertices[k].position;
            const float* b = facet.vertices[(k + 1) % 3].position;
            Corner from{a[0], a[1], a[2]};
            Corner to{b[0], b[1], b[2]};
            edges[{from, to}] += 1;
            edges[{to, from}] -= 1;
        }
    }
    for (const auto& [edge, balance] : edges) {
        if (balance != 0) {
            auto [x, y, z] = edge.first;
            return ::testing::AssertionFailure() << "open edge at " << x << ' ' << y << ' ' << z;
        }
    }
    return ::testing::AssertionSuccess();
}

// The rest-material road on the libraries themselves: the kernel's parallel
// finishing of a hemisphere, cut out of a box by the simulation, written as STL.
TEST(StockSimulationOfAToolpath, RemainingStockIsClosedAndFollowsTheOffsetHemisphere) {
    // This test does not use the fixture, so it creates the context itself and destroys it at the
    // end.
    ApplicationContext::create();
    qortest::TempFolder home;
    const double radius = 10;
    const double cutter = 2;
    const double leave = 0.5;
    const double resolution = 0.1;
    qortest::writeHemisphere(home / "part.stl", radius);

    Parameters parameters = qortest::ballFinishing(cutter, 0.01, 0.4);
    parameters.tool.fluteLength = 30;
    // Both allowances are the same, so the expected surface is simply the part moved out by 0.5: a
    // dome of radius 10.5 over a plate at height 0.5.
    parameters.set<double>(ParameterID::STOCK_TO_LEAVE, leave);
    parameters.set<double>(ParameterID::VERTICAL_STOCK_TO_LEAVE, leave);
    std::vector<KernelUtility::ToolpathSegment> segments;
    ASSERT_TRUE(qortest::computeToolpath(parameters, home / "part.stl", 21, segments));

    NCToolpath toolpath;
    toolpath.sections.resize(1);
    toolpath.sections[0].tool = parameters.tool;
    NCToolpath::Fragment fragment;
    for (const KernelUtility::ToolpathSegment& segment : segments) {
        toolpath.appendMove(Vector3D(segment.x, segment.y, segment.z), 1000, fragment, MovementType::CUTTING);
    }
    // The moves were gathered in the local fragment; this hands them over to the toolpath, which
    // would otherwise lack them.
    toolpath.addFragment(fragment);

    StockSimulation simulation;
    ASSERT_TRUE(simulation.isLoaded());
    simulation.setResolution(resolution);
    // The block reaches from z -2 to 12, above the 10.5 at which the remaining dome should end, so
    // there is material to remove everywhere on top.
    ASSERT_TRUE(simulation.setStockBox({Vector3D(-14, -14, -2), Vector3D(14, 14, 12)}));
    RecordingListener listener;
    ASSERT_TRUE(simulation.simulate(toolpath, &listener));
    ASSERT_FALSE(listener.reports.empty());
    EXPECT_EQ(listener.reports.back(), (std::pair<uint64_t, uint64_t>{1000, 1000}));
    std::u16string path = fromUTF8((home / "rest.stl").string());
    {
        // The inner block ends the writer before the file is read back, so nothing is still
        // waiting to be written.
        BinarySTLWriter writer(path);
        ASSERT_TRUE(simulation.getTriangles(writer, 1.0));
    }
    FacetReader reader;
    ASSERT_TRUE(readSTLFile(reader, path));
    ASSERT_FALSE(reader.facets.empty());
    EXPECT_TRUE(isClosed(reader.facets));

    // The top over the gentle part of the dome and over the plate: heights are
    // rounded up to whole resolution steps, and a flat cell stands for its
    // centre's height, which differs from its corners' by the slope.
    auto expectedTop = [&](double x, double y) {
        double across = std::hypot(x, y);
        double r = radius + leave;
        // Directly over the centre this gives 10.5, at a distance of 3 it gives the root of 110.25
        // - 9, about 10.06, and from 10.5 outwards the plate's 0.5.
        return across < r ? std::sqrt(r * r - across * across) : leave;
    };
    size_t dome = 0;
    size_t plate = 0;
    for (const Facet& facet : reader.facets) {
        const float* a = facet.vertices[0].position;
        const float* b = facet.vertices[1].position;
        const float* c = facet.vertices[2].position;
        // Exact equality is meant: the top of a cell has one height for all its corners, while a
        // wall has at least two. The small margin at -2 drops the underside of the block.
        bool horizontal = a[2] == b[2] && b[2] == c[2];
        if (!horizontal || a[2] <= -2 + 1e-3) {
            continue;  // walls between cells, and the bottom
        }
        for (const float* corner : {a, b, c}) {
            double across = std::hypot(corner[0], corner[1]);
            // Only corners less than 5 from the centre count as dome, where the slope stays below
            // 0.58.
            bool onDome = across < 0.5 * radius;
            // The plate starts at 10 + 4 + 0.5 = 14.5 from the centre. The block is only 14 wide
            // to each side, so just its four corners, which reach out to about 19.8, are measured.
            // The steep flank and the foot of the dome lie in between and are skipped.
            bool onPlate = across > radius + 2 * cutter + 0.5;
            if (!onDome && !onPlate) {
                continue;
            }
            double slope = onDome ? across / std::sqrt(radius * radius - across * across) : 0;
            double deviation = corner[2] - expectedTop(corner[0], corner[1]);
            // The band is wider upwards, since heights are rounded up by as much as one step of
            // 0.1. On the plate it runs from -0.02 to 0.12; near the edge of the dome zone the
            // slope of about 0.58 widens it to roughly -0.08 to 0.18.
            EXPECT_TRUE(deviation > -(0.02 + slope * resolution) &&
                        deviation < resolution + 0.02 + slope * resolution)
                << corner[0] << ' ' << corner[1] << ' ' << corner[2] << " deviates " << deviation;
            ++(onDome ? dome : plate);
        }
    }
    // Without these counts the test would also pass if no corner had fallen into either zone. They
    // count corners, three for each flat facet, not facets.
    EXPECT_GT(dome, 100u);
    EXPECT_GT(plate, 100u);
    ApplicationContext::destroy();
}

}  // namespace
