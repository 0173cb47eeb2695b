/*
 * Drives whole regenerations, and two single steps of them, against a host operation and checks
 * what they leave behind. A test takes a run from makeRun, bends its script, parameters, paths or
 * caches, then starts it and reads the message history, the recorded stages and the count of
 * kernels created. In most tests the kernel is a scripted one whose state callback is called from
 * inside the run, which lets a test inject failures at a poll; the last test uses the kernel
 * library instead. Options and the screen saver guard are shared by the process, so the fixture
 * resets them after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/TextConversion.h"
#include "geometry/Boundary2D.h"
#include "qor/Options.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/MemoryFailure.h"
#include "qor/regeneration/background/RegenerationTask.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/KernelTestSupport.h"
#include "qor/tests/ScriptedKernel.h"
#include "standins/mastercam/ToolControl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::u16string>;
using Messages = std::vector<std::pair<int32_t, std::u16string>>;

// Reduces the history to kind and text pairs, so that one EXPECT_EQ checks the kinds, the wording,
// the order and the absence of further messages together.
Messages messagesOf(const Regenerate& run) {
    Messages out;
    for (const QueuedMessage& m : run.getMessageHistory()) {
        out.emplace_back(m.kind, m.text);
    }
    return out;
}

// Matches a whole text, not a part of one; the expected string has to carry the full wording,
// including the final full stop.
bool contains(const Texts& texts, const std::u16string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A run on the host's operation with a 6 mm ball in slot 1, finishing in
// parallel passes over the part STL of the intermediate folder.
class RunTest : public HostApplicationTest {
protected:
    // The base fixture comes first because the tool is stored through the host's tool control. If
    // a fatal assertion fails here, gtest skips the test body but still calls TearDown.
    void SetUp() override {
        HostApplicationTest::SetUp();
        mastercam::tp_tool record;
        // Clears the fields that are not assigned below, so the host gets zeros in them and not
        // stack contents.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.slot = 1;
        record.tool_no = 1;
        record.type = static_cast<int16_t>(MasterCam::toHostToolType(TOOL_BALL_END_MILL));
        record.dia = 6;
        // Half of dia, 6 / 2 = 3, as a ball end requires.
        record.crad = 3;
        record.metric = 1;
        ASSERT_TRUE(mastercam::control::setTool(record));
    }
    // Undoes process-wide state before the host goes down. A finished run still holds the screen
    // saver guard, so without the release a later test that expects a count of exactly 1 could see
    // more; a leftover warnings-as-errors option would turn later warnings into failures.
    void TearDown() override {
        Regenerate::releaseScreenSaverGuard(true);
        Options::options().setWarningsAsErrors(false);
        HostApplicationTest::TearDown();
    }

    // Builds a run that is ready to start but not started, so callers can still change any field.
    // It reads the tool back from slot 1 and therefore depends on SetUp having stored it.
    std::unique_ptr<ScriptedRun> makeRun() {
        auto run = std::make_unique<ScriptedRun>(OperationSnapshot(operation()));
        run->parameters = qortest::ballFinishing(3, 0.01, 1);
        run->snapshot.toolSlot = 1;
        run->snapshot.toolType = TOOL_BALL_END_MILL;
        run->parameters.tool = Tool::getToolFromSlot(1);
        run->paths.intermediateFolder = fromUTF8(home.path().string());
        // Only names the file; nothing is written here. With opId 5 the path ends in part5.stl,
        // and a test that needs real geometry has to write it itself.
        run->paths.partPath = fromUTF8((home / ("part" + std::to_string(opId) + ".stl")).string());
        run->clock.kernelPollInterval = 10;
        return run;
    }

    // Shared by all runs of one test, so a file written before a loop over cases is seen by each
    // of its runs.
    qortest::TempFolder home;
};

}  // namespace

TEST_F(RunTest, PreparedJobRunsThroughItsKernelJob) {
    std::unique_ptr<ScriptedRun> run = makeRun();
    // Four default segments; the count alone shows below that the kernel's result arrived in the
    // chain.
    run->script.toolpath.resize(4);
    // The geometry was prepared while the worker waited for it.
    ASSERT_TRUE(run->preparation.secondEvent.create(true));
    // The run executes on this same thread and nothing else in the test signals the event, so it
    // has to be set before run() is called.
    run->preparation.secondEvent.set();
    run->run();

    EXPECT_EQ(run->kernels, 1);
    EXPECT_EQ(run->chain.kernelToolpath.size(), 4u);
    EXPECT_FALSE(run->hasFailed());
    EXPECT_EQ(run->flags.streamState, 6);
    // The guard outlives the run on purpose of this check: one run leaves a count of one, which
    // TearDown then releases.
    EXPECT_EQ(Regenerate::getScreenSaverGuardCount(), 1u);
    const Texts debug = messageTexts(*run, MESSAGE_DEBUG);
    EXPECT_TRUE(contains(debug, u"Bounding box of geometry: (0, 0, 0) -> (0, 0, 0)."));
    EXPECT_TRUE(contains(debug, u"Bounding box of stock: (0, 0, 0) -> (0, 0, 0)."));
    EXPECT_TRUE(contains(messageTexts(*run, MESSAGE_INFORMATION), u"Toolpath generation done - 0 Seconds"));
    const KernelStatus status = run->getStatus();
    EXPECT_EQ(status.lines[0], u"Generating toolpath.");
    EXPECT_EQ(toUTF8(status.lines[2]), (home / ("qor" + std::to_string(opId) + ".job")).string());
}

TEST_F(RunTest, OutOfMemoryIsReportedIntoTheRunningRegenerationOnly) {
    std::unique_ptr<ScriptedRun> run = makeRun();
    // The first poll, with no stop requested yet, reports the failures and answers that linking is
    // still going on, so the run has to notice the abort itself and ask the kernel to stop. That
    // request raises stops to 1, and the next poll answers Ready, which lets the run end.
    run->script.state = [&](int32_t, int32_t stops) -> int32_t {
        if (stops == 0) {
            outOfMemoryHandler(64);  // aborts the run
            outOfMemoryHandler(0);   // as the new handler reports, which knows no size
            return KernelUtility::KernelLinkingToolpath;
        }
        return KernelUtility::KernelReady;
    };
    run->run();
    EXPECT_TRUE(contains(messageTexts(*run, MESSAGE_ERROR), u"Failed to allocate 64 bytes of memory."));
    EXPECT_TRUE(contains(messageTexts(*run, MESSAGE_ERROR), u"Failed to allocate memory."));
    // Size 0 stands for an unknown size and must select the text without a number.
    EXPECT_FALSE(contains(messageTexts(*run, MESSAGE_ERROR), u"Failed to allocate 0 bytes of memory."));
    EXPECT_TRUE(run->isAborting());
    // The abort is passed on to the kernel exactly once, although two failures were reported.
    EXPECT_EQ(run->script.stops, 1);

    // After the run nothing names it on this thread any more.
    const size_t before = run->getMessageHistory().size();
    outOfMemoryHandler(64);
    EXPECT_EQ(run->getMessageHistory().size(), before);
}

TEST_F(RunTest, CachedToolpathIsReplayedUnlessASourceChangedLater) {
    std::ofstream(home / "cache.raw") << "toolpath";
    // Empty stages together with one kernel mean that the toolpath was computed anew. A failed
    // replay still expects no kernel: the run does not fall back to computing, it only hints at
    // how to bypass the cache.
    struct Case {
        const char* name;
        bool replaySucceeds;
        bool sourceChangedLater;
        std::vector<std::string> stages;
        int32_t kernels;
        bool shiftHint;
    };
    const Case cases[] = {
        {"replayed", true, false, {"replayToolpathCache"}, 0, false},
        {"replay failed", false, false, {"replayToolpathCache"}, 0, true},
        {"source changed", true, true, {}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedRun> run = makeRun();
        run->flags.cacheData = true;
        run->parameters.set(ParameterID::SURFACES_MODIFIED, false);
        run->parameters.set(ParameterID::CHAINS_CHANGED, false);
        run->paths.cachePath = fromUTF8((home / "cache.raw").string());
        // Stamps the file written at the top of the test, so the remembered stamp agrees with the
        // file on disk.
        run->operationCache.cacheStamp = FileStamp(run->paths.cachePath);
        // Copied after the two parameters above were set. Copied earlier, the remembered set could
        // differ from the run's own and the cache would no longer be a match for it.
        run->operationCache.parameters = run->parameters;
        run->operationCache.parametersCached = true;
        run->replaySucceeds = c.replaySucceeds;
        run->snapshot.modificationTime = DateTime(13'400'000'000'000'000);
        OperationSnapshot source = run->snapshot;
        source.index = 7;
        // The source differs from the operation by the smallest step either way:
        // 13'400'000'000'000'001 counts as changed later, 13'399'999'999'999'999 does not. Equal
        // times are not covered.
        source.modificationTime =
            DateTime(run->snapshot.modificationTime.getValue() + (c.sourceChangedLater ? 1 : -1));
        run->preparation.dependencies = {source};
        run->run();

        EXPECT_EQ(run->stages, c.stages);
        EXPECT_EQ(run->kernels, c.kernels);
        EXPECT_EQ(
            contains(messageTexts(*run, MESSAGE_HINT),
                     u"Hold down SHIFT while initiating the regeneration to override use of the toolpath "
                     u"cache."),
            c.shiftHint);
        // The text is expected for a failed replay too, since it announces the attempt and not its
        // success.
        EXPECT_EQ(contains(messageTexts(*run, MESSAGE_INFORMATION), u"Generating toolpath from cache."),
                  !c.sourceChangedLater);
        const Texts debug = messageTexts(*run, MESSAGE_DEBUG);
        EXPECT_TRUE(contains(
            debug, u"Operation 7 was modified at " + source.modificationTime.toLocal().toLongText() + u"."));
    }
}

TEST_F(RunTest, BoundariesAreCheckedAgainstTheStrategy) {
    const std::u16string changeType =
        u"You can change the type of the boundary to a stock boundary if a boundary really specifies the "
        u"stock.";
    const std::u16string noStock = u"Stock boundary has not been specified.";
    struct Case {
        const char* name;
        Strategy::Type strategy;
        bool stock;
        bool machining;
        ParameterID option;
        bool on;
        Messages expected;
    };
    // Each row sets one option, and the option that means 'open' depends on the strategy:
    // MACHINE_FROM_OUTSIDE for a pocket, IS_OPEN for horizontal clearing. The contour row also has
    // machining boundaries with cavities off, yet expects no cavity warning, which belongs to
    // adaptive clearing.
    const Case cases[] = {
        {"open pocket without stock",
         Strategy::POCKET,
         false,
         false,
         ParameterID::MACHINE_FROM_OUTSIDE,
         true,
         {{MESSAGE_WARNING, noStock}, {MESSAGE_INFORMATION, changeType}}},
        {"closed pocket with stock",
         Strategy::POCKET,
         true,
         false,
         ParameterID::MACHINE_FROM_OUTSIDE,
         false,
         {{MESSAGE_WARNING, u"Stock boundaries are only supported for 'open' mode."}}},
        {"open pocket with stock",
         Strategy::POCKET,
         true,
         false,
         ParameterID::MACHINE_FROM_OUTSIDE,
         true,
         {}},
        {"open clearing without stock",
         Strategy::HORIZONTAL_CLEARING,
         false,
         false,
         ParameterID::IS_OPEN,
         true,
         {{MESSAGE_WARNING, noStock}, {MESSAGE_INFORMATION, changeType}}},
        {"adaptive without cavities",
         Strategy::ADAPTIVE_CLEARING,
         false,
         true,
         ParameterID::MACHINE_CAVITIES,
         false,
         {{MESSAGE_WARNING,
           u"Machining boundaries have been specified without activating the machine cavities option."},
          {MESSAGE_INFORMATION, changeType}}},
        {"adaptive with cavities",
         Strategy::ADAPTIVE_CLEARING,
         false,
         true,
         ParameterID::MACHINE_CAVITIES,
         true,
         {}},
        {"contour with stock",
         Strategy::CONTOUR,
         true,
         true,
         ParameterID::MACHINE_CAVITIES,
         false,
         {{MESSAGE_INFORMATION, u"Ignoring stock boundaries."}}},
        {"parallel roughing with stock",
         Strategy::PARALLEL_ROUGHING,
         true,
         false,
         ParameterID::MACHINE_CAVITIES,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedRun> run = makeRun();
        // Replaces the whole set from makeRun, tool included, so the option has to be set after
        // this line.
        run->parameters = Parameters(c.strategy, UNIT_MILLIMETERS);
        run->parameters.set(c.option, c.on);
        Boundary2D contour;
        // A single open line is enough, because the expected messages depend only on which
        // collections are filled.
        contour.add(Boundary2D::getLine(Vector2D(0, 0), Vector2D(1, 0)));
        if (c.stock) {
            run->preparation.collections.stockBoundaries = {contour};
        }
        if (c.machining) {
            run->preparation.collections.machiningBoundaries = {contour};
        }
        // Called directly, without run(), so the history holds the messages of this one step; an
        // empty expectation means it stayed silent.
        run->checkBoundaries();
        EXPECT_EQ(messagesOf(*run), c.expected);
    }
}

TEST_F(RunTest, UsersStlIsMeasuredWithTinyCoordinatesAsZero) {
    const fs::path good = home / "user.stl";
    // The smallest x is 5e-10, which the box must report as 0; the largest corner is (10, 20, 3).
    std::ofstream(good) << "solid user\n facet normal 0 0 1\n  outer loop\n   vertex 5e-10 0 0\n"
                           "   vertex 10 0 0\n   vertex 10 20 3\n  endloop\n endfacet\nendsolid user\n";
    const fs::path bad = home / "broken.stl";
    // Breaks off in the middle of a vertex, with a letter where the second coordinate belongs.
    std::ofstream(bad) << "solid broken\n facet normal 0 0 1\n  outer loop\n   vertex 1 x\n";
    struct Case {
        fs::path file;
        std::u16string geometry;
        bool failed;
    };
    for (const Case& c :
         {Case{good, u"Bounding box of geometry: (0, 0, 0) -> (10, 20, 3).", false}, Case{bad, u"", true}}) {
        SCOPED_TRACE(c.file.string());
        std::unique_ptr<ScriptedRun> run = makeRun();
        run->parameters.set(ParameterID::GEOMETRY_STL_POLICY, Parameters::STL_EXTERNAL);
        run->paths.partPath = fromUTF8(c.file.string());
        // A stale box that neither case may keep: success replaces it with the measured one,
        // failure resets it to zero.
        run->operationCache.stlBox.maximum = Vector3D(1, 1, 1);
        run->measureGeometry();
        EXPECT_EQ(run->flags.streamState, 2);
        EXPECT_EQ(run->hasFailed(), c.failed);
        const Texts debug = messageTexts(*run, MESSAGE_DEBUG);
        // Fatal, because front() below needs an element. A failed measurement logs one debug text
        // fewer, the geometry box.
        ASSERT_EQ(debug.size(), c.failed ? 1u : 2u);
        if (c.failed) {
            EXPECT_EQ(messageTexts(*run, MESSAGE_ERROR),
                      Texts{u"Failed to analyze external stereolithography."});
            EXPECT_EQ(run->operationCache.stlBox.maximum, Vector3D(0, 0, 0));
        } else {
            EXPECT_EQ(debug.front(), c.geometry);
            EXPECT_EQ(run->operationCache.stlBox.maximum, Vector3D(10, 20, 3));
        }
    }
}

TEST_F(RunTest, ExceptionEscapingAStepEndsTheRunWithItsText) {
    // Four ways to throw, from the most to the least informative: with type and source location,
    // with type only, and two plain throws. A plain throw of a RuntimeException is reported like
    // the thrown 42, so only the first two get their type into the message.
    const std::function<void()> throws[] = {
        [] { QOR_THROW(RuntimeException(u"kernel")); },
        [] { throwException(IOException(u"kernel")); },
        [] { throw RuntimeException(u"kernel"); },
        [] { throw 42; },
    };
    SourceLocation thrown;
    try {
        // Throws once outside a run to learn the file and line that the message will quote. The
        // run later calls the same lambda, so the location agrees and no line number has to be
        // written into the test.
        throws[0]();
    } catch (const Exception& exception) {
        thrown = exception.getLocation();
    }
    const std::u16string texts[] = {
        u"Thread stopped due to uncaught exception RuntimeException (" + std::u16string(thrown.file) + u":" +
            toText(thrown.line) + u").",
        u"Thread stopped due to uncaught exception IOException.",
        u"Thread stopped due to uncaught unspecified exception.",
        u"Thread stopped due to uncaught unspecified exception.",
    };
    for (size_t i = 0; i < std::size(throws); ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<ScriptedRun> run = makeRun();
        // Throws from within a kernel poll, so the exception has to travel out of the running
        // step; the return only satisfies the declared result type.
        run->script.state = [&](int32_t, int32_t) -> int32_t {
            throws[i]();
            return KernelUtility::KernelDone;
        };
        run->run();
        EXPECT_EQ(messageTexts(*run, MESSAGE_ERROR), Texts{texts[i]});
        EXPECT_TRUE(run->hasFailed());
    }
}

TEST_F(RunTest, WarningsOutsideTheQueueAreCountedAndFailUnderWarningsAsErrors) {
    for (const bool asErrors : {false, true}) {
        std::unique_ptr<ScriptedRun> run = makeRun();
        Options::options().setWarningsAsErrors(asErrors);
        // The option is set before this call because the outcome is checked right after it: the
        // warning is counted either way, fails the run only under the option, and never enters the
        // history.
        run->logWarning(u"Failed to open log file.");
        EXPECT_EQ(run->warningCount, 1u);
        EXPECT_EQ(run->hasFailed(), asErrors);
        EXPECT_TRUE(run->getMessageHistory().empty());
    }
}

TEST_F(RunTest, ParallelFinishingOnTheKernelLibraryReachesTheOutputStage) {
    std::unique_ptr<ScriptedRun> run = makeRun();
    qortest::writeHemisphere(fs::path(toUTF8(run->paths.partPath)), 10);
    // Makes createKernel hand over to the base class, so the script is ignored; writeNCI is still
    // the recording override.
    run->onKernelLibrary = true;
    run->preparation.geometryFlags[Regenerate::DRIVE_GEOMETRY] = true;
    // Set by hand to fit the written part: 15 to each side in x and y, and 0 to 10 in z, where 10
    // is also the value given to writeHemisphere.
    run->operationCache.stlBox = BoundingBox3D(Vector3D(-15, -15, 0), Vector3D(15, 15, 10));
    // The task gets a plain pointer, while the test keeps ownership and reads the run afterwards.
    RegenerationTask task(run.get());
    task.run();

    EXPECT_EQ(run->stages, std::vector<std::string>{"writeNCI"});
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(messageTexts(*run, MESSAGE_ERROR).empty())
        << toUTF8(messageTexts(*run, MESSAGE_ERROR).front());
    EXPECT_FALSE(run->hasFailed());
    EXPECT_GT(run->segmentsAtOutput, 100u);
    bool done = false;
    for (const std::u16string& text : messageTexts(*run, MESSAGE_INFORMATION)) {
        // Compares just the beginning, because a real computation takes a varying time, unlike the
        // scripted run that can expect 0 seconds.
        done |= text.starts_with(u"Toolpath generation done - ");
    }
    EXPECT_TRUE(done);
    // The ball never dips below the plate the hemisphere stands on.
    for (const KernelUtility::ToolpathSegment& segment : run->chain.kernelToolpath) {
        // The plate lies at z = 0; the bound leaves 0.02 of slack, so a segment at -0.01 passes
        // and one at -0.03 fails.
        EXPECT_GE(segment.z, -0.02);
    }
}
