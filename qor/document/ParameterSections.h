#pragma once
// The sections of the parameters document as tables of rows: one row per
// attribute, in the order the writer emits them. Consecutive rows of one element
// name form that element. The reader parses every attribute of an element first
// and stores them only when none of them stops the read, so a rejected element
// changes nothing.

#include <cstdint>
#include <span>
#include <string>

#include "base/Validified.h"
#include "qor/parameters/ParameterID.h"

class Parameters;
class ParametersContentHandler;
class SAXAttributes;
struct EnumerationTable;
namespace DOM {
class Node;
}

// An attribute that carries no parameter (read-only checks, write-only values).
inline constexpr ParameterID NO_PARAMETER = ParameterID{-1};

// COUNT is written as a signed decimal and read as an unsigned one; REAL_G is a
// real written with six significant digits whatever its size; POINT is a
// "(x, y, z)" text that is only checked on reading.
enum class ValueForm : uint8_t { REAL, YES_NO, COUNT, INTEGER, TEXT, ENUMERATION, REAL_G, POINT };

struct SectionRow {
    // WHEN_FLAG: written while the row's flag parameter is yes.
    enum Written : uint8_t { ALWAYS, NEVER, WHEN_LEAD_OUT, WHEN_FLAG };
    enum Absent : uint8_t {
        FALLBACK,        // the row's fallback
        STOPS,           // a missing attribute stops the read
        PREVIOUS_VALUE,  // the value just read for the element's previous row
        // The previous row's value also for a present attribute that does not parse.
        PREVIOUS_VALUE_OR_UNPARSABLE,
    };

    const char16_t* element;
    const char16_t* attribute;
    ValueForm form;
    ParameterID writeId;
    ParameterID readId;
    Written written = ALWAYS;
    double fallback = 0;
    const EnumerationTable* enumeration = nullptr;
    Absent absent = FALLBACK;
    // A yes-no or word that names nothing stops the read; where false the
    // attribute is dropped and reading goes on.
    bool invalidStops = true;
    // A fallback that depends on the set as it stands when the element is read.
    int32_t (*computeFallback)(const Parameters& set) = nullptr;
    // A yes-no whose parameter holds the opposite sense: written and stored
    // negated; the fallback is the attribute's.
    bool negated = false;
    // The yes-no parameter that says whether the attribute is there: reading
    // sets it to the attribute's presence.
    ParameterID flag = NO_PARAMETER;
    // Words that no fixed table gives (directions by strategy, shallow strategies).
    std::u16string (*wordOf)(const Parameters& set, ParameterID id) = nullptr;
    Validified<int> (*parseWord)(const Validified<std::u16string>& text, int fallback) = nullptr;
    // A word whose table the writer always finds a word in: an empty one names
    // nothing and stops the read like any other text outside the table.
    bool emptyStops = false;
};

// One-row builders: the row writes and reads one parameter and is always written.
constexpr SectionRow realRow(const char16_t* element, const char16_t* attribute, ParameterID id,
                             double fallback) {
    SectionRow row{element, attribute, ValueForm::REAL, id, id};
    row.fallback = fallback;
    return row;
}
constexpr SectionRow yesNoRow(const char16_t* element, const char16_t* attribute, ParameterID id,
                              bool fallback) {
    SectionRow row{element, attribute, ValueForm::YES_NO, id, id};
    row.fallback = fallback ? 1 : 0;
    return row;
}
// Written as a signed decimal, read as an unsigned one.
constexpr SectionRow countRow(const char16_t* element, const char16_t* attribute, ParameterID id,
                              uint32_t fallback) {
    SectionRow row{element, attribute, ValueForm::COUNT, id, id};
    row.fallback = fallback;
    return row;
}
// A word of the table; a text the table lacks stops the read.
constexpr SectionRow wordRow(const char16_t* element, const char16_t* attribute, ParameterID id,
                             const EnumerationTable& texts, int32_t fallback,
                             SectionRow::Absent absent = SectionRow::FALLBACK) {
    SectionRow row{element, attribute, ValueForm::ENUMERATION, id, id};
    row.fallback = fallback;
    row.enumeration = &texts;
    row.absent = absent;
    return row;
}

constexpr SectionRow emptyWordStops(SectionRow row) {
    row.emptyStops = true;
    return row;
}

// Appends one element per row group to `parent`, skipping rows not written. A
// row without a parameter to write gives its element without that attribute.
// Returns the last element appended.
DOM::Node writeSectionRows(const DOM::Node& document, const Parameters& set,
                           const std::u16string& namespaceURI, const DOM::Node& parent,
                           std::span<const SectionRow> rows);
// Creates an element in the document's namespace and appends it to `parent`.
DOM::Node appendSectionElement(const DOM::Node& document, const std::u16string& namespaceURI,
                               const DOM::Node& parent, const std::u16string& name);
// Sets the attributes of every written row on `element` itself (the rows of a
// section element's own attributes).
void writeRowAttributes(const DOM::Node& element, const Parameters& set, std::span<const SectionRow> rows);
// Reads the element of that name by its rows; an element no row names is
// accepted and ignored, and so is an attribute of a row without a parameter to
// read (a POINT excepted, which must parse). An empty word, which the writer
// gives for a value without one, keeps its parameter (unless the row says
// otherwise). False stops the read.
bool readSectionRows(Parameters& set, const std::u16string& localName, const SAXAttributes& attributes,
                     std::span<const SectionRow> rows);

std::span<const SectionRow> getHolderRows();
std::span<const SectionRow> getLinkingRows();

// Section writers append their section to the root element.
void writeMetaSection(const DOM::Node& document, const std::u16string& namespaceURI, const DOM::Node& root);
void writeToolSection(const DOM::Node& document, const Parameters& set, const std::u16string& namespaceURI,
                      const DOM::Node& root);
void writeHolderSection(const DOM::Node& document, const Parameters& set, const std::u16string& namespaceURI,
                        const DOM::Node& root);
void writeLinkingSection(const DOM::Node& document, const Parameters& set, int32_t unit,
                         const std::u16string& namespaceURI, const DOM::Node& root);

// Checks of the section elements themselves.
bool readMetaElement(const SAXAttributes& attributes);
bool readToolElement(Parameters& set, const SAXAttributes& attributes);

// Readers of the elements below a section.
bool readHolderElement(ParametersContentHandler& handler, const std::u16string& localName,
                       const SAXAttributes& attributes);
bool readLinkingElement(ParametersContentHandler& handler, const std::u16string& localName,
                        const SAXAttributes& attributes);
