#include <gtest/gtest.h>

#include <thread>

#include "base/system/OperatingSystem.h"
#include "qor/Options.h"
#include "qor/regeneration/Regenerate.h"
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
    EXPECT_EQ(millimetres.streamState, 0);

    mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::ENGLISH);
    MasterCam::beginSession();
    Regenerate inches(snapshot());
    // A kernel point at 25.4 mm reaches the document at 1 inch.
    EXPECT_DOUBLE_EQ(inches.toDocumentLength(25.4), 1.0);

    // The snapshot of no operation gives identifier 0.
    Regenerate none{OperationSnapshot(mastercam::Operation())};
    EXPECT_EQ(none.operationId, 0u);
}

TEST_F(RegenerateTest, MessagesAreKeptInOrderQueuedAndAnErrorFailsTheRun) {
    Regenerate regeneration(snapshot());
    ASSERT_TRUE(regeneration.createMessageEvent());
    EXPECT_TRUE(regeneration.addInformationMessage(u"info", 1));
    EXPECT_TRUE(regeneration.addWarningMessage(u"warn"));
    EXPECT_TRUE(regeneration.addHintMessage(u"hint"));
    EXPECT_TRUE(regeneration.addDebugMessage(u"debug"));
    EXPECT_TRUE(regeneration.messageEvent.isSignaled());
    EXPECT_TRUE(regeneration.keepGoing());
    // Posted from another thread, as the kernel run does.
    std::thread([&] { regeneration.addErrorMessage(u"error"); }).join();
    EXPECT_TRUE(regeneration.hasFailed());
    EXPECT_TRUE(regeneration.errorReported);
    EXPECT_FALSE(regeneration.keepGoing());

    const std::vector<QueuedMessage> expected = {
        {u"info", 1, MESSAGE_INFORMATION}, {u"warn", 0, MESSAGE_WARNING}, {u"hint", 0, MESSAGE_HINT},
        {u"debug", 0, MESSAGE_DEBUG},      {u"error", 0, MESSAGE_ERROR},
    };
    EXPECT_EQ(regeneration.getMessageHistory(), expected);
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
    for (size_t i = 0; i < kKernelInfoSize; ++i) {
        info[i] = static_cast<uint8_t>(i);
    }
    EXPECT_TRUE(regeneration.setKernelInfo(info));
    EXPECT_EQ(regeneration.kernelInfo[119], 119);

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
    Regenerate::releaseScreenSaverGuard(true);
    EXPECT_EQ(Regenerate::getScreenSaverGuardCount(), 0u);
    EXPECT_EQ(getScreenSaverTimeout(), 600u);
    Options::options().setDenyScreenSaver(false);
}
