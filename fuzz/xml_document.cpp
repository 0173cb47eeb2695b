// XML documents: SAX from memory and from a file deliver the same events and
// the same answer; the DOM loads exactly the documents SAX reads whole; a
// loaded document saved and loaded again serialises as before.

#include <string>
#include <vector>

#include "base/xml/DOM.h"
#include "fuzz/FuzzXml.h"

namespace {

// Every event as one line, the text apart.
class Recorder : public SAXContentHandler {
public:
    // The callbacks all answer true, so the recorder itself never turns an event down and a parse
    // runs as far as the parser takes it.
    bool startDocument() override { return log(u"startDocument"); }
    bool endDocument() override { return log(u"endDocument"); }
    bool startPrefixMapping(const std::u16string& prefix, const std::u16string& uri) override {
        return log(u"startPrefix " + prefix + u"=" + uri);
    }
    bool endPrefixMapping(const std::u16string& prefix) override { return log(u"endPrefix " + prefix); }
    bool startElement(const std::u16string& uri, const std::u16string& local, const std::u16string& qName,
                      const SAXAttributes& attributes) override {
        // With an empty uri, local and qName both "a" and one attribute x of value 1, the line
        // reads "start {}a a x=1". Attributes are written in index order, so a different order
        // makes the lines differ.
        std::u16string line = u"start {" + uri + u"}" + local + u" " + qName;
        for (int i = 0; i < attributes.getLength(); ++i) {
            line +=
                u" " + std::u16string(attributes.getQName(i)) + u"=" + std::u16string(attributes.getValue(i));
        }
        return log(line);
    }
    bool endElement(const std::u16string& uri, const std::u16string& local, const std::u16string&) override {
        return log(u"end {" + uri + u"}" + local);
    }
    bool characters(const std::u16string& text) override {
        // Pieces are joined, so a parser may split text wherever it likes: "ab" then "c" compares
        // equal to "abc".
        this->text += text;
        return true;
    }
    // Counted as text, so it makes no difference which of the two callbacks receives a run of
    // whitespace.
    bool ignorableWhitespace(const std::u16string& text) override { return characters(text); }
    bool processingInstruction(const std::u16string& target, const std::u16string& data) override {
        return log(u"pi " + target + u" " + data);
    }
    bool skippedEntity(const std::u16string& name) override { return log(u"skipped " + name); }

    bool log(std::u16string line) {
        events.push_back(std::move(line));
        return true;
    }
    std::vector<std::u16string> events;
    std::u16string text;
};

// The document's XML text after loading the file, or nothing when it is refused.
bool load(const std::u16string& path, std::u16string& xml) {
    DOM::Node document = DOM::createFreeThreadedDocument();
    fuzz::check(!document.isEmpty(), "no DOM document");
    try {
        // Only a SAXException counts as a refusal; any other exception leaves load and reaches the
        // caller.
        DOM::loadDocument(document, path);
    } catch (const DOM::SAXException&) {
        return false;
    }
    // Set only once the document has loaded; after a refusal the caller's string is unchanged.
    xml = DOM::getXML(document);
    const std::u16string copy = fromUTF8(fuzz::scratchFolder().string() + "/saved.xml");
    fuzz::check(DOM::saveDocument(document, copy), "a loaded document could not be saved");
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    Recorder fromMemory;
    Recorder fromFile;
    fuzz::SAXOutcome file;
    if (fuzz::parseBothRoads(fromMemory, fromFile, bytes, &file)) {
        fuzz::check(fromMemory.events == fromFile.events, "memory and file parses deliver other events");
        fuzz::check(fromMemory.text == fromFile.text, "memory and file parses deliver other text");
    }

    std::u16string xml;
    // Nothing in this function writes document.xml directly, so the file must already be in the
    // scratch folder at this point.
    const bool loaded = load(fromUTF8(fuzz::scratchFolder().string() + "/document.xml"), xml);
    // Checked both ways: a document that just one of the two accepts fails here, whichever it is.
    fuzz::check(loaded == file.ok, "the DOM and SAX disagree on whether the document reads");
    if (loaded) {
        std::u16string again;
        // Reads the saved.xml left by the first load, then overwrites it with its own copy, which
        // is harmless because the file has been read by then.
        fuzz::check(load(fromUTF8(fuzz::scratchFolder().string() + "/saved.xml"), again),
                    "a saved document does not load");
        fuzz::check(again == xml, "a saved document loads as another document");
    }
    return 0;
}
