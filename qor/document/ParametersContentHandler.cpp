/*
 * Turns the SAX events of a parameters document into values in target_, tracking the element depth
 * and a state number that tells which section is open. Depth 1 is the root, depth 2 picks a row of
 * kSections, and deeper elements go to that row's reader or are skipped. A false from a start
 * event or from endDocument rejects the document, while values stored up to then stay in the set.
 * A section opens only in state ROOT, so the end events must bring the state back there.
 */
#include "qor/document/ParametersContentHandler.h"

#include "qor/document/EnumerationTexts.h"
#include "qor/document/GeometrySections.h"
#include "qor/document/OperationSection.h"
#include "qor/document/ParameterSections.h"
#include "qor/document/ParametersDocument.h"
#include "qor/document/StrategySections.h"
#include "qor/parameters/Parameters.h"
#include "qor/tools/AttributeHelpers.h"

namespace {

using ElementReader = bool (*)(ParametersContentHandler& handler, const std::u16string& localName,
                               const SAXAttributes& attributes);

// The sections below the root: the state each enters, the strategy a strategy
// section gives the set at its end, and the reader of its child elements.
struct Section {
    const char16_t* element;
    int32_t state;
    Strategy::Type strategy;  // NONE for the other sections
    // When true, the section's unit attribute has to parse and equal the handler's unit_.
    bool checksUnit;
    // Null accepts the children unread.
    ElementReader reader;
};

bool acceptElement(ParametersContentHandler&, const std::u16string&, const SAXAttributes&) { return true; }

using H = ParametersContentHandler;
using S = Strategy;

const Section kSections[] = {
    {u"meta", H::META, S::NONE, false, nullptr},
    {u"tool", H::TOOL, S::NONE, false, nullptr},
    {u"holder", H::HOLDER, S::NONE, false, readHolderElement},
    {u"linking", H::LINKING, S::NONE, true, readLinkingElement},
    {u"swarf", H::SWARF, S::SWARF, true, readStrategySectionElement},
    {u"contour", H::CONTOUR, S::CONTOUR, true, readStrategySectionElement},
    {u"pocket", H::POCKET, S::POCKET, true, readStrategySectionElement},
    {u"facing", H::FACING, S::FACING, true, readStrategySectionElement},
    {u"project", H::PROJECT, S::PROJECT, true, readStrategySectionElement},
    {u"hybrid", H::HYBRID, S::HYBRID, true, readStrategySectionElement},
    {u"horizontal-clearing", H::HORIZONTAL_CLEARING, S::HORIZONTAL_CLEARING, true,
     readStrategySectionElement},
    {u"scallop", H::SCALLOP, S::SCALLOP, true, readStrategySectionElement},
    {u"pencil", H::PENCIL, S::PENCIL, true, readStrategySectionElement},
    {u"parallel", H::PARALLEL, S::PARALLEL, true, readStrategySectionElement},
    {u"parallel-roughing", H::PARALLEL_ROUGHING, S::PARALLEL_ROUGHING, true, readStrategySectionElement},
    {u"radial", H::RADIAL, S::RADIAL, true, readStrategySectionElement},
    {u"spiral", H::SPIRAL, S::SPIRAL, true, readStrategySectionElement},
    {u"adaptive-clearing", H::ADAPTIVE_CLEARING, S::ADAPTIVE_CLEARING, true, readStrategySectionElement},
    // Never written; their children are skipped and their end returns to the root.
    {u"adaptive-clearing-2d", H::ADAPTIVE_CLEARING_2D, S::NONE, true, nullptr},
    {u"pocket-2d", H::POCKET_2D, S::NONE, true, nullptr},
    {u"contour-2d", H::CONTOUR_2D, S::NONE, true, nullptr},
    {u"geometry", H::GEOMETRY, S::NONE, false, readGeometryElement},
    {u"boundaries", H::BOUNDARIES, S::NONE, false, acceptElement},
    {u"fillet", H::FILLET, S::NONE, false, acceptElement},
    {u"toolpath", H::TOOLPATH, S::NONE, false, readToolpathElement},
    {u"operation", H::OPERATION, S::NONE, false, readOperationElement},
};

const Section* findSection(const std::u16string& element) {
    for (const Section& section : kSections) {
        if (element == section.element) {
            return &section;
        }
    }
    return nullptr;
}

// Null for states that are no section's own, such as ROOT. The search takes the first match, so
// two rows must not share a state.
const Section* findSection(int32_t state) {
    for (const Section& section : kSections) {
        if (state == section.state) {
            return &section;
        }
    }
    return nullptr;
}

// A strategy section's rest-material state is the one after its own.
bool isRestMaterialState(int32_t state) {
    // Relies on the numbering of the states: the number after a section with rest material must
    // stay free. If POCKET were CONTOUR + 1, an open pocket section would itself count as
    // contour's rest-material state.
    const Section* section = findSection(state - 1);
    return section != nullptr && state <= H::ADAPTIVE_CLEARING + 1 && section->state >= H::CONTOUR &&
           section->state != H::FACING && section->state != H::PROJECT;
}

}  // namespace

ParametersContentHandler::ParametersContentHandler(int32_t unit, Parameters& target)
    : unit_(unit), target_(target) {}

ParametersContentHandler::~ParametersContentHandler() = default;

bool ParametersContentHandler::startDocument() { return true; }

bool ParametersContentHandler::endDocument() {
    // The policy is checked once the sections have been read, so a text that does not parse fails
    // the read after their values are stored, and the view numbers are then left unresolved.
    const Validified<int> policy = parseRetractionPolicy(Validified<std::u16string>(retractionPolicy_), 0);
    if (!policy.isValid()) {
        return false;
    }
    target_.set<int>(ParameterID::LINKING_RETRACTION_POLICY, *policy);
    resolveViewNumbers(target_);
    return true;
}

bool ParametersContentHandler::startElement(const std::u16string& namespaceURI,
                                            const std::u16string& localName, const std::u16string&,
                                            const SAXAttributes& attributes) {
    // Applies inside skipped sections too: an element of another namespace stops the read at any
    // depth.
    if (namespaceURI != getParametersNamespace()) {
        return false;
    }
    ++depth_;
    // Leaves characters_ with the text since the latest start tag, which is what the title and
    // comment ends store.
    characters_.clear();
    if (state_ == BEFORE_ROOT) {
        if (depth_ != 1 || localName != u"parameters") {
            return false;
        }
        // A missing version counts as 1.0. The comparison is on the text, so "1" stops the read
        // just as "1.1" does.
        if (getAttribute(attributes, u"version").valueOr(u"1.0") != u"1.0") {
            return false;
        }
        state_ = ROOT;
        return true;
    }
    if (depth_ == 2 && state_ == ROOT) {
        return startSection(localName, attributes);
    }
    // Below a skipped section the state is still ROOT, which has no row, so its children are
    // accepted unread.
    if (depth_ == 3) {
        const Section* section = findSection(state_);
        return section == nullptr || section->reader == nullptr ||
               section->reader(*this, localName, attributes);
    }
    // Children of a rest-material element go to the reader of the enclosing section, which can
    // tell them apart by the handler's state. The check has already found the row for state_ - 1,
    // so the lookup cannot give null.
    if (depth_ == 4 && isRestMaterialState(state_)) {
        const Section* section = findSection(state_ - 1);
        return section->reader == nullptr || section->reader(*this, localName, attributes);
    }
    return true;
}

bool ParametersContentHandler::startSection(const std::u16string& localName,
                                            const SAXAttributes& attributes) {
    const Section* section = findSection(localName);
    if (section == nullptr) {
        // "parameter" and unknown sections: skipped with everything below them.
        return true;
    }
    if (section->checksUnit) {
        const Validified<int> unit = parseUnit(getAttribute(attributes, u"unit"));
        if (!unit.isValid() || *unit != unit_) {
            // Separates a readable but different unit from one that does not parse; both stop the
            // read.
            otherUnit_ = unit.isValid();
            return false;
        }
    }
    // Runs after the unit check, so a section in another unit stores nothing from its own
    // attributes. The geometry check is called for all known sections, not just "geometry", and
    // gets the name to tell them apart.
    if ((section->state == META && !readMetaElement(attributes)) ||
        (section->state == TOOL && !readToolElement(target_, attributes)) ||
        !readGeometrySectionElement(target_, localName, attributes)) {
        return false;
    }
    if (section->state == OPERATION) {
        readOperationSectionElement(target_, attributes);
    }
    // Entered last, so a rejected section leaves the state at ROOT.
    state_ = section->state;
    return true;
}

bool ParametersContentHandler::endElement(const std::u16string& namespaceURI, const std::u16string& localName,
                                          const std::u16string&) {
    (void)namespaceURI;
    if (depth_ == 1 && state_ == ROOT && localName == u"parameters") {
        state_ = BEFORE_ROOT;
    } else if (depth_ == 2 && state_ != ROOT) {
        const Section* section = findSection(state_);
        if (section != nullptr && localName == section->element) {
            state_ = ROOT;
            // With several strategy sections the last one to end wins: pocket followed by contour
            // leaves CONTOUR. Sections with NONE keep the strategy as it is.
            if (section->strategy != Strategy::NONE) {
                target_.set<int>(ParameterID::STRATEGY, section->strategy);
            }
        }
    } else if (depth_ == 3 && isRestMaterialState(state_) && localName == u"rest-material") {
        // Back to the section's own state; without this the section's end tag would not match its
        // row, and neither ROOT nor the strategy would be set.
        --state_;
    } else if (depth_ == 3 && state_ == OPERATION_TITLE && localName == u"title") {
        target_.title = characters_;
        state_ = OPERATION;
    } else if (depth_ == 3 && state_ == OPERATION_COMMENT && localName == u"comment") {
        target_.comment = characters_;
        state_ = OPERATION;
    } else if (depth_ == 3 && state_ == OPERATION_MEMO && localName == u"memo") {
        // The memo's text is not stored here, but the state must still return to OPERATION for the
        // section's end to be recognised.
        state_ = OPERATION;
    }
    // Lowered after the tests above, so an element has the same depth at its end as at its start.
    --depth_;
    return true;
}

bool ParametersContentHandler::characters(const std::u16string& text) {
    // Appends because a SAX parser may deliver one run of text in several pieces.
    characters_ += text;
    return true;
}
