/*
 * Exercises a process-wide store that maps text keys to variant values, from plain use through
 * concurrent threads to the end of the process. Values stay in the store after a test, so the
 * tests work with keys of their own. The last test needs a child process, because it looks at the
 * store after its static destruction.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>
#include <vector>

#include "base/Mutex.h"
#include "base/NamedProperties.h"

namespace {

TEST(NamedProperties, AbsentKeysAndReplacement) {
    const std::u16string key = u"http://www.varno.example/namespace/test/absent";
    EXPECT_EQ(getProperty(key).getType(), Variant::EMPTY);
    EXPECT_EQ(getPropertyText(key), u"");

    const std::u16string name = u"http://www.varno.example/namespace/test/name";
    setProperty(name, u"first");
    setProperty(name, u"second");
    Variant value = getProperty(name);
    EXPECT_EQ(value.getType(), Variant::WIDE_TEXT);
    EXPECT_EQ(value.toWideText(), u"second");
    EXPECT_EQ(value.toNarrowText(), "second");
    EXPECT_EQ(getPropertyText(name), u"second");
    // Empty text is a stored value, not a removal. Reading it as text gives the same result as an
    // absent key, so only the type tells them apart.
    setProperty(name, u"");
    EXPECT_EQ(getProperty(name).getType(), Variant::WIDE_TEXT);
    EXPECT_EQ(getPropertyText(name), u"");

    // Keys compare exactly.
    setProperty(kRegistryPathProperty, u"Software\\VARNO Integration\\Lumaro for Mastercam");
    // Spells the key out to pin the constant's text; a different letter case or a trailing slash
    // makes another key.
    EXPECT_EQ(getPropertyText(u"http://www.varno.example/namespace/utility/ui/registry-path"),
              u"Software\\VARNO Integration\\Lumaro for Mastercam");
    EXPECT_EQ(getProperty(u"http://www.varno.example/namespace/utility/ui/Registry-Path").getType(),
              Variant::EMPTY);
    EXPECT_EQ(getProperty(u"http://www.varno.example/namespace/utility/ui/registry-path/").getType(),
              Variant::EMPTY);
}

TEST(NamedProperties, UsableWhileHoldingTheProcessMutex) {
    // The store must stay usable for a thread that already holds this mutex; if it blocked on it,
    // the test would never finish.
    MutexLock lock(processMutex);
    setProperty(kModuleFolderProperty, u"/opt/qor");
    EXPECT_EQ(getPropertyText(kModuleFolderProperty), u"/opt/qor");
    EXPECT_EQ(getProperty(kModuleFolderProperty).toWideText(), u"/opt/qor");
}

TEST(NamedProperties, ManyThreadsReadAndWrite) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    const std::u16string shared = u"http://www.varno.example/namespace/test/shared";
    setProperty(shared, u"start");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it; shared may be a reference, since the threads
        // are joined before it goes out of scope.
        threads.emplace_back([t, &shared] {
            std::u16string own =
                u"http://www.varno.example/namespace/test/thread-" + std::u16string(1, u'a' + t);
            for (int i = 0; i < kRounds; ++i) {
                // Runs of 1 to 50 letters, one letter per thread from 'a' to 'h', so a mix of two
                // writes shows up as two letters.
                std::u16string text(static_cast<size_t>(i % 50 + 1), static_cast<char16_t>(u'a' + t));
                setProperty(own, text);
                // Written before the read below, so no thread can still see "start", which would
                // fail the one-letter check.
                setProperty(shared, text);
                EXPECT_EQ(getPropertyText(own), text);
                // Never half written: one letter repeated.
                std::u16string seen = getPropertyText(shared);
                ASSERT_FALSE(seen.empty());
                EXPECT_EQ(seen.find_first_not_of(seen[0]), std::u16string::npos);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

// Checks, during static teardown after the store is gone, that reads answer as
// for an absent key and writes are ignored; armed only in a child process.
struct TeardownProbe {
    bool armed = false;
    ~TeardownProbe() {
        // In the parent process the probe is destroyed as well, and must leave its exit code
        // alone.
        if (!armed) {
            return;
        }
        // This write has to be ignored, so the version is expected to read as empty below.
        setProperty(kVersionProperty, u"2.0");
        bool gone = getProperty(kFormalNameProperty).getType() == Variant::EMPTY &&
                    getPropertyText(kFormalNameProperty).empty() && getPropertyText(kVersionProperty).empty();
        ::_exit(gone ? 42 : 43);
    }
};
// Built before the store, so torn down after it.
__attribute__((init_priority(999))) TeardownProbe probe;

TEST(NamedPropertiesDeathTest, TeardownAnswersAsAbsent) {
    // This style starts the program afresh for the child, so the probe and the store are built
    // there in their usual order.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the static destructors, and the probe then replaces code 0 with its verdict:
    // 42 when the store answers as empty, 43 otherwise. Code 44 means the value was not readable
    // even before teardown.
    EXPECT_EXIT(
        {
            setProperty(kFormalNameProperty, u"qor");
            if (getPropertyText(kFormalNameProperty) != u"qor") {
                ::_exit(44);
            }
            probe.armed = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(42), "");
}

}  // namespace
