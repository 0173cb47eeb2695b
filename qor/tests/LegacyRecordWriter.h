#pragma once
// Synthetic legacy records for tests: typed values put at the layouts' stated
// offsets, never through the decoder's own code, so a wrong offset in the
// decoder cannot agree with itself.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qor/legacy/LegacyRecordImport.h"

namespace qortest {

// A tagged record of `size` bytes, zero but for what is put.
class RecordWriter {
public:
    explicit RecordWriter(size_t size) : bytes_(size, 0) { std::memcpy(bytes_.data(), "VARNO\0\0", 8); }

    // Version bytes as stored: byte 8 is the build's high byte, byte 15 its low byte.
    RecordWriter& version(uint8_t major, uint8_t high, uint8_t low) {
        bytes_[12] = major;
        bytes_[8] = high;
        bytes_[15] = low;
        return *this;
    }
    RecordWriter& build(uint32_t build) { return version(2, static_cast<uint8_t>(build >> 8), build & 0xFF); }
    template <class T>
    RecordWriter& put(size_t offset, T value) {
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
        return *this;
    }
    // Narrow text bytes, without a terminating zero.
    RecordWriter& text(size_t offset, const std::string& text) {
        std::memcpy(bytes_.data() + offset, text.data(), text.size());
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    LegacyImage image() const {
        LegacyImage image{};
        std::memcpy(image.data(), bytes_.data(), std::min(bytes_.size(), image.size()));
        return image;
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace qortest
