#pragma once
// Documents whose entities stand for far more text than they hold, for the
// tests of the XML layer's expansion limit.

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
