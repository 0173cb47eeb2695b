#pragma once
// The system's form of a path text: UTF-8 bytes with '/' separators. Drive
// texts ("X:...") and network texts ("\\server...") are kept as texts and have
// no native form; nor has a text holding a NUL, which every system call would
// cut short.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct NativePath {
    std::string path;
    uint32_t error = 0;  // 0, or the system error code a call on the text answers
    bool ok() const { return error == 0; }
};

NativePath toNativePath(const std::u16string& path);
NativePath toNativePath(const std::string& path);

// True when the text holds a drive, an ASCII letter and ':', at `pos`.
bool hasDrive(std::u16string_view text, size_t pos = 0);
bool hasDrive(std::string_view text, size_t pos = 0);
