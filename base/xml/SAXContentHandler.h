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

// Turns the parser's callbacks into wide strings and calls the matching hook of
// its handler; a hook answering false gives E_FAIL, which stops the parser.
class XSAXContentHandler final : public SAXContentHandlerImpl {
  public:
    explicit XSAXContentHandler(SAXContentHandler* handler) : handler_(handler) {}

    // Cuts the link to the handler: every later callback fails with E_FAIL.
    void detach() { handler_ = nullptr; }
    SAXContentHandler* getHandler() const { return handler_; }

    int32_t putDocumentLocator(const SAXLocator* locator) override;
    int32_t startDocument() override;
    int32_t endDocument() override;
    int32_t startPrefixMapping(std::u16string_view prefix, std::u16string_view uri) override;
    int32_t endPrefixMapping(std::u16string_view prefix) override;
    int32_t startElement(std::u16string_view namespaceURI, std::u16string_view localName,
                         std::u16string_view qName, const SAXAttributes& attributes) override;
    int32_t endElement(std::u16string_view namespaceURI, std::u16string_view localName,
                       std::u16string_view qName) override;
    int32_t characters(std::u16string_view text) override;
    int32_t ignorableWhitespace(std::u16string_view text) override;
    int32_t processingInstruction(std::u16string_view target, std::u16string_view data) override;
    int32_t skippedEntity(std::u16string_view name) override;

  private:
    SAXContentHandler* handler_;
    // Reused between callbacks so that steady parsing allocates nothing here.
    std::u16string first_, second_, third_;
};
