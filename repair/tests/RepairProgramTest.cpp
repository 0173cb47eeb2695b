// The installer program end to end, run as a child over a tree of host
// installations, the add-in's installation folder and registry entries.

#include <gtest/gtest.h>

#include <functional>

#include "base/system/Registry.h"
#include "repair/FunctionTable.h"
#include "repair/ToolbarFile.h"
#include "repair/tests/RepairTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace repairtest;

// Runs the installer as a child process over a tree built afresh for each test and compares its
// exit status, its output and the files it leaves. SetUp writes the hosts, the add-in's files and
// the registry entries; a test then changes some of them, starts the program in the cwd folder
// with a chosen language, and reads the result from the tree. Because registry and files are
// shared by the runs within one test, later runs and table cases can depend on what earlier ones
// left.
const std::u16string kProductKey = u"SOFTWARE\\VARNO Integration\\Lumaro for Mastercam";
const std::u16string kUninstallKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Holds the marker but neither toolbar, with a line on each side, so that an insertion at the
// wrong place would show.
const std::string kToolbar = "A\r\nTB_STATES START\r\nB";

// Three host installations found in the registry (2024 twice, once through a
// link; 2023 without an add-in folder; 2022 by its uninstall entry), an
// uninstall entry of the publisher that is no host, and the add-in's files.
class RepairProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(install / "qorhook.so", "hook");
        writeFile(install / "qor_en.dll", "resources-en");
        writeFile(install / "qor_de.dll", "resources-de");
        // The refresh copies locale files only into an existing folder, so the target is made
        // here.
        fs::create_directories(install / "locales");
        for (const char* name : {"de.xml", "fr.xml", "UPPER.XML", "keep.xml.bak"}) {
            writeFile(cwd / "locales" / name, std::string("locale ") + name);
        }
        // The host's release is read from this program's major version, the year less 1998: 26 is
        // 2024, 25 is 2023 and 24 is 2022.
        writeHostProgram(root / "mc2024/mastercam.exe", 26);
        fs::create_directories(root / "mc2024/Chooks");
        writeFile(root / "mc2024/config/mastercam.mtb", kToolbar);
        fs::create_directory_symlink(root / "mc2024", root / "mc2024-link");
        writeHostProgram(root / "mc2023/mastercam.exe", 25);
        writeHostProgram(root / "mc2022/mastercam.exe", 24);
        fs::create_directories(root / "mc2022/Chooks");
        // No mastercam.exe is put here, so the uninstall entry that names this folder has to be
        // turned down.
        fs::create_directories(root / "notmc");

        setRegistryText(RegistryKey::kLocalMachine, kProductKey, u"installation folder", wide(install),
                        RegistryKey::k64BitView);
        // This entry and the two after it differ in hive and in the spelling of the vendor key, so
        // the search has to look through both. The three name only two hosts, since the link leads
        // to mc2024 again.
        setRegistryText(RegistryKey::kCurrentUser, u"Software\\CNC Software, Inc.\\Mastercam 2024",
                        u"Directory", wide(root / "mc2024"));
        setRegistryText(RegistryKey::kLocalMachine, u"Software\\CNC Software, Inc.\\Mastercam 2023",
                        u"Directory", wide(root / "mc2023"));
        setRegistryText(RegistryKey::kCurrentUser, u"Software\\CNC Software\\Mastercam 2024", u"Directory",
                        wide(root / "mc2024-link"));
        // Entry {A} is in the 32-bit view and {B} in the 64-bit view, so each is found only if
        // both views are searched. {A} is the only entry that leads to the 2022 host.
        setRegistryText(RegistryKey::kLocalMachine, kUninstallKey + u"\\{A}", u"Publisher",
                        u"CNC Software, Inc.", RegistryKey::k32BitView);
        setRegistryText(RegistryKey::kLocalMachine, kUninstallKey + u"\\{A}", u"InstallLocation",
                        wide(root / "mc2022"), RegistryKey::k32BitView);
        // The publisher is spelled differently from that of {A} and is still expected to count as
        // the host's vendor; it is the folder that rules this entry out.
        setRegistryText(RegistryKey::kLocalMachine, kUninstallKey + u"\\{B}", u"Publisher",
                        u"CNC Software, LLC", RegistryKey::k64BitView);
        setRegistryText(RegistryKey::kLocalMachine, kUninstallKey + u"\\{B}", u"InstallLocation",
                        wide(root / "notmc"), RegistryKey::k64BitView);
    }

    // Builds the full "/verbose" output for the tree of SetUp. The lines of the uninstall search
    // come first, then one block for each host in the order found: 2024 and 2023 from the vendor
    // keys, 2022 from its uninstall entry. The 2023 block has no "Copying file" line because its
    // add-in folder is missing. The resource library is passed in, as it depends on the language
    // of the run.
    std::string expectedOutput(const std::string& resource) const {
        const std::string r = root.string();
        return "64-bit Windows detected.\n"
               "Installation: " +
               install.string() +
               "\n"
               "Found CNC Software (32-bit): {A}\n"
               "Found location (32-bit): " +
               r +
               "/mc2022\n"
               "Found Mastercam folder (32-bit): " +
               r +
               "/mc2022\n"
               "Found CNC Software (64-bit): {B}\n"
               "Found location (64-bit): " +
               r +
               "/notmc\n"
               "Not Mastercam (64-bit): " +
               r +
               "/notmc\n"
               "\nInstalling:\n"
               "  Mastercam: " +
               r +
               "/mc2024\n"
               "  Hook: " +
               r +
               "/mc2024/Chooks\n"
               "  Resource: " +
               resource +
               "\n"
               "Copying file '" +
               install.string() + "/qorhook.so' -> '" + r +
               "/mc2024/Chooks/qorhook.so'\n"
               "\nInstalling:\n"
               "  Mastercam: " +
               r +
               "/mc2023\n"
               "  Hook: " +
               r +
               "/mc2023/Chooks\n"
               "  Resource: " +
               resource +
               "\n"
               "\nInstalling:\n"
               "  Mastercam: " +
               r +
               "/mc2022\n"
               "  Hook: " +
               r +
               "/mc2022/Chooks\n"
               "  Resource: " +
               resource +
               "\n"
               "Copying file '" +
               install.string() + "/qorhook.so' -> '" + r + "/mc2022/Chooks/qorhook.so'\n";
    }

    qortest::TempFolder temp;
    // The tree is a folder of its own inside the temporary one, so a snapshot of it leaves out
    // what lies beside it, such as the "machine" folder with the firewall list.
    fs::path root = temp / "tree";
    fs::path install = root / "install";
    fs::path cwd = root / "cwd";
};

TEST_F(RepairProgramTest, InstallsIntoEveryHostFoundOnceAndRunsAgainToTheSameFiles) {
    // The 2023 host has no add-in folder: the others are installed into, and
    // the run fails with that host's line.
    const RepairResult first = runRepairProgram({"/install", "/verbose"}, cwd, "C");
    // One failed host is enough for status 1, even though the other two are installed into.
    EXPECT_EQ(first.exitCode, 1);
    // The 2022 block follows the failed 2023 one, so this comparison also proves that a failure
    // does not stop the run.
    EXPECT_EQ(first.output, expectedOutput(install.string() + "/qor_en.dll"));
    EXPECT_EQ(first.error, "Error: Hook folder does not exist.\n");

    // addToolbars returns nothing when no change is needed; this text lacks both toolbars and has
    // the marker, so there is a value to take.
    const std::string edited = *addToolbars(kToolbar);
    std::map<std::string, std::string> expected = {
        {"Chooks/qorhook.so", "hook"},
        {"Chooks/qor_res.dll", "resources-en"},
        {"Chooks/qor.ft", buildFunctionTableText(true)},
        {"config/mastercam.mtb", edited},
        {"config/mastercam.mtb.bak", kToolbar},
        {"mastercam.exe", qortest::readFile(root / "mc2024/mastercam.exe")},
    };
    // The whole host folder is compared, so a leftover temporary file or a second copy of anything
    // would fail the test.
    EXPECT_EQ(snapshot(root / "mc2024"), expected);
    EXPECT_EQ(snapshot(root / "mc2022/Chooks"),
              (std::map<std::string, std::string>{{"qorhook.so", "hook"},
                                                  {"qor_res.dll", "resources-en"},
                                                  {"qor.ft", buildFunctionTableText(true)}}));
    // The missing add-in folder must not be made along the way.
    EXPECT_FALSE(fs::exists(root / "mc2023/Chooks"));
    // UPPER.XML and keep.xml.bak are absent because only names ending exactly in ".xml" are
    // copied.
    EXPECT_EQ(snapshot(install / "locales"),
              (std::map<std::string, std::string>{{"de.xml", "locale de.xml"}, {"fr.xml", "locale fr.xml"}}));

    // Again: the same lines and files; only the backup now holds the edited toolbar file.
    const RepairResult second = runRepairProgram({"/install", "/verbose"}, cwd, "C");
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.output, first.output);
    // The backup is taken from the file as it stands at the start of the step, and after the first
    // run that file already holds the toolbars.
    expected["config/mastercam.mtb.bak"] = edited;
    EXPECT_EQ(snapshot(root / "mc2024"), expected);
    // From here on the toolbar file and its backup are equal, so a third run has nothing left to
    // change anywhere in the tree.
    const std::map<std::string, std::string> afterSecond = snapshot(root);
    EXPECT_EQ(runRepairProgram({"/install", "/verbose"}, cwd, "C").output, first.output);
    EXPECT_EQ(snapshot(root), afterSecond);
}

TEST_F(RepairProgramTest, ChoosesTheResourceLibraryOfTheChosenLocaleOrTheUsersLanguage) {
    struct Case {
        const char* language;
        const char16_t* localePath;  // null: no setting
        const char* library;
    };
    // A code in the locale path is used first; "locale.xml" has no '_' and so falls back to the
    // user's language, and "C" leads to the English library.
    const Case cases[] = {
        {"de_DE.UTF-8", nullptr, "qor_de.dll"},
        {"C", u"x\\locale_de.xml", "qor_de.dll"},
        {"C", u"x\\locale.xml", "qor_en.dll"},
        {"en_US.UTF-8", nullptr, "qor_en.dll"},  // "us" has no library
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Only the user's key is deleted, to drop the locale path of the case before. The
        // installation folder is stored under the machine root and stays.
        RegistryKey::deleteTree(RegistryKey::kCurrentUser, kProductKey, RegistryKey::kDefaultView);
        if (c.localePath != nullptr) {
            setRegistryText(RegistryKey::kCurrentUser, kProductKey, u"locale path", c.localePath);
        }
        // With "/2024" alone the 2023 host is not installed into, so its missing add-in folder
        // does not turn the status into 1.
        EXPECT_EQ(runRepairProgram({"/2024"}, cwd, c.language).exitCode, 0);
        // SetUp gave the two libraries different contents, so comparing them tells which one was
        // copied.
        EXPECT_EQ(qortest::readFile(root / "mc2024/Chooks/qor_res.dll"),
                  qortest::readFile(install / c.library));
    }
}

TEST_F(RepairProgramTest, SelectedReleasesAndGivenFoldersDecideWhereItInstalls) {
    // One release: only that host is touched, and nothing is printed without "/verbose".
    RepairResult run = runRepairProgram({"/2022"}, cwd, "C");
    EXPECT_EQ(run.exitCode, 0);
    // The 2023 host is in the registry as well, but without its release selected its missing
    // add-in folder is no error.
    EXPECT_EQ(run.output + run.error, "");
    EXPECT_TRUE(fs::exists(root / "mc2022/Chooks/qorhook.so"));
    EXPECT_FALSE(fs::exists(root / "mc2024/Chooks/qorhook.so"));

    // A folder given replaces the search, even one that is no host at all;
    // "/verbose" tells why each folder was skipped.
    run = runRepairProgram({"/2022", "/verbose", (root / "missing").string(), (root / "mc2024").string()},
                           cwd, "C");
    EXPECT_EQ(run.exitCode, 0);
    // None of the "Found" lines of the uninstall search appear, because the given folders take its
    // place. mc2024 is a real host of version 26, but only 2022 was selected, so it gets a
    // different reason from the missing folder.
    EXPECT_EQ(run.output,
              "64-bit Windows detected.\nInstallation: " + install.string() +
                  "\n"
                  "Skipped, no Mastercam 2019 to 2024 (mastercam.exe missing or of another version): " +
                  (root / "missing").string() +
                  "\nSkipped, Mastercam 2024 not selected: " + (root / "mc2024").string() + "\n");
    // Being named on the command line does not select a host; its release has to be selected too.
    EXPECT_FALSE(fs::exists(root / "mc2024/Chooks/qorhook.so"));

    // No release: the hosts are found, nothing is installed, and the run says so.
    fs::remove(root / "mc2022/Chooks/qorhook.so");
    run = runRepairProgram({(root / "mc2022").string()}, cwd, "C");
    EXPECT_EQ(run.exitCode, 0);
    // This line is printed without "/verbose", so a run that does nothing still says so, while its
    // status stays 0.
    EXPECT_EQ(run.output,
              "No Mastercam release selected: nothing installed (give /install for every release, or one "
              "of /2019 to /2024).\n");
    // The library of the first run was deleted before this one, so finding none means that this
    // run installed nothing.
    EXPECT_FALSE(fs::exists(root / "mc2022/Chooks/qorhook.so"));
}

// An installation that is refused or fails ends the run with exit status 1
// and its error line, also without "/verbose"; one host that succeeds does not
// hide another that failed.
TEST_F(RepairProgramTest, ARefusedOrFailedInstallationExitsWithItsLine) {
    const fs::path outside = temp / "outside";
    fs::create_directories(outside);
    // This link stays for the whole test, as the clean-up at the end of the loop restores only the
    // 2022 host. The case with one refused host relies on it.
    fs::create_directory_symlink(outside, root / "mc2023/Chooks");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> arguments;
        std::string error;
        fs::path installed = {};  // a library the run installed all the same
    };
    // The order matters: the last two cases delete registry entries that nothing restores. By the
    // final case no host can be found either, and the line about the installation folder shows
    // that this folder is looked up first.
    const Case cases[] = {
        {"add-in folder links out of the only host given",
         [] {},
         {"/install", (root / "mc2023").string()},
         "Error: Hook folder lies outside the Mastercam folder.\n"},
        {"the add-in library is missing",
         [&] { fs::remove(install / "qorhook.so"); },
         {"/2022"},
         "Error: Add-in library not found: " + install.string() + "/qorhook.so\n"},
        {"the add-in library cannot replace the installed one",
         [&] {
             writeFile(root / "mc2022/Chooks/qorhook.so", "earlier");
             fs::permissions(root / "mc2022/Chooks/qorhook.so", fs::perms::owner_read);
         },
         {"/2022"},
         "Error: Failed to copy file.\n"},
        {"the function table cannot be written",
         [&] { fs::create_directories(root / "mc2022/Chooks/qor.ft/in-the-way"); },
         {"/2022"},
         "Error: Failed to write the function table.\n"},
        {"one host installed, another refused",
         [] {},
         {"/2022", "/2023"},
         "Error: Hook folder lies outside the Mastercam folder.\n",
         root / "mc2022/Chooks/qorhook.so"},
        {"no host found",
         [] {
             // The two vendor spellings in the two hives make four keys, all of which the search
             // reads; one left behind could still yield a host.
             for (const char16_t* vendor : {u"Software\\CNC Software, Inc.", u"Software\\CNC Software"}) {
                 for (RegistryKey::Root hive : {RegistryKey::kCurrentUser, RegistryKey::kLocalMachine}) {
                     RegistryKey::deleteTree(hive, vendor, RegistryKey::kDefaultView);
                 }
             }
             // The uninstall entries have to go from both views, since {A} in the 32-bit view
             // alone would still lead to the 2022 host.
             for (RegistryKey::View view : {RegistryKey::k32BitView, RegistryKey::k64BitView}) {
                 RegistryKey::deleteTree(RegistryKey::kLocalMachine, kUninstallKey, view);
             }
         },
         {"/install"},
         "Error: No Mastercam installation found.\n"},
        {"no installation folder",
         [] { RegistryKey::deleteTree(RegistryKey::kLocalMachine, kProductKey, RegistryKey::k64BitView); },
         {"/install"},
         "Error: Installation folder not found.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Arranging comes after the clean-up of the previous case, so each change is made on a
        // restored 2022 host.
        c.arrange();
        const RepairResult run = runRepairProgram(c.arguments, cwd, "C");
        EXPECT_EQ(run.exitCode, 1);
        // No case passes "/verbose", so progress lines must stay away while the error line still
        // appears.
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, c.error);
        // Filled in only by the case where one host succeeds beside a refused one; in the others
        // the path is empty and there is nothing to look for.
        if (!c.installed.empty()) {
            EXPECT_EQ(qortest::readFile(c.installed), "hook");
        }
        // Removing the whole folder clears what the cases put there: the read-only library, the
        // folder standing in place of qor.ft, and an installed copy.
        fs::remove_all(root / "mc2022/Chooks");
        fs::create_directories(root / "mc2022/Chooks");
        // Puts back the library that the case of the missing one deleted; the later cases need it
        // to get as far as the failure they test.
        writeFile(install / "qorhook.so", "hook");
    }
}

TEST_F(RepairProgramTest, FirewallModeAuthorisesTheProgramOnceAndReportsFailures) {
    const fs::path list = temp / "machine/firewall.list";
    // The list has to exist beforehand, since the mode fails when there is none.
    writeFile(list, "firewall\t1\t1\n");
    RepairResult run =
        runRepairProgram({"/verbose", "/configurefirewall", "/opt/x/prog.bin", "Prog"}, cwd, "C");
    EXPECT_EQ(run.exitCode, 0);
    // Even with "/verbose" this mode prints nothing on success, not the line about 64-bit Windows
    // either.
    EXPECT_EQ(run.output + run.error, "");
    // The new entry is a line with tabs between its fields: the enabled flag 1, the program's path
    // and its name.
    EXPECT_EQ(qortest::readFile(list), "firewall\t1\t1\napplication\t1\t/opt/x/prog.bin\tProg\n");
    EXPECT_EQ(runRepairProgram({"/configurefirewall", "/opt/x/prog.bin", "Other"}, cwd, "C").exitCode, 0);
    // The second run gave the name "Other" for the same path. Programs are matched by path, so the
    // enabled entry stays as it is, with its first name and without a duplicate.
    EXPECT_EQ(qortest::readFile(list), "firewall\t1\t1\napplication\t1\t/opt/x/prog.bin\tProg\n");

    // An empty name is refused, and the error line appears without "/verbose".
    run = runRepairProgram({"/configurefirewall", "/opt/y", ""}, cwd, "C");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.error, "Error: Failed to enable program in Windows Firewall.\n");
}

}  // namespace
