/*
 * Checks how a Regenerate run handles its messages and its end. Messages go into a queue, and
 * dispatching takes them out, writes them to the log file, passes the shown ones to the dialog and
 * counts warnings. The completion line, the statistics and the removal of intermediate files add
 * messages of their own, which the tests read back from the message history. The completion line
 * depends on the warnings counted so far, so dispatching has to come before it. Several tests call
 * TearDown() and SetUp() themselves to get a fresh run for each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "qor/Options.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/RegenerationMessageTarget.h"
#include "qor/tests/HostOperationFixture.h"
#include "testsupport/TestEnvironment.h"

namespace {

// What reaches the dialog, one "kind:text" each.
class Sheet final : public RegenerationMessageTarget {
public:
    // The four overrides put the kind in front of the text, so one list shows both the order and
    // the method that was called. There is none for debug messages, which go to the log alone.
    void addInformationMessage(const std::u16string& text) override {
        lines.push_back("info:" + toUTF8(text));
    }
    void addErrorMessage(const std::u16string& text) override { lines.push_back("error:" + toUTF8(text)); }
    void addWarningMessage(const std::u16string& text) override {
        lines.push_back("warning:" + toUTF8(text));
    }
    void addHintMessage(const std::u16string& text) override { lines.push_back("hint:" + toUTF8(text)); }
    std::vector<std::string> lines;
};

class MessageDispatchTest : public HostOperationTest {
protected:
    // The base fixture has to be set up first, as the snapshot is taken from its operation. Tests
    // also call this by hand, so it builds a new run each time, while the temporary folder stays
    // the same.
    void SetUp() override {
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
        regeneration = std::make_unique<Regenerate>(OperationSnapshot(operation()));
        regeneration->log.open(toWide((folder / "run.log").string()), false);
        regeneration->parameters.set(Parameters::STRATEGY, 0);
    }
    // Resets the shared options, so a test that sets one must do so after SetUp(). The run is
    // released before the base fixture takes down the operation behind it.
    void TearDown() override {
        Options::options().setWarningsAsErrors(false);
        Options::options().setIntermediatePolicy(Options::KEEP_INTERMEDIATE_FILES);
        regeneration.reset();
        HostOperationTest::TearDown();
    }
    // The texts queued so far, in order, with their kinds.
    std::vector<std::pair<int32_t, std::u16string>> queued() const {
        std::vector<std::pair<int32_t, std::u16string>> out;
        for (const QueuedMessage& m : regeneration->getMessageHistory()) {
            out.emplace_back(m.kind, m.text);
        }
        return out;
    }
    std::vector<std::string> logLines() const {
        std::ifstream in(folder / "run.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            // Past the time stamp: the level word and the text.
            const size_t at = line.find(' ', line.find(' ') + 1);
            // The text starts behind the second space: from "d t WARNING x\r" it takes "WARNING
            // x". The comparison at the end yields 1 for a trailing carriage return and so
            // shortens the line by it.
            lines.push_back(line.substr(at + 1, line.size() - at - 1 - (line.back() == '\r')));
        }
        return lines;
    }

    // Declared before the run, so the run and its open log are gone before the folder is removed.
    qortest::TempFolder folder;
    std::unique_ptr<Regenerate> regeneration;
};

}  // namespace

TEST_F(MessageDispatchTest, EachKindReachesTheLogAndShownOnesTheDialog) {
    Sheet sheet;
    regeneration->dialogs.parametersSheet = &sheet;
    auto& queue = *regeneration->getMessages();
    queue.push({u"information", 0, MESSAGE_INFORMATION});
    // The 1 in the second field keeps a message out of the dialog; with 0 it may be shown.
    queue.push({u"log only", 1, MESSAGE_INFORMATION});
    queue.push({u"error", 0, MESSAGE_ERROR});
    queue.push({u"warning", 0, MESSAGE_WARNING});
    queue.push({u"quiet warning", 1, MESSAGE_WARNING});
    queue.push({u"hint", 0, MESSAGE_HINT});
    queue.push({u"debug", 0, MESSAGE_DEBUG});
    queue.push({u"unknown kind", 0, 7});
    regeneration->refresh();

    // The two log-only messages and the debug message are absent, while the unknown kind 7 arrives
    // as an error rather than being dropped.
    EXPECT_EQ(sheet.lines, (std::vector<std::string>{"info:information", "error:error", "warning:warning",
                                                     "hint:hint", "error:unknown kind"}));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"information", "log only", "ERROR error",
                                                    "WARNING warning", "WARNING quiet warning", "HINT hint",
                                                    "DEBUG debug", "ERROR unknown kind"}));
    EXPECT_EQ(regeneration->warningCount, 1u);  // log-only warnings are not counted
    // Passing on error messages does not by itself mark the run as failed.
    EXPECT_FALSE(regeneration->hasFailed());
    // Popping an empty queue gives an invalid message, which shows that refresh() has taken out
    // all of them.
    EXPECT_FALSE(regeneration->getMessages()->pop().isValid());

    // Without a dialog everything still reaches the log.
    regeneration->dialogs.parametersSheet = nullptr;
    queue.push({u"alone", 0, MESSAGE_WARNING});
    regeneration->dispatchMessages();
    EXPECT_EQ(logLines().back(), "WARNING alone");
}

TEST_F(MessageDispatchTest, CompletionLine) {
    struct Case {
        const char* name;
        bool warningsAsErrors;
        int warnings;
        bool abort;
        std::pair<int32_t, std::u16string> line;
        bool succeeded;
    };
    const std::vector<Case> cases = {
        {"clean",
         false,
         0,
         false,
         {MESSAGE_INFORMATION, u"Generation completed successfully without warnings."},
         true},
        {"three warnings",
         false,
         3,
         false,
         {MESSAGE_INFORMATION, u"Generation completed successfully with 3 warnings."},
         true},
        {"warnings as errors", true, 1, false, {MESSAGE_ERROR, u"Toolpath generation failed."}, false},
        {"aborted", false, 0, true, {MESSAGE_WARNING, u"Generation was aborted by user."}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a run without warnings or an abort from the case before. The option is
        // set after SetUp(), because TearDown() resets it.
        TearDown();
        SetUp();
        Options::options().setWarningsAsErrors(c.warningsAsErrors);
        for (int i = 0; i < c.warnings; ++i) {
            regeneration->addWarningMessage(u"careful");
        }
        // Added in every case to show that a log-only warning has no effect: the first case must
        // still end "without warnings" and the second must still say 3.
        regeneration->getMessages()->push({u"quiet", 1, MESSAGE_WARNING});
        if (c.abort) {
            regeneration->abort();
        }
        // Warnings are counted while they are dispatched, so reporting the completion before this
        // would miss them.
        regeneration->dispatchMessages();
        EXPECT_EQ(regeneration->reportCompletion(), c.succeeded);
        EXPECT_EQ(queued().back(), c.line);
    }
}

TEST_F(MessageDispatchTest, StatisticsOfAnEmptyAndOfAnArcToolpath) {
    using Lines = std::vector<std::pair<int32_t, std::u16string>>;
    // These eight lines open each report, even when all the counts are zero.
    const Lines counts = {
        {MESSAGE_INFORMATION, u"0 rapid linear moves"},
        {MESSAGE_INFORMATION, u"0 cutting linear moves"},
        {MESSAGE_INFORMATION, u"0 cutting clockwise arcs moves"},
        {MESSAGE_INFORMATION, u"0 cutting counterclockwise arcs moves"},
        {MESSAGE_INFORMATION, u"0 lead moves"},
        {MESSAGE_INFORMATION, u"0 XY-plane arcs"},
        {MESSAGE_INFORMATION, u"0 XZ-plane arcs"},
        {MESSAGE_INFORMATION, u"0 YZ-plane arcs"},
    };
    regeneration->parameters.set(Parameters::STRATEGY, 4);
    regeneration->parameters.set(Parameters::DEPTH_LIMIT_MINIMUM, 2.0);
    // The limits are only 5e-10 apart, which counts as no range at all and brings the hint about
    // the confined depth. The strategy set above brings the hint about the pencil passes.
    regeneration->parameters.set(Parameters::DEPTH_LIMIT_MAXIMUM, 2.0 + 5e-10);
    regeneration->reportStatistics();
    Lines expected = counts;
    expected.emplace_back(MESSAGE_WARNING, u"Empty toolpath as result.");
    expected.emplace_back(MESSAGE_HINT, u"You may have selected a too confined cutting depth limit.");
    expected.emplace_back(
        MESSAGE_HINT,
        u"The tool may be too small to detect the pencil passes (try to increase the overthickness).");
    EXPECT_EQ(queued(), expected);

    TearDown();
    SetUp();
    regeneration->chain.statistics.linearMoves = 4;
    regeneration->reportStatistics();
    // A toolpath with moves gets neither the warning about an empty result nor the hints, and
    // without arcs there is nothing to say about radius, sweep or chord.
    EXPECT_EQ(queued().size(), counts.size());  // only linear moves: no arc lines

    TearDown();
    SetUp();
    regeneration->chain.statistics.clockwiseArcs = 2;
    regeneration->chain.statistics.minimumArcRadius = 1.5;
    regeneration->chain.statistics.maximumArcRadius = 3;
    // The sweep is held in radians. This one is 5e-10 degrees, small enough to be printed as
    // "0deg"; the maximum of half pi comes out as "90deg".
    regeneration->chain.statistics.minimumArcSweep = 5e-10 / 57.29577951308232;  // reported in degrees
    regeneration->chain.statistics.maximumArcSweep = 3.141592653589793 / 2;
    regeneration->chain.statistics.minimumArcChord = 0.25;
    regeneration->reportStatistics();
    const Lines lines = queued();
    // Five lines follow the eight counts: the smallest and largest radius at 8 and 9, the sweeps
    // at 10 and 11, and the shortest chord at 12.
    ASSERT_EQ(lines.size(), counts.size() + 5);
    EXPECT_EQ(lines[2].second, u"2 cutting clockwise arcs moves");
    EXPECT_EQ(lines[8].second, u"Minimum arc radius 1.5");
    EXPECT_EQ(lines[10].second, u"Minimum arc sweep 0deg");
    EXPECT_EQ(lines[11].second, u"Maximum arc sweep 90deg");
    EXPECT_EQ(lines[12].second, u"Minimum arc chord length 0.25");

    // A failed run reports nothing.
    TearDown();
    SetUp();
    regeneration->setFailed();
    regeneration->reportStatistics();
    EXPECT_TRUE(queued().empty());
}

TEST_F(MessageDispatchTest, IntermediateFilesRemovedByPolicy) {
    struct Case {
        uint32_t policy;
        bool failed;
        bool removed;
    };
    // Policy 0 removes the files even after a failure, policy 1 only after a success, and policy 2
    // keeps them after a success too.
    for (const Case& c :
         {Case{0, true, true}, Case{1, false, true}, Case{1, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(std::to_string(c.policy) + (c.failed ? " failed" : " succeeded"));
        TearDown();
        SetUp();
        Options::options().setIntermediatePolicy(c.policy);
        regeneration->paths.intermediateFolder = toWide(folder.path().string());
        regeneration->paths.partPath = toWide((folder / "part1.stl").string());
        regeneration->paths.jobPath = toWide((folder / "qor1.job").string());
        // The unnamed streams are closed at the end of their statements, so the files are complete
        // and no longer open when the removal starts.
        std::ofstream(folder / "part1.stl") << "part";
        std::ofstream(folder / "qor1.job") << "job";
        if (c.failed) {
            regeneration->setFailed();
        }
        regeneration->removeIntermediateFiles();
        EXPECT_EQ(std::filesystem::exists(folder / "part1.stl"), !c.removed);
        EXPECT_EQ(std::filesystem::exists(folder / "qor1.job"), !c.removed);
        // The message appears when something was removed; a run that keeps its files adds nothing
        // to the history.
        EXPECT_EQ(queued().size(), c.removed ? 1u : 0u);
        if (c.removed) {
            EXPECT_EQ(queued()[0].second, u"Intermediate files removed.");
        }
    }
}

TEST_F(MessageDispatchTest, IntermediateFilesRemovedAreOnlyTheRunsOwn) {
    // A part path that is still the user's own STL (it could not be copied in)
    // survives the strictest policy, inside the intermediate folder or not.
    Options::options().setIntermediatePolicy(Options::REMOVE_INTERMEDIATE_FILES);
    std::filesystem::create_directory(folder / "intermediate");
    regeneration->paths.intermediateFolder = toWide((folder / "intermediate").string());
    regeneration->paths.jobPath = toWide((folder / "intermediate" / "qor1.job").string());
    for (const std::filesystem::path& user : {folder / "user.stl", folder / "intermediate" / "user.stl"}) {
        SCOPED_TRACE(user.string());
        std::ofstream(user) << "solid";
        // Written anew in each round, since the round before removed it. Its removal proves that
        // the policy was at work while the user's file was spared.
        std::ofstream(folder / "intermediate" / "qor1.job") << "job";
        regeneration->paths.partPath = toWide(user.string());
        // The part path equals the source of the geometry, and this marks the file as the user's
        // own. The second path lies in the intermediate folder, so the folder alone must not
        // decide.
        regeneration->parameters.set(ParameterID::GEOMETRY_SOURCE_URL, toWide(user.string()));
        regeneration->removeIntermediateFiles();
        EXPECT_TRUE(std::filesystem::exists(user));
        EXPECT_FALSE(std::filesystem::exists(folder / "intermediate" / "qor1.job"));
    }
}
