/*
 * Checks encodeBase64 against fixed pairs of bytes and text, then checks its length and padding
 * for sizes 0 to 19.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Base64.h"

namespace {

TEST(Base64, Table) {
    struct Row {
        std::string bytes;
        std::string text;
    };
    const Row rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF", "/w=="},
        {"\xFF\xFF", "//8="},
        {"\xFB\xEF\xBE", "++++"},
        {std::string("\x80\x00\x7F", 3), "gAB/"},
        {std::string("\0\0\0", 3), "AAAA"},
        {std::string("\0", 1), "AA=="},
    };
    // The size is passed separately, so rows with embedded zero bytes are encoded whole.
    for (const auto& row : rows) {
        EXPECT_EQ(encodeBase64(row.bytes.data(), row.bytes.size()), row.text)
            << testing::PrintToString(row.bytes);
    }
}

TEST(Base64, LengthFollowsTheGroupsOfThree) {
    std::string bytes(1000, '\x5A');
    for (size_t n = 0; n < 20; ++n) {
        std::string text = encodeBase64(bytes.data(), n);
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        // For n = 4 the text has 8 characters, the last non-padding one at index 5, giving 2. For
        // empty text npos wraps around to 0.
        size_t padding = text.size() - text.find_last_not_of('=') - 1;
        EXPECT_EQ(padding, n == 0 ? 0 : (3 - n % 3) % 3);
    }
}

}  // namespace
