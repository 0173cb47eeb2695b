#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qor/entry/MultiThreadedToolpath.h"
#include "qor/entry/RegenerationHandOver.h"
#include "qor/tests/RecordingRun.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/HostControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;

namespace {

using Object = RecordingRun<MultiThreadedToolpath>;

class RegenerationHandOverTest : public RecordingRunTest {
protected:
    qortest::TempFolder home;
};

// The first fields set the scene, from the host's threading to its refusal; the fields from the
// stages on are what has to come out of it.
struct HandOverCase {
    const char* name;
    bool multiThreadedHost;
    bool prepareFirst;
    bool preparationGoesOn;
    std::vector<std::u16string> preparationErrors;
    bool refused;
    // Holds the stages of the hand-over itself as well as those the host runs later, in one
    // sequence. A refused object has at most the first preparation.
    std::vector<std::string> stages;
    bool submitted;
    bool answer;
    std::vector<std::string> shown;
};

}  // namespace

TEST_F(RegenerationHandOverTest, TheHostGetsTheObjectOrItsRefusalIsShown) {
    const HandOverCase cases[] = {
        // The host's own thread runs generate, which prepares the geometry again.
        {"multi-threadable operation, single-threaded host",
         false,
         true,
         true,
         {},
         false,
         {"prepareGeometry", "isAsynchronous", "prepareGeometry", "waitForWorker"},
         true,
         true,
         {}},
        // An operation of an earlier version is submitted without preparing it first.
        {"earlier operation, multi-threaded host",
         true,
         false,
         true,
         {},
         false,
         {"run", "writeNCI"},
         true,
         true,
         {}},
        // Errors of the preparation are the run's own: it is submitted all the same.
        {"refused after the preparation reported errors",
         true,
         true,
         true,
         {u"Invalid boundaries", u"No tool"},
         true,
         {"prepareGeometry"},
         false,
         false,
         {"Lumaro for Mastercam: Invalid boundaries\nNo tool\n"}},
        {"refused without any message",
         false,
         false,
         true,
         {},
         true,
         {},
         false,
         false,
         {"Lumaro for Mastercam: "}},
        {"preparation that cannot go on",
         true,
         true,
         false,
         {},
         false,
         {"prepareGeometry"},
         false,
         false,
         {}},
    };
    for (const HandOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        control::setMultiThreadedToolpaths(c.multiThreadedHost);
        if (c.refused) {
            control::injectFault("SubmitToolPathObjectForProcessing");
        }
        // The sizes taken here mark where this case begins in lists that still hold the earlier
        // cases.
        const size_t runsBefore = control::toolpathObjectRuns().size();
        const size_t shownBefore = control::shownMessages().size();
        auto context = std::make_shared<mastercam::SystemContext>();
        auto object = std::make_shared<Object>(context, OperationSnapshot(mastercam::Operation(id)));
        object->prepares = c.preparationGoesOn;
        // The action refers to the case and not to a copy; the case outlives it, since the host is
        // waited for within the same turn of the loop.
        object->actions["prepareGeometry"] = [&c](Object& o) {
            for (const std::u16string& error : c.preparationErrors) {
                o.addErrorMessage(error);
            }
        };

        EXPECT_EQ(submitRegeneration(object, context, c.prepareFirst), c.answer);
        // The host may run the object on another thread, so the stages are compared only after it
        // has finished.
        control::waitToolpathObjects();

        EXPECT_EQ(object->stages, c.stages);
        // The test sets no folder itself, yet expects one in every case, also where nothing was
        // submitted.
        EXPECT_FALSE(object->paths.intermediateFolder.empty());
        const std::vector<control::ToolpathObjectRun> runs = control::toolpathObjectRuns();
        // This has to stop the test on a mismatch, because the checks below read the last run,
        // which would otherwise belong to an earlier case or not exist.
        ASSERT_EQ(runs.size(), runsBefore + (c.submitted ? 1 : 0));
        if (c.submitted) {
            EXPECT_EQ(runs.back().id, static_cast<int32_t>(id));
            EXPECT_EQ(runs.back().multiThreaded, c.multiThreadedHost);
            EXPECT_TRUE(runs.back().processAnswer);
        }
        const std::vector<std::string> shown = control::shownMessages();
        EXPECT_EQ(
            std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), shown.end()),
            c.shown);
    }
}
