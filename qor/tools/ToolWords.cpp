/*
 * Holds two sets of words for the same small enumerations: fixed ones for the XML, which must not
 * vary with the locale, and translated ones for display. Writers and parsers share the fixed
 * tables, so a written word reads back as its index.
 */
#include "qor/tools/ToolWords.h"

#include <array>

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"

namespace {

// The index is the enumeration value, here and in the display tables below.
constexpr std::array<const char16_t*, 4> kCoolantWords = {u"disabled", u"flood", u"mist", u"tool"};
constexpr std::array<const char16_t*, 5> kMaterialWords = {u"unspecified", u"hss", u"ti coated", u"carbide",
                                                           u"ceramics"};

const Message UNSPECIFIED = "unspecified";
const Message COOLANT_TEXTS[] = {"disabled", "flood", "mist", "tool"};
const Message MATERIAL_TEXTS[] = {"unspecified", "hss", "ti coated", "carbide", "ceramics"};
const Message KIND_TEXTS[] = {"milling tool", "drilling tool", "multi-head"};

template <std::size_t N>
std::u16string textOf(const Message (&texts)[N], int64_t value) {
    // The signed 64-bit value holds any uint32_t unchanged and still lets a negative index be
    // refused.
    return value >= 0 && value < static_cast<int64_t>(N) ? getMessageText(texts[value])
                                                         : getMessageText(UNSPECIFIED);
}

}  // namespace

std::u16string coolantName(uint32_t coolant) {
    return kCoolantWords[coolant < kCoolantWords.size() ? coolant : COOLANT_DISABLED];
}

std::u16string materialName(uint32_t material) {
    return kMaterialWords[material < kMaterialWords.size() ? material : MATERIAL_UNSPECIFIED];
}

Validified<uint32_t> parseCoolant(const Validified<std::u16string>& attribute, uint32_t fallback) {
    if (!attribute.isValid()) {
        // The fallback is returned as given, without a check against the table.
        return fallback;
    }
    // The match is exact, so "mist" gives 2 but "Mist" is invalid.
    for (uint32_t mode = 0; mode < kCoolantWords.size(); ++mode) {
        if (*attribute == kCoolantWords[mode]) {
            return mode;
        }
    }
    return {};
}

Validified<uint32_t> parseMaterial(const Validified<std::u16string>& attribute, uint32_t fallback) {
    if (!attribute.isValid()) {
        return fallback;
    }
    // A second spelling for reading only; materialName writes the form with a space.
    if (*attribute == u"ti-coated") {
        return static_cast<uint32_t>(MATERIAL_TI_COATED);
    }
    for (uint32_t material = 0; material < kMaterialWords.size(); ++material) {
        if (*attribute == kMaterialWords[material]) {
            return material;
        }
    }
    return {};
}

// Mode 7 reads "unspecified" here, whereas coolantName writes it as "disabled".
std::u16string coolantText(uint32_t coolant) { return textOf(COOLANT_TEXTS, coolant); }

std::u16string materialText(uint32_t material) { return textOf(MATERIAL_TEXTS, material); }

// Kinds count from 1 and the table from 0. Widening before the subtraction keeps the lowest
// int32_t from overflowing, and kind 0 becomes -1, which textOf refuses.
std::u16string toolKindText(int32_t kind) { return textOf(KIND_TEXTS, static_cast<int64_t>(kind) - 1); }
