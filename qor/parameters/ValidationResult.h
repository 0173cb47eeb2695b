#pragma once
// The answer of a check: valid, or not with the translated text that says why.

#include <string>

struct ValidationResult {
    bool valid = true;
    std::u16string message;
};

// The answer of a check that found nothing.
inline ValidationResult makeValidResult() { return ValidationResult{true, std::u16string()}; }
