#pragma once
// Typed little-endian reads of a legacy record image. The image is outside
// input: a field that would end beyond it reads as zero.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

class LegacyImageFields {
public:
    explicit LegacyImageFields(std::span<const uint8_t> image) : image_(image) {}

    uint8_t byte(size_t offset) const { return value<uint8_t>(offset); }
    int32_t i32(size_t offset) const { return value<int32_t>(offset); }
    uint32_t u32(size_t offset) const { return value<uint32_t>(offset); }
    int64_t i64(size_t offset) const { return value<int64_t>(offset); }
    double f64(size_t offset) const { return value<double>(offset); }
    double f32(size_t offset) const { return value<float>(offset); }
    bool bit(size_t offset, uint32_t mask) const { return (u32(offset) & mask) != 0; }
    // The narrow text of a 128-byte field: up to its first zero byte, or all
    // 128 bytes when it has none; bytes beyond the image are not read.
    std::string text(size_t offset) const {
        if (offset >= image_.size()) {
            return {};
        }
        const auto* begin = reinterpret_cast<const char*>(image_.data() + offset);
        const size_t room = std::min<size_t>(kTextSize, image_.size() - offset);
        return std::string(begin, strnlen(begin, room));
    }

    static constexpr size_t kTextSize = 128;

private:
    template <class T>
    T value(size_t offset) const {
        T result{};
        if (offset <= image_.size() && image_.size() - offset >= sizeof result) {
            std::memcpy(&result, image_.data() + offset, sizeof result);
        }
        return result;
    }

    std::span<const uint8_t> image_;
};
