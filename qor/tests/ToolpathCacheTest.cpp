/*
 * Checks that a computed toolpath is kept in a raw cache file and replayed from it when the
 * operation has not changed. The first tests write small cache files by hand, replay them through
 * the cache task and look at the recorded toolpath, the messages and the progress. The road tests
 * run whole regenerations of one finishing job, on the calling thread and on the host's worker,
 * and compare kernel counts and NCI records. The run's cachePath links the two sides: the first
 * run leaves the file there and the next one reads it. The last test covers the writer, which must
 * leave either a whole cache file or none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FileOutputStream.h"
#include "nc/RawToolpathWriter.h"
#include "platform/os/Desktop.h"
#include "qor/entry/MultiThreadedToolpath.h"
#include "qor/entry/RegenerationHandOver.h"
#include "qor/kernel/KernelClass.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/cache/ToolpathCacheTask.h"
#include "qor/regeneration/cache/ToolpathCacheWriter.h"
#include "qor/regeneration/output/RecordedToolpath.h"
#include "qor/tests/HemisphereJob.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/NciControl.h"
#include "standins/mastercam/Records.h"
#include "standins/mastercam/ToolpathObjectControl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Keeps the order of the history and any repeats, so the first entry is the first message of that
// kind.
std::vector<std::u16string> texts(const Regenerate& run, int32_t kind) {
    std::vector<std::u16string> found;
    for (const QueuedMessage& message : run.getMessageHistory()) {
        if (message.kind == kind) {
            found.push_back(message.text);
        }
    }
    return found;
}

// Looks for the exact text among messages of every kind.
bool said(const Regenerate& run, const std::u16string& text) {
    for (const QueuedMessage& message : run.getMessageHistory()) {
        if (message.text == text) {
            return true;
        }
    }
    return false;
}

class ToolpathCacheTaskTest : public HostApplicationTest {
protected:
    std::unique_ptr<Regenerate> regeneration() {
        auto run = std::make_unique<Regenerate>(OperationSnapshot(operation()));
        // Points the run at the file writeCache() fills, so a replay can be tested without a
        // regeneration that made the cache.
        run->paths.cachePath = toWide((folder / "cache.raw").string());
        return run;
    }
    // A cache file of the calls the writer is given.
    void writeCache(const std::function<void(RawToolpathWriter&)>& calls) {
        // One file name serves all cases, so the file is emptied on opening and no records of the
        // case before remain.
        FileOutputStream file(toWide((folder / "cache.raw").string()), kFileCreateOrTruncate);
        RawToolpathWriter writer(&file);
        calls(writer);
        // Closed before the task opens the same file, so that all bytes written are there to read.
        file.close();
    }

    qortest::TempFolder folder;
};

}  // namespace

TEST_F(ToolpathCacheTaskTest, RecordsReachTheToolpathOrStopTheReplay) {
    const Vector3D a(1, 2, 3);
    const Vector3D b(4, 5, 6);
    struct Case {
        const char* what;
        std::function<void(RawToolpathWriter&)> calls;
        bool fails;
        size_t recorded;  // calls the toolpath keeps
    };
    const Case cases[] = {
        {"moves and arcs",
         [&](RawToolpathWriter& w) {
             // All five calls are kept: begin, tool change, move, arc and end.
             w.begin();
             w.toolChange();
             w.move(a, 0);
             w.arc(b, a, Vector3D(0, 0, 1), 2);
             w.end();
         },
         false, 5},
        {"dwells and groups are dropped, named parameters kept",
         [&](RawToolpathWriter& w) {
             // Ten calls are written. The dwell and the start and end of the group are dropped,
             // which leaves seven: begin, four parameters, the move and end.
             w.begin();
             w.dwell(2);
             w.beginGroup("g");
             w.setIntegerParameter("movement-type", 2);
             w.setFloatParameter("f", 1.5);
             w.setStringParameter("s", "t");
             w.setWideStringParameter("w", u"t");
             w.move(a, 2);
             w.endGroup();
             w.end();
         },
         false, 7},
        {"a five-axis move",
         [&](RawToolpathWriter& w) {
             w.begin();
             w.move5D(a, b, 2);
             w.end();
         },
         false, 3},
        {"a pass",
         [&](RawToolpathWriter& w) {
             // The replay stops at the pass, so only begin has been recorded and the end after it
             // is not reached.
             w.begin();
             w.beginPass();
             w.end();
         },
         true, 1},
        {"cut short",
         [&](RawToolpathWriter& w) {
             // No end is written, which makes the file incomplete. The toolpath then holds three
             // entries, one more than the two calls given.
             w.begin();
             w.move(a, 2);
         },
         true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeCache(c.calls);
        const auto run = regeneration();
        ToolpathCacheTask task(run.get(), run->paths.cachePath);
        // The outcome is read from the run, through its failed flag and its messages.
        task.generate();
        EXPECT_EQ(run->hasFailed(), c.fails);
        EXPECT_EQ(texts(*run, MESSAGE_ERROR),
                  c.fails ? std::vector<std::u16string>{u"Failed to generate toolpath from cache."}
                          : std::vector<std::u16string>{});
        // Ownership passes to the caller. A toolpath is handed over after a failed replay too,
        // holding what was recorded up to then.
        const std::unique_ptr<RecordedToolpath> toolpath = task.takeToolpath();
        ASSERT_TRUE(toolpath);
        EXPECT_EQ(toolpath->size(), c.recorded);
    }

    // A missing file fails; while aborting nothing is said.
    fs::remove(folder / "cache.raw");
    const auto missing = regeneration();
    ToolpathCacheTask(missing.get(), missing->paths.cachePath).generate();
    EXPECT_EQ(texts(*missing, MESSAGE_ERROR),
              std::vector<std::u16string>{u"Failed to generate toolpath from cache."});
    // The file is still missing here, so the empty error list comes from the abort and not from a
    // replay that worked.
    const auto aborting = regeneration();
    aborting->abort();
    ToolpathCacheTask(aborting.get(), aborting->paths.cachePath).generate();
    EXPECT_TRUE(texts(*aborting, MESSAGE_ERROR).empty());
}

TEST_F(ToolpathCacheTaskTest, ProgressOfTheReading) {
    const auto run = regeneration();
    ToolpathCacheTask task(run.get(), run->paths.cachePath);
    struct Case {
        uint64_t done, total;
        double progress;
    };
    // Progress is done divided by total, held at 0.999 so that reading alone does not show the
    // work as complete: 250 of 1000 gives 0.25, while 1000 and 1200 of 1000 both give 0.999. A
    // total of zero gives 0 instead of a division.
    for (const Case& c : {Case{0, 0, 0}, Case{5, 0, 0}, Case{250, 1000, 0.25}, Case{1000, 1000, 0.999},
                          Case{1200, 1000, 0.999}}) {
        SCOPED_TRACE(c.done);
        // True tells the reader to go on; after the abort below the same call answers false.
        EXPECT_TRUE(task.progress(c.done, c.total, u""));
        EXPECT_DOUBLE_EQ(run->getStatus().progress, c.progress);
        EXPECT_TRUE(run->getStatus().lines[0].empty());
    }
    run->abort();
    EXPECT_FALSE(task.progress(1, 2, u""));
    // A task may be built without a run. The missing run is noticed only when progress is
    // reported.
    ToolpathCacheTask orphan(nullptr, u"");
    EXPECT_THROW(orphan.progress(1, 2, u""), NullPointerException);
}

namespace {

// A regeneration that counts the kernel computations it starts.
class CountingRun final : public Regenerate {
public:
    using Regenerate::Regenerate;
    // Counted where the kernel is made, so a count of zero shows that a run got its toolpath
    // without computing.
    std::unique_ptr<KernelClass> createKernel() override {
        ++kernels;
        return Regenerate::createKernel();
    }
    int kernels = 0;
};

// Two regenerations of a finishing job over the whole road.
class ToolpathCacheRoadTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        // Seeds the job into the base fixture's operation, so the base part has to be set up
        // first.
        qortest::seedHemisphereJob(opId, folder.path(), job);
    }
    void TearDown() override {
        // Clears a key provider left by a test that stopped early; otherwise Shift would stay held
        // for the tests after it.
        platform::setKeyStateProvider(nullptr);
        Regenerate::releaseScreenSaverGuard(true);
        HostApplicationTest::TearDown();
    }

    // Takes a new session and a new snapshot for each run, as a separate command would. The result
    // of generate() is not checked here, so callers ask the run whether it failed.
    std::unique_ptr<CountingRun> regenerate() {
        MasterCam::beginSession();
        auto run = std::make_unique<CountingRun>(OperationSnapshot(operation()));
        run->clock.kernelPollInterval = 10;
        run->generate();
        return run;
    }
    // The NCI records of the operation, byte for byte.
    std::vector<std::vector<uint8_t>> nci() const {
        std::vector<std::vector<uint8_t>> records;
        for (const mastercam::nci_bin& record : mastercam::control::nciRecords(opId)) {
            // Seen as plain bytes, whole lists of records can be compared with ==, and any
            // differing byte counts.
            const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
            records.emplace_back(bytes, bytes + sizeof record);
        }
        return records;
    }

    qortest::TempFolder folder;
    qortest::HemisphereJob job;
};

}  // namespace

TEST_F(ToolpathCacheRoadTest, AnUnchangedOperationComesFromTheCache) {
    // No cache file exists yet, so this run has to compute, and it leaves the file for the next
    // one.
    const auto first = regenerate();
    // The message text is evaluated only when the assertion fails, so at(0) does not touch an
    // empty list after a good run.
    ASSERT_FALSE(first->hasFailed()) << toUTF8(texts(*first, MESSAGE_ERROR).at(0));
    EXPECT_EQ(first->kernels, 1);
    ASSERT_TRUE(fs::exists(fs::path(toUTF8(first->paths.cachePath))));
    const auto computed = nci();
    // Makes sure there is a real toolpath to compare; two empty lists would be equal as well.
    ASSERT_GT(computed.size(), 100u);

    const auto second = regenerate();
    ASSERT_FALSE(second->hasFailed()) << toUTF8(texts(*second, MESSAGE_ERROR).at(0));
    EXPECT_TRUE(said(*second, u"Generating toolpath from cache."));
    EXPECT_EQ(second->kernels, 0);
    // Compared inside EXPECT_TRUE, so a difference does not print thousands of bytes.
    EXPECT_TRUE(nci() == computed);

    // Shift held: the kernel computes anew.
    platform::setKeyStateProvider(
        [](int key) -> uint16_t { return key == platform::kKeyShift ? 0x8000 : 0; });
    // The provider answers 0x8000 for Shift, the high bit that marks a held key in Windows key
    // states. The cache file is still valid, so only the key can bring the kernel back.
    const auto overridden = regenerate();
    platform::setKeyStateProvider(nullptr);
    EXPECT_FALSE(overridden->hasFailed());
    EXPECT_TRUE(said(*overridden, u"Toolpath generation from cache overridden by user."));
    EXPECT_FALSE(said(*overridden, u"Generating toolpath from cache."));
    EXPECT_EQ(overridden->kernels, 1);

    // A cache file gone after the decision: the failure and the hint, no kernel.
    struct Deleting final : public Regenerate {
        using Regenerate::Regenerate;
        // Removes the file at the start of the replay, when generate() has already chosen the
        // cache over the kernel.
        void replayToolpathCache() override {
            fs::remove(fs::path(toUTF8(paths.cachePath)));
            Regenerate::replayToolpathCache();
        }
    };
    MasterCam::beginSession();
    Deleting deleted{OperationSnapshot(operation())};
    deleted.clock.kernelPollInterval = 10;
    EXPECT_FALSE(deleted.generate());
    EXPECT_EQ(texts(deleted, MESSAGE_ERROR).front(), u"Failed to generate toolpath from cache.");
    EXPECT_TRUE(
        said(deleted,
             u"Hold down SHIFT while initiating the regeneration to override use of the toolpath cache."));
    // This message would show that the run had fallen back to computing. A failed replay ends the
    // run instead.
    EXPECT_FALSE(said(deleted, u"Generating macro..."));
}

namespace {

// The operation's object on the host's worker, counting its kernel computations.
class CountingWorkerRun final : public MultiThreadedToolpath {
public:
    using MultiThreadedToolpath::MultiThreadedToolpath;
    std::unique_ptr<KernelClass> createKernel() override {
        ++kernels;
        return MultiThreadedToolpath::createKernel();
    }
    int kernels = 0;
};

}  // namespace

// The host runs the operation on its own worker and completes it there: the
// unchanged second run comes from the cache all the same.
TEST_F(ToolpathCacheRoadTest, OnTheHostsWorkerAnUnchangedOperationComesFromTheCache) {
    // Set before anything is submitted, so that both runs go to the host's worker.
    mastercam::control::setMultiThreadedToolpaths(true);
    auto regenerateOnWorker = [this] {
        MasterCam::beginSession();
        // The object and the submission share one context. Both are held by shared pointers, since
        // the worker uses them beyond the submitting call.
        auto context = std::make_shared<mastercam::SystemContext>();
        auto object = std::make_shared<CountingWorkerRun>(context, OperationSnapshot(operation()));
        object->clock.kernelPollInterval = 10;
        EXPECT_TRUE(submitRegeneration(object, context, true));
        // Waits for the worker to finish; only then can the counts, messages and NCI records be
        // read without racing it.
        mastercam::control::waitToolpathObjects();
        return object;
    };
    const auto first = regenerateOnWorker();
    ASSERT_TRUE(first->getErrorMessages().empty()) << toUTF8(first->getErrorMessages().at(0));
    EXPECT_EQ(first->kernels, 1);
    // The first run must not find a cache, or the comparison with the second would prove nothing.
    EXPECT_FALSE(said(*first, u"Generating toolpath from cache."));
    ASSERT_TRUE(fs::exists(fs::path(toUTF8(first->paths.cachePath))));
    const auto computed = nci();
    ASSERT_GT(computed.size(), 100u);

    const auto second = regenerateOnWorker();
    ASSERT_TRUE(second->getErrorMessages().empty()) << toUTF8(second->getErrorMessages().at(0));
    EXPECT_TRUE(said(*second, u"Generating toolpath from cache."));
    EXPECT_EQ(second->kernels, 0);
    EXPECT_TRUE(nci() == computed);
    // The run's elapsed time counts from its own start.
    EXPECT_LT(DateTime::now().getValue() - second->clock.startTime.getValue(), int64_t{600} * 1000000);
}

// The copy replaces the cache file only whole: after the run's end and when
// every write went through; otherwise no cache file is left.
TEST(ToolpathCacheWriterTest, TheCacheFileIsReplacedWholeOrRemoved) {
    qortest::TempFolder folder;
    const fs::path cache = folder / "cache7.raw";
    struct Case {
        const char* what;
        bool ended;
        bool commit;
        bool kept;
    };
    // Only a run that ended and was committed keeps its file. A commit without the end answers
    // false, and a discard gives up even a complete run; both also remove the old cache file.
    for (const Case& c : {Case{"run ended", true, true, true}, Case{"run cut off", false, true, false},
                          Case{"run failed", true, false, false}}) {
        SCOPED_TRACE(c.what);
        // Plays the earlier cache file. Its three bytes are what the size check below measures
        // against: a larger file must be the new one.
        std::ofstream(cache) << "old";
        {
            // Lives in its own block, so the writer is destroyed and its file released before the
            // folder is checked.
            ToolpathCacheWriter copy(toWide(cache.string()));
            ASSERT_TRUE(copy.isOn());
            copy.begin();
            copy.move(Vector3D(1, 2, 3), 2);
            if (c.ended) {
                copy.end();
            }
            if (c.commit) {
                EXPECT_EQ(copy.commit(), c.kept);
            } else {
                copy.discard();
            }
        }
        EXPECT_EQ(fs::exists(cache), c.kept);
        // The copy's working file carries this name and must be gone whatever the outcome.
        EXPECT_FALSE(fs::exists(folder / "cache7.raw.new"));
        if (c.kept) {
            EXPECT_GT(fs::file_size(cache), 3u);
        }
    }
    // A folder that cannot take the copy: it is off and every call still answers true.
    ToolpathCacheWriter nowhere(toWide((folder / "missing" / "cache7.raw").string()));
    EXPECT_FALSE(nowhere.isOn());
    // A caller can pass on its calls without asking isOn() first. Only commit() tells that nothing
    // was stored.
    EXPECT_TRUE(nowhere.begin() && nowhere.move(Vector3D(), 2) && nowhere.end());
    EXPECT_FALSE(nowhere.commit());
}
