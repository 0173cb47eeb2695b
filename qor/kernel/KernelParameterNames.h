#pragma once
// The kernel's names of its numbered parameters, as the kernel trace prints them.

#include <cstdint>
#include <string>

// The name of a kernel parameter number; null for a number the kernel gives no
// name (101, 143, 144 and every number above 147). A few entries hold two names
// joined by " | ", and the kernel's own trailing blanks of 5 and 9 are kept.
const char* getKernelParameterName(int32_t number);

// One kernel trace line: the caption, a tab, the parameter's name (or "Unknown
// ParameterName") padded with blanks to 70 characters, a tab and `valueText`.
// Writes only when the kernel trace is on.
void dumpKernelParameterName(std::string caption, int32_t number, std::string valueText);
