/*
 * Generates HTML setup sheets for operations made by the test and checks them from three sides:
 * the parameter list of the SetupSheet, the page read back through XPath, and the files lying
 * beside it. The fixture's generate() ties these together by building a sheet, running it and
 * copying its parameters into a map. Locale, options, document unit and drawing faults are
 * process-wide, so a test sets them before it generates. The inch test also exports the same
 * toolpath as NC XML and uses that as the reference for the page.
 */
#include "qor/ui/reports/SetupSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/OutputStream.h"
#include "base/locale/Locale.h"
#include "geometry/BoundingBox3D.h"
#include "nc/XMLNCWriter.h"
#include "platform/ui/gl/Wgl.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/parameters/Strategy.h"
#include "qor/tests/ReportTestSupport.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/SurfaceControl.h"

using namespace reporttest;
namespace control = mastercam::control;

namespace {

// The bytes written to it.
class StringOutput final : public OutputStream {
public:
    // Returning the full size tells the writer that everything was accepted; this output never
    // reports a short write.
    size_t write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
        return size;
    }
    void flush() override {}
    bool isOpen() override { return true; }
    std::string text;
};

// Tests change the source and country of the locale object itself, so restoring the current locale
// alone would not undo them; both texts are saved as well.
class SetupSheetTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        previous = getCurrentLocale();
        // The built-in locale becomes current before its source and country are read, so the saved
        // texts belong to the object that TearDown() writes them back to.
        setCurrentLocale(getNativeLocale(u"Built-in"));
        savedSource = getCurrentLocale()->getSource();
        savedCountry = Locale::getCountry(getCurrentLocale());
    }
    void TearDown() override {
        // Cleared here rather than in the test that sets it, because a failing ASSERT leaves the
        // test body early.
        platform::ui::setWglFaults({});
        Locale* locale = getCurrentLocale();
        // Must come before setCurrentLocale(previous): the saved texts belong to the locale that
        // is still current at this point.
        locale->setSource(savedSource);
        locale->setCountry(savedCountry);
        setCurrentLocale(previous);
        ReportTest::TearDown();
    }

    // The operation's sheet in the folder "sheets"; the parameters by name.
    bool generate(uint32_t id, SetupSheet** kept = nullptr) {
        // Replaces the sheet of the previous call, so a pointer handed out through kept is valid
        // only until the next generate(). The parameters are copied whether or not the sheet was
        // written. The map is not emptied first: a name the new sheet lacks keeps its old value
        // unless the test clears the map.
        sheet = std::make_unique<SetupSheet>(path("sheets/sheet.html"), id);
        const bool written = sheet->generate();
        for (const auto& p : sheet->getParameters()) {
            values[toUTF8(p.name)] = toUTF8(p.value);
        }
        if (kept != nullptr) {
            *kept = sheet.get();
        }
        return written;
    }
    // Reads the sheet rather than the map, which would sort the names and hide duplicates.
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& p : sheet->getParameters()) {
            list.push_back(toUTF8(p.name));
        }
        return list;
    }
    // Creates missing parent folders and replaces an existing file. Binary mode keeps the bytes as
    // given, which matters where a test compares them later.
    static void writeText(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    Locale* previous = nullptr;
    std::u16string savedSource;
    std::u16string savedCountry;
    std::unique_ptr<SetupSheet> sheet;
    std::map<std::string, std::string> values;
    // Only a path: the fixture does not create the folder, so its existence shows that a sheet, or
    // the test itself, wrote something.
    const fs::path sheets = folder / "sheets";
};

// These lists are in the order in which the sheet emits them, and the tests compare that order.
// The locale's parameters stand between this list and kImages.
const std::vector<std::string> kHeader = {"product", "version", "unit",        "geometry",
                                          "date",    "time",    "machine-name"};
// Holds more than pictures: the boxes and distances belong here too because they are present even
// for a toolpath without moves.
const std::vector<std::string> kImages = {"operation-id",
                                          "strategy-name",
                                          "geometry-image-url",
                                          "tool-image-url",
                                          "geometry-minimum-x",
                                          "geometry-maximum-x",
                                          "geometry-minimum-y",
                                          "geometry-maximum-y",
                                          "geometry-minimum-z",
                                          "geometry-maximum-z",
                                          "toolpath-minimum-x",
                                          "toolpath-maximum-x",
                                          "toolpath-minimum-y",
                                          "toolpath-maximum-y",
                                          "toolpath-minimum-z",
                                          "toolpath-maximum-z",
                                          "toolpath-rapid-distance",
                                          "toolpath-lead-distance",
                                          "toolpath-cutting-distance"};
// The three come together: a toolpath of lines only still gets the circular count, as 0.
const std::vector<std::string> kCounts = {"toolpath-number-of-rapid", "toolpath-number-of-linear",
                                          "toolpath-number-of-circular"};
// Present only when there is an arc, and then placed between the counts and the feed rates.
const std::vector<std::string> kArcs = {"toolpath-minimum-arc-radius", "toolpath-maximum-arc-radius",
                                        "toolpath-minimum-arc-chord-length",
                                        "toolpath-maximum-arc-chord-length"};
const std::vector<std::string> kFeeds = {"toolpath-minimum-feedrate", "toolpath-maximum-feedrate",
                                         "toolpath-average-feedrate"};

// Appends the parts in the order given, so the caller's argument order becomes the expected
// parameter order.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

}  // namespace

// Which parameters a toolpath gets: counts and feeds only with moves, arc
// figures only with arcs, the locale's only where it has them.
TEST_F(SetupSheetTest, ParametersFollowTheToolpathInTableOrder) {
    struct Case {
        const char* name;
        Moves moves;
        bool localeFile;
        std::vector<std::string> names;
    };
    // The machining time closes the list in all three cases, with or without moves.
    const std::vector<std::string> end = {"toolpath-machining-time"};
    const Case cases[] = {
        {"no moves", noMoves, false, joined({kHeader, {"locale-name"}, kImages, end})},
        {"lines only", linesOnly, false, joined({kHeader, {"locale-name"}, kImages, kCounts, kFeeds, end})},
        {"arcs", withArcs, true,
         joined({kHeader,
                 {"locale-url", "locale-name", "locale-country"},
                 kImages,
                 kCounts,
                 kArcs,
                 kFeeds,
                 end})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty source or country makes the sheet leave out "locale-url" or "locale-country";
        // "locale-name" stays in either case.
        getCurrentLocale()->setSource(c.localeFile ? u"/opt/locales/de.xml" : u"");
        getCurrentLocale()->setCountry(c.localeFile ? u"de" : u"");
        values.clear();
        ASSERT_TRUE(generate(addOperation(c.moves))) << toUTF8(sheet->getErrorText());
        // Whole-list equality catches a wrong order or an extra parameter as well as a missing
        // one.
        EXPECT_EQ(names(), c.names);
    }
    // The figures of the last (arcs) case; the toolpath's are in millimetres.
    EXPECT_EQ(values["locale-url"], "file:///opt/locales/de.xml");
    EXPECT_EQ(values["unit"], "millimeters");
    EXPECT_EQ(values["toolpath-number-of-circular"], "1");
    EXPECT_EQ(values["toolpath-minimum-arc-radius"], "5");
    EXPECT_EQ(values["toolpath-maximum-x"], "30.4");
    EXPECT_EQ(values["toolpath-minimum-z"], "0");
    EXPECT_EQ(values["toolpath-maximum-z"], "10");
    // Each of the three cases added an operation, so the last one has the id 3, and the picture
    // names carry the same number.
    EXPECT_EQ(values["operation-id"], "3");
    EXPECT_EQ(values["tool-image-url"], "tool3.bmp");
    EXPECT_EQ(values["geometry-image-url"], "geometry3.bmp");
}

TEST_F(SetupSheetTest, NoMovesAndLinesOnly) {
    ASSERT_TRUE(generate(addOperation(noMoves)));
    // Without moves the figures are still there as zeros; the page adds a sentence saying so.
    EXPECT_EQ(values["toolpath-machining-time"], "0");
    EXPECT_EQ(values["toolpath-cutting-distance"], "0");
    EXPECT_EQ(htmlText(sheets / "sheet.html", "//*[@id='no-moves']"), "The toolpath has no moves.");

    // Otherwise a parameter missing from the second sheet could pass with the value of the first.
    values.clear();
    ASSERT_TRUE(generate(addOperation(linesOnly)));
    EXPECT_EQ(values["toolpath-number-of-circular"], "0");
    // Two rapids and three lines, each once.
    EXPECT_EQ(values["toolpath-number-of-linear"], "5");
    // Straight moves count rapid ones too; the first rapid starts from nowhere and
    // measures nothing. The plunge is the lead, the cut's two lines the cutting.
    EXPECT_EQ(values["toolpath-rapid-distance"], "10");
    EXPECT_EQ(values["toolpath-lead-distance"], "10");
    // The two cutting lines measure 25.4 and 10, together 35.4.
    EXPECT_EQ(values["toolpath-cutting-distance"], "35.4");
    EXPECT_EQ(htmlText(sheets / "sheet.html", "//*[@id='circular-moves']"), "0");
}

// A drilling operation has no strategy section and only points as geometry,
// associated alone or chained: the page names its strategy and boxes its points.
TEST_F(SetupSheetTest, ADrillingOperationIsNamedAndBoxedByItsPoints) {
    const uint32_t id = addOperation(Parameters(Strategy::DRILLING, UNIT_MILLIMETERS), linesOnly);
    ASSERT_TRUE(mastercam::Geometry::attachPoint(id, Vector3D(10, 20, -5)));
    ASSERT_TRUE(mastercam::Geometry::attachPoint(id, Vector3D(60, 40, 0)));
    // The third point reaches the operation through a chain, the first two directly. Each of them
    // supplies a limit checked below: x 10 and y 20 come from the first, z 0 from the second, and
    // x 75 from the chained one, so losing any of them fails the test.
    control::ChainSpec chained = control::makeChain({{control::addPoint({75, 30, -2})}}, false);
    chained.point = true;
    ASSERT_NE(control::addChain(static_cast<int32_t>(id), chained), nullptr);
    ASSERT_TRUE(generate(id)) << toUTF8(sheet->getErrorText());
    EXPECT_EQ(values["geometry-minimum-x"], "10");
    EXPECT_EQ(values["geometry-maximum-x"], "75");
    EXPECT_EQ(values["geometry-minimum-y"], "20");
    EXPECT_EQ(values["geometry-maximum-z"], "0");
    EXPECT_EQ(htmlText(sheets / "sheet.html", "//*[@id='strategy']"),
              toUTF8(getStrategyDisplayName(Strategy::DRILLING)));
}

// The page shows what the machinist needs; the tool picture and the logo lie beside it.
TEST_F(SetupSheetTest, PageWithToolPictureAndLogo) {
    const uint32_t id = addOperation(withArcs);
    // A surface whose corner lies 5e-10 off zero: the box shows 0.
    control::addToolpathGeometry(static_cast<int32_t>(id),
                                 control::addSurface({{5e-10f, 0, -20, 50, 40, 0, 0, 40, -20}, {0, 1, 2}}),
                                 false);
    ASSERT_TRUE(generate(id)) << toUTF8(sheet->getErrorText());
    EXPECT_EQ(values["geometry-minimum-x"], "0");
    EXPECT_EQ(values["geometry-maximum-x"], "50");
    EXPECT_EQ(values["geometry-minimum-z"], "-20");

    const fs::path page = sheets / "sheet.html";
    // Ids start at 1 for the first operation of a test, hence also tool1.bmp and geometry1.bmp.
    EXPECT_EQ(htmlText(page, "//*[@id='operation-id']"), "1");
    EXPECT_EQ(htmlText(page, "//*[@id='tool-diameter']"), "10 mm");
    EXPECT_EQ(htmlText(page, "//*[@id='strategy']"), toUTF8(getStrategyDisplayName(Strategy::PARALLEL)));
    EXPECT_EQ(htmlText(page, "//img[@id='tool-image']/@src"), "tool1.bmp");
    EXPECT_EQ(htmlText(page, "//*[@id='machining-time']").substr(0, 2), "0:");
    const std::string bmp = qortest::readFile(sheets / "tool1.bmp");
    // 54 bytes of headers and 256 x 256 pixels of 3 bytes make 196662. A row takes 768 bytes, a
    // multiple of four, so BMP adds no padding. The size is asserted because the loop below relies
    // on the pixels starting at byte 54.
    ASSERT_EQ(bmp.size(), 54u + 256u * 256u * 3u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The ball mill is drawn: a good part of the picture is not white.
    size_t inked = 0;
    for (size_t at = 54; at + 2 < bmp.size(); at += 3) {
        // White is three 0xff bytes whatever the order of the colour channels, so the comparison
        // needs no knowledge of it.
        inked += bmp.compare(at, 3, "\xff\xff\xff") != 0 ? 1 : 0;
    }
    // A twentieth of 65536 pixels is 3276: enough to rule out an empty picture without fixing the
    // exact drawing.
    EXPECT_GT(inked, 256u * 256u / 20u);
    EXPECT_EQ(qortest::readFile(sheets / "varno-integration-logo.png"),
              qortest::readFile(installation / "stylesheets" / "varno-integration-logo.png"));
    // The geometry picture is only named among the parameters; generating the sheet writes no such
    // file.
    EXPECT_FALSE(fs::exists(sheets / "geometry1.bmp"));
}

// The NCI holds an inch part's toolpath in inches, the statistics measure it
// in millimetres: the page shows the figures the NC XML of the same NCI holds,
// under inch labels.
TEST_F(SetupSheetTest, AnInchSheetReadsAsItsNCXML) {
    // The document's unit is set before the operation is added, and the operation's own parameters
    // are in inches too.
    mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::ENGLISH);
    const uint32_t id = addOperation(Parameters(Strategy::PARALLEL, UNIT_INCHES), linesOnly);
    ASSERT_TRUE(generate(id)) << toUTF8(sheet->getErrorText());
    const fs::path page = sheets / "sheet.html";
    EXPECT_EQ(values["unit"], "inches");

    StringOutput xml;
    {
        // The inner scope ends the writer before its text is searched, so output made on
        // destruction would be included.
        XMLNCWriter writer(xml);
        ASSERT_TRUE(mastercam::BinaryNCIReader(static_cast<int32_t>(id)).import(writer));
    }
    // Collects the limits of all end points in the XML, to be compared with the page's toolpath
    // box.
    BoundingBox3D box;
    bool first = true;
    double fastest = 0;
    for (size_t at = xml.text.find(" to='"); at != std::string::npos; at = xml.text.find(" to='", at + 1)) {
        Vector3D p;
        // Five characters make up the searched text " to='", so the stream starts at the first
        // coordinate and reads three numbers separated by blanks.
        std::istringstream in(xml.text.substr(at + 5));
        // Fixes the decimal point, whatever the global locale of the process is.
        in.imbue(std::locale::classic());
        in >> p.x >> p.y >> p.z;
        // The first point starts the box, so the default-constructed one never takes part in the
        // limits; later points extend it in place and the comma expression yields the same box.
        box = first ? BoundingBox3D(p) : (box.extend(p), box);
        first = false;
    }
    for (size_t at = xml.text.find(" feed='"); at != std::string::npos;
         at = xml.text.find(" feed='", at + 1)) {
        double feed = 0;
        // Skips the seven characters of " feed='"; from_chars() stops by itself at the closing
        // quote and does not depend on a locale.
        std::from_chars(xml.text.data() + at + 7, xml.text.data() + xml.text.size(), feed);
        fastest = std::max(fastest, feed);
    }
    // Without a single end point the comparisons below would test an arbitrary box.
    ASSERT_FALSE(first) << xml.text;
    const auto cell = [&](int row, int column) {
        // XPath counts rows from 1 and the first row is passed over, so axis 0 is tr[2] and axis 2
        // is tr[4]. Column 1 holds the minimum and column 2 the maximum.
        return htmlText(page, "//table[@id='toolpath-box']/tr[" + std::to_string(row + 2) + "]/td[" +
                                  std::to_string(column) + "]");
    };
    // Writes a number as the page does: rounded to the given decimals and without trailing zeros,
    // so 35.4 at two decimals gives "35.4", not "35.40". The stream keeps its default of six
    // significant digits.
    const auto number = [](double value, double decimals = 4) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        const double scale = std::pow(10.0, decimals);
        text << std::round(value * scale) / scale;
        return text.str();
    };
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(cell(axis, 1), number(box.minimum[axis])) << axis;
        EXPECT_EQ(cell(axis, 2), number(box.maximum[axis])) << axis;
    }
    EXPECT_EQ(htmlText(page, "//table[@id='toolpath-box']/caption"), "Toolpath (in)");
    // The cut of 25.4 and 10 in, to the hundredth its six digits in millimetres hold.
    EXPECT_EQ(htmlText(page, "//*[@id='cutting-distance']"), number(35.4, 2) + " in");
    EXPECT_EQ(htmlText(page, "//*[@id='lead-distance']"), number(10, 2) + " in");
    EXPECT_EQ(htmlText(page, "//*[@id='maximum-feedrate']"), number(fastest));
    // Pins the reference itself: had no feed been found in the XML, fastest would still be 0.
    EXPECT_EQ(fastest, 1000);
    EXPECT_EQ(htmlText(page, "//caption[starts-with(., 'Feed rates')]"), "Feed rates (in/min)");
}

// Every sheet names the strategy as the pages do, 3D strategies with a
// section of their own and those without one alike, and the part by its file
// name, whatever the characters of its folder.
TEST_F(SetupSheetTest, TheStrategyByItsDisplayNameAndThePartByItsFileName) {
    // The folder holds a blank, "#" and "%41", which have a meaning of their own in a URL, and the
    // file name a letter outside ASCII. The page must still show just the last part of the path,
    // undamaged.
    mastercam::control::setGeometryFileName(fromUTF8((folder / "a b#%41/Würfel 1.part").string()));
    for (const auto strategy : {Strategy::PARALLEL_ROUGHING, Strategy::POCKET, Strategy::POCKET_2D,
                                Strategy::DRILLING, Strategy::ADAPTIVE_CLEARING_2D}) {
        SCOPED_TRACE(strategy);
        ASSERT_TRUE(generate(addOperation(Parameters(strategy, UNIT_MILLIMETERS), linesOnly)))
            << toUTF8(sheet->getErrorText());
        const fs::path page = sheets / "sheet.html";
        const std::string name = toUTF8(getStrategyDisplayName(strategy));
        EXPECT_EQ(htmlText(page, "//*[@id='strategy']"), name);
        const std::string heading = htmlText(page, "//section[@class='strategy']/h2");
        EXPECT_TRUE(heading == "<none>" || heading == "Strategy: " + name) << heading;
        EXPECT_EQ(htmlText(page, "//*[@id='part']"), "Würfel 1.part");
    }
    mastercam::control::setGeometryFileName(u"");
}

TEST_F(SetupSheetTest, StylesheetFolderRelativeOrAbsolute) {
    const uint32_t id = addOperation(linesOnly);
    // Relative: under the installation folder (the fixture's "stylesheets").
    ASSERT_TRUE(generate(id));
    // Absolute: used as it stands.
    const fs::path elsewhere = folder / "elsewhere";
    // Moving the folder away makes sure the second run cannot succeed through the relative
    // default.
    fs::rename(installation / "stylesheets", elsewhere);
    Options::options().set(&Options::Values::stylesheetFolder, fromUTF8(elsewhere.string()));
    // Removes the first run's page, so that the one found afterwards must come from the absolute
    // folder.
    fs::remove_all(sheets);
    ASSERT_TRUE(generate(id));
    EXPECT_TRUE(fs::exists(sheets / "sheet.html"));
    // A folder without the stylesheet: false, no text, nothing written.
    Options::options().set(&Options::Values::stylesheetFolder, std::u16string(u"stylesheets"));
    // The rename above took the installation's "stylesheets" away, so the relative name now leads
    // to no stylesheet.
    fs::remove_all(sheets);
    EXPECT_FALSE(generate(id));
    EXPECT_TRUE(sheet->getErrorText().empty());
    // Not even the output folder appears when the stylesheet is missing.
    EXPECT_FALSE(fs::exists(sheets));
}

// Without a pixel format the page names the fallback picture, copied from the
// stylesheet folder unless a file of that name is there.
TEST_F(SetupSheetTest, FallbackPictureWhenTheToolCannotBeDrawn) {
    const uint32_t id = addOperation(linesOnly);
    platform::ui::WglFaults faults;
    // Makes the choice of a pixel format fail, which leaves the sheet no way to draw the tool.
    faults.choosePixelFormat = true;
    platform::ui::setWglFaults(faults);
    ASSERT_TRUE(generate(id));
    EXPECT_EQ(values["tool-image-url"], "tool1.png");
    EXPECT_EQ(htmlText(sheets / "sheet.html", "//img[@id='tool-image']/@src"), "tool1.png");
    EXPECT_EQ(qortest::readFile(sheets / "tool1.png"),
              qortest::readFile(installation / "stylesheets" / "tool.png"));
    // The failed drawing must not leave a bitmap next to the fallback picture.
    EXPECT_FALSE(fs::exists(sheets / "tool1.bmp"));

    // The fault is still set, so the second run falls back again and meets a file that already
    // bears the name it would copy to.
    writeText(sheets / "tool1.png", "the user's own picture");
    ASSERT_TRUE(generate(id));
    EXPECT_EQ(qortest::readFile(sheets / "tool1.png"), "the user's own picture");
}

TEST_F(SetupSheetTest, SecondRunReplacesPageAndPictureAndKeepsTheLogo) {
    const uint32_t id = addOperation(linesOnly);
    // All three names exist beforehand but are treated differently: page and tool bitmap are made
    // anew for each run, while a logo already there is kept as the user's own.
    writeText(sheets / "sheet.html", "old page");
    writeText(sheets / "tool1.bmp", "old picture");
    writeText(sheets / "varno-integration-logo.png", "the shop's logo");
    ASSERT_TRUE(generate(id));
    EXPECT_EQ(htmlText(sheets / "sheet.html", "//*[@id='operation-id']"), "1");
    EXPECT_EQ(qortest::readFile(sheets / "tool1.bmp").substr(0, 2), "BM");
    EXPECT_EQ(qortest::readFile(sheets / "varno-integration-logo.png"), "the shop's logo");
    // Nothing but the page, its pictures and the logo: no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(sheets), fs::directory_iterator()), 3);
}

TEST_F(SetupSheetTest, StylesheetFailuresLeaveTheirTextAndNoPage) {
    struct Case {
        const char* name;
        std::string stylesheet;
        std::vector<std::string> expected;  // pieces of the error text, in order
    };
    const std::string head =
        "<?xml version='1.0'?>\n"
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>\n";
    const Case cases[] = {
        {"not well-formed",
         head + "  <xsl:template match='/'>\n    <p>unclosed\n  </xsl:template>\n",
         {"Failed to load stylesheet.\n\nError code: 0x",
          "\nLine number: 5\nLine: </xsl:template>\nDescription: "}},
        {"not a stylesheet",
         "<?xml version='1.0'?>\n<page>no XSLT here</page>\n",
         {"Failed to transform document.\n\nError code: 0x", "\nDescription: "}},
        {"terminates itself",
         head + "<xsl:template match='/'><xsl:message terminate='yes'>stop</xsl:message></xsl:template>\n" +
             "</xsl:stylesheet>\n",
         {"Failed to transform document.\n\nError code: 0x", "\nDescription: ", "stop"}},
    };
    const uint32_t id = addOperation(linesOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the stylesheet in the fixture's installation, where the default relative
        // folder leads.
        writeText(installation / "stylesheets" / "html-setup-sheet.xsl", c.stylesheet);
        // A page left by an earlier case would spoil the check that none is written.
        fs::remove_all(sheets);
        EXPECT_FALSE(generate(id));
        const std::string error = toUTF8(sheet->getErrorText());
        size_t at = 0;
        for (const std::string& piece : c.expected) {
            // Each search starts where the previous piece was found, which enforces the order.
            // Error codes and parser wording between the pieces are left open.
            at = error.find(piece, at);
            ASSERT_NE(at, std::string::npos) << "missing \"" << piece << "\" in\n" << error;
        }
        EXPECT_FALSE(fs::exists(sheets / "sheet.html"));
    }
}

TEST_F(SetupSheetTest, OperationsThatAreNotTheAddInsWriteNothing) {
    // Added with 1 as its last argument, this operation does not count as the add-in's, and the
    // sheet declines it.
    const uint32_t host = addOperation(Parameters(), linesOnly, 1);
    EXPECT_FALSE(generate(host));
    // No operation has this id; the outcome is the same quiet false, which the empty error text
    // tells apart from a stylesheet failure.
    EXPECT_FALSE(generate(9999));
    EXPECT_TRUE(sheet->getErrorText().empty());
    EXPECT_FALSE(fs::exists(sheets));

    // Without the application context generate() throws instead of returning false. The sheet is
    // constructed after the context is gone, so construction alone must not need it.
    ApplicationContext::destroy();
    SetupSheet orphan(path("sheets/sheet.html"), addOperation(linesOnly));
    EXPECT_THROW(orphan.generate(), NullPointerException);
}
