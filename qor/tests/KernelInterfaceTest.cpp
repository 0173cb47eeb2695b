/*
 * Drives the toolpath kernel through its two layers: the KernelUtility functions, which hold calls
 * back until an operation exists, and XQKernelInterface beneath them. A job follows a fixed order:
 * create the operation, add geometry and parameters, verify, generate, wait while it computes,
 * then fetch the toolpath. Some tests follow that road to the end and measure the cutting moves,
 * while others stop early or leave the library out to see how calls are refused. Where inputs
 * cannot be seen from outside, the tests read the JSON job file that a run saves in the temporary
 * folder. The application context supplies the kernel folders and that temporary folder, so it
 * must exist before an interface is built.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <picojson.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <numbers>
#include <set>
#include <thread>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/locale/LocaleTable.h"
#include "base/system/TempFiles.h"
#include "geometry/Boundary2D.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/Polyline3D.h"
#include "geometry/Vector3D.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/kernel/XQKernelInterface.h"
#include "qor/parameters/Parameters.h"
#include "qor/tests/KernelTestSupport.h"
#include "testsupport/TestEnvironment.h"

using qortest::waitWhileComputing;
using qortest::writeHemisphere;

namespace {

// A fresh application context for each test, with its default kernel folders.
class KernelInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationContext::create(); }
    // Also runs after the test that has already destroyed the context itself, so a second
    // destroy() in a row has to be harmless.
    void TearDown() override { ApplicationContext::destroy(); }

    // Sets the strategy and nothing else. That is enough to create an operation, but tests that
    // compute a toolpath need further parameters or a built-in set.
    static Parameters withStrategy(Strategy::Type strategy) {
        Parameters parameters;
        parameters.set(ParameterID::STRATEGY, strategy);
        return parameters;
    }
};

// The kernel library's own parameter functions, for writing the few kernel
// parameters a run needs straight onto an operation.
class KernelParameters {
public:
    KernelParameters() {
        // The first kernel folder that holds the library, as the kernel interface finds it.
        std::string path;
        // If no folder holds the library, `path` ends as the last candidate, and the load below
        // then fails with a message that names it.
        for (const std::u16string& folder : ApplicationContext::getInstance()->getKernelFolders()) {
            path = toUTF8(folder) + "/libXQKernel.so";
            if (::access(path.c_str(), F_OK) == 0) {
                break;
            }
        }
        // Loading a path that the kernel interface already has open yields the same library
        // instance, so the setters found here act on the operations that the interface created.
        library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // An ASSERT cannot be used in a constructor because it returns a value-less result, so the
        // failure is only recorded here and the function pointers stay null for
        // parallelFinishing() to catch.
        EXPECT_NE(library_, nullptr) << ::dlerror();
        if (library_ != nullptr) {
            // The lookup knows nothing of the signature: the member's declared type must match the
            // library's function exactly.
            setInt_ = reinterpret_cast<decltype(setInt_)>(::dlsym(library_, "setParameterInt"));
            setDouble_ = reinterpret_cast<decltype(setDouble_)>(::dlsym(library_, "setParameterDouble"));
        }
    }
    // Gives up only the reference taken by the constructor; an interface that has the library open
    // keeps its own.
    ~KernelParameters() {
        if (library_ != nullptr) {
            ::dlclose(library_);
        }
    }
    // A copy would hold the same handle and close it a second time.
    KernelParameters(const KernelParameters&) = delete;
    KernelParameters& operator=(const KernelParameters&) = delete;

    // Parallel finishing with a ball cutter of `radius`, zig-zag at `stepover`,
    // clearance 40 and retract 20.
    void parallelFinishing(int operation, double radius, double stepover, double tolerance) const {
        // Ends only this helper when a function was not found; the calling test is marked as
        // failed but goes on.
        ASSERT_TRUE(setInt_ != nullptr && setDouble_ != nullptr);
        setInt_(operation, 0, 2);  // tool type: ball
        setDouble_(operation, 1, radius);
        setDouble_(operation, 5, tolerance);
        setInt_(operation, 6, 2);  // milling type: zig-zag
        setDouble_(operation, 18, stepover);
        setDouble_(operation, 62, 20);
        setDouble_(operation, 63, 40);
    }

private:
    void* library_ = nullptr;
    void (*setInt_)(int, int, int) = nullptr;
    void (*setDouble_)(int, int, double) = nullptr;
};

// With the library absent, both layers must refuse every call tried here without crashing, and
// must leave the caller's outputs alone. The first half goes through KernelUtility, the second
// straight to the interface.
TEST_F(KernelInterfaceTest, NoLibraryInAnyKernelFolderFailsEveryCallCleanly) {
    getNativeLocale(u"Built-in");  // the cause's text
    qortest::TempFolder empty;
    // A relative folder is never searched, even when it would hold the library.
    ApplicationContext::getInstance()->setKernelFolders({fromUTF8(empty.path().string()), u"."});

    // Built only after the folders are set, because the interface looks for the library in its
    // constructor.
    KernelUtility::Kernel kernel;
    // Gives access to the interface behind the utility layer, so that the later calls can bypass
    // its gates.
    auto* direct = dynamic_cast<XQKernelInterface*>(kernel.kernel.get());
    ASSERT_NE(direct, nullptr);
    EXPECT_FALSE(direct->isLoaded());

    Parameters parameters = withStrategy(Strategy::PARALLEL);
    // The inputs hold at least one element each. An empty list can be accepted as nothing to do,
    // so a refusal would not then point to the missing library.
    std::list<Boundary2D> boundaries(1);
    std::vector<Polyline3D> curves(1);
    std::vector<Vector3D> positions{Vector3D(1, 2, 3)};
    std::vector<KernelUtility::ToolpathSegment> toolpath(2);
    int32_t invalid = 0;
    std::string message;

    EXPECT_FALSE(KernelUtility::createOperation(kernel, parameters, 7));
    // The cause names the library looked for and the loader's reason.
    const std::string cause = toUTF8(direct->GetCreationFailure());
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(cause.rfind("The toolpath kernel library could not be loaded: " +
                              (empty.path() / "libXQKernel.so").string() + ": ",
                          0),
              0u)
        << cause;
    // The system's own text for a file that does not exist, so the check holds whatever wording
    // the platform uses.
    EXPECT_NE(cause.find(std::strerror(ENOENT)), std::string::npos) << cause;
    // The path once: the loader's own naming of it is left out.
    const std::string library = (empty.path() / "libXQKernel.so").string();
    // The second search starts one character after the first hit, so it finds only a further
    // occurrence of the path.
    EXPECT_EQ(cause.find(library, cause.find(library) + 1), std::string::npos) << cause;
    EXPECT_FALSE(KernelUtility::loadStl(kernel, 0, u"/nowhere.stl"));
    EXPECT_FALSE(KernelUtility::addMachiningBoundary(kernel, curves, 0.01));
    EXPECT_FALSE(KernelUtility::addTiltCurves(kernel, curves, 0.01));
    EXPECT_FALSE(KernelUtility::addMachiningBoundary(kernel, boundaries, false, 0.01, invalid));
    EXPECT_FALSE(KernelUtility::addStockBoundary(kernel, boundaries, 0.01));
    EXPECT_FALSE(KernelUtility::addPredrillPositions(kernel, positions, 1, invalid));
    EXPECT_FALSE(KernelUtility::setFixedZlevels(kernel, {1.0}));
    EXPECT_FALSE(KernelUtility::addToolpath(kernel, toolpath, 0.01));
    EXPECT_FALSE(KernelUtility::setParameters(kernel, parameters, 0, BoundingBox3D(), 1));
    EXPECT_FALSE(KernelUtility::verifyParameters(kernel, message));
    EXPECT_FALSE(KernelUtility::generateToolpath(kernel));
    // The utility layer replaces the -1 by the stopped state, whereas the interface below leaves
    // the variable as it was.
    int32_t state = -1;
    KernelUtility::getState(kernel, state);
    EXPECT_EQ(state, KernelUtility::KernelStopped);
    std::vector<KernelUtility::ToolpathSegment> output;
    EXPECT_FALSE(KernelUtility::getToolpath(kernel, output));
    EXPECT_TRUE(output.empty());
    EXPECT_EQ(invalid, 0);
    EXPECT_TRUE(message.empty());

    // The ungated calls, and every call straight on the interface, answer
    // nothing rather than reaching for a library that is not there.
    EXPECT_EQ(KernelUtility::getProgress(kernel), 0.0);
    KernelUtility::control(kernel);
    EXPECT_TRUE(KernelUtility::getErrors(kernel).empty());
    EXPECT_TRUE(KernelUtility::getWarnings(kernel).empty());
    EXPECT_FALSE(direct->CreateOperation(parameters, 7));
    EXPECT_FALSE(direct->LoadStl(0, u"/nowhere.stl"));
    EXPECT_FALSE(direct->AddMachiningBoundary(boundaries, true, 0.01, invalid));
    EXPECT_FALSE(direct->AddStockBoundary(boundaries, 0.01));
    EXPECT_FALSE(direct->AddPredrillPositions(positions, 1, invalid));
    EXPECT_FALSE(direct->SetFixedZlevels({1.0}));
    EXPECT_FALSE(direct->AddToolpath(toolpath, 0.01));
    EXPECT_FALSE(direct->VerifyParameters(message));
    EXPECT_FALSE(direct->GenerateToolpath());
    EXPECT_FALSE(direct->Run());
    // Reset because the utility call above has overwritten it; only then does -1 afterwards prove
    // that GetState() wrote nothing.
    state = -1;
    direct->GetState(state);
    EXPECT_EQ(state, -1);
    EXPECT_FALSE(direct->GetToolpath(output));
    EXPECT_TRUE(direct->GetErrors().empty());
}

// The kernel folders come from the context, so without one the constructor throws instead of
// yielding an unloaded interface.
TEST_F(KernelInterfaceTest, NeedsTheApplicationContext) {
    ApplicationContext::destroy();
    EXPECT_THROW(XQKernelInterface(), NullPointerException);
}

// The kernel strategy depends on more than the strategy parameter: contour gives 4 but 26 with
// spiral set, and drilling gives 35 but 39 with five axes. A job number of 0 or a set without a
// strategy creates nothing.
TEST_F(KernelInterfaceTest, CreateOperationPicksTheKernelStrategy) {
    struct Case {
        const char* name;
        Parameters parameters;
        int32_t jobNumber;
        bool created;
        int32_t kernelStrategy;
    };
    Parameters spiral = withStrategy(Strategy::CONTOUR);
    spiral.set(ParameterID::SPIRAL, true);
    // Sets the parameter to false instead of leaving it out, to show that its value decides and
    // not its mere presence.
    Parameters noSpiral = withStrategy(Strategy::CONTOUR);
    noSpiral.set(ParameterID::SPIRAL, false);
    Parameters pencil = withStrategy(Strategy::PENCIL);
    pencil.set(ParameterID::STEEP_AREAS_SLOPE_CUTTING_MODE, 2);
    Parameters fiveAxisDrilling = withStrategy(Strategy::DRILLING);
    fiveAxisDrilling.set(ParameterID::FIVE_AXIS, true);
    const Case cases[] = {
        {"job number 0", withStrategy(Strategy::PARALLEL), 0, false, 0},
        {"no strategy", Parameters(), 3, false, 0},
        {"contour", withStrategy(Strategy::CONTOUR), 3, true, 4},
        {"contour, spiral false", noSpiral, 3, true, 4},
        {"contour, spiral", spiral, 3, true, 26},
        {"pencil, steep mode 2", pencil, 3, true, 29},
        {"drilling", withStrategy(Strategy::DRILLING), 3, true, 35},
        {"drilling, five axis", fiveAxisDrilling, 3, true, 39},
        {"parallel", withStrategy(Strategy::PARALLEL), 3, true, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XQKernelInterface kernel;
        // Separates a refused operation from a library that could not be loaded, which would make
        // the refusal rows pass for the wrong reason.
        ASSERT_TRUE(kernel.isLoaded());
        EXPECT_EQ(kernel.CreateOperation(c.parameters, c.jobNumber), c.created);
        // The operation id doubles as the sign of success: it is negative as long as no operation
        // exists.
        EXPECT_EQ(kernel.getOperationId() >= 0, c.created);
        // The rows that create nothing carry 0 as a filler for the kernel strategy, so it is not
        // compared.
        if (c.created) {
            EXPECT_EQ(kernel.getKernelStrategy(), c.kernelStrategy);
            EXPECT_EQ(kernel.getJobNumber(), c.jobNumber);
        }
    }
}

// Pins both translation tables by number. The strategy table sees no other parameters, so the
// variants 26, 29 and 39 that CreateOperation() can choose do not appear in it.
TEST_F(KernelInterfaceTest, StrategyAndToolTables) {
    const std::pair<int32_t, int32_t> strategies[] = {
        {0, 4},   {1, 3},   {2, 7},   {3, 34},  {4, 20},  {5, 24},  {6, 30},  {7, 31},  {8, 6},
        {9, 5},   {10, 1},  {11, 2},  {12, 14}, {13, 8},  {14, 28}, {15, 18}, {16, 32}, {17, 0},
        {18, 22}, {19, 27}, {20, 36}, {21, 35}, {22, 37}, {23, 40}, {24, 0},  {-1, 0}};
    // Values outside the table, such as 24 and -1, must fall back to 0.
    for (auto [strategy, kernel] : strategies) {
        EXPECT_EQ(getKernelStrategy(static_cast<Strategy::Type>(strategy)), kernel) << strategy;
    }
    const std::pair<int32_t, int32_t> tools[] = {
        {5, 1},  {9, 1},   {6, 2},   {11, 2},  {7, 3},   {1, 4},   {20, 4},  {22, 5}, {24, 8}, {8, 9},
        {17, 9}, {15, 10}, {16, 10}, {14, 11}, {13, 12}, {10, 13}, {12, 14}, {0, 0},  {18, 0}, {33, 0}};
    // Several tool types share one kernel type, for instance 5 and 9 both give 1, so the table
    // cannot be read backwards. Types without a counterpart give 0.
    for (auto [tool, kernel] : tools) {
        EXPECT_EQ(GetToolType(static_cast<ToolType>(tool)), kernel) << tool;
    }
}

// Here the library is present, so the refusals come from the order of calls and from the job's
// content. Creating the operation opens the gate, a successful verification is needed before
// generating, and a toolpath exists only after a run.
TEST_F(KernelInterfaceTest, UtilityGatesWithTheLibraryLoaded) {
    KernelUtility::Kernel kernel;
    std::string message;
    // Nothing reaches the kernel before its operation exists.
    EXPECT_FALSE(KernelUtility::verifyParameters(kernel, message));
    ASSERT_TRUE(KernelUtility::createOperation(kernel, withStrategy(Strategy::DRILLING), 5));
    EXPECT_TRUE(kernel.created);
    // Accepted although there is no such file, so a true answer here says nothing about whether
    // the mesh can be read.
    EXPECT_TRUE(KernelUtility::loadStl(kernel, 0, u"/nowhere/part.stl"));

    // Without positions or a tool the kernel refuses the job; no run starts.
    EXPECT_FALSE(KernelUtility::verifyParameters(kernel, message));
    // A refusal by the kernel brings a reason, unlike the earlier refusal at the gate.
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(KernelUtility::generateToolpath(kernel));
    int32_t state = -1;
    KernelUtility::getState(kernel, state);
    EXPECT_EQ(state, KernelUtility::KernelStopped);
    // Starts with one segment, so that the unchanged size shows that a failed fetch neither clears
    // nor extends the caller's list.
    std::vector<KernelUtility::ToolpathSegment> output(1);
    EXPECT_FALSE(KernelUtility::getToolpath(kernel, output));
    EXPECT_EQ(output.size(), 1u);
}

// Covers a run that is cut short: the kernel goes back to ready instead of done, there is no
// toolpath to fetch, and the stop is not reported as an error.
TEST_F(KernelInterfaceTest, StopReturnsTheKernelToReady) {
    qortest::TempFolder home;
    writeHemisphere(home / "part.stl", 10);
    KernelUtility::Kernel kernel;
    ASSERT_TRUE(KernelUtility::createOperation(kernel, withStrategy(Strategy::PARALLEL), 9));
    // The raw setters address an operation by its id, which only the interface itself can tell.
    auto* direct = dynamic_cast<XQKernelInterface*>(kernel.kernel.get());
    KernelParameters parameters;
    // Fine enough that the run is still going when the stop comes.
    parameters.parallelFinishing(direct->getOperationId(), 2, 0.002, 0.001);
    ASSERT_TRUE(KernelUtility::loadStl(kernel, 0, fromUTF8((home / "part.stl").string())));
    std::string message;
    ASSERT_TRUE(KernelUtility::verifyParameters(kernel, message)) << message;
    ASSERT_TRUE(KernelUtility::generateToolpath(kernel));
    // Asks the run to stop but does not wait for it, hence the polling on the next line.
    KernelUtility::control(kernel);
    EXPECT_EQ(waitWhileComputing(kernel), KernelUtility::KernelReady);
    // Stays false because only a run that reached its end may release a toolpath.
    EXPECT_FALSE(kernel.done);
    std::vector<KernelUtility::ToolpathSegment> output;
    EXPECT_FALSE(KernelUtility::getToolpath(kernel, output));
    EXPECT_TRUE(KernelUtility::getErrors(kernel).empty());
}

// The regeneration's road: a parallel finishing job through KernelUtility on
// the kernel library, its parameters written by the parameter writer.
TEST_F(KernelInterfaceTest, ParallelFinishingOfAHemisphereLiesOnTheOffsetSurface) {
    qortest::TempFolder home;
    const double radius = 10;
    const double cutter = 2;
    const double tolerance = 0.01;
    writeHemisphere(home / "part.stl", radius);
    std::vector<KernelUtility::ToolpathSegment> segments;
    ASSERT_TRUE(qortest::computeToolpath(qortest::ballFinishing(cutter, tolerance, 1.0), home / "part.stl",
                                         12, segments));

    // Over the dome the ball's centre keeps the cutter radius from the sphere
    // (the facets lie up to 0.007 inside it); over the plate the tip is on it.
    const double overDome = std::sqrt((radius + cutter) * (radius + cutter) - cutter * cutter) - 0.1;
    size_t onDome = 0;
    size_t onPlate = 0;
    for (const KernelUtility::ToolpathSegment& segment : segments) {
        // Considers only straight cutting moves; rapids, leads and arcs need not lie on the offset
        // surface at their ends.
        if (segment.moveKind != 1 || segment.type != 1) {
            continue;
        }
        double across = std::hypot(segment.x, segment.y);
        // The ball's tip comes down to the plate when its centre is 2 high, which is sqrt(12 * 12
        // - 2 * 2) = 11.83 from the axis. Less the margin, moves within 11.73 are judged against
        // the dome and those beyond 12.1 against the plate. The band between them, where the ball
        // may touch both, is left unjudged.
        if (across < overDome) {
            // The segment gives the tip, and adding the cutter radius to z gives the ball's
            // centre. At the top of the dome the tip is at z 10, so the centre is 12 from the
            // origin and the offset is 0.
            double offset = std::hypot(segment.x, segment.y, segment.z + cutter) - (radius + cutter);
            EXPECT_TRUE(offset > -(tolerance + 0.01) && offset < tolerance)
                << segment.x << ' ' << segment.y << ' ' << segment.z;
            ++onDome;
        } else if (across > radius + cutter + 0.1) {
            EXPECT_NEAR(segment.z, 0, tolerance) << segment.x << ' ' << segment.y;
            ++onPlate;
        }
    }
    // Without these minimum counts, an empty toolpath or one that missed an area would pass, since
    // the loop would then check nothing there.
    EXPECT_GT(onDome, 100u);
    EXPECT_GT(onPlate, 10u);
}

// A flat end mill roughing the hemisphere's plate leaves the axial stock on
// it: the radial value when the axial switch is off (as the sheet and the NCI
// mean it), the axial one when it is on. The plate once came out cut to size.
TEST_F(KernelInterfaceTest, FlatRoughingLeavesTheAxialStockOnTheFloor) {
    qortest::TempFolder home;
    writeHemisphere(home / "part.stl", 10);
    // The two stock values differ on purpose, 0.5 radial and 0.2 axial, so the height of the floor
    // tells which of them was applied.
    const struct {
        bool explicitAxial;
        double floor;
    } cases[] = {{false, 0.5}, {true, 0.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.explicitAxial ? "axial switch on" : "axial switch off");
        Parameters set(Strategy::POCKET, UNIT_MILLIMETERS);
        set.tool.type = TOOL_FLAT_END_MILL;
        set.tool.diameter = 6;
        set.tool.cornerRadius = 0;
        set.set<double>(ParameterID::TOLERANCE, 0.01);
        set.set<double>(ParameterID::HORIZONTAL_STOCK_TO_LEAVE, 0.5);
        set.set<double>(ParameterID::VERTICAL_STOCK_TO_LEAVE, 0.2);
        set.set(ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED, c.explicitAxial);
        set.set<double>(ParameterID::LINKING_RETRACT_HEIGHT, 20.0);
        set.set<double>(ParameterID::LINKING_CLEARANCE_HEIGHT, 40.0);
        set.set(ParameterID::LINKING_RETRACT_HEIGHT_ABSOLUTE, true);
        set.set(ParameterID::LINKING_CLEARANCE_HEIGHT_ABSOLUTE, true);
        std::vector<KernelUtility::ToolpathSegment> segments;
        ASSERT_TRUE(qortest::computeToolpath(set, home / "part.stl", 13, segments));
        // If the toolpath has no cutting move, this stays infinite and the comparison below fails.
        double lowest = HUGE_VAL;
        for (const KernelUtility::ToolpathSegment& segment : segments) {
            // Leads and links are left out, so that only the cutting depth decides the lowest
            // point.
            if (segment.moveKind == 1) {
                lowest = std::min(lowest, segment.z);
            }
        }
        // The plate lies at z 0, so the lowest cutting height is itself the stock that was left.
        EXPECT_NEAR(lowest, c.floor, 1e-6);
    }
}

// The built-in sets of the 2D strategies hold no tolerance; the writer sends
// the built-in one of the set's unit in its place, so each computes a closed
// contour to Done, in millimetres and in inches.
TEST_F(KernelInterfaceTest, TwoDimensionalStrategiesComputeFromTheirBuiltInSets) {
    qortest::TempFolder home;
    const double depth = -3;
    Boundary2D square(depth);
    const Vector2D corners[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    for (int k = 0; k < 4; ++k) {
        // The modulo joins the last corner back to the first, which makes the contour closed.
        square.add(Boundary2D::getLine(corners[k], corners[(k + 1) % 4]));
    }
    // The box has no height: both of its corners lie at the contour's depth.
    const BoundingBox3D box(Vector3D(0, 0, depth), Vector3D(40, 40, depth));
    for (Strategy::Type strategy :
         {Strategy::ADAPTIVE_CLEARING_2D, Strategy::CONTOUR_2D, Strategy::POCKET_2D}) {
        for (Unit unit : {UNIT_MILLIMETERS, UNIT_INCHES}) {
            SCOPED_TRACE(std::to_string(strategy) + (unit == UNIT_INCHES ? " in inches" : " in millimetres"));
            const Parameters parameters(strategy, unit);
            // Guards the premise of the test. If a built-in set gained a tolerance, the writer's
            // replacement would no longer be exercised.
            ASSERT_FALSE(parameters.contains(ParameterID::TOLERANCE));
            KernelUtility::Kernel kernel;
            int32_t invalid = 0;
            std::string message;
            ASSERT_TRUE(KernelUtility::createOperation(kernel, parameters, 40));
            ASSERT_TRUE(KernelUtility::addMachiningBoundary(kernel, std::list<Boundary2D>{square}, false,
                                                            0.01, invalid));
            // The same unit goes to the built-in set and to the writer. The coordinates are not
            // converted, so the square measures 40 in either unit and one set of expectations
            // serves both.
            ASSERT_NO_THROW(KernelUtility::setParameters(kernel, parameters, 0, box, unit));
            ASSERT_TRUE(KernelUtility::verifyParameters(kernel, message)) << message;
            ASSERT_TRUE(KernelUtility::generateToolpath(kernel));
            // A failure here prints the kernel's own errors, as the state alone would not tell why
            // the run stopped.
            ASSERT_EQ(waitWhileComputing(kernel), KernelUtility::KernelDone)
                << ::testing::PrintToString(KernelUtility::getErrors(kernel));
            std::vector<KernelUtility::ToolpathSegment> segments;
            ASSERT_TRUE(KernelUtility::getToolpath(kernel, segments));
            size_t cutting = 0;
            for (const KernelUtility::ToolpathSegment& segment : segments) {
                if (segment.moveKind != 1) {
                    continue;
                }
                ++cutting;
                EXPECT_NEAR(segment.z, depth, 1e-6);
                if (strategy != Strategy::CONTOUR_2D) {  // the contour runs outside the square
                    EXPECT_TRUE(segment.x > 0 && segment.x < 40 && segment.y > 0 && segment.y < 40)
                        << segment.x << ' ' << segment.y;
                }
            }
            // At least four cutting moves, so that the checks in the loop cannot pass on an empty
            // toolpath.
            EXPECT_GT(cutting, 3u);
        }
    }
}

// The job file a run wrote; null when there is none.
picojson::value readJob(const std::filesystem::path& path) {
    // A file that cannot be opened leaves the value null without a failure of its own, whereas
    // text that does not parse is reported with its path.
    std::ifstream in(path);
    picojson::value job;
    if (in) {
        std::string error = picojson::parse(job, in);
        EXPECT_EQ(error, "") << path;
    }
    return job;
}

// The intermediate folder option may be a plain name, which is placed below the product folder, or
// a full path, which is used as it stands. Both forms are tried after the default.
TEST_F(KernelInterfaceTest, TemporaryFolderIsTheIntermediateFolderInTheProductFolder) {
    qortest::TempFolder home;  // the private temporary folder lies in it
    const std::filesystem::path product = std::filesystem::path(toUTF8(getTempFolder())) / "Lumaro";
    ApplicationContext* context = ApplicationContext::getInstance();
    EXPECT_EQ(context->getTemporaryFolder(), fromUTF8((product / "qor").string()));
    // Only the product folder is made; the intermediate one is the regeneration's.
    EXPECT_TRUE(std::filesystem::is_directory(product));
    EXPECT_FALSE(std::filesystem::exists(product / "qor"));

    Options::options().setIntermediateFolder(u"other");
    EXPECT_EQ(context->getTemporaryFolder(), fromUTF8((product / "other").string()));
    Options::options().setIntermediateFolder(fromUTF8(home.path().string()));
    EXPECT_EQ(context->getTemporaryFolder(), fromUTF8(home.path().string()));
    // Options outlive the context that each test creates, so the name that the first expectation
    // relies on is put back.
    Options::options().setIntermediateFolder(u"qor");
}

// The auxiliary jobs share one counter in the process; the test takes the
// number its first job got, whatever ran before it, and expects the others
// to follow.
TEST_F(KernelInterfaceTest, JobFilesAreNamedByJobNumberOrTheCounter) {
    qortest::TempFolder home;
    const std::filesystem::path folder =
        std::filesystem::path(toUTF8(ApplicationContext::getInstance()->getTemporaryFolder()));
    // Has to be made here: asking the context for the path creates only the product folder above
    // it.
    std::filesystem::create_directories(folder);

    // Each job gets its own interface and operation, so nothing but the process-wide counter links
    // one call to the next.
    auto runJob = [](int32_t strategy, int32_t jobNumber) {
        XQKernelInterface kernel;
        ASSERT_TRUE(kernel.CreateOperation(withStrategy(static_cast<Strategy::Type>(strategy)), jobNumber));
        kernel.Run();  // refused for want of inputs, but the job is saved first
    };
    auto names = [&folder] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    };
    // The folder must hold exactly this one file afterwards, since its name is what tells the test
    // where the counter stands.
    runJob(20, -3);
    const std::set<std::string> first = names();
    ASSERT_EQ(first.size(), 1u);
    int number = 0;
    // The spelling is that of the real file names, so it has to stay as it is for the number to be
    // read.
    ASSERT_EQ(std::sscanf(first.begin()->c_str(), "silhoutte%d.json", &number), 1) << *first.begin();
    runJob(20, -3);
    runJob(14, -1);
    runJob(20, -3);
    runJob(20, -7);  // takes a number without a file
    runJob(13, -2);
    // If the first job got number 7, the following ones get 8 to 12 in the order they ran. The job
    // with -7 uses up 11 but leaves no file, so the offset job is the one named with 12.
    auto name = [number](const char* kind, int offset) {
        return kind + std::to_string(number + offset) + ".json";
    };
    EXPECT_EQ(names(), (std::set<std::string>{name("silhoutte", 0), name("silhoutte", 1), name("fillets", 2),
                                              name("silhoutte", 3), name("offset", 5)}));
    // The file records the kernel's number for the strategy: strategy 14 is stored as 28, as in
    // the table test.
    EXPECT_EQ(readJob(folder / name("fillets", 2)).get("strategy").get<double>(), 28);

    // A regeneration's job is named by its operation and written again by
    // every run, the inputs of the last run in it.
    XQKernelInterface kernel;
    ASSERT_TRUE(kernel.CreateOperation(withStrategy(Strategy::PARALLEL), 17));
    // The answer is ignored, because this job lacks a mesh and a tool; what matters is that it is
    // saved before it is refused.
    kernel.GenerateToolpath();
    EXPECT_TRUE(readJob(folder / "job17.json").get("zLevels").get<picojson::array>().empty());
    ASSERT_TRUE(kernel.SetFixedZlevels({12.5}));
    kernel.GenerateToolpath();
    picojson::value job = readJob(folder / "job17.json");
    const picojson::array& levels = job.get("zLevels").get<picojson::array>();
    ASSERT_EQ(levels.size(), 1u);
    // An exact comparison is sound because 12.5 has an exact binary form and survives the way
    // through text.
    EXPECT_EQ(levels[0].get<double>(), 12.5);
}

// Follows the boundaries into the saved job file to see how entities become contour segments: open
// contours are closed, tiny line steps are dropped and arcs keep their turning direction.
TEST_F(KernelInterfaceTest, BoundariesReachTheKernelAsContours) {
    qortest::TempFolder home;
    const std::filesystem::path folder =
        std::filesystem::path(toUTF8(ApplicationContext::getInstance()->getTemporaryFolder()));
    std::filesystem::create_directories(folder);
    // All boundaries lie at depth -2, the z value expected of each segment further down.
    auto boundary = [](std::vector<Boundary2D::Entity> entities) {
        Boundary2D result(-2);
        result.entities = std::move(entities);
        return result;
    };
    auto line = [](double x0, double y0, double x1, double y1) {
        return Boundary2D::getLine(Vector2D(x0, y0), Vector2D(x1, y1));
    };
    // Its last end within 1e-5 of its start: no closing copy.
    Boundary2D square =
        boundary({line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 10), line(0, 10, 5e-6, 0)});
    Boundary2D open = boundary({line(0, 0, 10, 0), line(10, 0, 10, 10)});
    // An end 1e-6 from the one before is dropped; arcs are kept whatever their ends.
    Boundary2D near =
        boundary({line(0, 0, 10, 0), line(10, 0, 10 + 1e-6, 0), line(10, 0, 10, 10), line(10, 10, 0, 0)});
    Boundary2D arcs = boundary({Boundary2D::getArc(Vector2D(0, 0), Vector2D(10, 0), Vector2D(5, 0), false),
                                Boundary2D::getArc(Vector2D(10, 0), Vector2D(10, 0), Vector2D(15, 0), true)});

    XQKernelInterface kernel;
    ASSERT_TRUE(kernel.CreateOperation(withStrategy(Strategy::PARALLEL), 31));
    int32_t invalid = 0;
    EXPECT_TRUE(
        kernel.AddMachiningBoundary(std::list<Boundary2D>{square, open, near, arcs}, false, 0.01, invalid));
    EXPECT_EQ(invalid, 0);
    // The same square again, now as stock, so that only the contour type tells it from the first
    // one: 2 instead of 1.
    EXPECT_TRUE(kernel.AddStockBoundary(std::list<Boundary2D>{square}, 0.01));
    // Called for the job file it writes, not for a toolpath.
    kernel.GenerateToolpath();

    picojson::value job = readJob(folder / "job31.json");
    const picojson::array& contours = job.get("contours").get<picojson::array>();
    struct Expected {
        int type;
        std::vector<std::array<double, 3>> points;
    };
    // Each row holds the start point and then the end of each kept entity, with the segment type
    // last. The open contour gains a closing point at 0, 0, while the square does not, as its end
    // is already close enough. In the arc row, types 2 and 4 stand for the two turning directions.
    // The second arc ends where it began, yet it is kept as a full circle, and a line then closes
    // the contour.
    const Expected expected[] = {
        {1, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}, {5e-6, 0, 1}}},
        {1, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 0, 1}}},
        {1, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 0, 1}}},
        {1, {{0, 0, 1}, {10, 0, 2}, {10, 0, 4}, {0, 0, 1}}},
        {2, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}, {5e-6, 0, 1}}},
    };
    ASSERT_EQ(contours.size(), std::size(expected));
    for (size_t i = 0; i < contours.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(contours[i].get("type").get<double>(), expected[i].type);
        const picojson::array& segments = contours[i].get("segments").get<picojson::array>();
        // Checked before the loop because the expected points are indexed by the same counter.
        ASSERT_EQ(segments.size(), expected[i].points.size());
        for (size_t j = 0; j < segments.size(); ++j) {
            // [type, x, y, z, ...]: x, y and the type; z is the depth.
            const picojson::array& values = segments[j].get<picojson::array>();
            const std::array<double, 3>& point = expected[i].points[j];
            EXPECT_EQ(values.at(1).get<double>(), point[0]) << j;
            EXPECT_EQ(values.at(2).get<double>(), point[1]) << j;
            EXPECT_EQ(values.at(0).get<double>(), point[2]) << j;
            EXPECT_EQ(values.at(3).get<double>(), -2) << j;
        }
    }

    // A contour the kernel refuses counts as invalid; the answer is the last one's.
    Boundary2D crooked =
        boundary({Boundary2D::getArc(Vector2D(0, 0), Vector2D(10, 0), Vector2D(0, 5), false)});
    // The crooked arc's centre is 5 from its start but about 11.18 from its end, so no circle fits
    // it. The counter is cleared here once and not again, because the calls add to it.
    invalid = 0;
    EXPECT_TRUE(
        kernel.AddMachiningBoundary(std::list<Boundary2D>{crooked, open, square}, false, 0.01, invalid));
    EXPECT_EQ(invalid, 1);
    // The same bad contour now comes last, so the answer turns false. The count rises to 2, one
    // from each call.
    EXPECT_FALSE(kernel.AddMachiningBoundary(std::list<Boundary2D>{square, crooked}, false, 0.01, invalid));
    EXPECT_EQ(invalid, 2);
}

// The flag reflects only the latest call: positions with number 1 set it, while number 0 or an
// empty list clears it again. The positions themselves accumulate in the operation regardless.
TEST_F(KernelInterfaceTest, PredrillPositionsAreGivenUntilOtherPositionsFollow) {
    qortest::TempFolder home;
    const std::filesystem::path folder =
        std::filesystem::path(toUTF8(ApplicationContext::getInstance()->getTemporaryFolder()));
    std::filesystem::create_directories(folder);
    XQKernelInterface kernel;
    ASSERT_TRUE(kernel.CreateOperation(withStrategy(Strategy::ADAPTIVE_CLEARING), 8));
    int32_t invalid = 0;
    const std::vector<Vector3D> predrill{Vector3D(1, 2, 3), Vector3D(4, 5, 6)};
    ASSERT_TRUE(kernel.AddPredrillPositions(predrill, 1, invalid));
    EXPECT_TRUE(kernel.areDrillPositionsGiven());
    ASSERT_TRUE(kernel.AddPredrillPositions({Vector3D(7, 8, 9)}, 0, invalid));
    EXPECT_FALSE(kernel.areDrillPositionsGiven());
    // An empty list succeeds but still clears the flag, because there is nothing to drill first.
    EXPECT_TRUE(kernel.AddPredrillPositions({}, 1, invalid));
    EXPECT_FALSE(kernel.areDrillPositionsGiven());

    // Every position reaches the kernel.
    kernel.GenerateToolpath();
    picojson::value job = readJob(folder / "job8.json");
    const picojson::array& points = job.get("points").get<picojson::array>();
    // Collects each entry's number with its count of positions and sorts them, so that the order
    // of the entries in the file does not matter. The empty call adds no entry.
    std::vector<std::pair<double, size_t>> counts;
    for (const picojson::value& entry : points) {
        counts.emplace_back(entry.get("number").get<double>(),
                            entry.get("values").get<picojson::array>().size());
    }
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<std::pair<double, size_t>>{{0, 1}, {1, 2}}));
}

// Uses a quarter circle of radius 10 in the XZ plane around an offset centre, so that an
// implementation that forgot the centre or assumed the XY plane would fail.
TEST(LinearizeArc, PointsWithinTheChordTolerance) {
    const Vector3D centre(1, 2, 3);
    const Vector3D start = centre + Vector3D(10, 0, 0);
    const Vector3D end = centre + Vector3D(0, 0, 10);
    std::vector<Vector3D> points = linearizeArc(start, centre, end, 0.01);
    // A chord may span at most 2 * acos(1 - 0.01 / 10) = 0.0894 radians. The quarter turn of
    // 1.5708 holds 17.56 such steps, rounded up to 18 chords and thus 19 points.
    ASSERT_EQ(points.size(), 19u);  // 17 inner points
    EXPECT_EQ(points.front(), start);
    EXPECT_EQ(points.back(), end);
    for (const Vector3D& point : points) {
        // Equal distance from the centre and a constant y together place each point on the arc's
        // own circle, not just on a sphere around the centre.
        EXPECT_NEAR((point - centre).getLength(), 10.0, 1e-9);
        EXPECT_NEAR(point.y, centre.y, 1e-9);
    }
    for (size_t i = 1; i < points.size(); ++i) {
        // A chord strays furthest from its arc at its middle, so checking that one point covers
        // the whole chord. The extra 1e-12 allows for rounding.
        Vector3D middle = (points[i - 1] + points[i]) * 0.5;
        EXPECT_LE(10.0 - (middle - centre).getLength(), 0.01 + 1e-12);
    }
    // No finite step: only the ends.
    for (double tolerance : {0.0, 25.0}) {
        // A tolerance of 0 would need a step of zero, and 25 exceeds the diameter, so that 1 - 25
        // / 10 = -1.5 has no arc cosine.
        EXPECT_EQ(linearizeArc(start, centre, end, tolerance).size(), 2u) << tolerance;
    }
    // With a radius of zero, both ends are still returned although they coincide.
    EXPECT_EQ(linearizeArc(centre, centre, centre, 0.01).size(), 2u);
}

}  // namespace
