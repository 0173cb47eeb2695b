#pragma once
// Collects what a locale file holds as the parser reports it: the description,
// country and meta texts and one (English name, translation) pair per message
// element of the locale namespace, in document order.

#include <string>
#include <utility>
#include <vector>

#include "base/xml/SAXContentHandlerImpl.h"

class LocaleContentHandler final : public SAXContentHandlerImpl {
public:
    LocaleContentHandler() = default;
    ~LocaleContentHandler() override;

    int32_t startDocument() override;
    int32_t endDocument() override;
    int32_t startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                         const std::u16string& qName, const SAXAttributes& attributes) override;
    int32_t endElement(const std::u16string& namespaceURI, const std::u16string& localName,
                       const std::u16string& qName) override;
    int32_t characters(const std::u16string& text) override;

    std::u16string description;
    std::u16string country;
    std::u16string meta;
    std::vector<std::pair<std::string, std::u16string>> messages;
    // The document's root element: whether it is the `locale` element of a
    // locale file (in either namespace of the format, or in none).
    bool localeRoot = false;

private:
    bool sawRoot_ = false;
    std::string currentName_;
    std::u16string text_;
};
