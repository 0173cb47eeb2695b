#pragma once
// The holder definition text: a holder's sections carried inside a host text
// field as "$holder{" length diameter ... "}", where "<" repeats the value of
// the previous section. A stored format: texts written earlier and by other
// programs keep reading the same way.

#include <string>
#include <vector>

#include "base/Validified.h"
#include "geometry/NCTool.h"

// The sections of the first "$holder{...}" of the text (the word in any case,
// blanks before "{"). Always valid: no definition gives an empty list, a
// malformed one the sections read before the fault. Never throws.
Validified<std::vector<ToolGeometry::Section>> getHolderDefinition(const std::string& text);

// The sections in the same form: "<" for a value within 1e-9 of the previous
// section's, else the value with "%g" (0 for values within 1e-9 of 0, ".25"
// for 0.25), numbers parted by one blank.
std::string getHolderDefinitionString(const std::vector<ToolGeometry::Section>& holder);
