/*
 * Writes and reads the strategy section of a parameters document from the tables of clearing and
 * finishing sections. Writing finds the table entry by the set's strategy, reading finds it by the
 * handler's state; both then work through the entry's rows. Rest material is the special case: its
 * children sit one level deeper, so the writer splits the rows around it and the reader moves to
 * the next state.
 */
#include "qor/document/StrategySections.h"

#include <algorithm>

#include "base/xml/DOM.h"
#include "qor/document/ClearingSections.h"
#include "qor/document/FinishingSections.h"
#include "qor/parameters/Parameters.h"
#include "qor/document/ParametersContentHandler.h"
#include "qor/document/StrategyBlocks.h"
#include "qor/tools/AttributeHelpers.h"

namespace {

template <class Match>
const StrategySection* findSection(Match&& match) {
    for (std::span<const StrategySection> sections : {getClearingSections(), getFinishingSections()}) {
        const auto found = std::ranges::find_if(sections, match);
        if (found != sections.end()) {
            return &*found;
        }
    }
    return nullptr;
}

// Compares the text; without the string_view the == would compare two pointers.
bool isRestMaterial(const SectionRow& row) { return std::u16string_view(row.element) == u"rest-material"; }

}  // namespace

void writeStrategySection(const DOM::Node& document, const Parameters& set, int32_t unit,
                          const std::u16string& namespaceURI, const DOM::Node& root) {
    const int32_t strategy = set.get<int>(ParameterID::STRATEGY);
    const StrategySection* section =
        findSection([&](const StrategySection& candidate) { return candidate.strategy == strategy; });
    // A strategy without a table entry gets no section, and the rest of the document is still
    // written.
    if (section == nullptr) {
        return;
    }
    const DOM::Node element = DOM::createElement(document, section->element, namespaceURI);
    DOM::appendElement(root, element);
    DOM::setAttribute(element, u"unit", unitName(unit));
    // The rest material's children go below its element, between the rows around it.
    const SectionRows& rows = section->rows();
    const auto restMaterial = std::ranges::find_if(rows, isRestMaterial);
    if (restMaterial == rows.end()) {
        writeSectionRows(document, set, namespaceURI, element, rows);
        return;
    }
    // The first range has to end with the rest-material row, because the node that
    // writeSectionRows returns for it becomes the parent of the children. The remaining rows then
    // follow as siblings.
    const auto after = restMaterial + 1;
    writeRestMaterialChildren(document, set, namespaceURI,
                              writeSectionRows(document, set, namespaceURI, element, {rows.begin(), after}));
    writeSectionRows(document, set, namespaceURI, element, {after, rows.end()});
}

bool readStrategySectionElement(ParametersContentHandler& handler, const std::u16string& localName,
                                const SAXAttributes& attributes) {
    const int32_t state = handler.getState();
    const StrategySection* section =
        findSection([&](const StrategySection& candidate) { return candidate.state == state; });
    Parameters& set = handler.getTarget();
    if (section == nullptr) {
        // Inside the rest material of the section whose state is the one before.
        return readRestMaterialChild(set, localName, attributes);
    }
    if (section->readSpecial != nullptr) {
        // Tests whether there is an answer, not what it is: a contained false is returned and ends
        // the read, while nullopt passes the element on to the rows.
        if (const std::optional<bool> read = section->readSpecial(set, localName, attributes)) {
            return *read;
        }
    }
    const SectionRows& rows = section->rows();
    if (!readSectionRows(set, localName, attributes, rows)) {
        return false;
    }
    // Entered only after the element's own attributes were read. For the pocket section, state 11,
    // the children are read in state 12. That number must not belong to a table entry, or the
    // lookup above would find a section instead of falling through to the rest material.
    if (localName == u"rest-material" && std::ranges::any_of(rows, isRestMaterial)) {
        handler.setState(state + 1);
    }
    return true;
}
