/*
 * Runs the file functions on real files in a temporary folder local to each test, and checks the
 * error number answered together with what is left on disk. The numbers expected are 0 for
 * success, 2 for a missing file, 3 for an unusable folder path, 5 for a refusal and 80 for a name
 * already taken. Steps within a test build on each other, so the files, links and permissions left
 * by one check are the setting of the next and their order matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/os/FileOpen.h"
#include "platform/os/FileSystem.h"
#include "platform/os/HandleTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

TEST(FileSystemTest, ReadOnlyFilesRefuseWritersEvenForRoot) {
    qortest::TempFolder temp;
    std::string path = (temp / "ro.txt").string();
    // The unnamed stream closes at the end of the statement, so the four bytes are in the file
    // before the next call.
    std::ofstream(path) << "keep";
    ASSERT_EQ(platform::setReadOnlyBit(path, true), 0u);

    platform::NativeHandle handle = nullptr;
    EXPECT_EQ(
        platform::openFile(path, platform::kFileWrite, 0, platform::FileCreation::OpenExisting, 0, handle),
        5u);
    EXPECT_EQ(platform::openFile(path, platform::kFileRead | platform::kFileWrite, 0,
                                 platform::FileCreation::CreateAlways, 0, handle),
              5u);
    // CreateAlways would have emptied the file; the size of 4 shows that the refusal came before
    // any truncation.
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
    ASSERT_EQ(platform::openFile(path, platform::kFileRead, platform::kShareRead,
                                 platform::FileCreation::OpenExisting, 0, handle),
              0u);
    platform::closeHandle(handle);
    EXPECT_EQ(platform::deleteFile(path), 5u);
    // The source is missing and the target is read-only: the answer is 2 for the source, not 5 for
    // the target.
    EXPECT_EQ(platform::moveFile((temp / "none").string(), path, true), 2u);

    // The delete that answered 5 succeeds once the bit is cleared, so the bit alone caused the
    // refusal.
    ASSERT_EQ(platform::setReadOnlyBit(path, false), 0u);
    EXPECT_EQ(platform::deleteFile(path), 0u);
}

TEST(FileSystemTest, PrivateFolders) {
    qortest::TempFolder temp;
    std::string folder = (temp / "a" / "b").string();
    EXPECT_EQ(platform::preparePrivateFolder(folder), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((temp / "a").c_str(), &info), 0);
    // The parent made on the way is as private as the folder asked for.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(platform::preparePrivateFolder("relative"), 3u);
    ::chmod(folder.c_str(), 0755);
    // A folder that already exists with wider permissions is refused, not accepted as private.
    EXPECT_EQ(platform::preparePrivateFolder(folder), 5u);
}

TEST(FileSystemTest, ReplacedFilesAreWholeOrAsTheyWere) {
    qortest::TempFolder temp;
    namespace fs = std::filesystem;
    const fs::path target = temp / "target";
    const fs::path outside = temp / "outside";
    std::ofstream(outside) << "outside";
    std::ofstream(temp / "source") << "copied";

    // A link at the target is replaced, never written through.
    fs::create_symlink(outside, target);
    EXPECT_EQ(platform::replaceFile(target.string(), "first", 0640), 0u);
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(qortest::readFile(outside), "outside");
    // The umask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The new file takes the mode passed in, cut by the umask: under 077, 0640 becomes 0600.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640 & ~mask));
    EXPECT_EQ(platform::replaceFileWithCopy((temp / "source").string(), target.string()), 0u);
    EXPECT_EQ(qortest::readFile(target), "copied");
    // An existing file keeps its permission bits.
    fs::permissions(target, fs::perms(0604));
    // 0604 differs from the 0600 passed here, so the check below can tell kept bits from newly
    // applied ones.
    EXPECT_EQ(platform::replaceFile(target.string(), "second", 0600), 0u);
    EXPECT_EQ(qortest::readFile(target), "second");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0604));

    // Failures leave the target and no temporary file behind.
    fs::permissions(target, fs::perms::owner_read);
    // With its write bit gone the target refuses replacement, and "second" must survive this call
    // and the two after it.
    EXPECT_EQ(platform::replaceFile(target.string(), "third", 0600), 5u);
    EXPECT_EQ(platform::replaceFileWithCopy((temp / "missing").string(), target.string()), 2u);
    EXPECT_EQ(platform::replaceFile((temp / "no/file").string(), "x", 0600), 3u);
    EXPECT_EQ(qortest::readFile(target), "second");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path())) {
        ++files;
    }
    // A temporary left by any of the calls above would raise the count to 7.
    EXPECT_EQ(files, 6u);  // the three settings folders, target, outside and source
}

// A temporary's name is nobody's to know in advance, and a new file is only
// ever created anew: a file or a link (to a file, or dangling) already under
// the name is refused and left as it was.
TEST(FileSystemTest, TemporariesHaveUnguessableNamesAndAreCreatedOnlyAnew) {
    qortest::TempFolder temp;
    namespace fs = std::filesystem;
    const std::string target = (temp / "out.nc").string();
    const std::string first = platform::temporaryNameBeside(target);
    const std::string second = platform::temporaryNameBeside(target);
    EXPECT_NE(first, second);
    const std::string prefix = (temp / ".out.nc.").string();
    for (const std::string& name : {first, second}) {
        ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
        ASSERT_TRUE(name.ends_with(".tmp")) << name;
        // 16 characters stand between the prefix and the 4 of ".tmp".
        EXPECT_EQ(name.size(), prefix.size() + 16 + 4) << name;
        // The search starts after the prefix, so digits in the folder's own path cannot match the
        // process id.
        EXPECT_EQ(name.find(std::to_string(::getpid()), prefix.size()), std::string::npos) << name;
    }

    const fs::path outside = temp / "outside";
    std::ofstream(outside) << "outside";
    std::ofstream(temp / "taken") << "taken";
    fs::create_symlink(outside, temp / "link");
    fs::create_symlink(temp / "nowhere", temp / "dangling");
    for (const char* name : {"taken", "link", "dangling"}) {
        SCOPED_TRACE(name);
        platform::NativeHandle handle = nullptr;
        // Following "dangling" would create "nowhere" and following "link" would open "outside";
        // the checks after the loop rule out both.
        EXPECT_EQ(platform::openFile((temp / name).string(), platform::kFileWrite, 0,
                                     platform::FileCreation::CreateNew, 0, handle),
                  80u);
        EXPECT_EQ(handle, nullptr);
    }
    EXPECT_EQ(qortest::readFile(outside), "outside");
    EXPECT_EQ(qortest::readFile(temp / "taken"), "taken");
    EXPECT_FALSE(fs::exists(temp / "nowhere"));
    platform::NativeHandle handle = nullptr;
    // temporaryNameBeside only makes up a name: CreateNew succeeds here because no file has that
    // name yet.
    ASSERT_EQ(
        platform::openFile(first, platform::kFileWrite, 0, platform::FileCreation::CreateNew, 0, handle), 0u);
    platform::closeHandle(handle);
    EXPECT_TRUE(fs::is_regular_file(first));

    // A set put in place together: each file whole beside its target, then renamed.
    std::string written;
    // The target does not exist until the move; the caller gets the temporary's name in `written`
    // and renames it itself.
    ASSERT_EQ(platform::writeTemporaryBeside(target, "G1 X1", 0644, written), 0u);
    EXPECT_EQ(qortest::readFile(written), "G1 X1");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(platform::moveFile(written, target, true), 0u);
    EXPECT_EQ(qortest::readFile(target), "G1 X1");
    EXPECT_EQ(platform::writeTemporaryBeside((temp / "no/file").string(), "x", 0644, written), 3u);
    // `written` still held the name from the earlier success, so an empty string proves that a
    // failure clears it.
    EXPECT_TRUE(written.empty());
}

// A writer's bytes go to the temporary file as they come, in pieces of every
// size (a single character, one past the buffer, many buffers at once) and in
// their order; a writer that fails or throws leaves no temporary file behind.
TEST(FileSystemTest, AWritersStreamGoesWholeToTheTemporaryFileOrLeavesNone) {
    namespace fs = std::filesystem;
    qortest::TempFolder temp;
    const std::string target = (temp / "part.stl").string();
    std::string expected;
    // Records in `expected` what it sends, so the comparison is valid only after the call, and a
    // second run of the writer would show as doubled text.
    auto writer = [&](std::ostream& out) {
        for (size_t length : {size_t{1}, size_t{65535}, size_t{65537}, size_t{3} << 20, size_t{7}}) {
            // The five lengths give the letters b, p, r, o and h, so a lost or swapped piece
            // changes the text.
            const std::string piece(length, static_cast<char>('a' + length % 26));
            expected += piece;
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            out.put('|');
            expected += '|';
        }
        return static_cast<bool>(out);
    };
    // Its temporaries are named ".part.stl.<bits>.tmp".
    auto noTemporaryLeft = [&] {
        for (const fs::directory_entry& entry : fs::directory_iterator(temp.path())) {
            if (entry.path().filename().string().starts_with(".part.stl.")) {
                return false;
            }
        }
        return true;
    };
    std::string written;
    ASSERT_EQ(platform::writeTemporaryBeside(target, writer, 0644, written), 0u);
    EXPECT_EQ(qortest::readFile(written), expected);
    // Shows that the check does see a temporary file; removing it next lets the later checks start
    // from none.
    EXPECT_FALSE(noTemporaryLeft());
    fs::remove(written);

    // The write succeeds and the lambda then answers false, so the writer fails with four bytes
    // already sent.
    EXPECT_EQ(platform::writeTemporaryBeside(
                  target, [](std::ostream& out) { return !out.write("half", 4); }, 0644, written),
              platform::kWriterFailed);
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(noTemporaryLeft());
    // The writer's own exception reaches the caller, and the temporary file is still removed on
    // the way.
    EXPECT_THROW(platform::writeTemporaryBeside(
                     target, [](std::ostream&) -> bool { throw std::runtime_error("no"); }, 0644, written),
                 std::runtime_error);
    EXPECT_TRUE(noTemporaryLeft());
}

}  // namespace
