/*
 * Checks a tool table and its tools in XML in both directions, and the handing out of ids and tool
 * numbers in memory. Writing goes from specifications through createDocument and DOM::getXML to
 * text, which is then parsed again into a tree and compared with expected markup or searched for
 * fragments. Reading goes through readFromXML, which replaces the table's entries when it succeeds
 * and leaves them as they were when it refuses a document. The tests share only the small document
 * builders at the top, and each starts from tables of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/xml/DOM.h"
#include "qor/tests/ToolXmlTestSupport.h"
#include "qor/tools/ToolTable.h"

namespace {

using tooltest::parsedTree;
using tooltest::wide;

// A tool written inside a table carries this namespace too. A tool written as a document of its
// own has another one, as DefaultToolElement expects.
const std::string kTableNamespace = "http://www.varno.example/xml/2004/qor/tool-table";

// A table document with one entry holding one tool.
std::u16string table(const std::string& entry, const std::string& tool, const std::string& children,
                     const std::string& version = "version='1.0'") {
    // The arguments are pasted in as raw attribute text, so a caller can leave out, misspell or
    // misplace one part and keep the rest of the document well-formed. An empty version string
    // drops that attribute altogether.
    return wide("<tool-table xmlns='" + kTableNamespace + "' " + version + "><entry " + entry + "><tool " +
                tool + ">" + children + "</tool></entry></tool-table>");
}

// These two attributes are the ones a tool cannot be read without; the refusal cases leave out
// each in turn.
const std::string kTool = "type='flat end mill' unit='inches'";
// The feeds are given, while spindle-rpm and clockwise are left out because the reader accepts a
// motion without them.
const std::string kMotion = "<motion cutting-feedrate='20' plunge-feedrate='5' retraction-feedrate='50'/>";

// The tree of the tool's element, written alone into a document.
std::u16string writtenTool(const ToolSpecification& tool) {
    // The tool goes through a table with one entry, so the tree also holds the table and entry
    // elements around it.
    ToolTable single;
    single.entries[1] = tool;
    return parsedTree(DOM::getXML(single.createDocument()));
}

TEST(ToolTableTest, DefaultToolElement) {
    const DOM::Node document = ToolSpecification().createDocument();
    ASSERT_FALSE(document.isEmpty());
    const std::u16string xml = DOM::getXML(document);
    // The stylesheet instruction and the comment are looked for in the raw text, because the
    // parsed tree does not show them: the expected markup below has neither and still has to
    // compare equal.
    EXPECT_NE(std::u16string::npos, xml.find(u"<?xml-stylesheet type='text/xsl' href='tool.xsl'?>"))
        << toUTF8(xml);
    EXPECT_NE(std::u16string::npos,
              xml.find(u"<!--Use a standards compliant web browser to view this file-->"));
    const std::string ns = "http://www.varno.example/xml/2004/cnc/tool";
    const std::u16string expected = parsedTree(wide(
        "<tool xmlns='" + ns +
        "' version='1.0'>"
        "<tool version='1.0' type='bull nose end mill' unit='millimeters'>"
        "<nc number='0' diameter-offset='0' length-offset='0'/><coolant mode='disabled'/>"
        "<material name='unspecified'/><body diameter='0' number-of-flutes='1'/>"
        "<motion spindle-rpm='0' clockwise='yes' cutting-feedrate='0' plunge-feedrate='0' "
        "retraction-feedrate='0'/>"
        "<capabilities finishing='yes' roughing='yes' maximum-axial-step='100' maximum-radial-step='100'/>"
        "</tool></tool>"));
    // If the expected markup failed to parse, both sides could be empty and the comparison would
    // pass without testing anything.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(toUTF8(expected), toUTF8(parsedTree(xml)));
}

TEST(ToolTableTest, WrittenValues) {
    ToolSpecification tool;
    tool.type = 33;  // no word of its own: written as its code, which the reader takes
    tool.unit = 0;
    tool.cornerRadius = 0.5;
    tool.diameter = 12.7;
    // Numbers are written with six significant digits, so 1234567 comes out as 1.23457e+06.
    tool.cuttingFeedrate = 1234567.0;
    // A length of 1e-10 counts as zero and its attribute is left out. The flute length of 2e-8 is
    // above that limit but has no digits left to show, so it is written as "0.". The NaN angle is
    // left out like a zero.
    tool.bodyLength = 1e-10;
    tool.fluteLength = 0.00000002;
    tool.taperAngle = std::nan("");
    tool.spindleSpeed = 0.25;
    tool.minimumDiameter = 3;
    tool.capabilities = 6;  // roughing only; other bits are not written
    // Zero flutes leave the attribute out, so the expected body element below ends at
    // shaft-diameter.
    tool.numberOfFlutes = 0;
    tool.description = u" a < b ";
    // A section is a length followed by a diameter: {10, 40} is written as diameter 40, length 10.
    tool.holderSections = {{10, 40}, {20, 30}, {5, 63}};
    tool.shaftDiameter = 4;
    // Shaft sections take precedence over shaftDiameter when the tool is written: the body shows
    // 8, not the 4 set above.
    tool.shaftSections = {{30, 6}, {10, 8}};
    const std::u16string tree = writtenTool(tool);
    // A fragment that ends in a newline reaches to the end of its element's attributes. The match
    // for body therefore also proves that taper angle, body length and flute count are absent.
    for (const char* part :
         {"<{"
          "http://www.varno.example/xml/2004/qor/tool-table}tool version=1.0 type=33 unit=inches\n",
          "<{http://www.varno.example/xml/2004/qor/tool-table}description\n' a < b '\n",
          "body diameter=12.7 corner-radius=0.5 flute-length=0. shaft-diameter=8\n",
          "section diameter=40 length=10\n", "section diameter=30 length=20\n",
          "section diameter=63 length=5\n",
          "motion spindle-rpm=0.25 clockwise=yes cutting-feedrate=1.23457e+06 ",
          "capabilities finishing=no roughing=yes minimum-diameter=3 maximum-axial-step=100 "}) {
        EXPECT_NE(std::u16string::npos, tree.find(wide(part))) << part << "\n" << toUTF8(tree);
    }
    EXPECT_EQ(std::u16string::npos, tree.find(u"manufacturer"));
    // The diameter is written even when it is zero, unlike the other sizes. A tiny negative value
    // has to come out as a plain 0 without a minus sign.
    tool.diameter = -0.0000000005;
    tool.holderSections.clear();
    const std::u16string small = writtenTool(tool);
    EXPECT_NE(std::u16string::npos, small.find(u"body diameter=0 corner-radius")) << toUTF8(small);
    EXPECT_EQ(std::u16string::npos, small.find(u"holder"));
}

TEST(ToolTableTest, RefusalsLeaveTheTableUnchanged) {
    struct Case {
        const char* name;
        std::u16string xml;
    };
    // Each document breaks one rule of the reader. Words are compared exactly, capitals included:
    // 'inches' and 'drill' are accepted elsewhere in these tests, 'Inches' and 'Drill' are not. A
    // bad value deep in a tool refuses the whole document, not just that tool.
    const Case cases[] = {
        {"no unit", table("id='1'", "type='flat end mill'", kMotion)},
        {"unit with a capital", table("id='1'", "type='flat end mill' unit='Inches'", kMotion)},
        {"empty unit", table("id='1'", "type='flat end mill' unit=''", kMotion)},
        {"no type", table("id='1'", "unit='inches'", kMotion)},
        {"ball end mill", table("id='1'", "type='ball end mill' unit='inches'", kMotion)},
        {"Drill", table("id='1'", "type='Drill' unit='inches'", kMotion)},
        {"bad coolant", table("id='1'", kTool, "<coolant mode=''/>" + kMotion)},
        {"bad material", table("id='1'", kTool, "<material name='steel'/>" + kMotion)},
        {"bad clockwise",
         table(
             "id='1'", kTool,
             "<motion clockwise='true' cutting-feedrate='1' plunge-feedrate='1' retraction-feedrate='1'/>")},
        {"no plunge feed", table("id='1'", kTool, "<motion cutting-feedrate='1' retraction-feedrate='1'/>")},
        {"feed not a number",
         table("id='1'", kTool,
               "<motion cutting-feedrate='1' plunge-feedrate='nan' retraction-feedrate='1'/>")},
        {"bad finishing", table("id='1'", kTool, "<capabilities finishing='1'/>")},
        {"entry id x", table("id='x'", kTool, kMotion)},
        {"entry id -1", table("id='-1'", kTool, kMotion)},
        {"entry without id", table("", kTool, kMotion)},
        {"version 2.0", table("id='1'", kTool, kMotion, "version='2.0'")},
        {"no version", table("id='1'", kTool, kMotion, "")},
        {"other root", wide("<tool-library xmlns='" + kTableNamespace + "' version='1.0'/>")},
        {"root in another namespace", wide("<tool-table xmlns='urn:other' version='1.0'/>")},
        {"not well-formed", wide("<tool-table xmlns='" + kTableNamespace + "' version='1.0'>")},
    };
    for (const Case& c : cases) {
        ToolTable tools;
        // The entry in place uses id 5 while most of the documents use id 1. A reader that cleared
        // the table first, or stored what it had read before meeting the error, would change the
        // size or lose number 9.
        tools.entries[5].number = 9;
        EXPECT_FALSE(tools.readFromXML(c.xml)) << c.name;
        ASSERT_EQ(1u, tools.entries.size()) << c.name;
        EXPECT_EQ(9u, tools.entries.at(5).number) << c.name;
    }
}

TEST(ToolTableTest, ReaderRules) {
    ToolTable tools;
    // The prefixes make sure that elements are matched by namespace and not by their written
    // names. Entry 4 comes twice, the second time as a bare reamer without a motion, and entry 8
    // holds no tool.
    const std::u16string xml =
        wide("<t:tool-table xmlns:t='" + kTableNamespace +
             "' xmlns:o='urn:other' version='1.0'>"
             "<t:entry id='4'><t:tool type='bullnose mill' unit='inches'>"
             "<t:description> first <o:b>x</o:b> kept </t:description>"
             "<o:extra><t:nc number='99'/><t:body diameter='99'/></o:extra>"
             "<t:nc/><t:body diameter='0.5' flute-length='25' shaft-diameter='0.25'/><t:coolant/>"
             "<t:holder><t:section length='1' diameter='2'/><t:section diameter='x'/></t:holder>"
             "<t:motion cutting-feedrate='20' plunge-feedrate='5' retraction-feedrate='50'/><t:capabilities/>"
             "</t:tool></t:entry>"
             "<t:entry id='0'><t:tool type='drill' unit='millimeters'><t:capabilities roughing='no'/>"
             "<t:nc number='-3' diameter-offset='7'/><t:motion spindle-rpm='900' clockwise='no' "
             "cutting-feedrate='1' "
             "plunge-feedrate='2' retraction-feedrate='3'/></t:tool></t:entry>"
             "<t:entry id='4'><t:tool type='reamer' unit='millimeters'/></t:entry>"
             "<t:entry id='8'/>"
             "</t:tool-table>");
    ASSERT_TRUE(tools.readFromXML(xml));
    ASSERT_EQ(2u, tools.entries.size())
        << "a later entry replaces one of its id; an empty entry stores nothing";
    // The second entry 4 starts from fresh values instead of adding to the first, so the earlier
    // description is gone.
    const ToolSpecification& reamer = tools.entries.at(4);
    EXPECT_EQ(17, reamer.type);
    EXPECT_EQ(u"", reamer.description);

    tools.entries.clear();
    // The document is cut just before the second entry 4 and closed again, which leaves the first
    // one to be examined.
    ASSERT_TRUE(tools.readFromXML(xml.substr(0, xml.find(u"<t:entry id='4'><t:tool type='reamer'")) +
                                  u"</t:tool-table>"));
    const ToolSpecification& first = tools.entries.at(4);
    EXPECT_EQ(7, first.type);
    EXPECT_EQ(0, first.unit);
    // The start of the nested element discards " first ", then "x" and " kept " are collected. The
    // space at the end shows that the text is not trimmed.
    EXPECT_EQ(u"x kept ", first.description) << "the text after the last nested start tag";
    // Reading falls back to 1, although a default specification has number 0. The drill's number
    // of -3 gives 1 in the same way.
    EXPECT_EQ(1u, first.number) << "nc without attributes";
    EXPECT_EQ(0.5, first.diameter) << "the foreign element's content is skipped";
    EXPECT_EQ(0.25, first.shaftDiameter);
    EXPECT_TRUE(first.shaftSections.empty());
    EXPECT_EQ(1u, first.numberOfFlutes);
    // The second section has no length and a diameter that is not a number. Both become 0 and the
    // section is kept, whereas an unreadable feed refuses the document.
    EXPECT_EQ((std::vector<ToolGeometry::Section>{{1, 2}, {0, 0}}), first.holderSections);
    EXPECT_EQ(20, first.cuttingFeedrate);
    EXPECT_EQ(5, first.plungeFeedrate);
    EXPECT_EQ(50, first.retractionFeedrate);
    EXPECT_TRUE(first.clockwise);
    EXPECT_EQ(0u, first.capabilities) << "both capabilities absent";
    // Without a maximum-axial-step the reader uses the flute length, here 25, but the radial step
    // falls back to 100.
    EXPECT_EQ(25, first.maximumAxialStep) << "the flute length read so far";
    EXPECT_EQ(100, first.maximumRadialStep);

    const ToolSpecification& drill = tools.entries.at(0);
    // The flute length is used as it stands when capabilities is met, so the order of the elements
    // matters: with no body before it, the step becomes 0.
    EXPECT_EQ(0, drill.maximumAxialStep) << "capabilities before any body";
    EXPECT_EQ(1u, drill.number);
    EXPECT_EQ(7, drill.diameterOffset);
    EXPECT_FALSE(drill.clockwise);
    EXPECT_EQ(900, drill.spindleSpeed);
}

TEST(ToolTableTest, WriteThenRead) {
    ToolTable tools;
    ToolSpecification tool;
    tool.type = 13;
    tool.unit = 0;
    // The sizes are short binary fractions, so writing six digits loses nothing and the values can
    // be compared exactly after reading.
    tool.diameter = 0.5;
    tool.cornerRadius = 0.03125;
    tool.taperAngle = 3;
    tool.fluteLength = 1.25;
    tool.shoulderLength = 1.5;
    tool.bodyLength = 3;
    // The XML has no place for shaft sections; only the diameter 0.375 survives, as the shaft
    // diameter.
    tool.shaftSections = {{2, 0.375}};
    tool.holderSections = {{1, 2}, {2, 3}};
    // This is above 2147483647, so reading the number as a signed 32-bit integer would not bring
    // it back.
    tool.number = 4000000000u;
    tool.diameterOffset = 12;
    tool.lengthOffset = 13;
    tool.coolant = 2;
    tool.material = 3;
    tool.numberOfFlutes = 4;
    tool.description = u"Tapered \u00e9 & <mill>";
    tool.manufacturer = u"M";
    tool.productId = u"P-1";
    tool.spindleSpeed = 18000;
    tool.clockwise = false;
    tool.cuttingFeedrate = 120;
    tool.plungeFeedrate = 30;
    tool.retractionFeedrate = 400;
    tool.capabilities = 1;
    tool.minimumDiameter = 0.25;
    tool.maximumAxialStep = 12.5;
    tool.maximumRadialStep = 40;
    tools.entries[3] = tool;
    tools.entries[0] = ToolSpecification();
    const std::u16string xml = DOM::getXML(tools.createDocument());

    ToolTable read;
    ASSERT_TRUE(read.readFromXML(xml)) << toUTF8(xml);
    EXPECT_EQ((std::vector<uint32_t>{0, 3}), read.getIds());
    // Writing the read table again compares the written fields at once. A field lost by the writer
    // would be missing from both texts, hence the direct checks that follow.
    EXPECT_EQ(toUTF8(xml), toUTF8(DOM::getXML(read.createDocument())));
    const ToolSpecification& back = read.entries.at(3);
    EXPECT_EQ(0.375, back.shaftDiameter) << "the shaft diameter comes back without sections";
    EXPECT_TRUE(back.shaftSections.empty());
    EXPECT_EQ(tool.description, back.description);
    EXPECT_EQ(tool.holderSections, back.holderSections);
    EXPECT_EQ(4000000000u, back.number);
    EXPECT_FALSE(back.clockwise);
    EXPECT_EQ(1u, back.capabilities);
    EXPECT_EQ(1u, read.getNextId()) << "reading allocates nothing";

    ToolTable empty;
    const std::u16string emptyXml = DOM::getXML(empty.createDocument());
    EXPECT_EQ(toUTF8(parsedTree(wide("<tool-table xmlns='" + kTableNamespace + "' version='1.0'/>"))),
              toUTF8(parsedTree(emptyXml)));
    // An empty table is a valid document and clears what was there: a successful read replaces the
    // entries and does not merge.
    read.entries[1] = tool;
    EXPECT_TRUE(read.readFromXML(emptyXml));
    EXPECT_TRUE(read.entries.empty());
}

TEST(ToolTableTest, IdentifiersAndNumbers) {
    ToolTable tools;
    EXPECT_EQ(1u, tools.nextFreeNumber());
    // After the next change, ids 1, 2 and 4 are taken but the numbers in use are 1, 2 and 3. The
    // first free id is then 3 and the first free number 4, so mixing up the two would show.
    for (uint32_t id : {1u, 2u, 4u}) {
        tools.entries[id].number = id;
    }
    tools.entries[4].number = 3;
    EXPECT_EQ(3u, tools.allocateId());
    // getNextId steps on to 4 although that id is taken; allocateId is the one that skips taken
    // ids, and so gives 5.
    EXPECT_EQ(4u, tools.getNextId());
    EXPECT_EQ(5u, tools.allocateId());
    EXPECT_EQ(4u, tools.nextFreeNumber());

    // The argument is an entry's id, not a tool number. An id without an entry, such as 7, has no
    // duplicate.
    EXPECT_FALSE(tools.hasDuplicateNumber(1));
    EXPECT_FALSE(tools.hasDuplicateNumber(7));
    tools.entries[9].number = 2;
    // Entries 2 and 9 now share number 2, and the duplicate is reported from either side.
    EXPECT_TRUE(tools.hasDuplicateNumber(2));
    EXPECT_TRUE(tools.hasDuplicateNumber(9));

    ToolTable full;
    for (uint32_t number = 1; number <= 4095; ++number) {
        full.entries[number].number = number;
    }
    // Numbers 1 to 4096 are now taken. The result 0 means that none is free and is not a number to
    // use.
    full.entries[0].number = 4096;
    EXPECT_EQ(0u, full.nextFreeNumber());
    // Giving entry 77 the number 0 releases its old number, which becomes the lowest free one.
    full.entries[77].number = 0;
    EXPECT_EQ(77u, full.nextFreeNumber());
}

}  // namespace
