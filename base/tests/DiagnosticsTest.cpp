/*
 * Checks how assertion reports reach an installed handler, how a debugger is detected and stopped
 * in, and how threads get their names. The handler is one pointer for the whole process, and the
 * tests install handlers from their own stack, so each of these tests clears the pointer before it
 * ends. The stop in a debugger is tried in a forked child that the test traces itself. Thread
 * names are read back from the system instead of being trusted from the call.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include "base/Diagnostics.h"
#include "base/ReportOnce.h"

namespace {

// Keeps the text as a pointer, so a test can check that the very same text arrived, but that text
// must outlive the reads. The answer 7 differs from the 0 given without a handler, which shows
// that the handler's result is passed back.
struct RecordingHandler : AssertionHandler {
    int report(const char16_t* text, const SourceLocation& location) override {
        ++calls;
        seenText = text;
        seenLocation = location;
        return 7;
    }
    int calls = 0;
    const char16_t* seenText = nullptr;
    SourceLocation seenLocation;
};

TEST(Diagnostics, AssertionReportsGoToTheInstalledHandlerOnly) {
    // The call returns the handler installed before. A handler left over from elsewhere would
    // spoil the rest, so the test stops here in that case.
    ASSERT_EQ(setAssertionHandler(nullptr), nullptr);  // nothing installs one by default
    SourceLocation here = QOR_SOURCE_LOCATION();
    EXPECT_EQ(assertionFailed(u"Unhandled strategy.", here), 0);

    RecordingHandler handler;
    EXPECT_EQ(setAssertionHandler(&handler), nullptr);
    const char16_t* text = u"Unhandled strategy.";
    EXPECT_EQ(assertionFailed(text, here), 7);
    EXPECT_EQ(handler.calls, 1);
    // Compares addresses and not characters: the text is handed on without a copy.
    EXPECT_EQ(handler.seenText, text);
    EXPECT_EQ(handler.seenLocation.file, here.file);
    EXPECT_EQ(handler.seenLocation.line, here.line);
    EXPECT_EQ(std::u16string(handler.seenLocation.function), u"");
    // Only the part after the last slash is compared, since the folder depends on the build. With
    // no slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    EXPECT_EQ(std::u16string(here.file).substr(std::u16string(here.file).rfind(u'/') + 1),
              u"DiagnosticsTest.cpp");

    EXPECT_EQ(setAssertionHandler(nullptr), &handler);
    EXPECT_EQ(assertionFailed(text, here), 0);
    EXPECT_EQ(handler.calls, 1);
}

TEST(Diagnostics, ReportOnceReportsTheFirstFailureOfEachSite) {
    RecordingHandler handler;
    setAssertionHandler(&handler);
    // The flag marks a site as reported, not the text: the second call on first is dropped
    // although its text differs, while second still lets one report through.
    std::atomic<bool> first{false};
    std::atomic<bool> second{false};
    SourceLocation here = QOR_SOURCE_LOCATION();
    reportOnce(first, u"first", here);
    reportOnce(first, u"first again", here);
    EXPECT_EQ(handler.calls, 1);
    EXPECT_EQ(std::u16string(handler.seenText), u"first");
    reportOnce(second, u"second", here);
    EXPECT_EQ(handler.calls, 2);
    EXPECT_TRUE(first && second);
    setAssertionHandler(nullptr);
}

TEST(Diagnostics, NeverBreaksOnThrow) { EXPECT_FALSE(shouldBreakOnThrow()); }

TEST(Diagnostics, DebugBreakWithoutDebuggerReturns) {
    // With a debugger attached the break would halt the test run.
    if (isDebuggerAttached()) {
        GTEST_SKIP() << "running under a debugger";
    }
    debugBreak();
    SUCCEED();
}

TEST(Diagnostics, DebugBreakStopsInAnAttachedTracer) {
    // The child ends with 2 if tracing is refused, 3 if the tracer is not detected and 0 if it ran
    // on after the stop. It leaves through _exit, so that the exit handlers and output buffers
    // copied from the test process do not run twice.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            ::_exit(2);
        }
        // After PTRACE_TRACEME the parent is the tracer, so from here on detection must succeed.
        if (!isDebuggerAttached()) {
            ::_exit(3);
        }
        debugBreak();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Just a refusal to trace skips the test; code 3 goes on and fails at the next check.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "tracing is not permitted here";
    }
    ASSERT_TRUE(WIFSTOPPED(status)) << "child ended with status " << status;
    EXPECT_EQ(WSTOPSIG(status), SIGTRAP);
    ::ptrace(PTRACE_CONT, child, nullptr, nullptr);  // go on without the signal
    // The second wait collects the child for good. Exit code 0 proves that debugBreak returned
    // once the tracer let it go on.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

std::string currentThreadName() {
    // Zero-filled, so a failed call yields an empty name instead of stray bytes.
    char name[64] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return name;
}

TEST(Diagnostics, ThreadNamesAreCutAtACharacterBoundary) {
    const std::string umlaut = "\xC3\x84";  // two bytes
    // Linux keeps 15 bytes of a thread name plus the closing NUL, so the rows lie around that
    // limit. The last row gives its length of 5 explicitly to get the NUL into the string; the
    // name ends there.
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {"ui", "ui"},
        {"NameResolver", "NameResolver"},
        {"abcdefghijklmnopqrs", "abcdefghijklmno"},
        {"abcdefghijklmno", "abcdefghijklmno"},
        {"abcdefghijklmn" + umlaut, "abcdefghijklmn"},         // 16 bytes: the character goes whole
        {"abcdefghijklm" + umlaut, "abcdefghijklm" + umlaut},  // exactly 15 bytes
        {"abcdefghijklm\xE2\x82\xAC", "abcdefghijklm"},        // a 3-byte character across the limit
        {"abcdefghijkl\xF0\x9F\x98\x80xyz", "abcdefghijkl"},   // a 4-byte character across the limit
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases) {
        std::string seen;
        // A fresh thread for each row keeps the name of the test's own thread and leaves no
        // earlier name behind. The join makes seen readable afterwards.
        std::thread([&] {
            setThreadName(kCurrentThreadId, c.name);
            seen = currentThreadName();
        }).join();
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST(Diagnostics, NamesAnotherThreadOfTheProcess) {
    std::mutex lock;
    std::condition_variable changed;
    // 0 means that the worker has not published its id yet. The lock guards tid and named.
    pid_t tid = 0;
    bool named = false;
    std::string seen;
    std::thread worker([&] {
        std::unique_lock<std::mutex> guard(lock);
        tid = ::gettid();
        changed.notify_all();
        // Waiting releases the lock, which lets the test thread in, and keeps the worker alive
        // until it has been named.
        changed.wait(guard, [&] { return named; });
        seen = currentThreadName();
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        // The condition is tested before sleeping, so it does not matter if the worker sent its
        // signal earlier.
        changed.wait(guard, [&] { return tid != 0; });
        setThreadName(static_cast<uint32_t>(tid), "wrk-\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4");
        setThreadName(0x7FFFFFF0u, "nobody");  // no such thread: nothing happens
        named = true;
        changed.notify_all();
    }
    worker.join();
    EXPECT_EQ(seen, "wrk-\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4");  // 16 bytes cut to 14
}

}  // namespace
