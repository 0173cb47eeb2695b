/*
 * Writes and reads the operation part of a parameter document: numbers, texts, the batch flag and
 * three views. The kViews table drives the views in both directions and links an element name to a
 * member of the set. A view is written as a standard plane name where possible and otherwise as a
 * matrix. Reading a matrix leaves the plane number at 0 as a mark, and resolveViewNumbers must run
 * after the reading to replace that mark with a number from the host.
 */
#include "qor/document/OperationSection.h"

#include <cmath>

#include "base/TextConversion.h"
#include "base/xml/DOM.h"
#include "base/xml/SAXContentHandler.h"
#include "qor/document/EnumerationTexts.h"
#include "qor/document/ParameterSections.h"
#include "qor/parameters/Parameters.h"
#include "qor/document/ParametersContentHandler.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/tools/AttributeHelpers.h"

namespace {

// Coordinates below this magnitude are written as 0.
constexpr double kNegligible = 1e-9;

// Removes rounding residue from rotations: 6e-17 becomes 0, and a tiny negative value or a
// negative zero loses its sign.
double written(double value) { return std::fabs(value) < kNegligible ? 0.0 : value; }

// Gives the form "(x, y, z)", which readView takes back through parsePoint.
std::u16string pointText(const Vector3D& point) {
    return u"(" + toTextG(written(point.x)) + u", " + toTextG(written(point.y)) + u", " +
           toTextG(written(point.z)) + u")";
}

// Elements are joined by single spaces in the order in which the matrix stores them; the empty
// test keeps a space from leading the text.
std::u16string matrixText(const Matrix3x3& matrix) {
    std::u16string text;
    for (double element : matrix.m) {
        if (!text.empty()) {
            text += u' ';
        }
        text += toTextG(written(element));
    }
    return text;
}

// The member pointer lets one function serve all three views. toolView marks the view whose
// element also carries the work offset.
struct ViewElement {
    const char16_t* name;
    Parameters::View Parameters::*view;
    bool toolView;
};

// The order here is the order in which the view elements are written.
const ViewElement kViews[] = {
    {u"work-view", &Parameters::workView, false},
    {u"tool-view", &Parameters::toolView, true},
    {u"construction-view", &Parameters::constructionView, false},
};

// An empty text produces no element at all, so reading the document back leaves the field
// untouched.
void appendTextElement(const DOM::Node& document, const std::u16string& namespaceURI, const DOM::Node& parent,
                       const std::u16string& name, const std::u16string& text) {
    if (!text.empty()) {
        DOM::appendText(appendSectionElement(document, namespaceURI, parent, name),
                        DOM::createTextNode(document, text));
    }
}

void writeView(const DOM::Node& document, const Parameters& set, const std::u16string& namespaceURI,
               const DOM::Node& operation, const ViewElement& kind) {
    // A nonzero viewNumber means the host holds the plane, and origin and matrix then come from
    // the host instead of from this struct.
    const Parameters::View& view = set.*kind.view;
    // A plain top view at the origin is left out.
    if (view.viewNumber == 0 && !view.origin.isNonZero() && view.planeNumber == VIEW_TOP) {
        return;
    }
    const DOM::Node element = appendSectionElement(document, namespaceURI, operation, kind.name);
    const Vector3D origin = view.viewNumber != 0 ? MasterCam::getViewOrigin(view.viewNumber) : view.origin;
    if (origin.isNonZero()) {
        DOM::setAttribute(element, u"origin", pointText(origin));
    }
    // A negative offset means none is set; readView restores that state with its fallback of -1.
    if (kind.toolView && set.workOffset >= 0) {
        DOM::setAttribute(element, u"work-offset", toText(set.workOffset));
    }
    // A top view reaches this point only because its origin is not zero, and the origin alone
    // describes it.
    if (view.viewNumber == 0 && view.planeNumber == VIEW_TOP) {
        return;
    }
    // A standard plane goes out by name. A host view is written by its matrix even if planeNumber
    // is a standard one, because the name would not carry the host's data.
    if (view.viewNumber == 0 && isStandardView(view.planeNumber)) {
        DOM::setAttribute(element, u"plane", standardViewName(static_cast<StandardView>(view.planeNumber)));
    } else {
        DOM::setAttribute(
            element, u"matrix",
            matrixText(view.viewNumber != 0 ? MasterCam::getViewMatrix(view.viewNumber) : view.matrix));
    }
}

// The origin, and for the tool view the work offset, are stored before the plane or matrix is
// checked, so a false return can leave the view partly changed. With neither plane nor matrix
// present, plane numbers and matrix keep their previous values.
bool readView(Parameters& set, const ViewElement& kind, const SAXAttributes& attributes) {
    const Validified<Vector3D> origin =
        parsePoint(SAXContentHandler::getAttribute(attributes, u"origin"), Vector3D());
    if (!origin.isValid()) {
        return false;
    }
    Parameters::View& view = set.*kind.view;
    view.origin = *origin;
    if (kind.toolView) {
        set.workOffset = parseIntegerOr(SAXContentHandler::getAttribute(attributes, u"work-offset"), -1);
    }
    // A plane wins over a matrix beside it, which is then not looked at.
    if (SAXContentHandler::hasAttribute(attributes, u"plane")) {
        const Validified<int> plane =
            parseStandardView(SAXContentHandler::getAttribute(attributes, u"plane"), VIEW_NONE);
        // A word that parses but names no standard view, such as the VIEW_NONE fallback, is
        // refused too.
        if (!plane.isValid() || !isStandardView(static_cast<uint32_t>(*plane))) {
            return false;
        }
        view.viewNumber = 0;
        view.planeNumber = static_cast<uint32_t>(*plane);
    } else if (SAXContentHandler::hasAttribute(attributes, u"matrix")) {
        // The fallback matrix is filled explicitly, so it does not depend on what a
        // default-constructed matrix holds.
        Matrix3x3 zero;
        for (double& element : zero.m) {
            element = 0;
        }
        const Validified<Matrix3x3> matrix =
            parseMatrix(SAXContentHandler::getAttribute(attributes, u"matrix"), zero);
        if (!matrix.isValid()) {
            return false;
        }
        // The view number is found when the document ends.
        view.viewNumber = 0;
        // Zero is the mark resolveViewNumbers looks for. Leaving the old number here would keep
        // the previous plane and ignore the matrix just read.
        view.planeNumber = 0;
        view.matrix = *matrix;
    }
    return true;
}

}  // namespace

void writeOperationSection(const DOM::Node& document, const Parameters& set,
                           const std::u16string& namespaceURI, const DOM::Node& root) {
    const DOM::Node operation = appendSectionElement(document, namespaceURI, root, u"operation");
    DOM::setAttribute(operation, u"program", toText(set.programNumber));
    DOM::setAttribute(operation, u"sequence-start", toText(set.sequenceStart));
    DOM::setAttribute(operation, u"sequence-increment", toText(set.sequenceIncrement));
    appendTextElement(document, namespaceURI, operation, u"title", set.title);
    appendTextElement(document, namespaceURI, operation, u"comment", set.comment);
    setBooleanAttribute(appendSectionElement(document, namespaceURI, operation, u"batch"), u"value",
                        set.batch);
    for (const ViewElement& kind : kViews) {
        writeView(document, set, namespaceURI, operation, kind);
    }
}

// Missing or unparsable numbers become 0, so values from before the read do not survive this
// element.
void readOperationSectionElement(Parameters& set, const SAXAttributes& attributes) {
    set.programNumber = parseUnsignedOr(SAXContentHandler::getAttribute(attributes, u"program"), 0);
    set.sequenceStart = parseUnsignedOr(SAXContentHandler::getAttribute(attributes, u"sequence-start"), 0);
    set.sequenceIncrement =
        parseUnsignedOr(SAXContentHandler::getAttribute(attributes, u"sequence-increment"), 0);
}

bool readOperationElement(ParametersContentHandler& handler, const std::u16string& localName,
                          const SAXAttributes& attributes) {
    // Title, comment and memo carry their content as character data, which SAX delivers after the
    // start element, so only the state is set here. The writer produces no memo, yet one is
    // accepted. Names that match nothing return true.
    Parameters& set = handler.getTarget();
    if (localName == u"batch") {
        const Validified<bool> batch =
            parseBoolean(SAXContentHandler::getAttribute(attributes, u"value"), false);
        if (!batch.isValid()) {
            return false;
        }
        set.batch = *batch;
    } else if (localName == u"title") {
        handler.setState(ParametersContentHandler::OPERATION_TITLE);
    } else if (localName == u"comment") {
        handler.setState(ParametersContentHandler::OPERATION_COMMENT);
    } else if (localName == u"memo") {
        handler.setState(ParametersContentHandler::OPERATION_MEMO);
    } else {
        for (const ViewElement& kind : kViews) {
            if (localName == kind.name) {
                return readView(set, kind, attributes);
            }
        }
    }
    return true;
}

// Views read from a plane name have a nonzero number and are skipped. The result goes into
// planeNumber, while viewNumber stays as it is.
void resolveViewNumbers(Parameters& set) {
    for (const ViewElement& kind : kViews) {
        Parameters::View& view = set.*kind.view;
        if (view.planeNumber == 0) {
            view.planeNumber = MasterCam::findViewNumber(view.matrix, true);
        }
    }
}
