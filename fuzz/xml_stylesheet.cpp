// XSLT stylesheets: the input is loaded as a stylesheet document (without
// document()), compiled and run over a small document. Refusals come as the
// layer's own answers (false or its exceptions), never anything else.

#include "base/CodePage.h"
#include "base/tests/StreamTestSupport.h"
#include "base/xml/DOM.h"
#include "base/xml/XMLException.h"
#include "base/xml/XSLTransform.h"
#include "fuzz/FuzzSupport.h"

namespace {

DOM::Node sourceDocument() {
    DOM::Node document;
    fuzz::check(DOM::createDocument(document), "no source document");
    DOM::Node root = DOM::createElement(document, u"report", u"");
    DOM::appendRootElement(document, root);
    for (const char16_t* name : {u"first", u"second"}) {
        DOM::Node item = DOM::createElement(document, u"item", u"");
        DOM::setAttribute(item, u"name", name);
        DOM::appendText(item, DOM::createTextNode(document, u"12.5"));
        DOM::appendElement(root, item);
    }
    return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const DOM::Node source = sourceDocument();
    const std::u16string path = fromUTF8(fuzz::writeScratchFile("style.xsl", fuzz::text(data, size)));
    DOM::Node stylesheet = DOM::createFreeThreadedDocument();
    try {
        DOM::loadDocument(stylesheet, path);
    } catch (const DOM::SAXException&) {
        return 0;
    }
    setDocumentProperty(stylesheet, u"AllowDocumentFunction", false);
    XSLTransform transform;
    fuzz::check(transform.create(), "no XSLT template");
    if (!transform.setStylesheet(stylesheet)) {
        return 0;
    }
    transform.addParameter(u"title", u"a & b <c>", u"");
    streamtest::RecordingSink output;
    try {
        transform.transform(source, output);
    } catch (const DOM::XSLTException&) {
    }
    return 0;
}
