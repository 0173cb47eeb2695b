/*
 * Writes a parameter set out as an XML document and reads one back, by three separate paths.
 * Writing builds a DOM tree: createParametersDocument makes the frame, writeParametersElement lets
 * the section writers fill the root, and exportParametersToFile saves the result. Reading a set
 * runs a SAX parse through readParameters, which feeds a ParametersContentHandler that stores
 * straight into the target. Reading just the tool uses ToolSectionReader instead, which works on a
 * copy and hands it over at the end. Failures, including exceptions, come back as an empty node,
 * false or a ParametersRead value.
 */
#include "qor/document/ParametersDocument.h"

#include <memory>

#include "base/CodePage.h"
#include "base/xml/ComInitializer.h"
#include "base/xml/DOM.h"
#include "base/xml/SAXReader.h"
#include "qor/Product.h"
#include "qor/document/GeometrySections.h"
#include "qor/document/OperationSection.h"
#include "qor/document/ParameterSections.h"
#include "qor/document/ParametersContentHandler.h"
#include "qor/document/ReplacedValues.h"
#include "qor/document/StrategySections.h"
#include "qor/parameters/Parameters.h"
#include "qor/tools/AttributeHelpers.h"
#include "qor/tools/ToolSpecification.h"

const std::u16string& getParametersNamespace() {
    static const std::u16string uri = u"http://www.varno.example/xml/2003/qor-parameters/1.0";
    return uri;
}

DOM::Node createParametersDocument(const Parameters& set, int32_t unit) {
    ComInitializer com;
    if (!com.isInitialized()) {
        return {};
    }
    try {
        DOM::Node document;
        if (!DOM::createDocument(document)) {
            return {};
        }
        DOM::appendProcessingInstruction(
            document, DOM::createProcessingInstruction(document, u"xml",
                                                       u"version='1.0' encoding='utf-8' standalone='yes'"));
        const DOM::Node stylesheet = DOM::createProcessingInstruction(
            document, u"xml-stylesheet", u"type='text/xsl' href='qor-parameters.xsl'");
        // The stylesheet link is optional: if the instruction comes back empty the document is
        // built without it.
        if (!stylesheet.isEmpty()) {
            DOM::appendProcessingInstruction(document, stylesheet);
        }
        DOM::appendComment(
            document,
            DOM::createComment(document, u"Use a standards compliant web browser to view this file"));
        DOM::appendComment(
            document, DOM::createComment(document, Product::getTitle() + u" " + Product::getVersionText()));
        // The root is attached once all its sections are written, so an exception from a section
        // writer leaves through the catch below and no half-filled document is returned.
        DOM::appendRootElement(document,
                               writeParametersElement(document, set, unit, getParametersNamespace()));
        return document;
    } catch (...) {
        // A set without an entry a section needs, or a failing DOM call.
        return {};
    }
}

// The calls below fix the order of the sections in the document. Only the linking and strategy
// writers are given the unit. Nothing is caught here, so a section that throws ends the whole
// element and the caller has to handle it.
DOM::Node writeParametersElement(const DOM::Node& document, const Parameters& set, int32_t unit,
                                 const std::u16string& namespaceURI) {
    DOM::Node root = DOM::createElement(document, u"parameters", namespaceURI);
    DOM::setAttribute(root, u"version", u"1.0");
    writeMetaSection(document, namespaceURI, root);
    writeToolSection(document, set, namespaceURI, root);
    writeHolderSection(document, set, namespaceURI, root);
    writeLinkingSection(document, set, unit, namespaceURI, root);
    writeStrategySection(document, set, unit, namespaceURI, root);
    writeGeometrySections(document, set, namespaceURI, root);
    writeOperationSection(document, set, namespaceURI, root);
    return root;
}

bool exportParametersToFile(const Parameters& set, const std::u16string& path, int32_t unit) {
    try {
        // The node returned below outlives the ComInitializer inside createParametersDocument.
        // This one is declared before the node and so destroyed after it, which keeps it in place
        // for the save and for the node's release.
        ComInitializer com;
        const DOM::Node document = createParametersDocument(set, unit);
        return !document.isEmpty() && DOM::saveDocument(document, path);
    } catch (...) {
        return false;
    }
}

namespace {

// Shared by the text and file readers, which differ only in the `parse` callable: it gets the
// prepared SAXReader and returns whether the whole input was parsed.
template <class Parse>
ParametersRead readParameters(int32_t unit, Parameters& target, Parse&& parse) {
    ComInitializer com;
    if (!com.isInitialized()) {
        return ParametersRead::FAILED;
    }
    // Declared outside the try block for two reasons: its other-unit flag must still be readable
    // after an exception, and it must outlive the reader, which is given a reference to it.
    std::unique_ptr<ParametersContentHandler> handler;
    try {
        SAXReader reader;
        if (!reader.create()) {
            return ParametersRead::FAILED;
        }
        handler = std::make_unique<ParametersContentHandler>(unit, target);
        reader.setContentHandler(*handler);
        if (parse(reader)) {
            return ParametersRead::WHOLE;
        }
    } catch (...) {
        // Parse errors of files arrive as exceptions.
    }
    // Reached when the parse returned false and when it threw. The handler's flag separates a unit
    // mismatch from other failures; a null handler means the exception came before there was
    // anything to ask.
    return handler != nullptr && handler->isOfOtherUnit() ? ParametersRead::OTHER_UNIT
                                                          : ParametersRead::FAILED;
}

// The tool section of a document: its kind and unit, then the values of its
// children, over a copy of the tool.
class ToolSectionReader final : public SAXContentHandler {
public:
    explicit ToolSectionReader(const ToolSpecification& tool) : tool(tool) {}

    bool startElement(const std::u16string&, const std::u16string& localName, const std::u16string&,
                      const SAXAttributes& attributes) override {
        // Counted before the tests, so the root is at depth 1, the sections at 2 and their
        // children at 3. Anything deeper is ignored, but still counted to keep endElement in step.
        ++depth_;
        if (depth_ == 2) {
            inTool_ = localName == u"tool";
            if (inTool_) {
                const Validified<std::u16string> type = getAttribute(attributes, u"type");
                const Validified<int> code =
                    type.isValid() ? parseToolType(toUTF8(*type)) : Validified<int>();
                const Validified<int> unit = parseUnit(getAttribute(attributes, u"unit"));
                // Kind and unit are accepted together or not at all. With an unknown type and a
                // valid unit, neither is stored and `found` is false, so readToolFromFile drops
                // the copy whatever the children put into it.
                found = code.isValid() && unit.isValid();
                if (found) {
                    tool.type = *code;
                    tool.unit = *unit;
                }
            }
        } else if (depth_ == 3 && inTool_) {
            // What cannot be read stays the tool's, as said.
            const auto number = [&](const char16_t* attribute, double& value) {
                // The current value doubles as the fallback, so an absent or unreadable attribute
                // changes nothing. The name passed on serves the replacement message: a bad
                // corner-radius on `tip` is reported as "tool tip corner radius".
                value =
                    readNumber(getAttribute(attributes, attribute), value, u"tool " + localName, attribute);
            };
            const auto length = [&](double& value) { number(u"length", value); };
            if (localName == u"number") {
                tool.number = parseUnsignedOr(getAttribute(attributes, u"value"), tool.number);
            } else if (localName == u"tip") {
                number(u"diameter", tool.diameter);
                number(u"corner-radius", tool.cornerRadius);
                number(u"taper-angle", tool.taperAngle);
            } else if (localName == u"body") {
                length(tool.bodyLength);
            } else if (localName == u"shoulder") {
                length(tool.shoulderLength);
            } else if (localName == u"flute") {
                length(tool.fluteLength);
            }
        }
        return true;
    }
    bool endElement(const std::u16string&, const std::u16string&, const std::u16string&) override {
        // Tested before the decrement, so that depth 2 here is the same section level as in
        // startElement.
        if (depth_ == 2) {
            inTool_ = false;
        }
        --depth_;
        return true;
    }

    ToolSpecification tool;
    bool found = false;

private:
    int depth_ = 0;
    bool inTool_ = false;
};

}  // namespace

bool readToolFromFile(const std::u16string& path, ToolSpecification& tool) {
    try {
        ComInitializer com;
        SAXReader reader;
        if (!com.isInitialized() || !reader.create()) {
            return false;
        }
        ToolSectionReader section(tool);
        reader.setContentHandler(section);
        // The parse has to succeed to the end of the document, even though the tool section may
        // have been read long before. A file that breaks off after a good tool section still gives
        // false.
        if (!reader.parseURL(path) || !section.found) {
            return false;
        }
        // The caller's tool is first touched here, after every check has passed.
        tool = section.tool;
        return true;
    } catch (...) {
        return false;
    }
}

bool readParametersFromText(const std::u16string& text, int32_t unit, Parameters& target) {
    // OTHER_UNIT and FAILED both become false; a caller that must tell them apart uses the
    // function below.
    return readParametersFromTextInUnit(text, unit, target) == ParametersRead::WHOLE;
}

ParametersRead readParametersFromTextInUnit(const std::u16string& text, int32_t unit, Parameters& target) {
    return readParameters(unit, target, [&](SAXReader& reader) { return reader.parse(text); });
}

bool readParametersFromFile(const std::u16string& path, int32_t unit, Parameters& target) {
    return readParameters(unit, target, [&](SAXReader& reader) { return reader.parseURL(path); }) ==
           ParametersRead::WHOLE;
}
