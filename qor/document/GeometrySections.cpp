/*
 * Writes and reads the geometry, boundaries, fillet and toolpath parts of a parameter document.
 * Constant row tables tie an element and attribute to a parameter and a fallback, and the shared
 * row functions walk them in both directions, so one table entry serves the writer and the reader.
 * Values that do not fit a row are handled by hand: the source URL, the compensation word and the
 * indexed misc values. Readers return false to stop the read and true for elements they do not
 * know. Row-based elements are stored whole or not at all, while misc values go straight into the
 * set.
 */
#include "qor/document/GeometrySections.h"

#include <array>

#include "base/TextConversion.h"
#include "base/xml/DOM.h"
#include "base/xml/SAXContentHandler.h"
#include "qor/document/EnumerationTexts.h"
#include "qor/document/ParameterSections.h"
#include "qor/document/ParametersContentHandler.h"
#include "qor/parameters/Parameters.h"
#include "qor/tools/AttributeHelpers.h"

namespace {

using enum ParameterID;
using R = SectionRow;

// The attribute says whether arcs are created; the parameter whether they are not.
constexpr SectionRow createArcs(const char16_t* attribute, ParameterID id, bool fallback) {
    // The fallback is given in the attribute's sense, before negation: with true, a missing
    // attribute counts as "yes" and the disabling parameter becomes false.
    SectionRow row = yesNoRow(u"arc-filtering", attribute, id, fallback);
    // Both directions flip on this flag. A stored true is written as "no", and "yes" read back
    // gives true != true, so false is stored.
    row.negated = true;
    return row;
}

// The element name in these rows matches the section element itself, because
// readGeometrySectionElement passes that name to readSectionRows. The writer uses
// writeRowAttributes, which sets attributes on a given element and does not look at the row's
// element name.
const SectionRow kGeometryRows[] = {
    emptyWordStops(
        wordRow(u"geometry", u"stl-policy", GEOMETRY_STL_POLICY, kStlPolicyTexts, STL_POLICY_OVERWRITE)),
    realRow(u"geometry", u"tolerance-ratio", GEOMETRY_TOLERANCE_RATIO, 0.5),
};

const SectionRow kBoundariesRows[] = {
    yesNoRow(u"boundaries", u"silhouette", BOUNDARIES_SILHOUETTE, false),
    yesNoRow(u"boundaries", u"follow-containment", BOUNDARIES_FOLLOW_CONTAINMENT, false),
};

const SectionRow kFilletRows[] = {
    yesNoRow(u"fillet", u"apply", FILLET_APPLY, true),
    realRow(u"fillet", u"diameter", FILLET_DIAMETER, 10),
    realRow(u"fillet", u"corner-radius", FILLET_CORNER_RADIUS, 5),
    realRow(u"fillet", u"taper-angle", FILLET_TAPER_ANGLE, 0),
    realRow(u"fillet", u"flute-length", FILLET_FLUTE_LENGTH, 10),
};

// Unlike the three tables above, these rows describe children of the section element. Rows of one
// element must stay adjacent: the writer opens a new element when the name changes, and the reader
// stops at the first row with another name. The arc-filtering group has ten rows, which fits the
// twelve pending entries readSectionRows can hold.
const SectionRow kToolpathRows[] = {
    createArcs(u"create-xy", TOOLPATH_ARC_FILTERING_DISABLE_XY, true),
    createArcs(u"create-xz", TOOLPATH_ARC_FILTERING_DISABLE_XZ, true),
    createArcs(u"create-yz", TOOLPATH_ARC_FILTERING_DISABLE_YZ, true),
    createArcs(u"create-helical", TOOLPATH_ARC_FILTERING_DISABLE_HELICAL, false),
    realRow(u"arc-filtering", u"minimum-radius", TOOLPATH_ARC_FILTERING_MINIMUM_RADIUS, 0.05),
    realRow(u"arc-filtering", u"maximum-radius", TOOLPATH_ARC_FILTERING_MAXIMUM_RADIUS, 100000),
    realRow(u"arc-filtering", u"minimum-chord-length", TOOLPATH_ARC_FILTERING_MINIMUM_CHORD_LENGTH, 0.05),
    realRow(u"arc-filtering", u"tolerance", TOOLPATH_ARC_FILTERING_TOLERANCE, 0.01),
    emptyWordStops(wordRow(u"arc-filtering", u"arc-fitting-mode", TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE,
                           kArcFittingModeTexts, ARC_FITTING_AUTOMATIC)),
    yesNoRow(u"arc-filtering", u"manual-arc-tolerance", TOOLPATH_ARC_FILTERING_MANUAL_ARC_TOLERANCE, false),
    emptyWordStops(wordRow(u"rapid-filtering", u"policy", TOOLPATH_RAPID_FILTERING_POLICY,
                           kRapidFilteringPolicyTexts, RAPID_PRESERVE, R::STOPS)),
    realRow(u"rapid-filtering", u"high-feed-rate", TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE, 0),
    yesNoRow(u"global-filtering", u"enabled", TOOLPATH_GLOBAL_FILTERING_ENABLED, false),
    realRow(u"global-filtering", u"tolerance", TOOLPATH_GLOBAL_FILTERING_TOLERANCE, 0.01),
};

// Must match the length of both arrays in miscValues, since storeMiscValue takes a std::array of
// exactly this size and would not compile with another.
constexpr size_t kMiscCount = 10;

// The position in the array is written as the name attribute, from "0" to "9", and readMiscValue
// turns it back into an index. The order of these elements in a document therefore does not matter
// when reading.
void writeMiscValues(const DOM::Node& document, const Parameters& set, const std::u16string& namespaceURI,
                     const DOM::Node& toolpath) {
    for (unsigned i = 0; i < kMiscCount; ++i) {
        const DOM::Node element = appendSectionElement(document, namespaceURI, toolpath, u"misc-integer");
        DOM::setAttribute(element, u"name", toText(i));
        DOM::setAttribute(element, u"value", toText(set.miscValues.integers[i]));
    }
    for (unsigned i = 0; i < kMiscCount; ++i) {
        const DOM::Node element = appendSectionElement(document, namespaceURI, toolpath, u"misc-real");
        DOM::setAttribute(element, u"name", toText(i));
        DOM::setAttribute(element, u"value", toText(set.miscValues.reals[i]));
    }
}

// Both attributes must be valid; an index beyond the list is skipped so that a
// later writer's longer lists still read.
template <class T>
bool storeMiscValue(const Validified<uint32_t>& index, const Validified<T>& value,
                    std::array<T, kMiscCount>& list) {
    // A missing or malformed name or value stops the whole read, unlike an index that is merely
    // too large.
    if (!index.isValid() || !value.isValid()) {
        return false;
    }
    // With ten entries, name "3" fills list[3], while name "12" stores nothing and still counts as
    // read. The index is unsigned, so no lower bound is needed.
    if (*index < list.size()) {
        list[*index] = *value;
    }
    return true;
}

// The index is parsed the same way for both kinds; only the value's parser and the target list
// depend on the flag. Storing is immediate, so values read earlier stay in the set if a later
// element stops the read.
bool readMiscValue(Parameters& set, bool integer, const SAXAttributes& attributes) {
    const Validified<uint32_t> index =
        parseValidifiedInteger(SAXContentHandler::getAttribute(attributes, u"name"));
    const Validified<std::u16string> text = SAXContentHandler::getAttribute(attributes, u"value");
    return integer ? storeMiscValue(index, parseValidifiedSignedInteger(text), set.miscValues.integers)
                   : storeMiscValue(index, parseAttributeDouble(text), set.miscValues.reals);
}

}  // namespace

void writeGeometrySections(const DOM::Node& document, const Parameters& set,
                           const std::u16string& namespaceURI, const DOM::Node& root) {
    const DOM::Node geometry = appendSectionElement(document, namespaceURI, root, u"geometry");
    writeRowAttributes(geometry, set, kGeometryRows);
    // Without an external file no source element is written, and reading such a document leaves
    // the parameter as it was.
    const std::u16string source = set.get<std::u16string>(GEOMETRY_SOURCE_URL);
    if (!source.empty()) {
        DOM::setAttribute(appendSectionElement(document, namespaceURI, geometry, u"source"), u"url", source);
    }
    writeRowAttributes(appendSectionElement(document, namespaceURI, root, u"boundaries"), set,
                       kBoundariesRows);
    writeRowAttributes(appendSectionElement(document, namespaceURI, root, u"fillet"), set, kFilletRows);

    const DOM::Node toolpath = appendSectionElement(document, namespaceURI, root, u"toolpath");
    // Compensation is an attribute of toolpath itself with its own pair of words, so it is set
    // here and not through kToolpathRows, whose rows become child elements.
    DOM::setAttribute(toolpath, u"compensation", compensationName(set.get<bool>(TOOLPATH_COMPENSATION)));
    writeSectionRows(document, set, namespaceURI, toolpath, kToolpathRows);
    writeMiscValues(document, set, namespaceURI, toolpath);
}

bool readGeometrySectionElement(Parameters& set, const std::u16string& localName,
                                const SAXAttributes& attributes) {
    if (localName == u"geometry") {
        return readSectionRows(set, localName, attributes, kGeometryRows);
    }
    if (localName == u"boundaries") {
        return readSectionRows(set, localName, attributes, kBoundariesRows);
    }
    if (localName == u"fillet") {
        return readSectionRows(set, localName, attributes, kFilletRows);
    }
    if (localName == u"toolpath") {
        // Only the attribute on toolpath is handled here; its children go through
        // readToolpathElement. True is the fallback handed to the parser.
        const Validified<bool> tip =
            parseCompensation(SAXContentHandler::getAttribute(attributes, u"compensation"), true);
        if (!tip.isValid()) {
            return false;
        }
        set.set<bool>(TOOLPATH_COMPENSATION, *tip);
    }
    return true;
}

bool readGeometryElement(ParametersContentHandler& handler, const std::u16string& localName,
                         const SAXAttributes& attributes) {
    // Other elements below geometry are accepted and ignored, but a source element without its url
    // stops the read.
    if (localName != u"source") {
        return true;
    }
    const Validified<std::u16string> url = SAXContentHandler::getAttribute(attributes, u"url");
    if (!url.isValid()) {
        return false;
    }
    handler.getTarget().set<std::u16string>(GEOMETRY_SOURCE_URL, *url);
    return true;
}

bool readToolpathElement(ParametersContentHandler& handler, const std::u16string& localName,
                         const SAXAttributes& attributes) {
    // The misc elements repeat under one name and are told apart by index, which the row tables
    // cannot express, so they are taken out first. A name found in no row passes through
    // readSectionRows as true.
    if (localName == u"misc-integer" || localName == u"misc-real") {
        return readMiscValue(handler.getTarget(), localName == u"misc-integer", attributes);
    }
    return readSectionRows(handler.getTarget(), localName, attributes, kToolpathRows);
}
