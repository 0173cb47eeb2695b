#pragma once
// Text forms of geometry values: doubles as the C "%g" conversion writes them
// (six significant digits, no trailing zeros), independent of the process locale.

#include <string>

std::u16string toGeneralText(double value);
