#pragma once
// Parsing one document by SAX from memory (as a fetched answer) and from a
// file, with the outcome each road gave.

#include <cctype>
#include <cstdint>
#include <string>

#include "base/CodePage.h"
#include "base/xml/SAXReader.h"
#include "base/xml/XMLException.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

struct SAXOutcome {
    bool ok = false;
    bool parseError = false;
    int32_t code = 0;
    bool operator==(const SAXOutcome&) const = default;
};

// Parses with `handler` through `parse`; other exceptions than a parse error abort.
template <class Parse>
SAXOutcome parseWith(SAXContentHandler& handler, Parse&& parse) {
    SAXReader reader;
    check(reader.create(), "no SAX parser");
    reader.setContentHandler(handler);
    SAXOutcome outcome;
    try {
        outcome.ok = parse(reader);
    } catch (const DOM::SAXParseException& e) {
        outcome.parseError = true;
        outcome.code = e.errorCode;
    }
    return outcome;
}

// Whether memory and file read the bytes alike: memory always reads UTF-8,
// a file by its byte-order mark, its first bytes and its declared encoding.
inline bool readsAsUTF8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    if (bytes.empty() || bytes[0] != '<') {
        return bytes.empty() || (bytes[0] != '\0' && bytes[0] != '\xFE' && bytes[0] != '\xFF');
    }
    if (bytes.substr(0, 5) != "<?xml") {
        return bytes.size() < 2 || bytes[1] != '\0';
    }
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) {
        return true;
    }
    size_t i = at + 8;
    while (i < declaration.size() &&
           (declaration[i] == ' ' || declaration[i] == '=' || declaration[i] == '\t' ||
            declaration[i] == '\r' || declaration[i] == '\n')) {
        ++i;
    }
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
        return false;
    }
    const size_t end = declaration.find(declaration[i], i + 1);
    std::string name(declaration.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1));
    for (char& c : name) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return name == "utf-8" || name == "utf8";
}

// The answer as an HTTP fetch hands it over.
template <class Handler>
SAXOutcome parseFetched(Handler& handler, std::string_view bytes) {
    return parseWith(handler,
                     [&](SAXReader& r) { return r.parseFetched(std::string(bytes), u"http://host/a.xml"); });
}

// The same bytes from a file of the scratch folder.
template <class Handler>
SAXOutcome parseFile(Handler& handler, std::string_view bytes) {
    const std::u16string path = fromUTF8(writeScratchFile("document.xml", bytes));
    return parseWith(handler, [&](SAXReader& r) { return r.parseURL(path); });
}

// Parses the bytes with one handler from memory and with the other from a
// file. True when the two roads must agree (both read the bytes as UTF-8);
// then their answers have been checked to be the same. `fileAnswer`
// receives the file's answer.
template <class Handler>
bool parseBothRoads(Handler& fromMemory, Handler& fromFile, std::string_view bytes,
                    SAXOutcome* fileAnswer = nullptr) {
    const SAXOutcome memory = parseFetched(fromMemory, bytes);
    const SAXOutcome file = parseFile(fromFile, bytes);
    if (fileAnswer != nullptr) {
        *fileAnswer = file;
    }
    if (!readsAsUTF8(bytes)) {
        return false;
    }
    check(memory == file, "memory and file parses answer apart");
    return true;
}

}  // namespace fuzz
