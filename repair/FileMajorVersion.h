#pragma once
// The major file version of a program: the high 16 bits of the most significant
// half of the fixed file version in its version block. This is how the installer
// tells which release of the host an installation holds.

#include <cstdint>
#include <span>
#include <string>

// What a file without a readable version block answers: no release of the host.
inline constexpr uint16_t kNoMajorVersion = 10;

uint16_t getFileMajorVersion(const std::u16string& path);
// The same over a version block already read.
uint16_t getMajorVersionOfBlock(std::span<const uint8_t> block);
