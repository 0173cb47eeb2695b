// The installer's firewall mode over the machine's firewall list.

#include <gtest/gtest.h>

#include "repair/tests/RepairTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace repairtest;

// Runs the installer's firewall mode through runRepairHere and compares the exit status, the
// output streams and the bytes of the list file. The first test rewrites the list for each case,
// so no case sees what the one before it left; the second runs without a list and then with a
// read-only one. Every failure is expected to show this one line, whatever its cause.
const char* const kFailed = "Error: Failed to enable program in Windows Firewall.\n";

TEST(FirewallModeTest, AuthorisesUnlessListedAndEnabled) {
    qortest::TempFolder temp;
    const fs::path list = temp / "machine/firewall.list";
    struct Case {
        const char* name;
        std::string before;
        std::vector<std::string> arguments;
        int exitCode;
        std::string after;
    };
    const std::string head = "firewall\t1\t1\n";
    const Case cases[] = {
        {"already authorised",
         head + "application\t1\t/p\tOld\n",
         {"/p", "New"},
         0,
         head + "application\t1\t/p\tOld\n"},
        {"listed but disabled",
         head + "application\t0\t/p\tOld\napplication\t1\t/q\tQ\n",
         {"/p", "New"},
         0,
         head + "application\t1\t/q\tQ\napplication\t1\t/p\tNew\n"},
        {"new",
         head + "port\t80\t6\t1\tWeb\n",
         {"/p", "New"},
         0,
         head + "port\t80\t6\t1\tWeb\napplication\t1\t/p\tNew\n"},
        {"empty path", head, {"", "New"}, 1, head},
        {"empty name", head, {"/p", ""}, 1, head},
        {"name the list cannot hold", head, {"/p", "a\tb"}, 1, head},
        {"damaged list", "firewall\t1\n", {"/p", "New"}, 1, "firewall\t1\n"},
    };
    // The list is written afresh here, so the cases may stand in any order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(list, c.before);
        std::vector<std::string> arguments = {"/configurefirewall"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RepairResult run = runRepairHere(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, c.exitCode == 0 ? "" : kFailed);
        // Comparing bytes also fixes the order of the entries: a disabled "/p" is dropped and
        // added again at the end, after "/q", with the new name, while an enabled "/p" keeps its
        // old name "Old".
        EXPECT_EQ(qortest::readFile(list), c.after);
    }
}

TEST(FirewallModeTest, FailsWithoutAListOrWhenItCannotBeWritten) {
    qortest::TempFolder temp;
    // Nothing has written the list yet, so this run meets a missing file.
    EXPECT_EQ(runRepairHere({"/configurefirewall", "/p", "P"}).error, kFailed);
    const fs::path list = temp / "machine/firewall.list";
    writeFile(list, "firewall\t1\t1\n");
    fs::permissions(list, fs::perms::owner_read);
    const RepairResult run = runRepairHere({"/configurefirewall", "/p", "P"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.error, kFailed);
    // The refused write must leave the earlier content whole, not cut short.
    EXPECT_EQ(qortest::readFile(list), "firewall\t1\t1\n");
}

}  // namespace
