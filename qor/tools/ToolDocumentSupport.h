#pragma once
// What the tool, tool-table and tool-library documents share: the COM scope
// and failure rules around building and reading them, and the top of the
// documents a browser shows.

#include <functional>

class SAXReader;
class ToolContentHandler;

namespace DOM {
class Node;
}

// A new document filled by `fill` inside a COM scope; empty when the scope or
// the document cannot be made or `fill` throws anything.
DOM::Node createToolDocument(const std::function<void(const DOM::Node&)>& fill);

// Appends the declaration, the stylesheet instruction naming `stylesheet` (a
// relative reference) and the comment to the empty document. A failing DOM call throws.
void appendToolDocumentHeader(const DOM::Node& document, const char16_t* stylesheet);

// Runs `parse` with a reader that feeds the handler, inside a COM scope. True
// when the parse succeeded and the root's version is exactly "1.0"; false when
// the scope or the parser cannot be made or the parse fails without throwing.
// DOM::SAXException and DOM::SAXParseException leave as they are, any other
// exception as an empty DOM::SAXException.
bool readToolDocument(ToolContentHandler& handler, const std::function<bool(SAXReader&)>& parse);
