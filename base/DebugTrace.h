#pragma once
// printf-style trace lines for a developer. A release build (NDEBUG) writes
// nothing and does not even format; other builds write the line to standard
// error. The template is checked against the arguments by {fmt}, so a mismatch
// writes nothing instead of reading wrong memory.

#include <cstdio>
#include <string>

#ifndef NDEBUG
#include <fmt/printf.h>
#endif

template <class... Arguments>
void debugTrace([[maybe_unused]] const char* format, [[maybe_unused]] const Arguments&... arguments) {
#ifndef NDEBUG
    try {
        std::string line = fmt::sprintf(format, arguments...);
        std::fputs(line.c_str(), stderr);
    } catch (...) {
    }
#endif
}
