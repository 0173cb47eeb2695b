#pragma once
// Numbers in the text mesh formats: printf "%g" (six significant digits, '.'
// whatever the process locale), values strictly between -1e-9 and 1e-9 as 0.

#include <cstddef>

// Room for one number and the separator before it.
inline constexpr size_t kMeshNumberRoom = 32;

// Writes the number at `at` and answers the end of its text.
char* appendMeshNumber(char* at, double value);
// Copies `length` bytes of text and answers the end.
char* appendMeshText(char* at, const char* text, size_t length);
