// XML layer: SAX reading through the layer beside raw libxml2 SAX2 on a 50 MB
// document, and a report-sized transformation beside the same work done with
// libxslt directly in this process.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/CodePage.h"
#include "base/OutputStream.h"
#include "base/xml/DOM.h"
#include "base/xml/SAXReader.h"
#include "base/xml/XSLTransform.h"

namespace {

// Two pairs of benchmarks time the same input once through the XML layer and once through the C
// libraries beneath it. The inputs are generated files: largeDocument(), reportData() and
// reportStylesheet() each write theirs on the first call and afterwards return the stored path.
// All of them lie in the folder made here, which is removed with its contents when the process
// ends normally. The benchmarks ask for their paths ahead of the timed loop, so generating the
// files is not measured. The handlers and the output stream only count what reaches them, which
// keeps the consumer's own cost small.
std::filesystem::path benchFolder() {
    static const std::filesystem::path folder = [] {
        // The process id in the name keeps two benchmark processes running at once from sharing a
        // folder, and so from deleting each other's files.
        auto path = std::filesystem::temp_directory_path() / ("qor-bench-xml-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    // Made after the path, so removed before it goes.
    static const struct Cleanup {
        ~Cleanup() {
            // With an error code remove_all reports failure without throwing file system errors;
            // an exception leaving this destructor would terminate the process.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup;
    return folder;
}

// About 50 MB of tool records with attributes, nested elements and text.
const std::string& largeDocument() {
    static const std::string path = [] {
        std::string file = (benchFolder() / "large.xml").string();
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tools "
               "xmlns=\"http://www.varno.example/xml/tools\">\n";
        size_t written = 0;
        // A record has 200 fixed bytes plus the digits of its numbers, so it fits. That matters
        // because snprintf returns the length it wanted to write: if a longer record were cut off,
        // write() below would read past the buffer.
        char line[512];
        // The loop ends by size and not by count: it stops after the record that reaches 50 MiB,
        // so the file ends with a whole record.
        for (int i = 0; written < 50u * 1024 * 1024; ++i) {
            int n =
                std::snprintf(line, sizeof line,
                              "  <tool id=\"%d\" kind=\"flat\" unit=\"mm\">\n"
                              "    <name>Flat end mill %d &amp; holder \xC3\xA4\xC3\xB6</name>\n"
                              "    <diameter>%d.5</diameter>\n"
                              "    <comment>Roughing and finishing of pockets, walls and floors</comment>\n"
                              "  </tool>\n",
                              i, i, i % 40);
            out.write(line, n);
            written += static_cast<size_t>(n);
        }
        out << "</tools>\n";
        // The stream is destroyed as the lambda returns, which flushes and closes the file before
        // a caller can open it.
        return file;
    }();
    return path;
}

// Totals of one parse, reached by the callbacks through the parser's user data pointer.
struct RawCounts {
    size_t elements = 0;
    size_t textBytes = 0;
    size_t idBytes = 0;
};

// libxml2 passes five pointers per attribute: local name, prefix, namespace URI, start of the
// value and its end. The value is not null-terminated, so its length is the distance between the
// last two; id="120" adds 3. Only the local name is compared.
void rawStart(void* data, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int count,
              int, const xmlChar** attributes) {
    auto* counts = static_cast<RawCounts*>(data);
    ++counts->elements;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(attributes[5 * i]), "id") == 0) {
            counts->idBytes += static_cast<size_t>(attributes[5 * i + 4] - attributes[5 * i + 3]);
        }
    }
}

// One run of text can arrive in several calls, for instance around the &amp; in a name, so the
// lengths are added up. They are UTF-8 bytes: each umlaut counts 2 here but 1 in CountingHandler,
// which counts UTF-16 units.
void rawCharacters(void* data, const xmlChar*, int length) {
    static_cast<RawCounts*>(data)->textBytes += static_cast<size_t>(length);
}

void BM_RawLibxml2SAX2(benchmark::State& state) {
    const std::string& path = largeDocument();
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = rawStart;
    handler.characters = rawCharacters;
    for (auto _ : state) {
        RawCounts counts;
        xmlParserCtxtPtr context = xmlCreateFileParserCtxt(path.c_str());
        if (context == nullptr) {
            state.SkipWithError("libxml2 cannot open the document");
            return;
        }
        std::memcpy(context->sax, &handler, sizeof handler);
        // The callbacks cast this pointer to RawCounts. By default it is the context itself, so it
        // has to be set before parsing starts.
        context->userData = &counts;
        xmlCtxtUseOptions(context, XML_PARSE_NONET);
        xmlParseDocument(context);
        xmlFreeParserCtxt(context);
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_RawLibxml2SAX2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The layer's counterpart to rawStart and rawCharacters: it makes the same three counts, but from
// strings already converted to UTF-16.
class CountingHandler : public SAXContentHandler {
public:
    bool startElement(const std::u16string&, const std::u16string&, const std::u16string&,
                      const SAXAttributes& attributes) override {
        ++elements;
        auto id = getAttribute(attributes, u"id");
        // In the large document only the tool elements carry an id; the root and the nested
        // elements take the other way.
        if (id.isValid()) {
            idUnits += id->size();
        }
        return true;
    }
    bool characters(const std::u16string& text) override {
        textUnits += text.size();
        return true;
    }
    size_t elements = 0;
    size_t textUnits = 0;
    size_t idUnits = 0;
};

void BM_LayerSAX(benchmark::State& state) {
    const std::string& path = largeDocument();
    const std::u16string url = fromUTF8(path);
    for (auto _ : state) {
        // Reader and handler are new in each iteration, matching the new context and counts of the
        // raw benchmark.
        SAXReader reader;
        reader.create();
        CountingHandler handler;
        reader.setContentHandler(handler);
        reader.parseURL(url);
        benchmark::DoNotOptimize(handler.elements);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_LayerSAX)->Unit(benchmark::kMillisecond)->UseRealTime();

// A report: about 5,000 operations with their tools and times, about 1 MB.
const std::string& reportData() {
    static const std::string path = [] {
        std::string file = (benchFolder() / "report.xml").string();
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<statistics>\n";
        for (int i = 0; i < 5000; ++i) {
            // Times run through a cycle of 1,000 values (0.25, 7.25, 14.25, ...), so they are not
            // in order in the file and each occurs five times. The stylesheet's sort therefore has
            // both reordering and ties to deal with.
            out << "  <operation id=\"" << i << "\" name=\"Pocket " << i << "\"><tool diameter=\""
                << (i % 20) + 1 << "\">End mill</tool><time>" << (i * 7) % 1000 << ".25</time><length>"
                << i * 3 << ".5</length></operation>\n";
        }
        out << "</statistics>\n";
        return file;
    }();
    return path;
}

// The sort compares times as numbers; as text, 100.25 would come before 21.25. The sum over all
// lengths is 3 * 12,497,500 + 5,000 * 0.5 = 37,495,000.
const std::string& reportStylesheet() {
    static const std::string path = [] {
        std::string file = (benchFolder() / "report.xsl").string();
        std::ofstream out(file, std::ios::binary);
        out << "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
               "<xsl:output method='html' encoding='UTF-8'/><xsl:param name='title'/>"
               "<xsl:template match='/'><html><body><h1><xsl:value-of select='$title'/></h1><table>"
               "<xsl:for-each select='statistics/operation'><xsl:sort select='time' data-type='number'/>"
               "<tr><td><xsl:value-of select='@name'/></td><td><xsl:value-of select='tool/@diameter'/></td>"
               "<td><xsl:value-of select='format-number(time, \"0.00\")'/></td></tr></xsl:for-each>"
               "</table><p>Total <xsl:value-of select='sum(statistics/operation/length)'/></p></body></html>"
               "</xsl:template></xsl:stylesheet>";
        return file;
    }();
    return path;
}

// Discards the output and reports each block as fully written, so the layer's figure contains no
// cost of storing the result.
class CountingOutputStream : public OutputStream {
public:
    size_t write(const void*, size_t size) override {
        bytes += size;
        return size;
    }
    size_t bytes = 0;
};

void BM_LayerXSLTReport(benchmark::State& state) {
    const std::u16string data = fromUTF8(reportData());
    const std::u16string stylesheetPath = fromUTF8(reportStylesheet());
    for (auto _ : state) {
        // Each report loads both documents and compiles the stylesheet, as the reports do.
        XSLTransform transform;
        transform.create();
        DOM::Node stylesheet = DOM::createFreeThreadedDocument();
        DOM::loadDocument(stylesheet, stylesheetPath);
        setDocumentProperty(stylesheet, u"AllowDocumentFunction", true);
        transform.setStylesheet(stylesheet);
        transform.addParameter(u"title", u"Toolpath statistics", u"");
        DOM::Node document = DOM::createFreeThreadedDocument();
        DOM::loadDocument(document, data);
        CountingOutputStream out;
        transform.transform(document, out);
        benchmark::DoNotOptimize(out.bytes);
    }
}
BENCHMARK(BM_LayerXSLTReport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same report with libxslt called directly: both documents loaded and the
// stylesheet compiled each time, as the layer does.
void BM_LibxsltReport(benchmark::State& state) {
    const std::string data = reportData();
    const std::string stylesheetPath = reportStylesheet();
    // Names and values alternate up to the null that ends the list. libxslt evaluates each value
    // as an XPath expression, so the inner quotes are needed to make the title a string literal.
    const char* parameters[] = {"title", "'Toolpath statistics'", nullptr};
    for (auto _ : state) {
        xsltStylesheetPtr stylesheet =
            xsltParseStylesheetFile(reinterpret_cast<const xmlChar*>(stylesheetPath.c_str()));
        xmlDocPtr document = xmlReadFile(data.c_str(), nullptr, XML_PARSE_NONET);
        if (stylesheet == nullptr || document == nullptr) {
            state.SkipWithError("libxslt cannot load the report");
            return;
        }
        xmlDocPtr result = xsltApplyStylesheet(stylesheet, document, parameters);
        xmlChar* text = nullptr;
        int length = 0;
        // The stylesheet is passed again because its xsl:output element decides the method and
        // encoding of the text. The buffer is allocated by libxml2 and belongs to the caller,
        // hence xmlFree below.
        xsltSaveResultToString(&text, &length, result, stylesheet);
        benchmark::DoNotOptimize(length);
        xmlFree(text);
        xmlFreeDoc(result);
        xmlFreeDoc(document);
        // This also frees the document the stylesheet was parsed from, so that one needs no
        // xmlFreeDoc of its own.
        xsltFreeStylesheet(stylesheet);
    }
}
BENCHMARK(BM_LibxsltReport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
