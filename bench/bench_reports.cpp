// Setup sheets: the parameters document of an operation turned into its page
// by "html-setup-sheet.xsl" through the XML layer, beside the same files done
// as xsltproc does them with libxslt in this process (stylesheet and document
// parsed from their files, the parameters quoted, the result saved to a file).
// Both runs write the page to a file.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "base/CodePage.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/xml/DOM.h"
#include "base/xml/XSLTransform.h"
#include "qor/document/ParametersDocument.h"
#include "qor/parameters/Parameters.h"

namespace {

namespace fs = std::filesystem;

size_t countAttributes(const _xmlNode* node) {
    size_t count = 0;
    for (; node != nullptr; node = node->next) {
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            ++count;
        }
        count += countAttributes(node->children);
    }
    return count;
}

// The parameters document with the most attributes among the strategies, saved to a file.
struct Source {
    fs::path file;
    DOM::Node document;
    size_t attributes = 0;
};
const Source& source() {
    static const Source made = [] {
        Source best;
        for (int type = 0; type < Strategy::NONE; ++type) {
            DOM::Node document = createParametersDocument(
                Parameters(static_cast<Strategy::Type>(type), UNIT_MILLIMETERS), UNIT_MILLIMETERS);
            if (document.isEmpty()) {
                continue;
            }
            const size_t attributes = countAttributes(document.get());
            if (attributes > best.attributes) {
                best.document = document;
                best.attributes = attributes;
            }
        }
        best.file = qorbench::scratchFolder() / "operation.param.xml";
        DOM::saveDocument(best.document, fromUTF8(best.file.string()));
        return best;
    }();
    return made;
}

const fs::path kStylesheet = fs::path(QOR_STYLESHEET_FOLDER) / "html-setup-sheet.xsl";

// The page's 39 parameters with values of the usual length.
std::vector<std::pair<std::string, std::string>> pageParameters() {
    std::vector<std::pair<std::string, std::string>> list = {
        {"product", "Lumaro for Mastercam"},
        {"version", "24.0.0.32854"},
        {"unit", "millimeters"},
        {"geometry", "file:///home/shop/parts/mould.emcam"},
        {"date", "Thursday, December 17, 2026"},
        {"time", "10:15"},
        {"machine-name", "workstation"},
        {"locale-url", "file:///opt/qor/locales/de.xml"},
        {"locale-name", "Deutsch"},
        {"locale-country", "de"},
        {"operation-id", "3"},
        {"geometry-image-url", "geometry3.bmp"},
        {"tool-image-url", "tool3.bmp"}};
    for (const char* box : {"geometry", "toolpath"}) {
        for (const char* axis : {"x", "y", "z"}) {
            list.emplace_back(std::string(box) + "-minimum-" + axis, "-12.5");
            list.emplace_back(std::string(box) + "-maximum-" + axis, "112.5");
        }
    }
    for (const char* name :
         {"toolpath-rapid-distance", "toolpath-lead-distance", "toolpath-cutting-distance",
          "toolpath-number-of-rapid", "toolpath-number-of-linear", "toolpath-number-of-circular",
          "toolpath-minimum-arc-radius", "toolpath-maximum-arc-radius", "toolpath-minimum-arc-chord-length",
          "toolpath-maximum-arc-chord-length", "toolpath-minimum-feedrate", "toolpath-maximum-feedrate",
          "toolpath-average-feedrate", "toolpath-machining-time"}) {
        list.emplace_back(name, "1234.5");
    }
    return list;
}

// As the setup sheet does it: the stylesheet loaded and compiled, the built
// document transformed into the page file, which is put in place whole.
void BM_SetupSheetPage_Layer(benchmark::State& state) {
    const Source& src = source();
    const std::u16string page = fromUTF8((qorbench::scratchFolder() / "layer.html").string());
    for (auto _ : state) {
        const DOM::Node stylesheet = DOM::createFreeThreadedDocument();
        DOM::loadDocument(stylesheet, fromUTF8(kStylesheet.string()));
        setDocumentProperty(stylesheet, u"AllowDocumentFunction", true);
        XSLTransform transform;
        transform.create();
        if (!transform.setStylesheet(stylesheet)) {
            state.SkipWithError("the stylesheet does not compile");
            break;
        }
        for (const auto& [name, value] : pageParameters()) {
            transform.addParameter(fromUTF8(name), fromUTF8(value), u"");
        }
        ReplacingFileOutputStream output(page);
        transform.transform(src.document, output);
        output.commit();
    }
    state.counters["attributes"] = static_cast<double>(src.attributes);
}
BENCHMARK(BM_SetupSheetPage_Layer)->Unit(benchmark::kMillisecond);

// As xsltproc does it with --stringparam for each parameter and -o.
void BM_SetupSheetPage_Xsltproc(benchmark::State& state) {
    const Source& src = source();
    const std::string page = (qorbench::scratchFolder() / "xsltproc.html").string();
    std::vector<std::string> texts;
    for (const auto& [name, value] : pageParameters()) {
        texts.push_back(name);
        texts.push_back(value);
    }
    for (auto _ : state) {
        xsltStylesheetPtr stylesheet =
            xsltParseStylesheetFile(reinterpret_cast<const xmlChar*>(kStylesheet.c_str()));
        xmlDocPtr document = xmlReadFile(src.file.c_str(), nullptr, XML_PARSE_NONET);
        xsltTransformContextPtr context = xsltNewTransformContext(stylesheet, document);
        for (size_t i = 0; i < texts.size(); i += 2) {
            xsltQuoteOneUserParam(context, reinterpret_cast<const xmlChar*>(texts[i].c_str()),
                                  reinterpret_cast<const xmlChar*>(texts[i + 1].c_str()));
        }
        xmlDocPtr result = xsltApplyStylesheetUser(stylesheet, document, nullptr, nullptr, nullptr, context);
        xsltSaveResultToFilename(page.c_str(), result, stylesheet, 0);
        xmlFreeDoc(result);
        xsltFreeTransformContext(context);
        xmlFreeDoc(document);
        xsltFreeStylesheet(stylesheet);
    }
    state.counters["attributes"] = static_cast<double>(src.attributes);
}
BENCHMARK(BM_SetupSheetPage_Xsltproc)->Unit(benchmark::kMillisecond);

}  // namespace
