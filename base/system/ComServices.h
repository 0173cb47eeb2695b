#pragma once
// Texts and reports of failed calls into the XML and COM layer.

#include <cstdint>
#include <string>
#include <string_view>

// The text of a failed call's result code: the system's message for it (for a
// result that wraps a system error code, that code's message), or an empty
// text when there is none. No call here leaves an error object behind, so
// there is no other description to prefer.
std::u16string getComErrorText(int32_t result);

// Shows a failed call (its text, result, source file and line) in the window
// system's message box, where the user may choose to ignore it. S_OK when the
// user chose Cancel (ignore), else the result, also when no box can be shown.
int32_t reportComFailure(int32_t result, std::u16string_view file, uint32_t line, std::u16string_view call);
