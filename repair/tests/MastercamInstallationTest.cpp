// Installing into one host installation and choosing the resource library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "repair/FunctionTable.h"
#include "repair/MastercamInstallation.h"
#include "repair/RepairConsole.h"
#include "repair/tests/RepairTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace repairtest;

// Sets the user's language variables for a scope.
class ScopedUserLanguage {
public:
    // All three variables are cleared before LANG is set, because LC_ALL and LC_MESSAGES take
    // precedence over LANG and a value from the tester's own session would decide the result.
    explicit ScopedUserLanguage(const char* language) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one that is set but empty, so that
            // both can be restored as they were.
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LANG", language, 1);
    }
    ~ScopedUserLanguage() {
        for (const auto& [name, value] : saved_) {
            // A variable that was not set before is removed again, LANG included.
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        }
    }

private:
    // The names point to string literals of the constructor's loop, which live as long as the
    // program, so keeping the bare pointers is enough.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(MastercamInstallationTest, ResourceLibraryOfTheLocalePathThenTheUserThenEnglish) {
    qortest::TempFolder temp;
    const fs::path install = temp / "install";
    writeFile(install / "qor_de.dll", "de");
    writeFile(install / "qor_fr.dll", "fr");
    writeFile(install / "qor_en.dll", "en");
    writeFile(install / "qor_.dll", "empty code");
    struct Case {
        const char16_t* localePath;  // null: no setting
        const char* language;
        const char* library;  // null: none
    };
    // In most cases the user's language differs from the code in the locale path, so the result
    // tells which of the two was used. For "a_de.b_fr.x.xml" the code runs from the last '_' to
    // the next '.', giving "fr" although the user's language is de_DE.
    const Case cases[] = {
        {u"C:\\locales\\qor_de.xml", "fr_FR", "qor_de.dll"},
        {u"a_de.b_fr.x.xml", "de_DE", "qor_fr.dll"},  // the last '_', then the first '.' after it
        {u"x.y_de", "fr_FR", "qor_fr.dll"},           // no '.' after the last '_'
        {u"locale.xml", "fr_FR", "qor_fr.dll"},       // no '_'
        {u"x_it.xml", "fr_FR", "qor_fr.dll"},         // no such library
        {u"x_.xml", "de_DE", "qor_.dll"},             // an empty code is a code
        {nullptr, "en_US.UTF-8", "qor_en.dll"},       // "us" has no library
        {nullptr, "C", "qor_en.dll"},
        {nullptr, "it_IT", "qor_en.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ScopedUserLanguage language(c.language);
        // Without this, a case with no setting would read the locale path of an earlier case.
        RegistryKey::deleteTree(RegistryKey::kCurrentUser, u"SOFTWARE\\VARNO Integration",
                                RegistryKey::kDefaultView);
        if (c.localePath != nullptr) {
            setRegistryText(RegistryKey::kCurrentUser, u"SOFTWARE\\VARNO Integration\\Lumaro for Mastercam",
                            u"locale path", c.localePath);
        }
        EXPECT_EQ(findResourceLibrary(wide(install)), wide(install / c.library));
    }
    fs::remove_all(install);
    // With the English library gone too, the result is empty, which writeFunctionTable takes as no
    // library chosen.
    EXPECT_EQ(findResourceLibrary(wide(install)), u"");
}

class InstallIntoMastercamTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(install / "qorhook.so", "hook");
        writeFile(install / "qor_en.dll", "en");
        // The file holds the marker but neither toolbar, so the toolbar step has something to
        // insert.
        writeFile(host / "config/mastercam.mtb", "TB_STATES START\r\n");
        console.setVerbose(true);
    }

    bool installHere() {
        return installIntoMastercam(wide(install), wide(host), wide(host / "Chooks"),
                                    wide(install / "qor_en.dll"), console);
    }

    qortest::TempFolder temp;
    fs::path install = temp / "install";
    fs::path host = temp / "host";
    std::ostringstream output;
    std::ostringstream error;
    // The console is built on the two streams above, so they must be declared before it.
    RepairConsole console{output, error, nullptr};
};

TEST_F(InstallIntoMastercamTest, InstallsTheLibraryTableResourcesAndToolbars) {
    // The add-in folder has to be made here: the installation refuses a host without one and does
    // not create it.
    fs::create_directories(host / "Chooks");
    EXPECT_TRUE(installHere());
    EXPECT_EQ(snapshot(host / "Chooks"),
              (std::map<std::string, std::string>{
                  {"qorhook.so", "hook"}, {"qor_res.dll", "en"}, {"qor.ft", buildFunctionTableText(true)}}));
    // The backup is written by the toolbar step, so its presence shows that the step was reached.
    EXPECT_TRUE(fs::exists(host / "config/mastercam.mtb.bak"));
    EXPECT_EQ(error.str(), "");
}

TEST_F(InstallIntoMastercamTest, TouchesNothingWithoutAUsableAddInFolderOrLibrary) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string error;
    };
    const fs::path outside = temp / "outside";
    // The last case deletes the add-in library and nothing restores it, so a case added after it
    // would start without the library.
    const Case cases[] = {
        {"no add-in folder", [] {}, "Error: Hook folder does not exist.\n"},
        {"add-in folder is a link out",
         [&] {
             fs::create_directories(outside);
             fs::create_directory_symlink(outside, host / "Chooks");
         },
         "Error: Hook folder lies outside the Mastercam folder.\n"},
        {"library missing",
         [&] {
             fs::create_directories(host / "Chooks");
             fs::remove(install / "qorhook.so");
         },
         "Error: Add-in library not found: " + (install / "qorhook.so").string() + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When the add-in folder is a link, only the link is removed, not the folder it leads to.
        fs::remove_all(host / "Chooks");
        c.arrange();
        // The stream gathers the text of every case, so it is emptied before each run.
        error.str("");
        // Taken after the arranging, so that only changes made by the installation count. The
        // snapshot covers the whole temporary folder and thus also the one outside the host.
        const auto before = snapshot(temp.path());
        EXPECT_FALSE(installHere());
        EXPECT_EQ(snapshot(temp.path()), before);
        EXPECT_EQ(error.str(), c.error);
    }
}

TEST_F(InstallIntoMastercamTest, FailedLibraryCopyKeepsTheInstalledFiles) {
    writeFile(host / "Chooks/qorhook.so", "earlier");
    writeFile(host / "Chooks/qor.ft", "earlier table");
    // A read-only installed library makes the copy fail.
    fs::permissions(host / "Chooks/qorhook.so", fs::perms::owner_read);
    EXPECT_FALSE(installHere());
    EXPECT_EQ(error.str(), "Error: Failed to copy file.\n");
    // The library is copied before the table is written, so when the copy fails the earlier table
    // stays and no resource library appears. New tables are thus not paired with an old library.
    EXPECT_EQ(snapshot(host / "Chooks"),
              (std::map<std::string, std::string>{{"qorhook.so", "earlier"}, {"qor.ft", "earlier table"}}));
    // No backup means that the toolbar step was not reached either.
    EXPECT_FALSE(fs::exists(host / "config/mastercam.mtb.bak"));
}

}  // namespace
