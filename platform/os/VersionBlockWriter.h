#pragma once
// Lays out a version block: a tree of nodes, each {16-bit length, 16-bit value
// length, 16-bit type (1 text, 0 binary), zero-terminated UTF-16 key, value,
// children}, every node starting on a 4-byte boundary of the block. The root
// "VS_VERSION_INFO" holds the fixed file information; its children are
// "StringFileInfo" (one table of strings per language, keyed by the language and
// code page as eight hexadecimal digits) and "VarFileInfo" with "Translation",
// the list of language and code-page pairs. Everything is constexpr, so each
// binary's block is built by the compiler from the values its build gives.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr uint32_t kFileTypeProgram = 1;
inline constexpr uint32_t kFileTypeLibrary = 2;

struct VersionString {
    std::u16string_view name;
    std::u16string_view value;
};

struct VersionStringTable {
    uint16_t language = 0;
    uint16_t codePage = 0;
    std::span<const VersionString> strings;
};

struct VersionBlockContent {
    std::array<uint16_t, 4> fileVersion{};
    std::array<uint16_t, 4> productVersion{};
    uint32_t fileType = kFileTypeLibrary;
    std::span<const VersionStringTable> tables;
    // Each entry: language in the low 16 bits, code page in the high 16 bits.
    std::span<const uint32_t> translations;
};

namespace versionblock {

class Writer {
public:
    constexpr void word(uint16_t value) {
        bytes_.push_back(uint8_t(value & 0xFF));
        bytes_.push_back(uint8_t(value >> 8));
    }
    constexpr void dword(uint32_t value) {
        word(uint16_t(value & 0xFFFF));
        word(uint16_t(value >> 16));
    }
    constexpr void text(std::u16string_view value) {
        for (char16_t c : value) {
            word(uint16_t(c));
        }
        word(0);
    }
    constexpr void align() {
        while (bytes_.size() % 4 != 0) {
            bytes_.push_back(0);
        }
    }
    // Starts a node; answers its offset for close().
    constexpr size_t open(std::u16string_view key, uint16_t valueLength, uint16_t type) {
        align();
        size_t at = bytes_.size();
        word(0);
        word(valueLength);
        word(type);
        text(key);
        align();
        return at;
    }
    constexpr void close(size_t at) {
        size_t length = bytes_.size() - at;
        if (length > 0xFFFF) {
            throw std::length_error("version block node longer than 65535 bytes");
        }
        bytes_[at] = uint8_t(length & 0xFF);
        bytes_[at + 1] = uint8_t(length >> 8);
    }
    constexpr std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

constexpr char16_t hexDigit(unsigned value) {
    return value < 10 ? char16_t(u'0' + value) : char16_t(u'a' + value - 10);
}

constexpr uint32_t highLow(const std::array<uint16_t, 4>& version, size_t first) {
    return uint32_t(version[first]) << 16 | version[first + 1];
}

}  // namespace versionblock

constexpr std::vector<uint8_t> writeVersionBlock(const VersionBlockContent& content) {
    versionblock::Writer out;
    size_t root = out.open(u"VS_VERSION_INFO", 52, 0);
    out.dword(kFixedFileInfoSignature);
    out.dword(0x00010000);  // structure version 1.0
    out.dword(versionblock::highLow(content.fileVersion, 0));
    out.dword(versionblock::highLow(content.fileVersion, 2));
    out.dword(versionblock::highLow(content.productVersion, 0));
    out.dword(versionblock::highLow(content.productVersion, 2));
    out.dword(0x3F);  // flags mask
    out.dword(0);     // flags
    out.dword(0);     // operating system: unknown
    out.dword(content.fileType);
    out.dword(0);  // subtype
    out.dword(0);  // date, high
    out.dword(0);  // date, low

    size_t stringInfo = out.open(u"StringFileInfo", 0, 1);
    for (const VersionStringTable& table : content.tables) {
        char16_t key[8] = {};
        uint32_t code = uint32_t(table.language) << 16 | table.codePage;
        for (int i = 0; i < 8; ++i) {
            key[i] = versionblock::hexDigit((code >> (28 - 4 * i)) & 0xF);
        }
        size_t tableAt = out.open(std::u16string_view(key, 8), 0, 1);
        for (const VersionString& string : table.strings) {
            if (string.value.size() >= 0xFFFF) {
                throw std::length_error("version string too long");
            }
            size_t stringAt = out.open(string.name, uint16_t(string.value.size() + 1), 1);
            out.text(string.value);
            out.close(stringAt);
        }
        out.close(tableAt);
    }
    out.close(stringInfo);

    size_t varInfo = out.open(u"VarFileInfo", 0, 1);
    if (content.translations.size() * 4 > 0xFFFF) {
        throw std::length_error("too many translations");
    }
    size_t translation = out.open(u"Translation", uint16_t(content.translations.size() * 4), 0);
    for (uint32_t pair : content.translations) {
        out.dword(pair);
    }
    out.close(translation);
    out.close(varInfo);
    out.close(root);
    return out.take();
}

// The block as an array, for a constant placed in a binary. N must be the
// size of writeVersionBlock(content).
template <size_t N>
constexpr std::array<uint8_t, N> versionBlockArray(const VersionBlockContent& content) {
    std::vector<uint8_t> bytes = writeVersionBlock(content);
    if (bytes.size() != N) {
        throw std::length_error("version block size mismatch");
    }
    std::array<uint8_t, N> result{};
    for (size_t i = 0; i < N; ++i) {
        result[i] = bytes[i];
    }
    return result;
}

}  // namespace platform
