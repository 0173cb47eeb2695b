/*
 * Runs small XSLT stylesheets over a fixed data document and checks the text, return values and
 * exceptions that come out, then does the same for the stream adaptor and for document
 * serialization. A transform test writes its stylesheet into a temporary folder, loads it with the
 * document() setting it needs, and hands it to an XSLTransform, which must be created first, given
 * the stylesheet second and run last. Output lands in an in-memory stream that appends, so a
 * stream used for several calls also shows whether an earlier, refused call wrote something. A
 * second stream that throws on write shows how a stream failure surfaces at each layer. Where a
 * refusal may appear either as an exception or as missing text, the tests accept both and judge by
 * the output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/CodePage.h"
#include "base/OutputStream.h"
#include "base/tests/XmlTestSupport.h"
#include "base/xml/COMStreamToOutputStreamAdaptor.h"
#include "base/xml/DOM.h"
#include "base/xml/XMLException.h"
#include "base/xml/XSLTransform.h"
#include "platform/os/ComApartment.h"
#include "testsupport/TestEnvironment.h"

namespace {

class StringOutputStream : public OutputStream {
public:
    size_t write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
        return size;
    }
    // Records the arguments and returns a fixed 42, a number unrelated to the offset, so that a
    // caller reporting 42 must have taken it from this result and not worked it out itself.
    int64_t seek(int64_t offset, int origin) override {
        lastSeek = {offset, origin};
        return 42;
    }
    std::string text;
    // The pair {-1, -1} stands for "no seek arrived"; no test seeks with origin -1, so the second
    // member alone is enough to tell.
    std::pair<int64_t, int> lastSeek{-1, -1};
};

// Overrides write only, so a seek on it runs the base class's version; the adaptor test relies on
// both failures.
class FailingOutputStream : public OutputStream {
public:
    size_t write(const void*, size_t) override { throw IOException(u"disk full", 112); }
};

// The property is set on the loaded document before a transform sees it, because setStylesheet
// decides about includes and imports with it as well as transform about document().
DOM::Node loadStylesheet(const std::filesystem::path& path, bool allowDocumentFunction) {
    DOM::Node document = DOM::createFreeThreadedDocument();
    DOM::loadDocument(document, fromUTF8(path.string()));
    setDocumentProperty(document, u"AllowDocumentFunction", allowDocumentFunction);
    return document;
}

// Builds a report element holding two items named first and second, in that order, which the
// expected "(first)(second)" depends on. The creation check is an EXPECT because a fatal ASSERT
// can only be used in a function returning void.
DOM::Node dataDocument() {
    DOM::Node document;
    EXPECT_TRUE(DOM::createDocument(document));
    DOM::Node root = DOM::createElement(document, u"report", u"");
    DOM::appendRootElement(document, root);
    for (const char16_t* name : {u"first", u"second"}) {
        DOM::Node item = DOM::createElement(document, u"item", u"");
        DOM::setAttribute(item, u"name", name);
        DOM::appendElement(root, item);
    }
    return document;
}

// Leaves the stylesheet element open: callers append templates and the closing tag. Text output
// brings no XML declaration and no escaping, so results can be compared literally. The first '>'
// in the string ends the stylesheet start tag, and two tests insert an include or import right
// after it; an attribute value containing '>' would break them.
const char* const kHeader =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:output method='text' encoding='UTF-8'/>";

TEST(XSLTransform, NamedParametersReachTheStylesheetAsText) {
    qortest::TempFolder folder;
    qortest::writeFile(folder / "report.xsl",
                       std::string(kHeader) +
                           "<xsl:param name='title'/><xsl:param name='who'/>"
                           "<xsl:template match='/'>[<xsl:value-of select='$title'/>]"
                           "<xsl:for-each select='report/item'>(<xsl:value-of select='@name'/>)"
                           "</xsl:for-each>[<xsl:value-of select='$who'/>]</xsl:template>"
                           "</xsl:stylesheet>");
    XSLTransform transform;
    ASSERT_TRUE(transform.create());
    ASSERT_TRUE(transform.setStylesheet(loadStylesheet(folder / "report.xsl", true)));
    // Holds both kinds of quote, which no single XPath 1.0 string literal can, as well as markup
    // characters. It comes out unchanged only if the value is passed as plain text and not pasted
    // into an expression or into XML.
    transform.addParameter(u"title", u"O'Neil said \"hi\" & <left>", u"");
    transform.addParameter(u"who", u"first", u"");
    // A repeated name replaces the earlier value: the output ends in "[last wins]", with no trace
    // of "first" from the parameter.
    transform.addParameter(u"who", u"last wins", u"");
    StringOutputStream out;
    EXPECT_TRUE(transform.transform(dataDocument(), out));
    EXPECT_EQ(out.text, "[O'Neil said \"hi\" & <left>](first)(second)[last wins]");
    // The object runs again with the same parameters.
    StringOutputStream again;
    EXPECT_TRUE(transform.transform(dataDocument(), again));
    EXPECT_EQ(again.text, out.text);
}

TEST(XSLTransform, TerminatingMessageRaisesWithNegativeCode) {
    qortest::TempFolder folder;
    // The message is padded with two spaces on both sides so that the checks on the first and last
    // character of the description show it arrives trimmed.
    qortest::writeFile(folder / "stop.xsl",
                       std::string(kHeader) +
                           "<xsl:template match='/'>partial<xsl:message terminate='yes'>  Stopped here  "
                           "</xsl:message></xsl:template></xsl:stylesheet>");
    XSLTransform transform;
    ASSERT_TRUE(transform.create());
    ASSERT_TRUE(transform.setStylesheet(loadStylesheet(folder / "stop.xsl", false)));
    StringOutputStream out;
    try {
        transform.transform(dataDocument(), out);
        FAIL() << "no exception";
    } catch (const DOM::XSLTException& e) {
        // The code must be negative, as failing HRESULT values are; the exact number is left open.
        EXPECT_LT(e.errorCode, 0);
        EXPECT_NE(toUTF8(e.description).find("Stopped here"), std::string::npos) << toUTF8(e.description);
        EXPECT_NE(e.description.front(), u' ');
        EXPECT_NE(e.description.back(), u'\n');
        EXPECT_STREQ(e.getClassName(), "DOM::XSLTException");
    }
}

TEST(XSLTransform, StylesheetsNeitherWriteFilesNorReachTheNetwork) {
    qortest::TempFolder folder;
    const std::string target = (folder / "written.txt").string();
    // Spells out its own start tag because kHeader does not declare the exsl prefix, and without
    // extension-element-prefixes the element would be copied to the result instead of being run as
    // an instruction.
    qortest::writeFile(folder / "write.xsl",
                       "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                       "xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>"
                       "<xsl:template match='/'><exsl:document href='" +
                           qortest::fileURL(target) +
                           "' method='text'>leak</exsl:document>done</xsl:template></xsl:stylesheet>");
    XSLTransform transform;
    ASSERT_TRUE(transform.create());
    // document() is allowed here, so the refusal to write cannot be put down to that setting.
    ASSERT_TRUE(transform.setStylesheet(loadStylesheet(folder / "write.xsl", true)));
    StringOutputStream out;
    EXPECT_THROW(transform.transform(dataDocument(), out), DOM::XSLTException);
    // The exception alone would not be enough, since a file could have been created before it was
    // raised.
    EXPECT_FALSE(std::filesystem::exists(target));

    qortest::writeFile(folder / "fetch.xsl",
                       std::string(kHeader) +
                           "<xsl:template match='/'>[<xsl:value-of "
                           "select=\"document('http://127.0.0.1:9/x.xml')\"/>]</xsl:template>"
                           "</xsl:stylesheet>");
    XSLTransform fetch;
    ASSERT_TRUE(fetch.create());
    ASSERT_TRUE(fetch.setStylesheet(loadStylesheet(folder / "fetch.xsl", true)));
    StringOutputStream fetched;
    // Both an exception and a run that yields an empty node set are accepted. The template itself
    // contributes only "[" and "]", so an "x" in the output would have to come from elsewhere.
    try {
        fetch.transform(dataDocument(), fetched);
    } catch (const DOM::XSLTException&) {
    }
    EXPECT_EQ(fetched.text.find("x"), std::string::npos);
}

TEST(XSLTransform, DocumentFunctionReadsLocalFilesOnlyWhenAllowed) {
    qortest::TempFolder folder;
    qortest::writeFile(folder / "extra.xml", "<extra>from the second document</extra>");
    qortest::writeFile(folder / "read.xsl",
                       std::string(kHeader) +
                           "<xsl:template match='/'>[<xsl:value-of select=\"document('extra.xml')\"/>]"
                           "</xsl:template></xsl:stylesheet>");
    // The same stylesheet runs under both settings, so the setting is the only difference between
    // reading the file and not reading it. The relative name extra.xml resolves against the
    // stylesheet's own location.
    for (bool allowed : {true, false}) {
        XSLTransform transform;
        ASSERT_TRUE(transform.create());
        ASSERT_TRUE(transform.setStylesheet(loadStylesheet(folder / "read.xsl", allowed)));
        StringOutputStream out;
        try {
            transform.transform(dataDocument(), out);
        } catch (const DOM::XSLTException&) {
            // An exception is a valid way to refuse, but fails the test when reading was allowed.
            EXPECT_FALSE(allowed);
        }
        // Compares two truth values: with true the text must match exactly, with false it must be
        // anything else, such as "[]" or nothing.
        EXPECT_EQ(out.text == "[from the second document]", allowed) << out.text;
    }
}

// A stylesheet in a folder whose name is no URI as it stands (a space, '#',
// '%', non-ASCII) includes and reads the files beside it, and never the ones
// of the folder above, where a name cut at its '#' would lead.
TEST(XSLTransform, FilesBesideAStylesheetAreFoundInAFolderOfAnyName) {
    qortest::TempFolder folder;
    // Writes the same two file names with a text that depends on the folder, so the output tells
    // which folder a file was read from.
    auto writeNeighbours = [](const std::filesystem::path& at, const std::string& text) {
        qortest::writeFile(at / "common.xsl", std::string(kHeader) + "<xsl:template name='greet'>" + text +
                                                  "</xsl:template></xsl:stylesheet>");
        qortest::writeFile(at / "extra.xml", "<extra>" + text + "</extra>");
    };
    writeNeighbours(folder.path(), "above");
    // "sheets#2/main.xsl" cut at '#' leaves "sheets", whose neighbours are the files saying
    // "above". "a%41b" unescaped once too often becomes "aAb", a folder that does not exist, and
    // the '%' in "100% done" starts no valid escape. The last literal is split because the 'e'
    // would otherwise be read as a further hex digit of \x9f.
    for (const char* name : {"plain", "my sheets", "sheets#2", "100% done", "a%41b",
                             "gr\xc3\xb6\xc3\x9f"
                             "e"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path sheets = folder / name;
        std::filesystem::create_directories(sheets);
        writeNeighbours(sheets, "beside");
        std::string main = kHeader;
        // Places the include directly after the stylesheet start tag, making it a top-level
        // element ahead of xsl:output.
        main.insert(main.find('>') + 1, "<xsl:include href='common.xsl'/>");
        qortest::writeFile(sheets / "main.xsl",
                           main +
                               "<xsl:template match='/'><xsl:call-template name='greet'/>-"
                               "<xsl:value-of select=\"document('extra.xml')\"/>"
                               "</xsl:template></xsl:stylesheet>");
        XSLTransform transform;
        ASSERT_TRUE(transform.create());
        // Records the failure and goes on, so that one bad folder name does not hide the results
        // for the names after it, as an ASSERT would.
        if (!transform.setStylesheet(loadStylesheet(sheets / "main.xsl", true))) {
            ADD_FAILURE() << "the stylesheet does not compile";
            continue;
        }
        StringOutputStream out;
        EXPECT_TRUE(transform.transform(dataDocument(), out));
        // The half before the dash comes through xsl:include at compile time, the half after it
        // through document() at run time; the two lookups can go wrong separately.
        EXPECT_EQ(out.text, "beside-beside");
    }
}

// The network form of a local path ("\\\\tmp\\...\\name" for "/tmp/.../name"), which
// names a share and never the local file.
std::string networkText(const std::filesystem::path& path) {
    // One backslash is added in front and the path's own leading slash becomes the second, so the
    // path must be absolute for the result to begin with two.
    std::string text = "\\" + path.string();
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
}

TEST(XSLTransform, IncludesAndImportsReadLocalFilesWhenDocumentMay) {
    qortest::TempFolder folder;
    qortest::writeFile(
        folder / "common.xsl",
        std::string(kHeader) + "<xsl:template name='greet'>imported</xsl:template></xsl:stylesheet>");
    struct Case {
        // Besides labelling the trace, the name selects the element: one that starts with "import"
        // gives xsl:import, any other gives xsl:include. A new row must be named accordingly.
        const char* name;
        // Held unescaped; the loop below escapes it for the attribute.
        std::string href;
        bool allowed;
        bool compiles;
    };
    // The last three rows allow document() and must still fail to compile, so the reference or the
    // content is what gets refused. In the NUL row, "%00" decoded into a C string would cut the
    // name back to common.xsl, which exists, and the include would wrongly succeed.
    const Case cases[] = {
        {"include", "common.xsl", true, true},
        {"import", "common.xsl", true, true},
        {"include without document()", "common.xsl", false, false},
        {"import without document()", "common.xsl", false, false},
        {"network text", networkText(folder / "common.xsl"), true, false},
        {"file URL with a NUL", qortest::fileURL(folder / "common.xsl") + "%00.txt", true, false},
        {"include of a large entity used often", "bomb.xsl", true, false},
    };
    // About 2,500 characters of entity text and references expand to 100 * 2,000 = 200,000. The
    // template is otherwise an ordinary "greet", so only the expansion sets it apart from
    // common.xsl.
    qortest::writeFile(folder / "bomb.xsl", xmltest::largeEntity("xsl:stylesheet") + kHeader +
                                                "<xsl:template name='greet'>" + xmltest::references(100) +
                                                "</xsl:template></xsl:stylesheet>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An import comes before every other element of the stylesheet.
        const std::string element = std::string(c.name).rfind("import", 0) == 0 ? "import" : "include";
        std::string main = kHeader;
        // The reference as a single-quoted attribute holds it: a folder's name may hold a quote.
        std::string href;
        for (const char ch : c.href) {
            href += ch == '\''  ? std::string("&apos;")
                    : ch == '&' ? std::string("&amp;")
                                : std::string(1, ch);
        }
        main.insert(main.find('>') + 1, "<xsl:" + element + " href='" + href + "'/>");
        qortest::writeFile(folder / "main.xsl",
                           main +
                               "<xsl:template match='/'><xsl:call-template name='greet'/>"
                               "</xsl:template></xsl:stylesheet>");
        XSLTransform transform;
        ASSERT_TRUE(transform.create());
        // Failure to compile is expected as a false return, not an exception, which would end the
        // test here.
        EXPECT_EQ(transform.setStylesheet(loadStylesheet(folder / "main.xsl", c.allowed)), c.compiles);
        if (c.compiles) {
            StringOutputStream out;
            EXPECT_TRUE(transform.transform(dataDocument(), out));
            EXPECT_EQ(out.text, "imported");
        }
    }
}

TEST(XSLTransform, DocumentFunctionRefusesEntityExpansions) {
    qortest::TempFolder folder;
    // The file is small but its root element would expand to 200,000 characters.
    qortest::writeFile(folder / "bomb.xml",
                       xmltest::largeEntity("r") + "<r>" + xmltest::references(100) + "</r>");
    qortest::writeFile(folder / "read.xsl",
                       std::string(kHeader) +
                           "<xsl:template match='/'>[<xsl:value-of select=\"document('bomb.xml')\"/>]"
                           "</xsl:template></xsl:stylesheet>");
    XSLTransform transform;
    ASSERT_TRUE(transform.create());
    ASSERT_TRUE(transform.setStylesheet(loadStylesheet(folder / "read.xsl", true)));
    StringOutputStream out;
    try {
        transform.transform(dataDocument(), out);
    } catch (const DOM::XSLTException&) {
    }
    // The bound separates the two outcomes widely: a refused document leaves at most a few
    // characters such as the brackets, an expanded one far more than 1,000.
    EXPECT_LT(out.text.size(), 1000u);
}

TEST(XSLTransform, DocumentFunctionRefusesAnEntityBombWhileItIsParsed) {
    qortest::TempFolder folder;
    qortest::writeFile(folder / "bomb.xml", xmltest::entityBomb("r", false));
    qortest::writeFile(folder / "read.xsl",
                       std::string(kHeader) +
                           "<xsl:template match='/'>[<xsl:value-of select=\"document('bomb.xml')\"/>]"
                           "</xsl:template></xsl:stylesheet>");
    // Runs in a child process with a time limit because a parser that expands everything first
    // would hang the whole test program. The result is a number since the lambda reports through
    // its return value: 0 for refused, 1 for too much text, 2 when the stylesheet could not be set
    // up.
    const int outcome = qortest::runInChild(
        [&] {
            XSLTransform transform;
            if (!transform.create() || !transform.setStylesheet(loadStylesheet(folder / "read.xsl", true)))
                return 2;
            StringOutputStream out;
            try {
                transform.transform(dataDocument(), out);
            } catch (const DOM::XSLTException&) {
            }
            return out.text.size() < 1000 ? 0 : 1;
        },
        xmltest::kBombLimit);
    EXPECT_EQ(0, outcome);
}

TEST(XSLTransform, RefusalsAndEmptyCases) {
    qortest::TempFolder folder;
    StringOutputStream out;
    XSLTransform notCreated;
    // Without create(), transform returns false and leaves the stream untouched, while
    // setStylesheet throws; callers have to handle the two differently.
    EXPECT_FALSE(notCreated.transform(dataDocument(), out));
    EXPECT_TRUE(out.text.empty());
    EXPECT_THROW(notCreated.setStylesheet(DOM::createFreeThreadedDocument()), COMException);

    // An unknown element in the XSLT namespace is an error in a version 1.0 stylesheet, and it
    // shows up as a false return from setStylesheet.
    qortest::writeFile(folder / "bad.xsl",
                       "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                       "<xsl:template match='/'><xsl:no-such-thing/></xsl:template></xsl:stylesheet>");
    XSLTransform transform;
    ASSERT_TRUE(transform.create());
    EXPECT_FALSE(transform.setStylesheet(loadStylesheet(folder / "bad.xsl", false)));

    qortest::writeFile(folder / "copy.xsl",
                       std::string(kHeader) + "<xsl:template match='/'>ok</xsl:template></xsl:stylesheet>");
    DOM::Node stylesheet = loadStylesheet(folder / "copy.xsl", false);
    // An empty source node gives false, whereas an element that was created but never placed in
    // its document raises E_POINTER with no description.
    EXPECT_FALSE(DOM::transformNode(DOM::Node(), stylesheet, out));
    DOM::Node data = dataDocument();
    DOM::Node element = DOM::createElement(data, u"e", u"");
    try {
        DOM::transformNode(element, stylesheet, out);
        FAIL() << "no exception";
    } catch (const DOM::XSLTException& e) {
        EXPECT_EQ(e.errorCode, platform::E_POINTER);
        EXPECT_TRUE(e.description.empty());
    }
    EXPECT_TRUE(DOM::transformNode(data, stylesheet, out));
    // The stream has served every call since the start of the test, so exactly "ok" also shows
    // that the refused ones wrote nothing.
    EXPECT_EQ(out.text, "ok");

    FailingOutputStream failing;
    // The stream's IOException does not reach the caller as such; it arrives as an XSLTException.
    EXPECT_THROW(DOM::transformNode(data, stylesheet, failing), DOM::XSLTException);
}

TEST(COMStreamToOutputStreamAdaptor, PassesWritesAndSeeksAndSwallowsFailures) {
    StringOutputStream out;
    COMStreamToOutputStreamAdaptor adaptor(&out);
    uint32_t written = 0;
    EXPECT_EQ(adaptor.write("abc", 3, &written), platform::S_OK);
    EXPECT_EQ(written, 3u);
    // The count pointer is optional; a null one must not stop the write.
    EXPECT_EQ(adaptor.write("d", 1, nullptr), platform::S_OK);
    EXPECT_EQ(out.text, "abcd");
    uint64_t position = 0;
    EXPECT_EQ(adaptor.seek(-2, 2, &position), platform::S_OK);
    EXPECT_EQ(position, 42u);
    EXPECT_EQ(out.lastSeek, (std::pair<int64_t, int>(-2, 2)));
    // Reset to the marker so the next check can show that origin 3, beyond the valid 0 to 2, is
    // rejected before the stream is called.
    out.lastSeek = {-1, -1};
    EXPECT_EQ(adaptor.seek(0, 3, &position), platform::E_FAIL);
    EXPECT_EQ(out.lastSeek.second, -1);
    EXPECT_EQ(adaptor.read(nullptr, 1, nullptr), platform::E_NOTIMPL);
    // Setting a size and committing report success although nothing is done to the text, unlike
    // read, which is answered as not implemented.
    EXPECT_EQ(adaptor.setSize(10), platform::S_OK);
    EXPECT_EQ(adaptor.commit(0), platform::S_OK);

    // An adaptor built without a stream fails each write with a code instead of following a null
    // pointer.
    COMStreamToOutputStreamAdaptor empty;
    EXPECT_EQ(empty.write("x", 1, &written), platform::E_FAIL);
    FailingOutputStream failing;
    COMStreamToOutputStreamAdaptor failingAdaptor(&failing);
    // The exception thrown by the stream stops at the adaptor and becomes E_FAIL, since COM
    // callers expect result codes.
    EXPECT_EQ(failingAdaptor.write("x", 1, &written), platform::E_FAIL);
    EXPECT_EQ(failingAdaptor.seek(0, 0, nullptr), platform::E_FAIL);  // the base stream cannot seek
}

TEST(COMStreamToOutputStreamAdaptor, InterfaceRowsAnswerAsAStreamThatOnlyWrites) {
    StringOutputStream out;
    COMStreamToOutputStreamAdaptor adaptor(&out);
    const platform::InterfaceId persist{0x0000010C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    struct Query {
        platform::InterfaceId id;
        int32_t result;
        void* object;
    } queries[] = {
        {platform::kIidUnknown, platform::S_OK, &adaptor},
        {platform::kIidSequentialStream, platform::S_OK, &adaptor},
        {platform::kIidStream, platform::S_OK, &adaptor},
        {persist, platform::E_NOINTERFACE, nullptr},
    };
    // The three supported ids must yield the very same address, and an unsupported one must set
    // the pointer to null, as COM requires.
    for (const Query& query : queries) {
        void* object = &out;  // overwritten either way
        EXPECT_EQ(adaptor.queryInterface(query.id, &object), query.result) << query.id.data1;
        EXPECT_EQ(object, query.object) << query.id.data1;
    }
    EXPECT_EQ(adaptor.queryInterface(platform::kIidStream, nullptr), platform::E_POINTER);
    // The count stays at 1 whatever is called, so references do not govern the lifetime: whoever
    // owns the adaptor, here the stack, must keep it alive while it is in use.
    EXPECT_EQ(adaptor.addRef(), 1u);
    EXPECT_EQ(adaptor.addRef(), 1u);
    EXPECT_EQ(adaptor.release(), 1u);

    uint64_t read = 7;
    uint64_t written = 7;
    COMStreamToOutputStreamAdaptor* clone = &adaptor;
    // The calls run as the array is filled; the loop afterwards only compares their results.
    const int32_t refused[] = {
        adaptor.copyTo(&adaptor, 10, &read, &written),
        adaptor.revert(),
        adaptor.lockRegion(0, 10, 1),
        adaptor.unlockRegion(0, 10, 1),
        adaptor.stat(nullptr, 0),
        adaptor.clone(&clone),
    };
    for (int32_t result : refused) {
        EXPECT_EQ(result, platform::E_FAIL);
    }
    EXPECT_EQ(out.text, "");  // none of them touched the stream
    EXPECT_EQ(out.lastSeek.second, -1);
}

TEST(DOM, SerializeDocumentIntoAStream) {
    DOM::Node document;
    ASSERT_TRUE(DOM::createDocument(document));
    DOM::appendRootElement(document, DOM::createElement(document, u"root", u"urn:r"));
    StringOutputStream out;
    COMStreamToOutputStreamAdaptor adaptor(&out);
    EXPECT_TRUE(DOM::serializeDocument(document, adaptor));
    // Searching backwards from position 0 can match only at the very start, so the UTF-8 byte
    // order mark must be the first three bytes, directly followed by the declaration.
    EXPECT_EQ(out.text.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << out.text;
    EXPECT_NE(out.text.find("<root xmlns=\"urn:r\"/>"), std::string::npos);
    FailingOutputStream failing;
    COMStreamToOutputStreamAdaptor failingAdaptor(&failing);
    // The adaptor turns the stream's exception into E_FAIL, and serializeDocument turns the
    // failure into a COMException, so a failed write is not lost on the way.
    EXPECT_THROW(DOM::serializeDocument(document, failingAdaptor), COMException);
}

}  // namespace
