/*
 * Checks the XML form of a parameter set in both directions: a set written to text or to a file,
 * and text or a file read back into a set. `documentText` yields real written output, while
 * `document` wraps hand-made sections in a root, so that a case can go wrong in one chosen place.
 * A read reports success as a bool and fills a target the caller supplies, so the tests look at
 * the result and at what the target holds afterwards. A unit goes along with each write and read,
 * and a document read with the other unit is refused. The export tests also cover paths that
 * cannot be written and a disk that runs full.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/CodePage.h"
#include "base/xml/DOM.h"
#include "qor/document/ParametersDocument.h"
#include "qor/parameters/Parameters.h"
#include "testsupport/TestEnvironment.h"

namespace {

using enum ParameterID;

// Has to equal the namespace the writer puts on the root, which the prolog test compares character
// by character.
const std::string kNamespace = "http://www.varno.example/xml/2003/qor-parameters/1.0";
// A linking section that reads without error in millimetres. A document lacking the section, or
// the policy inside it, is refused, so the readable documents built by hand here include this one.
const std::string kLinking = "<linking unit='millimeters'><retraction-policy policy='minimum'/></linking>";

// The closing tag is appended whatever the body holds, so a body ending in an open `<geometry>`
// gives mismatched tags. Passing another `root` lets a case change the version or leave it out.
std::u16string document(const std::string& body,
                        const std::string& root = "<parameters xmlns='" + kNamespace + "' version='1.0'>") {
    return fromUTF8(root + body + "</parameters>");
}

std::string documentText(const Parameters& set, int32_t unit) {
    return toUTF8(DOM::getXML(createParametersDocument(set, unit)));
}

TEST(ParametersDocumentTest, DocumentStartsWithItsPrologAndRootAndHoldsNoWhiteSpace) {
    const std::string text = documentText(Parameters(Strategy::POCKET, UNIT_MILLIMETERS), UNIT_MILLIMETERS);
    const std::string prolog =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
        "<?xml-stylesheet type='text/xsl' href='qor-parameters.xsl'?>"
        "<!--Use a standards compliant web browser to view this file-->"
        "<!--Lumaro for Mastercam 24.0.0.32854-->"
        "<parameters xmlns=\"" +
        kNamespace + "\" version=\"1.0\"><meta major=\"24\" minor=\"0\" micro=\"0\" build=\"32854\"/><tool ";
    // The library may break the line after each top-level node of the prolog.
    std::string compact = text;
    std::erase(compact, '\n');
    // `substr` stops at the end of a shorter string, so a document cut short fails this comparison
    // instead of throwing.
    EXPECT_EQ(prolog, compact.substr(0, prolog.size()));
    const size_t root = text.find("<parameters");
    ASSERT_NE(std::string::npos, root);
    // Taken from the root's start tag up to its end tag, which leaves the line breaks permitted in
    // the prolog out of the search below.
    const std::string body = text.substr(root, text.rfind("</parameters>") - root);
    // Only white space straight after a `>` counts, since the blanks between attributes belong to
    // the tags.
    for (const char* space : {">\n", "> ", ">\t", ">\r"}) {
        EXPECT_EQ(std::string::npos, body.find(space)) << space;
    }
    // The first and the last hit being the same place means the namespace is declared once, on the
    // root, and not repeated on the sections.
    EXPECT_EQ(text.find("xmlns="), text.rfind("xmlns="));
    EXPECT_NE(std::string::npos, text.find("<linking unit=\"millimeters\">"));
}

TEST(ParametersDocumentTest, WrittenDocumentsReadBackAndSaveToFiles) {
    for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        const Parameters set(Strategy::CONTOUR, unit);
        Parameters target;
        EXPECT_TRUE(readParametersFromText(fromUTF8(documentText(set, unit)), unit, target));
        Parameters otherUnit;
        // `1 - unit` names the other unit, which relies on the two being numbered 0 and 1. The
        // refused read gets its own target, so `target` stays fit for the comparison with the file
        // below.
        EXPECT_FALSE(readParametersFromText(fromUTF8(documentText(set, unit)), 1 - unit, otherUnit));

        const std::filesystem::path path =
            std::filesystem::path(testing::TempDir()) / ("parameters-" + std::to_string(unit) + ".param.xml");
        ASSERT_TRUE(exportParametersToFile(set, path.u16string(), unit));
        Parameters fromFile;
        EXPECT_TRUE(readParametersFromFile(path.u16string(), unit, fromFile));
        // One set came from text and the other from the exported file; equal entries show that
        // both routes carry the same content.
        EXPECT_EQ(target.getEntries(), fromFile.getEntries());
        // The same file named by a URL instead of a path. It is read into a set that is already
        // filled, so only the result is checked.
        EXPECT_TRUE(readParametersFromFile(fromUTF8(qortest::fileURL(path)), unit, fromFile));
        std::filesystem::remove(path);
    }
    Parameters target;
    EXPECT_FALSE(readParametersFromFile(u"/no/such/file.param.xml", UNIT_MILLIMETERS, target));
    EXPECT_FALSE(
        exportParametersToFile(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS), u"/no/such/dir/x.xml", 1));
    // A set lacking what a section writes gives no document.
    EXPECT_TRUE(createParametersDocument(Parameters(), UNIT_MILLIMETERS).isEmpty());
}

// Each document fails; what the holder section stored before the failure stays.
TEST(ParametersDocumentTest, FailuresStopTheReadAndKeepWhatWasRead) {
    // The 33 serves as a marker. Each target starts with 1, so 33 afterwards means this section
    // was stored before the read failed, and 1 means it was not.
    const std::string holder = "<holder><collision-max-tilt-angle value='33'/></holder>";
    const std::string tool = "<tool type='drill' unit='inches'/>";
    struct Case {
        const char* what;
        std::u16string text;
        // False where the read fails ahead of the holder section, and also for the external
        // entity, whose document contains no tilt angle.
        bool holderRead = true;
    };
    // Where `kLinking` follows the faulty element, the failure cannot be put down to a missing
    // linking section. The two faulty holder values sit in a second holder section, so the 33 from
    // the first one is already stored.
    const Case cases[] = {
        {"malformed", document(holder + kLinking + "<geometry>")},
        {"other namespace inside an ignored section",
         document(holder + kLinking + "<unknown><x xmlns='urn:other'/></unknown>")},
        {"other namespace at a section", document(holder + kLinking + "<geometry xmlns='urn:other'/>")},
        {"root name", fromUTF8("<other xmlns='" + kNamespace + "'>" + holder + "</other>"), false},
        {"root version", document(holder + kLinking, "<parameters xmlns='" + kNamespace + "' version='1.1'>"),
         false},
        {"meta without build", document(holder + "<meta major='1' minor='0' micro='0'/>" + kLinking)},
        {"tool type", document(holder + "<tool type='Drill' unit='inches'/>" + kLinking)},
        {"tool without type", document(holder + "<tool unit='inches'/>" + kLinking)},
        {"tool unit", document(holder + "<tool type='drill' unit='mm'/>" + kLinking)},
        {"linking unit", document(holder + "<linking unit='inches'/>" + kLinking)},
        {"linking without unit", document(holder + "<linking/>" + kLinking)},
        {"strategy unit", document(holder + kLinking + "<pocket unit='inches'/>")},
        {"2D section unit", document(holder + kLinking + "<contour-2d/>")},
        {"holder yes-no",
         document(holder + kLinking + "<holder><collision-tilt-4-axis enabled='true'/></holder>")},
        {"holder mode",
         document(holder + kLinking + "<holder><collision-holder-mode value='off'/></holder>")},
        {"no retraction policy", document(holder + tool + "<linking unit='millimeters'/>")},
        {"no linking", document(holder + tool)},
        {"bad retraction policy",
         document(holder + "<linking unit='millimeters'><retraction-policy policy='Full'/></linking>")},
        // External entities are never read.
        {"external entity",
         fromUTF8("<!DOCTYPE parameters [<!ENTITY e SYSTEM 'file:///etc/hostname'>]>") +
             document("<holder><collision-holder-mode value='&e;'/></holder>" + kLinking),
         false},
        {"empty", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parameters target;
        // A fresh target for each case, so a 33 left by an earlier one cannot pass for a section
        // read in this one.
        target.set<double>(HOLDER_COLLISION_MAX_TILT_ANGLE, 1);
        EXPECT_FALSE(readParametersFromText(c.text, UNIT_MILLIMETERS, target));
        EXPECT_EQ(c.holderRead ? 33 : 1, target.get<double>(HOLDER_COLLISION_MAX_TILT_ANGLE));
    }
}

TEST(ParametersDocumentTest, FrameAcceptsWhatItMaySkip) {
    Parameters target;
    target.set<int>(STRATEGY, Strategy::CONTOUR_2D);
    // No version on the root; unknown sections and "parameter" elements are skipped whole;
    // the children of boundaries and fillet are accepted.
    EXPECT_TRUE(readParametersFromText(
        document("<parameter name='a' value='b'/><unknown><holder><x/></holder></unknown>" + kLinking +
                     "<boundaries><x/></boundaries><fillet><x><y/></x></fillet>",
                 "<parameters xmlns='" + kNamespace + "'>"),
        UNIT_MILLIMETERS, target));
    EXPECT_EQ(Strategy::CONTOUR_2D, target.get<int>(STRATEGY));
    // `minimum` in `kLinking` is stored as 1.
    EXPECT_EQ(1, target.get<int>(LINKING_RETRACTION_POLICY));

    // Two strategy sections: the second one's strategy wins. The end of a 2D
    // section returns to the document level, so linking after it is still read.
    EXPECT_TRUE(readParametersFromText(document("<pocket unit='millimeters'><x/></pocket><contour-2d "
                                                "unit='millimeters'><x/></contour-2d>"
                                                "<scallop unit='millimeters'/>" +
                                                kLinking),
                                       UNIT_MILLIMETERS, target));
    EXPECT_EQ(Strategy::SCALLOP, target.get<int>(STRATEGY));

    // A document written for a strategy without a section leaves the target's strategy alone.
    Parameters twoD;
    // Starts with a strategy other than the one the document was written for, so an overwritten
    // value would show.
    twoD.set<int>(STRATEGY, Strategy::POCKET);
    EXPECT_TRUE(readParametersFromText(
        fromUTF8(documentText(Parameters(Strategy::CONTOUR_2D, UNIT_INCHES), UNIT_INCHES)), UNIT_INCHES,
        twoD));
    EXPECT_EQ(Strategy::POCKET, twoD.get<int>(STRATEGY));
}

// The export used to truncate the old file before a full disk refused the new one.
TEST(ParametersDocumentTest, AnExportThatFailsLeavesTheOldFileWhole) {
    qortest::TempFolder folder;
    const std::filesystem::path path = folder / "set.param.xml";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // export touches the same path.
    std::ofstream(path, std::ios::binary) << "old";
    const Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
    // The callback turns the export's bool into a number, so the 0 expected below means that the
    // export itself reported the failure.
    const int outcome = qortest::runOnFullDisk(
        [&] { return exportParametersToFile(set, path.u16string(), UNIT_MILLIMETERS) ? 1 : 0; }, 1024);
    EXPECT_EQ(0, outcome);
    EXPECT_EQ("old", qortest::readFile(path));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp"));  // nothing left beside
    }
}

}  // namespace
