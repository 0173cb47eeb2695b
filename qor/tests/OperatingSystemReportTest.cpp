/*
 * Tests how a regeneration reports the operating system, both in its log file and in its message
 * history. A test either installs a made-up system record or clears it to use the running system,
 * then opens a log, lets the regeneration report, and closes the log before reading it back. The
 * log line is expected in each case, while messages appear just where a service pack is advised.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "base/system/OperatingSystem.h"
#include "platform/os/SystemInformation.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/HostOperationFixture.h"
#include "testsupport/TestEnvironment.h"

namespace {

class OperatingSystemReportTest : public HostOperationTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
    }
    // Runs even when a fatal assertion ends a test early, so a made-up system doesn't carry over
    // into the next test.
    void TearDown() override {
        setOperatingSystemRecord(nullptr);
        HostOperationTest::TearDown();
    }
    qortest::TempFolder home;
};

struct SystemCase {
    const char* system;
    uint32_t platformId;
    uint32_t major;
    uint32_t minor;
    uint16_t servicePack;
    const char16_t* advice;  // null: none
};

}  // namespace

TEST_F(OperatingSystemReportTest, ServicePackAdviceByGeneration) {
    // The cases sit on both sides of each limit: XP is advised below 1, NT 4.0 below 6 and 2000
    // below 3. The 9x row also has major version 4 and no service pack, but its platform id of 1
    // and minor version of 10 must keep it from getting the NT 4.0 advice.
    const SystemCase cases[] = {
        {"XP without a service pack", 2, 5, 1, 0,
         u"Please upgrade operating system to service pack 1 or later."},
        {"XP with service pack 1", 2, 5, 1, 1, nullptr},
        {"NT 4.0 with service pack 5", 2, 4, 0, 5, u"Please upgrade operating system to service pack 6a."},
        {"NT 4.0 with service pack 6 (6 is not below 6)", 2, 4, 0, 6, nullptr},
        {"2000 with service pack 2", 2, 5, 0, 2,
         u"Please upgrade operating system to service pack 3 or later."},
        {"2000 with service pack 3", 2, 5, 0, 3, nullptr},
        {"the 9x family", 1, 4, 10, 0, nullptr},
        {"Vista without a service pack", 2, 6, 0, 0, nullptr},
        {"this system", 2, 10, 0, 0, nullptr},
    };
    for (const SystemCase& c : cases) {
        SCOPED_TRACE(c.system);
        OperatingSystemRecord record;
        record.version.platformId = c.platformId;
        record.version.majorVersion = c.major;
        record.version.minorVersion = c.minor;
        record.version.servicePackMajor = c.servicePack;
        setOperatingSystemRecord(&record);
        // Asked for after the record is set, so the expected name follows the made-up system.
        const std::u16string name = getWindowsName();

        // A new object for each case, so the history holds no messages from the one before.
        Regenerate regeneration{OperationSnapshot(operation())};
        const auto path = home / "os.log";
        ASSERT_TRUE(regeneration.log.open(toWide(path.string()), false));
        regeneration.reportOperatingSystem();
        regeneration.log.close();

        const std::string log = qortest::readFile(path);
        EXPECT_NE(log.find(toNarrow(u"Operating system: " + name + u" Service Pack " +
                                    toWide(std::to_string(c.servicePack)) + u".0")),
                  std::string::npos)
            << log;
        const std::vector<QueuedMessage> messages = regeneration.getMessageHistory();
        // Without advice the history stays empty, although the log has its line. With advice the
        // system's name comes first as information, without the service pack, and the warning
        // follows.
        if (c.advice == nullptr) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 2u);
            EXPECT_EQ(messages[0], (QueuedMessage{u"Operating system: " + name, 0, MESSAGE_INFORMATION}));
            EXPECT_EQ(messages[1], (QueuedMessage{c.advice, 0, MESSAGE_WARNING}));
        }
    }
}

// Here the line names the running system by its release and kernel, and no
// service-pack advice follows.
TEST_F(OperatingSystemReportTest, ThisSystemByItsOwnName) {
    setOperatingSystemRecord(nullptr);
    const std::string kernel = platform::getKernelRelease();
    // With an empty kernel release the search below would prove little, so the test stops here.
    ASSERT_FALSE(kernel.empty());
    Regenerate regeneration{OperationSnapshot(operation())};
    const auto path = home / "os.log";
    ASSERT_TRUE(regeneration.log.open(toWide(path.string()), false));
    regeneration.reportOperatingSystem();
    regeneration.log.close();

    const std::string log = qortest::readFile(path);
    const std::string release = platform::getOsReleaseName();
    // The release name and its comma are left out together when the system gives none, so the line
    // then starts directly with Linux and the kernel.
    EXPECT_NE(log.find("Operating system: " + (release.empty() ? "" : release + ", ") + "Linux " + kernel +
                       " Service Pack 0.0"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("unknown"), std::string::npos) << log;
    EXPECT_TRUE(regeneration.getMessageHistory().empty());
}
