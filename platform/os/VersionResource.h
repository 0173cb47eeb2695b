#pragma once
// Reading version blocks (the layout of platform/os/VersionBlockWriter.h) back
// from files. Our binaries carry their block in the ELF section ".qor_version";
// a file that is a bare block is read too. Files are outside input: every read
// is checked against the bytes there are, and a damaged block answers nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Blocks are at most this long (their root length is a 16-bit count).
inline constexpr size_t kMaxVersionBlockSize = 0xFFFF;

// The version block of the file at `path` (UTF-8); empty when the file has
// none, is not a regular file or cannot be read.
std::vector<uint8_t> readVersionBlock(const std::string& path);

// The same over a file's bytes in memory.
std::vector<uint8_t> findVersionBlock(std::span<const uint8_t> file);

// The value under a path of keys separated by '\' ("\VarFileInfo\Translation",
// "\StringFileInfo\040904b0\FileVersion"; "\" alone is the fixed file
// information). Keys compare without regard to ASCII case. A text value ends at
// its node's end at the latest. Nothing when the path is not in the block or the
// block is damaged on the way.
std::optional<std::span<const uint8_t>> queryVersionValue(std::span<const uint8_t> block,
                                                          std::u16string_view path);

// A text value as UTF-16: up to its first zero unit or its end.
std::u16string versionText(std::span<const uint8_t> value);

}  // namespace platform
