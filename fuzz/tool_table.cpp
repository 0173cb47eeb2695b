// Tool-table documents: any text reads or is refused without harm, a refused
// text leaves the table as it was, and a table that read writes a document
// that reads back. From there on writing and reading is a fixpoint (the first
// read may still take values the writer leaves out).

#include <string>

#include "base/CodePage.h"
#include "base/xml/DOM.h"
#include "base/xml/XMLException.h"
#include "fuzz/FuzzSupport.h"
#include "qor/tools/ToolTable.h"

namespace {

// Reads the text; false when it is refused in any way.
bool read(ToolTable& table, const std::u16string& xml) {
    try {
        return table.readFromXML(xml);
    } catch (const DOM::SAXException&) {
        return false;
    }
}

std::u16string written(const ToolTable& table) {
    const DOM::Node document = table.createDocument();
    fuzz::check(!document.isEmpty(), "a table that read gives no document");
    return DOM::getXML(document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ToolTable table;
    table.entries[7] = ToolSpecification();
    const std::u16string before = written(table);
    if (!read(table, fromUTF8(std::string(fuzz::text(data, size))))) {
        fuzz::check(table.entries.size() == 1 && table.entries.count(7) == 1 && written(table) == before,
                    "a refused text changed the table");
        return 0;
    }
    const std::u16string first = written(table);
    ToolTable again;
    fuzz::check(read(again, first), "a written table does not read");
    const std::u16string second = written(again);
    ToolTable third;
    fuzz::check(read(third, second), "a written table does not read");
    fuzz::check(written(third) == second, "writing and reading is no fixpoint");
    return 0;
}
