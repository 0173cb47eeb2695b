/*
 * Checks how drill cycle labels are read from a post file: an XML block between marker lines
 * becomes one record for each known cycle, appended to the caller's vector. One test compares the
 * records of a stored fixture; the other writes small posts to a temporary folder to try marker
 * placement and failures. In those cases a false answer goes with no records added.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TestPaths.h"
#include "qor/mastercam/DrillCycleLabels.h"
#include "testsupport/TestEnvironment.h"

namespace {

using Label = DrillCycleLabels::Label;

// Differs from a shown label without text only in the first flag; the second is true in both.
const Label HIDDEN{"", false, true};

std::string fixture(const char* name) { return std::string(QOR_TEST_DATA) + "/posts/" + name; }

// Reads the labels of a post file holding `text`.
bool readPost(const std::string& text, std::vector<DrillCycleLabels>& labels) {
    qortest::TempFolder folder;
    const std::string path = (folder / "post.pst").string();
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before it is read. Binary mode keeps the line ends as the case wrote them,
    // including the \r\n one.
    std::ofstream(path, std::ios::binary) << text;
    return readDrillCycleLabels(path, labels);
}

}  // namespace

TEST(DrillCycleLabelsTest, ReadsTheKnownCyclesOfThePostFile) {
    std::vector<DrillCycleLabels> labels;
    ASSERT_TRUE(readDrillCycleLabels(fixture("labels.pst"), labels));
    ASSERT_EQ(labels.size(), 3u);  // misspelt and unknown cycle names skipped

    // The whole record is compared, so the fields not set here must have kept their defaults in
    // the record read.
    DrillCycleLabels peck;
    peck.cycle = 1;
    peck.firstPeck = Label{"Peck", true, true};
    peck.subsequentPeck = Label{"Next peck", true, true};
    peck.dwell = HIDDEN;
    EXPECT_EQ(labels[0], peck);

    // A tag over two lines; the later of two texts wins; no text child is an empty shown label.
    EXPECT_EQ(labels[1].cycle, 3);
    EXPECT_EQ(labels[1].description, (Label{"Rigid tap", true, true}));
    EXPECT_EQ(labels[1].depth, (Label{"Full depth", true, true}));
    EXPECT_EQ(labels[1].clearance, (Label{"", true, true}));
    EXPECT_EQ(labels[2].cycle, 19);
    EXPECT_EQ(labels[2].retractAmount, (Label{"Back off", true, true}));
}

TEST(DrillCycleLabelsTest, MarkersAndFailures) {
    // Holds a single cycle, bore1, so a successful read yields one record. The line break at its
    // end puts an end marker that follows on a line of its own.
    const std::string document =
        "<mp_xml_post_text><control><bore1><shift><text>Shift</text></shift></bore1></control>"
        "</mp_xml_post_text>\n";
    struct Case {
        const char* name;
        std::string text;
        bool answer;
        size_t records;
    };
    // The unparsable block and the well-formed one without cycles both answer false, so finding
    // the markers is not enough. Junk after the end line does no harm, because it lies outside the
    // block.
    const Case cases[] = {
        {"plain block", "[CTRL_TEXT_XML_BEGIN]\n" + document + "[CTRL_TEXT_XML_END]\n", true, 1},
        // The begin line is not searched for the end marker: the document runs on.
        {"markers on one line", "[CTRL_TEXT_XML_BEGIN] [CTRL_TEXT_XML_END]\n" + document, true, 1},
        {"no end line", "x [CTRL_TEXT_XML_BEGIN] y\r\n" + document, true, 1},
        {"no begin line", document, false, 0},
        {"does not parse", "[CTRL_TEXT_XML_BEGIN]\n<mp_xml_post_text><control>\n[CTRL_TEXT_XML_END]\n", false,
         0},
        {"no cycles", "[CTRL_TEXT_XML_BEGIN]\n<mp_xml_post_text/>\n[CTRL_TEXT_XML_END]\n", false, 0},
        {"nothing after the end", "[CTRL_TEXT_XML_BEGIN]\n" + document + "[CTRL_TEXT_XML_END]\n<junk", true,
         1},
    };
    for (const Case& c : cases) {
        std::vector<DrillCycleLabels> labels;
        EXPECT_EQ(readPost(c.text, labels), c.answer) << c.name;
        EXPECT_EQ(labels.size(), c.records) << c.name;
    }
    std::vector<DrillCycleLabels> labels;
    EXPECT_FALSE(readDrillCycleLabels(fixture("missing.pst"), labels));
    EXPECT_TRUE(labels.empty());

    // Records are appended to what the vector holds.
    labels.resize(2);
    // Two records were there and the fixture adds three, which makes five.
    EXPECT_TRUE(readDrillCycleLabels(fixture("labels.pst"), labels));
    EXPECT_EQ(labels.size(), 5u);
}
