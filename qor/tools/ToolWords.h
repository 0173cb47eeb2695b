#pragma once
// The words of the tool's small enumerations in the tool XML (coolant mode and
// material), their readers, and the display texts of tool types, coolant
// modes, materials and tool kinds in the current locale. The type and unit
// words, shared with the parameters XML, are in AttributeHelpers.h.

#include <cstdint>
#include <string>

#include "base/Validified.h"

enum CoolantMode : uint32_t { COOLANT_DISABLED = 0, COOLANT_FLOOD = 1, COOLANT_MIST = 2, COOLANT_TOOL = 3 };
enum ToolMaterial : uint32_t {
    MATERIAL_UNSPECIFIED = 0,
    MATERIAL_HSS = 1,
    MATERIAL_TI_COATED = 2,
    MATERIAL_CARBIDE = 3,
    MATERIAL_CERAMICS = 4,
};

// "disabled", "flood", "mist", "tool". A mode outside these four (the host's
// further kinds) is written "disabled", so that a written file stays readable.
std::u16string coolantName(uint32_t coolant);
// "unspecified", "hss", "ti coated", "carbide", "ceramics"; "unspecified" for
// any other value, for the same reason.
std::u16string materialName(uint32_t material);
// An absent attribute gives the fallback; otherwise one of the four words
// exactly, anything else (the empty text included) invalid.
Validified<uint32_t> parseCoolant(const Validified<std::u16string>& attribute, uint32_t fallback);
// As parseCoolant; also takes "ti-coated" for 2.
Validified<uint32_t> parseMaterial(const Validified<std::u16string>& attribute, uint32_t fallback);

// Display texts, translated at every call (the tool type's is in ToolTypeText.h).
// Values without a text of their own give "unspecified".
std::u16string coolantText(uint32_t coolant);
std::u16string materialText(uint32_t material);
// 1 "milling tool", 2 "drilling tool", 3 "multi-head".
std::u16string toolKindText(int32_t kind);
