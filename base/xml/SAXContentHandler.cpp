/*
 * Connects readers written with true/false hooks to a parser that expects result codes. The parser
 * calls the adaptor, which passes the event to the matching hook of its handler and turns the
 * answer into S_OK or E_FAIL. Handler and adaptor point at each other, but only the handler's side
 * is counted. Once the handler is gone, the adaptor answers E_FAIL by itself.
 */
#include "base/xml/SAXContentHandler.h"

#include "platform/os/ComApartment.h"

namespace {

int32_t answer(bool goOn) { return goOn ? platform::S_OK : platform::E_FAIL; }

}  // namespace

// The adaptor only stores this pointer, so no hook runs while the object is still being built.
SAXContentHandler::SAXContentHandler() : adaptor_(new XSAXContentHandler(this)) {}

// The derived part is already destroyed when this runs, and the link is a plain pointer without a
// lock. No callback may therefore arrive while a handler is being destroyed.
SAXContentHandler::~SAXContentHandler() { adaptor_->detach(); }

bool SAXContentHandler::setDocumentLocator(const SAXLocator*) { return true; }
bool SAXContentHandler::startDocument() { return true; }
bool SAXContentHandler::endDocument() { return true; }
bool SAXContentHandler::startPrefixMapping(const std::u16string&, const std::u16string&) { return true; }
bool SAXContentHandler::endPrefixMapping(const std::u16string&) { return true; }
bool SAXContentHandler::startElement(const std::u16string&, const std::u16string&, const std::u16string&,
                                     const SAXAttributes&) {
    return true;
}
bool SAXContentHandler::endElement(const std::u16string&, const std::u16string&, const std::u16string&) {
    return true;
}
bool SAXContentHandler::characters(const std::u16string&) { return true; }
bool SAXContentHandler::ignorableWhitespace(const std::u16string&) { return true; }
bool SAXContentHandler::processingInstruction(const std::u16string&, const std::u16string&) { return true; }
bool SAXContentHandler::skippedEntity(const std::u16string&) { return true; }

// The name must be a non-null, terminated string. Each call walks the attributes from the start
// and converts local names up to the match.
bool SAXContentHandler::hasAttribute(const SAXAttributes& attributes, const char16_t* name) {
    const std::u16string_view wanted(name);
    for (int i = 0, count = attributes.getLength(); i < count; ++i) {
        if (attributes.getLocalName(i) == wanted) {
            return true;
        }
    }
    return false;
}

// An attribute present with an empty value gives a valid empty string, while a missing one gives
// an invalid result. If two attributes share a local name in different namespaces, the first in
// the tag's order wins.
Validified<std::u16string> SAXContentHandler::getAttribute(const SAXAttributes& attributes,
                                                           const char16_t* name) {
    const std::u16string_view wanted(name);
    for (int i = 0, count = attributes.getLength(); i < count; ++i) {
        if (attributes.getLocalName(i) == wanted) {
            // Copied because the view points into the attributes' cache, which the next start tag
            // reuses.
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

// A false answer still gives E_FAIL here, although the content has been delivered by then.
int32_t XSAXContentHandler::endDocument() {
    return handler_ ? answer(handler_->endDocument()) : platform::E_FAIL;
}

int32_t XSAXContentHandler::startPrefixMapping(const std::u16string& prefix, const std::u16string& uri) {
    if (handler_ == nullptr) {
        return platform::E_FAIL;
    }
    return answer(handler_->startPrefixMapping(prefix, uri));
}

int32_t XSAXContentHandler::endPrefixMapping(const std::u16string& prefix) {
    return handler_ ? answer(handler_->endPrefixMapping(prefix)) : platform::E_FAIL;
}

int32_t XSAXContentHandler::startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                                         const std::u16string& qName, const SAXAttributes& attributes) {
    if (handler_ == nullptr) {
        return platform::E_FAIL;
    }
    // The attributes go through by reference, so the hook must not keep them after it returns.
    return answer(handler_->startElement(namespaceURI, localName, qName, attributes));
}

int32_t XSAXContentHandler::endElement(const std::u16string& namespaceURI, const std::u16string& localName,
                                       const std::u16string& qName) {
    if (handler_ == nullptr) {
        return platform::E_FAIL;
    }
    return answer(handler_->endElement(namespaceURI, localName, qName));
}

// A SAX parser may deliver one run of text in several calls, so a hook that needs it whole has to
// collect the pieces.
int32_t XSAXContentHandler::characters(const std::u16string& text) {
    return handler_ ? answer(handler_->characters(text)) : platform::E_FAIL;
}

int32_t XSAXContentHandler::ignorableWhitespace(const std::u16string& text) {
    return handler_ ? answer(handler_->ignorableWhitespace(text)) : platform::E_FAIL;
}

int32_t XSAXContentHandler::processingInstruction(const std::u16string& target, const std::u16string& data) {
    if (handler_ == nullptr) {
        return platform::E_FAIL;
    }
    return answer(handler_->processingInstruction(target, data));
}

// A detached handler and a hook answering false both give E_FAIL, so the parser cannot tell them
// apart.
int32_t XSAXContentHandler::skippedEntity(const std::u16string& name) {
    return handler_ ? answer(handler_->skippedEntity(name)) : platform::E_FAIL;
}
