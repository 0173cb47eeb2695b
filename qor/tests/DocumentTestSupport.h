#pragma once
// Small helpers of the parameters document tests: a set written as UTF-8 text,
// one element cut out of it, and a document made of the given sections.

#include <string>

#include "base/CodePage.h"
#include "base/xml/DOM.h"
#include "qor/parameters/Parameters.h"
#include "qor/document/ParametersDocument.h"

namespace qortest {

inline std::string writtenDocument(const Parameters& set, int32_t unit) {
    return toUTF8(DOM::getXML(createParametersDocument(set, unit)));
}

// The first element of that name with everything inside it; empty when there is none.
inline std::string elementText(const std::string& text, const std::string& name) {
    const size_t start = text.find("<" + name + " ") != std::string::npos ? text.find("<" + name + " ")
                                                                          : text.find("<" + name + ">");
    if (start == std::string::npos) {
        return "";
    }
    const size_t close = text.find('>', start);
    if (text[close - 1] == '/') {
        return text.substr(start, close + 1 - start);
    }
    const std::string end = "</" + name + ">";
    return text.substr(start, text.find(end, start) + end.size() - start);
}

// A millimetre document of the sections given after a linking section.
inline bool readSections(const std::string& sections, Parameters& target) {
    return readParametersFromText(
        fromUTF8("<parameters xmlns='http://www.varno.example/xml/2003/qor-parameters/1.0'>"
                 "<linking unit='millimeters'><retraction-policy policy='full'/></linking>" +
                 sections + "</parameters>"),
        UNIT_MILLIMETERS, target);
}

}  // namespace qortest
