#pragma once
// Reads back what a test's binary STL holds, without the reader under test.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The corners of a binary STL's facets, nine floats each; empty without a header.
inline std::vector<float> readSTLCorners(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> corners;
    if (bytes.size() < 84) {
        return corners;
    }
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    for (uint32_t i = 0; i < count && 84 + 50 * (i + 1) <= bytes.size(); ++i) {
        for (int k = 0; k < 9; ++k) {
            float value = 0;
            std::memcpy(&value, bytes.data() + 84 + 50 * i + 12 + 4 * k, 4);
            corners.push_back(value);
        }
    }
    return corners;
}
