/*
 * Checks how the strategy is picked out of an operation's summary text and turned into a title for
 * people. Each case runs in two steps: strategyKey extracts the key from the text, then
 * strategyTitle translates that key. A text without a usable strategy line gives an empty key, and
 * an empty key gives an empty title.
 */
#include "standins/mastercam/qorhost/OperationInfo.h"

#include <gtest/gtest.h>

#include <string>

TEST(QorhostOperationInfo, StrategyIsReadFromItsLineInTheSummarysWords) {
    // These lines are comments themselves, so cases that begin with them also show that leading
    // '#' lines are skipped.
    const std::string header =
        "# Parameters are unordered, parameters may be deprecated, and new parameters may be added.\n"
        "# Always ignore all content after the first '#' on a line.\n";
    const struct {
        std::string information;
        std::string key;
        std::string title;
    } cases[] = {
        {header + "id=6\nstrategy=parallel\ntolerance=0.01\n", "parallel", "parallel finishing"},
        {header + "id=1\nstrategy=parallel-roughing\n", "parallel-roughing", "parallel roughing"},
        {"strategy=pocket2d", "pocket2d", "2D pocket"},
        {"id=2\r\nstrategy = contour \r\n", "contour", "contour"},
        {"strategy=adaptive # the constant-cut strategy\n", "adaptive", "adaptive clearing"},
        // A key this host does not know stands as it is.
        {"strategy=helical\n", "helical", "helical"},
        // Commented out, part of another name, or missing: none.
        {"# strategy=pocket\nid=3\n", "", ""},
        {"substrategy=pocket\n", "", ""},
        {header + "id=4\ntolerance=0.01\n", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.information);
        const std::string key = qorhost::strategyKey(c.information);
        EXPECT_EQ(key, c.key);
        // Looks up the title from the key just extracted, so a wrong key usually fails here as
        // well.
        EXPECT_EQ(qorhost::strategyTitle(key), c.title);
    }
}
