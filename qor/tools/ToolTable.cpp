/*
 * Keeps tools under identifiers that are separate from their tool numbers: identifiers are unique
 * map keys, while numbers may repeat and are compared only on request. Saving walks the map and
 * lets each tool write itself below its entry; loading fills another map and takes it over on
 * success. Loading leaves the identifier counter alone, so allocation has to check the map as
 * well.
 */
#include "qor/tools/ToolTable.h"

#include <bitset>
#include <utility>

#include "base/TextConversion.h"
#include "base/xml/DOM.h"
#include "base/xml/SAXReader.h"
#include "qor/tools/ToolDocumentSupport.h"
#include "qor/tools/ToolTableContentHandler.h"

namespace {

constexpr uint32_t kLastToolNumber = 4095;

}  // namespace

const std::u16string& toolTableNamespace() {
    static const std::u16string uri = u"http://www.varno.example/xml/2004/qor/tool-table";
    return uri;
}

// Reserves nothing in the map but moves the counter on, so two calls in a row differ even if no
// entry was added between them. With the counter at 1 and entries 1, 2 and 4 it returns 3, then 5.
uint32_t ToolTable::allocateId() {
    uint32_t id = nextId_;
    while (entries.contains(id)) {
        ++id;
    }
    nextId_ = id + 1;
    return id;
}

uint32_t ToolTable::nextFreeNumber() const {
    std::bitset<kLastToolNumber + 1> used;
    for (const auto& [id, tool] : entries) {
        // A larger number would make the bitset throw, and it cannot collide with a result anyway.
        // Numbers 1, 2 and 5 in use give 3.
        if (tool.number <= kLastToolNumber) {
            used.set(tool.number);
        }
    }
    for (uint32_t number = 1; number <= kLastToolNumber; ++number) {
        if (!used.test(number)) {
            return number;
        }
    }
    return 0;
}

std::vector<uint32_t> ToolTable::getIds() const {
    std::vector<uint32_t> ids;
    ids.reserve(entries.size());
    for (const auto& entry : entries) {
        ids.push_back(entry.first);
    }
    return ids;
}

bool ToolTable::hasDuplicateNumber(uint32_t id) const {
    const auto found = entries.find(id);
    if (found == entries.end()) {
        return false;
    }
    for (const auto& [other, tool] : entries) {
        // The entry itself has to be skipped, or it would match its own number.
        if (other != id && tool.number == found->second.number) {
            return true;
        }
    }
    return false;
}

DOM::Node ToolTable::createDocument() const {
    return createToolDocument([this](const DOM::Node& document) {
        DOM::appendProcessingInstruction(
            document, DOM::createProcessingInstruction(document, u"xml",
                                                       u"version='1.0' encoding='utf-8' standalone='yes'"));
        DOM::appendRootElement(document, writeToolTable(document, toolTableNamespace()));
    });
}

DOM::Node ToolTable::writeToolTable(const DOM::Node& document, const std::u16string& namespaceURI) const {
    const DOM::Node table = DOM::createElement(document, u"tool-table", namespaceURI);
    setElementAttribute(table, u"version", u"1.0");
    for (const auto& [id, tool] : entries) {
        const DOM::Node entry = DOM::createElement(document, u"entry", namespaceURI);
        DOM::setAttribute(entry, u"id", toText(id));
        DOM::appendElement(table, entry);
        // The table is still detached here, so an export that throws leaves no partial table in
        // the document.
        tool.exportToXML(document, entry, namespaceURI);
    }
    return table;
}

bool ToolTable::readFromXML(const std::u16string& xml) {
    ToolTableContentHandler handler;
    if (!readToolDocument(handler, [&xml](SAXReader& reader) { return reader.parse(xml); })) {
        return false;
    }
    // Reached only after a complete parse. The handler is local, so its map can be moved out
    // instead of copied.
    entries = std::move(handler.getEntries());
    return true;
}
