#pragma once
// XSL transformations of DOM documents over libxslt. An XSLTransform holds one
// compiled stylesheet and the parameters passed to it (always as text), and
// writes each result into an OutputStream. Stylesheets never write files or
// reach the network; they read further local documents with document() only
// when their document has "AllowDocumentFunction" set. Every failure while
// running a transformation is a DOM::XSLTException.

#include <string>
#include <vector>

#include "base/Reference.h"
#include "base/xml/DOM.h"

class OutputStream;

namespace DOM {
class XSLTemplate;
}

class XSLTransform {
public:
    struct Parameter {
        std::u16string name;
        std::u16string value;
        std::u16string namespaceURI;
    };

    XSLTransform();
    ~XSLTransform();
    XSLTransform(const XSLTransform&) = delete;
    XSLTransform& operator=(const XSLTransform&) = delete;

    // Makes the (empty) template; false when it cannot be made.
    bool create();
    // Compiles the stylesheet document (a free-threaded document) into the template;
    // false when it is refused. COMException E_POINTER before create.
    bool setStylesheet(const DOM::Node& stylesheet);
    void addParameter(const std::u16string& name, const std::u16string& value,
                      const std::u16string& namespaceURI);
    // Runs the stylesheet over the document into the stream; false before create.
    bool transform(const DOM::Node& source, OutputStream& stream);

    const std::vector<Parameter>& getParameters() const { return parameters_; }

private:
    Reference<DOM::XSLTemplate> stylesheet_;
    std::u16string startMode_;
    std::u16string startModeNamespace_;
    std::vector<Parameter> parameters_;
};

namespace DOM {
// Applies a stylesheet document to a document, writing into the stream; false
// when the source is empty.
bool transformNode(const Node& source, const Node& stylesheet, OutputStream& stream);
}  // namespace DOM
