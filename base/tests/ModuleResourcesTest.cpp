/*
 * Runs resource lookup and updating against real folder trees, where a resource is a file at
 * type/name/language under "resources/<binary file name>" beside the binary and a number n is
 * spelled "#n". The fixture builds such a tree in a temporary folder for its tests, while the
 * module test installs one beside the running program and removes it afterwards. String resources
 * travel in blocks of sixteen, so string tests write a block file, then read single strings back
 * by number. The last test feeds the block parser shortened data directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/CodePage.h"
#include "base/Module.h"
#include "base/system/ModuleResources.h"
#include "base/system/Path.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Creates the folders above the file first, so a test can name a resource several levels deep in
// one call.
void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class ModuleResourcesTest : public ::testing::Test {
protected:
    // Must stay the first member: the paths below are built from it, and members are initialised
    // in declaration order.
    qortest::TempFolder temp;
    fs::path binary = temp / "lib" / "libqorhook.so";
    fs::path resources = temp / "lib" / "resources" / "libqorhook.so";
    // Made before SetUp has written a file, so the lookups have to see files that appear after the
    // object was built.
    ResourceFolder folder = ResourceFolder::ofBinary(fromUTF8(binary.native()));

    // Resource 7 gets its higher language first, so creation order cannot pass for the lowest
    // number. Resource 8 has 1031 below English 1033, which shows that English wins over the
    // lowest. Resource 2 is an empty file and must still count as present.
    void SetUp() override {
        writeFile(binary, "ELF");
        writeFile(resources / "#10" / "#1" / "0", "rcdata one");
        writeFile(resources / "#10" / "#2" / "0", "");
        writeFile(resources / "#10" / "#7" / "1036", "french");
        writeFile(resources / "#10" / "#7" / "1031", "german");
        writeFile(resources / "#10" / "#8" / "1031", "german");
        writeFile(resources / "#10" / "#8" / "1033", "english");
        writeFile(resources / "#5" / "#100" / "1033", "dialog");
        writeFile(resources / "BINARY" / "TOOLBAR" / "0", "picture");
    }
};

TEST_F(ModuleResourcesTest, LookupByNumberNameTypeAndLanguage) {
    EXPECT_EQ(folder.getPath(), fromUTF8(resources.native()));
    struct Case {
        ResourceName name, type;
        std::string content;  // "-" for a missing resource
    };
    // 65537 is 0x10001, whose low 16 bits are 1, and the text "#1" means the same number. Text
    // names and types match in either letter case. The last three names are empty, "..", or hold a
    // slash, so none is a plain folder name, and they must be reported as missing.
    const Case cases[] = {
        {1, kResourceTypeRCData, "rcdata one"},
        {65537, kResourceTypeRCData, "rcdata one"},  // only the low 16 bits count
        {u"#1", kResourceTypeRCData, "rcdata one"},
        {2, kResourceTypeRCData, ""},
        {3, kResourceTypeRCData, "-"},
        {1, kResourceTypeDialog, "-"},
        {100, kResourceTypeDialog, "dialog"},
        {7, kResourceTypeRCData, "german"},  // the lowest language when neither neutral nor English exists
        {8, kResourceTypeRCData, "english"},
        {u"toolbar", u"Binary", "picture"},
        {u"TOOLBAR", u"BINARY", "picture"},
        {u"toolbar", kResourceTypeRCData, "-"},
        {u"..", u"BINARY", "-"},
        {u"a/b", u"BINARY", "-"},
        {u"", u"BINARY", "-"},
    };
    for (const auto& c : cases) {
        // Resources 2 and 3 both load as no bytes with size 0; only has() tells the empty one from
        // the missing one.
        bool present = c.content != "-";
        std::string label =
            c.name.isNumeric() ? std::to_string(c.name.getNumber()) : toUTF8(c.name.getText());
        EXPECT_EQ(folder.has(c.name, c.type), present) << label;
        EXPECT_EQ(folder.load(c.name, c.type), bytes(present ? c.content : "")) << label;
        EXPECT_EQ(folder.getSize(c.name, c.type), present ? c.content.size() : 0u) << label;
    }
    // Without a type argument the lookup uses RCDATA, as the loaded content shows.
    EXPECT_TRUE(folder.has(1));
    EXPECT_EQ(folder.load(1), bytes("rcdata one"));
    EXPECT_FALSE(ResourceFolder(u"").has(1));
    EXPECT_FALSE(ResourceFolder::ofBinary(u"/no/such/binary").has(1));
}

TEST_F(ModuleResourcesTest, StringTables) {
    // Block 3 holds strings 32 to 47.
    std::vector<std::u16string> block(16);
    // String n lies in block n / 16 + 1 at slot n % 16: 32 gives block 3, slot 0, and 47 gives
    // block 3, slot 15.
    block[0] = u"thirty-two";
    block[15] = u"forty-seven";
    // The vector behind data() is a temporary that lives to the end of the full expression, long
    // enough for std::string to copy it.
    writeFile(resources / "#6" / "#3" / "0",
              std::string(reinterpret_cast<const char*>(writeStringBlock(block).data()),
                          writeStringBlock(block).size()));
    EXPECT_EQ(folder.loadString(32), u"thirty-two");
    // 33 is a zero-length slot in a block that exists, while 48 belongs to block 4, which has no
    // file; both read as empty text.
    EXPECT_EQ(folder.loadString(33), u"");
    EXPECT_EQ(folder.loadString(48), u"");

    // Updates by binary path, then reads through the folder object made earlier, so that object
    // may not answer from an old copy of the block.
    ASSERT_TRUE(updateStringResource(fromUTF8(binary.native()), 33, u"thirty-three \u00e9"));
    EXPECT_EQ(folder.loadString(33), u"thirty-three \u00e9");
    // The other strings of the block stay.
    EXPECT_EQ(folder.loadString(32), u"thirty-two");
    EXPECT_EQ(folder.loadString(47), u"forty-seven");
    EXPECT_EQ(folder.loadString(34), u"");

    // Storing an empty string still creates its block: 5000 / 16 + 1 is 313, and sixteen zero
    // lengths of 2 bytes each make 32 bytes.
    ASSERT_TRUE(folder.updateString(5000, u""));
    EXPECT_EQ(folder.getSize(5000 / 16 + 1, kResourceTypeString), 32u);

    // A text of 5000 characters is accepted but comes back cut to 4095.
    std::u16string longText(5000, u'x');
    ASSERT_TRUE(folder.updateString(1, longText));
    EXPECT_EQ(folder.loadString(1), std::u16string(4095, u'x'));

    EXPECT_FALSE(updateStringResource(fromUTF8((temp / "missing.so").native()), 1, u"x"));
    // 70000 characters do not fit the 16-bit length in front of each string, whose limit is 65535,
    // so the update is refused.
    EXPECT_FALSE(folder.updateString(2, std::u16string(70000, u'x')));
}

TEST(ModuleResourceLookupTest, FindsTheResourcesBesideTheModule) {
    ModuleHandle module = getThisModule();
    std::u16string binary = getModulePath(module);
    ASSERT_FALSE(binary.empty());
    ResourceFolder folder = getResourceFolder(module);
    EXPECT_EQ(folder.getPath(),
              combinePath(combinePath(getFolder(binary), u"resources"), getFilename(binary)));
    EXPECT_EQ(getResourceFolder(nullptr).getPath(), folder.getPath());  // the test program is the host

    // Resources installed beside the test program for the length of the test.
    fs::path resources = fs::path(toUTF8(folder.getPath()));
    // Removes the tree even when the test leaves early. The error_code overloads report failure
    // without throwing, which matters inside a destructor.
    struct Cleanup {
        fs::path path;
        ~Cleanup() {
            std::error_code error;
            fs::remove_all(path, error);
            fs::remove(path.parent_path(), error);  // only when empty
        }
    } cleanup{resources};
    std::vector<std::u16string> strings(16);
    // String 3 belongs to block 3 / 16 + 1 = 1, hence the "#1" folder under type "#6" below.
    strings[3] = u"three";
    std::vector<uint8_t> block = writeStringBlock(strings);
    writeFile(resources / "#6" / "#1" / "0", std::string(block.begin(), block.end()));
    writeFile(resources / "#10" / "#1" / "0", "abc");
    writeFile(resources / "#5" / "#100" / "0", "dialog");

    EXPECT_TRUE(hasResource(module, 1));
    EXPECT_TRUE(hasResource(module, 65537));
    EXPECT_FALSE(hasResource(module, 2));
    EXPECT_TRUE(hasResource(module, 100, kResourceTypeDialog));
    EXPECT_TRUE(hasResource(nullptr, u"#100", kResourceTypeDialog));
    EXPECT_EQ(getResourceSize(module, 1), 3u);
    EXPECT_EQ(getResourceSize(module, 2), 0u);
    EXPECT_EQ(loadResource(module, 1), bytes("abc"));
    EXPECT_EQ(loadResource(module, 100, kResourceTypeDialog), bytes("dialog"));
    EXPECT_EQ(loadString(module, 3), u"three");
    EXPECT_EQ(loadString(module, 4), u"");

    // A valid address that is no loaded module; the query has to answer false instead of treating
    // the memory as an image.
    auto* notAModule = static_cast<ModuleHandle>(new int(0));
    EXPECT_FALSE(hasResource(notAModule, 1));
    delete static_cast<int*>(notAModule);
}

TEST(StringBlockTest, DamagedBlocksReadWhatIsWhole) {
    std::vector<std::u16string> strings(16);
    // String i has i characters of its own letter, so the lengths add up to 0 + 1 + ... + 15 =
    // 120. With sixteen length fields, at 2 bytes per unit, the block takes 272 bytes.
    for (size_t i = 0; i < 16; ++i) {
        strings[i] = std::u16string(i, static_cast<char16_t>(u'a' + i));
    }
    std::vector<uint8_t> data = writeStringBlock(strings);
    EXPECT_EQ(data.size(), 2 * (16 + 120));
    EXPECT_EQ(parseStringBlock(data), strings);
    // Tries each shorter prefix, including odd cuts that split a character. The result keeps
    // sixteen entries, and a string that is not whole becomes empty, not partial.
    for (size_t cut = 0; cut < data.size(); ++cut) {
        std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<ptrdiff_t>(cut));
        std::vector<std::u16string> read = parseStringBlock(part);
        ASSERT_EQ(read.size(), 16u);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_TRUE(read[i].empty() || read[i] == strings[i]) << cut << " " << i;
        }
    }
    // Claims a length of 0xFFFF but holds one character, so nothing may be read past the end and
    // the string is dropped.
    std::vector<uint8_t> hostile = {0xff, 0xff, 'a', 0};
    EXPECT_EQ(parseStringBlock(hostile), std::vector<std::u16string>(16));
}

}  // namespace
