/*
 * Tests the toolpath statistics report in its two stages: building an XML document from the
 * figures in a given unit, and turning that document into an HTML page through a stylesheet. The
 * document tests look at the serialized XML, while the page tests write to a temporary output
 * folder and query the HTML by XPath. The remaining tests replace or remove the stylesheet to see
 * which parameters reach it and which failures end in a message box. Most of them start from one
 * common set of figures, so the expected numbers can be traced back to it.
 */
#include "qor/ui/reports/NCStatsReport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/xml/DOM.h"
#include "nc/NCStatistics.h"
#include "qor/tests/ReportTestSupport.h"
#include "standins/mastercam/DialogControl.h"

using namespace reporttest;
namespace control = mastercam::control;

namespace {

// Figures in millimetres whose inch forms are round: 25.4 mm is 1".
NCStatistics figures() {
    // The sums agree with each other: 4 + 20 + 6 moves by purpose and 25 + 2 + 3 by shape are both
    // 30, and the distances add up to 292.1 either way. Keep that when changing a figure, and
    // adjust the golden files and literal expectations with it.
    NCStatistics s;
    s.rapidMoves = 4;
    s.cuttingMoves = 20;
    s.leadMoves = 6;
    s.linearMoves = 25;
    s.cwMoves = 2;
    s.ccwMoves = 3;
    s.xyMoves = 4;
    s.xzMoves = 1;
    s.toolChanges = 1;
    s.dwells = 7;
    s.rapidFragments = 3;
    s.leadFragments = 4;
    s.cuttingFragments = 2;
    // The tiny x minimum is there to show that noise near zero is written as 0. The feed box
    // reaches further in x and the rapid box further in z, so the tests can tell which box gave an
    // extent.
    s.feedBox.minimum = Vector3D(4e-10, -25.4, 0);
    s.feedBox.maximum = Vector3D(50.8, 25.4, 12.7);
    s.rapidBox.minimum = Vector3D(0, 0, 0);
    s.rapidBox.maximum = Vector3D(25.4, 25.4, 25.4);
    s.rapidDistance = 25.4;
    s.leadDistance = 12.7;
    s.cuttingDistance = 254;
    s.linearDistance = 200.66;
    s.circularDistance = 91.44;
    s.slopeSet = true;
    s.minimumSlope = 0;
    s.maximumSlope = 1.5707963267948966;
    s.feedSet = true;
    s.minimumFeedrate = 254;
    s.maximumFeedrate = 2540;
    s.feedTime = 1.5;
    s.dwellTime = 30;
    s.sweepSet = true;
    s.minimumSweep = 0.5;
    s.maximumSweep = 3.141592653589793;
    s.chordSet = true;
    s.minimumChord = 2.54;
    s.maximumChord = 25.4;
    s.radiusSet = true;
    s.minimumRadius = 1.27;
    s.maximumRadius = 12.7;
    return s;
}

std::string xml(const DOM::Node& document) { return toUTF8(DOM::getXML(document)); }

class NCStatsReportTest : public ReportTest {
protected:
    // The base goes first, since it prepares the surroundings that the output folder is added to.
    void SetUp() override {
        ReportTest::SetUp();
        fs::create_directories(out);
    }
    // Creates missing parent folders and replaces an existing file. Binary mode keeps the bytes as
    // given, so later comparisons are exact.
    static void writeText(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // The same unit goes to both calls: the document holds figures already converted, and the page
    // marks them with the unit's sign, so differing units would mislabel the numbers.
    bool write(const NCStatistics& s, int32_t unit) {
        return writeNCStatsReport(path("out/operation1.html"),
                                  createNCStatsDocument(u"1 - Roughing", s, unit), unit);
    }
    const fs::path out = folder / "out";
};

}  // namespace

// Lengths and feeds in the document unit, slopes, sweeps and the feed time as
// measured; dwells are neither entities nor feed time.
TEST_F(NCStatsReportTest, DocumentPerUnit) {
    const struct {
        int32_t unit;
        const char* golden;
    } cases[] = {{UNIT_MILLIMETERS, "nc-stats-mm.xml"}, {UNIT_INCHES, "nc-stats-inch.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string text = xml(createNCStatsDocument(u"1 - Roughing", figures(), c.unit));
        EXPECT_EQ(text, qortest::goldenText(std::string(QOR_TEST_DATA "/") + c.golden, text));
    }
    // Spells out some conversions apart from the golden files: 50.8 mm becomes 2 and 25.4 mm
    // becomes 1, while 1.5 minutes of feed become 90 seconds. The 31 entities are the 30 moves
    // plus the tool change; with the 7 dwells it would be 38. The slope is an angle and stays
    // unconverted, rounded to 1.5708.
    const std::string inches = xml(createNCStatsDocument(u"d", figures(), UNIT_INCHES));
    EXPECT_NE(inches.find("<bounding-box x-minimum=\"0\" x-maximum=\"2\""), std::string::npos) << inches;
    EXPECT_NE(inches.find("rapid-distance=\"1\""), std::string::npos);
    EXPECT_NE(inches.find("feed-time=\"90\""), std::string::npos);
    EXPECT_NE(inches.find("entities=\"31\""), std::string::npos);
    EXPECT_NE(inches.find("<slope minimum=\"0\" maximum=\"1.5708\"/>"), std::string::npos);
}

TEST_F(NCStatsReportTest, WithoutArcsOrFeedTime) {
    NCStatistics s = figures();
    s.cwMoves = 0;
    s.ccwMoves = 0;
    // Close enough to zero to count as no feed time. Dividing by it would turn 254 mm of cutting
    // into a rate of about 5e11, so the average is expected to be 0.
    s.feedTime = 5e-10;
    const std::string text = xml(createNCStatsDocument(u"d", s, UNIT_MILLIMETERS));
    // The opening bracket picks out the element and the leading space below picks out the
    // attribute of the same name. Without arcs the element goes away, but the count stays as 0.
    EXPECT_EQ(text.find("<circular-moves"), std::string::npos) << text;
    EXPECT_NE(text.find(" circular-moves=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find("average-feedrate=\"0\""), std::string::npos) << text;
    // Without rapid moves the rapid box is no extent of the toolpath.
    s.rapidMoves = 0;
    const std::string feedOnly = xml(createNCStatsDocument(u"d", s, UNIT_MILLIMETERS));
    // The rapid box would have raised the z maximum to 25.4; the feed box alone ends at 12.7.
    EXPECT_NE(feedOnly.find("z-minimum=\"0\" z-maximum=\"12.7\""), std::string::npos) << feedOnly;
}

TEST_F(NCStatsReportTest, PageWithStyleSheetBeside) {
    ASSERT_TRUE(write(figures(), UNIT_INCHES));
    const fs::path page = out / "operation1.html";
    EXPECT_EQ(htmlText(page, "//*[@id='description']"), "1 - Roughing");
    EXPECT_EQ(htmlText(page, "//*[@id='unit']"), "\"");
    EXPECT_EQ(htmlText(page, "//table[@id='distances']//tr[th='Rapid']/td"), "1\"");
    // The 1.5 minutes of feed time, shown as hours, minutes and seconds.
    EXPECT_EQ(htmlText(page, "//*[@id='feed-time']"), "0:01:30");
    // The note names the units and nothing else (not the locale's name).
    EXPECT_EQ(htmlText(page, "//p[@class='note']"), "Lengths in \", feed rates in in/min.");
    EXPECT_EQ(htmlText(page, "//link/@href"), "ncstats.css");
    EXPECT_EQ(qortest::readFile(out / "ncstats.css"),
              qortest::readFile(installation / "stylesheets" / "ncstats.css"));

    // A second report keeps the style sheet that is there.
    writeText(out / "ncstats.css", "body { color: red }");
    ASSERT_TRUE(write(figures(), UNIT_MILLIMETERS));
    EXPECT_EQ(htmlText(page, "//table[@id='distances']//tr[th='Rapid']/td"), "25.4 mm");
    EXPECT_EQ(qortest::readFile(out / "ncstats.css"), "body { color: red }");
    EXPECT_TRUE(control::shownMessages().empty());
}

// The parameters reach the stylesheet as text: the inch mark intact, no
// locale file for the built-in locale.
TEST_F(NCStatsReportTest, ParametersAsTheStylesheetSeesThem) {
    const fs::path own = folder / "own";
    // Both parameters default to 'absent', so the page shows whether a value was passed at all.
    // The unit has to arrive as a string, since a lone quotation mark is no valid XPath
    // expression.
    writeText(own / "ncstats2html.xsl",
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
              "<xsl:param name='unit' select=\"'absent'\"/><xsl:param name='locale-url' select=\"'absent'\"/>"
              "<xsl:template match='/'><html><body><p id='unit'><xsl:value-of select='$unit'/></p>"
              "<p id='url'><xsl:value-of select='$locale-url'/></p></body></html></xsl:template>"
              "</xsl:stylesheet>");
    // Moves the stylesheet lookup to a folder that holds nothing but the one written above.
    Options::options().set(&Options::Values::stylesheetFolder, fromUTF8(own.string()));
    ASSERT_TRUE(write(figures(), UNIT_INCHES));
    EXPECT_EQ(htmlText(out / "operation1.html", "//*[@id='unit']"), "\"");
    EXPECT_EQ(htmlText(out / "operation1.html", "//*[@id='url']"), "absent");
    ASSERT_TRUE(write(figures(), UNIT_MILLIMETERS));
    EXPECT_EQ(htmlText(out / "operation1.html", "//*[@id='unit']"), "mm");
    // The folder had no style sheet to copy.
    EXPECT_FALSE(fs::exists(out / "ncstats.css"));
}

TEST_F(NCStatsReportTest, FailuresAreShownInTheAnalysisBox) {
    // No stylesheet: false and nothing shown.
    fs::remove(installation / "stylesheets" / "ncstats2html.xsl");
    EXPECT_FALSE(write(figures(), UNIT_MILLIMETERS));
    EXPECT_TRUE(control::shownMessages().empty());
    EXPECT_FALSE(fs::exists(out / "operation1.html"));

    const struct {
        const char* name;
        std::string stylesheet;
        std::string shown;  // the start of the box's text
    } cases[] = {
        {"not well-formed", "<?xml version='1.0'?>\n  <a></b>  \n",
         "Toolpath Analysis: Failed to load stylesheet.\n\nError code: 0x"},
        {"terminates itself",
         "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
         "<xsl:template match='/'><xsl:message terminate='yes'>stop</xsl:message></xsl:template>"
         "</xsl:stylesheet>",
         "Toolpath Analysis: Failed to transform document.\n\nError code: 0x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(installation / "stylesheets" / "ncstats2html.xsl", c.stylesheet);
        // Messages pile up across the cases, so each case checks that exactly one was added and
        // looks at the last.
        const size_t before = control::shownMessages().size();
        EXPECT_FALSE(write(figures(), UNIT_MILLIMETERS));
        const std::vector<std::string> shown = control::shownMessages();
        ASSERT_EQ(shown.size(), before + 1);
        // Searching backwards from position 0 can match just at the start, which leaves the error
        // code's digits open.
        EXPECT_EQ(shown.back().rfind(c.shown, 0), 0u) << shown.back();
        EXPECT_NE(shown.back().find("\nDescription: "), std::string::npos) << shown.back();
        EXPECT_FALSE(fs::exists(out / "operation1.html"));
        EXPECT_FALSE(fs::exists(out / "ncstats.css"));
    }
    // The first message belongs to the malformed stylesheet, whose bad tag is on its second line.
    // The source line is quoted without the spaces around it.
    EXPECT_NE(control::shownMessages().front().find("\nLine number: 2\nLine: <a></b>\nDescription: "),
              std::string::npos)
        << control::shownMessages().front();
}
