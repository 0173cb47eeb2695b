/*
 * Runs Regenerate::generate() with recorded stages and checks what each outcome leaves behind in
 * the live toolpaths, the part file cache, the cache file, the operation and the host's messages.
 * The stages come in the order isAsynchronous, prepareGeometry, waitForWorker, and a test attaches
 * an action to one of them to set paths, to fail or abort the run, or to look at the state then.
 * The live toolpaths and the cache are shared by the process, so tests fill them beforehand to
 * show that a run clears old content. The last test adds a sheet that shows the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/CodePage.h"
#include "nc/NCToolpath.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCacheEntry.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/RegenerationSheets.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/tests/RecordingRun.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "qor/ui/sheet/SheetProgress.h"
#include "standins/mastercam/Session.h"
#include "standins/mastercam/SessionControl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using RecordedRun = RecordingRun<Regenerate>;

size_t liveMoves(Global::LiveToolpath& live) {
    size_t count = 0;
    live.apply([&](NCToolpath& toolpath) {
        for (const NCToolpath::Fragment& fragment : toolpath.fragments) {
            count += fragment.moves.size();
        }
    });
    return count;
}

void addLiveFragment(Global::LiveToolpath& live) {
    live.apply([](NCToolpath& toolpath) {
        NCToolpath::Fragment fragment;
        fragment.addMove(Vector3D(0, 0, 0));
        fragment.addMove(Vector3D(1, 0, 0));
        toolpath.addFragment(fragment);
    });
}

class GenerationTest : public RecordingRunTest {
protected:
    void SetUp() override {
        RecordingRunTest::SetUp();
        // The file stands for a toolpath written by an earlier run, so a test can see whether a
        // run keeps or removes it.
        cacheFile = home / "cache.raw";
        std::ofstream(cacheFile) << "toolpath";
    }

    // A recording run of the operation whose set-up names the cache file.
    std::unique_ptr<RecordedRun> makeRun(uint32_t of) {
        auto run = std::make_unique<RecordedRun>(OperationSnapshot(mastercam::Operation(of)));
        // A test that assigns its own isAsynchronous action replaces this one and has to set the
        // cache path again if it needs it.
        run->actions["isAsynchronous"] = [this](RecordedRun& r) {
            r.paths.cachePath = fromUTF8(cacheFile.string());
        };
        return run;
    }
    std::string failureBox() const {
        return toUTF8(Product::getTitle()) + ": Failed to generate toolpath for operation 1 - " +
               toUTF8(getStrategyDisplayName(Strategy::PARALLEL)) + ".";
    }

    qortest::TempFolder home;
    fs::path cacheFile;
};

}  // namespace

TEST_F(GenerationTest, SuccessfulRunStoresItsEntryAndLeavesTheLiveToolpathsEmpty) {
    // Leftovers of an earlier run, which have to be gone by the first stage.
    addLiveFragment(Global::backplotToolpath);
    addLiveFragment(Global::previewToolpath);
    std::unique_ptr<RecordedRun> run = makeRun(id);
    // The operation had no entry: one is in the cache before anything is computed.
    run->actions["isAsynchronous"] = [this](RecordedRun& r) {
        r.paths.cachePath = fromUTF8(cacheFile.string());
        EXPECT_EQ(PartFileCache::getInstance()->getEntry(id).operationId, id);
        EXPECT_EQ(liveMoves(Global::backplotToolpath) + liveMoves(Global::previewToolpath), 0u);
    };
    run->actions["waitForWorker"] = [](RecordedRun& r) {
        addLiveFragment(Global::backplotToolpath);
        // The last two times end up in the cached entry, 30 and 40 as durations 0 and 1; the 2 at
        // index 1 is set back to 0 by the end.
        r.clock.timing = {1, 2, 30, 40};
    };
    // Gives the status bar a text, so that finding it empty at the end proves the run cleared it.
    mastercam::UpdateStatusBarText(u"Regenerating");
    EXPECT_TRUE(run->generate());

    EXPECT_EQ(run->stages, (std::vector<std::string>{"isAsynchronous", "prepareGeometry", "waitForWorker"}));
    EXPECT_EQ(run->parameters.get<Strategy::Type>(ParameterID::STRATEGY), Strategy::PARALLEL);
    EXPECT_EQ(liveMoves(Global::backplotToolpath), 0u);
    EXPECT_TRUE(fs::exists(cacheFile));
    EXPECT_FALSE(mastercam::Operation(id).isDirty());
    EXPECT_TRUE(mastercam::control::shownMessages().empty());
    const PartFileCache* cache = PartFileCache::getInstance();
    EXPECT_FALSE(cache->isLastRunAborted());
    EXPECT_EQ(cache->getEntry(id).durations[0], 30);
    EXPECT_EQ(cache->getEntry(id).durations[1], 40);
    EXPECT_EQ(run->clock.timing[1], 0);
    EXPECT_EQ(mastercam::control::statusBarText(), u"");
}

// The abort flag chooses how the preparation ends, the next two set the host's state, and
// messageBox is what is expected: a box for an operation run alone, none when another is selected
// with it or during posting.
struct FailureCase {
    const char* name;
    bool abort;
    bool selectedWithAnother;
    bool postMode;
    bool messageBox;
};

TEST_F(GenerationTest, FailedOrAbortedRunLeavesNothingToReuse) {
    const FailureCase cases[] = {
        {"error", false, false, false, true},
        {"abort", true, false, false, true},
        {"selected with another operation", false, true, false, false},
        {"posting", true, false, true, false},
    };
    const uint32_t other = addStored(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS));
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(cacheFile) << "toolpath";
        // Cleared first, so that the flag found at the end was raised by this run.
        mastercam::Operation(id).clearDirty();
        mastercam::Operation(id).setSelected(c.selectedWithAnother);
        mastercam::Operation(other).setSelected(c.selectedWithAnother);
        mastercam::control::setPostMode(c.postMode ? 1 : 0);
        // Messages pile up over the cases, so the check below compares with this count: one more
        // with a box, the same without.
        const size_t shown = mastercam::control::shownMessages().size();
        // An entry with parameters from before the run. It must lose them when the run fails, or a
        // later run could reuse them.
        OperationCacheEntry cached(id);
        cached.parametersCached = true;
        cached.parameters = Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS);
        PartFileCache::getInstance()->storeEntry(cached);

        std::unique_ptr<RecordedRun> run = makeRun(id);
        run->actions["prepareGeometry"] = [&c](RecordedRun& r) {
            if (c.abort) {
                r.abort();
            } else {
                r.addErrorMessage(u"Invalid boundaries");
            }
        };
        EXPECT_FALSE(run->generate());

        // The failed run waited for no worker, and its closing line says how it ended.
        EXPECT_EQ(run->stages, (std::vector<std::string>{"isAsynchronous", "prepareGeometry"}));
        const std::vector<QueuedMessage> history = run->getMessageHistory();
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.back().text,
                  c.abort ? u"Generation was aborted by user." : u"Toolpath generation failed.");
        EXPECT_FALSE(fs::exists(cacheFile));
        const OperationCacheEntry entry = PartFileCache::getInstance()->getEntry(id);
        EXPECT_EQ(entry.operationId, id);
        EXPECT_FALSE(entry.parametersCached);
        EXPECT_TRUE(entry.parameters.empty());
        // Tells an abort by the user from an error, though generate gives false for both.
        EXPECT_EQ(PartFileCache::getInstance()->isLastRunAborted(), c.abort);
        EXPECT_TRUE(mastercam::Operation(id).isDirty());
        const std::vector<std::string> messages = mastercam::control::shownMessages();
        ASSERT_EQ(messages.size(), shown + (c.messageBox ? 1 : 0));
        if (c.messageBox) {
            EXPECT_EQ(messages.back(), failureBox());
        }
    }
    // The last case leaves the host in post mode, which would go on into later tests.
    mastercam::control::setPostMode(0);
}

// The worker released at the end of the preparation may fail and close the
// run before the interface thread sees the failure: the run still has one
// closing line.
TEST_F(GenerationTest, ARunItsWorkerFailedAndClosedIsClosedOnce) {
    std::unique_ptr<RecordedRun> run = makeRun(id);
    run->actions["prepareGeometry"] = [](RecordedRun& r) {
        // Does on this thread what the released worker would do on its own, so the order is fixed:
        // the run is failed and closed before generate looks at it again.
        r.setFailed();
        r.reportCompletion();
    };
    EXPECT_FALSE(run->generate());
    const std::vector<QueuedMessage> history = run->getMessageHistory();
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const QueuedMessage& m) { return m.text == u"Toolpath generation failed."; }),
              1);
}

TEST_F(GenerationTest, RunThatDoesNotGoOnOrHasNoParametersStopsEarly) {
    std::unique_ptr<RecordedRun> run = makeRun(id);
    // Stopping here is not treated like a failed run: generate gives false, yet the cache file
    // stays and no box appears.
    run->goesOn = false;
    addLiveFragment(Global::previewToolpath);
    EXPECT_FALSE(run->generate());
    EXPECT_EQ(run->stages, std::vector<std::string>{"isAsynchronous"});
    EXPECT_EQ(liveMoves(Global::previewToolpath), 0u);
    EXPECT_TRUE(fs::exists(cacheFile));
    EXPECT_TRUE(mastercam::control::shownMessages().empty());

    // An operation whose stored parameters cannot be loaded (a set of another
    // version that names no strategy).
    Parameters other(Strategy::PARALLEL, UNIT_MILLIMETERS);
    other.set(ParameterID::MAJOR, 19);
    other.set(ParameterID::MINOR, 2);
    other.set(ParameterID::MICRO, 1);
    other.set(ParameterID::BUILD, 30000);
    // Without a strategy the set cannot be loaded, so generate ends before the first stage.
    other.erase(ParameterID::STRATEGY);
    const uint32_t foreign = addOperation(mastercam::OP_TYPE_CHOOK, writeParameterStream(other));
    std::unique_ptr<RecordedRun> none = makeRun(foreign);
    EXPECT_FALSE(none->generate());
    EXPECT_TRUE(none->stages.empty());
    // The user is told why, by the parameters' loader, with the stored version.
    EXPECT_EQ(mastercam::control::shownMessages(),
              std::vector<std::string>{"Error: invalid operation: The operation has been created by an "
                                       "incompatible version 19.2.1.30000."});
    // An id of 0 stands for no entry: the run stopped before the point where the cache gets one.
    EXPECT_EQ(PartFileCache::getInstance()->getEntry(foreign).operationId, 0u);
}

namespace {

class RecordingSheetRegistry final : public RegenerationSheets {
public:
    void closeParametersSheet(uint32_t operation) override { closed.push_back(operation); }
    void clearRegenerating(uint32_t) override {}
    std::vector<uint32_t> closed;
};

}  // namespace

// The sheet showing the run learns that it is over however it ended, and one
// Cancel closes it; being in front when the run ended, it gives the front back
// to the host's main window.
TEST_F(GenerationTest, TheSheetShowingTheRunIsClosedByOneCancelHoweverTheRunEnded) {
    mastercam::control::setMainFrame(true);
    const platform::ui::WindowHandle main = MasterCam::getMainWindowHandle();
    ASSERT_NE(main, nullptr);
    RecordingSheetRegistry registry;
    // The registry is a local object behind a process-wide pointer, so it has to be uninstalled
    // before the test returns.
    RegenerationSheets::install(&registry);
    const struct {
        const char* name;
        const char* preparation;  // "" when it goes well
    } cases[] = {
        {"finished", ""}, {"failed in its preparation", "fail"}, {"aborted in its preparation", "abort"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden at the start of each case, so finding it in front at the end is the run's doing.
        platform::ui::showWindow(main, platform::ui::SW_HIDE);
        registry.closed.clear();
        ParametersPropertySheet sheet(ApplicationContext::getInstance()->getDocument(),
                                      mastercam::Operation(id),
                                      Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS),
                                      ParametersPropertySheet::MODE_GENERATION, true, nullptr);
        sheet.prepare();
        ASSERT_TRUE(sheet.Create());
        std::unique_ptr<RecordedRun> run = makeRun(id);
        // Replaces the action of makeRun, so these runs get no cache path from it. The sheet is
        // tied in at the first stage, ahead of any failure, and brought to the front so that there
        // is a front to give back.
        run->actions["isAsynchronous"] = [&](RecordedRun& r) {
            r.dialogs.parametersSheet = &sheet.getProgress();
            platform::ui::setForegroundWindow(sheet.m_hWnd);
        };
        const std::string preparation = c.preparation;
        run->actions["prepareGeometry"] = [&](RecordedRun& r) {
            if (preparation == "fail") {
                r.addErrorMessage(u"Invalid boundaries");
            } else if (preparation == "abort") {
                r.abort();
            }
        };
        // Reached in the finished case alone; the sheet has to stay open while the worker
        // computes.
        run->actions["waitForWorker"] = [&](RecordedRun&) { EXPECT_FALSE(sheet.isClosed()); };
        // The user closes the sheet once; a second click would be left over.
        platform::ui::InteractionScript script;
        script.click(platform::ui::IDCANCEL, ParametersPropertySheet::INTERACTION_NAME);
        script.click(platform::ui::IDCANCEL, ParametersPropertySheet::INTERACTION_NAME);
        EXPECT_EQ(run->generate(), preparation.empty());
        EXPECT_TRUE(sheet.isClosed());
        EXPECT_FALSE(sheet.hasWindow());
        // One of the two scripted clicks is left, so the sheet took a single Cancel.
        EXPECT_EQ(script.remaining(), 1u);
        // The sheet goes out of scope at the end of each pass, so the run must not keep a pointer
        // to its progress.
        EXPECT_EQ(run->dialogs.parametersSheet, nullptr);
        EXPECT_EQ(platform::ui::getForegroundWindow(), main);
        ASSERT_FALSE(registry.closed.empty());
        EXPECT_EQ(registry.closed.front(), id);
    }
    RegenerationSheets::install(nullptr);
}
