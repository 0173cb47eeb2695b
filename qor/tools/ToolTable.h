#pragma once
// The tools of one document, each under an entry identifier that stays while
// the tool's number, geometry or texts change; written to and read from a
// tool-table document.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qor/tools/ToolSpecification.h"

// The URI of the tool-table namespace.
const std::u16string& toolTableNamespace();

class ToolTable {
public:
    // The tools by identifier, ascending; identifiers need not be contiguous and 0 is one.
    std::map<uint32_t, ToolSpecification> entries;

    // The lowest identifier allocateId tries next; 1 in a new table.
    uint32_t getNextId() const { return nextId_; }
    // The first identifier from getNextId on that no entry has; the next try starts after it.
    uint32_t allocateId();
    // The lowest tool number from 1 to 4095 that no tool has, 0 when all are taken.
    uint32_t nextFreeNumber() const;
    std::vector<uint32_t> getIds() const;
    // Whether the entry is there and another entry's tool has its number.
    bool hasDuplicateNumber(uint32_t id) const;

    // The tool-table document; empty on any failure.
    DOM::Node createDocument() const;
    // The "tool-table" element with an "entry" per tool, not attached to the
    // document. A failing DOM call throws.
    DOM::Node writeToolTable(const DOM::Node& document, const std::u16string& namespaceURI) const;
    // Replaces the entries by those of the document text. False, with the table
    // unchanged, for malformed XML, a refused tool or entry, another root, or a
    // root "version" other than "1.0". An exception while the result is taken
    // leaves as DOM::SAXException.
    bool readFromXML(const std::u16string& xml);

private:
    uint32_t nextId_ = 1;
};
