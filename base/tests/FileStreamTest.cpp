/*
 * Runs the file, buffered and handle streams against real files and pipes, with a new temporary
 * folder for each test or table row. The streams report failure in different ways: the
 * constructors throw an IOException with a system error code, while open returns that code on the
 * output stream and false on the input stream. Sharing rules are checked by holding several
 * streams on one file within the same process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/BufferedOutputStream.h"
#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FileInputStream.h"
#include "base/FileOutputStream.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WideText.h"

namespace fs = std::filesystem;

namespace {


// A missing file gives nullopt and an empty one an empty string, so a deleted file can be told
// from a truncated one.
std::optional<std::string> readText(const fs::path& path) {
    if (!fs::exists(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    // The stream-buffer iterator takes the bytes as they are, white space included; the empty
    // braces make the end iterator.
    return std::string(std::istreambuf_iterator<char>(in), {});
}


TEST(FileOutputStream, OpenFlags) {
    // A row without a before text starts with no file at all. An error of 0 means that the open
    // must succeed and that "xy" is then written.
    struct Row {
        const char* name;
        std::optional<std::string> before;
        FileOpenFlags flags;
        uint32_t error;
        std::optional<std::string> after;  // after writing "xy" and closing
    };
    // Without truncation the two bytes replace the start of the old content, so "abcdef" becomes
    // "xycdef". The value 3 holds both 1 and 2, and the truncating bit 1 decides.
    const Row rows[] = {
        {"create or truncate an existing file", "abcdef", 65, 0, "xy"},
        {"create or truncate a missing file", std::nullopt, 65, 0, "xy"},
        {"open existing, missing", std::nullopt, 80, 2, std::nullopt},
        {"open existing keeps the rest", "abcdef", 80, 0, "xycdef"},
        {"open or create a missing file", std::nullopt, 2 | 64, 0, "xy"},
        {"open or create an existing file", "abcdef", 2, 0, "xycdef"},
        {"create wins over open or create", "abcdef", 3, 0, "xy"},
        {"delete on close", std::nullopt, 1 | 4, 0, std::nullopt},
        {"other bits are ignored", "abcdef", 65 | 0x80 | 0x10000, 0, "xy"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        qortest::TempFolder folder;
        auto path = folder / "file.txt";
        if (row.before) {
            qortest::writeFile(path, *row.before);
        }
        FileOutputStream stream;
        EXPECT_EQ(stream.open(qortest::wide(path), row.flags), row.error);
        EXPECT_EQ(stream.isOpen(), row.error == 0);
        if (row.error == 0) {
            EXPECT_EQ(stream.write("xy", 2), 2u);
            stream.close();
        }
        EXPECT_EQ(readText(path), row.after);
    }
}

TEST(FileOutputStream, FailedOpenThrowsTheTextWithThePathAndTheCode) {
    qortest::TempFolder folder;
    std::u16string path = qortest::wide(folder / "missing.txt");
    try {
        // The constructor turns the code 2, which open returned for a missing file in the table
        // above, into an exception that also names the path.
        FileOutputStream stream(path, 80);
        FAIL() << "opened a missing file";
    } catch (const IOException& e) {
        EXPECT_EQ(e.getSystemError(), 2u);
        EXPECT_EQ(e.getMessage(), u"Unable to open the file '" + path + u"'.");
    }
}

TEST(FileOutputStream, OpenOnAnOpenStreamKeepsItsFile) {
    qortest::TempFolder folder;
    FileOutputStream stream(qortest::wide(folder / "a.txt"), 65);
    // The refusal comes before the file system is touched: b.txt is not created, and the stream
    // goes on writing to a.txt.
    EXPECT_NE(stream.open(qortest::wide(folder / "b.txt"), 65), 0u);
    EXPECT_FALSE(fs::exists(folder / "b.txt"));
    stream.write("a", 1);
    stream.close();
    stream.close();  // already closed: nothing happens
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(readText(folder / "a.txt"), "a");
}

TEST(FileOutputStream, SeekChecksTheOriginAndTheSystemsAnswer) {
    qortest::TempFolder folder;
    FileOutputStream stream(qortest::wide(folder / "seek.bin"), 65);
    stream.write("0123456789", 10);
    EXPECT_TRUE(stream.isSeekable());
    // Origins are 0 for the start, 1 for the current position and 2 for the end, and the result is
    // the new position. A seek by 0 from origin 1 therefore just asks where the stream stands.
    EXPECT_EQ(stream.seek(4, 0), 4);
    // The answer 0 is not a position here: the next line still finds the stream at 4.
    EXPECT_EQ(stream.seek(0, 3), 0);  // an unknown origin moves nothing
    EXPECT_EQ(stream.seek(0, 1), 4);
    EXPECT_EQ(stream.seek(-2, 2), 8);
    try {
        // From position 8 this would lead to -12. The system refuses it, and the position stays at
        // 8.
        stream.seek(-20, 1);
        FAIL() << "a seek before the start succeeded";
    } catch (const IOException& e) {
        EXPECT_EQ(e.getSystemError(), 131u);
    }
    EXPECT_EQ(stream.seek(0, 1), 8);
    stream.close();
    // On a closed stream even a seek to the start throws.
    EXPECT_THROW(stream.seek(0, 0), IOException);
}

TEST(FileOutputStream, BufferedWritesReachTheFileInWholeBuffers) {
    qortest::TempFolder folder;
    auto path = folder / "buffered.bin";
    FileOutputStream file(qortest::wide(path), 65);
    std::string data(100000, 'q');
    {
        // Of 100000 bytes one full buffer of 65536 goes to the file at once, and the other 34464
        // wait for the flush. The tail is written when this object is destroyed, so the block must
        // end before the file is closed.
        BufferedOutputStream stream(&file);
        stream.write(data.data(), data.size());
        EXPECT_EQ(fs::file_size(path), 65536u);
        stream.flush();
        EXPECT_EQ(fs::file_size(path), 100000u);
        stream.write("tail", 4);
    }
    file.close();
    EXPECT_EQ(readText(path), data + "tail");
}

TEST(FileStreams, SharingThroughTheStreams) {
    qortest::TempFolder folder;
    auto path = folder / "shared.txt";
    qortest::writeFile(path, "precious");
    std::u16string name = qortest::wide(path);
    {
        FileInputStream first(name, 80);
        FileInputStream second(name, 80);  // readers that share reading
        try {
            // The flags ask for truncation, but the sharing check comes first, so the readers'
            // content survives.
            FileOutputStream writer(name, 65);
            FAIL() << "a writer opened a file held by readers";
        } catch (const IOException& e) {
            EXPECT_EQ(e.getSystemError(), 32u);
            EXPECT_EQ(e.getMessage(), u"Unable to open the file '" + name + u"'.");
        }
        EXPECT_EQ(readText(path), "precious");
    }
    // Both readers went out of scope with the block above, which frees the file for a writer.
    FileOutputStream writer(name, 65);
    try {
        FileInputStream reader(name, 80);
        FAIL() << "a reader opened a file held by a writer";
    } catch (const IOException& e) {
        EXPECT_EQ(e.getSystemError(), 32u);
    }
    FileInputStream later;
    // Here the same conflict gives false instead of an exception, and the stream can try again
    // once the writer is closed.
    EXPECT_FALSE(later.open(name, 80));
    writer.close();
    EXPECT_TRUE(later.open(name, 80));
}

TEST(FileInputStream, OpenReadEndAndSize) {
    qortest::TempFolder folder;
    auto path = folder / "input.bin";
    try {
        FileInputStream missing(qortest::wide(path), 80);
        FAIL();
    } catch (const IOException& e) {
        EXPECT_EQ(e.getSystemError(), 2u);
        // Unlike the output stream, this constructor leaves the message empty and gives just the
        // code.
        EXPECT_TRUE(e.getMessage().empty());
    }
    qortest::writeFile(path, "");
    FileInputStream stream;
    EXPECT_FALSE(stream.isOpen());
    ASSERT_TRUE(stream.open(qortest::wide(path), 80));
    EXPECT_FALSE(stream.open(qortest::wide(path), 80));  // already open
    char buffer[16];
    // At the end of the file the stream throws and does not return 0, so callers must be ready for
    // the exception.
    EXPECT_THROW(stream.read(buffer, sizeof buffer), EndOfStreamException);
    EXPECT_EQ(stream.getSize(), 0u);
    qortest::writeFile(path, "0123456789");  // the size is asked anew
    EXPECT_EQ(stream.getSize(), 10u);
    EXPECT_EQ(stream.read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Three before the end of ten bytes is 7. The unknown origin 5 in the next line answers 0 but
    // leaves the position alone, which is why the read after it gets the last 3 bytes.
    EXPECT_EQ(stream.seek(-3, 2), 7);
    EXPECT_EQ(stream.seek(1, 5), 0);
    // A read may return fewer bytes than asked for; the exception comes when nothing is left.
    EXPECT_EQ(stream.read(buffer, sizeof buffer), 3u);
    EXPECT_THROW(stream.seek(-1, 0), IOException);
    stream.close();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_THROW(stream.read(buffer, 1), IOException);
}

TEST(FileInputStream, SkipReadsThroughAndEndsAtTheEndOfTheFile) {
    qortest::TempFolder folder;
    auto path = folder / "skip.bin";
    qortest::writeFile(path, std::string(5000, 's'));
    FileInputStream stream(qortest::wide(path), 80);
    stream.skip(3000);
    EXPECT_EQ(stream.seek(0, 1), 3000);
    // Only 2000 of the 5000 bytes are left, so the second skip hits the end.
    EXPECT_THROW(stream.skip(3000), EndOfStreamException);
}

TEST(HandleStreams, EndsOfFilesAndPipes) {
    qortest::TempFolder folder;
    auto path = folder / "empty.bin";
    qortest::writeFile(path, "");
    Handle file;
    // The handle is opened without a file stream, to show that the handle stream treats ends
    // differently: 0 for a file, an exception for a pipe.
    ASSERT_EQ(openFileHandle(path.string(), kFileAccessRead, 80, file), 0u);
    HandleInputStream fromFile;
    fromFile.setHandle(file);
    char buffer[8];
    EXPECT_EQ(fromFile.read(buffer, sizeof buffer), 0u);  // the handle stream answers 0 at the end

    // pipe puts the reading end in fds[0] and the writing end in fds[1]; each is registered before
    // a handle is made from it.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    HandleOutputStream out;
    out.setHandle(Handle::make(platform::registerDescriptor(fds[1])));
    HandleInputStream in;
    in.setHandle(Handle::make(platform::registerDescriptor(fds[0])));
    EXPECT_EQ(out.write("abc", 3), 3u);
    out.flush();
    // Eight bytes are asked for, but a pipe hands over the 3 it holds without waiting for more.
    EXPECT_EQ(in.read(buffer, sizeof buffer), 3u);
    // This closes the pipe's writing end, so the next read finds the end of the stream instead of
    // blocking.
    out.close();
    EXPECT_FALSE(out.isOpen());
    EXPECT_THROW(in.read(buffer, sizeof buffer), EndOfStreamException);

    ASSERT_EQ(pipe(fds), 0);
    // Kept in a variable of its own so that the byte counter can be read after the failed write.
    Handle writeEnd = Handle::make(platform::registerDescriptor(fds[1]));
    out.setHandle(writeEnd);
    ::close(fds[0]);
    EXPECT_THROW(out.write("abc", 3), EndOfStreamException);
    EXPECT_EQ(writeEnd.getImpl()->bytesWritten, 0u);
    out.close();
}

}  // namespace
