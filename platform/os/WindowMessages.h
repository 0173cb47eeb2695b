#pragma once
// Window message numbers registered by name. One table serves the process: the
// first registration of a name gives it the next free number from 0xC000 on,
// and every later registration of that name, in any case, answers the same
// number. The window system and the library share it.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;
inline constexpr uint32_t kLastRegisteredMessage = 0xFFFF;
// The longest name, in UTF-16 units.
inline constexpr size_t kMaximumMessageNameLength = 255;

class WindowMessageTable {
public:
    // The number of the name; 0 for an empty name or one longer than the
    // maximum (errno EINVAL), and once every number is taken (errno ENOMEM).
    uint32_t registerName(std::u16string_view name);

private:
    std::mutex lock_;
    std::unordered_map<std::u16string, uint32_t> numbers_;  // by folded name
    uint32_t next_ = kFirstRegisteredMessage;
};

// The process's table.
uint32_t registerWindowMessage(std::u16string_view name);

}  // namespace platform
