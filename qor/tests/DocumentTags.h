/*
 * Cuts written XML text into a flat list of tags in document order, opening and closing ones
 * alike, and can turn a tag back into its text. Nesting is not tracked, and whatever stands
 * between two tags is skipped.
 */
#pragma once
// The tags of a written document as the tests look at them: the writer emits
// no text between elements, double quotes and no blanks inside values' tags
// beyond one between attributes.

#include <string>
#include <utility>
#include <vector>

struct DocumentTag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool closing = false;  // </name>
    bool empty = false;    // <name .../>

    std::string text() const {
        // A closing tag prints its name alone; attributes and the empty mark are left out.
        if (closing) {
            return "</" + name + ">";
        }
        std::string result = "<" + name;
        for (const auto& [attribute, value] : attributes) {
            result += " " + attribute + "=\"" + value + "\"";
        }
        return result + (empty ? "/>" : ">");
    }
};

inline std::vector<DocumentTag> scanTags(const std::string& text) {
    std::vector<DocumentTag> tags;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
        const size_t end = text.find('>', at);
        std::string inside = text.substr(at + 1, end - at - 1);
        at = end;
        DocumentTag tag;
        if (!inside.empty() && inside.front() == '/') {
            tag.closing = true;
            inside.erase(0, 1);
        }
        if (!inside.empty() && inside.back() == '/') {
            tag.empty = true;
            inside.pop_back();
        }
        size_t pos = inside.find(' ');
        tag.name = inside.substr(0, pos);
        // Each round starts at the blank before an attribute. For <a b="c d"/> the inside is a
        // b="c d", with pos 1, equals 3 and close 8, giving b and c d. Searching on from the
        // closing quote keeps blanks inside a value from starting another attribute.
        while (pos != std::string::npos) {
            const size_t equals = inside.find("=\"", pos);
            const size_t close = inside.find('"', equals + 2);
            tag.attributes.emplace_back(inside.substr(pos + 1, equals - pos - 1),
                                        inside.substr(equals + 2, close - equals - 2));
            pos = inside.find(' ', close);
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}
