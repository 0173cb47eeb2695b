// The regeneration's output into the operation's NCI: its stream operations
// in front of the NC chain, the chain's set-up and the end of the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/system/Process.h"
#include "nc/NCToolpath.h"
#include "nc/ToolpathStreamOptimizationFilter.h"
#include "nc/tests/RecordingStreams.h"
#include "platform/os/Desktop.h"
#include "qor/Options.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/ScriptedKernel.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::u16string>;
using Segment = KernelUtility::ToolpathSegment;

// Kind 3 gets type 0 and every other kind type 1. The scaling test below counts a kind 3 segment
// as a rapid move and kind 0 segments as linear ones.
Segment line(int32_t kind, double x, double y, double z) {
    Segment s;
    s.type = kind == 3 ? 0 : 1;
    s.moveKind = kind;
    s.x = x;
    s.y = y;
    s.z = z;
    return s;
}

// The dialog of the run as the output reaches it.
struct RecordingDisplay final : GenerationDisplay {
    // Repeats are kept in order, since the test of the run's end counts how often the status
    // changed.
    void postCommand(uint32_t command) override { commands.push_back(command); }
    void enableFragmentsControl() override { ++enabled; }
    // Only the last pair is kept. It starts as two empty strings, which is how a test sees that no
    // times were shown.
    void setTimes(const std::u16string& elapsed, const std::u16string& processing) override {
        times = {elapsed, processing};
    }
    std::vector<uint32_t> commands;
    int enabled = 0;
    std::pair<std::u16string, std::u16string> times;
};

// Stands in for the backplot dialog through the global pointer. It counts the calls, so a test can
// tell one refresh request from several.
struct RecordingPanel final : BackplotPanel {
    void setToolpath() override { ++toolpathsSet; }
    void requestRefresh() override { ++refreshRequests; }
    void refresh(const std::u16string& title) override { titles.push_back(title); }
    int toolpathsSet = 0;
    int refreshRequests = 0;
    std::vector<std::u16string> titles;
};

// Options, the two display toolpaths, the panel pointer and the tone sink are process-wide. SetUp
// saves or clears what a test may find changed and TearDown puts it back; a test that touches
// another global has to be matched here.
class NCIOutputTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        saved = Options::options().get();
        // Off by default, so that only the test that installs a tone sink makes a run beep.
        Options::options().setBeepOnCompletion(false);
        Global::backplotToolpath.clear();
        Global::previewToolpath.clear();
    }
    void TearDown() override {
        // The panel is a local of its test and already destroyed by now, so the pointer to it must
        // not outlive the test.
        Global::backplotDialog = nullptr;
        Global::backplotToolpath.clear();
        Global::previewToolpath.clear();
        // The sink's callback refers to a local vector of the test that set it, which no longer
        // exists at this point.
        platform::setToneSink(nullptr);
        Options::options().set(saved);
        Regenerate::releaseScreenSaverGuard(true);
        HostApplicationTest::TearDown();
    }

    // A run on a millimetre ball end mill: the corner radius of 3 is half the diameter of 6, and
    // the scaling test relies on it. The run starts with no kernel segments and no error, so a
    // test adds just what it is about.
    std::unique_ptr<ScriptedRun> makeRun(Strategy::Type strategy = Strategy::PARALLEL) {
        auto run = std::make_unique<ScriptedRun>(OperationSnapshot(operation()));
        run->parameters = Parameters(strategy, UNIT_MILLIMETERS);
        run->parameters.tool.type = TOOL_BALL_END_MILL;
        run->parameters.tool.diameter = 6;
        run->parameters.tool.cornerRadius = 3;
        run->parameters.tool.cuttingFeedrate = 1200;
        run->parameters.tool.plungeFeedrate = 300;
        run->snapshot.toolUnit = UNIT_MILLIMETERS;
        run->clock.startTime = DateTime::now();
        return run;
    }
    // Its own writeNCI rather than the recording one of the scripted run.
    static void writeNCI(Regenerate& run) { run.Regenerate::writeNCI(); }

    Options::Values saved;
};

}  // namespace

// Drives the run's stream operations one at a time with a recording chain behind them. For each it
// checks the answer, what the chain received and which messages arose. Some refusals come from the
// run itself, before the chain hears of the call, and others from the chain.
TEST_F(NCIOutputTest, StreamOperationsCheckWhatTheKernelReportsAndWhatTheChainAnswers) {
    struct Case {
        const char* name;
        std::function<bool(Regenerate&)> call;
        bool answer;
        std::vector<std::string> chain;
        Texts errors;
        Texts warnings;
        // Counts the chain's calls from 1, and 0 refuses none. A refused call is still recorded,
        // which is why the refused move appears in its case's chain list.
        size_t refusedCall = 0;
    };
    // The chain lists tell who refused. A second begin leaves only one in the chain, so the run
    // stopped the other itself; an end without begin leaves none. An integer or float parameter
    // that is passed on arrives unchanged, even where it also raises a warning.
    const std::vector<Case> cases = {
        {"a collision is an error and not written",
         [](Regenerate& r) { return r.setIntegerParameter("shaft and holder collision detected", 0); },
         false,
         {},
         Texts{u"Shaft and holder collision detected."},
         Texts{}},
        {"another integer goes on",
         [](Regenerate& r) { return r.setIntegerParameter("movement-type", 2); },
         true,
         {"setIntegerParameter \"movement-type\" 2"},
         Texts{},
         Texts{}},
        {"a tool length for a millimetre tool",
         [](Regenerate& r) { return r.setFloatParameter("minimum-tool-length", 25.4); },
         true,
         {"setFloatParameter \"minimum-tool-length\" 25.4"},
         Texts{},
         Texts{u"Tool length must be extended to 25.4mm to avoid collision with holder."}},
        {"a tool length of 0 warns of nothing",
         [](Regenerate& r) { return r.setFloatParameter("minimum-tool-length", 0); },
         true,
         {"setFloatParameter \"minimum-tool-length\" 0"},
         Texts{},
         Texts{}},
        {"a second begin",
         [](Regenerate& r) { return r.begin() && r.begin(); },
         false,
         {"begin"},
         Texts{u"Failed to write NCI data."},
         Texts{}},
        {"an end without begin",
         [](Regenerate& r) { return r.end(); },
         false,
         {},
         Texts{u"Failed to write NCI data with error code 8."},
         Texts{}},
        {"a refused move",
         [](Regenerate& r) { return r.move(Vector3D(1, 2, 3), 2); },
         false,
         {"move (1,2,3) 2"},
         Texts{u"Failed to write NCI data."},
         Texts{},
         1},
        {"a dwell is dropped", [](Regenerate& r) { return r.dwell(2); }, true, {}, Texts{}, Texts{}},
        {"the kernel starts no passes",
         [](Regenerate& r) { return !r.beginPass(); },
         true,
         {},
         Texts{},
         Texts{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run and a new chain for each case, because messages, the begun state and the
        // failed state would otherwise carry over.
        std::unique_ptr<ScriptedRun> run = makeRun();
        RecordingToolpathStream chain;
        chain.refuseCall(c.refusedCall);
        run->chain.output = &chain;
        EXPECT_EQ(c.call(*run), c.answer);
        EXPECT_EQ(chain.calls, c.chain);
        EXPECT_EQ(messageTexts(*run, MESSAGE_ERROR), c.errors);
        EXPECT_EQ(messageTexts(*run, MESSAGE_WARNING), c.warnings);
        // Errors alone fail a run: the tool length case ends with a warning and has not failed.
        EXPECT_EQ(run->hasFailed(), !c.errors.empty());
    }

    // The tool's unit decides the length's: 25.4 mm are 1 in.
    std::unique_ptr<ScriptedRun> run = makeRun();
    // Only the snapshot's unit changes while the parameters stay in millimetres, so the warning's
    // text follows the snapshot.
    run->snapshot.toolUnit = UNIT_INCHES;
    RecordingToolpathStream chain;
    run->chain.output = &chain;
    EXPECT_TRUE(run->setFloatParameter("minimum-tool-length", 25.4));
    EXPECT_EQ(messageTexts(*run, MESSAGE_WARNING),
              Texts{u"Tool length must be extended to 1in to avoid collision with holder."});

    // The chain refusing the end, and no chain at all.
    chain.refuseCall(3);
    // The chain has already recorded the float parameter as call 1, so begin is call 2 and end is
    // call 3, the one refused.
    EXPECT_TRUE(run->begin());
    EXPECT_FALSE(run->end());
    // Code 9 is the chain refusing the end; code 8 in the cases above is an end that had no begin.
    EXPECT_EQ(messageTexts(*run, MESSAGE_ERROR), Texts{u"Failed to write NCI data with error code 9."});
    // A missing chain throws instead of answering false with a message, unlike a chain that
    // refuses.
    run->chain.output = nullptr;
    EXPECT_THROW(run->move(Vector3D(), 2), NullPointerException);
}

// The integrated filter needs all of these at once: beta mode on, preference 0, a fitting mode
// other than 0, a strategy other than the 2D contour, and not all three planes switched off. Each
// case after the second changes one of them. The runs have no segments, so the choice is made and
// announced even when there is nothing to write.
TEST_F(NCIOutputTest, ArcFilterIsChosenByFittingModeBetaModePreferenceAndStrategy) {
    struct Case {
        const char* name;
        Strategy::Type strategy;
        bool beta;
        // 0 is the integrated filter, 1 the host's, and 2 leaves the arcs to the kernel, which is
        // announced by no message.
        int32_t preference;
        int32_t fittingMode;
        bool noArcs;  // all three planes switched off
        Texts information;
        // True only where the integrated filter receives the tolerance; the host's filter is
        // announced but leaves that filter unconfigured.
        bool filtered;
    };
    const std::vector<Case> cases = {
        {"beta mode off", Strategy::PARALLEL, false, 0, 1, false, {}, false},
        {"the integrated filter",
         Strategy::PARALLEL,
         true,
         0,
         1,
         false,
         {u"Using integrated arc filter."},
         true},
        {"the host's filter", Strategy::PARALLEL, true, 1, 1, false, {u"Using Mastercam arc filter."}, false},
        {"the kernel's arcs", Strategy::PARALLEL, true, 2, 1, false, {}, false},
        {"a 2D contour", Strategy::CONTOUR_2D, true, 0, 1, false, {}, false},
        {"no fitting", Strategy::PARALLEL, true, 0, 0, false, {}, false},
        {"arcs off in every plane", Strategy::PARALLEL, true, 0, 1, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both options are set for every case, since they are process-wide and the previous case's
        // values would otherwise remain.
        Options::options().setBetaMode(c.beta);
        Options::options().setArcFilter(c.preference);
        std::unique_ptr<ScriptedRun> run = makeRun(c.strategy);
        Parameters& p = run->parameters;
        p.set(ParameterID::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, c.fittingMode);
        p.set(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XY, c.noArcs);
        p.set(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XZ, c.noArcs);
        p.set(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_YZ, c.noArcs);
        // Set in every case, so a tolerance of 0 found in the filter afterwards means that it was
        // not configured, not that no value was there to copy.
        p.set<double>(ParameterID::TOOLPATH_GLOBAL_FILTERING_TOLERANCE, 0.02);
        writeNCI(*run);
        Texts filterTexts;
        // Other information lines may be present, so only those that speak of an arc filter are
        // compared.
        for (const std::u16string& text : messageTexts(*run, MESSAGE_INFORMATION)) {
            if (text.find(u"arc filter") != std::u16string::npos) {
                filterTexts.push_back(text);
            }
        }
        EXPECT_EQ(filterTexts, c.information);
        // Only the integrated filter is configured, in millimetres.
        EXPECT_EQ(run->chain.optimizationFilter->tolerance, c.filtered ? 0.02 : 0.0);
        // The run lets go of its output once writeNCI is done, whichever filter was chosen.
        EXPECT_EQ(run->chain.output, nullptr);
    }
}

// One pass succeeds and one fails through an error added before the output starts. Both end with a
// closing line, a tone and kept messages; only the success writes the toolpath, removes the
// intermediate files and shows its times.
TEST_F(NCIOutputTest, RunEndsWithItsTimesSignalFilesClosingLineAndKeptMessages) {
    Options::options().setIntermediatePolicy(Options::REMOVE_INTERMEDIATE_FILES_ON_SUCCESS);
    Options::options().setBeepOnCompletion(true);
    std::vector<std::pair<uint32_t, uint32_t>> tones;
    // The tones of beep(4) and beep(5) are recorded first as the patterns for success and failure,
    // so the test need not know any frequency or duration.
    platform::setToneSink([&](uint32_t f, uint32_t ms) { tones.emplace_back(f, ms); });
    beep(4);
    const auto success = tones;
    tones.clear();
    beep(5);
    const auto failure = tones;
    // If the two patterns were equal, the comparison after each run could not tell a success from
    // a failure.
    ASSERT_NE(success, failure);

    qortest::TempFolder home;
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "succeeded");
        // Drops the reference tones, and later those of the first pass, so that only this run's
        // tones are compared.
        tones.clear();
        std::unique_ptr<ScriptedRun> run = makeRun();
        RecordingDisplay display;
        run->dialogs.generationDisplay = &display;
        run->paths.intermediateFolder = fromUTF8(home.path().string());
        run->paths.jobPath = fromUTF8((home / "qor7.job").string());
        run->paths.partPath = fromUTF8((home / "part7.stl").string());
        // Both files are written anew in each pass: the successful pass comes first and removes
        // them, and the failing one must have files to leave behind.
        std::ofstream(home / "qor7.job") << "job";
        std::ofstream(home / "part7.stl") << "stl";
        run->chain.kernelToolpath = {line(3, 0, 0, 10), line(0, 5, 0, 0)};
        // Cleared beforehand, so that a true at the end can only come from this run.
        mastercam::Operation(run->getOperationId()).setToolpathWritten(false);
        if (fails) {
            // The run is already failed when writeNCI starts, although its segments are valid.
            // That alone has to keep the stream from being opened.
            run->addErrorMessage(u"Operation has no tool.");
        }
        writeNCI(*run);
        EXPECT_EQ(run->hasFailed(), fails) << toUTF8(messageTexts(*run, MESSAGE_ERROR).front());
        // A failed run leaves the operation's last toolpath as it was.
        EXPECT_EQ(run->flags.streamState, fails ? 0 : 10);
        // The times of a successful run are kept for the hint of the next one.
        EXPECT_EQ(run->operationCache.durations[1] > 0, !fails);
        const Texts information = messageTexts(*run, MESSAGE_INFORMATION);
        EXPECT_EQ(fs::exists(home / "qor7.job"), fails);
        EXPECT_EQ(fs::exists(home / "part7.stl"), fails);
        EXPECT_EQ(std::count(information.begin(), information.end(), u"Intermediate files removed."),
                  fails ? 0 : 1);
        bool completedIn = false;
        // The elapsed time differs from run to run, so only the start of the line is compared.
        for (const std::u16string& text : information) {
            completedIn |= text.starts_with(u"Generation completed in elapsed time ");
        }
        EXPECT_EQ(completedIn, !fails);
        EXPECT_EQ(tones, fails ? failure : success);
        // The status changed at the start and at each of the two segments; the
        // end of the run is told by the regeneration, which waits for this.
        EXPECT_EQ(display.commands, fails ? std::vector<uint32_t>{}
                                          : (std::vector<uint32_t>{GenerationDisplay::STATUS_CHANGED,
                                                                   GenerationDisplay::STATUS_CHANGED,
                                                                   GenerationDisplay::STATUS_CHANGED}));
        EXPECT_EQ(display.times.first.starts_with(u"Elapsed time: "), !fails);
        EXPECT_EQ(display.times.second.starts_with(u"Processing time: "), !fails);
        // The closing line, and every message kept for the operation.
        const std::vector<QueuedMessage> history = run->getMessageHistory();
        // Stops the test here if there are no messages, because back() on an empty vector is
        // undefined. With the size check on the kept messages it covers both back() calls below.
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.back().text, fails ? u"Toolpath generation failed."
                                             : u"Generation completed successfully without warnings.");
        const std::vector<QueuedMessage> kept = OperationCache::getMessages(run->getOperationId());
        ASSERT_EQ(kept.size(), history.size());
        EXPECT_EQ(kept.back().text, history.back().text);
        EXPECT_EQ(mastercam::Operation(run->getOperationId()).isToolpathWritten(), !fails);
    }
}

// With no segments the output is skipped altogether: the stream state stays 0 and the line that
// announces the NCI is missing.
TEST_F(NCIOutputTest, EmptyToolpathReachesNeitherTheChainNorTheReplay) {
    std::unique_ptr<ScriptedRun> run = makeRun();
    writeNCI(*run);
    EXPECT_EQ(run->flags.streamState, 0);
    const Texts information = messageTexts(*run, MESSAGE_INFORMATION);
    EXPECT_EQ(std::count(information.begin(), information.end(), u"Generating NCI"), 0);
    EXPECT_EQ(run->chain.output, nullptr);
}

// A run that never loaded its parameters (it failed before): nothing is
// written, nothing escapes, and the run ends with its messages kept.
TEST_F(NCIOutputTest, SetWithoutTheChainsSettingsWritesNothingAndTheRunStillEnds) {
    std::unique_ptr<ScriptedRun> run = makeRun();
    // Replaces the settings made by makeRun with an empty set. Segments are still given, so the
    // failure comes from the missing settings and not from an empty toolpath.
    run->parameters = Parameters();
    run->chain.kernelToolpath = {line(3, 0, 0, 10), line(0, 5, 0, 0)};
    ASSERT_NO_THROW(writeNCI(*run));
    // The exception is turned into the first error, and the closing line of a failed run follows
    // as an error too.
    EXPECT_EQ(messageTexts(*run, MESSAGE_ERROR),
              (Texts{u"Failed to write NCI data.", u"Toolpath generation failed."}));
    EXPECT_EQ(run->flags.streamState, 0);
    EXPECT_FALSE(mastercam::Operation(run->getOperationId()).isToolpathWritten());
    EXPECT_EQ(OperationCache::getMessages(run->getOperationId()).size(), run->getMessageHistory().size());
}

// The integrated filter's tolerance at and past its limits: a run it would
// thin to nothing useful fails by name and writes no toolpath; the other
// filters leave the value alone.
TEST_F(NCIOutputTest, IntegratedFilterToleranceOutsideItsRangeFailsTheRunByName) {
    const std::u16string positive = u"The global filter tolerance must be greater than 0.";
    const std::u16string above = u"The global filter tolerance must be less than or equal to 1000000.";
    struct Case {
        double tolerance;
        int32_t preference;  // 0 the integrated filter, 1 the host's
        std::u16string error;
    };
    // The lower limit is exclusive and the upper one inclusive: 0 fails while 1000000 passes. NaN
    // has to get the message of the lower limit; a plain check for a value less than or equal to 0
    // would let it through, as every ordered comparison with NaN is false. The last two cases use
    // the host's filter, where neither 1e308 nor 0 is refused.
    const std::vector<Case> cases = {
        {1e-9, 0, u""},    {1000000, 0, u""},    {0, 0, positive},   {-1, 0, positive}, {1000000.5, 0, above},
        {1e308, 0, above}, {HUGE_VAL, 0, above}, {NAN, 0, positive}, {1e308, 1, u""},   {0, 1, u""},
    };
    // Without beta mode, or without the fitting mode set below, the integrated filter is not
    // chosen and its range would go untested.
    Options::options().setBetaMode(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tolerance << " preference " << c.preference);
        Options::options().setArcFilter(c.preference);
        std::unique_ptr<ScriptedRun> run = makeRun();
        run->parameters.set(ParameterID::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, 1);
        run->parameters.set<double>(ParameterID::TOOLPATH_GLOBAL_FILTERING_TOLERANCE, c.tolerance);
        // Segments are needed here, because an empty toolpath also leaves the stream state at 0
        // and would look like a refused one.
        run->chain.kernelToolpath = {line(3, 0, 0, 10), line(0, 5, 0, 0)};
        writeNCI(*run);
        const Texts errors = messageTexts(*run, MESSAGE_ERROR);
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : toUTF8(errors.front()));
            EXPECT_FALSE(run->hasFailed());
            EXPECT_NE(run->flags.streamState, 0);
        } else {
            ASSERT_FALSE(errors.empty());
            // The named limit must come first; the closing line of the failed run is an error as
            // well and follows it.
            EXPECT_EQ(errors.front(), c.error);
            EXPECT_TRUE(run->hasFailed());
            EXPECT_EQ(run->flags.streamState, 0);
        }
    }
}

// Follows the points from the kernel's millimetres into the stored NCI. The last point (25.4,
// 25.4, 0) is raised by the radius to (25.4, 25.4, 3). A millimetre document keeps that, while an
// inch document multiplies it by 1 / 25.4 and gets about (1, 1, 0.118).
TEST_F(NCIOutputTest, ToolpathReachesTheNCIScaledAndLiftedByTheCuttingRadius) {
    for (const bool inches : {false, true}) {
        SCOPED_TRACE(inches ? "inch document" : "millimetre document");
        std::unique_ptr<ScriptedRun> run = makeRun();
        // The length of one millimetre in the document's unit.
        run->millimetre = inches ? 1 / 25.4 : 1.0;
        run->parameters.set(ParameterID::TOOLPATH_COMPENSATION, false);
        // States that the tool's radius of 3 is in millimetres, so that an inch document does not
        // take it for 3 inches.
        run->parameters.set(ParameterID::TOOL_UNIT, static_cast<int>(UNIT_MILLIMETERS));
        run->chain.kernelToolpath = {line(3, 0, 0, 50.8), line(0, 25.4, 0, 0), line(0, 25.4, 25.4, 0)};
        writeNCI(*run);
        EXPECT_FALSE(run->hasFailed()) << toUTF8(messageTexts(*run, MESSAGE_ERROR).front());
        EXPECT_EQ(run->flags.streamState, 10);
        EXPECT_EQ(run->chain.statistics.rapidMoves, 1);
        EXPECT_EQ(run->chain.statistics.linearMoves, 2);

        // Reads back what was stored for the operation rather than the run's own memory, so the
        // writing is covered too.
        mastercam::BinaryNCIReader reader(static_cast<int32_t>(run->getOperationId()));
        RecordingNCStream read;
        ASSERT_TRUE(reader.import(read));
        // The ball's 3 mm radius lifts every point, in the document's unit.
        const double unit = inches ? 1 / 25.4 : 1.0;
        const std::string last = formatPoint(Vector3D(25.4, 25.4, 3) * unit);
        bool found = false;
        // Only the start of each call is compared, because more values follow the point in a
        // recorded linear move.
        for (const std::string& call : read.calls) {
            found |= call.starts_with("linear " + last);
        }
        EXPECT_TRUE(found) << read.text();
    }
}

// Follows the live display through two stages on one run. Moves between beginToolpath and
// endToolpath go to the preview only; those between begin and end go to the chain and, gathered
// into fragments, to the backplot. A fragment is stored when the kind of move changes and when the
// output ends.
TEST_F(NCIOutputTest, LiveDisplayFollowsTheOutputAndThePreviewBracket) {
    RecordingPanel panel;
    Global::backplotDialog = &panel;
    std::unique_ptr<ScriptedRun> run = makeRun();
    run->fragmentsShown = true;
    // The display's arcs keep within 0.05 times this, 0.0005 mm. On a radius of 10 mm a chord
    // within that spans about 0.02 radians, so the half circle below needs about 157 chords, far
    // above the 30 that are asked for.
    run->parameters.set<double>(ParameterID::TOLERANCE, 0.01);
    RecordingToolpathStream chain;
    run->chain.output = &chain;

    // The preview bracket: its moves are shown, not written.
    ASSERT_TRUE(run->beginToolpath());
    EXPECT_TRUE(run->move(Vector3D(0, 0, 5), 0));
    EXPECT_TRUE(run->move(Vector3D(10, 0, 5), 2));
    EXPECT_TRUE(run->endToolpath());
    // The chain was attached before the bracket, so its empty list shows that the preview moves
    // were held back and not that they had nowhere to go.
    EXPECT_TRUE(chain.calls.empty());
    size_t previewFragments = 0;
    Global::previewToolpath.apply([&](NCToolpath& t) { previewFragments = t.fragments.size(); });
    // The two moves differ in kind, yet only one fragment and one refresh request are expected
    // from the whole bracket.
    EXPECT_EQ(previewFragments, 1u);
    EXPECT_EQ(panel.refreshRequests, 1);

    // The output: the first move hands the panel the backplot toolpath and
    // empties the preview; a change of kind stores a fragment.
    ASSERT_TRUE(run->begin());
    EXPECT_TRUE(run->move(Vector3D(0, 0, 5), 0));
    EXPECT_EQ(panel.toolpathsSet, 1);
    Global::previewToolpath.apply([&](NCToolpath& t) { EXPECT_TRUE(t.fragments.empty()); });
    // The same kind as the move before, so it joins the open fragment. The kind 2 move after it
    // closes that fragment and opens the next.
    EXPECT_TRUE(run->move(Vector3D(0, 0, 0), 0));
    EXPECT_TRUE(run->move(Vector3D(10, 0, 0), 2));
    // From (10,0,0) around the centre (10,10,0) to (10,20,0): half a circle of radius 10. Its kind
    // is that of the move before, so it extends the open fragment.
    EXPECT_TRUE(run->arc(Vector3D(10, 10, 0), Vector3D(10, 20, 0), Vector3D(0, 0, 1), 2));
    // One request came from the preview and one from the fragment stored at the change to kind 2;
    // the arc adds none.
    EXPECT_EQ(panel.refreshRequests, 2);
    // A half circle of radius 10 within 0.05 x 0.01 takes many points.
    EXPECT_GT(run->chain.previewFragment.getMoveCount(), 30u);
    EXPECT_NEAR(run->chain.previewFragment.lastPoint().y, 20, 1e-5);
    EXPECT_TRUE(run->end());
    // The end has to store the fragment still open, or the last cutting moves would be missing
    // from the backplot.
    EXPECT_TRUE(run->chain.previewFragment.isEmpty());
    EXPECT_EQ(panel.titles, Texts{u"Backplot - Done!"});
    size_t stored = 0;
    Global::backplotToolpath.apply([&](NCToolpath& t) { stored = t.fragments.size(); });
    // One fragment holds the two kind 0 moves, the other the kind 2 move together with the arc.
    EXPECT_EQ(stored, 2u);
    // Every output operation reached the chain unchanged.
    EXPECT_EQ(chain.calls.size(), 6u);
    // The six calls are begin, three moves, the arc at index 4 and end. The chain gets the arc
    // whole, while the display has split it into points.
    EXPECT_EQ(chain.calls[4], "arc (10,10,0) (10,20,0) (0,0,1) 2");

    // In an inch document the display takes inches; a tool axis stays a unit vector.
    std::unique_ptr<ScriptedRun> inches = makeRun();
    inches->fragmentsShown = true;
    inches->millimetre = 1 / 25.4;
    ASSERT_TRUE(inches->beginToolpath());
    // 25.4 and 50.8 mm become 1 and 2 inches. The axis of length 2 is brought to length 1 and not
    // scaled by the unit, which would leave it at about 0.08.
    EXPECT_TRUE(inches->move5D(Vector3D(25.4, 0, 50.8), Vector3D(0, 0, 2), 2));
    // Stops here if no move was stored, since the checks below read the last point and the last
    // axis.
    ASSERT_EQ(inches->chain.previewFragment.getMoveCount(), 1u);
    EXPECT_NEAR(inches->chain.previewFragment.lastPoint().x, 1, 1e-6);
    EXPECT_NEAR(inches->chain.previewFragment.lastPoint().z, 2, 1e-6);
    EXPECT_NEAR(inches->chain.previewFragment.lastAxis().z, 1, 1e-6);
}
