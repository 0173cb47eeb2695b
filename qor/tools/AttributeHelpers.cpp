/*
 * Turns the words used in tool documents into codes and back, and reads attribute texts that may
 * be absent. The number helpers that take a fallback use it for absent and malformed text alike,
 * while the tool type, unit and yes-no parsers report unrecognised text as invalid, so that a
 * caller can refuse it. Writing and parsing a tool type go through the same naming function, which
 * keeps the written words readable again.
 */
#include "qor/tools/AttributeHelpers.h"

#include <algorithm>

#include "base/TextConversion.h"
#include "base/xml/DOM.h"
#include "geometry/NCTool.h"

// The NC words, except that parameters documents call kind 6 a spherical end mill.
std::string toolTypeName(int32_t type) {
    return type == TOOL_BALL_END_MILL ? "spherical end mill" : getToolTypeWord(type);
}

std::string toolTypeWordOrCode(int32_t type) {
    const std::string word = toolTypeName(type);
    return word.empty() ? std::to_string(type) : word;
}

Validified<int> parseToolType(const std::string& word) {
    // Comparing through toolTypeName makes kind 6 match "spherical end mill", the word that is
    // written for it.
    for (int32_t type = TOOL_UNSPECIFIED; type <= TOOL_COUNTER_SINK; ++type) {
        if (word == toolTypeName(type)) {
            return type;
        }
    }
    if (word == "flat mill") {
        return static_cast<int>(TOOL_FLAT_END_MILL);
    }
    if (word == "spherical mill") {
        return static_cast<int>(TOOL_BALL_END_MILL);
    }
    if (word == "bullnose mill" || word == "bullnose end mill") {
        return static_cast<int>(TOOL_BULL_NOSE_END_MILL);
    }
    // The code of a kind without a word, as toolTypeWordOrCode writes it.
    if (!word.empty() && word.size() <= 4 &&
        std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // At most four digits keep std::stoi in range. "33" gives 33 because that kind has no
        // word; "5" is refused, since a kind with a word has to be named by it.
        const int code = std::stoi(word);
        if (toolTypeName(code).empty()) {
            return code;
        }
    }
    return {};
}

std::u16string unitName(int32_t unit) { return unit == UNIT_INCHES ? u"inches" : u"millimeters"; }

Validified<int> parseUnit(const Validified<std::u16string>& text) {
    if (text.isValid() && *text == u"inches") {
        return static_cast<int>(UNIT_INCHES);
    }
    if (text.isValid() && *text == u"millimeters") {
        return static_cast<int>(UNIT_MILLIMETERS);
    }
    return {};
}

Validified<bool> parseBoolean(const Validified<std::u16string>& text, bool fallback) {
    // Absence and bad text part here: a missing attribute takes the fallback, but "Yes" or "1"
    // falls through to the end and is invalid.
    if (!text.isValid()) {
        return fallback;
    }
    if (*text == u"yes") {
        return true;
    }
    if (*text == u"no") {
        return false;
    }
    return {};
}

double parseDoubleOr(const Validified<std::u16string>& text, double fallback) {
    // An absent text and a malformed one both come back invalid, so the fallback covers the two
    // cases.
    return parseAttributeDouble(text).valueOr(fallback);
}

uint32_t parseUnsignedOr(const Validified<std::u16string>& text, uint32_t fallback) {
    return parseValidifiedInteger(text).valueOr(fallback);
}

Validified<double> parseAttributeDouble(const Validified<std::u16string>& text) {
    return text.isValid() ? parseFiniteDouble(*text) : Validified<double>();
}

void setBooleanAttribute(const DOM::Node& element, const std::u16string& name, bool flag) {
    DOM::setAttribute(element, name, flag ? u"yes" : u"no");
}
