/*
 * Builds documents through the DOM functions, saves them to a temporary folder and reads them
 * back, either as raw bytes, as a list of SAX events or as a second DOM tree. The event list is
 * the common measure: it hides indentation, so that a formatted and a plain save of one tree can
 * be compared with the same expected lines. Other tests feed hand-written files to the loader and
 * check which exception comes out and what it carries. Cases that might not end, or that need a
 * full disk, run through helpers of the test environment, which hand back an outcome number where
 * 0 means the expected result.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/system/File.h"
#include "base/tests/XmlTestSupport.h"
#include "base/xml/DOM.h"
#include "base/xml/SAXReader.h"
#include "base/xml/XMLException.h"
#include "base/xml/XMLParserSupport.h"
#include "platform/os/ComApartment.h"
#include "testsupport/TestEnvironment.h"

namespace {

const std::u16string kNamespace = u"http://www.varno.example/xml/2008/locale";

// Binary mode keeps the byte order mark and line ends as they are on disk. A file that cannot be
// opened reads as an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Events of a document with white-space-only text left out, so that indented
// and plain forms compare equal.
class Events : public SAXContentHandler {
public:
    bool startElement(const std::u16string& uri, const std::u16string& local, const std::u16string&,
                      const SAXAttributes& attributes) override {
        // Text is held back until the next tag, so it must be written out first to stand before
        // that tag in the list.
        flush();
        std::string line = "<{" + toUTF8(uri) + "}" + toUTF8(local);
        for (int i = 0; i < attributes.getLength(); ++i) {
            line += " " + toUTF8(attributes.getLocalName(i)) + "=" + toUTF8(attributes.getValue(i));
        }
        lines.push_back(line);
        return true;
    }
    bool endElement(const std::u16string& uri, const std::u16string& local, const std::u16string&) override {
        flush();
        lines.push_back("</{" + toUTF8(uri) + "}" + toUTF8(local));
        return true;
    }
    bool characters(const std::u16string& text) override {
        // A parser may deliver one run of text in several calls, for instance around a reference
        // such as &amp;. Joining the pieces here makes the result independent of where it splits.
        pending += text;
        return true;
    }
    bool processingInstruction(const std::u16string& target, const std::u16string& data) override {
        lines.push_back("?" + toUTF8(target) + " " + toUTF8(data));
        return true;
    }
    void flush() {
        // A run is kept whole, with its outer spaces, as soon as it holds one character that is
        // not white space. Indentation such as "\n  " is dropped. Clearing follows in both cases,
        // or dropped spaces would lead the next text.
        if (pending.find_first_not_of(u" \t\r\n") != std::u16string::npos) {
            lines.push_back("text " + toUTF8(pending));
        }
        pending.clear();
    }
    std::vector<std::string> lines;
    std::u16string pending;
};

// Uses EXPECT because the ASSERT macros return without a value and so do not compile in a function
// that returns one. A parse error leaves as an exception and fails the calling test.
std::vector<std::string> eventsOfFile(const std::filesystem::path& path) {
    SAXReader reader;
    EXPECT_TRUE(reader.create());
    Events events;
    reader.setContentHandler(events);
    EXPECT_TRUE(reader.parseURL(fromUTF8(path.string())));
    return events.lines;
}

// A document as the locale and parameters writers build them.
DOM::Node buildDocument() {
    // The XML declaration is added as an ordinary processing instruction, so the savers meet a
    // tree that already has one and must not write a second.
    DOM::Node document;
    EXPECT_TRUE(DOM::createDocument(document));
    DOM::appendProcessingInstruction(
        document, DOM::createProcessingInstruction(document, u"xml", u"version='1.0' encoding='utf-8'"));
    DOM::appendProcessingInstruction(
        document,
        DOM::createProcessingInstruction(document, u"xml-stylesheet", u"type='text/xsl' href='locale.xsl'"));
    DOM::Node root = DOM::createElement(document, u"locale", kNamespace);
    DOM::appendRootElement(document, root);
    DOM::appendComment(
        root, DOM::createComment(document, u" The content of this document may be covered by copyright "));
    DOM::Node description = DOM::createElement(document, u"description", kNamespace);
    DOM::appendText(description, DOM::createTextNode(document, u"Deutsch & more <\u00e4\u20ac>"));
    DOM::appendElement(root, description);
    DOM::Node messages = DOM::createElement(document, u"messages", kNamespace);
    DOM::appendElement(root, messages);
    for (int i = 0; i < 3; ++i) {
        DOM::Node message = DOM::createElement(document, u"message", kNamespace);
        // The middle message carries the characters that need escaping in an attribute, and the
        // last one stays without text, which gives an element that is empty.
        setElementAttribute(message, u"name", i == 1 ? u"Quote \" and ' & <" : u"Abort");
        DOM::appendElement(messages, message);
        if (i != 2) {
            DOM::appendText(message, DOM::createTextNode(document, u"Abbrechen"));
        }
    }
    // This element has no namespace but sits below a root that declares a default one. The saver
    // has to cancel that default, or the element would read back as part of the root's namespace
    // instead of as "<{}plain".
    DOM::Node plain = DOM::createElement(document, u"plain", u"");
    DOM::setAttribute(plain, u"a", u"1");
    DOM::appendElement(root, plain);
    return document;
}

TEST(DOM, FormattedAndPlainSavesReadBackEqual) {
    qortest::TempFolder folder;
    DOM::Node document = buildDocument();
    const auto formatted = folder / "formatted.xml";
    const auto plain = folder / "plain.xml";
    ASSERT_TRUE(DOM::saveDocumentFormatted(document, fromUTF8(formatted.string())));
    ASSERT_TRUE(DOM::saveDocument(document, fromUTF8(plain.string())));

    const std::string formattedText = readFile(formatted);
    ASSERT_GE(formattedText.size(), 3u);
    // The formatted save starts with the UTF-8 byte order mark, so the declaration is expected at
    // offset 3. The second search includes a space after "<?xml", since "<?xml-stylesheet" would
    // match otherwise.
    EXPECT_EQ(formattedText.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(formattedText.find("<?xml", 3), 3u);
    EXPECT_EQ(formattedText.find("<?xml ", 4), std::string::npos);
    EXPECT_NE(formattedText.find("\n  <description"), std::string::npos) << formattedText;
    EXPECT_NE(formattedText.find("\n    <message"), std::string::npos) << formattedText;

    const std::string plainText = readFile(plain);
    // The plain save has no byte order mark: the declaration begins at offset 0. Searching with
    // rfind from position 0 is a test for a prefix.
    EXPECT_EQ(plainText.rfind("<?xml", 0), 0u);
    EXPECT_EQ(plainText.find("<?xml ", 1), std::string::npos);
    EXPECT_NE(plainText.find("encoding=\"utf-8\""), std::string::npos) << plainText;
    EXPECT_EQ(plainText.find("\n  <"), std::string::npos) << plainText;

    // The XML declaration is missing from this list because a parser does not report it as a
    // processing instruction, and the comment is missing because Events does not record comments.
    // The third message has a start and an end with no text line between them.
    const std::vector<std::string> expected = {
        "?xml-stylesheet type='text/xsl' href='locale.xsl'",
        "<{" + toUTF8(kNamespace) + "}locale",
        "<{" + toUTF8(kNamespace) + "}description",
        "text Deutsch & more <\xC3\xA4\xE2\x82\xAC>",
        "</{" + toUTF8(kNamespace) + "}description",
        "<{" + toUTF8(kNamespace) + "}messages",
        "<{" + toUTF8(kNamespace) + "}message name=Abort",
        "text Abbrechen",
        "</{" + toUTF8(kNamespace) + "}message",
        "<{" + toUTF8(kNamespace) + "}message name=Quote \" and ' & <",
        "text Abbrechen",
        "</{" + toUTF8(kNamespace) + "}message",
        "<{" + toUTF8(kNamespace) + "}message name=Abort",
        "</{" + toUTF8(kNamespace) + "}message",
        "</{" + toUTF8(kNamespace) + "}messages",
        "<{}plain a=1",
        "</{}plain",
        "</{" + toUTF8(kNamespace) + "}locale",
    };
    EXPECT_EQ(eventsOfFile(formatted), expected);
    EXPECT_EQ(eventsOfFile(plain), expected);

    // The namespace is declared once, on the root.
    size_t first = plainText.find("xmlns=\"" + toUTF8(kNamespace));
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(plainText.find("xmlns=\"" + toUTF8(kNamespace), first + 1), std::string::npos) << plainText;

    // A loaded copy serialises as the original does.
    DOM::Node copy = DOM::createFreeThreadedDocument();
    DOM::loadDocument(copy, fromUTF8(plain.string()));
    std::u16string original = DOM::getXML(document);
    std::u16string reloaded = DOM::getXML(copy);
    // The comparison begins at the stylesheet instruction, which leaves the declaration out. If
    // the instruction were lost, find would give npos and substr would throw, so the test could
    // not pass by comparing two empty strings.
    EXPECT_EQ(original.substr(original.find(u"<?xml-stylesheet")),
              reloaded.substr(reloaded.find(u"<?xml-stylesheet")));
}

TEST(DOM, TextOfADocumentReadsBackFromAWideString) {
    DOM::Node document = buildDocument();
    const std::u16string text = DOM::getXML(document);
    EXPECT_EQ(text.rfind(u"<?xml", 0), 0u);
    SAXReader reader;
    ASSERT_TRUE(reader.create());
    Events events;
    reader.setContentHandler(events);
    EXPECT_TRUE(reader.parse(text));
    // This is the number of lines in the expected list of the test above, as the document is the
    // same.
    EXPECT_EQ(events.lines.size(), 18u);
    EXPECT_EQ(DOM::getXML(DOM::Node()), u"");
}

TEST(DOM, LoadReportsParseErrorsMissingFilesAndWrongNodes) {
    qortest::TempFolder folder;
    const auto broken = folder / "broken.xml";
    std::ofstream(broken) << "<a>\n  <b>\n   </c>  \n</a>\n";
    DOM::Node document = DOM::createFreeThreadedDocument();
    try {
        DOM::loadDocument(document, fromUTF8(broken.string()));
        FAIL() << "no exception";
    } catch (const DOM::SAXParseException& e) {
        EXPECT_EQ(e.line, 3);
        EXPECT_LT(e.errorCode, 0);
        EXPECT_FALSE(e.reason.empty());
        EXPECT_NE(e.reason.front(), u' ');
        EXPECT_NE(e.reason.back(), u'\n');
        EXPECT_EQ(e.sourceText, u"</c>");
        // The exception of a DOM load leaves the URL empty although a path was passed in.
        EXPECT_TRUE(e.url.empty());
    }
    // A file that cannot be opened is reported with the same exception class as malformed content,
    // so a caller needs one handler for both.
    try {
        DOM::loadDocument(document, fromUTF8((folder / "missing.xml").string()));
        FAIL() << "no exception";
    } catch (const DOM::SAXParseException& e) {
        EXPECT_LT(e.errorCode, 0);
        EXPECT_FALSE(e.reason.empty());
        EXPECT_TRUE(e.url.empty());
    }
    // An element is no target for a load. That is a wrong use of the function and not a parse
    // error, so it raises the plain SAXException with an empty message, even though the file named
    // here is broken as well.
    DOM::Node element = DOM::createElement(document, u"e", u"");
    try {
        DOM::loadDocument(element, fromUTF8(broken.string()));
        FAIL() << "no exception";
    } catch (const DOM::SAXParseException&) {
        FAIL() << "wrong class";
    } catch (const DOM::SAXException& e) {
        EXPECT_STREQ(e.getClassName(), "DOM::SAXException");
        EXPECT_TRUE(e.getMessage().empty());
    }
}

TEST(DOM, ExternalEntitiesAreNotLoaded) {
    qortest::TempFolder folder;
    std::ofstream(folder / "secret.txt") << "SECRET";
    const auto path = folder / "doc.xml";
    std::ofstream(path) << "<!DOCTYPE r [<!ENTITY e SYSTEM 'file://" << (folder / "secret.txt").string()
                        << "'>]><r>&e;</r>";
    DOM::Node document = DOM::createFreeThreadedDocument();
    // Whether the load fails or leaves the entity out is open here; what counts is that the file's
    // content does not appear. The search is for capitals because the tree may still hold the file
    // name "secret.txt" in its document type.
    try {
        DOM::loadDocument(document, fromUTF8(path.string()));
    } catch (const DOM::SAXException&) {
    }
    EXPECT_EQ(toUTF8(DOM::getXML(document)).find("SECRET"), std::string::npos);
}

// The layer's loader refuses only for the layer's own parsers: another
// libxml2 user in the process still reads files through the loader it had.
TEST(DOM, OtherLibxml2UsersKeepTheirEntityLoader) {
    qortest::TempFolder folder;
    const std::string path = (folder / "plain.xml").string();
    std::ofstream(path) << "<r>text</r>";
    DOM::Node document = DOM::createFreeThreadedDocument();
    DOM::loadDocument(document, fromUTF8(path));  // sets the layer up

    // The entity loader of libxml2 is global to the process, so replacing it for the layer also
    // affects this direct call, which must still be able to open its file.
    xmlDocPtr raw = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(raw, nullptr);
    xmlFreeDoc(raw);

    // One context is tried twice with the same path. Unmarked, it gets an input, which belongs to
    // the caller and is freed here. Once marked as the layer's own, it gets null. This shows that
    // the mark on the context decides, not the path or the thread. A marked context is then
    // released through freeLayerContext.
    xmlParserCtxtPtr other = xmlNewParserCtxt();
    xmlParserInputPtr input = xmlLoadExternalEntity(path.c_str(), nullptr, other);
    EXPECT_NE(input, nullptr);
    if (input != nullptr) {
        xmlFreeInputStream(input);
    }
    xmlsupport::markLayerContext(other);
    EXPECT_EQ(xmlLoadExternalEntity(path.c_str(), nullptr, other), nullptr);
    xmlsupport::freeLayerContext(other);
}

TEST(DOM, SaveIntoAMissingFolderAnswersFalse) {
    qortest::TempFolder folder;
    DOM::Node document = buildDocument();
    // The two savers report failure differently: saveDocument answers false, for an empty node
    // too, while saveDocumentFormatted throws an IOException. Callers that switch from one to the
    // other must change their error handling.
    EXPECT_FALSE(DOM::saveDocument(document, fromUTF8((folder / "no" / "such.xml").string())));
    EXPECT_FALSE(DOM::saveDocument(DOM::Node(), fromUTF8((folder / "x.xml").string())));
    EXPECT_THROW(DOM::saveDocumentFormatted(document, fromUTF8((folder / "no" / "such.xml").string())),
                 IOException);
}

// A text with '\\' separators names the file its '/' form names, new or replaced.
TEST(DOM, SaveTakesBackslashSeparators) {
    qortest::TempFolder folder;
    std::filesystem::create_directory(folder / "sub");
    std::string text = (folder / "sub" / "saved.xml").string();
    // On this platform a backslash is a legal character in a file name, so without conversion the
    // whole text would name a single oddly named file in the current folder.
    std::replace(text.begin(), text.end(), '/', '\\');
    DOM::Node document = buildDocument();
    // The first round creates the file and the second replaces it, since a saver may resolve the
    // name differently once a file is there.
    for (const char* round : {"a new file", "over the file"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(DOM::saveDocument(document, fromUTF8(text)));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "sub" / "saved.xml"));
        // One entry means that the second save replaced the file and that no temporary file stayed
        // beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "sub"),
                                std::filesystem::directory_iterator()),
                  1);
        DOM::Node copy = DOM::createFreeThreadedDocument();
        EXPECT_NO_THROW(DOM::loadDocument(copy, fromUTF8(text)));
    }
}

TEST(DOM, EverySavedDocumentReadsBack) {
    qortest::TempFolder folder;
    struct Case {
        const char* name;
        std::u16string text;      // written as text, attribute value and comment
        std::string readText;     // what the text and the attribute read back as
        std::string readComment;  // what the comment is saved as
    };
    // Characters that XML 1.0 cannot hold are dropped, lone surrogates included, while a proper
    // pair becomes four UTF-8 bytes. A parser turns a raw carriage return into a line feed, and
    // raw tabs and line feeds in attributes into spaces, so these survive only if written as
    // references. Comments know no references and may neither contain "--" nor end in a hyphen. A
    // space therefore follows each hyphen that stands before another or at the end: "---" becomes
    // "- - - ", and "a--b" becomes "a- -b".
    const Case cases[] = {
        {"control characters", u"a\u0001b\u0008c\u000Bd\u001Fe", "abcde", "abcde"},
        {"tab, line feed, carriage return", u"a\tb\nc\rd", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"non-characters", u"x\uFFFEy\uFFFFz", "xyz", "xyz"},
        {"lone surrogates", std::u16string(u"p") + char16_t(0xD800) + u"q" + char16_t(0xDC00) + u"r", "pqr",
         "pqr"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"double hyphen", u"a--b", "a--b", "a- -b"},
        {"hyphen runs and a trailing hyphen", u"---", "---", "- - - "},
        {"trailing hyphen", u"end-", "end-", "end- "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DOM::Node document;
        ASSERT_TRUE(DOM::createDocument(document));
        DOM::Node root = DOM::createElement(document, u"r", u"");
        DOM::appendRootElement(document, root);
        DOM::setAttribute(root, u"a", c.text);
        DOM::appendComment(root, DOM::createComment(document, c.text));
        DOM::appendText(root, DOM::createTextNode(document, c.text));
        const auto path = folder / "saved.xml";
        ASSERT_TRUE(DOM::saveDocument(document, fromUTF8(path.string())));
        DOM::Node copy = DOM::createFreeThreadedDocument();
        ASSERT_NO_THROW(DOM::loadDocument(copy, fromUTF8(path.string())));
        const std::string saved = readFile(path);
        // The comment is looked up in the raw bytes, as Events does not report it. The next check
        // counts start tag, text and end tag.
        EXPECT_NE(saved.find("<!--" + c.readComment + "-->"), std::string::npos) << saved;
        std::vector<std::string> events = eventsOfFile(path);
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0], "<{}r a=" + c.readText);
        EXPECT_EQ(events[1], "text " + c.readText);
    }
}

TEST(DOM, SavesOpenFilesAsTheLibraryDoes) {
    qortest::TempFolder folder;
    DOM::Node document = buildDocument();
    const auto readOnly = folder / "read-only.xml";
    std::ofstream(readOnly) << "keep";
    // Replacing a file by rename needs write permission on the folder and not on the file. A saver
    // working that way must test the file itself, or it would overwrite what was marked read-only.
    std::filesystem::permissions(readOnly,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_FALSE(DOM::saveDocument(document, fromUTF8(readOnly.string())));
    EXPECT_EQ(readFile(readOnly), "keep");

    const auto held = folder / "held.xml";
    std::ofstream(held) << "held";
    File holder;
    // An open result of 0 is success, and the share mode 0 refuses other users of the file. The
    // save has to respect that although the holder only reads, and it works again as soon as the
    // holder is closed.
    ASSERT_EQ(holder.open(fromUTF8(held.string()), kFileAccessRead, 0), 0u);  // shares nothing
    EXPECT_FALSE(DOM::saveDocument(document, fromUTF8(held.string())));
    EXPECT_EQ(readFile(held), "held");
    holder.close();
    EXPECT_TRUE(DOM::saveDocument(document, fromUTF8(held.string())));
}

// The bound on entity expansion used to be measured after the parse, which
// never ended for such a document.
TEST(DOM, AnEntityBombIsRefusedWhileItIsParsed) {
    qortest::TempFolder folder;
    for (bool inAttribute : {false, true}) {
        SCOPED_TRACE(inAttribute ? "in an attribute" : "in the text");
        const auto path = folder / "bomb.xml";
        std::ofstream(path, std::ios::binary) << xmltest::entityBomb("r", inAttribute);
        // The file itself is tiny, so a limit on file size could not catch it; the growth comes
        // from expansion alone.
        ASSERT_LT(std::filesystem::file_size(path), 1024u);
        // The child answers 0 for a refusal with the right code and reason, 2 for a refusal on
        // other grounds and 1 if the document loaded. Running it apart under a limit lets a parse
        // that does not end show up as a failed check instead of stopping the whole test run.
        const int outcome = qortest::runInChild(
            [&] {
                DOM::Node document = DOM::createFreeThreadedDocument();
                try {
                    DOM::loadDocument(document, fromUTF8(path.string()));
                } catch (const DOM::SAXParseException& e) {
                    const bool expected = e.errorCode == xmlsupport::toResultCode(XML_ERR_ENTITY_LOOP) &&
                                          e.reason == fromUTF8(xmlsupport::kExpansionRefused);
                    return expected ? 0 : 2;
                }
                return 1;
            },
            xmltest::kBombLimit);
        EXPECT_EQ(0, outcome);
    }
}

// Both savers used to truncate the old file before a full disk refused the new one.
TEST(DOM, ASaveThatFailsLeavesTheOldFileWhole) {
    qortest::TempFolder folder;
    DOM::Node document = DOM::createFreeThreadedDocument();
    DOM::Node root = DOM::createElement(document, u"r", u"");
    // The long attribute makes the new document bigger than the 1024 given to runOnFullDisk below,
    // so the write cannot complete.
    DOM::setAttribute(root, u"a", std::u16string(8192, u'x'));
    DOM::appendRootElement(document, root);
    const auto path = folder / "doc.xml";
    for (bool formatted : {false, true}) {
        SCOPED_TRACE(formatted ? "formatted" : "plain");
        std::ofstream(path, std::ios::binary) << "<old/>";
        const int outcome = qortest::runOnFullDisk(
            [&] {
                // The plain saver refuses by answering false and the formatted one by throwing;
                // both become 0 here. Only a save that claims success gives 1.
                try {
                    return (formatted ? DOM::saveDocumentFormatted : DOM::saveDocument)(
                               document, fromUTF8(path.string()))
                               ? 1
                               : 0;
                } catch (const Exception&) {
                    return 0;
                }
            },
            1024);
        EXPECT_EQ(0, outcome);
        EXPECT_EQ(readFile(path), "<old/>");
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            EXPECT_EQ(std::string::npos,
                      entry.path().filename().string().find(".tmp"));  // nothing left beside
        }
    }
}

TEST(DOM, EntitiesStandingForMoreTextThanTheDocumentAreRefused) {
    qortest::TempFolder folder;
    struct Case {
        const char* name;
        std::string document;
        bool loads;
    };
    // The refused documents are short but refer to their entities over and over, directly or
    // through several levels. The last one shows that entities as such are allowed: "inner" is
    // used twice and yields 10 characters, fewer than the 49 bytes of the document.
    const Case cases[] = {
        {"nested entities", xmltest::nestedEntities("r", 5, "lol") + "<r>&a5;</r>", false},
        {"nested entities in an attribute", xmltest::nestedEntities("r", 5, "lol") + "<r a='&a5;'/>", false},
        {"one large entity used often",
         xmltest::largeEntity("r") + "<r a='&big;'>" + xmltest::references(100) + "</r>", false},
        {"entities within the document's size", "<!DOCTYPE r [<!ENTITY e 'inner'>]><r>a&e;b&e;</r>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "doc.xml";
        std::ofstream(path, std::ios::binary) << c.document;
        DOM::Node document = DOM::createFreeThreadedDocument();
        bool loaded = true;
        try {
            DOM::loadDocument(document, fromUTF8(path.string()));
        } catch (const DOM::SAXParseException& e) {
            loaded = false;
            EXPECT_LT(e.errorCode, 0);
        }
        EXPECT_EQ(loaded, c.loads);
    }
}

TEST(DOM, WrongKindsOfNodeRaiseEPointer) {
    DOM::Node document;
    ASSERT_TRUE(DOM::createDocument(document));
    DOM::Node text = DOM::createTextNode(document, u"t");
    DOM::Node element = DOM::createElement(document, u"e", u"");
    // Turns a call into its error code, with 0 for a call that did not throw. Exceptions other
    // than COMException pass through and fail the test.
    auto code = [](auto&& call) {
        try {
            call();
        } catch (const COMException& e) {
            return e.errorCode;
        }
        return 0;
    };
    EXPECT_EQ(code([&] { DOM::setAttribute(text, u"a", u"b"); }), platform::E_POINTER);
    EXPECT_EQ(code([&] { DOM::setAttribute(DOM::Node(), u"a", u"b"); }), platform::E_POINTER);
    EXPECT_EQ(code([&] { DOM::createElement(element, u"x", u""); }), platform::E_POINTER);
    EXPECT_EQ(code([&] { DOM::appendElement(element, text); }), platform::E_POINTER);
    EXPECT_EQ(code([&] { setDocumentProperty(element, u"AllowDocumentFunction", true); }),
              platform::E_POINTER);
    // For bad names, and for an element added to itself, which would make the tree a loop, the
    // check asks just for some failure code, as negative values are failures.
    EXPECT_LT(code([&] { DOM::createElement(document, u"", u""); }), 0);
    EXPECT_LT(code([&] { DOM::createElement(document, u"a b", u""); }), 0);
    EXPECT_LT(code([&] { DOM::appendElement(element, element); }), 0);
    // Two text nodes side by side stay two nodes, and both stay usable.
    DOM::Node second = DOM::createTextNode(document, u"u");
    DOM::appendText(element, text);
    // The plain libxml2 call for adding a child merges neighbouring text nodes and frees the one
    // added. The variable second would then point to freed memory, so the layer must link the node
    // without merging. Reading second afterwards proves that it is still a node of its own.
    DOM::appendText(element, second);
    EXPECT_EQ(DOM::getXML(element), u"<e>tu</e>");
    EXPECT_EQ(DOM::getXML(second), u"u");
}

}  // namespace
