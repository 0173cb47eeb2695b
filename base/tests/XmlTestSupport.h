#pragma once
// Documents whose entities stand for far more text than they hold, for the
// tests of the XML layer's expansion limit.

#include <chrono>
#include <string>

namespace xmltest {

// A document type `root` declaring the entities a0 ... a<depth>: a0 holds
// `text`, each further one ten references to the one below.
inline std::string nestedEntities(const std::string& root, int depth, const std::string& text) {
    std::string declarations = "<!DOCTYPE " + root + " [<!ENTITY a0 '" + text + "'>";
    for (int i = 1; i <= depth; ++i) {
        declarations += "<!ENTITY a" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k) {
            declarations += "&a" + std::to_string(i - 1) + ";";
        }
        declarations += "'>";
    }
    return declarations + "]>";
}

// Ten levels of ten references each under the element `root`, in its text or
// in an attribute: 10^11 characters expanded, under 1 KB on disk.
inline std::string entityBomb(const std::string& root, bool inAttribute) {
    return nestedEntities(root, 10, "lol") +
           (inAttribute ? "<" + root + " a='&a10;'/>" : "<" + root + ">&a10;</" + root + ">");
}

// How long a child process may take to refuse such a document: it takes
// milliseconds; a parse that measures only afterwards never ends.
inline constexpr std::chrono::seconds kBombLimit{5};

// A document type `root` declaring the entity "big" of 2,000 characters, and
// `count` references to it.
inline std::string largeEntity(const std::string& root) {
    return "<!DOCTYPE " + root + " [<!ENTITY big '" + std::string(2000, 'x') + "'>]>";
}
inline std::string references(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += "&big;";
    }
    return text;
}

}  // namespace xmltest
