#pragma once
// What kind of XML document a file is, read from its root element's start tag
// without reading the rest of the file.

#include <string>
#include <utility>

#include "base/Validified.h"
#include "base/xml/SAXContentHandlerImpl.h"

// Records the first start tag and stops the parse there.
class DocumentInformationContentHandler final : public SAXContentHandlerImpl {
public:
    int32_t startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                         const std::u16string& qName, const SAXAttributes& attributes) override;

    bool found = false;
    std::u16string localName;
    std::u16string namespaceURI;
};

// (local name, namespace URI) of the root element of a path or file URL; invalid
// when the file cannot be read or is malformed before its root's start tag.
Validified<std::pair<std::u16string, std::u16string>> getDocumentInformation(const std::u16string& pathOrURL);
