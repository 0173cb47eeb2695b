#include "geometry/MeshText.h"

#include <charconv>
#include <cstring>

char* appendMeshNumber(char* at, double value) {
    if (value > -1e-9 && value < 1e-9) {
        value = 0;
    }
    return std::to_chars(at, at + kMeshNumberRoom, value, std::chars_format::general, 6).ptr;
}

char* appendMeshText(char* at, const char* text, size_t length) {
    std::memcpy(at, text, length);
    return at + length;
}
