/*
 * Tidies, checks and writes one tool record. Normalizing changes the record, validating only
 * reports doubtful values as translated texts, and exporting builds an XML element that can stand
 * in a larger document or in one of its own. Exporting neither normalizes nor validates first, so
 * a caller that wants tidy feed rates in the file has to normalize beforehand.
 */
#include "qor/tools/ToolSpecification.h"

#include <utility>

#include "base/CodePage.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/xml/DOM.h"
#include "qor/tools/AttributeHelpers.h"
#include "qor/tools/ToolDocumentSupport.h"
#include "qor/tools/ToolWords.h"

namespace {

// These are turned into text only when validate raises them, so a warning follows the locale of
// that moment.
const Message HOLDER_BELOW_ARBOR = "The holder diameter is less than the arbor diameter.";
const Message HOLDER_WITHOUT_LENGTH = "The holder diameter is set without a holder length.";
const Message HOLDER_WITHOUT_DIAMETER = "The holder length is set without a holder diameter.";
const Message NO_SPINDLE_SPEED = "The spindle RPM is set to zero with non-zero feedrates.";
const Message CUTTING_ABOVE_RETRACTION = "The cutting feedrate is higher than the retraction feedrate.";
const Message PLUNGE_ABOVE_RETRACTION = "The plunge feedrate is higher than the retraction feedrate.";

}  // namespace

// The kind is an inherited member, which an initializer list here could not set, so it is assigned
// after the base has been constructed.
ToolSpecification::ToolSpecification() { type = TOOL_BULL_NOSE_END_MILL; }

// Appends without clearing the list, so the warnings of several tools can be gathered in one
// vector. The order is fixed: holder, spindle speed, feed rates.
void ToolSpecification::validate(std::vector<std::u16string>& warnings) const {
    // Each holder section is a diameter and a length; each text is given once.
    const double arbor = getShaftDiameter();
    bool belowArbor = false;
    bool withoutLength = false;
    bool withoutDiameter = false;
    for (const Section& section : holderSections) {
        // A diameter of 0 counts as not set rather than as too small, so it can raise only the
        // missing diameter warning. With an arbor of 12, sections of 20 and 10 set the flag
        // through the second one.
        belowArbor = belowArbor || (section.diameter > 0 && section.diameter < arbor);
        // The negated comparison makes a NaN length count as missing, as a length of 0 does.
        withoutLength = withoutLength || (section.diameter > 0 && !(section.length > 0));
        withoutDiameter = withoutDiameter || (section.length > 0 && !(section.diameter > 0));
    }
    const auto warn = [&warnings](bool condition, const Message& message) {
        if (condition) {
            warnings.push_back(getMessageText(message));
        }
    };
    warn(belowArbor, HOLDER_BELOW_ARBOR);
    warn(withoutLength, HOLDER_WITHOUT_LENGTH);
    warn(withoutDiameter, HOLDER_WITHOUT_DIAMETER);
    warn(spindleSpeed == 0 && (cuttingFeedrate > 0 || plungeFeedrate > 0 || retractionFeedrate > 0),
         NO_SPINDLE_SPEED);
    // Equal rates raise nothing. With a retraction feed rate of 0, a positive cutting or plunge
    // feed rate is reported, so a retraction rate left unset shows up here too.
    warn(cuttingFeedrate > retractionFeedrate, CUTTING_ABOVE_RETRACTION);
    warn(plungeFeedrate > retractionFeedrate, PLUNGE_ABOVE_RETRACTION);
}

// The string is built at the first call, so it is ready even for a static initializer elsewhere
// that asks for it early, and callers may keep the reference.
const std::u16string& toolNamespace() {
    static const std::u16string uri = u"http://www.varno.example/xml/2004/cnc/tool";
    return uri;
}

void ToolSpecification::normalize() {
    // The qualified name reaches the base version; without it the function would call itself
    // without end.
    NCTool::normalize();
    for (double* feed : {&cuttingFeedrate, &plungeFeedrate, &retractionFeedrate}) {
        // Written as a negation because NaN fails every ordered comparison: a test for <= 0 would
        // let it through.
        if (!(*feed > 0)) {
            *feed = 0;
        }
    }
}

namespace {

// Reals below 1e-9, and NaN, are left out where the element makes them optional.
bool isWritten(double value) { return value >= 1e-9; }

DOM::Node childElement(const DOM::Node& document, const char16_t* name, const std::u16string& namespaceURI) {
    return DOM::createElement(document, name, namespaceURI);
}

// An empty text leaves no element, so the document does not distinguish an empty text from an
// absent one.
void appendTextElement(const DOM::Node& document, const DOM::Node& tool, const char16_t* name,
                       const std::u16string& text, const std::u16string& namespaceURI) {
    if (!text.empty()) {
        const DOM::Node element = childElement(document, name, namespaceURI);
        DOM::appendText(element, DOM::createTextNode(document, text));
        DOM::appendElement(tool, element);
    }
}

void setReal(const DOM::Node& element, const char16_t* name, double value) {
    DOM::setAttribute(element, name, toText(value));
}

}  // namespace

void ToolSpecification::exportToXML(const DOM::Node& document, const DOM::Node& parent,
                                    const std::u16string& namespaceURI) const {
    // Built detached and appended last: a failure leaves the parent as it was.
    const DOM::Node tool = childElement(document, u"tool", namespaceURI);
    setElementAttribute(tool, u"version", u"1.0");
    // A kind without a word (a custom profile) goes as its code, which the readers take back.
    DOM::setAttribute(tool, u"type", toWide(toolTypeWordOrCode(type), CP_UTF8));
    DOM::setAttribute(tool, u"unit", unitName(unit));
    appendTextElement(document, tool, u"description", description, namespaceURI);
    appendTextElement(document, tool, u"manufacturer", manufacturer, namespaceURI);
    appendTextElement(document, tool, u"product-id", productId, namespaceURI);

    // Unlike the texts above, this element and its three numbers are written even when they are 0.
    const DOM::Node nc = childElement(document, u"nc", namespaceURI);
    DOM::setAttribute(nc, u"number", toText(number));
    DOM::setAttribute(nc, u"diameter-offset", toText(static_cast<uint32_t>(diameterOffset)));
    DOM::setAttribute(nc, u"length-offset", toText(static_cast<uint32_t>(lengthOffset)));
    DOM::appendElement(tool, nc);

    const DOM::Node coolantElement = childElement(document, u"coolant", namespaceURI);
    // coolantName and materialName replace a value outside their tables by the first word, so the
    // file holds only words that parseCoolant and parseMaterial accept.
    DOM::setAttribute(coolantElement, u"mode", coolantName(coolant));
    DOM::appendElement(tool, coolantElement);

    const DOM::Node materialElement = childElement(document, u"material", namespaceURI);
    DOM::setAttribute(materialElement, u"name", materialName(material));
    DOM::appendElement(tool, materialElement);

    const DOM::Node body = childElement(document, u"body", namespaceURI);
    // The diameter is written at any value, while the sizes below appear only from 1e-9 up: a
    // taper angle of 0 leaves no attribute, a corner radius of 0.5 does.
    setReal(body, u"diameter", diameter);
    // The shaft diameter comes from the getter, the same value that validate takes as the arbor.
    const std::pair<const char16_t*, double> optional[] = {
        {u"corner-radius", cornerRadius},        {u"taper-angle", taperAngle},
        {u"flute-length", fluteLength},          {u"shoulder-length", shoulderLength},
        {u"shaft-diameter", getShaftDiameter()}, {u"body-length", bodyLength},
    };
    for (const auto& [name, value] : optional) {
        if (isWritten(value)) {
            setReal(body, name, value);
        }
    }
    if (numberOfFlutes != 0) {
        DOM::setAttribute(body, u"number-of-flutes", toText(numberOfFlutes));
    }
    DOM::appendElement(tool, body);

    // Sections keep their order from the list, and a tool without sections gets no holder element
    // at all.
    if (!holderSections.empty()) {
        const DOM::Node holder = childElement(document, u"holder", namespaceURI);
        for (const Section& section : holderSections) {
            const DOM::Node element = childElement(document, u"section", namespaceURI);
            setReal(element, u"diameter", section.diameter);
            setReal(element, u"length", section.length);
            DOM::appendElement(holder, element);
        }
        DOM::appendElement(tool, holder);
    }

    const DOM::Node motion = childElement(document, u"motion", namespaceURI);
    DOM::setAttribute(motion, u"spindle-rpm", toTextG(spindleSpeed));
    setBooleanAttribute(motion, u"clockwise", clockwise);
    setReal(motion, u"cutting-feedrate", cuttingFeedrate);
    setReal(motion, u"plunge-feedrate", plungeFeedrate);
    setReal(motion, u"retraction-feedrate", retractionFeedrate);
    DOM::appendElement(tool, motion);

    const DOM::Node capabilitiesElement = childElement(document, u"capabilities", namespaceURI);
    // Only the two lowest capability bits reach the file; a higher bit is not written.
    setBooleanAttribute(capabilitiesElement, u"finishing", (capabilities & 1U) != 0);
    setBooleanAttribute(capabilitiesElement, u"roughing", (capabilities & 2U) != 0);
    // The minimum diameter may be left out, but both step limits below are written at any value.
    if (isWritten(minimumDiameter)) {
        setReal(capabilitiesElement, u"minimum-diameter", minimumDiameter);
    }
    setReal(capabilitiesElement, u"maximum-axial-step", maximumAxialStep);
    setReal(capabilitiesElement, u"maximum-radial-step", maximumRadialStep);
    DOM::appendElement(tool, capabilitiesElement);

    DOM::appendElement(parent, tool);
}

DOM::Node ToolSpecification::createDocument() const {
    return createToolDocument([this](const DOM::Node& document) {
        // The header goes in before the root, since XML wants its declaration and the stylesheet
        // instruction ahead of the root element.
        appendToolDocumentHeader(document, u"tool.xsl");
        const DOM::Node root = DOM::createElement(document, u"tool", toolNamespace());
        setElementAttribute(root, u"version", u"1.0");
        DOM::appendRootElement(document, root);
        // This nests a second element named tool inside the root of the same name; the data sits
        // in the inner one.
        exportToXML(document, root, toolNamespace());
    });
}
