/*
 * Checks a regeneration without computing a toolpath: what its construction takes from the
 * operation's snapshot and the document unit, how messages, status and abort change its answers,
 * and what it does to the shared state around it. The tests build their runs on the fixture's
 * operation and call them directly; a second thread appears only where an error is posted and
 * where the pool runs its tasks. The screen saver setting, the options and the installed sheets
 * registry outlive a run, so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/Thread.h"
#include "base/system/OperatingSystem.h"
#include "platform/os/ComApartment.h"
#include "qor/Options.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/RegenerationMessageTarget.h"
#include "qor/regeneration/background/RegenerationSheets.h"
#include "qor/regeneration/background/RegenerationTaskManager.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/GlobalsControl.h"

namespace {

class RegenerateTest : public HostOperationTest {
protected:
    OperationSnapshot snapshot() { return OperationSnapshot(operation()); }
};

}  // namespace

TEST_F(RegenerateTest, TakesTheOperationAndTheDocumentUnit) {
    mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::METRIC);
    MasterCam::beginSession();
    Regenerate millimetres(snapshot());
    EXPECT_EQ(millimetres.operationId, static_cast<uint32_t>(opId));
    EXPECT_DOUBLE_EQ(millimetres.toDocumentLength(25.4), 25.4);
    EXPECT_TRUE(millimetres.goOn());
    EXPECT_EQ(millimetres.flags.streamState, 0);

    // A new session is begun after each change of unit and before the run is built. The same 25.4
    // then stays 25.4 in the metric document and becomes 25.4 / 25.4 = 1 in the inch one.
    mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::ENGLISH);
    MasterCam::beginSession();
    Regenerate inches(snapshot());
    // A kernel point at 25.4 mm reaches the document at 1 inch.
    EXPECT_DOUBLE_EQ(inches.toDocumentLength(25.4), 1.0);

    // The snapshot of no operation gives identifier 0.
    Regenerate none{OperationSnapshot(mastercam::Operation())};
    EXPECT_EQ(none.operationId, 0u);
    // The live preview starts as an empty fragment of no place and of kind 2.
    EXPECT_EQ(none.chain.previewFragment.ordinal, -1);
    EXPECT_EQ(none.chain.previewFragment.section, 0u);
    EXPECT_EQ(none.chain.previewFragment.movementType, 2);
    EXPECT_TRUE(none.chain.previewFragment.moves.empty());
}

TEST_F(RegenerateTest, MessagesAreKeptInOrderQueuedAndAnErrorFailsTheRun) {
    Regenerate regeneration(snapshot());
    // The event has to exist before the messages are added: the check below expects it signaled
    // after four messages, none of which is an error.
    ASSERT_TRUE(regeneration.createMessageEvent());
    EXPECT_TRUE(regeneration.addInformationMessage(u"info", 1));
    EXPECT_TRUE(regeneration.addWarningMessage(u"warn"));
    EXPECT_TRUE(regeneration.addHintMessage(u"hint"));
    EXPECT_TRUE(regeneration.addDebugMessage(u"debug"));
    EXPECT_TRUE(regeneration.messageEvent.isSignaled());
    EXPECT_TRUE(regeneration.keepGoing());
    // Posted from another thread, as the kernel run does.
    std::thread([&] { regeneration.addErrorMessage(u"error"); }).join();
    // The thread has been joined, so its effects can be read without a race. One error is enough
    // to turn keepGoing to false; the four milder messages before it left it true.
    EXPECT_TRUE(regeneration.hasFailed());
    EXPECT_TRUE(regeneration.flags.errorReported);
    EXPECT_FALSE(regeneration.keepGoing());

    // The middle value is the optional second argument: 1 was passed with the information, the
    // others end up with 0.
    const std::vector<QueuedMessage> expected = {
        {u"info", 1, MESSAGE_INFORMATION}, {u"warn", 0, MESSAGE_WARNING}, {u"hint", 0, MESSAGE_HINT},
        {u"debug", 0, MESSAGE_DEBUG},      {u"error", 0, MESSAGE_ERROR},
    };
    EXPECT_EQ(regeneration.getMessageHistory(), expected);
    // Each message went to two places, the history and the queue. The queue gives them back oldest
    // first, and after five pops the sixth has no valid value.
    for (const QueuedMessage& message : expected) {
        const Validified<QueuedMessage> queued = regeneration.getMessages()->pop();
        ASSERT_TRUE(queued.isValid());
        EXPECT_EQ(*queued, message);
    }
    EXPECT_FALSE(regeneration.getMessages()->pop().isValid());
}

TEST_F(RegenerateTest, StatusAbortAndKernelInfo) {
    Regenerate regeneration(snapshot());
    KernelStatus status;
    status.progress = 0.5;
    status.lines[0] = u"Generating toolpath";
    EXPECT_TRUE(regeneration.setStatus(status));
    EXPECT_EQ(regeneration.getStatus().lines[0], u"Generating toolpath");
    EXPECT_DOUBLE_EQ(regeneration.getStatus().progress, 0.5);

    uint8_t info[kKernelInfoSize];
    // Each byte holds its own index, so a block copied with a shift, or cut short before byte 119,
    // would show in the check below.
    for (size_t i = 0; i < kKernelInfoSize; ++i) {
        info[i] = static_cast<uint8_t>(i);
    }
    EXPECT_TRUE(regeneration.setKernelInfo(info));
    EXPECT_EQ(regeneration.kernelInfo[119], 119);

    // After the abort setStatus answers false to the same status it accepted before, so a caller
    // that reports progress learns from the answer that it has to stop.
    regeneration.abort();
    EXPECT_TRUE(regeneration.isAborting());
    EXPECT_FALSE(regeneration.setStatus(status));
    EXPECT_FALSE(regeneration.keepGoing());
    // A regeneration whose pool never started ends without waiting.
    regeneration.endSession(false);
}

TEST_F(RegenerateTest, ScreenSaverIsSavedByTheFirstRunAndRestoredByTheLast) {
    Options::options().setDenyScreenSaver(true);
    ASSERT_TRUE(setScreenSaverTimeout(600));
    Regenerate::acquireScreenSaverGuard();
    EXPECT_EQ(getScreenSaverTimeout(), 0u);
    // The timeout is 0 when the second run starts. Had that run saved it as well, the last release
    // would bring back 0 instead of 600.
    ASSERT_TRUE(setScreenSaverTimeout(0));
    Regenerate::acquireScreenSaverGuard();  // a second run saves nothing
    EXPECT_EQ(Regenerate::getScreenSaverGuardCount(), 2u);
    Regenerate::releaseScreenSaverGuard(false);
    EXPECT_EQ(getScreenSaverTimeout(), 0u);
    Regenerate::releaseScreenSaverGuard(false);
    EXPECT_EQ(getScreenSaverTimeout(), 600u);
    Regenerate::releaseScreenSaverGuard(false);  // none running: nothing happens
    EXPECT_EQ(Regenerate::getScreenSaverGuardCount(), 0u);

    // A forced release ends every run at once.
    Regenerate::acquireScreenSaverGuard();
    Regenerate::acquireScreenSaverGuard();
    Regenerate::acquireScreenSaverGuard();
    // One forced call takes the count from 3 to 0 and restores the 600 that the first of the three
    // runs saved.
    Regenerate::releaseScreenSaverGuard(true);
    EXPECT_EQ(Regenerate::getScreenSaverGuardCount(), 0u);
    EXPECT_EQ(getScreenSaverTimeout(), 600u);
    Options::options().setDenyScreenSaver(false);
}

namespace {

// The dialogs' registry as the session sees it.
class RecordingSheets final : public RegenerationSheets {
public:
    // Both calls go into one list, so that their order can be checked and not just their number.
    void closeParametersSheet(uint32_t id) override { calls.push_back("close " + std::to_string(id)); }
    void clearRegenerating(uint32_t id) override { calls.push_back("clear " + std::to_string(id)); }
    std::vector<std::string> calls;
};

class SilentSheet final : public RegenerationMessageTarget {
public:
    void addInformationMessage(const std::u16string&) override {}
    void addErrorMessage(const std::u16string&) override { ++errors; }
    void addWarningMessage(const std::u16string&) override {}
    void addHintMessage(const std::u16string&) override {}
    int errors = 0;
};

}  // namespace

TEST_F(RegenerateTest, EndingTheSessionClosesTheOperationsDialogAndItsMark) {
    RecordingSheets sheets;
    RegenerationSheets::install(&sheets);
    SilentSheet sheet;
    const std::string id = std::to_string(opId);
    {
        Regenerate regeneration(snapshot());
        // The sheet lives on the test's stack and the run only points to it, so it has to be
        // declared before the run.
        regeneration.dialogs.parametersSheet = &sheet;
        regeneration.endSession(true);
        EXPECT_EQ(sheets.calls, (std::vector<std::string>{"close " + id, "clear " + id}));
        // The dialog is gone with the session: errors are logged only.
        regeneration.logError(u"late");
        EXPECT_EQ(sheet.errors, 0);
    }
    // Destruction ends the session again, which asks again.
    EXPECT_EQ(sheets.calls.size(), 4u);
    // The registry holds a pointer to the local sheets, so it is taken out before they go out of
    // scope. With none installed a session ends without asking for anything, and the count stays
    // at 4.
    RegenerationSheets::install(nullptr);
    { Regenerate regeneration(snapshot()); }
    EXPECT_EQ(sheets.calls.size(), 4u);
}

namespace {

// A task that reports the thread state it ran with and when it is deleted.
class ProbeTask final : public TaskManager::Task {
public:
    // The results go to atomics of the test, not to members, because the pool deletes the task
    // after its run and the destructor itself still counts.
    ProbeTask(std::atomic<int>& deleted, std::atomic<uint32_t>& comCount, std::atomic<int32_t>& priority)
        : deleted_(deleted), comCount_(comCount), priority_(priority) {}
    ~ProbeTask() override { ++deleted_; }
    void run() override {
        comCount_ = platform::comInitializeCount();
        priority_ = Thread::getCurrent().getPriority();
    }

private:
    std::atomic<int>& deleted_;
    std::atomic<uint32_t>& comCount_;
    std::atomic<int32_t>& priority_;
};

}  // namespace

// Tasks belong to the pool: deleted after their run, and with the pool when
// no worker was left to take them.
TEST_F(RegenerateTest, WorkersRunWithComStartedAtNormalPriorityAndTasksAreFreed) {
    std::atomic<int> deleted{0};
    // 99 is a value neither check accepts, so a task that never ran cannot pass for one that ran
    // with the right state.
    std::atomic<uint32_t> comCount{99};
    std::atomic<int32_t> priority{99};
    {
        Regenerate regeneration(snapshot());
        Regenerate::RegenerationTaskManager& pool = *regeneration.taskManager;
        ASSERT_TRUE(pool.start());
        EXPECT_EQ(pool.getWaitHandle().get(), pool.getIdleEvent().getHandle().get());
        ASSERT_EQ(pool.addWorkers(1), 1u);
        pool.addTask(new ProbeTask(deleted, comCount, priority));
        // The results may be read only after this wait. By then the task has not just run but has
        // also been deleted, which the count of 1 checks.
        pool.getIdleEvent().wait();
        EXPECT_EQ(comCount, 1u);
        EXPECT_EQ(priority, 0);
        EXPECT_EQ(deleted, 1);

        pool.stopWorkers();
        pool.join();
        // With the workers stopped and joined this task stays in the queue and never runs. It is
        // deleted with the pool at the end of the block, which brings the count from 1 to 2.
        pool.addTask(new ProbeTask(deleted, comCount, priority));  // no worker left to take it
    }
    EXPECT_EQ(deleted, 2);
}
