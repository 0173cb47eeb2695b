/*
 * Loads a tool library through a SAX handler and builds the DOM document that represents it, both
 * by way of the shared document helpers, which decide how failures come out.
 */
#include "qor/tools/ToolLibrary.h"

#include <utility>

#include "base/xml/DOM.h"
#include "base/xml/SAXReader.h"
#include "qor/tools/ToolDocumentSupport.h"
#include "qor/tools/ToolLibraryContentHandler.h"

const std::u16string& toolLibraryNamespace() {
    static const std::u16string uri = u"http://www.varno.example/xml/2004/cnc/tool-library";
    return uri;
}

bool ToolLibrary::load(const std::u16string& pathOrURL) {
    ToolLibraryContentHandler handler;
    if (!readToolDocument(handler, [&pathOrURL](SAXReader& reader) { return reader.parseURL(pathOrURL); })) {
        return false;
    }
    // Nothing is assigned until the parse has succeeded and the version fits; an exception leaves
    // before this point, so a failed load keeps the old contents.
    path = pathOrURL;
    metaText = std::move(handler.getMetaText());
    tools = std::move(handler.getTools());
    return true;
}

DOM::Node ToolLibrary::createDocument() const {
    return createToolDocument([this](const DOM::Node& document) {
        // The stylesheet instruction belongs ahead of the root element, so the header goes in
        // first.
        appendToolDocumentHeader(document, u"tool-library.xsl");
        const DOM::Node root = DOM::createElement(document, u"tool-library", toolLibraryNamespace());
        setElementAttribute(root, u"version", u"1.0");
        DOM::appendRootElement(document, root);
        for (const ToolSpecification& tool : tools) {
            tool.exportToXML(document, root, toolLibraryNamespace());
        }
    });
}
