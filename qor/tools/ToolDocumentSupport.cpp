/*
 * Wraps the building and reading of tool documents in a COM scope and evens out their failures.
 * Building hands a new document to a callback and turns an exception into an empty result; reading
 * connects a content handler to a parser, runs the callback and reports failure as false or as a
 * SAX exception.
 */
#include "qor/tools/ToolDocumentSupport.h"

#include <string>

#include "base/xml/ComInitializer.h"
#include "base/xml/DOM.h"
#include "base/xml/SAXReader.h"
#include "base/xml/XMLException.h"
#include "qor/tools/ToolContentHandler.h"

DOM::Node createToolDocument(const std::function<void(const DOM::Node&)>& fill) {
    ComInitializer com;
    if (!com.isInitialized()) {
        return {};
    }
    try {
        DOM::Node document;
        if (!DOM::createDocument(document)) {
            return {};
        }
        fill(document);
        return document;
    } catch (...) {
        // A failing DOM call: the caller gets no document.
        return {};
    }
}

void appendToolDocumentHeader(const DOM::Node& document, const char16_t* stylesheet) {
    DOM::appendProcessingInstruction(
        document, DOM::createProcessingInstruction(document, u"xml",
                                                   u"version='1.0' encoding='utf-8' standalone='yes'"));
    DOM::appendProcessingInstruction(
        document,
        DOM::createProcessingInstruction(document, u"xml-stylesheet",
                                         u"type='text/xsl' href='" + std::u16string(stylesheet) + u"'"));
    DOM::appendComment(
        document, DOM::createComment(document, u"Use a standards compliant web browser to view this file"));
}

bool readToolDocument(ToolContentHandler& handler, const std::function<bool(SAXReader&)>& parse) {
    ComInitializer com;
    if (!com.isInitialized()) {
        return false;
    }
    // Declared after the COM scope, so it is destroyed before the scope ends.
    SAXReader reader;
    if (!reader.create()) {
        return false;
    }
    reader.setContentHandler(handler);
    try {
        // The version is looked at after a successful parse; an absent one is empty and gives
        // false.
        return parse(reader) && handler.getVersion() == u"1.0";
    } catch (const DOM::SAXException&) {
        // A bare throw keeps the exception's own type, so a derived parse exception reaches the
        // caller whole.
        throw;
    } catch (...) {
        throw DOM::SAXException();
    }
}
