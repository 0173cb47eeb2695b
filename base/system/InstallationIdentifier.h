#pragma once
// The installation identifier: a text that stays the same on one machine and
// reveals nothing of the hardware it is made from. Twelve bytes of a SHA-256
// digest over the system disk's description, the machine identifier and the
// smallest Ethernet address, written in base 32.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Validified.h"

// Parts of getDiskIdentifiers.
inline constexpr uint32_t SYSTEM_DISK = 1;
inline constexpr uint32_t MACHINE_SID = 2;
inline constexpr uint32_t ETHERNET_ADDRESS = 4;

// "XXXXX-XXXXX-XXXXX-XXXXX" (23 characters); computed once per process.
std::u16string getInstallationIdentifier();
// The 12-byte digest; computed once per process.
void computeInstallationDigest(uint8_t digest[12]);
// Base-32 text, least significant bits first, with a separator after every
// `groupLength` symbols (0: none).
std::u16string encodeBase32(const uint8_t* bytes, size_t count, uint32_t groupLength, char16_t separator);

// Appends the chosen parts; false as soon as one fails (bytes appended stay).
bool getDiskIdentifiers(uint32_t flags, std::vector<uint8_t>& bytes);
// The device of the volume holding the path: "\\.\X:" for a drive text, the
// block device of the mounted file system for a path here; invalid otherwise.
Validified<std::u16string> getVolumeDevicePath(const std::u16string& path);
// The first 12 bytes of the machine identifier; zeros when there is none.
std::array<uint8_t, 12> getMachineSid();
// Addresses of the Ethernet adapters that have a physical device, in the
// system's order; empty when there are more than 16 adapters.
std::vector<std::vector<uint8_t>> getEthernetAddresses();

// The bytes hashed: the disk identifiers of the first flag set that succeeds
// (3, then 6, then 2), then the fixed 16-byte GUID. Not cached.
std::vector<uint8_t> collectIdentificationBytes();
// The first 12 bytes of the SHA-256 digest of identification bytes.
std::array<uint8_t, 12> digestIdentificationBytes(const std::vector<uint8_t>& bytes);

// The first adapter address of 6 bytes that are not all zero, "xx-xx-xx-xx-xx-xx"; empty when none.
std::u16string getFirstAdapterAddressText();
std::string formatHardwareAddress(const std::vector<uint8_t>& address);
std::u16string formatHardwareAddressWide(const std::vector<uint8_t>& address);
