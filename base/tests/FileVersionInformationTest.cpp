/*
 * Checks that version texts can be read back from files through getFileVersionInformation. One
 * test reads the running test program and the file named by QOR_HOOK_FILE and compares them with
 * the values of the build. The others write blocks made by platform::writeVersionBlock, whole, cut
 * or garbled, into a temporary folder and read them from there. A file that cannot be read or
 * holds no usable block is expected to give a default-constructed FileVersionInformation, so that
 * value is what the failure checks compare with.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/FileVersionInformation.h"
#include "platform/os/VersionBlockWriter.h"
#include "testsupport/TestEnvironment.h"

namespace {

std::u16string wide(const char* text) { return fromUTF8(text); }

std::u16string widePath(const std::filesystem::path& path) { return fromUTF8(path.string()); }

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Opening the stream truncates an existing file, so a shorter block leaves no tail of the one
    // before it. The temporary stream closes at the end of the statement, so the bytes are written
    // out before the reader opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

TEST(FileVersionInformation, BuiltBinariesCarryTheBuildValues) {
    // On Linux this link leads to the running executable, so the test needs no path to its own
    // binary.
    FileVersionInformation program = getFileVersionInformation(u"/proc/self/exe");
    EXPECT_EQ(program.companyName, wide(QOR_VERSION_COMPANY));
    EXPECT_EQ(program.productName, wide(QOR_VERSION_PRODUCT));
    EXPECT_EQ(program.legalCopyright, wide(QOR_VERSION_COPYRIGHT));
    EXPECT_EQ(program.fileVersion, wide(QOR_VERSION_TEXT));
    EXPECT_EQ(program.productVersion, wide(QOR_VERSION_TEXT));
    EXPECT_EQ(program.fileDescription, u"qor base tests");
    EXPECT_EQ(program.originalFilename, u"base_tests");
    EXPECT_EQ(program.internalName, u"base_tests");
    EXPECT_EQ(program.comments, u"");
    EXPECT_EQ(program.legalTrademarks, u"");

    std::filesystem::path hookFile(QOR_HOOK_FILE);
    FileVersionInformation hook = getFileVersionInformation(widePath(hookFile));
    EXPECT_EQ(hook.companyName, wide(QOR_VERSION_COMPANY));
    EXPECT_EQ(hook.fileVersion, wide(QOR_VERSION_TEXT));
    EXPECT_EQ(hook.fileDescription, u"Lumaro for Mastercam add-in");
    EXPECT_EQ(hook.originalFilename, widePath(hookFile.filename()));
    EXPECT_EQ(hook.internalName, u"qorhook");
}

TEST(FileVersionInformation, FilesWithoutABlockGiveEmptyTexts) {
    qortest::TempFolder folder;
    std::ofstream(folder / "notes.txt") << "plain text\n";
    const FileVersionInformation empty;
    EXPECT_EQ(getFileVersionInformation(widePath(folder / "notes.txt")), empty);
    EXPECT_EQ(getFileVersionInformation(widePath(folder / "missing.so")), empty);
    EXPECT_EQ(getFileVersionInformation(widePath(folder.path())), empty);
    EXPECT_EQ(getFileVersionInformation(u""), empty);
    // A system library of another maker carries no block.
    EXPECT_EQ(getFileVersionInformation(u"/bin/sh"), empty);
}

constexpr platform::VersionString german[] = {
    {u"FileVersion", u"2.0 deutsch"},
    {u"CompanyName", u"Firma"},
};
constexpr platform::VersionString english[] = {
    {u"FileVersion", u"2.0 english"},
    {u"CompanyName", u"Company"},
    {u"Comments", u"only in English"},
};
// A table is keyed by language and code page: 0x0407 is German, 0x0409 is English, and 0x04b0 is
// 1200, the number of UTF-16.
constexpr platform::VersionStringTable bothTables[] = {{0x0407, 0x04b0, german}, {0x0409, 0x04b0, english}};

// Both tables go into the block whatever the translations say, so an empty text means that the
// reader did not select the table holding it.
std::vector<uint8_t> blockWith(std::span<const uint32_t> translations) {
    return platform::writeVersionBlock({{2, 0, 0, 0}, {2, 0, 0, 0}, 2, bothTables, translations});
}

TEST(FileVersionInformation, OnlyTheFirstTranslationIsRead) {
    qortest::TempFolder folder;
    std::filesystem::path file = folder / "block.bin";

    // A translation holds the code page in its upper half and the language in its lower half:
    // 0x04b00407 selects the table {0x0407, 0x04b0}.
    static constexpr uint32_t germanFirst[] = {0x04b00407, 0x04b00409};
    writeFile(file, blockWith(germanFirst));
    FileVersionInformation information = getFileVersionInformation(widePath(file));
    EXPECT_EQ(information.fileVersion, u"2.0 deutsch");
    EXPECT_EQ(information.companyName, u"Firma");
    EXPECT_EQ(information.comments, u"");  // not in the German table

    static constexpr uint32_t englishFirst[] = {0x04b00409, 0x04b00407};
    writeFile(file, blockWith(englishFirst));
    EXPECT_EQ(getFileVersionInformation(widePath(file)).comments, u"only in English");

    // No translation, or one whose table is missing: nothing is read.
    writeFile(file, blockWith({}));
    EXPECT_EQ(getFileVersionInformation(widePath(file)), FileVersionInformation());
    // Language 0x040c has no table here, and the reader must not fall back to the German or
    // English one.
    static constexpr uint32_t french[] = {0x04b0040c};
    writeFile(file, blockWith(french));
    EXPECT_EQ(getFileVersionInformation(widePath(file)), FileVersionInformation());
}

TEST(FileVersionInformation, CutAndGarbledFilesNeverCrash) {
    qortest::TempFolder folder;
    std::filesystem::path file = folder / "block.bin";
    static constexpr uint32_t englishFirst[] = {0x04b00409};
    std::vector<uint8_t> block = blockWith(englishFirst);
    // The fixed seed repeats the same cuts in each run, so a failing round can be reproduced.
    std::mt19937 random(143);
    for (int round = 0; round < 40; ++round) {
        // The added 1 makes both ends possible: an empty file and the complete block.
        std::vector<uint8_t> bytes(block.begin(), block.begin() + long(random() % (block.size() + 1)));
        // Odd rounds also change one byte. An empty file has none to change, and the modulo by its
        // size would divide by zero, so it is checked as a plain cut.
        bool garbled = round % 2 == 1 && !bytes.empty();
        if (garbled) {
            bytes[random() % bytes.size()] = uint8_t(random());
        }
        writeFile(file, bytes);
        FileVersionInformation information = getFileVersionInformation(widePath(file));
        // A changed byte may lie inside a text and alter it, so garbled rounds only require that
        // the call returns.
        if (!garbled) {
            // A cut block gives its strings whole or not at all.
            EXPECT_TRUE(information.fileVersion.empty() || information.fileVersion == u"2.0 english");
            EXPECT_TRUE(information.companyName.empty() || information.companyName == u"Company");
        }
    }
}

}  // namespace
