// The installer's command line, read alone and through the whole program.

#include <gtest/gtest.h>

#include "repair/CommandLine.h"
#include "repair/tests/RepairTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace repairtest;

using Releases = std::array<bool, kHostReleaseCount>;

TEST(CommandLineTest, ReadsOptionsWholeAndWithCase) {
    struct Case {
        std::vector<std::string> arguments;
        Releases releases;
        bool verbose;
        std::vector<std::u16string> folders;
    };
    const Releases none{};
    const Releases all{true, true, true, true, true, true};
    const Case cases[] = {
        {{}, none, false, {}},
        {{"/install"}, all, false, {}},
        {{"/2019", "/2024", "/verbose"}, {true, false, false, false, false, true}, true, {}},
        // Other case, anything appended or a year out of range: ignored.
        {{"/INSTALL", "/Verbose", "/2025", "/2018", "/install2", "/2019 "}, none, false, {}},
        // A slash alone and an empty argument are folders, as is any argument without a leading slash.
        {{"/", "", "C:\\mc", "mc 2024", "/verbose"}, none, true, {u"/", u"", u"C:\\mc", u"mc 2024"}},
        // Absolute paths begin with a slash here: one with a further slash is a folder.
        {{"/opt/mc", "/opt/", "/opt", "/2024/"}, none, false, {u"/opt/mc", u"/opt/", u"/2024/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.front());
        const std::optional<RepairOptions> options = parseCommandLine(c.arguments);
        ASSERT_TRUE(options);
        EXPECT_EQ(options->versionSelected, c.releases);
        EXPECT_EQ(options->verbose, c.verbose);
        EXPECT_EQ(options->mastercamFolders, c.folders);
        EXPECT_FALSE(options->configureFirewall);
    }
}

TEST(CommandLineTest, FirewallOptionTakesTheNextTwoArgumentsWhateverTheyAre) {
    std::optional<RepairOptions> options = parseCommandLine(
        {"/configurefirewall", "/a", "b", "/configurefirewall", "/install", "/verbose", "c"});
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->configureFirewall);
    EXPECT_EQ(options->firewallProgram, "/install");
    EXPECT_EQ(options->firewallName, "/verbose");
    EXPECT_EQ(options->mastercamFolders, std::vector<std::u16string>{u"c"});
    EXPECT_FALSE(options->verbose);

    EXPECT_FALSE(parseCommandLine({"/install", "/configurefirewall", "x"}));
    EXPECT_FALSE(parseCommandLine({"/configurefirewall"}));
}

TEST(CommandLineTest, HelpIsAskedForAnywhereButInTheFirewallOptionsArguments) {
    struct Case {
        std::vector<std::string> arguments;
        bool help;
    };
    const Case cases[] = {
        {{"--help"}, true},
        {{"-h"}, true},
        {{"/?"}, true},
        {{"/install", "/verbose", "/?", "host"}, true},
        {{"/configurefirewall", "--help"}, true},         // lacking its two arguments
        {{"/configurefirewall", "--help", "-h"}, false},  // its program and name
        {{"--HELP", "-H", "/??", "-help"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const std::optional<RepairOptions> options = parseCommandLine(c.arguments);
        ASSERT_TRUE(options);
        EXPECT_EQ(options->help, c.help);
    }
}

TEST(CommandLineTest, ProgramEndsAsTheCommandLineAndTheInstallationFolderSay) {
    qortest::TempFolder temp;
    // Without the installation folder: failure, with its line also without "/verbose".
    RepairResult run = runRepairHere({"/install"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error, "Error: Installation folder not found.\n");
    run = runRepairHere({"/verbose"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "64-bit Windows detected.\n");
    EXPECT_EQ(run.error, "Error: Installation folder not found.\n");
    EXPECT_EQ(run.debugger, "VARNO Integration\nLumaro for Mastercam\nhttp://www.varno.example\n");

    // Help: the usage on standard output and nothing else done, whatever else is asked for.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"/install", "/verbose", "-h"}, {"/?", "/configurefirewall"}}) {
        run = runRepairHere(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.output.starts_with("usage: repair ")) << run.output;
        EXPECT_EQ(run.error + run.debugger, "");
    }

    // A firewall option without its two arguments ends the program at once, silently.
    run = runRepairHere({"/verbose", "/configurefirewall", "x"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output + run.error + run.debugger, "");

    setRegistryText(RegistryKey::kLocalMachine, u"SOFTWARE\\VARNO Integration\\Lumaro for Mastercam",
                    u"installation folder", wide(temp / "install"), RegistryKey::k64BitView);
    // No host found anywhere: failure with its line.
    run = runRepairHere({"/install", "/verbose"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.error, "Error: No Mastercam installation found.\n");
    // Folders given stand for found ones, whether they hold a host or exist at all.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"/install", "/"}, {""}, {"/install", (temp / "missing").string()}}) {
        EXPECT_EQ(runRepairHere(arguments).exitCode, 0);
    }
    // Without a release nothing is installed, and the run says so and what to give.
    run = runRepairHere({(temp / "missing").string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output,
              "No Mastercam release selected: nothing installed (give /install for every release, or one "
              "of /2019 to /2024).\n");
    EXPECT_EQ(run.error, "");
}

}  // namespace
