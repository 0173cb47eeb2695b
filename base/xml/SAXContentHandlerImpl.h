#pragma once
// The parser's view of a content handler: one callback per SAX event, texts as
// (pointer, length) views valid only during the call, a result code per call
// (a failure stops the parse). This base does nothing and answers S_OK. Readers
// that need no wide-string copies derive from it directly; the parser holds it
// counted while it is the parser's content handler.

#include <cstdint>
#include <string_view>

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
    virtual int32_t startPrefixMapping(std::u16string_view prefix, std::u16string_view uri);
    virtual int32_t endPrefixMapping(std::u16string_view prefix);
    virtual int32_t startElement(std::u16string_view namespaceURI, std::u16string_view localName,
                                 std::u16string_view qName, const SAXAttributes& attributes);
    virtual int32_t endElement(std::u16string_view namespaceURI, std::u16string_view localName,
                               std::u16string_view qName);
    virtual int32_t characters(std::u16string_view text);
    virtual int32_t ignorableWhitespace(std::u16string_view text);
    virtual int32_t processingInstruction(std::u16string_view target, std::u16string_view data);
    virtual int32_t skippedEntity(std::u16string_view name);
};
