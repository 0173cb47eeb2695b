/*
 * Appends numbers and text to a caller's buffer, each call returning the next write position; no
 * terminating zero is added.
 */
#include "geometry/MeshText.h"

#include <charconv>
#include <cstring>

#include "geometry/Math.h"

char* appendMeshNumber(char* at, double value) {
    // Assigning 0 also turns negative zero and tiny negatives into "0" instead of "-0".
    if (value > -Math::getEpsilon() && value < Math::getEpsilon()) {
        value = 0;
    }
    return std::to_chars(at, at + kMeshNumberRoom, value, std::chars_format::general, 6).ptr;
}

char* appendMeshText(char* at, const char* text, size_t length) {
    std::memcpy(at, text, length);
    return at + length;
}
