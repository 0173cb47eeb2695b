/*
 * Pins the installation identifier by feeding fixed hardware answers through the whole path:
 * probes give identification bytes, a 12-byte digest condenses them, and a base-32 encoding turns
 * the digest into text. A fake probe object, installed for the length of a test, supplies those
 * answers, and tests change its fields to force the fallbacks. The last test installs no fake and
 * so checks form and repeatability instead of a fixed value.
 */
#include <gtest/gtest.h>

#include "base/system/InstallationIdentifier.h"
#include "platform/os/HardwareProbes.h"

namespace {

// Fixed answers in place of the machine's.
class FakeProbes : public platform::HardwareProbes {
public:
    bool diskFound = true;
    uint32_t mediaType = platform::kMediaFixed;
    bool machineIdFound = true;
    std::vector<platform::NetworkAdapter> adapters;

    bool getVolumeDevice(const std::string& folder, std::string& devicePath) override {
        devicePath = "/sys/dev/block/8:0";
        // Only the root folder has a device, and the path is filled in even when the answer is
        // false.
        return diskFound && folder == "/";
    }
    bool getDiskGeometry(const std::string& devicePath, platform::DiskGeometry& geometry) override {
        geometry = {1000, mediaType, 255, 63, 512};
        return devicePath == "/sys/dev/block/8:0";
    }
    bool getStorageDescriptor(const std::string&, platform::StorageDescriptor& descriptor) override {
        // vendor "ATA" at 40, product "DISK" at 44, no revision, a serial offset beyond the bytes
        descriptor.bytes.assign(40, 0);
        // The length 9 is given because the literal holds zero bytes; the text fills offsets 40 to
        // 48, so a serial offset of 500 lies outside.
        for (char c : std::string("ATA\0DISK\0", 9)) {
            descriptor.bytes.push_back(static_cast<uint8_t>(c));
        }
        descriptor.vendorIdOffset = 40;
        descriptor.productIdOffset = 44;
        descriptor.productRevisionOffset = 0;
        descriptor.serialNumberOffset = 500;
        return true;
    }
    bool readMachineId(std::string& text) override {
        text = "3d1219c7c4c5404aaa1f6d2a48adfda4";
        return machineIdFound;
    }
    std::vector<platform::NetworkAdapter> listNetworkAdapters() override { return adapters; }
};

// Must be declared after the probes it installs, so that it is destroyed first and the installed
// pointer never outlives them. It resets to null, not to an earlier object, so an inner scope
// would also end the outer one.
struct ScopedProbes {
    explicit ScopedProbes(platform::HardwareProbes* probes) { platform::setHardwareProbes(probes); }
    ~ScopedProbes() { platform::setHardwareProbes(nullptr); }
};

// Twelve bytes are 96 bits, which take 20 symbols of five bits: 23 characters with the three
// separators.
std::u16string identifierOf(const std::vector<uint8_t>& bytes) {
    std::array<uint8_t, 12> digest = digestIdentificationBytes(bytes);
    return encodeBase32(digest.data(), digest.size(), 5, u'-');
}

TEST(InstallationIdentifierTest, Base32Vectors) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    // Bits are taken from the low end: 'a' is 0x61, whose low five bits are 1, giving '3'; the
    // next five are 19, giving 'M'.
    EXPECT_EQ(encodeBase32(abc, 3, 5, u'-'), u"3MS88");
    uint8_t zeros[12] = {};
    EXPECT_EQ(encodeBase32(zeros, 12, 5, u'-'), u"22222-22222-22222-22222");
    uint8_t ones[12];
    std::fill(std::begin(ones), std::end(ones), 0xFF);
    // Nineteen symbols use 95 of the 96 bits; the last holds a single 1 and so becomes '3', not
    // 'Z'.
    EXPECT_EQ(encodeBase32(ones, 12, 5, u'-'), u"ZZZZZ-ZZZZZ-ZZZZZ-ZZZZ3");
    EXPECT_EQ(encodeBase32(ones, 12, 0, u'-').find(u'-'), std::u16string::npos);
    EXPECT_EQ(encodeBase32(zeros, 5, 8, u'-'), u"22222222");
    EXPECT_EQ(encodeBase32(zeros, 0, 5, u'-'), u"");
}

TEST(InstallationIdentifierTest, VolumeDevicePaths) {
    EXPECT_EQ(getVolumeDevicePath(u"c:\\Windows").valueOr(u"?"), u"\\\\.\\c:");
    EXPECT_EQ(getVolumeDevicePath(u"D:\\").valueOr(u"?"), u"\\\\.\\D:");
    EXPECT_FALSE(getVolumeDevicePath(u"C:").isValid());
    EXPECT_FALSE(getVolumeDevicePath(u"1:\\x").isValid());
    EXPECT_FALSE(getVolumeDevicePath(u"relative").isValid());
    FakeProbes fake;
    ScopedProbes scope(&fake);
    EXPECT_EQ(getVolumeDevicePath(u"/").valueOr(u"?"), u"/sys/dev/block/8:0");
}

TEST(InstallationIdentifierTest, FixedProbeBytesGiveThePinnedIdentifier) {
    FakeProbes fake;
    // Both adapters are usable, yet the expected size has no room for an address: with a good disk
    // part they add nothing.
    fake.adapters = {{"eth1", 6, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, true},
                     {"eth0", 6, {0x02, 0xfc, 0x00, 0x00, 0x00, 0x01}, true}};
    ScopedProbes scope(&fake);
    std::vector<uint8_t> bytes = collectIdentificationBytes();
    // geometry (24) + "ATA" + "DISK" + machine (12) + GUID (16)
    ASSERT_EQ(bytes.size(), 24u + 3 + 4 + 12 + 16);
    EXPECT_EQ(bytes[0], 0xE8);  // 1000 cylinders, little-endian
    EXPECT_EQ(bytes[8], 12);    // fixed media
    // The vendor and product texts go in without their ending zeros; the absent revision and the
    // out-of-range serial add nothing.
    EXPECT_EQ(std::string(bytes.begin() + 24, bytes.begin() + 31), "ATADISK");
    EXPECT_EQ(bytes[31], 0x3d);
    EXPECT_EQ(identifierOf(bytes), u"KYPXB-EYQTD-F6SF2-N57M3");
}

TEST(InstallationIdentifierTest, FallsBackToMachineAndAdapterThenMachineAlone) {
    FakeProbes fake;
    fake.mediaType = platform::kMediaRemovable;               // the disk part fails
    fake.adapters = {{"veth", 6, {0x00, 0x00, 0x01}, false},  // no device: never counted
                     {"eth0", 6, {0x02, 0xfc, 0x00, 0x00, 0x00, 0x01}, true},
                     {"eth1", 6, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, true},
                     {"lo", 24, {0, 0, 0, 0, 0, 0}, false}};
    ScopedProbes scope(&fake);
    EXPECT_EQ(identifierOf(collectIdentificationBytes()), u"T5CES-RY7CA-RE358-3SY43");

    // The fake stays installed, so changed fields take effect at the next collection. A failed
    // machine identifier still fills its 12 bytes.
    fake.diskFound = false;
    fake.adapters.clear();
    fake.machineIdFound = false;
    std::vector<uint8_t> bytes = collectIdentificationBytes();
    EXPECT_EQ(bytes.size(), 12u + 16u);  // zeros and the GUID
    EXPECT_EQ(identifierOf(bytes), u"4DEEY-36PUR-BYRSK-Q9K52");

    // More adapters than the list holds: none at all.
    fake.adapters.assign(17, platform::NetworkAdapter{"eth", 6, {1, 2, 3, 4, 5, 6}, true});
    EXPECT_TRUE(getEthernetAddresses().empty());
}

TEST(InstallationIdentifierTest, AddressesSortWithAPrefixFirst) {
    FakeProbes fake;
    fake.adapters = {{"a", 6, {0x10, 0x20, 0x30}, true}, {"b", 6, {0x10, 0x20}, true}};
    ScopedProbes scope(&fake);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(getDiskIdentifiers(ETHERNET_ADDRESS, bytes));
    // Both addresses agree up to the second byte; the shorter one sorts first and is the only one
    // returned.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x10, 0x20}));
    EXPECT_EQ(formatHardwareAddress({0x02, 0xfc, 0x00}), "02-fc-00");
    EXPECT_EQ(formatHardwareAddress({}), "");
    fake.adapters = {{"lo", 24, {0, 0, 0, 0, 0, 0}, false}, {"x", 1, {0xAB, 1, 2, 3, 4, 5}, false}};
    EXPECT_EQ(getFirstAdapterAddressText(), u"ab-01-02-03-04-05");
}

TEST(InstallationIdentifierTest, MachineIdentifierBytes) {
    FakeProbes fake;
    ScopedProbes scope(&fake);
    std::array<uint8_t, 12> sid = getMachineSid();
    EXPECT_EQ(sid[0], 0x3d);
    EXPECT_EQ(sid[11], 0x2a);
    fake.machineIdFound = false;
    EXPECT_EQ(getMachineSid(), (std::array<uint8_t, 12>{}));
}

TEST(InstallationIdentifierTest, TheMachineIdentifierIsStable) {
    std::u16string first = getInstallationIdentifier();
    // Four groups of five symbols of the alphabet, joined by "-".
    ASSERT_EQ(first.size(), 23u);
    const std::u16string alphabet = u"23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    // A group of five and its separator repeat every six characters, putting separators at 5, 11
    // and 17.
    for (size_t i = 0; i < first.size(); ++i) {
        if (i % 6 == 5) {
            EXPECT_EQ(first[i], u'-');
        } else {
            EXPECT_NE(alphabet.find(first[i]), std::u16string::npos) << i;
        }
    }
    EXPECT_EQ(getInstallationIdentifier(), first);
    // What a second run computes from scratch.
    EXPECT_EQ(identifierOf(collectIdentificationBytes()), first);
}

}  // namespace
