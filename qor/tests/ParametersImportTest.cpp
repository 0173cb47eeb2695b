// Importing a parameter set from a document the user picks: the file dialog's
// request, the folder kept in the registry, and which documents are refused.

#include "qor/ui/manager/ParametersImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "base/system/Registry.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "qor/Product.h"
#include "qor/parameters/Parameters.h"
#include "qor/tests/DocumentTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace ui = platform::ui;

namespace {

// Gives each test a temporary home folder for its documents and stands in for the user at the file
// dialog. The import is then judged by the set it returns, the logged dialogs and message boxes,
// and the folder left in the registry.
class ParametersImportTest : public ::testing::Test {
protected:
    qortest::TempFolder home;

    // The tests count the records in both logs, so these start out empty.
    void SetUp() override {
        getNativeLocale(u"Built-in");
        ui::clearMessageBoxLog();
        ui::clearFileDialogLog();
    }

    // Opened anew at each call, so a check reads what the registry holds at that moment. Write
    // access is needed by the test that plants an earlier folder.
    static RegistryKey uiKey() {
        return RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\ui",
                                 RegistryKey::kReadWrite, RegistryKey::kDefaultView);
    }
    static std::u16string storedFolder() {
        return uiKey().getText(std::u16string(IMPORT_EXPORT_FOLDER_VALUE)).valueOr(u"<none>");
    }
    // A file dialog that answers `path`, or cancels for an empty one.
    static ui::CommonDialogProvider choose(const std::filesystem::path& path) {
        // The path is captured by copy: callers pass temporaries such as `folder /
        // "spiral.param.xml"`, which are gone by the time the dialog is asked.
        return {[path](const ui::FileDialogRequest&) {
                    return ui::FileDialogOutcome{!path.empty(), fromUTF8(path.string()), 1, {}};
                },
                nullptr, nullptr};
    }
    // A millimetre set with a tool in inches, so a tool whose unit was replaced by the set's would
    // be noticed.
    static Parameters spiral() {
        Parameters set(Strategy::SPIRAL, UNIT_MILLIMETERS);
        set.title = u"Imported spiral";
        set.tool.type = TOOL_BALL_END_MILL;
        set.tool.unit = UNIT_INCHES;
        set.tool.number = 7;
        set.tool.diameter = 0.25;
        set.tool.cornerRadius = 0.125;
        set.tool.bodyLength = 2;
        set.tool.shoulderLength = 1.5;
        set.tool.fluteLength = 0.75;
        return set;
    }
};

}  // namespace

TEST_F(ParametersImportTest, CancelAsksForAParametersDocumentAndKeepsTheFolder) {
    // This one value is checked twice: the dialog has to start in it, and the cancel has to leave
    // it as it is.
    uiKey().setText(std::u16string(IMPORT_EXPORT_FOLDER_VALUE), u"/earlier/folder");
    const ui::CommonDialogProviderScope cancel(choose({}));
    EXPECT_FALSE(importParametersFromDocument(nullptr, UNIT_MILLIMETERS).isValid());

    const std::vector<ui::FileDialogRequest> requests = ui::fileDialogLog();
    ASSERT_EQ(requests.size(), 1u);
    const ui::FileDialogRequest& asked = requests[0];
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.title, u"Import parameters from document");
    EXPECT_EQ(asked.initialFolder, u"/earlier/folder");
    // The length is given because the text contains null characters, and a constructor without it
    // would stop at the first. The count is 24 for the label, 1 null, 11 for the pattern and 2
    // closing nulls: 38.
    EXPECT_EQ(asked.filter, std::u16string(u"Parameters (*.param.xml)\0*.param.xml\0\0", 38));
    EXPECT_EQ(asked.filterIndex, 1u);
    EXPECT_EQ(asked.defaultExtension, u"xml");
    // The mask picks out two flags and the comparison wants just the first, so the path flag must
    // be absent.
    EXPECT_EQ(asked.flags & (ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST), ui::OFN_FILEMUSTEXIST);
    EXPECT_EQ(storedFolder(), u"/earlier/folder");
    EXPECT_TRUE(ui::messageBoxLog().empty());
}

TEST_F(ParametersImportTest, ADocumentInTheParametersNamespaceGivesItsSet) {
    const std::filesystem::path folder = home / "documents";
    std::filesystem::create_directories(folder);
    qortest::writeFile(folder / "spiral.param.xml", qortest::writtenDocument(spiral(), UNIT_MILLIMETERS));
    const ui::CommonDialogProviderScope pick(choose(folder / "spiral.param.xml"));
    const Validified<Parameters> imported = importParametersFromDocument(nullptr, UNIT_MILLIMETERS);
    ASSERT_TRUE(imported.isValid());
    EXPECT_EQ(imported->title, u"Imported spiral");
    EXPECT_EQ(imported->get<Strategy::Type>(ParameterID::STRATEGY), Strategy::SPIRAL);
    // The operation made of it takes the document's tool, not a blank record.
    const ToolSpecification& tool = imported->tool;
    // Binding the reference to a member of the temporary set keeps that whole set alive to the end
    // of the test.
    const ToolSpecification& written = spiral().tool;
    EXPECT_EQ(tool.type, written.type);
    EXPECT_EQ(tool.unit, written.unit);
    EXPECT_EQ(tool.number, written.number);
    for (const auto& [got, wanted] :
         {std::pair{tool.diameter, written.diameter}, std::pair{tool.cornerRadius, written.cornerRadius},
          std::pair{tool.bodyLength, written.bodyLength},
          std::pair{tool.shoulderLength, written.shoulderLength},
          std::pair{tool.fluteLength, written.fluteLength}}) {
        EXPECT_DOUBLE_EQ(got, wanted);
    }
    // Appending an empty name adds a trailing separator: the folder is stored with one.
    EXPECT_EQ(std::filesystem::path(toUTF8(storedFolder())), folder / "");
    EXPECT_TRUE(ui::messageBoxLog().empty());
}

TEST_F(ParametersImportTest, RefusedDocumentsAreNamedInAnErrorBoxAndTheFolderIsStillKept) {
    // One readable document is the source for the namespace cases, the cut-off case and the
    // wrong-unit case, so each of these differs from it in one point.
    const std::string written = qortest::writtenDocument(spiral(), UNIT_MILLIMETERS);
    const std::string uri = "http://www.varno.example/xml/2003/qor-parameters/1.0";
    // If the address were not in the text, `withNamespace` would return it unchanged and its cases
    // would prove nothing.
    ASSERT_NE(written.find(uri), std::string::npos);
    // Replaces each occurrence and resumes after the inserted text, so a replacement that itself
    // contained the address could not loop forever.
    auto withNamespace = [&](const std::string& other) {
        std::string text = written;
        for (size_t at = text.find(uri); at != std::string::npos; at = text.find(uri, at + other.size())) {
            text.replace(at, uri.size(), other);
        }
        return text;
    };
    const std::u16string notParameters = u"The selected document is not a parameter document.";
    const std::u16string failed = u"Failed to import parameters from document.";
    struct Case {
        const char* name;
        std::string text;
        int32_t unit;
        std::u16string message;
    };
    // Two messages are told apart: a readable document whose root is in another namespace is
    // called no parameter document, and the rest get the general failure. The address that differs
    // only in letter case shows that namespaces are compared exactly.
    const Case cases[] = {
        {"not XML", "this is no document", UNIT_MILLIMETERS, failed},
        {"empty file", "", UNIT_MILLIMETERS, failed},
        {"namespace in other letter case",
         withNamespace("http://www.varno.example/xml/2003/QOR-parameters/1.0"), UNIT_MILLIMETERS,
         notParameters},
        {"another namespace", withNamespace("urn:other"), UNIT_MILLIMETERS, notParameters},
        {"cut off after the root", written.substr(0, written.size() / 2), UNIT_MILLIMETERS, failed},
        {"written for the other unit", written, UNIT_INCHES, failed},
        {"no strategy to make an operation of", "<parameters xmlns='" + uri + "'/>", UNIT_MILLIMETERS,
         failed},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so the check of the stored folder cannot pass on what
        // the case before it left behind.
        const std::filesystem::path folder = home / ("case" + std::to_string(++index));
        std::filesystem::create_directories(folder);
        qortest::writeFile(folder / "refused.param.xml", c.text);
        // Emptied for each case, because exactly one box is expected from the import that follows.
        ui::clearMessageBoxLog();
        const ui::CommonDialogProviderScope pick(choose(folder / "refused.param.xml"));
        EXPECT_FALSE(importParametersFromDocument(nullptr, c.unit).isValid());
        const std::vector<ui::MessageBoxRecord> boxes = ui::messageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Import parameters from document");
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].flags & ui::MB_ICONERROR, ui::MB_ICONERROR);
        EXPECT_EQ(std::filesystem::path(toUTF8(storedFolder())), folder / "");
    }
}

// The lengths the document keeps only as percentages of the tool's diameter
// follow the document's tool, in the set's unit; those it names itself stay.
TEST_F(ParametersImportTest, LengthsKeptAsPercentagesFollowTheDocumentsTool) {
    // The tool's diameter is in inches while the set is in millimetres, so the percentages come
    // out right only if the diameter is converted first.
    Parameters pocket(Strategy::POCKET, UNIT_MILLIMETERS);
    pocket.tool.type = TOOL_FLAT_END_MILL;
    pocket.tool.unit = UNIT_INCHES;
    pocket.tool.diameter = 0.5;
    pocket.set<double>(ParameterID::MAXIMUM_STEPOVER_PERCENT, 45);
    pocket.set<double>(ParameterID::MINIMUM_STEPOVER_PERCENT, 20);
    pocket.set<double>(ParameterID::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT, 25);
    // Given both as a percentage and as a length. The length has to win: 25 % of the tool would be
    // 3.175 mm, not 2.
    pocket.set<double>(ParameterID::LINKING_HORIZONTAL_LEAD_RADIUS, 2);
    qortest::writeFile(home / "pocket.param.xml", qortest::writtenDocument(pocket, UNIT_MILLIMETERS));
    const ui::CommonDialogProviderScope pick(choose(home / "pocket.param.xml"));
    const Validified<Parameters> imported = importParametersFromDocument(nullptr, UNIT_MILLIMETERS);
    ASSERT_TRUE(imported.isValid());
    // 0.5 inch is 12.7 mm, so 45 % of it is 5.715 mm, and the 20 % checked next is 2.54 mm.
    EXPECT_DOUBLE_EQ(imported->get<double>(ParameterID::MAXIMUM_STEPOVER), 45 * 12.7 / 100);
    EXPECT_DOUBLE_EQ(imported->get<double>(ParameterID::MINIMUM_STEPOVER), 20 * 12.7 / 100);
    EXPECT_DOUBLE_EQ(imported->get<double>(ParameterID::LINKING_HORIZONTAL_LEAD_RADIUS), 2);
}
