/*
 * Tests the File class on real files and compares its answers with those of the file system. open,
 * close and setEnd return a system error code, with 0 for success; read and write return a byte
 * count together with such a code. seek returns the new position, or UINT64_MAX when it is
 * refused. None of the failures tried here throws, so callers have to look at the results.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/system/File.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WideText.h"

namespace {


// The letters repeat every 26 bytes, so the byte expected at an offset can be worked out from the
// offset.
void writeBytes(const std::filesystem::path& path, size_t size) {
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < size; ++i) {
        out.put(char('a' + i % 26));
    }
}

}  // namespace

TEST(FileTest, OpenFlagsCreateTruncateAndRequireTheFile) {
    qortest::TempFolder folder;
    std::u16string path = qortest::wide(folder / "data.bin");
    File file;
    // Without a create flag a missing file is an error, and the File stays closed.
    EXPECT_EQ(file.open(path, kFileAccessRead, kFileShareRead), 2u);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.open(path, kFileAccessRead | kFileAccessWrite, kFileOpenOrCreate), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder / "data.bin"));
    EXPECT_EQ(file.close(), 0u);
    // Closing twice is allowed and reports success again.
    EXPECT_EQ(file.close(), 0u);

    writeBytes(folder / "data.bin", 30);
    File keeps(path, kFileAccessRead, kFileOpenOrCreate | kFileShareRead);
    EXPECT_EQ(keeps.getSize(), 30u);
    // The reader must go first: it shares reading but not writing, so the open for writing below
    // would be refused.
    keeps.close();
    File truncates(path, kFileAccessWrite, kFileCreateOrTruncate);
    ASSERT_TRUE(truncates.isOpen());
    // The old 30 bytes are gone through the open alone, before anything is written.
    EXPECT_EQ(truncates.getSize(), 0u);
}

TEST(FileTest, DeleteOnCloseRemovesTheFile) {
    qortest::TempFolder folder;
    std::string path = (folder / "holder.lock").string();
    File lock(path, kFileAccessRead | kFileAccessWrite,
              kFileCreateOrTruncate | kFileDeleteOnClose | kFileShareRead);  // the lock file's flags (21)
    ASSERT_TRUE(lock.isOpen());
    EXPECT_EQ(lock.write("1234", 4).count, 4u);
    // Held without share-write: a second writer is refused.
    File second;
    // The second opener offers to share everything, but what the first holder allowed decides.
    EXPECT_EQ(second.open(path, kFileAccessWrite, kFileShareRead | kFileShareWrite), 32u);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(lock.close(), 0u);
    // The name stays visible while the file is held and goes with the close.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileTest, PositionsReadsAndTruncation) {
    qortest::TempFolder folder;
    writeBytes(folder / "data.bin", 200);
    // Flags of 0 open an existing file, keep its content and share nothing.
    File file(qortest::wide(folder / "data.bin"), kFileAccessRead | kFileAccessWrite, 0);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.seek(0, kSeekEnd), 200u);
    EXPECT_EQ(file.seek(-10, kSeekCurrent), 190u);
    EXPECT_EQ(file.getPosition(), 190u);
    // Counted from the current position 190 this would be 150 and succeed, so the refusal shows
    // that the offset is taken from the beginning.
    EXPECT_EQ(file.seek(-40, 7), UINT64_MAX);  // an unknown origin means the beginning: before it is refused
    EXPECT_EQ(file.seek(160, 7), 160u);

    char buffer[100];
    // From 160 to the end at 200 there are 40 bytes; a short read is not an error.
    FileTransfer last = file.read(buffer, 100);
    EXPECT_EQ(last.count, 40u);
    EXPECT_EQ(last.error, 0u);
    // 160 % 26 is 4, so the letter is 'e'.
    EXPECT_EQ(buffer[0], char('a' + 160 % 26));
    // The end of the file shows as a count of 0 with an error of 0; code that waits for an error
    // would loop for ever.
    FileTransfer atEnd = file.read(buffer, 100);
    EXPECT_EQ(atEnd.count, 0u);
    EXPECT_EQ(atEnd.error, 0u);

    EXPECT_EQ(file.seek(10, kSeekBegin), 10u);
    // The file is cut at the current position, so the seek to 10 before it sets the new size.
    EXPECT_EQ(file.setEnd(), 0u);
    EXPECT_EQ(file.getSize(), 10u);
    EXPECT_EQ(std::filesystem::file_size(folder / "data.bin"), 10u);
}

TEST(FileTest, ReadOnlyOpenRefusesWrites) {
    qortest::TempFolder folder;
    writeBytes(folder / "data.bin", 20);
    File file(qortest::wide(folder / "data.bin"), kFileAccessRead, kFileShareRead);
    ASSERT_TRUE(file.isOpen());
    FileTransfer written = file.write("xyz", 3);
    EXPECT_EQ(written.count, 0u);
    EXPECT_EQ(written.error, 5u);
    // Cutting needs write access too, and the size stays as it was.
    EXPECT_EQ(file.setEnd(), 5u);
    EXPECT_EQ(file.getSize(), 20u);

    File closed;
    // The transfer object merely serves as a one-byte buffer here; a File that is not open answers
    // with error 6.
    EXPECT_EQ(closed.read(&written, 1).error, 6u);
}

TEST(FileTest, ASecondOpenLetsTheFirstFileGo) {
    qortest::TempFolder folder;
    std::u16string first = qortest::wide(folder / "first.bin");
    std::u16string second = qortest::wide(folder / "second.bin");
    File file(first, kFileAccessWrite, kFileCreateOrTruncate);  // shares nothing
    ASSERT_TRUE(file.isOpen());
    File other;
    // This open serves as a probe: it is refused as long as the first File still holds first.bin.
    EXPECT_EQ(other.open(first, kFileAccessRead, kFileShareRead | kFileShareWrite), 32u);

    // A failed open keeps the file it held.
    EXPECT_EQ(file.open(qortest::wide(folder / "missing" / "x.bin"), kFileAccessRead, 0), 3u);
    // The missing folder gave 3, not the 2 of a missing file, and the probe shows that first.bin
    // is still held.
    EXPECT_EQ(other.open(first, kFileAccessRead, kFileShareRead | kFileShareWrite), 32u);

    // Once the new open succeeds the old file is released, with no close in between.
    EXPECT_EQ(file.open(second, kFileAccessWrite, kFileCreateOrTruncate), 0u);
    EXPECT_EQ(other.open(first, kFileAccessRead, kFileShareRead | kFileShareWrite), 0u);
}

TEST(FileTest, TimesAndLinks) {
    qortest::TempFolder folder;
    // The times before and after the write enclose the time the file system should store.
    DateTime before = DateTime::now();
    File file((folder / "data.bin").string(), kFileAccessWrite, kFileCreateOrTruncate);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.write("abc", 3).count, 3u);
    DateTime after = DateTime::now();
    // File-system clocks may run a tick behind the system clock.
    EXPECT_GE(file.getModificationTime().getValue(), before.getValue() - 20000);
    // The margin is in microseconds, so it allows 20 milliseconds on either side.
    EXPECT_LE(file.getModificationTime().getValue(), after.getValue() + 20000);
    EXPECT_GE(file.getCreationTime().getValue(), before.getValue() - 20000);
    EXPECT_EQ(file.getLinkCount(), 1u);
    ASSERT_EQ(::link((folder / "data.bin").c_str(), (folder / "link.bin").c_str()), 0);
    // A hard link is a second name for the same file, and the open File sees the new count at
    // once.
    EXPECT_EQ(file.getLinkCount(), 2u);

    File closed;
    // Without an open file these getters answer 0 and do not fail, so 0 does not prove that a file
    // is empty.
    EXPECT_EQ(closed.getModificationTime().getValue(), 0);
    EXPECT_EQ(closed.getLinkCount(), 0u);
    EXPECT_EQ(closed.getSize(), 0u);
}
