/*
 * Runs SAXReader over text, files and fetched bytes and compares what reaches the content handler.
 * Recorder is the shared measuring tool: it turns callbacks into lines and gathers text
 * separately, and parseRecording wraps a reader, a recorder and the error code of one parse into a
 * ParseOutcome, so that two ways of reading can be compared. The order of use is the same
 * throughout: create the reader, set the handler, then parse. Calls that take a URL report errors
 * by exception, while a parse of wide text answers false. The last tests cover the error handler,
 * the per-thread initialisation count and the quick look at a document's root.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/tests/XmlTestSupport.h"
#include "base/xml/ComInitializer.h"
#include "base/xml/DocumentInformation.h"
#include "base/xml/SAXErrorHandlerImpl.h"
#include "base/xml/SAXReader.h"
#include "base/xml/XMLException.h"
#include "platform/os/ComApartment.h"
#include "testsupport/TestEnvironment.h"

namespace {

std::string narrow(const std::u16string& text) { return toUTF8(text); }

// Records every event as one line of text.
class Recorder : public SAXContentHandler {
public:
    // A callback that answers true lets the parse go on. Since log returns true, these handlers
    // can record and answer in one expression.
    bool startDocument() override { return log("startDocument"); }
    bool endDocument() override { return log("endDocument"); }
    bool startPrefixMapping(const std::u16string& prefix, const std::u16string& uri) override {
        return log("startPrefix " + narrow(prefix) + "=" + narrow(uri));
    }
    bool endPrefixMapping(const std::u16string& prefix) override {
        return log("endPrefix " + narrow(prefix));
    }
    bool startElement(const std::u16string& uri, const std::u16string& local, const std::u16string& qName,
                      const SAXAttributes& attributes) override {
        std::string line = "start {" + narrow(uri) + "}" + narrow(local) + " " + narrow(qName);
        for (int i = 0; i < attributes.getLength(); ++i) {
            line += " " + narrow(std::u16string(attributes.getQName(i))) + "=" +
                    narrow(std::u16string(attributes.getValue(i)));
        }
        // The line is recorded before the decision to stop, so the element named in stopAt is
        // still the last event in the list. With stopAt empty the read goes on, as an element name
        // is never empty.
        bool goOn = log(line);
        return goOn && narrow(local) != stopAt;
    }
    bool endElement(const std::u16string& uri, const std::u16string& local, const std::u16string&) override {
        return log("end {" + narrow(uri) + "}" + narrow(local));
    }
    bool characters(const std::u16string& text) override {
        // Text is gathered apart from the events because a parser may split it into any number of
        // calls. Its place among the events is lost, so tests check the two separately.
        this->text += text;
        return true;
    }
    bool processingInstruction(const std::u16string& target, const std::u16string& data) override {
        return log("pi " + narrow(target) + " " + narrow(data));
    }
    bool skippedEntity(const std::u16string& name) override { return log("skipped " + narrow(name)); }

    bool log(const std::string& line) {
        events.push_back(line);
        return true;
    }
    std::vector<std::string> events;
    std::u16string text;
    std::string stopAt;
};

TEST(SAXReader, DeliversEventsInOrderWithNamespacesAndAttributes) {
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    Recorder recorder;
    reader.setContentHandler(recorder);
    ASSERT_TRUE(reader.parse(
        u"<?xml version='1.0'?><?app go?><r xmlns='urn:a' xmlns:p='urn:p' p:x='1' y='a&amp;b &lt; &#38;'>"
        u"<p:c>t&amp;u</p:c></r>"));
    // Prefix mappings are reported before the element that declares them and end after it, and the
    // default namespace has an empty prefix. The xmlns declarations do not count as attributes.
    // References in attribute values arrive resolved, so "a&amp;b &lt; &#38;" reads "a&b < &".
    const std::vector<std::string> expected = {
        "startDocument",
        "pi app go",
        "startPrefix =urn:a",
        "startPrefix p=urn:p",
        "start {urn:a}r r p:x=1 y=a&b < &",
        "start {urn:p}c p:c",
        "end {urn:p}c",
        "end {urn:a}r",
        "endPrefix ",
        "endPrefix p",
        "endDocument",
    };
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(recorder.text, u"t&u");
}

TEST(SAXReader, AttributeLookupByLocalName) {
    struct Probe : SAXContentHandler {
        bool startElement(const std::u16string&, const std::u16string&, const std::u16string&,
                          const SAXAttributes& attributes) override {
            // The lookup goes by local name and ignores the prefix, so "c" finds q:c. It does
            // respect case, which is why "B" must come back as not valid although b exists.
            b = getAttribute(attributes, u"b");
            upperB = getAttribute(attributes, u"B");
            prefixed = getAttribute(attributes, u"c");
            hasEmpty = hasAttribute(attributes, u"");
            hasA = hasAttribute(attributes, u"a");
            return true;
        }
        Validified<std::u16string> b, upperB, prefixed;
        // Each flag starts at the opposite of what is expected, so the test fails if startElement
        // is not called at all.
        bool hasEmpty = true, hasA = false;
    } probe;
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    reader.setContentHandler(probe);
    ASSERT_TRUE(reader.parse(u"<e xmlns:q='urn:q' a='1' b='2' q:c='3'/>"));
    EXPECT_EQ(probe.b, Validified<std::u16string>(u"2"));
    EXPECT_FALSE(probe.upperB.isValid());
    EXPECT_EQ(probe.prefixed, Validified<std::u16string>(u"3"));
    EXPECT_FALSE(probe.hasEmpty);
    EXPECT_TRUE(probe.hasA);
}

TEST(SAXReader, AttributeIndexByNamespaceAndNameAsTheConvertedTextsCompare) {
    struct Probe : SAXContentHandler {
        bool startElement(const std::u16string&, const std::u16string&, const std::u16string&,
                          const SAXAttributes& attributes) override {
            // The queries mix exact names with near misses: other case, missing or shortened
            // namespace, and letters outside ASCII in the name or the URI, where a comparison of
            // bytes with wide characters could go wrong.
            const std::pair<std::u16string_view, std::u16string_view> queries[] = {
                {u"", u"a"},
                {u"", u"A"},
                {u"urn:q", u"c"},
                {u"", u"c"},
                {u"urn:Q", u"c"},
                {u"", u"\u00fc"},
                {u"", u"\u00dc"},
                {u"urn:q", u"\u00fc"},
                {u"urn:q", u"\u00e9t\u00e9"},
                {u"", u""},
                {u"", u"ab"},
                {u"urn:", u"c"},
                {u"\u00fcrn:q", u"c"},
            };
            for (const auto& [uri, name] : queries) {
                // The expected index comes from a plain scan over the converted names, with -1 for
                // not found. The faster lookup must give the same answer for each query.
                int expected = -1;
                for (int i = 0; i < attributes.getLength() && expected < 0; ++i) {
                    if (attributes.getLocalName(i) == name && attributes.getURI(i) == uri) {
                        expected = i;
                    }
                }
                found.push_back({expected, attributes.getIndexFromName(uri, name)});
            }
            return true;
        }
        std::vector<std::pair<int, int>> found;
    } probe;
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    reader.setContentHandler(probe);
    ASSERT_TRUE(
        reader.parse(u"<e xmlns:q='urn:q' a='1' q:c='2' \u00fc='3' q:\u00fc='4' q:\u00e9t\u00e9='5'/>"));
    ASSERT_EQ(13u, probe.found.size());
    int hits = 0;
    for (const auto& [expected, actual] : probe.found) {
        EXPECT_EQ(expected, actual);
        hits += expected >= 0 ? 1 : 0;
    }
    EXPECT_EQ(5, hits);
}

TEST(SAXReader, ParseOfTextNeverThrows) {
    SAXReader empty;
    Recorder recorder;
    // Before create, setting a handler throws but parsing text just answers false.
    EXPECT_THROW(empty.setContentHandler(recorder), COMException);
    EXPECT_FALSE(empty.parse(u"<a/>"));

    SAXReader reader;
    ASSERT_TRUE(reader.create());
    reader.setContentHandler(recorder);
    EXPECT_FALSE(reader.parse(u"<a>text"));
    // An exception from a handler must not travel through the C code of the parser. It is caught
    // on the way and comes out of parse as false.
    struct Thrower : SAXContentHandler {
        bool startElement(const std::u16string&, const std::u16string&, const std::u16string&,
                          const SAXAttributes&) override {
            throw std::runtime_error("reader failed");
        }
    } thrower;
    reader.setContentHandler(thrower);
    EXPECT_FALSE(reader.parse(u"<a/>"));
}

TEST(SAXReader, TextDeclaringAnotherEncodingIsReadAsWhatItHolds) {
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    Recorder recorder;
    reader.setContentHandler(recorder);
    // The wide string is already decoded, so the encoding named in the declaration must be
    // ignored. Taking ISO-8859-1 at its word would garble the umlauts and the euro sign.
    ASSERT_TRUE(reader.parse(u"<?xml version='1.0' encoding='ISO-8859-1'?><a>Grüße €</a>"));
    EXPECT_EQ(recorder.text, u"Grüße €");
    // The recorder adds to its text from one parse to the next, so it is emptied before it is used
    // again.
    recorder.text.clear();
    ASSERT_TRUE(reader.parse(u"<?xml version='1.0' encoding='utf-16'?><a>Ω</a>"));
    EXPECT_EQ(recorder.text, u"Ω");
}

TEST(SAXReader, ParseErrorReportsLineColumnReasonAndURL) {
    qortest::TempFolder folder;
    const auto path = folder / "broken.xml";
    qortest::writeFile(path, "<a>\n  <b>\n  </c>\n</a>\n");
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    Recorder recorder;
    reader.setContentHandler(recorder);
    const std::u16string url = fromUTF8(path.string());
    try {
        reader.parseURL(url);
        FAIL() << "no exception";
    } catch (const DOM::SAXParseException& e) {
        EXPECT_LT(e.errorCode, 0);
        // The upper half of the code is fixed at 0x8004, which marks a failure; the lower half is
        // left open here because it varies with the error.
        EXPECT_EQ(static_cast<uint32_t>(e.errorCode) & 0xFFFF0000u, 0x80040000u);
        EXPECT_EQ(e.line, 3);
        EXPECT_GT(e.column, 0);
        EXPECT_FALSE(e.reason.empty());
        EXPECT_NE(e.reason.back(), u'\n');
        // The URL is handed back exactly as it was passed in, not as a converted path.
        EXPECT_EQ(e.url, url);
        EXPECT_STREQ(e.getClassName(), "DOM::SAXParseException");
    }
}

TEST(SAXReader, HandlerAnsweringFalseStopsTheRead) {
    qortest::TempFolder folder;
    const auto path = folder / "doc.xml";
    qortest::writeFile(path, "<root><a/><b/></root>");
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    Recorder recorder;
    recorder.stopAt = "root";
    reader.setContentHandler(recorder);
    try {
        reader.parseURL(fromUTF8(path.string()));
        FAIL() << "no exception";
    } catch (const DOM::SAXParseException& e) {
        // A stop asked for by the handler surfaces as a parse exception with E_FAIL. The event
        // list below shows that neither the children nor the end of the document were delivered
        // after it.
        EXPECT_EQ(e.errorCode, platform::E_FAIL);
    }
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"startDocument", "start {}root root"}));
}

// A document of about `size` bytes mixing every kind of content: elements,
// attributes, references, CDATA, comments, instructions and non-ASCII text.
std::string generateDocument(size_t size, unsigned seed) {
    // Below 64 bytes the document is just <r> filled with x, since the declaration and the DOCTYPE
    // would not fit. Size 10 gives "<r>xxx</r>": 7 bytes of tags and three rounds of the loop.
    std::string document = size < 64 ? "" : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    document += size < 64 ? "<r>" : "<!DOCTYPE r [<!ENTITY e 'ent'>]><r a=\"1\">";
    const std::string tail = "</r>";
    unsigned state = seed;
    // A small linear congruential generator, so that a seed gives the same document on each run.
    // The unsigned arithmetic may wrap. The upper bits are used because the low bits of such a
    // generator repeat after a few steps.
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % 8;
    };
    // The tail is counted in from the start. The loop stops once the size is reached, so the
    // result can be longer than asked for by part of the last piece.
    for (size_t k = 0; document.size() + tail.size() < size; ++k) {
        switch (size < 64 ? 7 : next()) {
            case 0:
                document +=
                    "<item n=\"" + std::to_string(k) + "\" v=\"x&amp;y &#x20AC;\">text &lt; \xC3\xA9</item>";
                break;
            case 1:
                document += "<![CDATA[raw <data> & " + std::to_string(k) + "]]>";
                break;
            case 2:
                document += "<!-- comment " + std::to_string(k) + " -->";
                break;
            case 3:
                document += "<?pi data " + std::to_string(k) + "?>";
                break;
            case 4:
                document += "<p:x xmlns:p=\"urn:p\" p:a=\"b\"><e/></p:x>";
                break;
            case 5:
                // The entity e is declared in the DOCTYPE, which is written from 64 bytes on;
                // shorter documents do not reach this case.
                document += "&e;&#65;\n";
                break;
            case 6:
                document += "<deep><deeper>\xE2\x82\xAC\t\r\n</deeper></deep>";
                break;
            default:
                document += "x";
                break;
        }
    }
    return document + tail;
}

// What one parse left behind. The code stays 0 when no exception came, so a parse that merely
// answers false shows as ok false with code 0.
struct ParseOutcome {
    bool ok = false;
    int32_t code = 0;
    std::vector<std::string> events;
    std::u16string text;
};

// Runs one parse with a new reader and recorder, so nothing carries over between the outcomes
// compared. A parse exception becomes the code, and the events recorded up to that point are kept,
// which lets failed reads be compared too. Other exceptions pass through to the test.
template <class Parse>
ParseOutcome parseRecording(Parse&& parse) {
    SAXReader reader;
    EXPECT_TRUE(reader.create());
    Recorder recorder;
    reader.setContentHandler(recorder);
    ParseOutcome outcome;
    try {
        outcome.ok = parse(reader);
    } catch (const DOM::SAXParseException& e) {
        outcome.code = e.errorCode;
    }
    outcome.events = std::move(recorder.events);
    outcome.text = std::move(recorder.text);
    return outcome;
}

TEST(SAXReader, MemoryAndFileReadEveryDocumentAlike) {
    qortest::TempFolder folder;
    const auto path = folder / "doc.xml";
    for (size_t size : {size_t{10}, size_t{100}, size_t{300}, size_t{700}, size_t{1700}, size_t{4000},
                        size_t{4100}, size_t{9000}, size_t{70000}, size_t{1} << 20}) {
        const std::string valid = generateDocument(size, static_cast<unsigned>(size));
        std::string mismatched = valid;
        // The last four bytes are the end tag </r>. Exchanging it keeps the length and puts the
        // error at the very end, after the other content has been delivered.
        mismatched.replace(mismatched.size() - 4, 4, "</q>");
        // Two thirds of the bytes, without regard to where the cut falls: it may split a tag or a
        // character of several bytes. Of the 10 bytes of the shortest document, "<r>xxx" remains.
        const std::string cut = valid.substr(0, valid.size() * 2 / 3);
        const std::string* const documents[] = {&valid, &mismatched, &cut};
        for (const std::string* document : documents) {
            qortest::writeFile(path, *document);
            ParseOutcome fromFile =
                parseRecording([&](SAXReader& r) { return r.parseURL(fromUTF8(path.string())); });
            ParseOutcome fromMemory = parseRecording(
                [&](SAXReader& r) { return r.parseFetched(*document, u"http://host/doc.xml"); });
            SCOPED_TRACE("size " + std::to_string(document->size()));
            // This compares pointers: the uncut, unchanged document is the one that must succeed.
            // The memory read is then held to the file read, error code included.
            EXPECT_EQ(fromFile.ok, document == &valid);
            EXPECT_EQ(fromMemory.ok, fromFile.ok);
            EXPECT_EQ(fromMemory.code, fromFile.code);
            // Comparing inside EXPECT_TRUE keeps a failure from printing both lists, which can
            // stem from a document of a mebibyte.
            EXPECT_TRUE(fromMemory.events == fromFile.events);
            EXPECT_TRUE(fromMemory.text == fromFile.text);
        }
    }
}

TEST(SAXReader, MissingFileAndRefusedSchemes) {
    qortest::TempFolder folder;
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    Recorder recorder;
    reader.setContentHandler(recorder);
    qortest::writeFile(folder / "doc.xml", "<a>x</a>");
    std::string network = "\\" + (folder / "doc.xml").string();  // "\\tmp\...": a share, not the local file
    for (char& c : network) {
        c = c == '/' ? '\\' : c;
    }
    // Most of these would reach doc.xml, which exists, if the check were loose. Converting the
    // double backslash to slashes would give its local path, and decoding %00 would end the name
    // right after ".xml". Each must fail, and the exception must carry the URL as given.
    for (std::u16string url :
         {fromUTF8((folder / "missing.xml").string()), std::u16string(u"http://127.0.0.1:9/x.xml"),
          std::u16string(u"file://otherhost/x.xml"), fromUTF8(network),
          fromUTF8("file://" + (folder / "doc.xml").string() + "%00.txt"), std::u16string(u"C:\\doc.xml")}) {
        try {
            reader.parseURL(url);
            FAIL() << "no exception for " << narrow(url);
        } catch (const DOM::SAXParseException& e) {
            EXPECT_LT(e.errorCode, 0);
            EXPECT_FALSE(e.reason.empty());
            EXPECT_EQ(e.url, url);
        }
    }
    // Without create, parseURL throws E_POINTER and still names the URL, unlike parse, which
    // answers false for the same mistake.
    SAXReader empty;
    try {
        empty.parseURL(u"x.xml");
        FAIL();
    } catch (const DOM::SAXParseException& e) {
        EXPECT_EQ(e.errorCode, platform::E_POINTER);
        EXPECT_EQ(e.url, u"x.xml");
    }
}

TEST(SAXReader, FileURLsAreRead) {
    qortest::TempFolder folder;
    const auto path = folder / "a b.xml";
    qortest::writeFile(path, "<a>x</a>");
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    Recorder recorder;
    reader.setContentHandler(recorder);
    // The file name holds a space, so the file is found only if %20 is decoded.
    std::string url = qortest::fileURL(folder.path()) + "/a%20b.xml";
    EXPECT_TRUE(reader.parseURL(fromUTF8(url)));
    EXPECT_EQ(recorder.text, u"x");
}

TEST(SAXReader, ExternalEntitiesAndDTDsAreNeverRead) {
    qortest::TempFolder folder;
    qortest::writeFile(folder / "secret.txt", "SECRET");
    qortest::writeFile(folder / "evil.dtd", "<!ENTITY leak 'DTDLEAK'>");
    const std::string secret = (folder / "secret.txt").string();
    const std::string dtd = (folder / "evil.dtd").string();
    // The forms differ in how the outside content is named: an entity with a file URL, a bare path
    // or a web address, an external DTD, and a parameter entity that pulls in the DTD.
    const std::vector<std::string> documents = {
        "<!DOCTYPE r [<!ENTITY e SYSTEM 'file://" + secret + "'>]><r>&e;</r>",
        "<!DOCTYPE r [<!ENTITY e SYSTEM '" + secret + "'>]><r>&e;</r>",
        "<!DOCTYPE r [<!ENTITY e SYSTEM 'http://127.0.0.1:9/x'>]><r>&e;</r>",
        "<!DOCTYPE r SYSTEM '" + dtd + "'><r>&leak;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + dtd + "'> %p;]><r>&leak;</r>",
        "<!DOCTYPE r SYSTEM 'http://127.0.0.1:9/x.dtd'><r>x</r>",
    };
    int index = 0;
    for (const std::string& document : documents) {
        const auto path = folder / ("doc" + std::to_string(index++) + ".xml");
        qortest::writeFile(path, document);
        SAXReader reader;
        ASSERT_TRUE(reader.create());
        Recorder recorder;
        reader.setContentHandler(recorder);
        // Refusing the document and skipping the reference are both accepted, so the exception is
        // ignored. The text recorded so far is checked in either case.
        try {
            reader.parseURL(fromUTF8(path.string()));
        } catch (const DOM::SAXException&) {
        }
        EXPECT_EQ(narrow(recorder.text).find("SECRET"), std::string::npos) << document;
        EXPECT_EQ(narrow(recorder.text).find("DTDLEAK"), std::string::npos) << document;
    }
}

TEST(SAXReader, InternalEntitiesExpand) {
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    Recorder recorder;
    reader.setContentHandler(recorder);
    ASSERT_TRUE(reader.parse(u"<!DOCTYPE r [<!ENTITY e 'inner'>]><r>a&e;b&e;</r>"));
    EXPECT_EQ(recorder.text, u"ainnerbinner");
}

TEST(SAXReader, EntityExpansionBombFailsQuickly) {
    // Each level repeats the one below ten times, so a9 stands for 10 to the power of 9 copies of
    // "lol", or three thousand million characters. The parser has to give up early, which the
    // limit on the recorded text checks.
    std::u16string document = u"<!DOCTYPE r [<!ENTITY a0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        document += u"<!ENTITY a" + fromUTF8(std::to_string(i)) + u" '";
        for (int k = 0; k < 10; ++k) {
            document += u"&a" + fromUTF8(std::to_string(i - 1)) + u";";
        }
        document += u"'>";
    }
    document += u"]><r>&a9;</r>";
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    Recorder recorder;
    reader.setContentHandler(recorder);
    EXPECT_FALSE(reader.parse(document));
    EXPECT_LT(recorder.text.size(), 1000000u);
}

TEST(SAXReader, AnEntityBombIsRefusedWhileItIsParsed) {
    qortest::TempFolder folder;
    for (bool inAttribute : {false, true}) {
        SCOPED_TRACE(inAttribute ? "in an attribute" : "in the text");
        const std::string document = xmltest::entityBomb("r", inAttribute);
        const auto path = folder / "bomb.xml";
        qortest::writeFile(path, document);
        // Both ways of reading run in the child under the limit. The answer is 0 when both were
        // refused, and a parse that does not end cannot hold up the other tests.
        const int outcome = qortest::runInChild(
            [&] {
                ParseOutcome fromFile =
                    parseRecording([&](SAXReader& r) { return r.parseURL(fromUTF8(path.string())); });
                ParseOutcome fromMemory = parseRecording(
                    [&](SAXReader& r) { return r.parseFetched(document, u"http://host/b.xml"); });
                return !fromFile.ok && !fromMemory.ok ? 0 : 1;
            },
            xmltest::kBombLimit);
        EXPECT_EQ(0, outcome);
    }
}

TEST(SAXReader, EntitiesNeverStandForMoreTextThanTheDocumentHolds) {
    qortest::TempFolder folder;
    struct Case {
        const char* name;
        std::string document;
        bool valid;
    };
    // The nested empty entities expand to no text at all and are still refused, so the limit
    // cannot rest on the length of the output alone. The last document uses its entity in an
    // attribute and in the text and stays within its own size.
    const Case cases[] = {
        {"nested entities", xmltest::nestedEntities("r", 5, "lol") + "<r>&a5;</r>", false},
        {"nested entities in an attribute", xmltest::nestedEntities("r", 5, "lol") + "<r a='&a5;'/>", false},
        {"nested empty entities", xmltest::nestedEntities("r", 6, "") + "<r>&a6;</r>", false},
        {"one large entity used often", xmltest::largeEntity("r") + "<r>" + xmltest::references(100) + "</r>",
         false},
        {"entities within the document's size", "<!DOCTYPE r [<!ENTITY e 'inner'>]><r a='&e;'>a&e;b&e;</r>",
         true},
    };
    const auto path = folder / "doc.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qortest::writeFile(path, c.document);
        ParseOutcome fromFile =
            parseRecording([&](SAXReader& r) { return r.parseURL(fromUTF8(path.string())); });
        ParseOutcome fromMemory =
            parseRecording([&](SAXReader& r) { return r.parseFetched(c.document, u"http://host/doc.xml"); });
        for (const ParseOutcome* outcome : {&fromFile, &fromMemory}) {
            EXPECT_EQ(outcome->ok, c.valid);
            // Also for a refused document, the handler must not have received much more than the
            // document could hold itself. The text and the event lines are added up, and twice the
            // document size leaves room for the words that Recorder adds.
            size_t kept = outcome->text.size();
            for (const std::string& event : outcome->events) {
                kept += event.size();
            }
            EXPECT_LE(kept, 2 * c.document.size());  // no more than such a document can hold
        }
    }
}

TEST(SAXReader, DestroyedHandlerIsCutLooseFromItsAdaptor) {
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    {
        // The inner block ends the recorder's life while the reader lives on and still has it set
        // as its handler.
        Recorder recorder;
        reader.setContentHandler(recorder);
    }
    // The parser still holds the adaptor; it must fail rather than call a dead handler.
    EXPECT_FALSE(reader.parse(u"<a/>"));
}

TEST(SAXReader, ThreadsParseAtTheSameTime) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&good, t] {
            for (int i = 0; i < 50; ++i) {
                SAXReader reader;
                Recorder recorder;
                if (!reader.create()) {
                    return;
                }
                reader.setContentHandler(recorder);
                // Each parse gets its own number, such as 3049 for thread 3 and round 49, so text
                // that strayed in from another thread would be noticed.
                const std::u16string value = fromUTF8(std::to_string(t * 1000 + i));
                // The eight events are the start and end of the document, of the prefix mapping
                // and of the two elements. Four threads with 50 rounds each make the 200 expected
                // below; a failed create ends its thread early and leaves the count short.
                if (reader.parse(u"<r xmlns='urn:t'><v a='" + value + u"'>" + value + u"</v></r>") &&
                    recorder.text == value && recorder.events.size() == 8) {
                    ++good;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(good.load(), 200);
}

TEST(SAXErrorHandlerImpl, RemovesOneTrailingLineFeed) {
    SAXErrorHandlerImpl handler;
    SAXPosition position(4, 7);
    // One line feed is removed and the carriage return before it stays. The handler stores the
    // code it was given, -5, but answers E_FAIL to stop the parser, whereas a warning answers S_OK
    // and lets it go on.
    EXPECT_EQ(handler.fatalError(&position, u"bad\r\n", -5), platform::E_FAIL);
    EXPECT_EQ(handler.getError().reason, u"bad\r");
    EXPECT_EQ(handler.getError().line, 4);
    EXPECT_EQ(handler.getError().column, 7);
    EXPECT_EQ(handler.getError().errorCode, -5);
    EXPECT_TRUE(handler.hasError());
    EXPECT_EQ(handler.ignorableWarning(&position, u"w", 1), platform::S_OK);
    EXPECT_TRUE(handler.hasWarning());
}

TEST(ComInitializer, NestsAndBalancesPerThread) {
    ASSERT_EQ(platform::comInitializeCount(), 0u);
    {
        // Nested objects on one thread each add to the count and take their share away when they
        // are destroyed, which brings it back to 0.
        ComInitializer outer;
        ComInitializer inner;
        EXPECT_TRUE(outer.isInitialized());
        EXPECT_TRUE(inner.isInitialized());
        EXPECT_EQ(platform::comInitializeCount(), 2u);
    }
    EXPECT_EQ(platform::comInitializeCount(), 0u);
    // The thread is now initialised as multithreaded by someone else. A ComInitializer created on
    // top reports success but adds nothing to the count, so its destructor must not subtract
    // either. Otherwise the count would fall to 0 while the outer user still relies on it.
    ASSERT_EQ(platform::comInitialize(platform::COINIT_MULTITHREADED), platform::S_OK);
    {
        ComInitializer other;
        EXPECT_TRUE(other.isInitialized());
        EXPECT_EQ(platform::comInitializeCount(), 1u);
    }
    EXPECT_EQ(platform::comInitializeCount(), 1u);
    platform::comUninitialize();
}

TEST(DocumentInformation, AnswersTheRootWithoutReadingTheRest) {
    qortest::TempFolder folder;
    struct Case {
        std::string content;
        bool valid;
        std::string localName;
        std::string uri;
    };
    std::string longTail(1 << 20, 'x');
    // Valid here means that a root start tag could be read, not that the document is well formed.
    // An unclosed root passes, and so does one followed by a mebibyte of text and then broken
    // markup, because reading stops at the root.
    const std::vector<Case> cases = {
        {"<?xml version='1.0'?><!-- c --><parameters "
         "xmlns='http://www.varno.example/xml/2003/qor-parameters/1.0'>"
         "<a/></parameters>",
         true, "parameters", "http://www.varno.example/xml/2003/qor-parameters/1.0"},
        {"<plain><a/></plain>", true, "plain", ""},
        {"<p:root xmlns:p='urn:p'>", true, "root", "urn:p"},
        {"<root>" + longTail + "<<broken", true, "root", ""},
        {"", false, "", ""},
        {"not xml at all", false, "", ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        const auto path = folder / ("info" + std::to_string(index++) + ".xml");
        qortest::writeFile(path, c.content);
        auto info = getDocumentInformation(fromUTF8(path.string()));
        // A failure prints the first 40 characters, as one of the documents is over a mebibyte
        // long.
        EXPECT_EQ(info.isValid(), c.valid) << c.content.substr(0, 40);
        if (info.isValid()) {
            EXPECT_EQ(narrow(info->first), c.localName);
            EXPECT_EQ(narrow(info->second), c.uri);
        }
    }
    // A missing file gives an answer that is not valid instead of an exception.
    EXPECT_FALSE(getDocumentInformation(fromUTF8((folder / "missing.xml").string())).isValid());
}

}  // namespace
