#pragma once
// Helpers of the tool document tests: an XML text as the tree a reader sees,
// and documents written around tool elements.

#include <string>

#include "base/CodePage.h"
#include "base/xml/SAXReader.h"

namespace tooltest {

// Element starts with their namespace and attributes in document order, text
// that is not only white space, and element ends, one per line; empty when the
// text is not well-formed.
class TreeRecorder final : public SAXContentHandler {
public:
    std::u16string tree;

    bool startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                      const std::u16string&, const SAXAttributes& attributes) override {
        tree += u"<{" + namespaceURI + u"}" + localName;
        for (int i = 0; i < attributes.getLength(); ++i) {
            tree += u" " + std::u16string(attributes.getLocalName(i)) + u"=" +
                    std::u16string(attributes.getValue(i));
        }
        tree += u"\n";
        return true;
    }
    bool endElement(const std::u16string&, const std::u16string& localName, const std::u16string&) override {
        flushText();
        tree += u"</" + localName + u"\n";
        return true;
    }
    bool characters(const std::u16string& text) override {
        text_ += text;
        return true;
    }

private:
    // The parser may hand one text over in pieces.
    void flushText() {
        if (text_.find_first_not_of(u" \t\r\n") != std::u16string::npos) {
            tree += u"'" + text_ + u"'\n";
        }
        text_.clear();
    }

    std::u16string text_;
};

inline std::u16string parsedTree(const std::u16string& xml) {
    SAXReader reader;
    TreeRecorder recorder;
    if (!reader.create()) {
        return {};
    }
    reader.setContentHandler(recorder);
    return reader.parse(xml) ? recorder.tree : std::u16string();
}

inline std::u16string wide(const std::string& text) { return fromUTF8(text); }

}  // namespace tooltest
