#pragma once
// Rows shared by the strategy sections: one-row builders, the blocks that recur
// with the same elements and parameters (each with the section's own
// fallbacks), and the rest-material block, whose children are read one level
// deeper than the section's other elements.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "qor/document/ParameterSections.h"
#include "qor/parameters/Strategy.h"

class SAXAttributes;

using SectionRows = std::vector<SectionRow>;

// One strategy section: the strategy it belongs to, its element, the reader's
// state inside it (the state after it is its rest material's), its rows in
// writing order, and the elements that rows cannot read (nullopt for the others).
struct StrategySection {
    Strategy::Type strategy;
    const char16_t* element;
    int32_t state;
    const SectionRows& (*rows)();
    std::optional<bool> (*readSpecial)(Parameters& set, const std::u16string& localName,
                                       const SAXAttributes& attributes) = nullptr;
};

SectionRows joinRows(std::initializer_list<SectionRows> groups);
// The rows as the reader knows them, never written.
SectionRows readOnlyRows(SectionRows rows);

// A word of `strategy`'s direction table; absent or not in the table stops the read.
SectionRow directionRow(Strategy::Type strategy, ParameterID id = ParameterID::DIRECTION,
                        const char16_t* element = u"direction");
SectionRow readOnly(SectionRow row);
// A missing attribute stops the read.
SectionRow required(SectionRow row);
// Written from one parameter and read into another.
SectionRow readInto(SectionRow row, ParameterID readId);

// One-attribute elements whose attribute is "value".
inline SectionRow realValue(const char16_t* element, ParameterID id, double fallback) {
    return realRow(element, u"value", id, fallback);
}
inline SectionRow yesNoValue(const char16_t* element, ParameterID id, bool fallback) {
    return yesNoRow(element, u"value", id, fallback);
}

SectionRows toleranceBlock(double fallback);
// `vertical` is written as `verticalWritten` says (WHEN_FLAG: while its presence
// parameter is yes); reading sets the presence parameter from the attribute and
// copies the horizontal value into the vertical one when it is absent.
SectionRows stockToLeaveBlock(double fallback, SectionRow::Written verticalWritten = SectionRow::WHEN_FLAG);
SectionRows stockToLeaveCheckBlock(double fallback,
                                   SectionRow::Written verticalWritten = SectionRow::WHEN_FLAG);
SectionRows depthLimitBlock();
SectionRows toolContactConditionsBlock();
// The `rest-material` element with its `source`; the writer of a section puts
// the block's children below it, the reader enters the rest-material state.
SectionRows restMaterialBlock();

// The children of `rest-material`: `operation` while an operation is named,
// `model` while a model path is set, `tool` and `adjustment` always.
void writeRestMaterialChildren(const DOM::Node& document, const Parameters& set,
                               const std::u16string& namespaceURI, const DOM::Node& restMaterial);
bool readRestMaterialChild(Parameters& set, const std::u16string& localName, const SAXAttributes& attributes);
