#include "base/locale/LocaleContentHandler.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/locale/LocaleFile.h"
#include "base/xml/SAXAttributes.h"
#include "platform/os/ComApartment.h"

using namespace std::string_view_literals;

namespace {

constexpr std::size_t kMessageStep = 256;

// Whole-text equality by length, then bytes: the parser calls for every element.
bool same(std::u16string_view text, std::u16string_view wanted) {
    return text.size() == wanted.size() && std::memcmp(text.data(), wanted.data(), text.size() * 2) == 0;
}

constexpr std::u16string_view kNamespace2008 = kLocaleNamespace;
constexpr std::u16string_view kNamespace2003 = kLocaleNamespace2003;

bool isLocaleNamespace(std::u16string_view uri) {
    return same(uri, kNamespace2008) || same(uri, kNamespace2003);
}

}  // namespace

LocaleContentHandler::~LocaleContentHandler() = default;

int32_t LocaleContentHandler::startDocument() { return platform::S_OK; }

int32_t LocaleContentHandler::endDocument() { return platform::S_OK; }

int32_t LocaleContentHandler::startElement(const std::u16string& namespaceURI,
                                           const std::u16string& localName, const std::u16string&,
                                           const SAXAttributes& attributes) {
    text_.clear();
    if (!sawRoot_) {
        sawRoot_ = true;
        localeRoot =
            same(localName, u"locale"sv) && (namespaceURI.empty() || isLocaleNamespace(namespaceURI));
    }
    if (!isLocaleNamespace(namespaceURI) || !same(localName, u"message"sv) || attributes.getLength() == 0) {
        return platform::S_OK;
    }
    const int index = attributes.getIndexFromName(u"", u"name");
    if (index < 0) {
        return platform::E_INVALIDARG;  // a message with attributes but no name ends the read
    }
    // Names are English program texts: 7-bit only. Any other name is dropped.
    // A name of plain bytes is taken as it stands (an ASCII text reads the same
    // in UTF-8 and UTF-16); one with a reference in it goes through the
    // converted value, which decodes it.
    const std::string_view bytes = attributes.getValueBytes(index);
    if (bytes.find('&') == std::string_view::npos) {
        currentName_.assign(bytes);
        if (std::any_of(bytes.begin(), bytes.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 128; })) {
            currentName_.clear();
        }
        return platform::S_OK;
    }
    const std::u16string_view name = attributes.getValue(index);
    currentName_.resize(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] >= 128) {
            currentName_.clear();
            break;
        }
        currentName_[i] = static_cast<char>(name[i]);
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
    if (same(localName, u"message"sv)) {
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
    } else if (same(localName, u"description"sv)) {
        description = text_;
    } else if (same(localName, u"country"sv)) {
        country = text_;
    } else if (same(localName, u"meta"sv)) {
        meta = text_;
    }
    return platform::S_OK;
}

int32_t LocaleContentHandler::characters(const std::u16string& text) {
    text_ += text;
    return platform::S_OK;
}
