/*
 * Runs initializeSettings() on registry values, locale files and an LC_ALL prepared by the test,
 * then checks the process-wide state it leaves: current locale, options, properties, tool library
 * and dialog settings. Settings have to be in the registry before the call, because a second call
 * changes nothing until resetSettingsStartup() has run. The fixture therefore resets startup,
 * locales and tool library around a test, and the tests with a table of cases repeat the resets
 * they need for every row.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/CodePage.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/system/FileUrl.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/KeyBinding.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/SettingsStartup.h"
#include "qor/tools/ToolLibrary.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so the file is closed and complete when the function returns. The
// parent folder must exist already, since a stream creates none, and the two texts go in
// unescaped, so they must not contain XML markup.
void writeLocale(const fs::path& file, const std::string& description, const std::string& country) {
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<locale xmlns=\"http://www.varno.example/xml/2008/locale\">\n"
                           "  <description>"
                        << description << "</description>\n  <country>" << country
                        << "</country>\n  <message name=\"Abort\">x</message>\n</locale>\n";
}

// Takes the value as UTF-8 and stores it directly under the product's key; the preferences read
// through Options lie one level deeper, in "options".
void setSetting(const std::u16string& name, const std::string& value) {
    RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(), RegistryKey::kWrite,
                      RegistryKey::kDefaultView)
        .setText(name, fromUTF8(value));
}

// The null check turns a missing locale into a readable mismatch instead of a crash inside the
// test.
std::u16string currentLocaleName() {
    Locale* locale = getCurrentLocale();
    return locale != nullptr ? Locale::getDescription(locale) : u"<none>";
}

class SettingsStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Locales, tool library and the record that startup has run outlive a test, so whatever an
        // earlier test in the process left is dropped first.
        resetSettingsStartup();
        destroyLocales();
        currentToolLibrary() = ToolLibrary();
        // The text is copied before setenv(), which may invalidate the pointer getenv() returned.
        // "C" then keeps the language of the machine running the tests from choosing a locale.
        const char* old = std::getenv("LC_ALL");
        hadLanguage = old != nullptr;
        savedLanguage = old != nullptr ? old : "";
        ::setenv("LC_ALL", "C", 1);
        // The folder is made here, but startup learns of it only when a test stores "installation
        // folder".
        fs::create_directories(installation / "locales");
    }
    void TearDown() override {
        // An unset variable and an empty one are different states, so the flag decides between
        // restoring and removing.
        if (hadLanguage) {
            ::setenv("LC_ALL", savedLanguage.c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
        resetSettingsStartup();
        destroyLocales();
        currentToolLibrary() = ToolLibrary();
        Options::options().set(Options::Values());
    }

    // Must stay declared before installation, whose initialiser calls folder.path(); members are
    // initialised in order of declaration.
    qortest::TempFolder folder;
    fs::path installation = folder.path() / "installation";
    std::string savedLanguage;
    bool hadLanguage = false;
};

}  // namespace

TEST_F(SettingsStartupTest, WithoutSettingsTheBuiltInLocaleStaysAndPreferencesAreRead) {
    RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\options",
                      RegistryKey::kWrite, RegistryKey::kDefaultView)
        .setInteger(u"beta mode", 1);
    // Gives the property a known value, so that the check after startup does not depend on what an
    // earlier test stored there.
    setProperty(kModuleFolderProperty, u"");
    initializeSettings();
    EXPECT_EQ(currentLocaleName(), u"Built-in");
    EXPECT_EQ(Locale::getCountry(getCurrentLocale()), u"en");
    EXPECT_TRUE(Options::options().getBetaMode());
    EXPECT_EQ(getPropertyText(kRegistryPathProperty), Product::getRegistryKey());
    EXPECT_EQ(getPropertyText(kModuleFolderProperty), u"");
    EXPECT_TRUE(currentToolLibrary().path.empty());
    // The toolkit now writes shortcuts and follows the cycling preference.
    EXPECT_EQ(mfcutil::widgets::acceleratorText({35, 3}), u"Ctrl+Shift+F3");
    EXPECT_TRUE(mfcutil::widgets::ApplicationDialog::cycleOnAccelerator());
    // Changed after startup: the dialog's answer must follow the option without another
    // initializeSettings().
    Options::options().set(&Options::Values::cycleOnAccelerator, false);
    EXPECT_FALSE(mfcutil::widgets::ApplicationDialog::cycleOnAccelerator());
}

// Only names ending exactly in ".xml" that are files are read.
TEST_F(SettingsStartupTest, LocaleFolderOfTheInstallationAndTheNamedLocale) {
    writeLocale(installation / "locales" / "a.xml", "Deutsch", "de");
    writeLocale(installation / "locales" / "B.XML", "Capitals", "fr");
    // A folder whose name matches the pattern; the valid file inside it shows that the search does
    // not descend either.
    fs::create_directories(installation / "locales" / "sub.xml");
    writeLocale(installation / "locales" / "sub.xml" / "c.xml", "Nested", "it");
    setSetting(u"installation folder", installation.string());
    setSetting(u"locale name", "Deutsch");
    // Not read: the locale of that name is known from the folder.
    setSetting(u"locale path", "missing.xml");
    initializeSettings();
    // Comparing the whole list proves that "Capitals" and "Nested" were left out, not merely that
    // "Deutsch" was found.
    EXPECT_EQ(getLocaleNames(), (std::vector<std::u16string>{u"Built-in", u"Deutsch"}));
    EXPECT_EQ(currentLocaleName(), u"Deutsch");
    EXPECT_EQ(getPropertyText(kModuleFolderProperty), fromUTF8(installation.string()));
}

TEST_F(SettingsStartupTest, LocaleChoice) {
    writeLocale(installation / "locales" / "a.xml", "Deutsch", "de");
    writeLocale(folder.path() / "extra.xml", "Extra", "it");
    struct Case {
        const char* what;
        const char* name;      // null: no setting
        const char* path;      // null: no setting
        const char* language;  // LC_ALL
        const char16_t* chosen;
    };
    const std::string extra = (folder.path() / "extra.xml").string();
    // The order of preference is name, then path, then language. In the first row "Other" is
    // unknown, so extra.xml is loaded and "Extra" wins. In the third no name is set, so the
    // readable path is passed over and "de_DE" finds the country "de". In the last "fr" fits
    // neither "en" nor "de", and the built-in locale stays.
    const Case cases[] = {
        {"unknown name, readable path", "Other", extra.c_str(), "C", u"Extra"},
        {"unknown name, unreadable path, the user's language matches", "Other", "nothing.xml", "de_DE.UTF-8",
         u"Deutsch"},
        {"no name, the user's language matches", nullptr, extra.c_str(), "de_DE.UTF-8", u"Deutsch"},
        {"nothing matches", nullptr, nullptr, "fr_FR.UTF-8", u"Built-in"},
    };
    for (const Case& c : cases) {
        resetSettingsStartup();
        destroyLocales();
        // A null in the table means that the value is absent, so the values of the row before must
        // go.
        RegistryKey::deleteTree(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                RegistryKey::kDefaultView);
        setSetting(u"installation folder", installation.string());
        if (c.name != nullptr) {
            setSetting(u"locale name", c.name);
        }
        if (c.path != nullptr) {
            setSetting(u"locale path", c.path);
        }
        ::setenv("LC_ALL", c.language, 1);
        initializeSettings();
        EXPECT_EQ(currentLocaleName(), c.chosen) << c.what;
    }
}

TEST_F(SettingsStartupTest, RunsOncePerProcess) {
    // This call uses up the single run while no setting exists; those written below come too late
    // for the second call.
    initializeSettings();
    writeLocale(installation / "locales" / "a.xml", "Deutsch", "de");
    setSetting(u"installation folder", installation.string());
    setSetting(u"locale name", "Deutsch");
    initializeSettings();
    EXPECT_EQ(currentLocaleName(), u"Built-in");
    // The second call did not even read the locale folder; otherwise "Deutsch" would be known
    // though not chosen.
    EXPECT_EQ(findLocale(u"Deutsch"), nullptr);
}

TEST_F(SettingsStartupTest, ToolLibraryLocation) {
    const fs::path libraries = folder.path() / "libraries";
    fs::create_directories(libraries);
    std::ofstream(libraries / "mill.tl.xml")
        << "<tool-library xmlns='http://www.varno.example/xml/2004/cnc/tool-library' version='1.0'/>";
    struct Case {
        const char* what;
        const char* libraryFolder;  // null: no setting
        std::string url;
        bool loaded;
    };
    // Stored escaped, as the add-in stores it.
    auto fileUrl = [](const fs::path& path) { return toUTF8(pathToFileUrl(fromUTF8(path.string()), true)); };
    const std::string url = fileUrl(libraries / "mill.tl.xml");
    // "elsewhere" is never created, yet the plain path loads, so the folder setting is neither
    // required to exist nor put in front of such a path.
    const Case cases[] = {
        {"file URL with a folder", "libraries", url, true},
        {"file URL of a missing file: not attempted", "libraries", fileUrl(libraries / "x.tl.xml"), false},
        {"without a folder the location goes as it is", nullptr, url, true},
        {"a plain path goes as it is", "elsewhere", (libraries / "mill.tl.xml").string(), true},
        {"a web address is not fetched", "libraries", "http://127.0.0.1:9/mill.tl.xml", false},
    };
    for (const Case& c : cases) {
        resetSettingsStartup();
        // Without this the library loaded by the first row would still have a path in the second,
        // which expects none.
        currentToolLibrary() = ToolLibrary();
        RegistryKey::deleteTree(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                RegistryKey::kDefaultView);
        if (c.libraryFolder != nullptr) {
            setSetting(u"tool library folder", (folder.path() / c.libraryFolder).string());
        }
        setSetting(u"tool library url", c.url);
        initializeSettings();
        EXPECT_EQ(!currentToolLibrary().path.empty(), c.loaded) << c.what;
    }
}
