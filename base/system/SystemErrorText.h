#pragma once
// Names and texts of the system error codes the library reports, from one table.

#include <cstdint>
#include <string>

#include "base/Validified.h"

// Short English name ("access denied"); invalid for codes without one.
Validified<std::u16string> getErrorName(uint32_t code);

// The message for a code, ending with "\r\n"; invalid for codes the table does not know.
Validified<std::u16string> getSystemErrorText(uint32_t code);

// "<name> - system error <code>", or "system error <code>" without a name.
std::u16string describeSystemError(uint32_t code);

// The system error code of the last failed system call of this thread (from errno).
uint32_t getLastError();

// 0 when result is true, else getLastError().
uint32_t getErrorCodeOf(bool result);
