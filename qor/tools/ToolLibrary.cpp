#include "qor/tools/ToolLibrary.h"

#include <utility>

#include "base/xml/ComInitializer.h"
#include "base/xml/DOM.h"
#include "base/xml/SAXReader.h"
#include "base/xml/XMLException.h"
#include "qor/tools/ToolDocumentHeader.h"
#include "qor/tools/ToolLibraryContentHandler.h"

const std::u16string& toolLibraryNamespace() {
    static const std::u16string uri = u"http://www.varno.example/xml/2004/cnc/tool-library";
    return uri;
}

bool ToolLibrary::load(const std::u16string& pathOrURL) {
    ComInitializer com;
    if (!com.isInitialized()) {
        return false;
    }
    SAXReader reader;
    if (!reader.create()) {
        return false;
    }
    ToolLibraryContentHandler handler;
    reader.setContentHandler(handler);
    try {
        if (!reader.parseURL(pathOrURL) || handler.getVersion() != u"1.0") {
            return false;
        }
        path = pathOrURL;
        metaText = std::move(handler.getMetaText());
        tools = std::move(handler.getTools());
        return true;
    } catch (const DOM::SAXException&) {
        throw;
    } catch (...) {
        throw DOM::SAXException();
    }
}

DOM::Node ToolLibrary::createDocument() const {
    ComInitializer com;
    if (!com.isInitialized()) {
        return {};
    }
    try {
        DOM::Node document;
        if (!DOM::createDocument(document)) {
            return {};
        }
        appendToolDocumentHeader(document, u"tool-library.xsl");
        const DOM::Node root = DOM::createElement(document, u"tool-library", toolLibraryNamespace());
        setElementAttribute(root, u"version", u"1.0");
        DOM::appendRootElement(document, root);
        for (const ToolSpecification& tool : tools) {
            tool.exportToXML(document, root, toolLibraryNamespace());
        }
        return document;
    } catch (...) {
        // A failing DOM call: the caller gets no document.
        return {};
    }
}
