/*
 * Checks the binding and release of the COM library and the registration of a server through its
 * own entry point. The first test follows the count of COM initializations as the library is freed
 * and loaded again. The second loads a test server, hands it a registration function and watches
 * which registry hive receives the class key. It switches machine-wide write access off for a
 * while and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/Module.h"
#include "base/system/ComStartup.h"
#include "platform/os/ComApartment.h"
#include "platform/os/RegistryStore.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace registry = platform::registry;

TEST(ComStartupTest, FreeingTheLibraryUnbindsUntilTheNextLoad) {
    // COM is initialized per thread, so a new thread keeps this test apart from the state of the
    // test runner's thread.
    std::thread([] {
        ASSERT_TRUE(initializeCom(false));
        EXPECT_EQ(platform::comInitializeCount(), 1u);
        EXPECT_EQ(freeComLibrary(), 0u);
        EXPECT_EQ(freeComLibrary(), 0u);  // nothing loaded: nothing to do
        uninitializeCom();                // no longer bound
        // The uninitialize call after the free did not reach COM, so the first initialization
        // still counts.
        EXPECT_EQ(platform::comInitializeCount(), 1u);
        EXPECT_TRUE(initializeCom(false));  // loads again
        EXPECT_EQ(platform::comInitializeCount(), 2u);
        // Two calls balance the two initializations, including the one left over from before the
        // library was freed.
        uninitializeCom();
        uninitializeCom();
        EXPECT_EQ(platform::comInitializeCount(), 0u);
        EXPECT_TRUE(loadComLibrary());
    }).join();
}

// The test server's registration: its class key under HKEY_CLASSES_ROOT.
int32_t registerTestClass() {
    platform::RegistryHandle key = nullptr;
    // Any failure to create the key is reported as access denied, which lets the caller see the
    // registration as failed.
    if (registry::createKey(platform::kHkeyClassesRoot, u"qor.TestServer", platform::kKeyWrite, key) != 0) {
        return static_cast<int32_t>(0x80070005u);  // E_ACCESSDENIED
    }
    registry::closeKey(key);
    return platform::S_OK;
}

bool keyExists(platform::RegistryHandle root, const std::u16string& path) {
    platform::RegistryHandle key = nullptr;
    // Any failure to open counts as absent, not just a missing key.
    if (registry::openKey(root, path, platform::kKeyRead, key) != 0) {
        return false;
    }
    registry::closeKey(key);
    return true;
}

TEST(ComStartupTest, RegisterServerFallsBackToTheUserWhenAsked) {
    qortest::TempFolder folder;
    ModuleHandle server = loadLibrary(fromUTF8(QOR_TEST_SERVER));
    ASSERT_NE(server, nullptr);
    using SetRegistration = void (*)(int32_t(*)());
    auto setRegistration = reinterpret_cast<SetRegistration>(getProcAddress(server, "setRegistration"));
    ASSERT_NE(setRegistration, nullptr);

    EXPECT_FALSE(registerServer(getMainModule(), true));  // no entry point
    EXPECT_FALSE(registerServer(server, true));           // the server fails on its own

    setRegistration(registerTestClass);
    EXPECT_TRUE(registerServer(server, false));
    EXPECT_TRUE(keyExists(platform::kHkeyLocalMachine, u"Software\\Classes\\qor.TestServer"));
    // Removes the key so that the later checks see only what the next registrations write.
    registry::deleteKey(platform::kHkeyClassesRoot, u"qor.TestServer", 0);

    // Returns the previous setting, which is put back once both attempts are done.
    const bool writable = registry::setMachineHiveWritable(false);
    EXPECT_FALSE(registerServer(server, false));
    // With the fallback allowed, the same registration succeeds and its key lands under the
    // current user.
    EXPECT_TRUE(registerServer(server, true));
    registry::setMachineHiveWritable(writable);
    EXPECT_TRUE(keyExists(platform::kHkeyCurrentUser, u"Software\\Classes\\qor.TestServer"));
    // The classes root is the machine's again.
    EXPECT_FALSE(keyExists(platform::kHkeyClassesRoot, u"qor.TestServer"));

    // Takes the test's function back out of the server before the library is released.
    setRegistration(nullptr);
    EXPECT_EQ(freeLibrary(server), 0u);
}

}  // namespace
