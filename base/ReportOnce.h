#pragma once
// A failed internal check that may recur on every call (a value no case handles)
// is reported to the assertion handler only the first time per site.

#include <atomic>

struct SourceLocation;

// Reports `text` through assertionFailed unless `reported` is already set, and sets it.
void reportOnce(std::atomic<bool>& reported, const char16_t* text, const SourceLocation& location);
