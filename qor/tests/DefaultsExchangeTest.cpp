/*
 * Writes the default texts of a unit to a JSON file and reads such files back, checking the exact
 * bytes, the round trip and what stays in place after a failure. The tests fill the unit's
 * registry key directly or through saveDefaultParameters, run exportDefaultsToFile or
 * importDefaultsFromFile on a path, and then look at the file or at the key. An import merges into
 * the key: names found in the file are written, other values stay, and a file that is refused
 * changes nothing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "base/CodePage.h"
#include "base/system/Registry.h"
#include "qor/document/DefaultParameters.h"
#include "qor/document/DefaultsExchange.h"
#include "qor/parameters/Parameters.h"
#include "testsupport/TestEnvironment.h"
#include "qor/tests/DefaultsKey.h"

namespace {


// Binary mode keeps the bytes as written, which matters because the line ends are part of what is
// compared. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}


// The exchange functions take a UTF-16 path, so the bytes of the path are read as UTF-8.
std::u16string widePath(const std::filesystem::path& path) { return fromUTF8(path.string()); }

// The values are set as pocket, count, contour and come out as contour, pocket, so the order is
// that of the names, not of writing. In the file a quote becomes \", a slash \/ and a line feed
// \n, while the lines of the file itself end in a carriage return and line feed.
TEST(DefaultsExchangeTest, ExportWritesTheTextValuesByNameOrder) {
    qortest::TempFolder folder;
    RegistryKey key = defaultsKey(UNIT_MILLIMETERS);
    key.setText(u"pocket strategy", u"<p/>");
    key.setInteger(u"count", 3);  // not a text: skipped
    key.setText(u"contour strategy", u"<c a=\"1\"/>\n");
    const auto path = folder / "mine.qordefaults";
    ASSERT_TRUE(exportDefaultsToFile(UNIT_MILLIMETERS, widePath(path)));
    EXPECT_EQ(
        "{\r\n  \"contour strategy\": \"<c a=\\\"1\\\"\\/>\\n\",\r\n  \"pocket strategy\": "
        "\"<p\\/>\"\r\n}\r\n",
        readFile(path));

    // An empty folder gives an empty object.
    ASSERT_TRUE(exportDefaultsToFile(UNIT_INCHES, widePath(path)));
    // The same path held the longer millimetre export a moment ago; nothing of it may remain
    // behind the braces.
    EXPECT_EQ("{}\r\n", readFile(path));

    // A file that cannot be written whole.
    EXPECT_FALSE(exportDefaultsToFile(UNIT_MILLIMETERS, widePath(folder / "missing" / "a.qordefaults")));
    // On Linux this device refuses writes as a full disk does, whereas the path above fails
    // because its folder is missing.
    EXPECT_FALSE(exportDefaultsToFile(UNIT_MILLIMETERS, u"/dev/full"));
}

TEST(DefaultsExchangeTest, ExportClearImportRestoresTheSameTexts) {
    qortest::TempFolder folder;
    Parameters contour(Strategy::CONTOUR, UNIT_INCHES);
    // These characters take two, three and four bytes in UTF-8, and the last one is a surrogate
    // pair in UTF-16, so each length passes through both conversions.
    contour.title = u"Caf\u00e9 \u65e5\u672c \U0001F527";
    // Quotes, a backslash and angle brackets have to survive two layers of escaping: that of the
    // XML document, then that of the JSON text around it.
    contour.comment = u"tab\tand \"quotes\" \\ and <xml>";
    ASSERT_TRUE(saveDefaultParameters(contour, UNIT_INCHES));
    ASSERT_TRUE(saveDefaultParameters(Parameters(Strategy::CONTOUR_2D, UNIT_INCHES), UNIT_INCHES));
    RegistryKey key = defaultsKey(UNIT_INCHES);
    // An empty name and, below, an empty text are both valid values and have to come through the
    // round trip as well.
    key.setText(u"", u"unnamed");
    key.setText(u"not a strategy", u"");
    const std::vector<std::u16string> names = key.getValueNames();
    std::vector<std::u16string> texts;
    for (const std::u16string& name : names) {
        texts.push_back(*key.getText(name));
    }
    const auto path = folder / "all.qordefaults";
    ASSERT_TRUE(exportDefaultsToFile(UNIT_INCHES, widePath(path)));
    EXPECT_NE(std::string::npos, readFile(path).find("Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"));

    // The whole key goes, so what is found afterwards can come from the import alone; with the old
    // values still there, the comparison below would pass even if nothing was imported.
    ASSERT_EQ(0u, RegistryKey::deleteTree(RegistryKey::kCurrentUser, getDefaultsKeyPath(UNIT_INCHES), 0));
    ASSERT_TRUE(importDefaultsFromFile(UNIT_INCHES, widePath(path)));
    RegistryKey restored = defaultsKey(UNIT_INCHES);
    // Equal counts together with the lookup of each old name below show that no value was lost and
    // none was added.
    ASSERT_EQ(names.size(), restored.getValueNames().size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(texts[i], *restored.getText(names[i]));
    }
    EXPECT_EQ(contour.title, loadDefaultParameters(Strategy::CONTOUR, UNIT_INCHES).title);

    // Imported into the other unit the texts arrive unchanged; they still name
    // inches, so loading them gives the built-in defaults.
    contour.set<double>(ParameterID::HOLDER_COLLISION_FAN_DISTANCE, 33);
    // Were the inch text used for the millimetre set, 33 and 0.5 would turn up below in place of
    // the built-in values.
    contour.set<double>(ParameterID::LINKING_SAFE_DISTANCE, 0.5);
    ASSERT_TRUE(saveDefaultParameters(contour, UNIT_INCHES));
    ASSERT_TRUE(exportDefaultsToFile(UNIT_INCHES, widePath(path)));
    ASSERT_TRUE(importDefaultsFromFile(UNIT_MILLIMETERS, widePath(path)));
    EXPECT_EQ(*defaultsKey(UNIT_INCHES).getText(u"contour strategy"),
              *defaultsKey(UNIT_MILLIMETERS).getText(u"contour strategy"));
    const Parameters loaded = loadDefaultParameters(Strategy::CONTOUR, UNIT_MILLIMETERS);
    EXPECT_EQ(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS)
                  .get<double>(ParameterID::HOLDER_COLLISION_FAN_DISTANCE),
              loaded.get<double>(ParameterID::HOLDER_COLLISION_FAN_DISTANCE));
    EXPECT_EQ(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS).get<double>(ParameterID::LINKING_SAFE_DISTANCE),
              loaded.get<double>(ParameterID::LINKING_SAFE_DISTANCE));
}

// The rows range from files that do not parse to well-formed JSON with one unusable member. Rows
// such as "a number after a text" begin with a good pair, so an import that wrote while reading
// would leave "a strategy" behind in the key.
TEST(DefaultsExchangeTest, ImportWritesNothingUnlessTheWholeFileIsUsable) {
    qortest::TempFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"syntax error", "{\"contour strategy\": \"x\",}"},
        {"trailing text", "{\"contour strategy\": \"x\"} {}"},
        {"array", "[\"contour strategy\", \"x\"]"},
        {"text", "\"contour strategy\""},
        {"empty object", "{}"},
        {"a number after a text", "{\"a strategy\": \"x\", \"b strategy\": 3}"},
        {"a text after null", "{\"a strategy\": null, \"b strategy\": \"x\"}"},
        {"NUL in a name", std::string("{\"a\\u0000b\": \"x\", \"c\": \"y\"}")},
        {"name over the limit", "{\"c\": \"y\", \"" + std::string(16384, 'n') + "\": \"x\"}"},
        {"lone surrogate", "{\"c\": \"\\ud800\"}"},
        // The reader's own error used to escape as an exception.
        {"number out of range", "{\"c\": 1e999}"},
    };
    const auto path = folder / "bad.qordefaults";
    // This value is the witness: after each refused file it has to be the one name in the key.
    defaultsKey(UNIT_INCHES).setText(u"kept", u"old");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qortest::writeFile(path, c.bytes);
        EXPECT_FALSE(importDefaultsFromFile(UNIT_INCHES, widePath(path)));
        const std::vector<std::u16string> names = defaultsKey(UNIT_INCHES).getValueNames();
        ASSERT_EQ(1u, names.size());
        EXPECT_EQ(u"kept", names[0]);
    }
    EXPECT_FALSE(importDefaultsFromFile(UNIT_INCHES, widePath(folder / "missing.qordefaults")));

    // The longest name the store holds is accepted; values the file does not name stay.
    qortest::writeFile(path, "{\"" + std::string(16383, 'n') + "\": \"x\", \"Kept\": \"new\"}");
    EXPECT_TRUE(importDefaultsFromFile(UNIT_INCHES, widePath(path)));
    // The file says "Kept" and the key held "kept": names match regardless of case, so the old
    // value is replaced and no second one appears. With the name of 16383 characters that makes
    // two values.
    EXPECT_EQ(u"new", *defaultsKey(UNIT_INCHES).getText(u"kept"));
    EXPECT_EQ(2u, defaultsKey(UNIT_INCHES).getValueNames().size());
}

// The export used to truncate the old file before a full disk refused the new one.
TEST(DefaultsExchangeTest, AnExportThatFailsLeavesTheOldFileWhole) {
    // The stored text alone takes 8192 bytes in the file, against the 1024 handed to
    // runOnFullDisk, so the export cannot be completed there.
    qortest::TempFolder folder;
    ASSERT_EQ(0u, defaultsKey(UNIT_INCHES).setText(u"contour strategy", std::u16string(8192, u'x')));
    const auto path = folder / "out.qordefaults";
    qortest::writeFile(path, "old");
    const int outcome = qortest::runOnFullDisk(
        [&] { return exportDefaultsToFile(UNIT_INCHES, widePath(path)) ? 1 : 0; }, 1024);
    EXPECT_EQ(0, outcome);
    EXPECT_EQ("old", readFile(path));
    // A failed export must not leave a temporary file next to the target either.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp"));
    }
    // The same export succeeds outside runOnFullDisk, which shows that the lack of room was the
    // cause of the refusal.
    EXPECT_TRUE(exportDefaultsToFile(UNIT_INCHES, widePath(path)));
    EXPECT_NE("old", readFile(path));
}

// The bytes e9 and 80 do not form valid UTF-8 here, so the file is read as Windows-1252, where
// they are é and the euro sign. The second file holds c3 a9, which is valid UTF-8 and must give
// one é, not two characters.
TEST(DefaultsExchangeTest, FilesThatAreNotUtf8AreReadAsWindows1252) {
    qortest::TempFolder folder;
    const auto path = folder / "old.qordefaults";
    qortest::writeFile(path, "{\r\n  \"contour strategy\": \"caf\xe9 \x80\"\r\n}");
    ASSERT_TRUE(importDefaultsFromFile(UNIT_MILLIMETERS, widePath(path)));
    EXPECT_EQ(u"caf\u00e9 \u20ac", *defaultsKey(UNIT_MILLIMETERS).getText(u"contour strategy"));
    qortest::writeFile(path, "{\"contour strategy\": \"caf\xc3\xa9\"}");
    ASSERT_TRUE(importDefaultsFromFile(UNIT_MILLIMETERS, widePath(path)));
    EXPECT_EQ(u"caf\u00e9", *defaultsKey(UNIT_MILLIMETERS).getText(u"contour strategy"));
}

}  // namespace
