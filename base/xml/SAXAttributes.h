#pragma once
// The attributes of one start tag, valid only during the startElement call that
// received them. Texts are converted to UTF-16 when first asked for. Namespace
// declarations are not attributes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SAXAttributes {
public:
    // `attributes` is libxml2's array of five pointers per attribute: local name,
    // prefix, namespace URI, value start, value end.
    SAXAttributes(const unsigned char** attributes, int count) { reset(attributes, count); }
    SAXAttributes(const SAXAttributes&) = delete;
    SAXAttributes& operator=(const SAXAttributes&) = delete;

    int getLength() const { return count_; }
    // Texts of attribute `index`; empty for an index out of range.
    std::u16string_view getLocalName(int index) const;
    std::u16string_view getURI(int index) const;
    std::u16string_view getQName(int index) const;
    std::u16string_view getValue(int index) const;
    // The value's bytes as the parser holds them (UTF-8; an "&amp;" of the
    // document still reads "&#38;" there); empty for an index out of range.
    std::string_view getValueBytes(int index) const;
    // Index of the attribute with this namespace URI and local name, -1 when none.
    int getIndexFromName(std::u16string_view uri, std::u16string_view localName) const;
    // S_OK with the value, or E_INVALIDARG when there is no such attribute.
    int32_t getValueFromName(std::u16string_view uri, std::u16string_view localName,
                             std::u16string& value) const;

    // Points the object at the next start tag's attributes (texts already converted
    // keep their storage for reuse).
    void reset(const unsigned char** attributes, int count);

private:
    struct Converted {
        bool localName = false, uri = false, qName = false, value = false;
        std::u16string localNameText, uriText, qNameText, valueText;
    };
    Converted& converted(int index) const;

    const unsigned char** attributes_ = nullptr;
    int count_ = 0;
    mutable bool fresh_ = true;
    mutable std::vector<Converted> converted_;
};
