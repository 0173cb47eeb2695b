#pragma once
// A list of tools kept in a "*.tl.xml" file: read from a path or file URL,
// turned into the document that callers save, and sorted for display. The
// process shares one library on the user-interface thread.

#include <cstdint>
#include <string>
#include <vector>

#include "qor/tools/ToolSpecification.h"

// The URI of the tool-library namespace.
const std::u16string& toolLibraryNamespace();

class ToolLibrary {
public:
    // The text of the document's "meta" element as last loaded; never written back.
    std::u16string metaText;
    // The path or URL of the last successful load.
    std::u16string path;
    // The display order, which is also the written order.
    std::vector<ToolSpecification> tools;

    // Reads the library from a local path or file URL (no other URL, no DTD, no
    // external entity). False, with the library unchanged, when the parse ends
    // without success or error, or the root "version" is not exactly "1.0".
    // Throws DOM::SAXParseException for malformed XML, a file that cannot be
    // opened and every refused tool or root; DOM::SAXException otherwise. The
    // library changes only on true.
    bool load(const std::u16string& pathOrURL);
    // The tool-library document of the tools (without the meta text); empty on any failure.
    DOM::Node createDocument() const;
    // Orders the tools by a column of the library list: 0 number, 1 type, 2
    // diameter and 3 corner radius in millimetres, 4 taper angle, 5 description,
    // 6 manufacturer, 7 product id; any other column by number, diameter,
    // corner radius and taper angle. Not stable. A NaN length sorts after every number.
    void sort(int32_t column);
};
