/*
 * Pins down the command line parser by its results: which argument lists it accepts, the exact
 * text of each refusal, and the fields it fills. The first test runs a table of argument lists
 * through parseCommandLine; the second reads several accepted lines into one CommandLine object,
 * so it also shows that a parse leaves nothing over from the one before.
 */
#include "standins/mastercam/qorhost/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qorhost::CommandLine;
using qorhost::parseCommandLine;

TEST(QorhostCommandLine, CommandsAndTheirRefusals) {
    // Several refusals quote this list word for word, so a strategy added, renamed or moved in the
    // parser's list must be changed here too.
    const std::string kStrategies =
        "adaptive_clearing, adaptive_clearing_2d, contour, contour_2d, drilling, horizontal_clearing, morph, "
        "parallel, parallel_roughing, pencil, pocket, pocket_2d, radial, scallop, spiral, swarf";
    // An empty error means that the parser must accept the list. The rows come in near pairs that
    // mark the edges: "--out=" counts as a missing folder but "--outfile=x" as an unknown option,
    // and "--version" passes alone but is taken for an unknown command when "run" follows it.
    struct Case {
        std::vector<std::string> arguments;
        std::string error;  // empty: accepted
    } cases[] = {
        {{}, "no command given"},
        {{"build", "part"}, "unknown command 'build'"},
        {{"run"}, "no part file given"},
        {{"run", "a.part", "b.part"}, "more than one part file given"},
        {{"run", "a.part", "--out"}, "--out needs a folder"},
        {{"run", "a.part", "--out", ""}, "--out needs a folder"},
        {{"run", "a.part", "--out", "x", "--out", "y"}, "--out is given twice"},
        {{"run", "a.part", "--out="}, "--out needs a folder"},
        {{"run", "a.part", "--out=x", "--out", "y"}, "--out is given twice"},
        {{"run", "a.part", "--op="}, "unknown strategy '' (the strategies: " + kStrategies + ")"},
        {{"run", "a.part", "--outfile=x"}, "unknown option '--outfile=x'"},
        {{"run", "a.part", "--op"}, "--op needs a strategy"},
        {{"run", "a.part", "--op", "Parallel"},
         "unknown strategy 'Parallel' (the strategies: " + kStrategies + ")"},
        {{"run", "a.part", "--op", "../x=p.xml"},
         "unknown strategy '../x' (the strategies: " + kStrategies + ")"},
        {{"run", "a.part", "--op", "parallel=fine.xml"}, ""},
        {{"run", "a.part", "--op", "parallel="}, "--op parallel=: no parameters document after '='"},
        {{"run", "a.part", "--op", "drilling=holes.xml"},
         "--op drilling=holes.xml: a parameters document of the drilling strategy does not name its "
         "strategy, "
         "and the add-in imports none that does not"},
        {{"run", "a.part", "--fast"}, "unknown option '--fast'"},
        {{"run", "a.part"}, ""},
        {{"--help"}, ""},
        {{"run", "--help"}, ""},
        {{"--version"}, ""},
        {{"--version", "run"}, "unknown command '--version'"},
    };
    for (const Case& c : cases) {
        // Brackets round each argument keep an empty one visible in a failure: "run", "a.part",
        // "--out", "" reads as [run][a.part][--out][].
        std::string trace;
        for (const std::string& a : c.arguments) {
            trace += "[" + a + "]";
        }
        SCOPED_TRACE(trace);
        // Fresh for each row, so that no error text or option carries over into the next case.
        CommandLine line;
        std::string error;
        EXPECT_EQ(parseCommandLine(c.arguments, line, error), c.error.empty());
        // Compares the whole text, and for accepted rows also checks that the error stays empty.
        EXPECT_EQ(error, c.error);
    }
}

TEST(QorhostCommandLine, RunTakesItsOptionsInAnyOrder) {
    CommandLine line;
    std::string error;
    // Options stand before and after the part, and the three operations must come out in the order
    // given, since the checks below go by index.
    ASSERT_TRUE(parseCommandLine({"run", "--single-threaded", "--op", "parallel", "mould.part", "--op",
                                  "drilling", "--out", "result", "--op", "scallop=a=b.param.xml"},
                                 line, error));
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.part, "mould.part");
    EXPECT_EQ(line.out, "result");
    EXPECT_TRUE(line.singleThreaded);
    ASSERT_EQ(line.operations.size(), 3u);
    EXPECT_EQ(line.operations[0].strategy, "parallel");
    EXPECT_EQ(line.operations[0].document, "");
    EXPECT_EQ(line.operations[1].strategy, "drilling");
    // The document is all after the first '='.
    EXPECT_EQ(line.operations[2].strategy, "scallop");
    EXPECT_EQ(line.operations[2].document, "a=b.param.xml");

    // "--opt=value" reads as "--opt value"; the document keeps its own '='.
    ASSERT_TRUE(
        parseCommandLine({"run", "mould.part", "--out=a=b", "--op=scallop=c=d.param.xml"}, line, error));
    EXPECT_EQ(line.out, "a=b");
    // One operation, not four: the three of the first parse are gone although `line` is the same
    // object.
    ASSERT_EQ(line.operations.size(), 1u);
    EXPECT_EQ(line.operations[0].strategy, "scallop");
    EXPECT_EQ(line.operations[0].document, "c=d.param.xml");

    // With no options the defaults must return, even though the earlier parses set another folder,
    // operations and, in the first, single threading.
    ASSERT_TRUE(parseCommandLine({"run", "mould.part"}, line, error));
    EXPECT_EQ(line.out, "out");
    EXPECT_FALSE(line.singleThreaded);
    EXPECT_TRUE(line.operations.empty());
}
