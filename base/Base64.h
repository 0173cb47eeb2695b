#pragma once
// Base64 in the standard alphabet with "=" padding and no line breaks.

#include <cstddef>
#include <string>

std::string encodeBase64(const void* data, size_t size);
