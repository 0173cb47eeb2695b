/*
 * Checks a SHA-256 implementation three ways: against published digests, against OpenSSL on random
 * messages, and by running its two block functions on the same input. Most tests compare digests
 * as lower-case hex text, so a failure prints something readable. The streaming route goes through
 * inPieces(), which cuts a message at random places, so that buffering between writes is tested as
 * well as the hash itself. A stream gives its digest after close(), and the last test fixes what a
 * closed stream still allows.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "base/Exception.h"
#include "base/SHA256.h"

namespace {

// Writes the high four bits of each byte first, so 0xBA becomes "ba" and 32 bytes give 64
// characters.
std::string hex(const SHA256Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The independent reference for the random messages. The message goes in whole, so it shares no
// piece handling with the stream under test.
SHA256Digest openSSL(const std::string& message) {
    SHA256Digest digest{};
    unsigned int length = 0;
    EVP_Digest(message.data(), message.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

// Writes the message in random pieces (empty pieces included).
SHA256Digest inPieces(const std::string& message, std::mt19937& random) {
    SHA256OutputStream stream;
    size_t at = 0;
    while (at < message.size()) {
        // Pieces of up to 200 bytes can fall inside one 64-byte block, end on its edge or span
        // several. A piece of 0 leaves the position where it was, and the loop simply draws again.
        size_t piece = std::uniform_int_distribution<size_t>(0, 200)(random);
        if (piece > message.size() - at) {
            piece = message.size() - at;
        }
        EXPECT_EQ(stream.write(message.data() + at, piece), piece);
        at += piece;
    }
    stream.close();
    return stream.getDigest();
}

TEST(SHA256, PublishedVectors) {
    struct Row {
        std::string message;
        const char* digest;
    };
    const Row rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrstnop"
         "qrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The fixed seed gives the same cuts on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(1);
    for (const auto& row : rows) {
        EXPECT_EQ(hex(computeSHA256(row.message.data(), row.message.size())), row.digest);
        EXPECT_EQ(hex(inPieces(row.message, random)), row.digest);
    }
}

TEST(SHA256, NoBytesMayComeWithoutABuffer) {
    EXPECT_EQ(hex(computeSHA256(nullptr, 0)),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The empty write comes while "ab" is waiting in an unfinished block. The digest of "abc" at
    // the end shows that it neither added bytes nor lost the waiting ones.
    SHA256OutputStream stream;
    stream.write("ab", 2);
    EXPECT_EQ(stream.write(nullptr, 0), 0u);
    stream.write("c", 1);
    stream.close();
    EXPECT_EQ(hex(stream.getDigest()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(SHA256, RandomMessagesInRandomPiecesMatchOpenSSL) {
    std::mt19937 random(20261216);
    // The first 130 rounds use the round number as the length, 0 to 129. That covers 55 and 56,
    // where the padding starts to need another block, 63 to 65 around one full block, and the same
    // edges one block later at 119, 120 and 127 to 129.
    for (int round = 0; round < 300; ++round) {
        // Lengths around the block and padding boundaries are the interesting ones.
        size_t length = round < 130 ? size_t(round) : std::uniform_int_distribution<size_t>(0, 5000)(random);
        std::string message(length, '\0');
        for (auto& c : message) {
            c = char(random());
        }
        EXPECT_EQ(hex(inPieces(message, random)), hex(openSSL(message))) << "length " << length;
    }
}

TEST(SHA256, BothBlockFunctionsAgree) {
    std::mt19937 random(7);
    std::string blocks(64 * 9, '\0');
    for (auto& c : blocks) {
        c = char(random());
    }
    // Both states start equal and are updated in place, so they must match after all nine blocks.
    // The values are arbitrary, because the block function has to work from any state.
    uint32_t portable[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t processor[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    sha256::compressBlocksPortable(portable, reinterpret_cast<const uint8_t*>(blocks.data()), 9);
    if (!sha256::compressBlocksWithProcessor(processor, reinterpret_cast<const uint8_t*>(blocks.data()), 9)) {
        GTEST_SKIP() << "no SHA instructions on this processor";
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(portable[i], processor[i]) << "word " << i;
    }
}

TEST(SHA256, ClosedStreamRefusesWritesAndASecondClose) {
    SHA256OutputStream stream;
    EXPECT_TRUE(stream.isOpen());
    EXPECT_FALSE(stream.isSeekable());
    EXPECT_THROW(stream.seek(0, 0), IOException);
    stream.close();
    EXPECT_FALSE(stream.isOpen());
    // Call 0 tries a write and call 1 a second close. Both must throw the same exception with the
    // same message.
    for (int call = 0; call < 2; ++call) {
        try {
            if (call == 0) {
                stream.write("a", 1);
            } else {
                stream.close();
            }
            FAIL() << "call " << call << " succeeded";
        } catch (const IOException& e) {
            EXPECT_EQ(e.getMessage(), u"Stream is not open.");
        }
    }
    // The refused "a" left no trace: the digest is still that of the empty message, and it can be
    // read after the failed calls.
    EXPECT_EQ(hex(stream.getDigest()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
