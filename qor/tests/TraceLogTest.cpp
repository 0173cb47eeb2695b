/*
 * Checks the kernel trace by writing real log files and reading them back. The trace functions
 * append to a file named after the host's current operation, and they share a depth that the open
 * bit raises, the close bit lowers and the indentation follows. The fixture therefore sets the
 * operation's number and resets the log before a test and resets it again afterwards. The tests
 * cover the layout, the level bits, the choice of file and folder, and two threads writing at
 * once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/system/TempFiles.h"
#include "geometry/Boundary2D.h"
#include "qor/kernel/TraceLog.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/xqkernel/XQKernel.h"
#include "testsupport/TestEnvironment.h"

namespace {

using qortest::readFile;

void setChookPrefix(const std::string& prefix) {
    std::u16string wide = toWide(prefix);
    // Clearing the whole array first leaves zeros behind the copied text, which end it and remove
    // the rest of a longer earlier prefix.
    std::memset(mastercam::globals().chook_prefix, 0, sizeof mastercam::globals().chook_prefix);
    std::memcpy(mastercam::globals().chook_prefix, wide.data(), wide.size() * sizeof(char16_t));
}

// The user's private temporary folder's "LMRX" (the test folder's cache).
std::filesystem::path traceFolder() { return std::filesystem::path(toUTF8(getTempFolder())) / "LMRX"; }

class TraceLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        setChookPrefix(folder.path().string() + "/");
        mastercam::cur_op()->op_idn = 7;
        // Comes after the number is set, because the reset works on the current operation's file;
        // the other way round a log left over for operation 7 would stay.
        resetTraceLog();
    }
    void TearDown() override { resetTraceLog(); }

    // The default matches the number set in SetUp. A negative number keeps its sign in the name:
    // -3 gives "lmrx--3.log".
    std::filesystem::path traceFile(int id = 7) const {
        return traceFolder() / ("lmrx-" + std::to_string(id) + ".log");
    }

    qortest::TempFolder folder;
    // As a member it is built before SetUp and outlives TearDown, so both can use the host's
    // current operation.
    mastercam::control::HostScope host;
};

}  // namespace

TEST_F(TraceLogTest, BlocksIndentationAndPaddingMatchTheGoldenFile) {
    traceLog(TRACE_KERNEL | TRACE_OPEN, "XQKernelInterface::setParameters(%d)\n", 7);
    traceValue(TRACE_KERNEL, 25.4);
    // Finishes the line that traceValue began; the value and its name are two calls but one line
    // in the file.
    traceLogText("\t%s\n", "tolerance");
    traceValue(TRACE_KERNEL, 3);
    traceLogText("\t%s\n", "strategy");
    traceValue(TRACE_KERNEL, 1234567.0);
    traceLogText("\n");
    traceLog(TRACE_KERNEL | TRACE_OPEN, "run\n");
    dumpKernelStatus("run(OperationId)", 0);
    dumpKernelStatus("getError", 6);  // no text for an unknown status
    traceLog(TRACE_KERNEL | TRACE_CLOSE, "run - End\n");
    dumpKernelStrategy("switch (Strategy)", 24);
    dumpKernelStrategy("switch (Strategy)", 8);
    dumpKernelUtilityState("getState", 2);
    // Its level is off, so neither the text nor the block may count. Three opens face two closes
    // in this test, and the depth ends at 0 because this one is ignored.
    traceLog(TRACE_OPERATIONS | TRACE_OPEN, "switched off\n");
    dumpBoundary2D("contour", Boundary2D());
    traceLogWide(TRACE_KERNEL, u"wide 100%% \u00e4\n");
    traceLog(TRACE_KERNEL | TRACE_CLOSE, "XQKernelInterface::setParameters - End\n");

    EXPECT_EQ(readFile(traceFile()), readFile(std::filesystem::path(QOR_TEST_DATA) / "kernel-trace.log"));
    EXPECT_EQ(getTraceDepth(), 0);
}

TEST_F(TraceLogTest, BlockBitsAloneWriteNothingAndAnUnmatchedCloseGoesNegative) {
    // The first two are the block bits by themselves; the others are levels that are off or no
    // level at all. Neither sort may create the file.
    for (uint32_t level : {0x80000000u, 0x40000000u, 0u, 0x4u, 0x40u, 0x20000000u}) {
        traceLog(level, "nothing\n");
        EXPECT_FALSE(isTraceEnabled(level)) << level;
    }
    EXPECT_EQ(getTraceDepth(), 0);
    EXPECT_FALSE(std::filesystem::exists(traceFile()));
    // Both values contain 0x10000000, which is what enables them: 0x20000000 and 0x40000000 were
    // refused on their own above.
    EXPECT_TRUE(isTraceEnabled(0x30000000));
    EXPECT_TRUE(isTraceEnabled(0x50000000));

    // From depth 0 this goes to -1 and is not held at 0, so the open below only brings the depth
    // back to 0 and "level" is written without indentation.
    traceLog(TRACE_KERNEL | TRACE_CLOSE, "close\n");
    EXPECT_EQ(getTraceDepth(), -1);
    traceLog(TRACE_KERNEL, "flat\n");
    traceLog(TRACE_KERNEL | TRACE_OPEN, "open\n");
    traceLog(TRACE_KERNEL, "level\n");
    EXPECT_EQ(getTraceDepth(), 0);
    // A close writes its text before the brace and a blank line after it; an open writes its text
    // and then the brace.
    EXPECT_EQ(readFile(traceFile()), "close\n}\n\nflat\nopen\n{\nlevel\n");
    // A negative depth gives no indentation; otherwise it is one space per level.
    EXPECT_EQ(makeIndent(-3), "");
    EXPECT_EQ(makeIndent(3), "   ");
}

TEST_F(TraceLogTest, TheFileFollowsTheHostsCurrentOperation) {
    // Zero and negative numbers are valid names for a log, not a sign that there is no operation.
    mastercam::cur_op()->op_idn = 0;
    traceLog(TRACE_KERNEL, "zero\n");
    mastercam::cur_op()->op_idn = -3;
    traceLog(TRACE_KERNEL, "negative\n");
    EXPECT_EQ(readFile(traceFile(0)), "zero\n");
    EXPECT_EQ(readFile(traceFile(-3)), "negative\n");

    // Reset starts the current operation's file afresh.
    resetTraceLog();
    EXPECT_FALSE(std::filesystem::exists(traceFile(-3)));
    EXPECT_TRUE(std::filesystem::exists(traceFile(0)));
}

// Not the installation's hook folder, which every user and process shares
// and which may not be writable: the user's own, closed to others.
TEST_F(TraceLogTest, TheTraceFolderIsTheUsersOwn) {
    traceLog(TRACE_KERNEL, "mine\n");
    EXPECT_EQ(std::filesystem::path(toUTF8(getTraceFilePath())), traceFile());
    // rfind with position 0 can match at the start alone, so a result of 0 means that the path
    // begins with the temporary folder.
    EXPECT_EQ(traceFolder().string().rfind(toUTF8(getTempFolder()), 0), 0u) << traceFolder();
    EXPECT_EQ(readFile(traceFile()), "mine\n");
    // The mask drops special bits such as set-group-id, which a parent folder may pass on, and
    // compares the access bits: full for the owner, none for others.
    EXPECT_EQ(std::filesystem::status(traceFolder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // SetUp pointed the host's hook prefix at this folder, so a trace folder here would mean that
    // the prefix had been used.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "LMRX"));
}

TEST_F(TraceLogTest, KernelPathNamesEachSegmentTypeItKnows) {
    // As the expected text shows, the third to fifth numbers print as X, Y, Z and the last three
    // as Xd, Yd, Zd; the second is not printed.
    XQSegment segments[] = {
        {XQ_TYPE_LINE, 0, 1, 2, 3, 0, 0, 0},
        {XQ_TYPE_HARC_CW, 0, 4, 5, 6, 0.5, 1.5, -2},
        {XQ_TYPE_HARC, 0, 7, 8, 9, 0, 0, 0},
        {3, 0, 1, 1, 1, 0, 0, 0},  // no name: its point alone
        {XQ_TYPE_LINE_5D_ROTATION, 0, 0, 0, 0.25, 0, 0, 1},
    };
    XQPass pass{segments, 5, 0};
    dumpKernelPath(pass);
    EXPECT_EQ(readFile(traceFile()),
              "Path size 5\n"
              "XQ_TYPE_LINE\nX1 Y2 Z3 Xd0 Yd0 Zd0\n"
              "XQ_TYPE_HARC_CW\nX4 Y5 Z6 Xd0.5 Yd1.5 Zd-2\n"
              "XQ_TYPE_HARC\nX7 Y8 Z9 Xd0 Yd0 Zd0\n"
              "X1 Y1 Z1 Xd0 Yd0 Zd0\n"
              "XQ_TYPE_LINE_5D_ROTATION\nX0 Y0 Z0.25 Xd0 Yd0 Zd1\n");
}

// A trace folder that is a link (or another user's) is not written through.
TEST_F(TraceLogTest, WithoutAUsableFolderNothingIsWritten) {
    const std::filesystem::path elsewhere = folder.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    // The real folder has to go first, since the link is created under the same name.
    std::filesystem::remove_all(traceFolder());
    std::filesystem::create_directory_symlink(elsewhere, traceFolder());
    resetTraceLog();
    traceLog(TRACE_KERNEL | TRACE_OPEN, "lost\n");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(TraceLogTest, TwoThreadsTracingAtOnceGiveWholeLines) {
    // Must be even. Each thread then makes 1000 opens and 1000 closes, which cancel out in
    // whatever order the threads run.
    constexpr int kLines = 2000;
    auto trace = [](char name) {
        for (int i = 0; i < kLines; ++i) {
            traceLog(TRACE_KERNEL | (i % 2 == 0 ? TRACE_OPEN : TRACE_CLOSE),
                     "thread %c line %d of the trace\n", name, i);
        }
    };
    std::thread a(trace, 'a');
    std::thread b(trace, 'b');
    a.join();
    b.join();
    // A depth changed without a lock could lose a step and end at another value.
    EXPECT_EQ(getTraceDepth(), 0);

    std::istringstream lines(readFile(traceFile()));
    std::string line;
    int traced = 0;
    while (std::getline(lines, line)) {
        // The indentation depends on how the threads interleave, so it is skipped and not
        // compared.
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line.substr(start) == "{" || line.substr(start) == "}") {
            continue;
        }
        std::string text = line.substr(start);
        char name = 0;
        int number = -1;
        char rest[32] = {};
        // Three conversions are needed, so a line broken up by the other thread fails here. The
        // width 31 leaves room for the terminator in rest.
        ASSERT_EQ(std::sscanf(text.c_str(), "thread %c line %d of the %31s", &name, &number, rest), 3)
            << text;
        // The last word is read up to the next space; a line that ran into its neighbour would
        // give "tracethread" and fail.
        EXPECT_EQ(std::string(rest), "trace") << text;
        ++traced;
    }
    // 4000 lines in total, so no line was lost either.
    EXPECT_EQ(traced, 2 * kLines);
}
