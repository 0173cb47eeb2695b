/*
 * Drives the shared handle registry through balanced, unbalanced and invalid use, and checks the
 * handle query functions on live and closed handles. Each test gets a fresh event from the fixture
 * and registers and releases it by hand. The registry is one instance for the process and its
 * finding count carries over between tests, so the fixture notes the count beforehand and the
 * tests compare only the increase.
 */
#include "base/system/HandleRegistry.h"

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/NamedProperties.h"
#include "base/SystemLibraries.h"
#include "platform/os/SyncObjects.h"

namespace {

class HandleRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        event_ = platform::createEvent(true);
        findings_ = registry().getFindingCount();
    }
    void TearDown() override {
        platform::closeHandle(event_);
        // The error mode is a global property; overwriting it keeps a "debug" set by one test from
        // changing the results of the next.
        setProperty(kHandleErrorModeProperty, u"");
    }
    HandleRegistry& registry() { return HandleRegistry::instance(); }
    uint32_t newFindings() { return registry().getFindingCount() - findings_; }

    platform::NativeHandle event_ = nullptr;
    uint32_t findings_ = 0;
};

TEST_F(HandleRegistryTest, BalancedUseReportsNothing) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(registry().registerHandle(event_));
    }
    EXPECT_EQ(3, registry().getCount(event_));
    // Three registrations need three releases, of which exactly one passes true: the count goes
    // from 3 to 0 without a finding.
    EXPECT_TRUE(registry().unregisterHandle(event_, true));
    EXPECT_TRUE(registry().unregisterHandle(event_, false));
    EXPECT_TRUE(registry().unregisterHandle(event_, false));
    EXPECT_EQ(0, registry().getCount(event_));
    EXPECT_EQ(0u, newFindings());
}

TEST_F(HandleRegistryTest, SecondCloseIsReported) {
    for (int i = 0; i < 3; ++i) {
        registry().registerHandle(event_);
    }
    registry().unregisterHandle(event_, true);
    EXPECT_EQ(0u, newFindings());
    // The second release that passes true adds the finding, yet it still lowers the count: three
    // releases bring 3 down to 0.
    registry().unregisterHandle(event_, true);
    EXPECT_EQ(1u, newFindings());
    registry().unregisterHandle(event_, false);
    EXPECT_EQ(0, registry().getCount(event_));
}

TEST_F(HandleRegistryTest, UnclosedAndInvalidHandlesAreReported) {
    registry().registerHandle(event_);
    // The count reaches 0 without a release having passed true, which is a finding.
    registry().unregisterHandle(event_, false);
    EXPECT_EQ(1u, newFindings());

    auto* bogus = reinterpret_cast<platform::NativeHandle>(uintptr_t{0x7FFFFFF0});
    registry().registerHandle(bogus);
    EXPECT_EQ(2u, newFindings());
    registry().unregisterHandle(bogus, true);
    EXPECT_EQ(3u, newFindings());

    setProperty(kHandleErrorModeProperty, u"debug");
    // The single registration of the event is already used up; in debug mode such a surplus
    // release also answers false.
    EXPECT_FALSE(registry().unregisterHandle(event_, true));
    EXPECT_EQ(4u, newFindings());
}

TEST_F(HandleRegistryTest, PseudoAndIgnoredHandlesAreNeverEntered) {
    EXPECT_TRUE(registry().registerHandle(platform::kCurrentProcess));
    EXPECT_EQ(0, registry().getCount(platform::kCurrentProcess));
    EXPECT_TRUE(registry().unregisterHandle(platform::kCurrentProcess, true));
    EXPECT_TRUE(
        registry().unregisterHandle(reinterpret_cast<platform::NativeHandle>(uintptr_t{0x2198BA69}), true));
    EXPECT_EQ(0u, newFindings());
}

TEST_F(HandleRegistryTest, ErrorModeMustBeExactlyDebug) {
    for (const char16_t* mode : {u"Debug", u"debug ", u"", u"release"}) {
        setProperty(kHandleErrorModeProperty, mode);
        EXPECT_FALSE(applyHandleErrorMode());
    }
    setProperty(kHandleErrorModeProperty, u"debug");
    EXPECT_TRUE(applyHandleErrorMode());
}

TEST_F(HandleRegistryTest, HandleDescriptions) {
    EXPECT_TRUE(isValidHandle(event_));
    EXPECT_TRUE(isClosableHandle(event_));
    EXPECT_FALSE(isInheritableHandle(event_));
    EXPECT_EQ(3u, getHandleFileType(event_));
    EXPECT_EQ(u"Event", getHandleObjectTypeName(event_));
    platform::NativeHandle semaphore = platform::createSemaphore(0, 1);
    EXPECT_EQ(u"Semaphore", getHandleObjectTypeName(semaphore));
    platform::closeHandle(semaphore);
    EXPECT_EQ(u"unspecified", getHandleObjectTypeName(semaphore));
    EXPECT_FALSE(isValidHandle(semaphore));

    ModuleHandle saved = ntdllModule;
    // Only EXPECT is used while the module is null, so a failed check still reaches the line that
    // restores it.
    ntdllModule = nullptr;
    EXPECT_THROW(getHandleObjectTypeName(event_), NotSupportedException);
    ntdllModule = saved;
}

}  // namespace
