#pragma once
// Reads the update server's version document: the product and version text, the
// release numbers, the release date and the notes. Elements are matched by local
// name whatever their namespace and nesting; a later element of a name replaces
// what an earlier one gave. A "version", "release" or "date" element with a
// missing or malformed attribute stops the parse.

#include <cstdint>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/TextConversion.h"
#include "base/Validified.h"
#include "base/xml/SAXContentHandler.h"

class VersionContentHandler : public SAXContentHandler {
public:
    VersionContentHandler() = default;
    ~VersionContentHandler() override;

    bool startDocument() override;
    bool endDocument() override;
    bool startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                      const std::u16string& qName, const SAXAttributes& attributes) override;
    bool endElement(const std::u16string& namespaceURI, const std::u16string& localName,
                    const std::u16string& qName) override;
    bool characters(const std::u16string& text) override;

    const std::u16string& getProduct() const { return product_; }
    const std::u16string& getVersionText() const { return versionText_; }
    DateTime getReleaseDate() const { return releaseDate_; }
    uint32_t getMajor() const { return major_; }
    uint32_t getMinor() const { return minor_; }
    uint32_t getMicro() const { return micro_; }
    uint32_t getBuild() const { return build_; }
    const std::vector<std::u16string>& getNotes() const { return notes_; }

private:
    std::u16string product_;
    std::u16string versionText_;
    DateTime releaseDate_;
    uint32_t major_ = 0;
    uint32_t minor_ = 0;
    uint32_t micro_ = 0;
    uint32_t build_ = 0;
    std::vector<std::u16string> notes_;
    std::u16string text_;
};
