#pragma once
// The kernel measures in millimetres and writes its lengths into its texts as
// a number followed by "mm"; the user reads them in the document's unit.

#include <cstdint>
#include <string>

// `text` with every length "<number>mm" (an optional sign, digits with an
// optional fraction or a fraction alone) converted into the document unit:
// unitIndex 0 (inch) gives 3 decimals and an inch mark ("0.100\""), any other
// index 2 decimals and "mm". Each length is converted from its own value; a
// text without lengths comes back unchanged.
std::string convertKernelText(const std::string& text, int32_t unitIndex);
