/*
 * Runs small shell commands through runChildToEnd and compares the status, the captured output and
 * the peak it hands back. Commands that run return 0 from the call itself; ones that can't start
 * return an errno value instead.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/os/Processes.h"
#include "platform/os/SmallFile.h"
#include "testsupport/TestEnvironment.h"

namespace {

TEST(RunChildTest, AnEndedChildGivesItsStatusOutputAndPeak) {
    struct Case {
        std::vector<std::string> arguments;
        // A child ended by a signal is expected as 128 plus the signal number, so SIGTERM, 15,
        // gives 143.
        int status;
        const char* output;
    };
    const Case cases[] = {
        {{"true"}, 0, ""},
        {{"false"}, 1, ""},
        // Its error output lands in the same file.
        {{"sh", "-c", "echo printed; echo complained >&2; exit 3"}, 3, "printed\ncomplained\n"},
        {{"sh", "-c", "kill -TERM $$"}, 128 + 15, ""},
    };
    qortest::TempFolder temp;
    const std::string output = (temp / "output.txt").string();
    for (const Case& c : cases) {
        int status = -1;
        uint64_t peak = 0;
        ASSERT_EQ(platform::runChildToEnd(c.arguments, output, status, peak), 0) << c.arguments[0];
        EXPECT_EQ(status, c.status) << c.arguments[0];
        EXPECT_EQ(platform::readSmallFile(output), c.output) << c.arguments[0];
        EXPECT_GT(peak, 0u) << c.arguments[0];
    }
}

TEST(RunChildTest, NoProgramOrNoOutputFileIsTheFailure) {
    qortest::TempFolder temp;
    int status = -1;
    uint64_t peak = 1;
    EXPECT_EQ(platform::runChildToEnd({"qor-no-such-program"}, (temp / "out.txt").string(), status, peak),
              ENOENT);
    // The peak was 1 before the call, so a failed start must set it to zero.
    EXPECT_EQ(peak, 0u);
    EXPECT_EQ(platform::runChildToEnd({"true"}, (temp / "missing" / "out.txt").string(), status, peak),
              ENOENT);
    EXPECT_EQ(platform::runChildToEnd({}, (temp / "out.txt").string(), status, peak), ENOENT);
}

}  // namespace
