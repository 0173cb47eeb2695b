// The function table: its text byte for byte, and the resource library beside it.

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "repair/FunctionTable.h"
#include "repair/tests/RepairTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace repairtest;

// These tests pin the function table's text to golden files and then use buildFunctionTableText as
// the expected value when writeFunctionTable works on a real folder. A wrong text therefore shows
// up in the first test, and a wrong choice between the two texts in the second. The last test
// covers a table that cannot be written.
TEST(FunctionTableTest, TextIsTheGoldenOneWithOrWithoutResourceLibrary) {
    for (bool resource : {true, false}) {
        const std::string text = buildFunctionTableText(resource);
        const std::string golden =
            std::string(QOR_TEST_DATA) + (resource ? "/qor-resource.ft" : "/qor-same.ft");
        EXPECT_EQ(text, qortest::goldenText(golden, text)) << golden;
    }
}

TEST(FunctionTableTest, InstallsOrRemovesTheResourceLibraryAndSaysWhichInTheTable) {
    qortest::TempFolder temp;
    const fs::path hooks = temp / "Chooks";
    writeFile(temp / "qor_de.dll", "resources-de");
    // Earlier files are put in place so that the first case has to replace them, not merely create
    // them.
    writeFile(hooks / "qor_res.dll", "earlier");
    writeFile(hooks / "qor.ft", "earlier table");

    struct Case {
        const char* name;
        fs::path library;           // empty: none chosen
        const char* resourceAfter;  // null: no file
        bool installed;
    };
    // The cases share one folder and depend on their order: "missing" expects the library that
    // "chosen" left, "none" removes it, and "none again" starts without one.
    const Case cases[] = {
        {"chosen", temp / "qor_de.dll", "resources-de", true},
        // A copy that fails keeps the earlier library and the table falls back to the add-in library.
        {"missing", temp / "qor_xx.dll", "resources-de", false},
        {"none", fs::path(), nullptr, false},
        {"none again", fs::path(), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFunctionTable(wide(hooks), wide(c.library));
        EXPECT_EQ(qortest::readFile(hooks / "qor.ft"), buildFunctionTableText(c.installed));
        EXPECT_EQ(fs::exists(hooks / "qor_res.dll"), c.resourceAfter != nullptr);
        if (c.resourceAfter != nullptr) {
            EXPECT_EQ(qortest::readFile(hooks / "qor_res.dll"), c.resourceAfter);
        }
        // The table alone makes one file, the table with the library two.
        EXPECT_EQ(snapshot(hooks).size(), c.resourceAfter != nullptr ? 2u : 1u);  // no temporary file left
    }
}

TEST(FunctionTableTest, TableThatCannotBeReplacedKeepsItsContent) {
    qortest::TempFolder temp;
    const fs::path hooks = temp / "Chooks";
    writeFile(hooks / "qor.ft", "earlier table");
    fs::permissions(hooks / "qor.ft", fs::perms::owner_read);
    writeFunctionTable(wide(hooks), u"");
    EXPECT_EQ(qortest::readFile(hooks / "qor.ft"), "earlier table");
    // The one file is the table itself; a leftover from the failed attempt would make it two.
    EXPECT_EQ(snapshot(hooks).size(), 1u);
}

}  // namespace
