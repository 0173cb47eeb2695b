/*
 * Checks a tool library through its whole life: built in memory, turned into an XML document,
 * saved, loaded back and sorted by column. The file tests write small XML texts into a temporary
 * folder and pass the path to load, which either replaces the library's content, returns false or
 * throws. For the last two outcomes a prefilled library is compared with its starting state
 * afterwards. The sorting tests need no files; they build tools with a number, diameter and unit
 * and read the resulting order back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/xml/DOM.h"
#include "base/xml/XMLException.h"
#include "qor/tests/ToolXmlTestSupport.h"
#include "qor/tools/ToolLibrary.h"
#include "testsupport/TestEnvironment.h"

namespace {

using tooltest::parsedTree;
using tooltest::wide;

// Has to equal the namespace load expects on the root, as a root in another one is refused.
const std::string kLibraryNamespace = "http://www.varno.example/xml/2004/cnc/tool-library";

class ToolLibraryTest : public ::testing::Test {
protected:
    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // load opens the path. Writing the same name again replaces the file, which lets loops reuse
    // one name.
    std::u16string write(const std::string& name, const std::string& text) {
        const std::filesystem::path file = folder / name;
        std::ofstream(file) << text;
        return file.u16string();
    }
    // The version is the whole attribute text, not just its value, so a caller can pass an empty
    // string to leave the attribute out.
    static std::string library(const std::string& content, const std::string& version = "version='1.0'") {
        return "<tool-library xmlns='" + kLibraryNamespace + "' " + version + ">" + content +
               "</tool-library>";
    }
    // A library holding something, to see that a failed load leaves it so.
    static ToolLibrary filled() {
        ToolLibrary tools;
        tools.path = u"old.tl.xml";
        tools.metaText = u"old meta";
        tools.tools.resize(2);
        tools.tools[1].number = 8;
        return tools;
    }
    // The size is asserted before the second tool is read. A failed assert leaves this helper but
    // not the calling test.
    static void expectUnchanged(const ToolLibrary& tools, const std::string& label) {
        EXPECT_EQ(u"old.tl.xml", tools.path) << label;
        EXPECT_EQ(u"old meta", tools.metaText) << label;
        ASSERT_EQ(2u, tools.tools.size()) << label;
        EXPECT_EQ(8u, tools.tools[1].number) << label;
    }

    qortest::TempFolder folder;
};

TEST_F(ToolLibraryTest, SaveThenLoadKeepsOrderAndTools) {
    ToolLibrary tools;
    // Deliberately unsorted: after loading, the middle tool must still be 2, where sorting by
    // number would put 5.
    for (uint32_t number : {5u, 2u, 9u}) {
        ToolSpecification tool;
        tool.number = number;
        tool.diameter = number * 1.5;
        // Builds a single digit character, so this works for numbers 0 to 9.
        tool.description = u"tool " + std::u16string(1, static_cast<char16_t>(u'0' + number));
        tool.holderSections = {{number * 1.0, 40}};
        tools.tools.push_back(tool);
    }
    const DOM::Node document = tools.createDocument();
    const std::u16string xml = DOM::getXML(document);
    EXPECT_NE(std::u16string::npos, xml.find(u"href='tool-library.xsl'"));
    const std::u16string path = (folder / "mill.tl.xml").u16string();
    ASSERT_TRUE(DOM::saveDocument(document, path));

    ToolLibrary read;
    read.metaText = u"replaced";
    ASSERT_TRUE(read.load(path));
    EXPECT_EQ(path, read.path);
    EXPECT_EQ(u"", read.metaText) << "a document without meta empties the text";
    ASSERT_EQ(3u, read.tools.size());
    EXPECT_EQ(2u, read.tools[1].number) << "load does not sort";
    // Comparing the whole text also covers the diameters, descriptions and holder sections, which
    // are not checked one by one.
    EXPECT_EQ(toUTF8(xml), toUTF8(DOM::getXML(read.createDocument())));

    // A failed save leaves the old file whole.
    std::filesystem::create_directory(folder / "sub");
    // A directory stands at the target path, so the save cannot put a file there and must report
    // false.
    EXPECT_FALSE(DOM::saveDocument(ToolLibrary().createDocument(), (folder / "sub").u16string()));
    ASSERT_TRUE(read.load(path));
    EXPECT_EQ(3u, read.tools.size());
}

// A kind without a word (a custom profile) is written as its code, kind 0 as
// "unspecified" still; saved, read and saved again, the library is the same file.
TEST_F(ToolLibraryTest, AKindWithoutAWordComesBackFromTheFile) {
    const std::vector<int32_t> kinds = {TOOL_DRILL, TOOL_CUSTOM_PROFILE, TOOL_BALL_END_MILL,
                                        TOOL_UNSPECIFIED};
    ToolLibrary tools;
    for (int32_t kind : kinds) {
        ToolSpecification tool;
        tool.type = kind;
        tool.number = static_cast<uint32_t>(kind) + 1;
        tools.tools.push_back(tool);
    }
    // Reads in binary so the two saves are compared byte for byte. EXPECT is used because ASSERT
    // cannot return from a lambda that yields a value.
    const auto saved = [this](const ToolLibrary& library, const char* name) {
        const std::filesystem::path file = folder / name;
        EXPECT_TRUE(DOM::saveDocument(library.createDocument(), file.u16string()));
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = saved(tools, "first.tl.xml");
    EXPECT_NE(std::string::npos, first.find("type=\"33\"")) << first;
    EXPECT_NE(std::string::npos, first.find("type=\"unspecified\"")) << first;

    ToolLibrary read;
    ASSERT_TRUE(read.load((folder / "first.tl.xml").u16string()));
    std::vector<int32_t> readKinds;
    for (const ToolSpecification& tool : read.tools) {
        readKinds.push_back(tool.type);
    }
    EXPECT_EQ(kinds, readKinds);
    EXPECT_EQ(first, saved(read, "second.tl.xml"));
}

TEST_F(ToolLibraryTest, EmptyLibraryAndMeta) {
    const std::u16string empty = DOM::getXML(ToolLibrary().createDocument());
    EXPECT_EQ(toUTF8(parsedTree(wide(library("")))), toUTF8(parsedTree(empty)));

    ToolLibrary tools;
    const std::string content =
        "<meta>lost <x:b xmlns:x='urn:other'>kept</x:b> too</meta>"
        "<unknown><tool type='drill' unit='inches'/></unknown>"
        "<x:tool xmlns:x='urn:other' type='drill' unit='inches'/>"
        "<tool type='drill' unit='inches'><nc number='3'/></tool>"
        "<tool type='reamer' unit='millimeters'><nc number='3'/></tool>";
    ASSERT_TRUE(tools.load(write("meta.tl.xml", library(content))));
    // Text before the child element is dropped; the child's "kept" and the " too" after it are
    // joined.
    EXPECT_EQ(u"kept too", tools.metaText);
    ASSERT_EQ(2u, tools.tools.size()) << "unknown and foreign elements are skipped with their content";
    EXPECT_EQ(1, tools.tools[0].type);
    EXPECT_EQ(17, tools.tools[1].type);
    EXPECT_EQ(std::u16string::npos, DOM::getXML(tools.createDocument()).find(u"meta"))
        << "meta is never written";
}

TEST_F(ToolLibraryTest, VersionMustBeExactlyOneDotZero) {
    // The version is compared as text, so "1.00" fails although it is numerically equal. The last
    // case has no version attribute.
    for (const char* version : {"version='1.1'", "version='1.00'", "version=''", ""}) {
        ToolLibrary tools = filled();
        EXPECT_FALSE(tools.load(write("v.tl.xml", library("<tool type='drill' unit='inches'/>", version))))
            << version;
        expectUnchanged(tools, version);
    }
}

// Unlike a wrong version, which returns false, these inputs throw. Either way the library must
// keep its old content, even when the fault lies inside a tool that is already being read.
TEST_F(ToolLibraryTest, RefusalsThrow) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"tool-table root", "<tool-table xmlns='" + kLibraryNamespace + "' version='1.0'/>"},
        {"root in another namespace", "<tool-library xmlns='urn:other' version='1.0'/>"},
        {"unknown type", library("<tool type='ball end mill' unit='inches'/>")},
        {"bad motion", library("<tool type='drill' unit='inches'><motion cutting-feedrate='1'/></tool>")},
        {"malformed", library("<tool>")},
    };
    for (const Case& c : cases) {
        ToolLibrary tools = filled();
        EXPECT_THROW(tools.load(write("bad.tl.xml", c.text)), DOM::SAXParseException) << c.name;
        expectUnchanged(tools, c.name);
    }
    ToolLibrary tools = filled();
    EXPECT_THROW(tools.load((folder / "missing.tl.xml").u16string()), DOM::SAXParseException);
    expectUnchanged(tools, "missing file");

    // An external entity is never read.
    const std::u16string secret = write("secret.txt", "secret");
    // The load succeeds despite the entity reference; the file's text just must not turn up in the
    // meta text.
    EXPECT_TRUE(tools.load(write("entity.tl.xml", "<!DOCTYPE x [<!ENTITY e SYSTEM '" +
                                                      qortest::fileURL(toUTF8(secret)) + "'>]>" +
                                                      library("<meta>&e;</meta>"))));
    EXPECT_EQ(std::u16string::npos, tools.metaText.find(u"secret"));
}

// Sorts the caller's library in place, so later index-based edits in a test apply to the new
// order.
std::vector<uint32_t> sortedNumbers(ToolLibrary& tools, int32_t column) {
    tools.sort(column);
    std::vector<uint32_t> numbers;
    for (const ToolSpecification& tool : tools.tools) {
        numbers.push_back(tool.number);
    }
    return numbers;
}

// Unit 1 is millimetres and 0 is inches; sorting compares lengths across both.
ToolSpecification tool(uint32_t number, double diameter, int32_t unit = 1) {
    ToolSpecification made;
    made.number = number;
    made.diameter = diameter;
    made.unit = unit;
    return made;
}

TEST(ToolLibrarySortTest, Columns) {
    ToolLibrary tools;
    // 4000000000 does not fit a signed 32-bit integer; read as one it would be negative and sort
    // first.
    tools.tools = {tool(4000000000u, 25), tool(1, 1, 0), tool(7, 3)};
    EXPECT_EQ((std::vector<uint32_t>{1, 7, 4000000000u}), sortedNumbers(tools, 0)) << "unsigned numbers";
    EXPECT_EQ((std::vector<uint32_t>{7, 4000000000u, 1}), sortedNumbers(tools, 2)) << "25 mm before 1 in";

    // Indexes follow the diameter sort above: tool 7 gets type 20, tool 4000000000 type 1 and tool
    // 1 type 5.
    tools.tools[0].type = 20;
    tools.tools[1].type = 1;
    tools.tools[2].type = 5;
    EXPECT_EQ((std::vector<uint32_t>{4000000000u, 1, 7}), sortedNumbers(tools, 1));

    tools.tools = {tool(1, 0), tool(2, 0), tool(3, 0), tool(4, 0)};
    tools.tools[0].description = u"abc";
    tools.tools[1].description = u"Zed";
    tools.tools[2].description = u"";
    tools.tools[3].description = u"ab";
    // Plain character order: the empty text first, then "Zed" because capitals precede small
    // letters, then "ab" before its extension "abc".
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 4, 1}), sortedNumbers(tools, 5));
    tools.tools = {tool(1, 0, 0), tool(2, 0), tool(3, 0), tool(4, 0)};
    // In inches: 0.05 * 25.4 = 1.27 mm.
    tools.tools[0].cornerRadius = 0.05;
    tools.tools[1].cornerRadius = 1.3;
    tools.tools[2].cornerRadius = 1;
    tools.tools[3].cornerRadius = 2;
    EXPECT_EQ((std::vector<uint32_t>{3, 1, 2, 4}), sortedNumbers(tools, 3)) << "1.27 mm between 1 and 1.3";

    ToolLibrary none;
    none.sort(2);
    EXPECT_TRUE(none.tools.empty());
}

TEST(ToolLibrarySortTest, DefaultOrder) {
    // None of these values names a column, so each falls back to the default order: number,
    // diameter in millimetres, corner radius, then taper angle.
    for (int32_t column : {8, 100, -1}) {
        ToolLibrary tools;
        tools.tools = {tool(2, 1), tool(1, 10), tool(1, 0.5, 0), tool(1, 10), tool(1, 12.7)};
        tools.tools[1].cornerRadius = 2;
        tools.tools[3].taperAngle = 5;
        tools.tools[3].cornerRadius = 2;
        // Half of 25.4 is exact in floating point, so this tool truly ties with the half-inch one
        // and its angle of -1 puts it ahead of 0.
        tools.tools[4].taperAngle = -1;
        tools.sort(column);
        ASSERT_EQ(5u, tools.tools.size());
        EXPECT_EQ(10, tools.tools[0].diameter) << column;
        EXPECT_EQ(0, tools.tools[0].taperAngle) << "equal diameter and radius: the taper angle decides";
        EXPECT_EQ(5, tools.tools[1].taperAngle);
        EXPECT_EQ(12.7, tools.tools[2].diameter) << "12.7 mm before half an inch (12.7 mm) and on the taper";
        EXPECT_EQ(0, tools.tools[3].unit);
        EXPECT_EQ(2u, tools.tools[4].number);
    }
}

TEST(ToolLibrarySortTest, NotANumberSortsLast) {
    const auto isNaN = [](const ToolSpecification& t) { return std::isnan(t.diameter); };
    ToolLibrary tools;
    for (uint32_t i = 0; i < 200; ++i) {
        // Comparisons with NaN are false, which would break the strict ordering std::sort requires
        // unless NaN is ranked explicitly. The other diameters run from 0 to 100 with repeats.
        tools.tools.push_back(tool(i % 3, i % 7 == 0 ? std::nan("") : static_cast<double>((i * 37) % 101)));
    }
    tools.sort(2);
    const auto firstNaN = std::find_if(tools.tools.begin(), tools.tools.end(), isNaN);
    // The multiples of seven from 0 to 196 number 29, so no tool with a NaN diameter was lost.
    EXPECT_EQ(29, std::count_if(firstNaN, tools.tools.end(), isNaN));
    EXPECT_TRUE(std::is_sorted(tools.tools.begin(), firstNaN,
                               [](const auto& a, const auto& b) { return a.diameter < b.diameter; }));

    // Numbers are i % 3, giving three large groups; within each, diameters must rise and NaN must
    // close the group.
    tools.sort(8);
    for (auto at = tools.tools.begin(); at + 1 != tools.tools.end(); ++at) {
        const ToolSpecification& a = at[0];
        const ToolSpecification& b = at[1];
        ASSERT_LE(a.number, b.number);
        if (a.number == b.number) {
            EXPECT_TRUE(isNaN(b) || (!isNaN(a) && a.diameter <= b.diameter)) << a.number;
        }
    }
}

}  // namespace
