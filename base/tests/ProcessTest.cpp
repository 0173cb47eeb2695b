#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "base/CodePage.h"
#include "base/Module.h"
#include "base/system/CrashReport.h"
#include "base/system/OperatingSystem.h"
#include "base/system/Process.h"
#include "base/system/SystemErrorText.h"
#include "platform/os/ComApartment.h"
#include "platform/os/Desktop.h"
#include "platform/os/Environment.h"
#include "platform/os/Processes.h"
#include "platform/os/WindowMessages.h"
#include "testsupport/TestEnvironment.h"

namespace {

// An affinity that lives in memory, counting what is set.
class FakeAffinity : public platform::AffinityProvider {
public:
    uint64_t mask = 0;
    // Four processors, the mask a scope built with true is expected to set.
    uint64_t system = 0xF;
    int sets = 0;
    bool getProcessMask(uint64_t& value) override {
        value = mask;
        return true;
    }
    bool setProcessMask(uint64_t value) override {
        mask = value;
        ++sets;
        return true;
    }
    uint64_t getSystemMask() override { return system; }
};

// Puts the default provider back even when an ASSERT leaves the test early. It has to be declared
// after the fake, so that it is destroyed first and no pointer to a dead provider remains.
struct ScopedAffinity {
    explicit ScopedAffinity(platform::AffinityProvider* provider) { platform::setAffinityProvider(provider); }
    ~ScopedAffinity() { platform::setAffinityProvider(nullptr); }
};

TEST(ProcessAffinityScopeTest, NarrowsToTheLowestProcessorAndRestores) {
    FakeAffinity fake;
    ScopedAffinity use(&fake);
    // Processors 2 and 3 are allowed. Narrowing keeps the lowest set bit, so 0b1100 becomes 0b0100
    // and the closing scope sets 0b1100 again.
    fake.mask = 0b1100;
    {
        ProcessAffinityScope scope(false);
        EXPECT_EQ(fake.mask, 0b0100u);
    }
    EXPECT_EQ(fake.mask, 0b1100u);

    fake.mask = 0b0100;
    fake.sets = 0;
    {
        ProcessAffinityScope scope(false);
        EXPECT_EQ(fake.sets, 0);  // one processor already: nothing set
    }
    EXPECT_EQ(fake.mask, 0b0100u);

    fake.mask = 0xF;
    fake.sets = 0;
    {
        ProcessAffinityScope scope(true);  // the system mask is set even when it is the same
        EXPECT_EQ(fake.sets, 1);
        EXPECT_EQ(fake.mask, 0xFu);
    }
}

TEST(ProcessAffinityScopeTest, OverlappingScopesLeaveTheOriginalMask) {
    FakeAffinity fake;
    ScopedAffinity use(&fake);
    fake.mask = 0b1100;
    // Created with new so that the first scope can end before the second, an order that automatic
    // objects can't have.
    auto* narrow = new ProcessAffinityScope(false);
    auto* wide = new ProcessAffinityScope(true);
    EXPECT_EQ(fake.mask, 0xFu);
    delete narrow;  // ends first: nothing restored yet
    EXPECT_EQ(fake.mask, 0xFu);
    // The original mask comes back when the last open scope ends, although this scope itself began
    // when the mask was 0b0100.
    delete wide;
    EXPECT_EQ(fake.mask, 0b1100u);
}

TEST(ProcessAffinityScopeTest, ANestedScopeGivesBackTheMaskItReplaced) {
    FakeAffinity fake;
    ScopedAffinity use(&fake);
    fake.mask = 0b1100;
    {
        ProcessAffinityScope wide(true);
        {
            ProcessAffinityScope narrow(false);
            // The lowest processor is picked from the mask in force, 0xF, and not from the
            // original 0b1100, which would have given 0b0100.
            EXPECT_EQ(fake.mask, 0b0001u);
        }
        EXPECT_EQ(fake.mask, 0xFu);  // the wide scope goes on with all processors
        { ProcessAffinityScope again(true); }
        EXPECT_EQ(fake.mask, 0xFu);
    }
    EXPECT_EQ(fake.mask, 0b1100u);
}

TEST(ProcessAffinityScopeTest, RealMaskIsRestoredOnEveryThread) {
    Process current = Process::getCurrent();
    // No fake is installed here, so this reads the real mask of the test process. Its value
    // depends on the machine, hence the checks on its properties rather than on a number.
    uint64_t original = current.getAffinityMask();
    ASSERT_NE(original, 0u);
    EXPECT_EQ(original & ~getSystemAffinityMask(), 0u);
    {
        ProcessAffinityScope scope(false);
        EXPECT_EQ(__builtin_popcountll(current.getAffinityMask()), 1);
    }
    EXPECT_EQ(current.getAffinityMask(), original);
}

TEST(ProcessTest, SpawnedSleepCanBeQueriedAndTerminated) {
    // The sleep is far longer than the first wait, which must time out while the child runs.
    // Terminating it then lets the second wait succeed without the test taking 30 seconds.
    Process sleeper = startProcess(u"", u"sleep 30", u"");
    ASSERT_TRUE(sleeper.getHandle().isOpen());
    EXPECT_TRUE(sleeper.isRunning());
    EXPECT_NE(sleeper.getId(), 0u);
    EXPECT_EQ(sleeper.getParentId(), Process::getCurrentId());
    EXPECT_EQ(sleeper.getPriorityClass(), Process::NORMAL);
    EXPECT_FALSE(sleeper.wait(1000));
    EXPECT_GT(sleeper.getCreationTime().getValue(), 0);
    EXPECT_TRUE(sleeper.terminate());
    EXPECT_TRUE(sleeper.wait(5000000));
    EXPECT_FALSE(sleeper.isRunning());

    // A Process without a handle answers false instead of failing harder, and that is also what a
    // start that failed returns.
    Process empty;
    EXPECT_FALSE(empty.isRunning());
    EXPECT_FALSE(empty.terminate());
    EXPECT_FALSE(startProcess(u"", u"/no/such/program", u"").getHandle().isOpen());
}

TEST(ProcessTest, CurrentProcessFigures) {
    Process current = Process::getCurrent();
    EXPECT_TRUE(current.isRunning());
    EXPECT_EQ(current.getId(), Process::getCurrentId());
    auto [workingSet, peak] = current.getMemoryCounters();
    EXPECT_GT(workingSet, 0u);
    EXPECT_GE(peak, workingSet);
    // The system counts processor time in ticks: spin until one has been counted (a loaded machine may
    // give the process less than a tick for a fixed amount of work), for at most a few seconds.
    volatile uint64_t spin = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (current.getCpuTime() == 0 && std::chrono::steady_clock::now() < until) {
        // The sum is written to a volatile variable, so the compiler has to keep the loop and
        // processor time is really used.
        for (int i = 0; i < 1000000; ++i) {
            spin = spin + static_cast<uint64_t>(i);
        }
    }
    EXPECT_GT(current.getCpuTime(), 0u);
    EXPECT_NE(getCommandLine().find(u"base_tests"), std::u16string::npos);
    // Holds with or without a debugger: it fails just when the process claims to be debugged while
    // isDebuggerPresent() denies it.
    EXPECT_FALSE(current.isBeingDebugged() && !isDebuggerPresent());
}

TEST(ProcessTest, StartProcessSplitsTheCommandLineAsWindowsDoes) {
    qortest::TempFolder folder;
    std::string out = (folder / "args.txt").string();
    // The word after the script becomes $0 of the shell, and the words behind it are the arguments
    // printed, with a bar after each. By the Windows rules three backslashes and a quote give one
    // backslash and a literal quote, while a backslash before another character stays as it is.
    // That makes a\"b and c\d in the output.
    std::u16string line = u"sh -c \"printf '%s|' \\\"$@\\\" > " + fromUTF8(qortest::shellWord(out)) +
                          u"\" sh \"two words\" a\\\\\\\"b c\\d";
    Process child = startProcess(u"", line, u"");
    ASSERT_TRUE(child.getHandle().isOpen());
    // The child must have ended before its file is read, or the text could be incomplete.
    ASSERT_TRUE(child.wait(10000000));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "two words|a\\\"b|c\\d|");
}

TEST(ProcessTest, VariablesSetHereReachReadsAndChildrenButNotTheCLibrary) {
    qortest::TempFolder folder;
    // An empty name or one with an equals sign can't be written as NAME=value, so both are
    // refused.
    EXPECT_FALSE(setEnvironmentVariable("", "x"));
    EXPECT_FALSE(setEnvironmentVariable("A=B", "x"));
    // The generation changes with a successful set, which lets a reader notice that values fetched
    // earlier may be out of date.
    const uint64_t before = platform::environmentGeneration();
    ASSERT_TRUE(setEnvironmentVariable("QOR_PROCESS_TEST", "set here"));
    EXPECT_NE(platform::environmentGeneration(), before);
    EXPECT_EQ(getEnvironmentVariable("QOR_PROCESS_TEST"), "set here");
    EXPECT_EQ(*getEnvironmentValue(u"QOR_PROCESS_TEST"), u"set here");
    // The C library's own environment is left as it was. Code that reads with getenv won't see the
    // new value, while a child from startProcess gets it.
    EXPECT_EQ(std::getenv("QOR_PROCESS_TEST"), nullptr);
    // A child gets the variable beside the process's own ones.
    const std::string out = (folder / "environment.txt").string();
    // The shell prints both variables: the one set above, and QOR_HOME, which is expected to name
    // the home folder below the TempFolder.
    Process child =
        startProcess(u"",
                     fromUTF8("sh -c \"printf '%s|%s' \\\"$QOR_PROCESS_TEST\\\" \\\"$QOR_HOME\\\" > " +
                              qortest::shellWord(out) + "\""),
                     u"");
    ASSERT_TRUE(child.getHandle().isOpen());
    ASSERT_TRUE(child.wait(10000000));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "set here|" + (folder / "home").string());
}

TEST(ShellTest, OpeningGoesToTheLauncherWithThePathAsOneArgument) {
    std::vector<std::pair<std::vector<std::string>, std::string>> calls;
    // Records the argument list and the working folder and reports success, so nothing is really
    // started.
    platform::setLauncher([&](const std::vector<std::string>& arguments, const std::string& folder) {
        calls.emplace_back(arguments, folder);
        return true;
    });
    EXPECT_TRUE(shellOpen(u"/tmp/a file; rm -rf x.txt"));
    EXPECT_TRUE(exploreFolder(u"/tmp/folder"));
    // With parameters the target is itself the command, and the quoted text is split, so "a b"
    // arrives as one argument without its quotes.
    EXPECT_TRUE(shellOpen(u"/usr/bin/tool", u"-x \"a b\"", true, u""));
    EXPECT_TRUE(shellOpen(u"/tmp/doc.pdf", u"", false, u"/tmp"));
    // An empty target is refused before the launcher is reached, which is why four calls are
    // expected below and not five.
    EXPECT_FALSE(shellOpen(u""));
    // Removed ahead of the ASSERT, which may leave the test while the launcher still refers to the
    // local vector.
    platform::setLauncher(nullptr);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].first, (std::vector<std::string>{"xdg-open", "/tmp/a file; rm -rf x.txt"}));
    EXPECT_EQ(calls[1].first, (std::vector<std::string>{"xdg-open", "/tmp/folder"}));
    EXPECT_EQ(calls[2].first, (std::vector<std::string>{"/usr/bin/tool", "-x", "a b"}));
    EXPECT_EQ(calls[2].second, "");  // an empty working folder passes no folder
    EXPECT_EQ(calls[3].second, "/tmp");
}

TEST(ShellTest, ARecordingKeepsTheOpensAndStartsNothing) {
    int launched = 0;
    platform::setLauncher([&](const std::vector<std::string>&, const std::string&) {
        ++launched;
        return true;
    });
    {
        // While a recording lives, opens are stored in it and don't reach the launcher, so
        // launched stays 0 until the block ends.
        ShellOpenRecording recording;
        EXPECT_TRUE(shellOpen(u"https://example.org/help?a=1&b=2"));
        EXPECT_TRUE(shellOpen(u"/usr/bin/tool", u"-x \"a b\"", false, u"/tmp"));
        // Selecting a file is recorded as opening the folder that holds it; the file name does not
        // appear in the command.
        EXPECT_TRUE(selectInExplorer(u"/tmp/folder/file.txt"));
        EXPECT_FALSE(shellOpen(u""));  // nothing to open is still an error
        EXPECT_FALSE(shellOpen(u"", u"-x", false, u""));
        {
            // Built with false, the recording makes opens answer false but still keeps them. As
            // the innermost one it receives the open in place of the outer recording.
            ShellOpenRecording inner(false);  // a failing desktop
            EXPECT_FALSE(shellOpen(u"/tmp/doc.pdf"));
            EXPECT_EQ(inner.opens().size(), 1u);
        }
        const std::vector<ShellOpenRecord> opens = recording.opens();
        ASSERT_EQ(opens.size(), 3u);  // the inner recording's open is not here
        EXPECT_EQ(opens[0].target, u"https://example.org/help?a=1&b=2");
        EXPECT_EQ(opens[0].commandLine,
                  (std::vector<std::string>{"xdg-open", "https://example.org/help?a=1&b=2"}));
        EXPECT_EQ(opens[1].parameters, u"-x \"a b\"");
        EXPECT_EQ(opens[1].workingFolder, u"/tmp");
        EXPECT_EQ(opens[1].commandLine, (std::vector<std::string>{"/usr/bin/tool", "-x", "a b"}));
        EXPECT_EQ(opens[2].commandLine, (std::vector<std::string>{"xdg-open", "/tmp/folder"}));
        recording.clear();
        EXPECT_TRUE(recording.opens().empty());
    }
    EXPECT_EQ(launched, 0);
    EXPECT_TRUE(shellOpen(u"/tmp/after.txt"));  // the recording is over
    EXPECT_EQ(launched, 1);
    platform::setLauncher(nullptr);
}

TEST(ShellTest, PrintingGoesToTheSpoolerWithTheFileAfterTheOptions) {
    std::vector<std::vector<std::string>> calls;
    // Captured by reference, so changing it later makes the same launcher refuse.
    bool accept = true;
    platform::setLauncher([&](const std::vector<std::string>& arguments, const std::string&) {
        calls.push_back(arguments);
        return accept;
    });
    // The name starts with a dash. The "--" in front of it ends the options, so lp takes it as a
    // file.
    EXPECT_TRUE(shellPrint(u"/tmp/-report.pdf"));
    // The printer name follows -d as a single argument, so its semicolon and spaces have no
    // meaning to a shell.
    EXPECT_TRUE(shellPrintTo(u"/tmp/a b.txt", u"office; rm x"));
    EXPECT_TRUE(shellPrintTo(u"/tmp/c.txt", u""));  // no printer named: the default one
    EXPECT_FALSE(shellPrint(u""));
    EXPECT_FALSE(shellPrintTo(u"", u"office"));
    accept = false;  // no print command to start
    EXPECT_FALSE(shellPrint(u"/tmp/d.txt"));
    platform::setLauncher(nullptr);
    // Three accepted prints and the refused one. The two calls with an empty file never got as far
    // as the launcher.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"lp", "--", "/tmp/-report.pdf"}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"lp", "-d", "office; rm x", "--", "/tmp/a b.txt"}));
    EXPECT_EQ(calls[2], (std::vector<std::string>{"lp", "--", "/tmp/c.txt"}));
}

TEST(WindowMessageTest, ANameKeepsItsNumberAndNamesDiffer) {
    const uint32_t first = registerWindowMessage(u"qor.test.Refresh");
    // Registered messages have the range 0xC000 to 0xFFFF, apart from the fixed message numbers
    // below it.
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_EQ(registerWindowMessage(u"qor.test.Refresh"), first);
    EXPECT_EQ(registerWindowMessage(u"QOR.TEST.REFRESH"), first);  // names ignore case
    const uint32_t second = registerWindowMessage(u"qor.test.Close");
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(platform::registerWindowMessage(u"qor.test.Close"),
              second);  // one table with the window system

    EXPECT_EQ(registerWindowMessage(u""), 0u);
    EXPECT_EQ(getLastError(), 87u);
    // The longest name is 255 characters; 256 is refused with 0, like the empty name.
    EXPECT_EQ(registerWindowMessage(std::u16string(256, u'x')), 0u);
    EXPECT_NE(registerWindowMessage(std::u16string(255, u'x')), 0u);

    // A table of its own, so that filling it does not use up the numbers of the table shared by
    // the process.
    platform::WindowMessageTable table;
    uint32_t last = 0;
    for (int i = 0; i < 0x4000; ++i) {
        last = table.registerName(u"m" + fromUTF8(std::to_string(i)));
    }
    // 0x4000 names fill the range exactly: the first gets 0xC000 and the last 0xC000 + 0x3FFF =
    // 0xFFFF.
    EXPECT_EQ(last, 0xFFFFu);
    EXPECT_EQ(table.registerName(u"one too many"), 0u);
    EXPECT_EQ(getLastError(), 8u);
    // A full table still finds the names it has; it refuses new ones only.
    EXPECT_EQ(table.registerName(u"m0"), 0xC000u);
}

TEST(ProcessTest, ExitProcessEndsWithTheCode) {
    // The statement runs in a child process of the test framework, so the exit does not end the
    // test run itself.
    EXPECT_EXIT(exitProcess(7), ::testing::ExitedWithCode(7), "");
}

TEST(ProcessTest, TrimmingGivesFreedHeapPagesBack) {
#if defined(QOR_TEST_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own free pages";
#endif
    // Every other block freed: the heap cannot shrink from its top by itself.
    constexpr size_t kBlock = 64 * 1024;
    // 256 blocks of 64 KiB make 16 MiB. Freeing every other one releases 8 MiB in holes between
    // blocks still in use.
    std::vector<void*> blocks(256);
    for (void*& block : blocks) {
        block = std::malloc(kBlock);
        ASSERT_NE(block, nullptr);
        // Writing to the blocks makes their pages resident; untouched memory would not count in
        // the working set.
        std::memset(block, 1, kBlock);
    }
    for (size_t i = 0; i < blocks.size(); i += 2) {
        std::free(blocks[i]);
    }
    const uint64_t before = Process::getCurrent().getWorkingSetSize();
    trimWorkingSet();
    const uint64_t after = Process::getCurrent().getWorkingSetSize();
    // Asks for a drop of more than 4 MiB, half of what was freed, which leaves room for pages that
    // stay and for other changes in the process.
    EXPECT_LT(after + 4 * 1024 * 1024, before);
    for (size_t i = 1; i < blocks.size(); i += 2) {
        std::free(blocks[i]);
    }
}

TEST(KeyboardAndSoundTest, KeyCodesAndTones) {
    // In the answer the top bit, 0x8000, means pressed and the lowest bit means switched on, so
    // the lock key and shift are told apart.
    platform::setKeyStateProvider([](int key) -> uint16_t {
        if (key == platform::kKeyNumLock)
            return 1;  // on, not pressed
        if (key == platform::kKeyLeftShift || key == platform::kKeyShift)
            return 0x8000;
        return 0;
    });
    EXPECT_TRUE(isKeyDown(11));
    EXPECT_TRUE(isKeyDown(40));
    EXPECT_TRUE(isKeyDown(0));
    EXPECT_TRUE(isKeyDown(2));
    EXPECT_FALSE(isKeyDown(1));
    EXPECT_FALSE(isKeyDown(9));
    // Num lock counts by being on and shift by being pressed; together they give two bits.
    EXPECT_EQ(getModifierKeys(), 1u | 32u);
    platform::setKeyStateProvider(nullptr);
    EXPECT_FALSE(isKeyDown(11));

    std::vector<std::pair<uint32_t, uint32_t>> tones;
    platform::setToneSink([&](uint32_t hz, uint32_t ms) { tones.emplace_back(hz, ms); });
    beep(6);
    // A beep number without tones leaves the sink untouched.
    EXPECT_TRUE(tones.empty());
    beep(0);
    EXPECT_EQ(tones, (std::vector<std::pair<uint32_t, uint32_t>>{{350, 25}, {350, 25}}));
    tones.clear();
    beep(5);
    EXPECT_EQ(tones.size(), 3u);
    platform::setToneSink(nullptr);
}

TEST(ComStartUpTest, ModesAndBalance) {
    // COM is initialized per thread. A new thread starts with a count of 0, whatever the test
    // thread has done before.
    std::thread([] {
        EXPECT_TRUE(initializeCom(true));
        // The call with the other mode succeeds but is not counted, so the count stays 1 and a
        // single uninitializeCom() balances both calls.
        EXPECT_TRUE(initializeCom(false));  // the other mode: still usable
        EXPECT_EQ(platform::comInitializeCount(), 1u);
        uninitializeCom();
        EXPECT_EQ(platform::comInitializeCount(), 0u);
    }).join();
}

TEST(CrashReportTest, WritesAPrivateReportWhereAsked) {
    qortest::TempFolder folder;
    std::string path = (folder / "crash.txt").string();
    // The first number appears in the report as the signal and the last as the fault address,
    // padded to 16 hexadecimal digits.
    ExceptionPointers fault{11, 1, 0xdeadbeef};
    Process current = Process::getCurrent();
    ASSERT_TRUE(current.writeMinidump(fromUTF8(path), 1234, &fault));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner alone,
    // since a report shows the inside of the process.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Signal: 11 SIGSEGV"), std::string::npos);
    EXPECT_NE(text.str().find("Fault address: 0x00000000deadbeef"), std::string::npos);
    EXPECT_NE(text.str().find("Backtrace:"), std::string::npos);
    EXPECT_NE(text.str().find("libc"), std::string::npos);

    // Thread 0: no signal part.
    ASSERT_TRUE(current.writeMinidump(fromUTF8(path), 0, &fault));
    std::ifstream again(path);
    std::stringstream second;
    second << again.rdbuf();
    EXPECT_EQ(second.str().find("Signal:"), std::string::npos);

    std::string missing = (folder / "no/such/folder/crash.txt").string();
    EXPECT_FALSE(dumpCurrentProcess(fromUTF8(missing)));
    std::string requested = (folder / "requested.txt").string();
    // A report asked for without a fault has the backtrace but none of the lines that describe a
    // signal.
    EXPECT_TRUE(dumpCurrentProcess(fromUTF8(requested)));
    std::ifstream report(requested);
    std::string asked((std::istreambuf_iterator<char>(report)), {});
    EXPECT_NE(asked.find("Backtrace:"), std::string::npos);
    for (const char* line : {"Signal:", "Code:", "Fault address:"}) {
        EXPECT_EQ(asked.find(line), std::string::npos) << line << " in a report asked for";
    }
}

TEST(CrashReportTest, LoadedModulesAreInAddressOrderAndHoldLibc) {
    std::list<std::u16string> modules = getLoadedModules();
    ASSERT_FALSE(modules.empty());
    bool libc = false;
    // Null compares below a loaded module. As the comparison is strict, a module listed twice
    // would fail it just as a wrong order would.
    ModuleHandle previous = nullptr;
    for (const std::u16string& path : modules) {
        libc = libc || path.find(u"libc.so") != std::u16string::npos;
        // Each listed path must be accepted by getModule() in return, so the two functions have to
        // agree on how a module is named.
        const ModuleHandle module = getModule(path);
        ASSERT_NE(module, nullptr) << toUTF8(path);
        EXPECT_LT(previous, module) << toUTF8(path);
        previous = module;
    }
    EXPECT_TRUE(libc);
}

}  // namespace
