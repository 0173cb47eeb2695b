/*
 * Checks that a text is split into lines, each written with the operation's prefix and ended by a
 * newline, whether or not the text ended with one.
 */
#include "standins/mastercam/qorhost/OperationLines.h"

#include <gtest/gtest.h>

namespace {

TEST(OperationLines, EveryLineOfATextGetsTheOperationsPrefix) {
    const std::string prefix = qorhost::operationLinePrefix(8, "Pocket");
    EXPECT_EQ(prefix, "qorhost: [8] Pocket: ");
    const struct {
        const char* text;
        const char* lines;
    } cases[] = {
        {"", ""},
        {"one", "qorhost: [8] Pocket: one\n"},
        {"one\n", "qorhost: [8] Pocket: one\n"},
        {"one\n\ntwo", "qorhost: [8] Pocket: one\nqorhost: [8] Pocket: two\n"},
    };
    // The last case drops the blank line between "one" and "two" instead of printing a bare
    // prefix.
    for (const auto& c : cases) {
        EXPECT_EQ(qorhost::prefixedLines(prefix, c.text), c.lines) << c.text;
    }
}

}  // namespace
