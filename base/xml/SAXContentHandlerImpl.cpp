/*
 * Default callbacks that ignore their arguments and answer S_OK, so a derived handler overrides
 * just the events it cares about and the parse runs on through the others.
 */
#include "base/xml/SAXContentHandlerImpl.h"

#include "platform/os/ComApartment.h"

int32_t SAXContentHandlerImpl::putDocumentLocator(const SAXLocator*) { return platform::S_OK; }
int32_t SAXContentHandlerImpl::startDocument() { return platform::S_OK; }
int32_t SAXContentHandlerImpl::endDocument() { return platform::S_OK; }
int32_t SAXContentHandlerImpl::startPrefixMapping(const std::u16string&, const std::u16string&) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::endPrefixMapping(const std::u16string&) { return platform::S_OK; }
// An override replaces this answer completely, so it has to return S_OK itself for the parse to go
// on.
int32_t SAXContentHandlerImpl::startElement(const std::u16string&, const std::u16string&,
                                            const std::u16string&, const SAXAttributes&) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::endElement(const std::u16string&, const std::u16string&,
                                          const std::u16string&) {
    return platform::S_OK;
}
// Text is dropped here without a trace; a handler that overrides only element events never learns
// there was any.
int32_t SAXContentHandlerImpl::characters(const std::u16string&) { return platform::S_OK; }
int32_t SAXContentHandlerImpl::ignorableWhitespace(const std::u16string&) { return platform::S_OK; }
int32_t SAXContentHandlerImpl::processingInstruction(const std::u16string&, const std::u16string&) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::skippedEntity(const std::u16string&) { return platform::S_OK; }
