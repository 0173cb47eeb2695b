#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "base/system/File.h"
#include "base/system/Path.h"
#include "base/system/Process.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/SessionControl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class IntermediateFolderTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        mastercam::control::setGeometryFileName(u"/parts/bracket.part");
    }
    void TearDown() override {
        if (PartFileCache* cache = PartFileCache::getInstance()) {
            cache->lockFile.close();
        }
        HostApplicationTest::TearDown();
    }
    fs::path temporaryFolder() const {
        return fs::path(toUTF8(ApplicationContext::getInstance()->getTemporaryFolder()));
    }
    std::u16string lock() {
        Regenerate regeneration{OperationSnapshot(operation())};
        regeneration.log.open(toWide((home / "run.log").string()), true);
        EXPECT_TRUE(regeneration.lockIntermediateFolder());
        failed = regeneration.hasFailed();
        return regeneration.paths.intermediateFolder;
    }
    static std::string lockText() {
        return "This file has been locked by process " + std::to_string(Process::getCurrentId()) + ".";
    }

    qortest::TempFolder home;
    bool failed = false;
};

}  // namespace

TEST_F(IntermediateFolderTest, FirstRunLocksTheTemporaryFolderAndLaterRunsReuseIt) {
    const std::u16string folder = lock();
    EXPECT_FALSE(failed);
    EXPECT_EQ(fs::path(toUTF8(folder)), temporaryFolder());
    EXPECT_EQ(qortest::readFile(temporaryFolder() / ".lock"), lockText());
    struct stat info {};
    ASSERT_EQ(::stat(temporaryFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The lock is held: another opener may not write it.
    File intruder;
    EXPECT_NE(
        intruder.open(toWide((temporaryFolder() / ".lock").string()), kFileAccessRead | kFileAccessWrite,
                      kFileOpenOrCreate | kFileShareRead | kFileShareWrite),
        0u);

    // A second run takes the folder from the part file's cache.
    EXPECT_EQ(lock(), folder);
    EXPECT_FALSE(failed);

    // The cached folder deleted between runs: a fresh lock in a recreated folder.
    fs::remove_all(temporaryFolder());
    EXPECT_EQ(lock(), folder);
    EXPECT_FALSE(failed);
    EXPECT_EQ(qortest::readFile(temporaryFolder() / ".lock"), lockText());
}

TEST_F(IntermediateFolderTest, AHeldLockSendsTheRunToAProcessSubfolderWithItsOwnLock) {
    fs::create_directories(temporaryFolder());
    fs::permissions(temporaryFolder(), fs::perms::owner_all, fs::perm_options::replace);
    File other;
    ASSERT_EQ(other.open(toWide((temporaryFolder() / ".lock").string()), kFileAccessRead | kFileAccessWrite,
                         kFileCreateOrTruncate | kFileDeleteOnClose | kFileShareRead),
              0u);

    const std::u16string folder = lock();
    EXPECT_FALSE(failed);
    const fs::path expected = temporaryFolder() / std::to_string(Process::getCurrentId());
    EXPECT_EQ(fs::path(toUTF8(folder)), expected);
    EXPECT_EQ(qortest::readFile(expected / ".lock"), lockText());
}

TEST_F(IntermediateFolderTest, LinksAndForeignFoldersAreRefusedAndNothingIsWrittenThroughThem) {
    const fs::path elsewhere = home / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(temporaryFolder().parent_path());
    fs::create_directory_symlink(elsewhere, temporaryFolder());

    lock();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_NE(
        qortest::readFile(home / "run.log").find(" ERROR Failed to create folder for intermediate files."),
        std::string::npos);

    // A planted link as the lock file itself is not followed either.
    fs::remove(temporaryFolder());
    fs::create_directories(temporaryFolder());
    fs::permissions(temporaryFolder(), fs::perms::owner_all, fs::perm_options::replace);
    const fs::path target = home / "target";
    fs::create_symlink(target, temporaryFolder() / ".lock");
    const std::u16string folder = lock();
    EXPECT_FALSE(fs::exists(target));
    // The run moved on to its own subfolder and locked that.
    EXPECT_FALSE(failed);
    EXPECT_EQ(fs::path(toUTF8(folder)), temporaryFolder() / std::to_string(Process::getCurrentId()));
}

// A run that was killed left its writers' new files and, in a folder of its
// own, everything: the next run that takes the folder removes them, and
// nothing of a run that is still going or of the user's.
TEST_F(IntermediateFolderTest, TheNextRunRemovesWhatKilledRunsLeft) {
    // The folder as a first run made it (private), given up again.
    const fs::path folder = fs::path(toUTF8(lock()));
    ASSERT_FALSE(failed);
    PartFileCache::getInstance()->lockFile.close();
    const std::vector<std::string> leftovers = {".qor7.job.0123456789abcdef.tmp",
                                                ".part7.stl.fedcba9876543210.tmp", "qor7.cache.new"};
    const std::vector<std::string> kept = {"qor7.log", "qor7.job", ".notes.tmp", ".a.0123.tmp"};
    for (const std::string& name : leftovers) {
        qortest::writeFile(folder / name, "x");
    }
    for (const std::string& name : kept) {
        qortest::writeFile(folder / name, "x");
    }
    // A process number nobody runs under (beyond the system's limit), and this
    // process's parent, which runs.
    const std::string gone = "4194305";
    const std::string running = std::to_string(::getppid());
    for (const std::string& name : {gone, running}) {
        fs::create_directories(folder / name);
        qortest::writeFile(folder / name / ".lock", "This file has been locked by process " + name + ".");
        qortest::writeFile(folder / name / "qor7.job", "job");
    }
    EXPECT_EQ(fs::path(toUTF8(lock())), folder);
    EXPECT_FALSE(failed);
    for (const std::string& name : leftovers) {
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
    EXPECT_FALSE(fs::exists(folder / gone));
    EXPECT_TRUE(fs::exists(folder / running / "qor7.job"));
}
