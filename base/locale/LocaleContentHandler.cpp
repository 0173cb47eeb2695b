#include "base/locale/LocaleContentHandler.h"

#include <algorithm>

#include "base/locale/LocaleFile.h"
#include "base/xml/SAXAttributes.h"
#include "platform/os/ComApartment.h"

namespace {

constexpr std::size_t kMessageStep = 256;

bool isLocaleNamespace(const std::u16string& uri) {
    return uri == kLocaleNamespace || uri == kLocaleNamespace2003;
}

}  // namespace

LocaleContentHandler::~LocaleContentHandler() = default;

int32_t LocaleContentHandler::startDocument() { return platform::S_OK; }

int32_t LocaleContentHandler::endDocument() { return platform::S_OK; }

int32_t LocaleContentHandler::startElement(const std::u16string& namespaceURI,
                                           const std::u16string& localName, const std::u16string&,
                                           const SAXAttributes& attributes) {
    text_.clear();
    if (!isLocaleNamespace(namespaceURI) || localName != u"message" || attributes.getLength() == 0) {
        return platform::S_OK;
    }
    std::u16string name;
    const int32_t found = attributes.getValueFromName(u"", u"name", name);
    if (platform::failed(found)) {
        return found;  // a message with attributes but no name ends the read
    }
    // Names are English program texts: 7-bit only. Any other name is dropped.
    currentName_.clear();
    currentName_.reserve(name.size());
    for (char16_t c : name) {
        if (c >= 128) {
            currentName_.clear();
            break;
        }
        currentName_.push_back(static_cast<char>(c));
    }
    return platform::S_OK;
}

int32_t LocaleContentHandler::endElement(const std::u16string& namespaceURI, const std::u16string& localName,
                                         const std::u16string&) {
    // Elements of other namespaces end nothing, so a foreign "message" or
    // "description" never replaces what the locale's own elements hold. Files
    // without any namespace keep their description, country and meta.
    const bool ours = isLocaleNamespace(namespaceURI);
    if (!ours && !namespaceURI.empty()) {
        return platform::S_OK;
    }
    if (localName == u"message") {
        if (!ours) {
            return platform::S_OK;  // only the locale's own messages were started
        }
        if (!currentName_.empty()) {
            if (messages.size() == messages.capacity()) {
                // Whole steps of 256 pairs, at least doubling: fixed steps would copy
                // the list once per 256 messages.
                messages.reserve(std::max(
                    kMessageStep, (2 * messages.size() + kMessageStep - 1) / kMessageStep * kMessageStep));
            }
            messages.emplace_back(currentName_, text_);
        }
    } else if (localName == u"description") {
        description = text_;
    } else if (localName == u"country") {
        country = text_;
    } else if (localName == u"meta") {
        meta = text_;
    }
    return platform::S_OK;
}

int32_t LocaleContentHandler::characters(const std::u16string& text) {
    text_ += text;
    return platform::S_OK;
}
