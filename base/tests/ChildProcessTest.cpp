/*
 * Starts real child processes through pipes and checks what they receive, print and inherit. A
 * child is created first and begins to run at resume, which leaves time to close this process's
 * copies of the child's pipe ends. That order matters because reading to the end of a pipe
 * finishes only once every write end is closed. The failure cases check the error code and that
 * the invalid child stays inert.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/CodePage.h"
#include "base/system/ChildProcess.h"
#include "base/system/SystemErrorText.h"
#include "platform/os/FileIO.h"
#include "platform/os/Pipe.h"
#include "testsupport/TestEnvironment.h"

namespace {

// Both ends of a new pipe, owned as handles. The inheritable flag is passed on to the pipe's
// creation.
struct Pipe {
    Handle read;
    Handle write;
    explicit Pipe(bool inheritable = false) {
        platform::NativeHandle readEnd = nullptr;
        platform::NativeHandle writeEnd = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(platform::createPipe(readEnd, writeEnd, inheritable), 0u);
        read = Handle::make(readEnd);
        write = Handle::make(writeEnd);
    }
};

// Everything until every write end is closed.
std::string readAll(const Handle& handle) {
    std::string text;
    char buffer[256];
    size_t done = 0;
    // Stops on an error or on a read of zero bytes. A write end still open in this process would
    // keep the loop waiting.
    while (platform::readFile(handle.get(), buffer, sizeof buffer, done) == 0 && done > 0) {
        text.append(buffer, done);
    }
    return text;
}

TEST(ChildProcessTest, StandardHandlesArePipesAndNothingRunsBeforeResume) {
    qortest::TempFolder folder;
    Pipe input;
    Pipe output;
    Pipe error;
    // The command reaches all three handles: tr turns standard input into upper case on standard
    // output, and pwd reports the starting folder on standard error.
    ChildProcess child = ChildProcess::start(u"", u"sh -c \"tr a-z A-Z; pwd >&2\"", false,
                                             StandardHandles{input.read, output.write, error.write},
                                             fromUTF8(folder.path().string()));
    ASSERT_TRUE(child.isValid());
    EXPECT_FALSE(child.getProcess().getHandle().isOpen());
    // Only the child holds its ends from now on.
    input.read.close();
    output.write.close();
    error.write.close();
    ASSERT_TRUE(child.resume());
    EXPECT_TRUE(child.resume());  // already running
    size_t written = 0;
    ASSERT_EQ(platform::writeFile(input.write.get(), "piped text\n", 11, written), 0u);
    // Gives tr its end of input; without this it would not finish, and pwd would not run.
    input.write.close();
    EXPECT_EQ(readAll(output.read), "PIPED TEXT\n");
    EXPECT_EQ(readAll(error.read), folder.path().string() + "\n");
    Process process = child.getProcess();
    EXPECT_TRUE(process.wait(10000000));
    EXPECT_NE(process.getId(), 0u);
}

TEST(ChildProcessTest, InheritableHandlesReachTheChildOnlyWhenAsked) {
    for (bool inherit : {false, true}) {
        Pipe extra(true);
        Pipe output;
        // The descriptor number goes into the shell command, so the child writes to the extra pipe
        // only if it inherited that very descriptor.
        const int fd = platform::lookupObject(extra.write.get())->descriptor();
        const std::u16string line =
            fromUTF8("sh -c \"echo inherited >&" + std::to_string(fd) + " 2>/dev/null; echo done\"");
        ChildProcess child =
            ChildProcess::start(u"", line, inherit, StandardHandles{{}, output.write, {}}, u"");
        ASSERT_TRUE(child.isValid());
        output.write.close();
        ASSERT_TRUE(child.resume());
        // This process's own write end must go too, or reading the extra pipe would never reach
        // its end.
        extra.write.close();
        EXPECT_EQ(readAll(output.read), "done\n");
        EXPECT_EQ(readAll(extra.read), inherit ? "inherited\n" : "") << inherit;
    }
}

TEST(ChildProcessTest, WhatCannotRunIsRefusedAtStart) {
    qortest::TempFolder folder;
    Pipe output;
    const platform::NativeHandle stale = output.read.get();
    output.read.close();
    const Handle closed = Handle::make(stale);  // names nothing any more
    // The expected values are Windows error codes: 2 file not found, 3 path not found, 5 access
    // denied, 6 invalid handle.
    struct Case {
        std::u16string application;
        std::u16string line;
        std::u16string folder;
        Handle output;
        uint32_t error;
    } cases[] = {
        {u"", u"no-such-program-here", u"", {}, 2},
        {u"/no/such/program", u"x", u"", {}, 2},
        {u"", u"", u"", {}, 2},
        {fromUTF8(folder.path().string()), u"x", u"", {}, 5},  // a folder is no program
        {u"", u"true", u"/no/such/folder", {}, 3},
        {u"", u"true", u"", closed, 6},
    };
    for (const Case& c : cases) {
        // Clears what an earlier case left, so that it cannot be taken for this case's error.
        errno = 0;
        ChildProcess child =
            ChildProcess::start(c.application, c.line, false, StandardHandles{{}, c.output, {}}, c.folder);
        EXPECT_FALSE(child.isValid()) << toUTF8(c.line);
        EXPECT_EQ(getLastError(), c.error) << toUTF8(c.line);
        EXPECT_FALSE(child.resume());
        EXPECT_FALSE(child.getProcess().getHandle().isOpen());
    }
    // The application name stands in for the first word of the command line.
    Pipe echo;
    // The word "ignored" fills the program-name position, so echo prints only the quoted argument,
    // without its quotes.
    ChildProcess child = ChildProcess::start(u"/bin/echo", u"ignored \"two words\"", false,
                                             StandardHandles{{}, echo.write, {}}, u"");
    echo.write.close();
    ASSERT_TRUE(child.resume());
    EXPECT_EQ(readAll(echo.read), "two words\n");
}

}  // namespace
