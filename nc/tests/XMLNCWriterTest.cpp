/*
 * Pushes calls into an XMLNCWriter and checks the bytes it produces. One long program must match a
 * golden document byte for byte, also under a locale with decimal commas; a fixed system time
 * keeps its output repeatable. Shorter tests look at a single line, read coordinates back as
 * numbers, or check buffering and write failures. The writer buffers its text, so a sink is
 * complete only after endDocument or once the writer is destroyed.
 */
#include "nc/XMLNCWriter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/Exception.h"
#include "base/OutputStream.h"
#include "base/xml/DOM.h"
#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "nc/NCMoveFlags.h"
#include "platform/os/Clock.h"
#include "testsupport/TestEnvironment.h"

namespace {

// The bytes written, and optionally a write failure once `failAfter` bytes are in.
class StringSink final : public OutputStream {
public:
    std::string bytes;
    // The default sets no limit.
    size_t failAfter = SIZE_MAX;
    int flushes = 0;

    size_t write(const void* data, size_t size) override {
        // A write that would pass the limit throws before anything is appended, so no part of it
        // is kept.
        if (bytes.size() + size > failAfter)
            QOR_THROW(IOException(u"disk full"));
        bytes.append(static_cast<const char*>(data), size);
        return size;
    }
    void flush() override { ++flushes; }
    bool isOpen() override { return true; }
};

// 2026-01-02 03:04:05.678901 UTC as a file time.
int64_t fixedClock() { return (1767323045LL * 1000000 + 678901) * 10 + platform::kFileTimeUnixEpoch; }

// The time source isn't tied to one writer, so the destructor clears it to keep the fixed time out
// of later tests. Scopes must not be nested: the inner one would end the outer one's fixed time
// too.
struct ScopedClock {
    ScopedClock() { platform::setSystemTimeSource(fixedClock); }
    ~ScopedClock() { platform::setSystemTimeSource(nullptr); }
};

// Binary mode keeps the \r\n line ends as they are. A file that can't be opened gives an empty
// string, so the comparison fails without an exception here.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Belongs to pushProgram: a call changed there changes the bytes expected here.
const std::filesystem::path goldenPath = std::filesystem::path(QOR_TEST_DATA) / "program.tp.xml";

// A program with every kind of line, the modal attributes, the zero band,
// texts that need escaping or conversion, arcs, circles and compensation changes.
void pushProgram(NCStream& s) {
    const Vector3D up(0, 0, 1);
    s.beginDocument();
    s.setStringParameter("/namespace/nc/type", "milling");
    s.setIntegerParameter("/namespace/nc/parameter/feed-unit", -3);
    s.setFloatParameter("/namespace/nc/parameter/spindle-rpm", 12000.5);
    s.setFloatParameter("tiny", 1e-12);  // parameters have no zero band
    // The writer puts attribute values in apostrophes, so the one in this text needs escaping just
    // as & and < do.
    s.setStringParameter("comment", "Tom & Jerry's <\"fish\">");
    // The last character takes two UTF-16 units, which must be converted together into one
    // character.
    s.setWideStringParameter("name", u"W\u00fcrfel \u2013 \u00d8 10 mm \U0001F527");
    // The literal is split because a hex escape takes every hex digit after it: "\x01c" would be
    // one character. The byte 1 isn't allowed in XML 1.0, while tab, \r and \n are.
    s.setStringParameter("controls",
                         "a\tb\x01"
                         "c\r\nd");
    // The byte 0xE9 would begin a three-byte sequence in UTF-8, but the text ends there, so it
    // isn't valid UTF-8.
    s.setStringParameter("latin-1", "caf\xe9");
    // U+FFFE and U+FFFF fit in one UTF-16 unit each, but XML doesn't allow them as characters.
    s.setWideStringParameter("nonchars", u"x\uFFFEy\uFFFFz");

    NCContext context;
    context.unit = UNIT_INCHES;
    context.compensation = 1;
    // Negative zero equals 0 in a comparison but prints with a minus sign unless that is handled.
    context.origin = Vector3D(1, 2, -0.0);
    // A quarter turn about z: the cross product of the two axes is still (0, 0, 1).
    context.plane.setXAxis(Vector3D(0, 1, 0));
    context.plane.setYAxis(Vector3D(-1, 0, 0));
    context.workOrigin = Vector3D(3e-10, 0.5, 1e-5);
    context.workOffset = 54;
    // Context attributes for the substitution appear only when this is set; a later test covers
    // the form without them.
    context.axisSubstitution = true;
    context.axisSubstitutionScale = 0.05;
    s.setContext(context);

    NCTool tool;
    tool.type = TOOL_BULL_NOSE_END_MILL;
    tool.number = 3;
    tool.diameter = 10;
    tool.cornerRadius = 1;
    // The same size as the spindle speed below, so the pair shows which value goes through the
    // zero band and which doesn't.
    tool.taperAngle = -1e-12;
    tool.fluteLength = 20;
    tool.shoulderLength = 25;
    tool.bodyLength = 50;
    tool.shaftDiameter = 9;
    tool.shaftSections = {{30, 10}, {20, 12.5}, {5, 12.5}};
    tool.holderSections = {{40, 63}};
    tool.threadPitch = 0;
    tool.diameterOffset = 3;
    tool.lengthOffset = 13;
    tool.spindleSpeed = 1e-12;  // the spindle speed has no zero band
    tool.clockwise = false;
    tool.coolant = 7;
    tool.description = u"Bull nose & 'special' \u00d810";
    tool.manufacturer = u"M\u00e4kinen <Oy>";
    s.setTool(tool);

    s.toolChange();
    s.beginSection();
    s.rapid(Vector3D(0, 0, 50), 0);
    s.rapid(Vector3D(0, 0, 50), 0);  // nothing changes: a bare element
    s.rapid(Vector3D(10, 5e-10, -0.0), 0);
    s.linear(Vector3D(10, 0, -2), 500, NCMoveFlags::START | NCMoveFlags::COMPENSATION_LEFT);
    // Feed and side are those of the line before, so only the position changes.
    s.linear(Vector3D(20, 0, -2), 500, NCMoveFlags::COMPENSATION_LEFT);
    s.linear(Vector3D(20, 2e-9, -2), 800, 0);  // compensation off again
    s.beginGroup("pass <1> & 'two'");
    s.arcCCW(Vector3D(20, 10, -2), Vector3D(20, 20, -2), up, 800, 0);
    // Clockwise about -z is the same turning direction as counterclockwise about +z, so this arc
    // goes on from the one before and closes the circle about (20, 10).
    s.arcCW(Vector3D(20, 10, -2), Vector3D(20, 2e-9, -2), Vector3D(0, 0, -1), 800, 0);
    s.circular(Vector3D(20, 0, 0), Vector3D(20, 0, -2), Vector3D(1, 0, 0), 3 * 3.141592653589793, 800, 0);
    s.circleCCW(Vector3D(20, 5, -2), Vector3D(20, 0, -2), up, 600, NCMoveFlags::END);
    s.endGroup();
    s.dwell(2.5, 0);
    s.dwell(30, NCDwellFlags::REVOLUTIONS);
    s.rapid(Vector3D(20, 0, 10), 0);
    s.linear(Vector3D(20, 0, 0), 600, 0);  // the feed is written again after a rapid
    // The tool axis has length 1, since 0.36 + 0.64 = 1. The next call repeats the axis, feed and
    // side and changes only the position.
    s.linear5D(Vector3D(20, 1, 0), Vector3D(0, 0.6, 0.8), 600, NCMoveFlags::COMPENSATION_RIGHT);
    s.linear5D(Vector3D(20, 2, 0), Vector3D(0, 0.6, 0.8), 600, NCMoveFlags::COMPENSATION_RIGHT);
    s.rapid5D(Vector3D(20, 2, 50), Vector3D(0, 0, 1), NCMoveFlags::COMPENSATION_MASK);
    s.rapid(Vector3D(0, 0, 50), NCMoveFlags::COMPENSATION_MASK);
    // The largest 32-bit number; taken as signed it would come out as -1.
    s.lineNumber(4294967295u);
    s.comment("comments are not written");
    s.setRadiusCompensationSide(1);
    s.endSection();
    s.toolChange();
    s.beginSection();
    s.rapid(Vector3D(0, 0, 50), 0);  // written: a section forgets the position
    s.circleCW(Vector3D(0, 5, 50), Vector3D(0, 0, 50), up, 250, NCMoveFlags::START | NCMoveFlags::END);
    s.endSection();
    s.endDocument();
}

std::string writeProgram() {
    // The fixed time must be in place before the writer exists. The inner scope destroys the
    // writer, which hands over any text still buffered, before the sink is read.
    ScopedClock clock;
    StringSink sink;
    {
        XMLNCWriter writer(sink);
        pushProgram(writer);
    }
    return sink.bytes;
}

TEST(XMLNCWriter, ScriptedProgramMatchesTheGoldenDocument) {
    EXPECT_EQ(writeProgram(), readFile(goldenPath));
}

// Together with the comparison above this covers the writer's output as well, without parsing it
// separately.
TEST(XMLNCWriter, GoldenDocumentIsWellFormedXML) {
    DOM::Node document;
    ASSERT_TRUE(DOM::createDocument(document));
    EXPECT_NO_THROW(DOM::loadDocument(document, goldenPath.u16string()));
}

TEST(XMLNCWriter, NumbersIgnoreACommaDecimalLocale) {
    QOR_REQUIRE_LOCALE("de_DE.UTF-8");
    // In this locale the printf family writes 12000.5 as 12000,5. The same golden document has to
    // come out.
    qortest::ScopedCLocale german("de_DE.UTF-8");
    EXPECT_EQ(writeProgram(), readFile(goldenPath));
}

// The line the writer emits for one call after beginDocument, without the frame.
template <class Call>
std::string lastLine(Call call) {
    // The call should emit one line, since only the last one is returned.
    StringSink sink;
    XMLNCWriter writer(sink);
    writer.beginDocument();
    call(writer);
    // Pushes the buffered text into the sink, which is read while the writer is still alive.
    writer.endDocument();
    std::string text = sink.bytes;
    // Cuts off the closing tag, so the text now ends with the wanted line and its \r\n.
    text.resize(text.size() - std::strlen("</nc>\r\n"));
    size_t end = text.size() - 2;
    // The search starts before the final \r\n, so it finds the one that ends the previous line.
    // For "X\r\n<a/>\r\n" end is 7 and begin is 1, and the four characters from position 3 are
    // "<a/>".
    size_t begin = text.rfind("\r\n", end - 1);
    return text.substr(begin + 2, end - begin - 2);
}

TEST(XMLNCWriter, ToolWordsOutsideTheTablesAreEmpty) {
    NCTool tool;
    tool.type = TOOL_CUSTOM_PROFILE;
    // Neither this coolant nor the custom profile has a word, so both attributes are written with
    // an empty value and not left out.
    tool.coolant = 9;
    tool.shaftDiameter = 8;
    tool.unit = UNIT_INCHES;
    StringSink sink;
    XMLNCWriter writer(sink);
    // Without beginDocument the output starts with the tool itself, so all of it can be compared.
    writer.setTool(tool);
    writer.endDocument();
    EXPECT_EQ(sink.bytes,
              "<tool type='' number='0' diameter='0' corner-radius='0' taper-angle='0' flute-length='0' "
              "shoulder-length='0' body-length='0' shaft-diameter='8' thread-pitch='0' diameter-offset='0' "
              "length-offset='0' spindle-rpm='0' spindle-direction='cw' coolant='' unit='inches'>\r\n"
              "</tool>\r\n</nc>\r\n");
}

TEST(XMLNCWriter, ContextWithoutAxisSubstitutionAndWithNegativeOffset) {
    NCContext context;
    // The offset is written as a signed number. The rest of the context keeps its defaults, which
    // shows their written form.
    context.workOffset = -1;
    EXPECT_EQ(lastLine([&](XMLNCWriter& w) { w.setContext(context); }),
              "<context unit='millimeters' compensation='tip' origin='0 0 0' plane='1 0 0 0 1 0 0 0 1' "
              "wcs-origin='0 0 0' wcs-plane='1 0 0 0 1 0 0 0 1' work-offset='-1'/>");
}

TEST(XMLNCWriter, NullTextsAreWrittenEmpty) {
    EXPECT_EQ(lastLine([](XMLNCWriter& w) { w.setStringParameter("a", nullptr); }),
              "<parameter name='a' value='' type='string'/>");
    // endDocument doesn't close an open group, so the start tag is still the last line before the
    // closing tag.
    EXPECT_EQ(lastLine([](XMLNCWriter& w) { w.beginGroup(nullptr); }), "<group id=''>");
}

// The points of every "to" or "center" attribute of a document, in order.
std::vector<Vector3D> pointsOf(const std::string& text) {
    // Makes one pass per attribute, so all "to" points come first and all "center" points after
    // them.
    std::vector<Vector3D> points;
    for (const char* key : {" to='", " center='"}) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            const char* next = text.data() + at + std::strlen(key);
            Vector3D p;
            for (double* c : {&p.x, &p.y, &p.z}) {
                // from_chars doesn't depend on the locale. The + 1 skips the space between two
                // numbers and, after the third, the closing apostrophe.
                next = std::from_chars(next, text.data() + text.size(), *c).ptr + 1;
            }
            points.push_back(p);
        }
    }
    return points;
}

// A part far from the origin reads back from the document within a millionth
// of a millimetre in both units, at any distance a double can place it; small
// and round numbers keep their short form.
TEST(XMLNCWriter, PointsFarFromTheOriginReadBackToAMillionthOfAMillimetre) {
    const std::vector<Vector3D> points = {
        {100000.1234564, -99999.9999996, 0.0000004},  // 100 m out
        {123456789.0000013, 5e-7, -987654.3210987},   // 123 km
        {1e12 + 0.5, -3.25e15, 1e300},                // beyond what a millionth can resolve
        {0.1, -2.5, 10},
    };
    for (int32_t unit : {UNIT_MILLIMETERS, UNIT_INCHES}) {
        SCOPED_TRACE(unit);
        StringSink sink;
        {
            XMLNCWriter writer(sink);
            NCContext context;
            context.unit = unit;
            writer.beginDocument();
            writer.setContext(context);
            writer.beginSection();
            for (const Vector3D& p : points) {
                writer.linear(p, 500, 0);
                // A half circle of radius 0.5 that starts at the point just reached. Each point
                // thus gives two "to" attributes and one "center".
                writer.arcCCW(p + Vector3D(0.5, 0, 0), p + Vector3D(1, 0, 0), Vector3D(0, 0, 1), 500, 0);
            }
            writer.endSection();
            writer.endDocument();
        }
        const std::vector<Vector3D> read = pointsOf(sink.bytes);
        // Must hold before the indexing below, and it also catches a move that was written without
        // its position.
        ASSERT_EQ(read.size(), 3 * points.size()) << sink.bytes;
        // Half of the sixth decimal in millimetres; in inches the same length is about 2e-8.
        const double allowed = unit == UNIT_INCHES ? 0.5e-6 / 25.4 : 0.5e-6;
        for (size_t i = 0; i < points.size(); ++i) {
            const Vector3D written[] = {points[i], points[i] + Vector3D(1, 0, 0),
                                        points[i] + Vector3D(0.5, 0, 0)};
            // Targets alternate between line and arc, and the centers follow after all of them.
            // With four points, point 1 has its targets at 2 and 3 and its center at 9.
            const Vector3D back[] = {read[2 * i], read[2 * i + 1], read[2 * points.size() + i]};
            for (int k = 0; k < 3; ++k) {
                for (int axis = 0; axis < 3; ++axis) {
                    // Near 1e12 neighbouring doubles are about 0.0001 apart, so any rounding to
                    // fewer digits would land on a different number.
                    const double w = written[k][axis];
                    // Where a double is coarser than that, it comes back exact.
                    const double tolerance = std::fabs(w) > 1e9 ? 0 : allowed;
                    EXPECT_NEAR(back[k][axis], w, tolerance) << i << " " << k << " " << axis;
                }
            }
        }
        // The extra digits for far points must not turn 0.1 into a long decimal.
        EXPECT_NE(sink.bytes.find("<linear to='0.1 -2.5 10'"), std::string::npos) << sink.bytes;
    }
}

TEST(XMLNCWriter, DestroyingTheWriterKeepsWhatWasWritten) {
    StringSink sink;
    {
        XMLNCWriter writer(sink);
        writer.beginDocument();
        writer.beginSection();
        writer.rapid(Vector3D(1, 2, 3), 0);
        EXPECT_TRUE(sink.bytes.empty());  // still in the buffer
    }
    // The destructor passes on the buffered text but doesn't finish the document, so an abandoned
    // program lacks its closing tag.
    EXPECT_NE(sink.bytes.find("<section>\r\n<rapid to='1 2 3'/>\r\n"), std::string::npos);
    EXPECT_EQ(sink.bytes.find("</nc>"), std::string::npos);
}

TEST(XMLNCWriter, TargetFailureLeavesTheOperation) {
    StringSink sink;
    sink.failAfter = 10;
    XMLNCWriter writer(sink);
    // Doesn't throw although the limit is only 10 bytes, because the text stays in the buffer
    // until endDocument.
    writer.beginDocument();
    EXPECT_THROW(writer.endDocument(), IOException);
    sink.failAfter = SIZE_MAX;  // the destructor may flush what is left
}

}  // namespace
