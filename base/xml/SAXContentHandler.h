#pragma once
// Base class of the program's XML readers. Each hook answers true to go on and
// false to stop the parse; the base answers true everywhere. Texts are wide
// strings valid for the call; a reader copies what it keeps. The handler reaches
// the parser through its adaptor (an XSAXContentHandler), which it creates and
// counts; when the handler is destroyed the adaptor is cut loose, so a parser
// still holding it can no longer call into a destroyed handler.

#include <string>

#include "base/Reference.h"
#include "base/Validified.h"
#include "base/xml/SAXAttributes.h"
#include "base/xml/SAXContentHandlerImpl.h"
#include "base/xml/SAXLocator.h"

class XSAXContentHandler;

class SAXContentHandler {
public:
    SAXContentHandler();
    SAXContentHandler(const SAXContentHandler&) = delete;
    SAXContentHandler& operator=(const SAXContentHandler&) = delete;

    virtual bool setDocumentLocator(const SAXLocator* locator);
    virtual bool startDocument();
    virtual bool endDocument();
    virtual bool startPrefixMapping(const std::u16string& prefix, const std::u16string& uri);
    virtual bool endPrefixMapping(const std::u16string& prefix);
    virtual bool startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                              const std::u16string& qName, const SAXAttributes& attributes);
    virtual bool endElement(const std::u16string& namespaceURI, const std::u16string& localName,
                            const std::u16string& qName);
    virtual bool characters(const std::u16string& text);
    virtual bool ignorableWhitespace(const std::u16string& text);
    virtual bool processingInstruction(const std::u16string& target, const std::u16string& data);
    virtual bool skippedEntity(const std::u16string& name);
    virtual ~SAXContentHandler();

    // Attribute look-ups by local name (exact, with case; namespace and prefix play no part).
    static bool hasAttribute(const SAXAttributes& attributes, const char16_t* name);
    static Validified<std::u16string> getAttribute(const SAXAttributes& attributes, const char16_t* name);

    // The adaptor handed to the parser.
    const Reference<XSAXContentHandler>& getAdaptor() const { return adaptor_; }

private:
    Reference<XSAXContentHandler> adaptor_;
};

// Calls the matching hook of its handler for each of the parser's callbacks; a hook answering false gives
// E_FAIL, which stops the parser.
class XSAXContentHandler final : public SAXContentHandlerImpl {
public:
    explicit XSAXContentHandler(SAXContentHandler* handler) : handler_(handler) {}

    // Cuts the link to the handler: every later callback fails with E_FAIL.
    void detach() { handler_ = nullptr; }
    SAXContentHandler* getHandler() const { return handler_; }

    int32_t putDocumentLocator(const SAXLocator* locator) override;
    int32_t startDocument() override;
    int32_t endDocument() override;
    int32_t startPrefixMapping(const std::u16string& prefix, const std::u16string& uri) override;
    int32_t endPrefixMapping(const std::u16string& prefix) override;
    int32_t startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                         const std::u16string& qName, const SAXAttributes& attributes) override;
    int32_t endElement(const std::u16string& namespaceURI, const std::u16string& localName,
                       const std::u16string& qName) override;
    int32_t characters(const std::u16string& text) override;
    int32_t ignorableWhitespace(const std::u16string& text) override;
    int32_t processingInstruction(const std::u16string& target, const std::u16string& data) override;
    int32_t skippedEntity(const std::u16string& name) override;

private:
    SAXContentHandler* handler_;
    // Reused between callbacks so that steady parsing allocates nothing here.
    std::u16string first_, second_, third_;
};
