/*
 * Builds version blocks with writeVersionBlock and reads them back by path with queryVersionValue
 * and versionText. The same block is then damaged, cut short or wrapped in a small ELF file, to
 * see that findVersionBlock and the queries cope with lengths and offsets that lie.
 * readVersionBlock is tried on real files, among them the running test program. The random loops
 * check no values; they only have to get through without a crash or a stray read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/os/VersionBlockWriter.h"
#include "platform/os/VersionResource.h"
#include "testsupport/TestEnvironment.h"

using platform::queryVersionValue;
using platform::versionText;

namespace {

constexpr platform::VersionString englishStrings[] = {
    {u"FileVersion", u"1.2.3.4"},
    {u"CompanyName", u"Example Company"},
};
constexpr platform::VersionString germanStrings[] = {
    {u"FileVersion", u"1.2.3.4 (de)"},
};
// The two tables differ in content on purpose: CompanyName exists in English alone, which lets a
// test see that a lookup does not fall back to another language.
constexpr platform::VersionStringTable twoTables[] = {
    {0x0407, 0x04b0, germanStrings},
    {0x0409, 0x04b0, englishStrings},
};
// Each entry holds the code page in the high half and the language in the low half. The path keys
// put them the other way round: 0x04b00409 belongs to "040904b0".
constexpr uint32_t twoTranslations[] = {0x04b00407, 0x04b00409};
constexpr platform::VersionBlockContent twoLanguages{
    {1, 2, 3, 4}, {5, 6, 7, 8}, platform::kFileTypeLibrary, twoTables, twoTranslations};

// Every path a reader asks for, for the damaged-block loops.
const std::u16string paths[] = {
    u"\\",
    u"\\VarFileInfo\\Translation",
    u"\\StringFileInfo\\040704b0\\FileVersion",
    u"\\StringFileInfo\\040904b0\\FileVersion",
    u"\\StringFileInfo\\040904b0\\CompanyName",
    u"\\StringFileInfo\\040904b0\\Comments",
};

// The marker keeps a missing value apart from an empty text in the comparisons.
std::u16string text(const std::vector<uint8_t>& block, std::u16string_view path) {
    auto value = queryVersionValue(block, path);
    return value ? versionText(*value) : u"<none>";
}

// Results are thrown away, since with damaged input no particular answer is expected. Turning each
// value into text makes sure its bytes are read too.
void queryEverything(std::span<const uint8_t> block) {
    for (const std::u16string& path : paths) {
        if (auto value = queryVersionValue(block, path)) {
            versionText(*value);
        }
    }
}

// Copies the bytes because a value inside a block need not be aligned for a direct 32-bit read.
// The caller must make sure that four bytes exist at the offset.
uint32_t dword(std::span<const uint8_t> bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A small 64-bit ELF file with the sections: none, names, ".text" and the block.
std::vector<uint8_t> elfWithBlock(const std::vector<uint8_t>& block) {
    // The comment's offsets are where each name starts after its zero: ".shstrtab" fills 1 to 9,
    // so ".text" starts at 11 and ".qor_version" at 17. The section headers below refer to names
    // by these numbers.
    const char names[] = "\0.shstrtab\0.text\0.qor_version";  // offsets 1, 11, 17
    const size_t namesAt = 64;
    const size_t textAt = namesAt + sizeof names;
    const size_t blockAt = textAt + 16;
    // The section table starts at the next multiple of 8 after the block. A block ending at offset
    // 301 gives (301 + 7) / 8 * 8 = 304.
    const size_t table = (blockAt + block.size() + 7) / 8 * 8;
    // Room for four section headers of 64 bytes. The zero fill also serves as section 0, which ELF
    // reserves as the empty entry.
    std::vector<uint8_t> file(table + 4 * 64, 0);
    // Writes the lowest byte first, whatever the host does, to match the little-endian mark in the
    // ELF identification bytes.
    auto put = [&file](size_t at, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            file[at + size_t(i)] = uint8_t(value >> (8 * i));
        }
    };
    std::memcpy(file.data(),
                "\x7F"
                "ELF\x02\x01\x01",
                7);
    std::memcpy(file.data() + namesAt, names, sizeof names);
    std::memset(file.data() + textAt, 0x90, 16);
    std::copy(block.begin(), block.end(), file.begin() + long(blockAt));
    // Fills in just the fields this file needs: name, type, file offset and size. The rest of the
    // header stays zero.
    auto section = [&](int index, uint32_t name, uint32_t type, size_t offset, size_t size) {
        size_t at = table + size_t(index) * 64;
        put(at, name, 4);
        put(at + 4, type, 4);
        put(at + 0x18, offset, 8);
        put(at + 0x20, size, 8);
    };
    // Type 3 is a string table, and type 1 is a section with plain program-defined contents.
    section(1, 1, 3, namesAt, sizeof names);
    section(2, 11, 1, textAt, 16);
    section(3, 17, 1, blockAt, block.size());
    // These four header fields lead a reader to the sections: the table's offset, the size of an
    // entry, the number of entries and the index of the section holding the names.
    put(0x28, table, 8);
    put(0x3A, 64, 2);
    put(0x3C, 4, 2);
    put(0x3E, 1, 2);
    return file;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(VersionBlock, WrittenBlockReadsBack) {
    std::vector<uint8_t> block = platform::writeVersionBlock(twoLanguages);
    ASSERT_EQ(block.size() % 4, 0u);

    auto fixed = queryVersionValue(block, u"\\");
    ASSERT_TRUE(fixed);
    ASSERT_EQ(fixed->size(), 52u);
    EXPECT_EQ(dword(*fixed, 0), platform::kFixedFileInfoSignature);
    // Each pair of version parts shares one 32-bit word, the earlier part in the high half: 1 and
    // 2 give 0x00010002.
    EXPECT_EQ(dword(*fixed, 8), 0x00010002u);   // file version 1.2
    EXPECT_EQ(dword(*fixed, 12), 0x00030004u);  // .3.4
    EXPECT_EQ(dword(*fixed, 16), 0x00050006u);  // product version 5.6
    EXPECT_EQ(dword(*fixed, 36), platform::kFileTypeLibrary);

    auto translation = queryVersionValue(block, u"\\VarFileInfo\\Translation");
    ASSERT_TRUE(translation);
    // Two translations of four bytes each, in the order they were given to the writer.
    ASSERT_EQ(translation->size(), 8u);
    EXPECT_EQ(dword(*translation, 0), 0x04b00407u);
    EXPECT_EQ(dword(*translation, 4), 0x04b00409u);

    EXPECT_EQ(text(block, u"\\StringFileInfo\\040904b0\\FileVersion"), u"1.2.3.4");
    EXPECT_EQ(text(block, u"\\StringFileInfo\\040704b0\\FileVersion"), u"1.2.3.4 (de)");
    // Keys compare without regard to case; empty path pieces are skipped.
    EXPECT_EQ(text(block, u"\\stringfileinfo\\040904B0\\companyname"), u"Example Company");
    EXPECT_EQ(text(block, u"StringFileInfo\\\\040904b0\\CompanyName"), u"Example Company");
    // Absent keys, and a key that is only the prefix of one.
    EXPECT_EQ(text(block, u"\\StringFileInfo\\040904b0\\Comments"), u"<none>");
    EXPECT_EQ(text(block, u"\\StringFileInfo\\040704b0\\CompanyName"), u"<none>");
    EXPECT_EQ(text(block, u"\\StringFileInfo\\040904b0\\File"), u"<none>");
    // Translation is a leaf, so a path that goes on below it finds nothing instead of answering
    // with the leaf's value.
    EXPECT_EQ(text(block, u"\\VarFileInfo\\Translation\\More"), u"<none>");
}

TEST(VersionBlock, DamagedNodesAnswerNothing) {
    std::vector<uint8_t> block = platform::writeVersionBlock(twoLanguages);
    EXPECT_FALSE(queryVersionValue({}, u"\\"));

    std::vector<uint8_t> wrongRoot = block;
    // A node starts with three 16-bit words, its length, its value length and its type, so the key
    // begins at byte 6.
    wrongRoot[6] = 'X';  // the root key must be "VS_VERSION_INFO"
    EXPECT_FALSE(queryVersionValue(wrongRoot, u"\\"));

    std::vector<uint8_t> longRoot = block;
    // One byte more than the block has is enough to make the root invalid.
    uint16_t length = uint16_t(block.size() + 1);
    std::memcpy(longRoot.data(), &length, 2);  // longer than the block
    EXPECT_FALSE(queryVersionValue(longRoot, u"\\"));

    // A text whose character count runs past its node ends with the node.
    static constexpr platform::VersionString one[] = {{u"Comments", u"abc"}};
    static constexpr platform::VersionStringTable table[] = {{0x0409, 0x04b0, one}};
    static constexpr uint32_t translation[] = {0x04b00409};
    std::vector<uint8_t> small =
        platform::writeVersionBlock({{1, 0, 0, 0}, {1, 0, 0, 0}, 1, table, translation});
    std::u16string_view key = u"Comments";
    // Searches for the key's raw UTF-16 bytes to find the node, without relying on how the writer
    // lays out the nodes before it.
    auto at = std::search(small.begin(), small.end(), reinterpret_cast<const uint8_t*>(key.data()),
                          reinterpret_cast<const uint8_t*>(key.data() + key.size()));
    ASSERT_NE(at, small.end());
    // Steps back over the 6 header bytes in front of the key to the start of the node.
    size_t node = size_t(at - small.begin()) - 6;
    small[node + 2] = 0xFF;  // value length 0xFFFF characters
    small[node + 3] = 0xFF;
    EXPECT_EQ(text(small, u"\\StringFileInfo\\040904b0\\Comments"), u"abc");
    // Header 6 bytes, key 18, then "abc" and its zero at node + 30.
    small[node + 30] = 'x';  // a value without its terminating zero
    small[node + 31] = 0;
    // Neither the count nor a zero ends this text now, so it must stop at the node's end, after
    // the fourth character.
    EXPECT_EQ(text(small, u"\\StringFileInfo\\040904b0\\Comments"), u"abcx");
}

TEST(VersionBlock, CutAndGarbledBlocksNeverReadOutside) {
    std::vector<uint8_t> block = platform::writeVersionBlock(twoLanguages);
    // Every cut, each in a buffer of exactly its size so that a stray read is caught.
    for (size_t cut = 0; cut <= block.size(); ++cut) {
        std::vector<uint8_t> part(block.begin(), block.begin() + long(cut));
        queryEverything(part);
    }
    // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 random(8);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> garbled = block;
        int changes = 1 + int(random() % 8);
        for (int i = 0; i < changes; ++i) {
            garbled[random() % garbled.size()] = uint8_t(random());
        }
        // The new length runs from 0 to the full size; the + 1 is what lets a block stay uncut.
        garbled.resize(random() % (garbled.size() + 1));
        queryEverything(garbled);
    }
}

TEST(VersionBlock, FoundInElfSectionAndBareFile) {
    std::vector<uint8_t> block = platform::writeVersionBlock(twoLanguages);
    EXPECT_EQ(platform::findVersionBlock(elfWithBlock(block)), block);
    EXPECT_EQ(platform::findVersionBlock(block), block);
    std::vector<uint8_t> empty = block;  // a root that says it is 0 bytes long
    // Clears both bytes of the root's 16-bit length.
    empty[0] = empty[1] = 0;
    EXPECT_TRUE(platform::findVersionBlock(empty).empty());

    qortest::TempFolder folder;
    std::string bare = folder / "bare.bin";
    // The stream is a temporary, so it is closed at the end of the statement and the data is in
    // the file before it is read back.
    std::ofstream(bare, std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()), long(block.size()));
    EXPECT_EQ(platform::readVersionBlock(bare), block);

    std::string plain = folder / "plain.txt";
    std::ofstream(plain) << "no version block here\n";
    EXPECT_TRUE(platform::readVersionBlock(plain).empty());
    EXPECT_TRUE(platform::readVersionBlock(folder / "missing.so").empty());
    EXPECT_TRUE(platform::readVersionBlock(folder.path().string()).empty());
    // A FIFO is not a file; reading it must not wait for a writer.
    std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(platform::readVersionBlock(fifo).empty());
}

TEST(VersionBlock, ThisProgramCarriesItsBlock) {
    std::vector<uint8_t> block = platform::readVersionBlock("/proc/self/exe");
    ASSERT_FALSE(block.empty());
    // The empty u"" in front joins with the narrow literal of the macro and makes the whole a
    // UTF-16 literal.
    EXPECT_EQ(text(block, u"\\StringFileInfo\\040904b0\\CompanyName"), u"" QOR_VERSION_COMPANY);
    EXPECT_EQ(text(block, u"\\StringFileInfo\\040904b0\\FileVersion"), u"" QOR_VERSION_TEXT);
    EXPECT_EQ(text(block, u"\\StringFileInfo\\040904b0\\OriginalFilename"), u"platform_os_tests");
    auto fixed = queryVersionValue(block, u"\\");
    // The size is asserted first because dword reads bytes 36 to 39 without a check of its own.
    ASSERT_TRUE(fixed && fixed->size() == 52);
    EXPECT_EQ(dword(*fixed, 36), platform::kFileTypeProgram);
}

TEST(VersionBlock, CutAndGarbledFilesNeverReadOutside) {
    std::vector<uint8_t> block = platform::writeVersionBlock(twoLanguages);
    std::vector<uint8_t> elf = elfWithBlock(block);
    for (size_t cut = 0; cut <= elf.size(); ++cut) {
        std::vector<uint8_t> part(elf.begin(), elf.begin() + long(cut));
        queryEverything(platform::findVersionBlock(part));
    }
    std::mt19937 random(80);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> garbled = elf;
        int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Mostly the headers, where offsets and counts live.
            size_t at = random() % 2 == 0 ? random() % 64 : random() % garbled.size();
            garbled[at] = uint8_t(random());
        }
        queryEverything(platform::findVersionBlock(garbled));
    }
    // Random cuts of a real binary, which keeps its section table at the end.
    std::vector<uint8_t> program = readFile("/proc/self/exe");
    // If the whole program had no block to find, the cuts below would prove little.
    ASSERT_FALSE(platform::findVersionBlock(program).empty());
    for (int round = 0; round < 300; ++round) {
        // Takes off at most an eighth of the file, so that the cuts fall near its end. A size of
        // 8000 gives cuts from 7000 to 8000.
        size_t cut = program.size() - random() % (program.size() / 8 + 1);
        platform::findVersionBlock(std::span<const uint8_t>(program.data(), cut));
    }
}

}  // namespace
