/*
 * Derives a short text identifying the installation from properties of the machine.
 * getInstallationIdentifier gets a 12-byte digest, computed once per process from
 * collectIdentificationBytes, and writes it with encodeBase32. The collected bytes come from the
 * disk, the machine identifier or a network address, whichever the fallbacks reach, and their
 * order and widths decide the digest: changing either changes the identifier. The functions for
 * the first adapter's address text stand apart from this path.
 */
#include "base/system/InstallationIdentifier.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/NativePath.h"
#include "base/SHA256.h"
#include "base/system/Files.h"
#include "platform/os/HardwareProbes.h"

namespace {

constexpr char16_t kAlphabet[] = u"23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

// {6F1C2A47-93D5-4E2B-8C71-2B5D0E9A4F13} in the memory layout of a GUID record.
constexpr uint8_t kInstallationGuid[16] = {0x47, 0x2A, 0x1C, 0x6F, 0xD5, 0x93, 0x2B, 0x4E,
                                           0x8C, 0x71, 0x2B, 0x5D, 0x0E, 0x9A, 0x4F, 0x13};

constexpr size_t kMaxAdapters = 16;

// Shifting makes the result independent of the machine's byte order: 512 in 4 bytes is 00 02 00
// 00.
void appendLittleEndian(std::vector<uint8_t>& bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// An empty answer means failure as well as empty input; both callers reject it.
std::string toUtf8Path(const std::u16string& path) {
    std::string narrow;
    for (char16_t c : path) {
        if (c < 0x80) {
            narrow.push_back(static_cast<char>(c));
        } else {
            return std::string();  // the paths asked about here are ASCII
        }
    }
    return narrow;
}

// Can return false with the geometry already appended, so a caller has to discard the bytes after
// a failure.
bool appendSystemDisk(std::vector<uint8_t>& bytes) {
    Validified<std::u16string> device = getVolumeDevicePath(getWindowsFolder());
    if (!device.isValid()) {
        return false;
    }
    std::string path = toUtf8Path(*device);
    platform::HardwareProbes& probes = platform::hardwareProbes();
    platform::DiskGeometry geometry;
    if (path.empty() || !probes.getDiskGeometry(path, geometry) ||
        geometry.mediaType != platform::kMediaFixed) {
        return false;
    }
    // The geometry always takes 24 bytes: 8 for the cylinders and 4 for each of the other fields.
    appendLittleEndian(bytes, static_cast<uint64_t>(geometry.cylinders), 8);
    appendLittleEndian(bytes, geometry.mediaType, 4);
    appendLittleEndian(bytes, geometry.tracksPerCylinder, 4);
    appendLittleEndian(bytes, geometry.sectorsPerTrack, 4);
    appendLittleEndian(bytes, geometry.bytesPerSector, 4);
    platform::StorageDescriptor descriptor;
    if (!probes.getStorageDescriptor(path, descriptor)) {
        return false;
    }
    const std::vector<uint8_t>& data = descriptor.bytes;
    for (uint32_t offset : {descriptor.vendorIdOffset, descriptor.productIdOffset,
                            descriptor.productRevisionOffset, descriptor.serialNumberOffset}) {
        // A text that is absent or empty is skipped and is no failure. The offsets are checked
        // against the data, and the copy below stops at a NUL or at the end of the data.
        if (offset == 0 || offset >= data.size() || data[offset] == 0) {
            continue;
        }
        for (size_t i = offset; i < data.size() && data[i] != 0; ++i) {
            bytes.push_back(data[i]);
        }
    }
    return true;
}

struct CachedDigest {
    std::once_flag once;
    std::array<uint8_t, 12> digest{};
};

CachedDigest& cachedDigest() {
    static CachedDigest cache;
    return cache;
}

}  // namespace

// Takes bits from the low end of each byte. FF 01 gives 31, 15, 0 and a last 0 from the one bit
// left over: "ZH22". At most 4 bits wait when a byte is added, so the accumulator needs no more
// than 12.
std::u16string encodeBase32(const uint8_t* bytes, size_t count, uint32_t groupLength, char16_t separator) {
    std::u16string text;
    uint32_t accumulator = 0;
    uint32_t pending = 0;
    uint32_t inGroup = 0;
    auto emit = [&](uint32_t value) {
        // The separator is written only when another character follows a full group, so the text
        // never ends with one. A groupLength of 0 turns grouping off.
        if (groupLength != 0 && inGroup == groupLength) {
            text.push_back(separator);
            inGroup = 0;
        }
        text.push_back(kAlphabet[value & 31]);
        ++inGroup;
    };
    for (size_t i = 0; i < count; ++i) {
        accumulator |= static_cast<uint32_t>(bytes[i]) << pending;
        pending += 8;
        while (pending >= 5) {
            emit(accumulator);
            accumulator >>= 5;
            pending -= 5;
        }
    }
    if (pending > 0) {
        emit(accumulator);
    }
    return text;
}

Validified<std::u16string> getVolumeDevicePath(const std::u16string& path) {
    // "C:\x" gives "\\.\C:" without asking the probes; any other path has to be ASCII and begin
    // with '/'.
    if (hasDrive(path) && path.size() > 2 && path[2] == u'\\') {
        return std::u16string(u"\\\\.\\") + path[0] + u":";
    }
    std::string narrow = toUtf8Path(path);
    std::string device;
    if (narrow.empty() || narrow[0] != '/' || !platform::hardwareProbes().getVolumeDevice(narrow, device)) {
        return {};
    }
    return std::u16string(device.begin(), device.end());
}

std::array<uint8_t, 12> getMachineSid() {
    std::array<uint8_t, 12> sid{};
    std::string text;
    if (!platform::hardwareProbes().readMachineId(text) || text.size() < 24) {
        return sid;
    }
    // Decoded into a second array so that a bad digit halfway gives all zeros, not a partial
    // value. Only the first 24 characters count; anything after them is ignored.
    std::array<uint8_t, 12> decoded{};
    for (size_t i = 0; i < 12; ++i) {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        int high = digit(text[2 * i]);
        int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return sid;  // not an identifier: zeros
        }
        decoded[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return decoded;
}

std::vector<std::vector<uint8_t>> getEthernetAddresses() {
    std::vector<platform::NetworkAdapter> adapters = platform::hardwareProbes().listNetworkAdapters();
    std::vector<std::vector<uint8_t>> addresses;
    // Too many adapters give no address at all, not the first 16.
    if (adapters.size() > kMaxAdapters) {
        return addresses;
    }
    for (const platform::NetworkAdapter& adapter : adapters) {
        if (adapter.type == 6 && adapter.physical && !adapter.address.empty()) {
            addresses.emplace_back(adapter.address.begin(),
                                   adapter.address.begin() + std::min<size_t>(adapter.address.size(), 8));
        }
    }
    return addresses;
}

bool getDiskIdentifiers(uint32_t flags, std::vector<uint8_t>& bytes) {
    // The parts are appended in a fixed order: disk, machine identifier, address. The machine
    // identifier cannot fail, as zeros stand in for one that cannot be read.
    if ((flags & SYSTEM_DISK) != 0 && !appendSystemDisk(bytes)) {
        return false;
    }
    if ((flags & MACHINE_SID) != 0) {
        std::array<uint8_t, 12> sid = getMachineSid();
        bytes.insert(bytes.end(), sid.begin(), sid.end());
    }
    if ((flags & ETHERNET_ADDRESS) != 0) {
        std::vector<std::vector<uint8_t>> addresses = getEthernetAddresses();
        if (addresses.empty()) {
            return false;
        }
        // The smallest address is used, so the result does not depend on the order in which
        // adapters are listed.
        std::sort(addresses.begin(), addresses.end());
        bytes.insert(bytes.end(), addresses.front().begin(), addresses.front().end());
    }
    return true;
}

std::vector<uint8_t> collectIdentificationBytes() {
    std::vector<uint8_t> bytes;
    if (!getDiskIdentifiers(SYSTEM_DISK | MACHINE_SID, bytes)) {
        // A failed attempt may have left bytes behind, which would otherwise change the digest.
        bytes.clear();
        if (!getDiskIdentifiers(MACHINE_SID | ETHERNET_ADDRESS, bytes)) {
            bytes.clear();
            // This request cannot fail, so its answer is not looked at.
            getDiskIdentifiers(MACHINE_SID, bytes);
        }
    }
    bytes.insert(bytes.end(), std::begin(kInstallationGuid), std::end(kInstallationGuid));
    return bytes;
}

std::array<uint8_t, 12> digestIdentificationBytes(const std::vector<uint8_t>& bytes) {
    SHA256Digest full = computeSHA256(bytes.data(), bytes.size());
    std::array<uint8_t, 12> digest{};
    // Keeps the first 12 of the 32 bytes of the hash.
    std::memcpy(digest.data(), full.data(), digest.size());
    return digest;
}

// The caller provides room for 12 bytes; the array bound in the parameter is not enforced. Threads
// arriving during the first computation wait for it, and if it throws, the next call tries again.
// Later hardware changes show only in a new process.
void computeInstallationDigest(uint8_t digest[12]) {
    CachedDigest& cache = cachedDigest();
    std::call_once(cache.once,
                   [&cache] { cache.digest = digestIdentificationBytes(collectIdentificationBytes()); });
    std::memcpy(digest, cache.digest.data(), cache.digest.size());
}

std::u16string getInstallationIdentifier() {
    uint8_t digest[12];
    computeInstallationDigest(digest);
    // 96 bits make 20 characters, so the text is four groups of five with three hyphens, 23
    // characters in all.
    return encodeBase32(digest, sizeof digest, 5, u'-');
}

std::u16string getFirstAdapterAddressText() {
    for (const platform::NetworkAdapter& adapter : platform::hardwareProbes().listNetworkAdapters()) {
        // Takes the first listed address of six bytes that are not all zero. Unlike
        // getEthernetAddresses, it does not look at the adapter's type or whether it is physical.
        if (adapter.address.size() == 6 &&
            std::any_of(adapter.address.begin(), adapter.address.end(), [](uint8_t b) { return b != 0; })) {
            return formatHardwareAddressWide(adapter.address);
        }
    }
    return std::u16string();
}

// Two lowercase digits per byte, so 00 1A becomes "00-1a"; an empty address gives an empty text.
std::string formatHardwareAddress(const std::vector<uint8_t>& address) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < address.size(); ++i) {
        if (i > 0) {
            text.push_back('-');
        }
        text.push_back(digits[address[i] >> 4]);
        text.push_back(digits[address[i] & 15]);
    }
    return text;
}

std::u16string formatHardwareAddressWide(const std::vector<uint8_t>& address) {
    std::string narrow = formatHardwareAddress(address);
    // Widening char by char is correct here because the text holds only hex digits and hyphens.
    return std::u16string(narrow.begin(), narrow.end());
}
