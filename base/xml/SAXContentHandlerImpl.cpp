#include "base/xml/SAXContentHandlerImpl.h"

#include "platform/os/ComApartment.h"

int32_t SAXContentHandlerImpl::putDocumentLocator(const SAXLocator*) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::startDocument() {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::endDocument() {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::startPrefixMapping(std::u16string_view, std::u16string_view) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::endPrefixMapping(std::u16string_view) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::startElement(std::u16string_view, std::u16string_view, std::u16string_view,
                                            const SAXAttributes&) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::endElement(std::u16string_view, std::u16string_view, std::u16string_view) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::characters(std::u16string_view) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::ignorableWhitespace(std::u16string_view) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::processingInstruction(std::u16string_view, std::u16string_view) {
    return platform::S_OK;
}
int32_t SAXContentHandlerImpl::skippedEntity(std::u16string_view) {
    return platform::S_OK;
}
