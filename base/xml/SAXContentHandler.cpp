#include "base/xml/SAXContentHandler.h"

#include "platform/os/ComApartment.h"

namespace {

int32_t answer(bool goOn) {
    return goOn ? platform::S_OK : platform::E_FAIL;
}

const std::u16string& copy(std::u16string& buffer, std::u16string_view text) {
    buffer.assign(text.data(), text.size());
    return buffer;
}

}  // namespace

SAXContentHandler::SAXContentHandler() : adaptor_(new XSAXContentHandler(this)) {}

SAXContentHandler::~SAXContentHandler() {
    adaptor_->detach();
}

bool SAXContentHandler::setDocumentLocator(const SAXLocator*) {
    return true;
}
bool SAXContentHandler::startDocument() {
    return true;
}
bool SAXContentHandler::endDocument() {
    return true;
}
bool SAXContentHandler::startPrefixMapping(const std::u16string&, const std::u16string&) {
    return true;
}
bool SAXContentHandler::endPrefixMapping(const std::u16string&) {
    return true;
}
bool SAXContentHandler::startElement(const std::u16string&, const std::u16string&, const std::u16string&,
                                     const SAXAttributes&) {
    return true;
}
bool SAXContentHandler::endElement(const std::u16string&, const std::u16string&, const std::u16string&) {
    return true;
}
bool SAXContentHandler::characters(const std::u16string&) {
    return true;
}
bool SAXContentHandler::ignorableWhitespace(const std::u16string&) {
    return true;
}
bool SAXContentHandler::processingInstruction(const std::u16string&, const std::u16string&) {
    return true;
}
bool SAXContentHandler::skippedEntity(const std::u16string&) {
    return true;
}

bool SAXContentHandler::hasAttribute(const SAXAttributes& attributes, const char16_t* name) {
    const std::u16string_view wanted(name);
    for (int i = 0, count = attributes.getLength(); i < count; ++i) {
        if (attributes.getLocalName(i) == wanted) {
            return true;
        }
    }
    return false;
}

Validified<std::u16string> SAXContentHandler::getAttribute(const SAXAttributes& attributes,
                                                           const char16_t* name) {
    const std::u16string_view wanted(name);
    for (int i = 0, count = attributes.getLength(); i < count; ++i) {
        if (attributes.getLocalName(i) == wanted) {
            return Validified<std::u16string>(std::u16string(attributes.getValue(i)));
        }
    }
    return {};
}

int32_t XSAXContentHandler::putDocumentLocator(const SAXLocator* locator) {
    return handler_ ? answer(handler_->setDocumentLocator(locator)) : platform::E_FAIL;
}

int32_t XSAXContentHandler::startDocument() {
    return handler_ ? answer(handler_->startDocument()) : platform::E_FAIL;
}

int32_t XSAXContentHandler::endDocument() {
    return handler_ ? answer(handler_->endDocument()) : platform::E_FAIL;
}

int32_t XSAXContentHandler::startPrefixMapping(std::u16string_view prefix, std::u16string_view uri) {
    if (handler_ == nullptr) {
        return platform::E_FAIL;
    }
    return answer(handler_->startPrefixMapping(copy(first_, prefix), copy(second_, uri)));
}

int32_t XSAXContentHandler::endPrefixMapping(std::u16string_view prefix) {
    return handler_ ? answer(handler_->endPrefixMapping(copy(first_, prefix))) : platform::E_FAIL;
}

int32_t XSAXContentHandler::startElement(std::u16string_view namespaceURI, std::u16string_view localName,
                                         std::u16string_view qName, const SAXAttributes& attributes) {
    if (handler_ == nullptr) {
        return platform::E_FAIL;
    }
    return answer(handler_->startElement(copy(first_, namespaceURI), copy(second_, localName),
                                         copy(third_, qName), attributes));
}

int32_t XSAXContentHandler::endElement(std::u16string_view namespaceURI, std::u16string_view localName,
                                       std::u16string_view qName) {
    if (handler_ == nullptr) {
        return platform::E_FAIL;
    }
    return answer(
        handler_->endElement(copy(first_, namespaceURI), copy(second_, localName), copy(third_, qName)));
}

int32_t XSAXContentHandler::characters(std::u16string_view text) {
    return handler_ ? answer(handler_->characters(copy(first_, text))) : platform::E_FAIL;
}

int32_t XSAXContentHandler::ignorableWhitespace(std::u16string_view text) {
    return handler_ ? answer(handler_->ignorableWhitespace(copy(first_, text))) : platform::E_FAIL;
}

int32_t XSAXContentHandler::processingInstruction(std::u16string_view target, std::u16string_view data) {
    if (handler_ == nullptr) {
        return platform::E_FAIL;
    }
    return answer(handler_->processingInstruction(copy(first_, target), copy(second_, data)));
}

int32_t XSAXContentHandler::skippedEntity(std::u16string_view name) {
    return handler_ ? answer(handler_->skippedEntity(copy(first_, name))) : platform::E_FAIL;
}
