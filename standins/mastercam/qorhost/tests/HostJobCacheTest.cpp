// The host's job twice on one open part, in this process over the built
// add-in module: the second regeneration of each unchanged operation replays
// the add-in's toolpath cache and gives the same NC XML as the first, and an
// operation the job creates is computed once. What the kernel warned of the
// toolpath is said again when the toolpath comes from the cache.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/ToolpathObjectControl.h"
#include "standins/mastercam/qorhost/HostJob.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Whether a regeneration of the operation showed the cache's progress among
// the host's progress texts from `from` on.
bool replayedFromCache(int32_t id, size_t from, size_t to) {
    const std::vector<mastercam::control::ToolpathProgress> all = mastercam::control::toolpathProgress();
    for (size_t i = from; i < to && i < all.size(); ++i) {
        if (all[i].id == id && all[i].text.starts_with(u"Generating toolpath from cache")) {
            return true;
        }
    }
    return false;
}

// How often `line` stands in `text` as a line of its own.
size_t lineCount(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1)) {
        count += at == 0 || text[at - 1] == '\n' ? 1 : 0;
    }
    return count;
}

// The NC XML without the date it was written on.
std::string undatedToolpath(const fs::path& path) {
    std::string text = qortest::readFile(path);
    const size_t date = text.find("<date ");
    if (date != std::string::npos) {
        text.erase(date, text.find("/>", date) + 2 - date);
    }
    return text;
}

}  // namespace

TEST(QorhostJobCache, SecondRunOfAnUnchangedPartComesFromTheCache) {
    const char* const operations[] = {"1-Roughing", "2-Z-level", "3-Finishing", "4-Pocket", "5-Drilling"};
    const struct {
        const char* name;
        bool singleThreaded;
    } modes[] = {{"interface thread", true}, {"host's workers", false}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        qortest::TempFolder home;
        mastercam::control::HostScope host;
        qorhost::CommandLine line;
        line.part = SAMPLE_PART;
        line.out = (home / "first").string();
        line.singleThreaded = mode.singleThreaded;
        // On the workers an operation is created too: the sheet's "OK and
        // generate" computes it, and the run's pass over the part's
        // operations, finding it unchanged since, replays it from the cache.
        // (The interface thread's is the host program test's; the window
        // system serves the sheet in the first host sessions of a process only.)
        if (!mode.singleThreaded) {
            line.operations.push_back({"parallel", ""});
        }
        std::ostringstream out;
        std::ostringstream err;
        qorhost::HostJob job(line, fs::path(QORHOST_PROGRAM).parent_path().string(), out, err);
        ASSERT_EQ(job.run(), qorhost::kSucceeded) << out.str() << err.str();
        const size_t between = mastercam::control::toolpathProgress().size();
        const std::string firstErr = err.str();
        ASSERT_EQ(job.runAgain((home / "second").string()), qorhost::kSucceeded) << out.str() << err.str();
        const size_t end = mastercam::control::toolpathProgress().size();
        const std::string secondErr = err.str().substr(firstErr.size());

        // The sample's pocket finds no room for its helices: the kernel's
        // warning is said once by each run, the replayed one too.
        const std::string helix =
            "qorhost: [4] Pocket: No helix of 10 mm down to 0 mm across fits where the entries are: they "
            "ramp along the cut instead";
        EXPECT_EQ(lineCount(firstErr, helix), 1U) << firstErr;
        EXPECT_EQ(lineCount(secondErr, helix), 1U) << secondErr;

        if (!mode.singleThreaded) {
            const int32_t created = 8;  // after the sample's seven
            EXPECT_TRUE(replayedFromCache(created, 0, between));
            EXPECT_NE(qortest::readFile(home / "first" / "8-Parallel_finishing.tp.xml").find("<linear"),
                      std::string::npos);
        }
        const std::string fromCache = "Generating toolpath from cache.";
        int32_t id = 0;
        for (const char* operation : operations) {
            SCOPED_TRACE(operation);
            const std::string name(operation);
            ++id;  // the sample's operations are 1 to 5
            EXPECT_FALSE(replayedFromCache(id, 0, between));
            EXPECT_TRUE(replayedFromCache(id, between, end));
            // The interface thread's regeneration keeps a log that says so.
            if (mode.singleThreaded) {
                EXPECT_EQ(qortest::readFile(home / "first" / (name + ".log")).find(fromCache),
                          std::string::npos);
                EXPECT_NE(qortest::readFile(home / "second" / (name + ".log")).find(fromCache),
                          std::string::npos);
            }
            const std::string first = undatedToolpath(home / "first" / (name + ".tp.xml"));
            EXPECT_NE(first.find("<linear"), std::string::npos);
            EXPECT_TRUE(first == undatedToolpath(home / "second" / (name + ".tp.xml")));
            const std::string records = qortest::readFile(home / "first" / (name + ".nci"));
            EXPECT_FALSE(records.empty());
            EXPECT_TRUE(records == qortest::readFile(home / "second" / (name + ".nci")));
        }
    }
}
