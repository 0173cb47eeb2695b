#include <gtest/gtest.h>

#include "base/Exception.h"
#include "qor/ApplicationContext.h"
#include "qor/entry/MultiThreadedToolpath.h"
#include "qor/tests/RecordingRun.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/ToolpathObjectControl.h"

namespace {

using Object = RecordingRun<MultiThreadedToolpath>;

class MultiThreadedToolpathTest : public RecordingRunTest {
protected:
    // Every call takes a new context and a new snapshot of the same operation, so two objects made
    // in one test have only the operation in common.
    std::shared_ptr<Object> makeObject() {
        auto context = std::make_shared<mastercam::SystemContext>();
        return std::make_shared<Object>(context, OperationSnapshot(mastercam::Operation(id)));
    }
    // True means that the host took the object, not that the run went well: the run that throws
    // below is answered with true as well.
    bool submit(const std::shared_ptr<Object>& object) {
        return mastercam::SubmitToolPathObjectForProcessing(object,
                                                            std::make_shared<mastercam::SystemContext>());
    }
    static bool windowEnabled() { return MasterCam::getMainWindow()->IsWindowEnabled(); }
};

// The progress of 0.505 is 50.5 percent; the host is expected to receive 50, so the half is
// dropped rather than rounded up.
KernelStatus halfDone() {
    KernelStatus status;
    status.progress = 0.505;
    status.lines[0] = u"Generating toolpath";
    return status;
}

}  // namespace

// On the host's worker an error goes to the host, which decides: the run
// goes on and the toolpath is written when the host completes the object.
TEST_F(MultiThreadedToolpathTest, MultiThreadedErrorReachesTheHostAndTheRunGoesOn) {
    // Tests that leave this out run single-threaded, as the next one shows.
    mastercam::control::setMultiThreadedToolpaths(true);
    std::shared_ptr<Object> object = makeObject();
    EXPECT_EQ(object->GetOpIdn(), static_cast<int32_t>(id));
    object->actions["run"] = [](Object& o) {
        EXPECT_TRUE(o.setStatus(halfDone()));
        o.addErrorMessage(u"Kernel is inactive");
        o.addWarningMessage(u"Stock too thin");
        EXPECT_TRUE(o.keepGoing());
    };
    ASSERT_TRUE(submit(object));
    // The stages run on the worker, so reading the object or the host's records before this wait
    // would race with them.
    mastercam::control::waitToolpathObjects();

    EXPECT_EQ(object->stages, (std::vector<std::string>{"run", "writeNCI"}));
    const std::vector<mastercam::control::ToolpathObjectRun> runs = mastercam::control::toolpathObjectRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].processAnswer);
    EXPECT_TRUE(runs[0].completeAnswer);
    EXPECT_EQ(mastercam::control::toolpathErrors(), std::vector<std::u16string>{u"Kernel is inactive"});
    EXPECT_EQ(mastercam::control::toolpathProgress(),
              (std::vector<mastercam::control::ToolpathProgress>{
                  {static_cast<int32_t>(id), true, u"Generating toolpath", 50}}));
    // The error was handed over, so neither flag is set; the single-threaded run below sets both.
    EXPECT_FALSE(object->hasFailed());
    EXPECT_FALSE(object->flags.errorReported);
    EXPECT_EQ(object->getErrorMessages(), std::vector<std::u16string>{u"Kernel is inactive"});
    // Kept for the operation, but nothing is queued for a display on the host's interface thread.
    EXPECT_EQ(object->getMessageHistory(),
              (std::vector<QueuedMessage>{{u"Kernel is inactive", 0, MESSAGE_ERROR},
                                          {u"Stock too thin", 0, MESSAGE_WARNING}}));
    EXPECT_FALSE(object->getMessages()->pop().isValid());
    // The status went to the host as progress and the object's own copy stays empty, unlike in the
    // single-threaded run.
    EXPECT_EQ(object->getStatus().lines[0], u"");
}

TEST_F(MultiThreadedToolpathTest, SingleThreadedRunDisablesTheMainWindowForGenerateOnly) {
    std::shared_ptr<Object> object = makeObject();
    // A list rather than one bool: it also shows that the stage ran, and ran exactly once.
    std::vector<bool> enabled;
    object->actions["prepareGeometry"] = [&](Object& o) {
        enabled.push_back(windowEnabled());
        EXPECT_TRUE(o.setStatus(halfDone()));
        o.addErrorMessage(u"Invalid boundaries");
    };
    ASSERT_TRUE(windowEnabled());
    ASSERT_TRUE(submit(object));
    // No wait is needed: without the worker the run is over when submit returns.
    EXPECT_TRUE(windowEnabled());
    EXPECT_EQ(enabled, std::vector<bool>{false});

    // generate ran, failed by the error, and complete wrote nothing more.
    EXPECT_EQ(object->stages, (std::vector<std::string>{"isAsynchronous", "prepareGeometry"}));
    const mastercam::control::ToolpathObjectRun run = mastercam::control::toolpathObjectRuns().at(0);
    EXPECT_FALSE(run.multiThreaded);
    EXPECT_FALSE(run.processAnswer);
    // Process answers false for the failed run, yet complete still answers true.
    EXPECT_TRUE(run.completeAnswer);
    EXPECT_TRUE(object->hasFailed());
    EXPECT_TRUE(object->flags.errorReported);
    // The failed preparation closes the run with its line; both reached the host.
    EXPECT_EQ(mastercam::control::toolpathErrors(),
              (std::vector<std::u16string>{u"Invalid boundaries", u"Toolpath generation failed."}));
    EXPECT_EQ(object->getStatus().lines[0], u"Generating toolpath");
    EXPECT_FALSE(object->getMessages()->pop().isValid());

    // What generate throws passes on to the host, with the window enabled again.
    std::shared_ptr<Object> throwing = makeObject();
    throwing->actions["prepareGeometry"] = [](Object&) { throwException(RuntimeException(u"lost")); };
    ASSERT_TRUE(submit(throwing));
    EXPECT_TRUE(windowEnabled());
    // Index 1, because the host's records of the first run in this test are still there.
    EXPECT_FALSE(mastercam::control::toolpathObjectRuns().at(1).completed);
}

// The object is not submitted; the stop is requested by operation id alone. The object's own
// aborting flag stays false throughout, so the answer has to come from the host's request and not
// from that flag.
TEST_F(MultiThreadedToolpathTest, HostStopAbortsTheRunAtItsNextPoll) {
    std::shared_ptr<Object> object = makeObject();
    EXPECT_FALSE(object->isAborting());
    mastercam::control::requestToolpathStop(static_cast<int32_t>(id));
    EXPECT_TRUE(object->isAborting());
    EXPECT_FALSE(object->keepGoing());
    EXPECT_FALSE(object->flags.aborting);
}

// process is called directly because submit would hide the exception, as the throwing run above
// shows. The empty stage list proves that the context is needed before any stage starts.
TEST_F(MultiThreadedToolpathTest, SingleThreadedRunNeedsTheAddinContext) {
    std::shared_ptr<Object> object = makeObject();
    ApplicationContext::destroy();
    EXPECT_THROW(object->process(), NullPointerException);
    EXPECT_TRUE(object->stages.empty());
}
