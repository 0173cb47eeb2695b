#pragma once
// The parser's view of a content handler: one callback per SAX event, texts
// valid only during the call, a result code per call (a failure stops the
// parse). This base does nothing and answers S_OK. Readers that work with result
// codes derive from it directly; the parser holds it counted while it is the
// parser's content handler.

#include <cstdint>
#include <string>

#include "base/ReferenceCountable.h"

class SAXAttributes;
class SAXLocator;

class SAXContentHandlerImpl : public ReferenceCountable {
public:
    SAXContentHandlerImpl() = default;
    ~SAXContentHandlerImpl() override = default;

    virtual int32_t putDocumentLocator(const SAXLocator* locator);
    virtual int32_t startDocument();
    virtual int32_t endDocument();
    virtual int32_t startPrefixMapping(const std::u16string& prefix, const std::u16string& uri);
    virtual int32_t endPrefixMapping(const std::u16string& prefix);
    virtual int32_t startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                                 const std::u16string& qName, const SAXAttributes& attributes);
    virtual int32_t endElement(const std::u16string& namespaceURI, const std::u16string& localName,
                               const std::u16string& qName);
    virtual int32_t characters(const std::u16string& text);
    virtual int32_t ignorableWhitespace(const std::u16string& text);
    virtual int32_t processingInstruction(const std::u16string& target, const std::u16string& data);
    virtual int32_t skippedEntity(const std::u16string& name);
};
