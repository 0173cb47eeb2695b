/*
 * Runs the kernel job against a scripted toolpath kernel and checks what was handed over, how the
 * polling ended and which messages were left. The fixture builds a run with working defaults; a
 * test then changes its script, parameters or prepared geometry and calls runKernelJob. The script
 * answers the job's polls and records its calls, while the run keeps the messages, the failure
 * flag and the toolpath that was read. Changes must be made before the job starts, except those a
 * state callback makes while it is being polled. Input and output files share one temporary folder
 * and carry the operation id in their names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "geometry/Boundary2D.h"
#include "qor/parameters/Strategy.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/KernelTestSupport.h"
#include "qor/tests/ScriptedKernel.h"
#include "standins/mastercam/SessionControl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::u16string>;
using Lines = std::vector<std::string>;

// Builds a closed outline with one corner at the origin, running counterclockwise for a positive
// size.
Boundary2D square(double size) {
    Boundary2D square;
    const Vector2D corners[] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    for (int i = 0; i < 4; ++i) {
        // The remainder closes the outline: for i = 3 the line runs from (0, size) back to corner
        // 0. Without it the index would leave the array.
        square.add(Boundary2D::getLine(corners[i], corners[(i + 1) % 4]));
    }
    return square;
}

class KernelJobTest : public HostApplicationTest {
protected:
    // Returns a run that gets through the job with no further setup. It replaces the whole
    // parameter set, so a test that assigns its own set afterwards also drops the tolerance filled
    // in here.
    std::unique_ptr<ScriptedRun> makeRun(Strategy::Type strategy) {
        auto run = std::make_unique<ScriptedRun>(OperationSnapshot(operation()));
        run->parameters = Parameters(strategy, UNIT_MILLIMETERS);
        // Only a missing entry is filled, so a strategy that brings its own tolerance keeps it.
        if (!run->parameters.contains(ParameterID::TOLERANCE)) {
            run->parameters.set(ParameterID::TOLERANCE, 0.01);  // the 2D strategies have no built-in one
        }
        run->paths.intermediateFolder = fromUTF8(home.path().string());
        run->paths.partPath = file("part");
        // Parallel shows why this is on by default: without the flag it loads no part surfaces and
        // warns "No drive surfaces selected."
        run->preparation.geometryFlags[Regenerate::DRIVE_GEOMETRY] = true;
        // The interval caps the wait between polls at one millisecond, which keeps scripts with
        // several states quick.
        run->clock.kernelPollInterval = 1;
        return run;
    }
    // The job's file of that kind in the intermediate folder.
    std::u16string file(const std::string& kind) const {
        // For kind "part" and operation id 7 this gives part7.stl. Tests that put such a file on
        // disk spell out the same pattern and must stay in step with it.
        return fromUTF8((home / (kind + std::to_string(opId) + ".stl")).string());
    }
    // The line the script records for one surface file: the number the job passes with it, then
    // the path. The number depends on the strategy as well as the surface: parallel sends the part
    // as 0, swarf sends it as 3.
    std::string stl(unsigned kind, const std::string& name) const {
        return "stl " + std::to_string(kind) + " " + toUTF8(file(name));
    }

    // The test framework makes a new fixture for each test, so tests do not share this folder.
    // Passes of a loop within one test do, and find the files of earlier passes.
    qortest::TempFolder home;
};

// The states of a script, one per poll; the last one repeats.
std::function<int32_t(int32_t, int32_t)> states(std::vector<int32_t> sequence) {
    // The sequence is captured by value because the callback outlives this call. Polls count from
    // 0: with three states, poll 5 is cut to index 2, the last one. The sequence must hold at
    // least one state, since size() - 1 would wrap around for an empty one.
    return [sequence](int32_t poll, int32_t) {
        return sequence[std::min<size_t>(static_cast<size_t>(poll), sequence.size() - 1)];
    };
}

}  // namespace

TEST_F(KernelJobTest, DoneInTheFirstPollReportsAndReadsTheOutputWithoutSleeping) {
    std::unique_ptr<ScriptedRun> run = makeRun(Strategy::PARALLEL);
    run->clock.kernelPollInterval = 60000;  // one sleep would take a minute
    run->script.toolpath.resize(3);
    run->script.warnings = {"Stepover reduced to 0.5mm"};
    const auto started = std::chrono::steady_clock::now();
    run->runKernelJob();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

    EXPECT_EQ(run->script.polls, 1);
    EXPECT_EQ(messageTexts(*run, MESSAGE_INFORMATION), Texts{u"Toolpath generation done - 0 Seconds"});
    // The kernel's text is not passed on unchanged: the job rewrites the length with two decimals,
    // so 0.5mm becomes 0.50mm.
    EXPECT_EQ(messageTexts(*run, MESSAGE_WARNING), Texts{u"Stepover reduced to 0.50mm"});
    EXPECT_EQ(run->chain.kernelToolpath.size(), 3u);
    // Only the drive geometry flag is set by makeRun, so the part is the single surface handed
    // over.
    EXPECT_EQ(run->script.calls, Lines{stl(0, "part")});
    EXPECT_EQ(run->getStatus().lines[0], u"Generating toolpath.");
    EXPECT_FALSE(run->hasFailed());
}

// A short computation is polled soon after it starts, a long one no more
// often than the interval allows: the wait is a tenth of the time run so far.
TEST_F(KernelJobTest, PollWaitGrowsWithTheComputationUpToTheInterval) {
    using std::chrono::milliseconds;
    std::unique_ptr<ScriptedRun> run = makeRun(Strategy::PARALLEL);
    // A tenth of 50 ms would be 5 ms, which is raised to the floor of 10 ms. 1500 ms gives 150 ms,
    // and 600000 ms would give 60000 ms but is cut to 2000 ms. The interval wins over the floor:
    // with an interval of 1 the wait is 1 ms, and with 0 there is none.
    const struct {
        int64_t interval;
        milliseconds elapsed;
        milliseconds wait;
    } cases[] = {
        {2000, milliseconds(0), milliseconds(10)},        {2000, milliseconds(50), milliseconds(10)},
        {2000, milliseconds(1500), milliseconds(150)},    {2000, milliseconds(20000), milliseconds(2000)},
        {2000, milliseconds(600000), milliseconds(2000)}, {1, milliseconds(5000), milliseconds(1)},
        {0, milliseconds(5000), milliseconds(0)},
    };
    for (const auto& c : cases) {
        run->clock.kernelPollInterval = c.interval;
        // The wait is computed from the elapsed time passed in, so the ten minute case needs no
        // real waiting.
        EXPECT_EQ(run->kernelPollWait(c.elapsed), c.wait) << c.interval << " " << c.elapsed.count();
    }
}

TEST_F(KernelJobTest, AbortWhileLinkingStopsTheKernelOnceAndReadsNoOutput) {
    std::unique_ptr<ScriptedRun> run = makeRun(Strategy::PARALLEL);
    run->clock.kernelPollInterval = 10;
    run->script.toolpath.resize(3);
    // Counts only polls made after the stop, because the condition below tests stops first and
    // skips the increment while it is 0. Polls one to three after the stop still answer linking;
    // the fourth answers ready.
    int32_t pollsAfterStop = 0;
    // The callback refers to locals of this test, which is fine because it is called while
    // runKernelJob is running and they are still alive.
    run->script.state = [&](int32_t poll, int32_t stops) -> int32_t {
        if (poll == 2) {
            // The abort arrives in the middle of the job, from inside the third poll, and the job
            // has to notice it and stop the kernel itself.
            run->abort();
        }
        // The kernel takes a few polls to come to rest after the stop.
        if (stops == 0 || ++pollsAfterStop <= 3) {
            return KernelUtility::KernelLinkingToolpath;
        }
        // After a stop, ready means the kernel has come to rest and ends the job. Without a stop
        // the same state is announced as "Kernel ready" and polling goes on, as the state table
        // below shows.
        return KernelUtility::KernelReady;
    };
    run->runKernelJob();

    // The kernel still reports linking for three polls after the stop, and the job must not answer
    // these with further stops.
    EXPECT_EQ(run->script.stops, 1);
    EXPECT_EQ(messageTexts(*run, MESSAGE_WARNING), Texts{u"Toolpath generation stopped"});
    // Linking as the first state is not announced, so an aborted run leaves no information
    // message, and in particular no "done".
    EXPECT_TRUE(messageTexts(*run, MESSAGE_INFORMATION).empty());
    EXPECT_FALSE(run->script.toolpathRead);
    EXPECT_TRUE(run->chain.kernelToolpath.empty());
}

TEST_F(KernelJobTest, EachKernelStateEndsOrContinuesThePolling) {
    struct Case {
        const char* name;
        std::vector<int32_t> states;
        Texts information;
        Texts warnings;
        Texts errors;
        // Whether the toolpath is read at the end. In this table that happens only when the last
        // state is done; paused ends the job without an error but also without output.
        bool output;
    };
    using K = KernelUtility::State;
    const std::vector<Case> cases = {
        {"every busy state, then done",
         {K::KernelGeneratingToolpath, K::KernelOrderingToolpath, K::KernelLinkingToolpath,
          K::KernelTiltingToolpath, K::KernelDone},
         {u"Generating toolpath", u"Ordering toolpath", u"Linking toolpath", u"Calculating tilt",
          u"Toolpath generation done - 0 Seconds"},
         {},
         {},
         true},
        // The first state counts as known when it is linking: it is not announced.
        {"linking from the start",
         {K::KernelLinkingToolpath, K::KernelLinkingToolpath, K::KernelDone},
         {u"Toolpath generation done - 0 Seconds"},
         {},
         {},
         true},
        {"ready, then done",
         {K::KernelReady, K::KernelDone},
         {u"Kernel ready", u"Toolpath generation done - 0 Seconds"},
         {},
         {},
         true},
        {"inactive", {K::KernelInactive}, {}, {}, {u"Kernel is inactive"}, false},
        {"paused",
         {K::KernelGeneratingToolpath, K::KernelPaused},
         {u"Generating toolpath", u"Toolpath generation paused"},
         {},
         {},
         false},
        {"stopped by the kernel",
         {K::KernelStopped},
         {},
         {u"Toolpath generation stopped"},
         {u"No surface under the tool", u"Tool too large"},
         false},
        {"a state the add-in does not know", {42}, {}, {}, {u"Unknown kernel status"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedRun> run = makeRun(Strategy::PARALLEL);
        run->script.state = states(c.states);
        // Every case offers these errors, yet only the stopped case expects them. This also checks
        // that the other endings do not report them.
        run->script.errors = {"No surface under the tool", "Tool too large"};
        // The kernel has two entries to give in every case, so an empty result means the job did
        // not read them.
        run->script.toolpath.resize(2);
        run->runKernelJob();
        EXPECT_EQ(messageTexts(*run, MESSAGE_INFORMATION), c.information);
        EXPECT_EQ(messageTexts(*run, MESSAGE_WARNING), c.warnings);
        EXPECT_EQ(messageTexts(*run, MESSAGE_ERROR), c.errors);
        EXPECT_EQ(run->chain.kernelToolpath.size(), c.output ? 2u : 0u);
        // The last state repeats, so a job that polled past an ending state would count too many
        // polls, and one that gave up early too few.
        EXPECT_EQ(run->script.polls, static_cast<int32_t>(c.states.size()));
    }
}

TEST_F(KernelJobTest, SurfacesLoadedByStrategy) {
    struct Case {
        const char* name;
        Strategy::Type strategy;
        bool drive;
        bool check;
        bool positions;
        Lines calls;  // besides the parameters
        Texts warnings;
    };
    const std::u16string noDrive = u"No drive surfaces selected.";
    // Where both surfaces are loaded, the check surfaces go first. Without drive geometry parallel
    // warns, while swarf and facing stay silent. Drilling gives the same warning when it has no
    // positions. The 2D pocket and morph load no surfaces even with both flags set, and morph
    // passes over the positions too.
    const Case cases[] = {
        {"parallel", Strategy::PARALLEL, true, true, false, {stl(5, "check"), stl(0, "part")}, {}},
        {"parallel without drive surfaces",
         Strategy::PARALLEL,
         false,
         true,
         false,
         {stl(5, "check")},
         {noDrive}},
        {"swarf", Strategy::SWARF, true, true, false, {stl(0, "check"), stl(3, "part")}, {}},
        {"swarf without surfaces", Strategy::SWARF, false, false, false, {}, {}},
        {"facing without surfaces", Strategy::FACING, false, false, false, {}, {}},
        {"drilling positions", Strategy::DRILLING, false, false, true, {"positions 1 2"}, {}},
        {"drilling without positions", Strategy::DRILLING, false, false, false, {}, {noDrive}},
        {"2D pocket", Strategy::POCKET_2D, true, true, true, {"positions 1 2"}, {}},
        {"morph", Strategy::MORPH, true, true, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedRun> run = makeRun(c.strategy);
        run->preparation.geometryFlags[Regenerate::DRIVE_GEOMETRY] = c.drive;
        run->preparation.geometryFlags[Regenerate::CHECK_GEOMETRY] = c.check;
        if (c.positions) {
            // Recorded as "positions 1 2": 1 marks the predrill positions and 2 is how many there
            // are.
            run->preparation.collections.predrillPositions = {Vector3D(1, 2, 0), Vector3D(3, 4, 0)};
        }
        run->runKernelJob();
        EXPECT_EQ(run->script.calls, c.calls);
        EXPECT_EQ(messageTexts(*run, MESSAGE_WARNING), c.warnings);
    }
}

// The number of stepovers needs something to be measured against: a guide curve or the machining
// boundaries. Either one alone silences the warning.
TEST_F(KernelJobTest, ScallopByNumberOfStepoversNeedsAGuideCurveOrTheBoundaries) {
    const std::u16string needsGuide =
        u"Select guide curve or enable \"Machine using boundaries\" when using \"Number of stepovers\".";
    struct Case {
        bool drive;
        bool guideCurve;
        bool usingBoundaries;
        Texts warnings;
    };
    // The second case lacks both drive surfaces and a guide, and expects both warnings: the first
    // does not keep the later check from running.
    for (const Case& c : {Case{true, false, false, {needsGuide}},
                          Case{false, false, false, {u"No drive surfaces selected.", needsGuide}},
                          Case{true, true, false, {}}, Case{true, false, true, {}}}) {
        std::unique_ptr<ScriptedRun> run = makeRun(Strategy::SCALLOP);
        run->parameters.set(ParameterID::NUMBER_OF_STEPOVERS_ENABLED, true);
        run->parameters.set(ParameterID{45}, c.usingBoundaries);
        run->preparation.geometryFlags[Regenerate::DRIVE_GEOMETRY] = c.drive;
        if (c.guideCurve) {
            // The guide curve of this strategy is looked up among the drive curves, so filling
            // that collection is enough.
            run->preparation.collections.driveCurves = {{Vector3D(0, 0, 0), Vector3D(10, 0, 0)}};
        }
        run->runKernelJob();
        EXPECT_EQ(messageTexts(*run, MESSAGE_WARNING), c.warnings)
            << c.drive << c.guideCurve << c.usingBoundaries;
    }
}

TEST_F(KernelJobTest, InputsGoOverInOrderAndEachRefusalIsWarnedAbout) {
    std::unique_ptr<ScriptedRun> run = makeRun(Strategy::POCKET_2D);
    // A reference into the run, so the assignments below fill the collections the job will read.
    // Different counts help to tell the recorded calls apart.
    ChainCollections& c = run->preparation.collections;
    c.predrillPositions = {Vector3D(1, 1, 0)};
    c.fixedZLevels = {-1, -2};
    c.centerPoints = {Vector3D(5, 5, 0)};
    c.entryPoints = {Vector3D(6, 6, 0), Vector3D(7, 7, 0)};
    c.machiningBoundaries = {square(10)};
    c.contactBoundaries = {square(20), square(30)};
    c.driveCurves = {{Vector3D(0, 0, 0), Vector3D(1, 0, 0)}};
    c.tiltCurves = {{Vector3D(0, 0, 0), Vector3D(0, 1, 0)}};
    c.guideCurvePairs = {{Vector3D(0, 0, 0), Vector3D(0, 0, 1)}};
    c.stockBoundaries = {square(40)};
    // The machining boundaries are refused while the contact boundaries are
    // taken, which still counts as refused; each of the two calls finds one
    // invalid boundary.
    run->script.boundariesTaken = {false, true};
    run->script.invalidPerBoundaryCall = 1;
    run->script.levelsTaken = false;
    run->script.stockTaken = false;
    run->script.positionsTaken = false;
    run->runKernelJob();

    // The last number of each entry is the count handed over. For positions the first number is
    // the kind: 1 predrill, 2 center, 0 entry. "curves 1" appears twice because the drive curves
    // and the guide curve pairs go through the same kind of call, with the tilt curves between
    // them.
    EXPECT_EQ(run->script.calls,
              (Lines{"positions 1 1", "levels 2", "positions 2 1", "positions 0 2", "machining 1",
                     "contact 2", "curves 1", "tilt curves 1", "curves 1", "stock 1"}));
    // The warnings do not follow the order of the calls: center and entry positions go over before
    // the boundaries but are reported last. The invalid boundaries of both calls are added up, 1 +
    // 1 = 2, into one message.
    EXPECT_EQ(messageTexts(*run, MESSAGE_WARNING),
              (Texts{u"2 boundaries are invalid", u"Invalid Z-levels", u"Invalid boundaries",
                     u"Invalid stock boundaries", u"Invalid entry positions", u"Invalid center positions"}));
}

TEST_F(KernelJobTest, AutomaticDepthLimitsComeFromThePartBoxInTheDocumentUnit) {
    struct Case {
        int32_t mode;
        double minimum;
        double maximum;
    };
    const Parameters defaults(Strategy::PARALLEL, UNIT_INCHES);
    // In mode 0 the minimum takes the upper height of the part, 10 / 25.4 = 0.3937, and the
    // maximum the lower one less the corner radius, 2 / 25.4 - 0.05 = 0.0287. In mode 1 the values
    // of the parameter set must arrive unchanged.
    for (const Case& c : {Case{0, 10 / 25.4, 2 / 25.4 - 0.05},
                          Case{1, defaults.get<double>(ParameterID::DEPTH_LIMIT_MINIMUM),
                               defaults.get<double>(ParameterID::DEPTH_LIMIT_MAXIMUM)}}) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<ScriptedRun> run = makeRun(Strategy::PARALLEL);
        // This replaces the whole set, so it has to come before the corner radius and the mode are
        // set.
        run->parameters = defaults;
        // The length of one millimetre in the document unit, here inches. The box is held in
        // millimetres and the limits are scaled by this factor.
        run->millimetre = 1 / 25.4;
        run->parameters.tool.cornerRadius = 0.05;
        run->parameters.set(ParameterID::DEPTH_LIMIT_MODE, c.mode);
        // The part box from 2 to 10 mm, its corners in either order.
        run->operationCache.stlBox.minimum = Vector3D(-5, -5, 10);
        run->operationCache.stlBox.maximum = Vector3D(5, 5, 2);
        run->runKernelJob();
        // Read from the parameters the kernel received, not from those of the run.
        EXPECT_DOUBLE_EQ(run->script.parameters.get<double>(ParameterID::DEPTH_LIMIT_MINIMUM), c.minimum);
        EXPECT_DOUBLE_EQ(run->script.parameters.get<double>(ParameterID::DEPTH_LIMIT_MAXIMUM), c.maximum);
    }
}

TEST_F(KernelJobTest, JobBoxTakesInTheStockOfRestMaterialOnly) {
    const BoundingBox3D part(Vector3D(10, 10, 0), Vector3D(20, 20, 5));
    for (const bool rest : {false, true}) {
        SCOPED_TRACE(rest);
        std::unique_ptr<ScriptedRun> run = makeRun(Strategy::PARALLEL);
        run->operationCache.stlBox = part;
        if (rest) {
            // This box reaches beyond the part in x and z at the low end and in y at the high end,
            // and stays inside it elsewhere, so both boxes contribute to the result.
            run->operationCache.stockBox = BoundingBox3D(Vector3D(5, 12, -1), Vector3D(18, 30, 4));
            run->operationCache.restData = 0.25;
        }
        run->runKernelJob();
        // Corner by corner, the lower of the minima and the higher of the maxima: x from min(10,
        // 5) = 5 to max(20, 18) = 20, y from 10 to 30, z from -1 to 5. Without rest material the
        // part box goes over as it is.
        const BoundingBox3D expected = rest ? BoundingBox3D(Vector3D(5, 10, -1), Vector3D(20, 30, 5)) : part;
        EXPECT_EQ(run->script.box.minimum, expected.minimum);
        EXPECT_EQ(run->script.box.maximum, expected.maximum);
        EXPECT_EQ(run->script.restData, rest ? 0.25 : 0.0);
    }
}

TEST_F(KernelJobTest, SilhouetteBoundariesGoWhereTheModeSays) {
    // The silhouette is computed from the part file, so a real one must exist under the name that
    // makeRun puts into partPath.
    qortest::writeHemisphere(home / ("part" + std::to_string(opId) + ".stl"), 10);
    for (int32_t mode = 0; mode <= 6; ++mode) {
        SCOPED_TRACE(mode);
        std::unique_ptr<ScriptedRun> run = makeRun(Strategy::PARALLEL);
        run->parameters.set(ParameterID::BOUNDARIES_SILHOUETTE, true);
        run->parameters.set(ParameterID::SILHOUETTE_TYPE, mode);
        run->parameters.tool.diameter = 4;
        run->runKernelJob();
        const ChainCollections& c = run->preparation.collections;
        // One row per mode. Modes 4 and 5 fill none of these collections, although the silhouette
        // is still generated and its file written.
        const size_t expected[7][5] = {
            // machining, stock, contact, guide curves, tilt curves
            {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0},
            {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1},
        };
        EXPECT_EQ(
            (std::vector<size_t>{c.machiningBoundaries.size(), c.stockBoundaries.size(),
                                 c.contactBoundaries.size(), c.driveCurves.size(), c.tiltCurves.size()}),
            std::vector<size_t>(std::begin(expected[mode]), std::end(expected[mode])));
        // A curve made of the silhouette is the plate's square outline at height 0.
        for (const auto* curves : {&c.driveCurves, &c.tiltCurves}) {
            // Only modes 3 and 6 produce curves, so for the others these loops have nothing to
            // check.
            for (const std::vector<Vector3D>& curve : *curves) {
                ASSERT_GE(curve.size(), 4u);
                for (const Vector3D& point : curve) {
                    EXPECT_EQ(point.z, 0.0);
                    // The larger of |x| and |y| is constant along a square centred on the origin:
                    // (15, 3) and (-7, 15) both give 15. One comparison therefore covers all four
                    // sides.
                    EXPECT_NEAR(std::max(std::abs(point.x), std::abs(point.y)), 15, 0.5);
                }
            }
        }
        EXPECT_EQ(messageTexts(*run, MESSAGE_INFORMATION).front(), u"Generating silhouette.");
        EXPECT_TRUE(fs::exists(home / ("silhouette" + std::to_string(opId) + ".stl")));
    }
}

TEST_F(KernelJobTest, StockModelIsTakenFromThePartFolderUnlessAbsolute) {
    const fs::path parts = home / "parts";
    fs::create_directories(parts);
    qortest::writeHemisphere(parts / "model.stl", 10);
    // A relative model name is resolved against the folder of this path. The part file itself is
    // never created; only its location matters.
    mastercam::control::setGeometryFileName(fromUTF8((parts / "bracket.part").string()));
    // Both spellings name the same file, so the two passes must end in the same calls.
    for (const std::string& model : {std::string("model.stl"), (parts / "model.stl").string()}) {
        SCOPED_TRACE(model);
        std::unique_ptr<ScriptedRun> run = makeRun(Strategy::PARALLEL);
        run->parameters.set(ParameterID::REST_MATERIAL_SOURCE, 2);
        run->parameters.set(ParameterID::REST_MATERIAL_MODEL_URL, fromUTF8(model));
        // Removes the copy left by the previous pass. Otherwise the check for the file after the
        // job would succeed without this pass having written it.
        fs::remove(home / ("rest" + std::to_string(opId) + ".stl"));
        run->runKernelJob();
        // The stock model goes over as the job's own "rest" file, not under the path of the model,
        // and before the part.
        EXPECT_EQ(run->script.calls, (Lines{stl(1, "rest"), stl(0, "part")}));
        EXPECT_TRUE(fs::exists(home / ("rest" + std::to_string(opId) + ".stl")));
        EXPECT_TRUE(messageTexts(*run, MESSAGE_ERROR).empty());
    }
}

// A kernel that makes no operation, or starts no computation, computed
// nothing: the run fails with the cause, never as an empty toolpath.
TEST_F(KernelJobTest, AKernelThatCreatesOrStartsNothingFailsTheRun) {
    struct Case {
        const char* name;
        std::function<void(KernelScript&)> script;
        std::u16string error;
    };
    // If the kernel refuses without giving a text, the job supplies its own message; if there is a
    // text, that is the error shown.
    const Case cases[] = {
        {"no operation", [](KernelScript& s) { s.created = false; },
         u"The toolpath kernel could not create the operation."},
        {"refused without a text", [](KernelScript& s) { s.verified = false; },
         u"The toolpath kernel did not start the computation."},
        {"refused with its text",
         [](KernelScript& s) {
             s.verified = false;
             s.verification = "Stepover too large";
         },
         u"Stepover too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedRun> run = makeRun(Strategy::PARALLEL);
        c.script(run->script);
        run->runKernelJob();
        EXPECT_TRUE(run->hasFailed());
        EXPECT_EQ(messageTexts(*run, MESSAGE_ERROR), Texts{c.error});
        // Failing to create or start ends the job before its first poll, so the state callback is
        // not asked at all.
        EXPECT_EQ(run->script.polls, 0);
        EXPECT_TRUE(run->chain.kernelToolpath.empty());
    }
}

// The silhouette the kernel reads could not be written: the run fails with the
// writer's reason and hands the kernel nothing.
TEST_F(KernelJobTest, ASilhouetteThatCannotBeWrittenFailsTheRun) {
    qortest::writeHemisphere(home / ("part" + std::to_string(opId) + ".stl"), 10);
    // A folder where the file should go: the writer cannot put the file in place.
    fs::create_directories(home / ("silhouette" + std::to_string(opId) + ".stl") / "in-the-way");
    std::unique_ptr<ScriptedRun> run = makeRun(Strategy::PARALLEL);
    run->parameters.set(ParameterID::BOUNDARIES_SILHOUETTE, true);
    // Mode 0 would put the silhouette into the machining boundaries, which is why that collection
    // is checked for being empty after the failure.
    run->parameters.set(ParameterID::SILHOUETTE_TYPE, 0);
    run->parameters.tool.diameter = 4;
    run->runKernelJob();
    EXPECT_TRUE(run->hasFailed());
    const Texts errors = messageTexts(*run, MESSAGE_ERROR);
    // Asserted rather than expected, because the next check reads errors[0] and the test must end
    // here if there is none.
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The writer's reason after it is left open and printed if the check fails.
    EXPECT_EQ(
        errors[0].rfind(u"Failed to write the stereolithography file '" + file("silhouette") + u"': ", 0), 0u)
        << toUTF8(errors[0]);
    EXPECT_TRUE(run->preparation.collections.machiningBoundaries.empty());
    // The silhouette is written before any kernel is made, so a failure there leaves the count at
    // 0.
    EXPECT_EQ(run->kernels, 0);
    EXPECT_TRUE(run->script.calls.empty());
}

// The 2D sets hold no tolerance: the job takes the built-in value of the
// strategy's unit and runs, where it used to stop on the missing entry.
TEST_F(KernelJobTest, TwoDimensionalSetsWithoutAToleranceTakeTheBuiltInOne) {
    for (const Strategy::Type strategy :
         {Strategy::POCKET_2D, Strategy::CONTOUR_2D, Strategy::ADAPTIVE_CLEARING_2D}) {
        SCOPED_TRACE(static_cast<int>(strategy));
        std::unique_ptr<ScriptedRun> run = makeRun(strategy);
        // makeRun has filled in a tolerance for these strategies; it must be taken out again for
        // the entry to be missing when the job starts.
        run->parameters.erase(ParameterID::TOLERANCE);
        run->preparation.collections.machiningBoundaries = {square(10)};
        run->script.toolpath.resize(2);
        ASSERT_NO_THROW(run->runKernelJob());
        EXPECT_TRUE(messageTexts(*run, MESSAGE_ERROR).empty());
        EXPECT_EQ(run->chain.kernelToolpath.size(), 2u);
        // The value is asked from the run after the job, and has to be usable although the set was
        // given none.
        EXPECT_GT(run->getReal(ParameterID::TOLERANCE), 0.0);
    }
}
