/*
 * Checks that output written through a ReplacingFileOutputStream reaches its target only at
 * commit(), and that without a commit, or after a failure, the old content stays. Each test gets a
 * fresh folder from the fixture, writes through writeAll, then compares the target's content and
 * the folder's listing, so that a leftover working file fails the test as surely as wrong content.
 * The later cases cover targets that can't simply be replaced: unwritable or held files, folders,
 * symbolic links and devices.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/system/File.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WideText.h"

namespace fs = std::filesystem;

namespace {

// Goes by the count write returns, so a short write continues from where it stopped. The loop ends
// only if each call takes at least one byte or throws; an empty text makes no call.
void writeAll(OutputStream& out, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        done += out.write(text.data() + done, text.size() - done);
    }
}

// A folder of its own holding the target "out.txt" with "old content".
struct ReplacingFileOutputStreamTest : ::testing::Test {
    // Must stay the first member: folder and target are initialised from it, in order of
    // declaration.
    qortest::TempFolder temp;
    fs::path folder = temp / "work";
    fs::path target = folder / "out.txt";

    void SetUp() override {
        fs::create_directory(folder);
        qortest::writeFile(target, "old content");
    }
    // The names in the folder: only the target when nothing was left beside it.
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& entry : fs::directory_iterator(folder)) {
            list.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no fixed order, so the list is sorted to compare with ==.
        std::sort(list.begin(), list.end());
        return list;
    }
};

}  // namespace

TEST_F(ReplacingFileOutputStreamTest, CommitReplacesTheFileAndLeavesNothingBeside) {
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "over a file" : "a new file");
        // The first round has left its own "out.txt" behind, which must go for the second to start
        // without a target.
        if (!existing) {
            fs::remove(target);
        }
        ReplacingFileOutputStream out(qortest::wide(target));
        writeAll(out, "new");
        EXPECT_EQ(qortest::readFile(target), existing ? "old content" : "");  // untouched until the commit
        out.commit();
        EXPECT_EQ(qortest::readFile(target), "new");
        // The stream is still alive here, so the commit itself must have cleared the folder, not
        // the destructor.
        EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
    }
}

// Writing in place used to destroy the old file before a full disk refused the new one.
TEST_F(ReplacingFileOutputStreamTest, AFailureOrNoCommitLeavesTheOldFileWhole) {
    {
        ReplacingFileOutputStream out(qortest::wide(target));
        writeAll(out, "half");
    }
    EXPECT_EQ(qortest::readFile(target), "old content");
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});

    // The outcome is 0 if an IOException came from opening, writing or committing, and 1 if the
    // commit went through. The text's 4096 bytes are four times the 1024 passed below.
    const int outcome = qortest::runOnFullDisk(
        [&] {
            try {
                ReplacingFileOutputStream out(qortest::wide(target));
                writeAll(out, std::string(4096, 'x'));
                out.commit();
            } catch (const IOException&) {
                return 0;
            }
            return 1;
        },
        1024);
    EXPECT_EQ(0, outcome);
    EXPECT_EQ(qortest::readFile(target), "old content");
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(ReplacingFileOutputStreamTest, RefusesWhatAnOpenForWritingRefuses) {
    fs::permissions(target, fs::perms::owner_read);
    // Renaming needs write permission on the folder, not on the file, so a read-only target is
    // refused only if the constructor checks for it.
    EXPECT_THROW(ReplacingFileOutputStream(qortest::wide(target)), IOException);
    EXPECT_EQ(qortest::readFile(target), "old content");
    // Writable again, so that the next refusal can come only from the holder's open.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);

    File holder;
    ASSERT_EQ(holder.open(qortest::wide(target), kFileAccessRead, 0), 0u);  // shares nothing
    EXPECT_THROW(ReplacingFileOutputStream(qortest::wide(target)), IOException);
    holder.close();

    fs::create_directory(folder / "folder");
    EXPECT_THROW(ReplacingFileOutputStream(qortest::wide(folder / "folder")), IOException);
    EXPECT_THROW(ReplacingFileOutputStream(qortest::wide(folder / "no" / "such.txt")), IOException);
    EXPECT_EQ(qortest::readFile(target), "old content");
}

// The new file's name is no one's to guess: links planted under the names an
// older writer took (the process's number and a counter) lead nowhere.
TEST_F(ReplacingFileOutputStreamTest, NoLinkPlantedBesideTheTargetIsWrittenThrough) {
    // Lies outside the work folder, so names() doesn't list it.
    const fs::path victim = temp / "victim";
    qortest::writeFile(victim, "keep");
    std::vector<std::string> planted;
    for (int n = 0; n < 100; ++n) {
        planted.push_back(".out.txt." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
        fs::create_symlink(victim, folder / planted.back());
    }
    for (int round = 0; round < 2; ++round) {
        ReplacingFileOutputStream out(qortest::wide(target));
        writeAll(out, "new " + std::to_string(round));
        out.commit();
    }
    EXPECT_EQ(qortest::readFile(victim), "keep");
    EXPECT_EQ(qortest::readFile(target), "new 1");
    EXPECT_FALSE(fs::is_symlink(target));
    // The links must all remain, with only the target beside them. Sorting is needed since text
    // order differs from counting order: "-10.tmp" comes before "-2.tmp".
    planted.push_back("out.txt");
    std::sort(planted.begin(), planted.end());
    EXPECT_EQ(names(), planted);
}

TEST_F(ReplacingFileOutputStreamTest, ThroughALinkTheFileItLeadsToIsReplaced) {
    fs::create_symlink(target, folder / "link.txt");
    ReplacingFileOutputStream out(qortest::wide(folder / "link.txt"));
    writeAll(out, "new");
    out.commit();
    // A rename onto the link's own path would have put a plain file in its place.
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(qortest::readFile(target), "new");
}

// Renaming over a device would replace the device itself with a plain file.
TEST_F(ReplacingFileOutputStreamTest, ADeviceIsWrittenAsItIs) {
    ASSERT_TRUE(fs::is_character_file("/dev/full"));
    // /dev/full opens but fails writes for lack of space; the whole block is covered because the
    // error may surface in the write or in the commit.
    EXPECT_THROW(
        {
            ReplacingFileOutputStream out(u"/dev/full");
            writeAll(out, "x");
            out.commit();
        },
        IOException);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
    {
        ReplacingFileOutputStream out(u"/dev/null");
        writeAll(out, "x");
        out.commit();
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}
