#include "geometry/ValueText.h"

#include <charconv>

std::u16string toGeneralText(double value) {
    // to_chars with the general format and precision 6 matches "%g" in the C locale.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::u16string(buffer, result.ptr);
}
