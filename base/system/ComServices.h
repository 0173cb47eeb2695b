#pragma once
// Texts for failed calls into the XML and COM layer.

#include <cstdint>
#include <string>

// The text of a failed call's result code: the system's message for it (for a
// result that wraps a system error code, that code's message), or an empty
// text when there is none. No call here leaves an error object behind, so
// there is no other description to prefer.
std::u16string getComErrorText(int32_t result);
