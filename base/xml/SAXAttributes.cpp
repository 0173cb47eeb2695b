/*
 * Gives access to one start tag's attributes straight from libxml2's pointer array, converting to
 * UTF-16 on demand. The getters check the index, fetch the attribute's cache slot through
 * converted() and fill a text the first time it is asked for. Look-ups by name compare the raw
 * UTF-8 instead and leave the cache alone. A reset swaps the array and only marks the cache stale.
 */
#include "base/xml/SAXAttributes.h"

#include <cstring>

#include "base/CodePage.h"
#include "platform/os/ComApartment.h"

namespace {

const char* text(const unsigned char* p) { return reinterpret_cast<const char*>(p); }

// libxml2 hands "&amp;" inside attribute values over as "&#38;"; the value the
// document means has "&" there.
void decodeAmpersands(std::u16string& value) {
    static constexpr std::u16string_view escaped = u"&#38;";
    size_t found = value.find(escaped);
    if (found == std::u16string::npos) {
        return;
    }
    std::u16string out;
    out.reserve(value.size());
    size_t from = 0;
    while (found != std::u16string::npos) {
        // For "a&#38;b" found is 1: "a" and "&" are appended, from becomes 6 and the rest adds
        // "b", giving "a&b". Output is not scanned again, so "&#38;#38;" becomes "&#38;" and not
        // "&".
        out.append(value, from, found - from);
        out.push_back(u'&');
        from = found + escaped.size();
        found = value.find(escaped, from);
    }
    out.append(value, from, std::u16string::npos);
    value = std::move(out);
}

// Whether the UTF-8 text at `raw` (null for none) reads as `wanted`, without
// converting it when `wanted` is ASCII.
bool sameText(const unsigned char* raw, std::u16string_view wanted) {
    // Null becomes an empty text, so an attribute without a namespace matches an empty wanted URI.
    const std::string_view bytes(text(raw), raw != nullptr ? std::strlen(text(raw)) : 0);
    for (char16_t c : wanted) {
        if (c >= 0x80) {
            return fromUTF8(bytes) == wanted;
        }
    }
    // An ASCII character takes one byte in UTF-8, so from here on differing lengths mean differing
    // texts.
    if (bytes.size() != wanted.size()) {
        return false;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) != wanted[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SAXAttributes::reset(const unsigned char** attributes, int count) {
    attributes_ = attributes;
    // A negative count is taken as no attributes, which makes every index out of range.
    count_ = count < 0 ? 0 : count;
    fresh_ = true;
}

SAXAttributes::Converted& SAXAttributes::converted(int index) const {
    if (fresh_) {
        // Forget the previous start tag's texts only once this one is asked about.
        if (converted_.size() < static_cast<size_t>(count_)) {
            // The vector grows but never shrinks: after a tag with three attributes, one with a
            // single attribute clears slot 0 only. Slots past count_ keep old flags, which the
            // getters' range checks keep out of reach. Growing may move the strings, so views from
            // an earlier tag must not be kept.
            converted_.resize(static_cast<size_t>(count_));
        }
        for (int i = 0; i < count_; ++i) {
            Converted& c = converted_[static_cast<size_t>(i)];
            c.localName = c.uri = c.qName = c.value = false;
        }
        fresh_ = false;
    }
    // Unchecked here; callers must have tested the index against count_ already.
    return converted_[static_cast<size_t>(index)];
}

std::u16string_view SAXAttributes::getLocalName(int index) const {
    if (index < 0 || index >= count_) {
        return {};
    }
    Converted& c = converted(index);
    // The flag, not an empty string, marks a finished conversion, so an empty text is converted
    // only once too.
    if (!c.localName) {
        // Five pointers belong to each attribute, so the entries of attribute 2 start at slot 10.
        const unsigned char* name = attributes_[index * 5];
        fromUTF8(std::string_view(text(name), name ? std::strlen(text(name)) : 0), c.localNameText);
        c.localName = true;
    }
    return c.localNameText;
}

std::u16string_view SAXAttributes::getURI(int index) const {
    if (index < 0 || index >= count_) {
        return {};
    }
    Converted& c = converted(index);
    if (!c.uri) {
        const unsigned char* uri = attributes_[index * 5 + 2];
        fromUTF8(std::string_view(text(uri), uri ? std::strlen(text(uri)) : 0), c.uriText);
        c.uri = true;
    }
    return c.uriText;
}

std::u16string_view SAXAttributes::getQName(int index) const {
    if (index < 0 || index >= count_) {
        return {};
    }
    Converted& c = converted(index);
    if (!c.qName) {
        const unsigned char* prefix = attributes_[index * 5 + 1];
        std::string name;
        // Without a prefix the qualified name is the local name alone, with no colon.
        if (prefix != nullptr) {
            name = text(prefix);
            name += ':';
        }
        name += text(attributes_[index * 5]);
        fromUTF8(std::string_view(name.data(), name.size()), c.qNameText);
        c.qName = true;
    }
    return c.qNameText;
}

std::string_view SAXAttributes::getValueBytes(int index) const {
    if (index < 0 || index >= count_) {
        return {};
    }
    const unsigned char* begin = attributes_[index * 5 + 3];
    const unsigned char* end = attributes_[index * 5 + 4];
    // The value is not null-terminated in the parser's buffer; its length comes from the two
    // pointers.
    return std::string_view(text(begin), static_cast<size_t>(end - begin));
}

std::u16string_view SAXAttributes::getValue(int index) const {
    if (index < 0 || index >= count_) {
        return {};
    }
    Converted& c = converted(index);
    if (!c.value) {
        const std::string_view bytes = getValueBytes(index);
        fromUTF8(bytes, c.valueText);
        // Searching the bytes is enough, as the sequence is pure ASCII; values without it skip the
        // decoding pass.
        if (bytes.find("&#38;") != std::string_view::npos) {
            decodeAmpersands(c.valueText);
        }
        c.value = true;
    }
    return c.valueText;
}

int SAXAttributes::getIndexFromName(std::u16string_view uri, std::u16string_view localName) const {
    for (int i = 0; i < count_; ++i) {
        if (sameText(attributes_[i * 5], localName) && sameText(attributes_[i * 5 + 2], uri)) {
            return i;
        }
    }
    return -1;
}

int32_t SAXAttributes::getValueFromName(std::u16string_view uri, std::u16string_view localName,
                                        std::u16string& value) const {
    int index = getIndexFromName(uri, localName);
    if (index < 0) {
        return platform::E_INVALIDARG;
    }
    // Copies the cached text into the caller's string, which therefore outlives the start tag.
    // When nothing matches, value is left untouched.
    value = getValue(index);
    return platform::S_OK;
}
