/*
 * Checks on which thread and in which order the host runs submitted toolpath objects, and what it
 * records about them. Each test opens a host, submits a RecordingObject through submit, and then
 * compares what the object noted with the lists kept by control. With the multi-threaded host,
 * waitToolpathObjects has to come before the object is read, because its plain fields are written
 * on another thread.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/ToolpathObjects.h"

using namespace mastercam;

namespace {

// Records where and in which order the host calls it, and what it sees.
class RecordingObject final : public TPToolPathBase {
public:
    explicit RecordingObject(SystemContext& context, bool throws = false)
        : TPToolPathBase(context), throws_(throws) {}

    // Progress and error are sent before the possible throw, so a failing run reports them too.
    // The answer is false to show that complete is still called after it.
    bool process() override {
        processThread = std::this_thread::get_id();
        sawMultiThreaded = IsMultiThreaded();
        sawStop = IsStopped();
        OutputToolPathObjectProgress(GetOpIdn(), sawMultiThreaded, u"half", 50);
        OutputToolPathObjectError(u"an error");
        if (throws_) {
            throw std::runtime_error("process failed");
        }
        return false;
    }
    bool complete() override {
        completeThread = std::this_thread::get_id();
        return true;
    }

    // A default-constructed id belongs to no thread, so a field that still equals it shows that
    // its method was not called.
    std::thread::id processThread;
    std::thread::id completeThread;
    bool sawMultiThreaded = false;
    bool sawStop = false;

private:
    bool throws_;
};

// Holds the object past the submission, so that its notes can be read and its remaining owners
// counted.
struct Submitted {
    std::shared_ptr<RecordingObject> object;
    bool accepted = false;
};

// The local pointers end on return. The Submitted handed back is then the test's one owner of the
// object, which the use_count checks rely on.
Submitted submit(int32_t id, bool throws = false) {
    auto context = std::make_shared<SystemContext>();
    auto object = std::make_shared<RecordingObject>(*context, throws);
    object->SetOpIdn(id);
    const bool accepted = SubmitToolPathObjectForProcessing(object, context);
    return {object, accepted};
}

}  // namespace

TEST(ToolpathObjectsTest, SingleThreadedHostRunsTheObjectBeforeTheSubmissionReturns) {
    control::HostScope host;
    // The stop names operation 8 before 7 is submitted, so 7 running without seeing it shows that
    // a stop is bound to its id.
    control::requestToolpathStop(8);
    const Submitted first = submit(7);
    ASSERT_TRUE(first.accepted);
    EXPECT_EQ(first.object->processThread, std::this_thread::get_id());
    EXPECT_EQ(first.object->completeThread, std::this_thread::get_id());
    EXPECT_FALSE(first.object->sawMultiThreaded);
    EXPECT_FALSE(first.object->sawStop);
    // The stop of its operation, then one of every operation.
    EXPECT_TRUE(submit(8).object->sawStop);
    // Id 0 stops every operation: 9 was never named and still sees the stop.
    control::requestToolpathStop(0);
    EXPECT_TRUE(submit(9).object->sawStop);
    // What escapes process reaches the host, and complete is not called.
    const Submitted failing = submit(10, true);
    EXPECT_TRUE(failing.accepted);
    EXPECT_EQ(failing.object->completeThread, std::thread::id());

    const std::vector<control::ToolpathObjectRun> runs = control::toolpathObjectRuns();
    // The runs are in the order of submission, 7, 8, 9 and 10, so runs[3] is the one that threw.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].id, 7);
    EXPECT_FALSE(runs[0].processAnswer);
    EXPECT_TRUE(runs[0].completed);
    EXPECT_TRUE(runs[0].completeAnswer);
    EXPECT_FALSE(runs[3].completed);
    EXPECT_EQ(runs[3].failure, "process failed");
    EXPECT_EQ(control::toolpathProgress().front(), (control::ToolpathProgress{7, false, u"half", 50}));
    EXPECT_EQ(control::toolpathErrors().size(), 4u);
}

TEST(ToolpathObjectsTest, MultiThreadedHostRunsTheObjectOnItsWorker) {
    control::HostScope host;
    // Has to be set before the submission, which otherwise would run the object on this thread.
    control::setMultiThreadedToolpaths(true);
    const Submitted submitted = submit(5);
    ASSERT_TRUE(submitted.accepted);
    // Without this wait the thread ids below could be read while the worker is still writing them.
    control::waitToolpathObjects();
    EXPECT_NE(submitted.object->processThread, std::this_thread::get_id());
    EXPECT_EQ(submitted.object->completeThread, submitted.object->processThread);
    EXPECT_TRUE(submitted.object->sawMultiThreaded);
    // The host let go of the object once it was completed.
    EXPECT_EQ(submitted.object.use_count(), 1);
    ASSERT_EQ(control::toolpathObjectRuns().size(), 1u);
    EXPECT_TRUE(control::toolpathObjectRuns()[0].multiThreaded);

    // Completed by the host's interface thread, the one that waits.
    control::setCompleteOnInterfaceThread(true);
    const Submitted second = submit(6);
    // The worker still runs process, but complete runs inside this call, on the test's own thread.
    control::waitToolpathObjects();
    EXPECT_NE(second.object->processThread, std::this_thread::get_id());
    EXPECT_EQ(second.object->completeThread, std::this_thread::get_id());
    EXPECT_EQ(second.object.use_count(), 1);
    ASSERT_EQ(control::toolpathObjectRuns().size(), 2u);
    EXPECT_TRUE(control::toolpathObjectRuns()[1].completed);
}

TEST(ToolpathObjectsTest, RefusedOrEmptySubmissionRunsNothing) {
    control::HostScope host;
    control::injectFault("SubmitToolPathObjectForProcessing");
    const Submitted refused = submit(3);
    EXPECT_FALSE(refused.accepted);
    // The object exists but process was never entered, so its thread id is still the default one.
    EXPECT_EQ(refused.object->processThread, std::thread::id());
    EXPECT_FALSE(SubmitToolPathObjectForProcessing(nullptr, std::make_shared<SystemContext>()));
    EXPECT_TRUE(control::toolpathObjectRuns().empty());
}
