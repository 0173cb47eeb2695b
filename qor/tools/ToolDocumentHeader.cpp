/*
 * Writes the nodes that go ahead of the root element, in document order: an XML declaration has to
 * come first.
 */
#include "qor/tools/ToolDocumentHeader.h"

#include <string>

#include "base/xml/DOM.h"

void appendToolDocumentHeader(const DOM::Node& document, const char16_t* stylesheet) {
    DOM::appendProcessingInstruction(
        document, DOM::createProcessingInstruction(document, u"xml",
                                                   u"version='1.0' encoding='utf-8' standalone='yes'"));
    // The reference goes in as it is between single quotes, so it must not contain one.
    DOM::appendProcessingInstruction(
        document,
        DOM::createProcessingInstruction(document, u"xml-stylesheet",
                                         u"type='text/xsl' href='" + std::u16string(stylesheet) + u"'"));
    DOM::appendComment(
        document, DOM::createComment(document, u"Use a standards compliant web browser to view this file"));
}
