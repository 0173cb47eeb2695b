/*
 * Checks which parameters documents are accepted for a strategy and what the error says about the
 * others. Small documents are put together from a shared head and tail with the strategy's element
 * between them, written to a temporary folder and passed to checkParametersDocument by path. A
 * second test makes sure that neither an external entity nor a path that looks like an address
 * brings in content from elsewhere.
 */
#include "standins/mastercam/qorhost/ParametersDocumentCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Leaves the root element open; a text is well-formed only once kTail closes it.
const std::string kHead =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<parameters xmlns='http://www.varno.example/xml/2003/qor-parameters/1.0' version='1.0'>"
    "<meta/><tool/><linking/>";
const std::string kTail = "<geometry/><operation><title>t</title></operation></parameters>\n";

}  // namespace

TEST(QorhostParametersDocumentCheck, ReadableWholeDocumentsOfTheStrategyPass) {
    qortest::TempFolder folder;
    // The name must match the "a folder" case plus the ending the loop adds, so that case's path
    // leads to a directory.
    fs::create_directories(folder / "a folder.param.xml");
    // In "cut short", 180 characters take in the 150 of kHead, the 24 of the strategy element and
    // 6 of "<geometry/>": the wanted element is complete, yet the document must still be refused.
    // "horizontal clearing" shows that an underscore in the strategy matches a hyphen in the
    // element's name.
    struct Case {
        const char* name;
        std::string text;  // the file's content; "-": no file
        std::string strategy;
        std::string error;  // empty: passes; else a part of the error
    } cases[] = {
        {"parallel", kHead + "<parallel stepover='1'/>" + kTail, "parallel", ""},
        {"horizontal clearing", kHead + "<horizontal-clearing/>" + kTail, "horizontal_clearing", ""},
        {"missing", "-", "parallel", "cannot read the parameters document '"},
        {"a folder", "-", "parallel", "not a file"},
        {"empty", "", "parallel", "the file is empty"},
        {"cut short", (kHead + "<parallel stepover='1'/>" + kTail).substr(0, 180), "parallel",
         "is damaged: line "},
        {"not XML", "stepover = 2\n", "parallel", "is damaged: line 1"},
        {"another root", "<operation><parallel/></operation>", "parallel",
         "is not a parameters document (its root element is 'operation')"},
        {"another strategy", kHead + "<scallop/>" + kTail, "parallel",
         "holds no parameters of the parallel strategy (it is a document of the scallop strategy)"},
        {"a strategy's name deeper down", kHead + "<geometry><parallel/></geometry>" + kTail, "parallel",
         "holds no parameters of the parallel strategy"},
        {"no strategy", kHead + kTail, "scallop", "holds no parameters of the scallop strategy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / (std::string(c.name) + ".param.xml");
        // "-" differs from "", which does write a file, an empty one.
        if (c.text != "-") {
            qortest::writeFile(path, c.text);
        }
        std::string error;
        EXPECT_EQ(qorhost::checkParametersDocument(path.string(), c.strategy, error), c.error.empty());
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            // Only a part is compared, since the full message may also hold the path or the
            // parser's own words.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// Only opening the file is done with the path: one that reads as an address
// or names an external entity loads nothing from outside.
TEST(QorhostParametersDocumentCheck, NothingOutsideTheFileIsLoaded) {
    qortest::TempFolder folder;
    // Holds the very element the check looks for: if the entity were expanded, the root would gain
    // a parallel child.
    qortest::writeFile(folder / "secret.txt", "<parallel/>");
    const fs::path document = folder / "entity.param.xml";
    qortest::writeFile(document, "<?xml version='1.0'?>\n<!DOCTYPE parameters [<!ENTITY s SYSTEM '" +
                                     (folder / "secret.txt").string() +
                                     "'>]>\n<parameters xmlns='urn:x'>&s;</parameters>\n");
    std::string error;
    EXPECT_FALSE(qorhost::checkParametersDocument(document.string(), "parallel", error));
    // Reuses error, so the search below also shows that this call replaced the message of the one
    // before.
    EXPECT_FALSE(qorhost::checkParametersDocument("http://localhost/x.param.xml", "parallel", error));
    EXPECT_NE(error.find("cannot read the parameters document 'http://localhost/x.param.xml'"),
              std::string::npos)
        << error;
}
