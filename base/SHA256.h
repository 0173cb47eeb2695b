#pragma once
// SHA-256 as an output stream: write the message in pieces of any size, close,
// then read the 32-byte digest.

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/OutputStream.h"

using SHA256Digest = std::array<uint8_t, 32>;

class SHA256OutputStream : public OutputStream {
  public:
    SHA256OutputStream();

    // Finishes the digest; afterwards the stream is closed.
    void close() override;
    bool isOpen() override { return open_; }
    void flush() override {}
    // Always answers size.
    size_t write(const void* data, size_t size) override;

    // The digest; meaningful after close.
    SHA256Digest getDigest() const;

  private:
    uint32_t state_[8];
    uint8_t block_[64];
    size_t position_ = 0;
    uint64_t length_ = 0;
    bool open_ = true;
};

SHA256Digest computeSHA256(const void* data, size_t size);

namespace sha256 {
// The two block compressions behind the stream, callable on their own so that
// each can be checked against the other.
void compressBlocksPortable(uint32_t state[8], const uint8_t* data, size_t count);
// False, and nothing done, when the processor has no SHA instructions.
bool compressBlocksWithProcessor(uint32_t state[8], const uint8_t* data, size_t count);
}  // namespace sha256
