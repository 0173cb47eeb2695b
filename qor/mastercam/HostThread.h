#pragma once
// Calls the host allows only on its user-interface thread.

#include <atomic>

struct SourceLocation;

namespace mastercam {

// True on the host's thread. Elsewhere reports `text` at `location` through
// assertionFailed the first time `reported` is seen unset, and answers false.
bool onHostThread(std::atomic<bool>& reported, const char16_t* text, const SourceLocation& location);

}  // namespace mastercam
