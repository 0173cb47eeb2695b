/*
 * Checks how a regeneration runs on a worker thread while the interface thread shows its progress
 * and stays able to abort it. Scripted runs replace the real computation, and recording versions
 * of the sheet and the dialog turn display calls into text that can be compared. A test usually
 * starts a run with isAsynchronous, pumps messages in waitForWorker and closes it with endSession;
 * generate does the whole sequence. Operations selected together form a batch, in which an abort
 * is remembered in the part file cache and stops the later ones. Further tests cover the periodic
 * display, the processor usage and the keys of the host's window.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/Memory.h"
#include "platform/os/Threads.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "qor/Application.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/regeneration/background/GenerationProgress.h"
#include "qor/regeneration/background/RegenerationRegistry.h"
#include "qor/regeneration/background/RegenerationSheets.h"
#include "qor/regeneration/background/RegenerationTaskManager.h"
#include "qor/regeneration/job/ProcessorUsage.h"
#include "qor/tests/RecordingRun.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/Session.h"
#include "standins/mastercam/SessionControl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// A regeneration whose computation on the worker is scripted.
class WorkerRun final : public Regenerate {
public:
    using Regenerate::Regenerate;
    // Called on the worker thread. The flag is set before the script starts, so a run that is
    // aborted halfway still counts as having run.
    void run() override {
        ran = true;
        if (script) {
            script(*this);
        }
    }
    void writeNCI() override { wrote = true; }
    // No geometry: the worker's script is the whole computation.
    bool prepareGeometry() override { return true; }

    // Has to be set before the run is started, because the worker reads it without a lock. What it
    // captures must live until the worker is done.
    std::function<void(WorkerRun&)> script;
    // Atomic because the worker sets it and the test thread reads it.
    std::atomic<bool> ran{false};
    std::atomic<bool> wrote{false};
};

// Writes each call as a line into a list owned by someone else, so calls to the dialog and to its
// creator can share one sequence. The list must outlive the dialog. The two time texts are
// dropped, since they differ from run to run.
class RecordingDialog final : public GenerationDialog {
public:
    explicit RecordingDialog(std::vector<std::string>& calls) : calls_(calls) {}
    void show(const std::u16string& title, const std::u16string& status) override {
        calls_.push_back("show " + toUTF8(title) + " | " + toUTF8(status));
    }
    void hide() override { calls_.push_back("hide"); }
    void setStatusText(const std::u16string& text) override { calls_.push_back("status " + toUTF8(text)); }
    void setElapsedTime(const std::u16string&) override {}
    void setProcessingTime(const std::u16string&) override {}
    void setProgress(double fraction) override {
        calls_.push_back("progress " + fmt::format("{:f}", fraction));
    }
    // The dialog never asks for an abort, so an abort in these tests comes from somewhere else.
    bool isAbortRequested() const override { return false; }

private:
    std::vector<std::string>& calls_;
};

// Keeps the calls made for the generation page in its own list, apart from the list of the object
// that opens it. Tests can clear it between two refreshes and look at one refresh alone.
class RecordingSheet final : public GenerationSheet {
public:
    void addInformationMessage(const std::u16string&) override {}
    void addErrorMessage(const std::u16string&) override {}
    void addWarningMessage(const std::u16string&) override {}
    void addHintMessage(const std::u16string&) override {}
    void setTask(const std::u16string& text) override { calls.push_back("task " + toUTF8(text)); }
    // The fraction is added with six decimals, as in "task Clearing 0.500000". A line without a
    // number therefore means that the task was shown without progress.
    void setTaskProgress(const std::u16string& text, double fraction) override {
        calls.push_back("task " + toUTF8(text) + " " + fmt::format("{:f}", fraction));
    }
    void setElapsedTime(const std::u16string& text) override { calls.push_back(toUTF8(text)); }
    void setProcessingTime(const std::u16string& text) override { calls.push_back(toUTF8(text)); }
    // The measured usage varies, so the line just holds 1 if it lies between 0 and 1 and 0 if it
    // does not.
    void setProcessorStatus(uint32_t processors, uint32_t, int32_t, double usage) override {
        calls.push_back("processors " + std::to_string(processors) + " " +
                        std::to_string(usage >= 0 && usage <= 1));
    }
    void setMemoryStatus(const MemoryStatusRecord& status) override {
        calls.push_back(status.totalPhysical > 0 ? "memory" : "no memory");
    }
    void setRunning() override { calls.push_back("running"); }
    void postCommand(uint32_t) override {}
    void enableFragmentsControl() override {}
    void setTimes(const std::u16string&, const std::u16string&) override {}
    void setCompleted() override { calls.push_back("completed"); }

    std::vector<std::string> calls;
};

// Stands in for the user interface around a run and records the order in which sheets are opened,
// closed and marked. It can be told to fail when opening a sheet.
class RecordingSheets final : public RegenerationSheets {
public:
    void closeParametersSheet(uint32_t) override { calls.push_back("close"); }
    void clearRegenerating(uint32_t) override { calls.push_back("clear"); }
    GenerationSheet* openGenerationSheet(uint32_t, const Parameters&, Session&) override {
        calls.push_back("open sheet");
        // Null is how a sheet that cannot be opened is reported. The sheet belongs to this object,
        // so the run gets a plain pointer and must not delete it.
        return opens ? &sheet : nullptr;
    }
    void markRegenerating(uint32_t) override { calls.push_back("mark"); }
    std::unique_ptr<GenerationDialog> createGenerationDialog() override {
        calls.push_back("dialog");
        // The dialog writes into the same list, so its first text appears between "dialog" and
        // "mark".
        return std::make_unique<RecordingDialog>(calls);
    }

    std::vector<std::string> calls;
    RecordingSheet sheet;
    bool opens = true;
};

class BackgroundRunTest : public RecordingRunTest {
protected:
    void SetUp() override {
        // The base fixture goes first, and TearDown undoes the steps in the opposite order.
        RecordingRunTest::SetUp();
        RegenerationSheets::install(&sheets);
        Options::options().set(&Options::Values::showGenerationDialog, true);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is taken away before the
        // member is destroyed.
        RegenerationSheets::install(nullptr);
        Options::options().set(&Options::Values::showGenerationDialog, true);
        RecordingRunTest::TearDown();
    }

    // Prepares a run for the given stored operation without starting it. The job's files,
    // including the log and the cache, go to the temporary home folder.
    std::unique_ptr<WorkerRun> makeRun(uint32_t of) {
        auto run = std::make_unique<WorkerRun>(OperationSnapshot(mastercam::Operation(of)));
        run->parameters = Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS);
        run->paths.intermediateFolder = toWide(home.path().string());
        run->createMessageEvent();
        return run;
    }
    // Reads the whole log of one operation, found by its number. If there is no such file the
    // result is an empty text.
    std::string logOf(uint32_t of) const {
        std::ifstream in(home / ("qor" + std::to_string(of) + ".log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void select(const std::vector<uint32_t>& ids, bool selected) {
        for (uint32_t id : ids) {
            mastercam::Operation(id).setSelected(selected);
        }
    }

    RecordingSheets sheets;
    qortest::TempFolder home;
};

}  // namespace

TEST_F(BackgroundRunTest, TheRunIsShownInTheSheetOrTheSmallDialog) {
    // Needed just for the case in which two operations are selected.
    const uint32_t other = addStored(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS));
    const std::string suppression =
        "Suppressing generation dialog due to batch operation or generation of multiple operations";
    struct Case {
        const char* what;
        bool showDialog;
        bool withAnother;
        bool sheetOpens;
        std::vector<std::string> calls;
        bool suppressionLine;
        bool fragmentsShown;
        bool answer;
    };
    const std::string title = "show Operation 1 - " + toUTF8(getStrategyDisplayName(Strategy::PARALLEL));
    // The sheet is used for a single operation while the option is on. With the option off, or
    // with several operations selected, the small dialog takes its place, but only the second
    // reason is written to the log. If the sheet cannot be opened, the parameters sheet is closed,
    // the mark is cleared and the run is not started.
    const Case cases[] = {
        {"single operation", true, false, true, {"open sheet", "mark"}, false, true, true},
        {"generation dialog off",
         false,
         false,
         true,
         {"dialog", title + " | Generating toolpath...", "mark"},
         false,
         false,
         true},
        {"two operations selected",
         true,
         true,
         true,
         {"dialog", title + " | Generating toolpath...", "mark"},
         true,
         false,
         true},
        {"sheet cannot open", true, false, false, {"open sheet", "close", "clear"}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options::options().set(&Options::Values::showGenerationDialog, c.showDialog);
        // Selects both operations or neither. The first, second and fourth cases run with no
        // operation selected.
        select({id, other}, c.withAnother);
        sheets.opens = c.sheetOpens;
        sheets.calls.clear();
        auto run = makeRun(id);
        EXPECT_EQ(run->isAsynchronous(false), c.answer);
        // Compared before the wait, because progress shown during the wait would go into the same
        // list.
        EXPECT_EQ(sheets.calls, c.calls);
        EXPECT_EQ(run->fragmentsShown, c.fragmentsShown);
        // A refused run has no worker to wait for, but its session still has to be ended below.
        if (c.answer) {
            run->waitForWorker();
        }
        run->endSession(false);
        EXPECT_EQ(run->ran.load(), c.answer);
        EXPECT_EQ(run->wrote.load(), c.answer);
        const std::string log = logOf(id);
        // All four cases use the same log name. The suppression line of the third case must not be
        // found in the fourth, so each run has to begin its log afresh.
        EXPECT_EQ(log.find(suppression) != std::string::npos, c.suppressionLine) << log;
        EXPECT_EQ(log.find("Failed to open regeneration dialog for operation 1 - ") != std::string::npos,
                  !c.sheetOpens)
            << log;
    }
    // The selection belongs to the host's session and not to a run, so it is taken back here.
    select({id, other}, false);
}

TEST_F(BackgroundRunTest, AStartedRunIsNotStartedTwiceAndANewOneSeesItsGeometryChanged) {
    auto run = makeRun(id);
    ASSERT_TRUE(run->isAsynchronous(false));
    // Never regenerated: both geometry flags are set for the run.
    EXPECT_TRUE(run->parameters.get<bool>(ParameterID::SURFACES_MODIFIED));
    EXPECT_TRUE(run->parameters.get<bool>(ParameterID::CHAINS_MODIFIED));
    EXPECT_EQ(run->paths.cachePath, toWide((home / ("cache" + std::to_string(id) + ".raw")).string()));
    const size_t calls = sheets.calls.size();
    // A second start is refused without opening another sheet, and it does not mark the running
    // job as failed. That sets it apart from the pool that cannot start, below.
    EXPECT_FALSE(run->isAsynchronous(false));
    EXPECT_EQ(sheets.calls.size(), calls);
    EXPECT_FALSE(run->hasFailed());
    run->waitForWorker();
    run->endSession(false);
    EXPECT_TRUE(run->ran.load());

    // A pool that cannot start gets no worker and no task.
    auto unstarted = makeRun(id);
    ASSERT_TRUE(unstarted->taskManager->start());  // a second start fails
    EXPECT_FALSE(unstarted->isAsynchronous(false));
    EXPECT_TRUE(unstarted->hasFailed());
    // Ending the session is also required for a run that never got a worker.
    unstarted->endSession(false);
    EXPECT_FALSE(unstarted->ran.load());
    EXPECT_NE(logOf(id).find("Failed to create task manager."), std::string::npos);
}

// One aborted operation of a batch aborts the later ones before they start.
TEST_F(BackgroundRunTest, BatchAfterAnAbortedOperation) {
    const uint32_t second = addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
    const uint32_t third = addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
    // The selection is what makes these operations one batch.
    select({id, second, third}, true);
    PartFileCache* cache = PartFileCache::getInstance();
    cache->setLastRunAborted(true);  // left by an earlier batch

    auto first = makeRun(id);
    ASSERT_TRUE(first->isAsynchronous(false));
    EXPECT_FALSE(cache->isLastRunAborted());  // the first of the batch starts afresh
    // The first run is ended without being waited for, so endSession has to deal with a worker
    // that may still be busy.
    first->endSession(false);

    // The second is aborted by the user; generate keeps that in the cache.
    cache->setLastRunAborted(true);
    sheets.calls.clear();
    // The second operation is not run here; setting the cache flag takes its place. The third is
    // not the first of the batch, so it keeps the flag and stops because of it.
    auto last = makeRun(third);
    EXPECT_FALSE(last->isAsynchronous(false));
    EXPECT_TRUE(last->isAborting());
    EXPECT_EQ(sheets.calls, (std::vector<std::string>{"close", "clear"}));  // no dialog, no worker
    EXPECT_FALSE(last->ran.load());
    EXPECT_TRUE(cache->isLastRunAborted());
    select({id, second, third}, false);
}

// The interface thread stays live while the worker runs: a key that reaches
// its loop aborts the run, and the worker sees it at its next poll.
TEST_F(BackgroundRunTest, WaitingKeepsTheInterfaceLiveAndAnAbortEndsTheRun) {
    RegenerationSheets::install(nullptr);  // no dialogs: the prompt area shows the run
    auto run = makeRun(id);
    run->clock.refreshInterval = 0;  // every wake refreshes the display
    // Taken here because the script runs on the worker, where the same call would give the
    // worker's own number.
    const uint32_t interfaceThread = platform::currentThreadId();
    std::atomic<bool> sawAbort{false};
    run->script = [&](WorkerRun& r) {
        // The stage and the status are set together so that the waiting thread has a task and a
        // fraction to show: 0.25 appears as 25.0% in the prompt below.
        r.flags.streamState = 6;
        KernelStatus status;
        status.progress = 0.25;
        status.lines[0] = u"Linking";
        r.setStatus(status);
        r.addDebugMessage(u"polling");
        // Gives the interface thread time to draw the status before the key arrives and the run
        // turns to aborting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        platform::ui::postThreadMessage(interfaceThread, platform::ui::WM_KEYDOWN, platform::ui::VK_ESCAPE);
        // The limit turns a lost key into a failed check after 20 seconds instead of a test that
        // hangs.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!r.isAborting() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Read again after the loop, because the loop also ends when the time is up.
        sawAbort = r.isAborting();
    };
    // The filter is called on the interface thread while waitForWorker pumps messages. Returning
    // true takes the key out of further handling; other messages pass.
    const uintptr_t filter = platform::ui::addMessageFilter([&](platform::ui::Message& message) {
        if (message.message == platform::ui::WM_KEYDOWN && message.wParam == platform::ui::VK_ESCAPE) {
            run->abort();
            return true;
        }
        return false;
    });
    ASSERT_TRUE(run->isAsynchronous(false));
    run->waitForWorker();
    // The filter refers to the run, so it is removed while the run still exists.
    platform::ui::removeMessageFilter(filter);
    EXPECT_TRUE(sawAbort.load());
    // A signalled idle event shows that the wait lasted until the worker had finished, not just
    // until the abort was requested.
    EXPECT_TRUE(run->taskManager->getIdleEvent().isSignaled());
    std::u16string prompt;
    for (const std::u16string& line : mastercam::control::promptLines()) {
        prompt += line + u"\n";
    }
    EXPECT_NE(prompt.find(u"Task: Linking (25.0%)\nElapsed time: "), std::u16string::npos) << toUTF8(prompt);
    run->endSession(false);
    EXPECT_TRUE(run->wrote.load());  // the output follows the run whatever it reported
}

TEST_F(BackgroundRunTest, PeriodicDisplayOnTheGenerationPage) {
    auto run = makeRun(id);
    ASSERT_TRUE(run->isAsynchronous(false));
    // The real run is ended first, so the stages below can be set by hand without a worker
    // changing them.
    run->endSession(true);
    run->dialogs.generationSheet = &sheets.sheet;
    struct Case {
        int32_t stage;
        bool waiting;
        std::string task;  // the last call
    };
    KernelStatus status;
    status.progress = 0.5;
    status.lines[0] = u"Clearing";
    run->setStatus(status);
    // Stage 0 shows a fixed text and stage 1 a fraction of 0, whatever the status says. Stages 6
    // and 8 show the status line with its fraction of 0.5, which is left out at stage 8 when not
    // waiting. Stage 10 shows 1, and stage 11 switches the page to running.
    for (const Case& c :
         {Case{0, true, "task Initializing."}, Case{1, true, "task Importing toolpath from cache. 0.000000"},
          Case{6, true, "task Clearing 0.500000"}, Case{8, true, "task Clearing 0.500000"},
          Case{8, false, "task Clearing"}, Case{10, true, "task Clearing 1.000000"},
          Case{11, true, "running"}}) {
        SCOPED_TRACE(c.stage);
        sheets.sheet.calls.clear();
        run->flags.streamState = c.stage;
        run->showProgress(c.waiting);
        // Guards the fixed positions read below: two times, the processors and the memory come
        // first, and the task is last.
        ASSERT_GE(sheets.sheet.calls.size(), 5u);
        // The text stops after the first digit of the seconds, so the check holds for the first
        // ten seconds of the run.
        EXPECT_EQ(sheets.sheet.calls[0].rfind("Elapsed time: 0:00:0", 0), 0u);
        EXPECT_EQ(sheets.sheet.calls[1].rfind("Processing time: ", 0), 0u);
        EXPECT_EQ(sheets.sheet.calls[2], "processors " + std::to_string(run->clock.processorCount) + " 1");
        EXPECT_EQ(sheets.sheet.calls[3], "memory");
        EXPECT_EQ(sheets.sheet.calls.back(), c.task);
    }
    // At most once a second.
    run->clock.lastRefresh = DateTime();
    EXPECT_TRUE(run->refreshDue());
    EXPECT_FALSE(run->refreshDue());
    run->dialogs.generationSheet = nullptr;
}

TEST(ProcessorUsageTest, SamplesTwoSecondsApartClampedToOne) {
    ProcessorUsage usage(4);
    // Sets the point from which the first sample is measured. The cases build on one another and
    // must stay in this order.
    usage.start(0, 0);
    struct Case {
        int64_t clock;
        int64_t processing;
        double usage;
    };
    // Microseconds: 4 s of processor time over 2 s on 4 processors is half;
    // a sample 1 s later keeps it; time going back is 0 and more than all is 1.
    for (const Case& c : {Case{2000000, 4000000, 0.5}, Case{3000000, 9000000, 0.5},
                          Case{4000000, 3000000, 0.0}, Case{6000000, 30000000, 1.0}}) {
        SCOPED_TRACE(c.clock);
        EXPECT_DOUBLE_EQ(usage.sample(c.clock, c.processing), c.usage);
    }
}

// The small dialog goes when the waited regeneration ends, and the host's
// window takes input again.
TEST_F(BackgroundRunTest, GenerateHidesTheGenerationDialogAtItsEnd) {
    mastercam::CWnd* mainWindow = MasterCam::getMainWindow();
    ASSERT_NE(mainWindow, nullptr);
    // The window is disabled beforehand, so finding it enabled at the end shows that generate did
    // it.
    mainWindow->EnableWindow(false);
    RecordingRun<Regenerate> run{OperationSnapshot(mastercam::Operation(id))};
    std::vector<std::string> calls;
    // The actions hook into the steps of generate. This one supplies the dialog that starting a
    // run would otherwise create.
    run.actions["isAsynchronous"] = [&calls](RecordingRun<Regenerate>& r) {
        r.dialogs.generationDialog = std::make_unique<RecordingDialog>(calls);
    };
    run.actions["waitForWorker"] = [&calls](RecordingRun<Regenerate>& r) {
        // Nothing has been recorded at this point, so the dialog is still up while the worker is
        // being waited for.
        EXPECT_TRUE(calls.empty());
        r.abort();
    };
    // The abort in the wait makes generate return false, and the clean-up checked below has to
    // happen all the same.
    EXPECT_FALSE(run.generate());
    EXPECT_EQ(calls, std::vector<std::string>{"hide"});
    // The dialog is released as well as hidden, so its reference to the list of calls is gone too.
    EXPECT_FALSE(run.dialogs.generationDialog);
    EXPECT_TRUE(mainWindow->IsWindowEnabled());
}

namespace {

// An open backplot panel, which keeps Escape for itself.
class HostKeysBackplotPanel final : public BackplotPanel {
public:
    // The methods do nothing, as the tests care only whether a panel is open.
    void setToolpath() override {}
    void requestRefresh() override {}
    void refresh(const std::u16string&) override {}
};

// The keys that reached the host's main window once the queue was pumped.
std::vector<uintptr_t> takeHostWindowKeys() {
    // Posted keys have to be delivered first; until then the window has nothing to hand over.
    platform::ui::pumpPending();
    std::vector<uintptr_t> keys;
    // A key of 0 means that none is left and ends the loop. Each key is removed as it is read, so
    // a second call starts from an empty list.
    while (const uintptr_t key = mastercam::get_MainFrame()->TakeKey()) {
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

// Escape pressed in the host's main window while the batch's second operation
// regenerates aborts it, its worker sees the abort at its next poll, and the
// third operation is aborted before it starts.
TEST_F(BackgroundRunTest, EscapeInTheHostWindowAbortsTheRunAndTheRestOfTheBatch) {
    RegenerationSheets::install(nullptr);  // no dialogs: the prompt area shows the runs
    const uint32_t second = addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
    const uint32_t third = addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
    select({id, second, third}, true);
    mastercam::CWnd* host = MasterCam::getMainWindow();
    ASSERT_NE(host, nullptr);
    std::atomic<bool> sawAbort{false};
    std::vector<bool> answers;
    std::vector<bool> ran;
    for (const uint32_t operation : {id, second, third}) {
        SCOPED_TRACE(operation);
        // Keys of the host's window act on the run of the current operation, so it has to be set
        // before generate starts.
        ASSERT_TRUE(MasterCam::setCurrentOperation(operation));
        auto run = makeRun(operation);
        if (operation == second) {
            run->script = [&](WorkerRun& r) {
                // Sent from the worker to the window and not to the thread, so the key takes the
                // path of a real key press and needs no filter set up by the test.
                host->PostMessage(platform::ui::WM_KEYDOWN, platform::ui::VK_ESCAPE, 0);
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!r.isAborting() && std::chrono::steady_clock::now() < limit) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                sawAbort = r.isAborting();
            };
        }
        // The second run's abort is put into the cache by its own generate, and the third finds it
        // there. This time the test does not set the flag itself.
        answers.push_back(run->generate());
        ran.push_back(run->ran.load());
    }
    EXPECT_TRUE(sawAbort.load());
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
    // The second operation did run before it was aborted; the third got no worker.
    EXPECT_EQ(ran, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(takeHostWindowKeys().empty());  // the Escape was the add-in's
    select({id, second, third}, false);
}

// The keys of the host's main window while the current operation's run
// waits: Escape aborts it unless the backplot panel is open, Space is taken
// with no sheet open, other keys and other operations pass to the host.
TEST_F(BackgroundRunTest, HostWindowKeysWhileTheCurrentOperationRegenerates) {
    const uint32_t other = addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
    mastercam::CWnd* host = MasterCam::getMainWindow();
    ASSERT_NE(host, nullptr);
    HostKeysBackplotPanel panel;
    struct Case {
        const char* what;
        uintptr_t key;
        bool panelOpen;
        uint32_t current;
        bool aborted;
        bool passed;
    };
    // A key can be taken without aborting, as Space is. That is why the table has separate columns
    // for aborting the run and for passing the key on.
    const Case cases[] = {
        {"Escape", platform::ui::VK_ESCAPE, false, id, true, false},
        {"Escape over the backplot panel", platform::ui::VK_ESCAPE, true, id, false, true},
        {"Space without a sheet", platform::ui::VK_SPACE, false, id, false, false},
        {"another key", 'A', false, id, false, true},
        {"Escape for another operation", platform::ui::VK_ESCAPE, false, other, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = makeRun(id);
        // Registering is enough for the key handling to find the run; no worker is started in this
        // test.
        registerRegeneration(id, *run);
        ASSERT_TRUE(MasterCam::setCurrentOperation(c.current));
        // The panel counts as open as long as this pointer is set. It is cleared again once the
        // keys have been pumped, so it does not reach beyond the case.
        Global::backplotDialog = c.panelOpen ? &panel : nullptr;
        host->PostMessage(platform::ui::WM_KEYDOWN, c.key, 0);
        // The key is handled inside this call, so the checks on the run have to come after it.
        const std::vector<uintptr_t> left = takeHostWindowKeys();
        Global::backplotDialog = nullptr;
        EXPECT_EQ(run->isAborting(), c.aborted);
        EXPECT_EQ(left, c.passed ? std::vector<uintptr_t>{c.key} : std::vector<uintptr_t>{});
        run->endSession(false);
        // The ended session is no longer found.
        EXPECT_FALSE(withRegeneration(id, [](Regenerate&) {}));
    }
}
