#pragma once
// The text of every message record of the add-in's sources, gathered by a
// build step (cmake/ScanMessageTexts.cpp); the last entry is null.

#include <cstddef>

extern const char* const kProductTexts[];
extern const std::size_t kProductTextCount;
