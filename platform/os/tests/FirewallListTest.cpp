// The machine's firewall list file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/os/Firewall.h"
#include "testsupport/TestEnvironment.h"

namespace {

// The accepted texts show that blank lines and a missing final newline are allowed. The refused
// ones each break a rule: the firewall line comes first, flags are 0 or 1, the number of fields is
// exact, ports end at 65535, lines end without a carriage return, text is valid UTF-8 and keywords
// are known.
TEST(FirewallListTest, ReadsWellFormedListsAndRefusesDamagedOnes) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"firewall\t1\t0\n", true},
        {"\nfirewall\t0\t1\n\nport\t443\t17\t0\tSecure web\napplication\t1\t/opt/\xc3\xa4/p\t\xc3\xa4\n",
         true},
        {"firewall\t1\t1", true},
        {"", false},
        {"port\t80\t6\t1\tWeb\nfirewall\t1\t1\n", false},
        {"firewall\t2\t1\n", false},
        {"firewall\t1\t1\t\n", false},
        {"firewall\t1\t1\r\n", false},
        {"firewall\t1\t1\nport\t65536\t6\t1\tWeb\n", false},
        {"firewall\t1\t1\nport\t80\t6\t1\n", false},
        {"firewall\t1\t1\napplication\t1\t/p\tname\textra\n", false},
        {"firewall\t1\t1\napplication\tyes\t/p\tname\n", false},
        {"firewall\t1\t1\napplication\t1\t/p\t\xff\n", false},
        {"firewall\t1\t1\nrule\t1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::FirewallProfile profile;
        ASSERT_EQ(platform::parseFirewallList(c.text, profile), c.ok);
        if (c.ok) {
            // Formatting and parsing again must lose nothing; the two formatted forms are compared
            // because the input may hold blank lines.
            platform::FirewallProfile again;
            ASSERT_TRUE(platform::parseFirewallList(platform::formatFirewallList(profile), again));
            EXPECT_EQ(platform::formatFirewallList(again), platform::formatFirewallList(profile));
        }
    }
    platform::FirewallProfile profile;
    // Reads the second entry of the table by index, so reordering the cases breaks the checks
    // below.
    ASSERT_TRUE(platform::parseFirewallList(cases[1].text, profile));
    EXPECT_FALSE(profile.enabled);
    ASSERT_EQ(profile.openPorts.size(), 1u);
    EXPECT_EQ(profile.openPorts[0].port, 443);
    EXPECT_EQ(profile.openPorts[0].protocol, platform::kFirewallProtocolUdp);
    EXPECT_EQ(profile.openPorts[0].name, u"Secure web");
    ASSERT_EQ(profile.authorizedApplications.size(), 1u);
    // The two bytes c3 a4 of the list become the single UTF-16 unit 00e4.
    EXPECT_EQ(profile.authorizedApplications[0].path, u"/opt/\u00e4/p");
    EXPECT_TRUE(profile.authorizedApplications[0].enabled);
}

TEST(FirewallListTest, MachineProfileComesFromItsFileAndGoesBackThere) {
    qortest::TempFolder temp;
    // No list file exists yet, which answers null and not a default profile.
    EXPECT_EQ(platform::openFirewallProfile(), nullptr);
    const std::filesystem::path list = temp / "machine/firewall.list";
    EXPECT_EQ(platform::getFirewallListPath(), list.string());
    // std::ofstream creates no folders, so the machine folder must exist by now.
    std::ofstream(list) << "firewall\t1\t1\n";
    std::shared_ptr<platform::FirewallProfile> profile = platform::openFirewallProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->enabled);
    profile->authorizedApplications.push_back({u"/p", u"P", false});
    // No path is passed: the profile came from the file and goes back to it.
    EXPECT_EQ(platform::saveFirewallProfile(*profile), 0u);
    // The false given above is written as 0, after the firewall line.
    EXPECT_EQ(qortest::readFile(list), "firewall\t1\t1\napplication\t0\t/p\tP\n");
    std::ofstream(list) << "damaged";
    EXPECT_EQ(platform::openFirewallProfile(), nullptr);
    // A profile kept in memory has nothing to write.
    EXPECT_EQ(platform::saveFirewallProfile(platform::FirewallProfile()), 0u);
    EXPECT_FALSE(platform::isFirewallListField(u"a\tb"));
    EXPECT_FALSE(platform::isFirewallListField(u"a\nb"));
    // A lone surrogate has no UTF-8 form, so the list could not hold it; tab and newline would
    // split the field.
    EXPECT_FALSE(platform::isFirewallListField(std::u16string(1, char16_t(0xD800))));
    EXPECT_TRUE(platform::isFirewallListField(u"\u00e4 b"));
}

}  // namespace
