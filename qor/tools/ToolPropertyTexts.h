#pragma once
// The texts of the tool library lists: the name of each tool property and its
// value for one tool, addressed by a property index (0 to 30; any other index
// is "Unspecified"), and lengths in the tool's unit.

#include <cstdint>
#include <string>

class ToolSpecification;

std::u16string propertyName(uint32_t index);
// Possibly empty: a corner radius or taper angle the tool's type does not have.
std::u16string propertyText(const ToolSpecification& tool, uint32_t index);
// Millimetres (unit 1) as "%gmm"; inches (unit 0) as whole inches and 64ths in
// lowest terms ("1 3/8\"") when the value is a whole number of 64ths from 0
// to 1000000, else as "%g\""; any other unit gives an empty text.
std::u16string lengthText(double length, int32_t unit);
