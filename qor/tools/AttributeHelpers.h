#pragma once
// Small helpers shared by the program's XML readers and writers: tool type and
// unit words, yes-no texts and lenient numbers. An attribute arrives as a
// Validified text, invalid when the attribute is absent.

#include <cstdint>
#include <string>

#include "base/Validified.h"

namespace DOM {
class Node;
}

// The word of tool kinds 0 to 20; empty for every other kind.
std::string toolTypeName(int32_t type);
// The word of the kind, or for a kind without one (a custom profile, 33) its
// code in decimal digits, which parseToolType reads back.
std::string toolTypeWordOrCode(int32_t type);
// The 21 words and the older "flat mill" 5, "spherical mill" 6, "bullnose mill" and
// "bullnose end mill" 7; exact comparison. Decimal digits give the code of a kind
// without a word.
Validified<int> parseToolType(const std::string& word);
// "inches" for 0, "millimeters" for every other unit.
std::u16string unitName(int32_t unit);
// Exactly "inches" 0 or "millimeters" 1; anything else, and an absent attribute, invalid.
Validified<int> parseUnit(const Validified<std::u16string>& text);
// Absent gives the default; exactly "yes" true, exactly "no" false; anything else invalid.
Validified<bool> parseBoolean(const Validified<std::u16string>& text, bool fallback);
// The attribute's finite number when its whole text is one, else the default.
double parseDoubleOr(const Validified<std::u16string>& text, double fallback);
// Plain unsigned decimal digits within 32 bits, else the default.
uint32_t parseUnsignedOr(const Validified<std::u16string>& text, uint32_t fallback);
// The attribute's finite number; invalid when absent or not wholly a number.
Validified<double> parseAttributeDouble(const Validified<std::u16string>& text);
// "yes" or "no".
void setBooleanAttribute(const DOM::Node& element, const std::u16string& name, bool flag);
