// The pieces of the installation run: the locale refresh, the list of host
// folders and the release of a host program.

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "repair/FileMajorVersion.h"
#include "repair/InstallationRun.h"
#include "repair/tests/RepairTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace repairtest;

// Makes a folder the current one for a scope.
class ScopedCurrentFolder {
public:
    // The old folder is read in the initialiser, before the body changes it; afterwards it could
    // no longer be found out.
    explicit ScopedCurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    // Locals of a test body go before the fixture's members, so the process has left the temporary
    // folder by the time the fixture's TempFolder is destroyed.
    ~ScopedCurrentFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

class LocaleRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each file holds its own name as content, so a fresh copy can be told from an older file
        // of the same name.
        for (const char* name : {"de.xml", "fr.xml", "UPPER.XML", "x.Xml", "keep.xml.bak", "xml"}) {
            writeFile(cwd / "locales" / name, name);
        }
    }

    // Declared first because the two paths below are built from it, and members are initialised in
    // the order of declaration.
    qortest::TempFolder temp;
    fs::path cwd = temp / "cwd";
    fs::path install = temp / "install";
};

TEST_F(LocaleRefreshTest, CopiesOnlyNamesEndingExactlyInXml) {
    // An older file with a counterpart in the source must be overwritten; other.xml has none and
    // must stay.
    writeFile(install / "locales/de.xml", "older");
    writeFile(install / "locales/other.xml", "other");
    // refreshLocaleFiles is given only the target installation; its source is the "locales" folder
    // under the current folder.
    ScopedCurrentFolder current(cwd);
    refreshLocaleFiles(wide(install));
    EXPECT_EQ(snapshot(install), (std::map<std::string, std::string>{{"locales/de.xml", "de.xml"},
                                                                     {"locales/fr.xml", "fr.xml"},
                                                                     {"locales/other.xml", "other"}}));
}

TEST_F(LocaleRefreshTest, DoesNothingForTheSameFolderAMissingOneOrALinkOut) {
    ScopedCurrentFolder current(cwd);
    const auto source = snapshot(cwd);
    // The installation's locales are the source itself, through a link.
    fs::create_directories(install);
    // Copying here would write each file onto itself, which could empty it; the snapshot taken
    // before shows any such change.
    fs::create_directory_symlink(cwd / "locales", install / "locales");
    refreshLocaleFiles(wide(install));
    EXPECT_EQ(snapshot(cwd), source);
    // A target that leads out of the installation through a link.
    fs::remove(install / "locales");
    // fs::remove took away only the link and not what it leads to, so the source still has files
    // that could be copied and an empty outside folder means the target was refused.
    fs::create_directories(temp / "outside");
    fs::create_directory_symlink(temp / "outside", install / "locales");
    refreshLocaleFiles(wide(install));
    EXPECT_TRUE(fs::is_empty(temp / "outside"));
    // No target folder: it is not made.
    fs::remove(install / "locales");
    refreshLocaleFiles(wide(install));
    EXPECT_FALSE(fs::exists(install / "locales"));
}

TEST(InstallationRunTest, HostFolderListHoldsEachExistingFolderOnce) {
    qortest::TempFolder temp;
    fs::create_directories(temp / "a");
    fs::create_directories(temp / "b");
    fs::create_directory_symlink(temp / "a", temp / "a-link");
    std::vector<std::u16string> folders;
    EXPECT_TRUE(addMastercamFolder(folders, wide(temp / "a")));
    EXPECT_FALSE(addMastercamFolder(folders, wide(temp / "a")));
    // Folders are compared by what they lead to and not by their text: "a", "a-link" and "a/." are
    // one folder, and the list keeps the spelling that was added first.
    EXPECT_FALSE(addMastercamFolder(folders, wide(temp / "a-link")));
    EXPECT_FALSE(addMastercamFolder(folders, wide(temp / "a/.")));
    EXPECT_FALSE(addMastercamFolder(folders, wide(temp / "missing")));
    EXPECT_FALSE(addMastercamFolder(folders, u""));
    EXPECT_TRUE(addMastercamFolder(folders, wide(temp / "b")));
    EXPECT_EQ(folders, (std::vector<std::u16string>{wide(temp / "a"), wide(temp / "b")}));
}

TEST(InstallationRunTest, MajorVersionOfAHostProgram) {
    qortest::TempFolder temp;
    // The host's major version is its release year less 1998: 26 for 2024 and 21 for 2019.
    writeHostProgram(temp / "2024.exe", 26);
    writeHostProgram(temp / "2019.exe", 21);
    std::string damaged = qortest::readFile(temp / "2024.exe");
    // One flipped bit is enough for the block to be refused.
    damaged[40] ^= 0x01;  // the fixed information's signature
    writeFile(temp / "damaged.exe", damaged);
    writeFile(temp / "cut.exe", damaged.substr(0, 60));
    writeFile(temp / "plain.exe", "MZ not a program of ours");
    struct Case {
        const char* name;
        uint16_t major;
    };
    // The name "." leads to the temporary folder itself, so a folder in place of a program is
    // covered too.
    for (const Case& c : {Case{"2024.exe", 26}, Case{"2019.exe", 21}, Case{"damaged.exe", kNoMajorVersion},
                          Case{"cut.exe", kNoMajorVersion}, Case{"plain.exe", kNoMajorVersion},
                          Case{"missing.exe", kNoMajorVersion}, Case{".", kNoMajorVersion}}) {
        EXPECT_EQ(getFileMajorVersion(wide(temp / c.name)), c.major) << c.name;
    }
    // Programs of ours carry their block in an ELF section.
    EXPECT_EQ(getFileMajorVersion(fromUTF8(QOR_REPAIR_PROGRAM)), std::stoi(QOR_VERSION_TEXT));
}

}  // namespace
