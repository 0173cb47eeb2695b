// The host's job twice on one open part, in this process over the built
// add-in module: the second regeneration of each unchanged operation replays
// the add-in's toolpath cache and gives the same NC XML as the first.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "TestPaths.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/qorhost/HostJob.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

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
    } modes[] = {{"interface thread", true}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        qortest::TempFolder home;
        mastercam::control::HostScope host;
        qorhost::CommandLine line;
        line.part = SAMPLE_PART;
        line.out = (home / "first").string();
        line.singleThreaded = mode.singleThreaded;
        std::ostringstream out;
        std::ostringstream err;
        qorhost::HostJob job(line, fs::path(QORHOST_PROGRAM).parent_path().string(), out, err);
        ASSERT_EQ(job.run(), qorhost::kSucceeded) << out.str() << err.str();
        ASSERT_EQ(job.runAgain((home / "second").string()), qorhost::kSucceeded) << out.str() << err.str();

        const std::string fromCache = "Generating toolpath from cache.";
        for (const char* operation : operations) {
            SCOPED_TRACE(operation);
            const std::string name(operation);
            EXPECT_EQ(qortest::readFile(home / "first" / (name + ".log")).find(fromCache), std::string::npos);
            EXPECT_NE(qortest::readFile(home / "second" / (name + ".log")).find(fromCache),
                      std::string::npos);
            const std::string first = undatedToolpath(home / "first" / (name + ".tp.xml"));
            EXPECT_NE(first.find("<linear"), std::string::npos);
            EXPECT_TRUE(first == undatedToolpath(home / "second" / (name + ".tp.xml")));
            const std::string records = qortest::readFile(home / "first" / (name + ".nci"));
            EXPECT_FALSE(records.empty());
            EXPECT_TRUE(records == qortest::readFile(home / "second" / (name + ".nci")));
        }
    }
}
