// Build step: writes the table of the add-in's message texts, the text of
// every Message and WideMessage record its sources define, so that start-up
// registers them all before it reads a locale file.
//
//   ScanMessageTexts <output.cpp> <list of sources, one path a line>
//
// A record is found where its type starts a definition with an initializer
// ("Message NAME = ...;", "Message NAME[] = {...};", "Message NAME{...};")
// or builds a value ("Message(...)"). The same holds for a row type, a struct
// or class with a record among its data members (directly or in a member of
// a row type): in "Row TABLE[] = {{...}, ...};" the literals that initialize
// its record members, by position or by designator, are record texts, the
// other members' literals are not. Row types of headers are known to every
// source, those of a source to itself. Adjacent literals are one text.

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Token {
    enum Kind { IDENTIFIER, STRING, OTHER } kind;
    std::string text;  // a string's characters with their escapes resolved
};

bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Resolves the escapes of a literal's body (the text between its quotes).
std::string unescape(const std::string& body) {
    std::string text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            text.push_back(body[i]);
            continue;
        }
        const char c = body[++i];
        switch (c) {
            case 'n':
                text.push_back('\n');
                break;
            case 't':
                text.push_back('\t');
                break;
            case 'r':
                text.push_back('\r');
                break;
            case 'a':
                text.push_back('\a');
                break;
            case 'b':
                text.push_back('\b');
                break;
            case 'f':
                text.push_back('\f');
                break;
            case 'v':
                text.push_back('\v');
                break;
            case 'x': {
                unsigned value = 0;
                while (i + 1 < body.size() && std::isxdigit(static_cast<unsigned char>(body[i + 1])) != 0) {
                    value =
                        value * 16 + static_cast<unsigned>(std::stoi(std::string(1, body[++i]), nullptr, 16));
                }
                text.push_back(static_cast<char>(value));
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    unsigned value = static_cast<unsigned>(c - '0');
                    for (int digits = 1;
                         digits < 3 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7';
                         ++digits) {
                        value = value * 8 + static_cast<unsigned>(body[++i] - '0');
                    }
                    text.push_back(static_cast<char>(value));
                } else {
                    text.push_back(c);  // \\ \" \' \?
                }
        }
    }
    return text;
}

// The tokens of a source: comments and preprocessor lines dropped, adjacent
// string literals joined. Raw strings and character literals are skipped.
struct Macro {
    std::vector<std::string> parameters;
    std::vector<Token> body;
};
using Macros = std::map<std::string, Macro>;

std::vector<Token> tokenize(const std::string& source, Macros* macros = nullptr);

// Keeps a function-like "#define NAME(a, b) body" for expanding; other
// directives are dropped.
void define(const std::string& directive, Macros& macros) {
    std::string text;
    for (std::size_t i = 0; i < directive.size(); ++i) {
        if (directive[i] == '\\' && i + 1 < directive.size() && directive[i + 1] == '\n') {
            text += ' ';
            ++i;
        } else {
            text += directive[i];
        }
    }
    std::size_t at = text.find_first_not_of(" \t", 1);
    if (at == std::string::npos || text.compare(at, 6, "define") != 0) {
        return;
    }
    at = text.find_first_not_of(" \t", at + 6);
    std::size_t end = at;
    while (end < text.size() && isIdentifierChar(text[end])) {
        ++end;
    }
    if (at == std::string::npos || end == at || end >= text.size() || text[end] != '(') {
        return;
    }
    const std::size_t close = text.find(')', end);
    if (close == std::string::npos) {
        return;
    }
    Macro macro;
    for (const Token& token : tokenize(text.substr(end + 1, close - end - 1))) {
        if (token.kind == Token::IDENTIFIER) {
            macro.parameters.push_back(token.text);
        }
    }
    macro.body = tokenize(text.substr(close + 1));
    macros[text.substr(at, end - at)] = std::move(macro);
}

// The tokens with every call of one of the macros replaced by its body.
std::vector<Token> expand(const std::vector<Token>& tokens, const Macros& macros) {
    std::vector<Token> out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto found = tokens[i].kind == Token::IDENTIFIER ? macros.find(tokens[i].text) : macros.end();
        if (found == macros.end() || i + 1 >= tokens.size() || tokens[i + 1].text != "(" ||
            tokens[i + 1].kind == Token::STRING) {
            out.push_back(tokens[i]);
            continue;
        }
        std::vector<std::vector<Token>> arguments(1);
        int depth = 0;
        std::size_t j = i + 2;
        for (; j < tokens.size(); ++j) {
            const Token& token = tokens[j];
            if (token.kind != Token::STRING &&
                (token.text == "(" || token.text == "{" || token.text == "[")) {
                ++depth;
            } else if (token.kind != Token::STRING &&
                       (token.text == ")" || token.text == "}" || token.text == "]")) {
                if (depth-- == 0) {
                    break;
                }
            } else if (token.kind != Token::STRING && token.text == "," && depth == 0) {
                arguments.emplace_back();
                continue;
            }
            arguments.back().push_back(token);
        }
        for (const Token& token : found->second.body) {
            std::size_t n = 0;
            while (n < found->second.parameters.size() &&
                   !(token.kind == Token::IDENTIFIER && token.text == found->second.parameters[n])) {
                ++n;
            }
            if (n < found->second.parameters.size() && n < arguments.size()) {
                out.insert(out.end(), arguments[n].begin(), arguments[n].end());
            } else {
                out.push_back(token);
            }
        }
        i = j;
    }
    return out;
}

std::vector<Token> tokenize(const std::string& source, Macros* macros) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    bool lineStart = true;
    while (i < source.size()) {
        const char c = source[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            // A directive runs to the end of its line, continued lines included.
            const std::size_t from = i;
            while (i < source.size() && source[i] != '\n') {
                i += source[i] == '\\' && i + 1 < source.size() ? 2 : 1;
            }
            if (macros != nullptr) {
                define(source.substr(from, i - from), *macros);
            }
            continue;
        }
        lineStart = false;
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            i = i == std::string::npos ? source.size() : i;
            continue;
        }
        if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2);
            i = i == std::string::npos ? source.size() : i + 2;
            continue;
        }
        if (isIdentifierChar(c)) {
            std::size_t end = i;
            while (end < source.size() &&
                   (isIdentifierChar(source[end]) || (std::isdigit(static_cast<unsigned char>(c)) != 0 &&
                                                      (source[end] == '\'' || source[end] == '.')))) {
                ++end;
            }
            std::string word = source.substr(i, end - i);
            i = end;
            const bool prefix = word == "u" || word == "u8" || word == "U" || word == "L";
            const bool raw = word == "R" || word == "uR" || word == "u8R" || word == "UR" || word == "LR";
            if (i < source.size() && source[i] == '"' && raw) {
                const std::size_t open = source.find('(', i);
                const std::string close = ")" + source.substr(i + 1, open - i - 1) + "\"";
                const std::size_t end = source.find(close, open);
                i = end == std::string::npos ? source.size() : end + close.size();
                tokens.push_back({Token::OTHER, "R\"\""});
                continue;
            }
            if (!(i < source.size() && source[i] == '"' && prefix)) {
                tokens.push_back({Token::IDENTIFIER, word});
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t end = i + 1;
            while (end < source.size() && source[end] != c) {
                end += source[end] == '\\' ? 2 : 1;
            }
            const std::string body = source.substr(i + 1, end - i - 1);
            i = end + 1;
            if (c == '\'') {
                tokens.push_back({Token::OTHER, "''"});
            } else if (!tokens.empty() && tokens.back().kind == Token::STRING) {
                tokens.back().text += unescape(body);
            } else {
                tokens.push_back({Token::STRING, unescape(body)});
            }
            continue;
        }
        if (source.compare(i, 2, "::") == 0) {
            tokens.push_back({Token::OTHER, "::"});
            i += 2;
            continue;
        }
        tokens.push_back({Token::OTHER, std::string(1, c)});
        ++i;
    }
    return tokens;
}

bool is(const std::vector<Token>& tokens, std::size_t i, const char* text) {
    return i < tokens.size() && tokens[i].kind != Token::STRING && tokens[i].text == text;
}

bool opens(const std::vector<Token>& tokens, std::size_t i) {
    return is(tokens, i, "(") || is(tokens, i, "{") || is(tokens, i, "[");
}
bool closes(const std::vector<Token>& tokens, std::size_t i) {
    return is(tokens, i, ")") || is(tokens, i, "}") || is(tokens, i, "]");
}

// The index just past the group that opens at `i`.
std::size_t pastGroup(const std::vector<Token>& tokens, std::size_t i) {
    int depth = 0;
    for (; i < tokens.size(); ++i) {
        if (opens(tokens, i)) {
            ++depth;
        } else if (closes(tokens, i) && --depth == 0) {
            return i + 1;
        }
    }
    return tokens.size();
}

struct Member {
    std::string name;
    std::string type;  // the last word of its type
    bool array = false;
};
struct Definitions {
    // Row types by name: those of the source at hand first, then the headers'.
    std::map<std::string, std::vector<Member>> local;
    std::map<std::string, std::vector<Member>>* shared = nullptr;
    const std::vector<Member>* find(const std::string& name) const {
        auto found = local.find(name);
        if (found != local.end()) {
            return &found->second;
        }
        auto common = shared->find(name);
        return common != shared->end() ? &common->second : nullptr;
    }
};

bool isRecordType(const std::string& type) { return type == "Message" || type == "WideMessage"; }

// The data members of the struct or class body from `open` (its "{").
std::vector<Member> membersOf(const std::vector<Token>& tokens, std::size_t open) {
    std::vector<Member> members;
    const std::size_t end = pastGroup(tokens, open) - 1;
    std::size_t i = open + 1;
    while (i < end) {
        // One declaration: up to ";" at this depth, groups skipped; a function
        // body ends one without a ";".
        std::vector<std::size_t> words;
        bool function = false;
        bool skipped = false;
        std::size_t j = i;
        for (; j < end && !is(tokens, j, ";"); ++j) {
            if (is(tokens, j, "(") && words.size() > 0 && !function) {
                function = true;
            }
            if (is(tokens, j, "{") || is(tokens, j, "(") || is(tokens, j, "[")) {
                if (is(tokens, j, "{") && function) {
                    j = pastGroup(tokens, j);
                    break;
                }
                if (is(tokens, j, "[") && !function && words.size() > 0) {
                    skipped = true;  // an array member
                }
                j = pastGroup(tokens, j) - 1;
                continue;
            }
            if (is(tokens, j, "=")) {
                // A default value: the rest up to ";" belongs to it.
                while (j + 1 < end && !is(tokens, j + 1, ";")) {
                    j = opens(tokens, j + 1) ? pastGroup(tokens, j + 1) - 1 : j + 1;
                }
                continue;
            }
            if (is(tokens, j, ":") && j > i && is(tokens, j - 1, "public")) {
                words.clear();
                continue;
            }
            if (tokens[j].kind == Token::IDENTIFIER && words.size() < 64) {
                words.push_back(j);
            }
        }
        const std::string first = words.empty() ? "" : tokens[words.front()].text;
        const bool declaration = !function && words.size() >= 2 && first != "static" && first != "using" &&
                                 first != "typedef" && first != "friend" && first != "enum" &&
                                 first != "struct" && first != "class" && first != "union";
        if (declaration) {
            // The member's name is its last word before any group; its type's
            // last word the one before it.
            std::size_t nameAt = words.back();
            std::size_t typeAt = words[words.size() - 2];
            for (std::size_t k = 0; k + 1 < words.size(); ++k) {
                if (opens(tokens, words[k] + 1) || is(tokens, words[k] + 1, "=") ||
                    is(tokens, words[k] + 1, ";")) {
                    nameAt = words[k];
                    typeAt = k > 0 ? words[k - 1] : words[k];
                    break;
                }
            }
            members.push_back({tokens[nameAt].text, tokens[typeAt].text, skipped});
        }
        i = j < end && is(tokens, j, ";") ? j + 1 : j;
    }
    return members;
}

// Row types: every struct or class of the tokens with its data members.
void defineTypes(const std::vector<Token>& tokens, std::map<std::string, std::vector<Member>>& types) {
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        if ((is(tokens, i, "struct") || is(tokens, i, "class")) && tokens[i + 1].kind == Token::IDENTIFIER) {
            std::size_t open = i + 2;
            while (open < tokens.size() && !is(tokens, open, "{") && !is(tokens, open, ";") &&
                   !is(tokens, open, "(") && !is(tokens, open, "=")) {
                ++open;
            }
            if (is(tokens, open, "{")) {
                types.emplace(tokens[i + 1].text, membersOf(tokens, open));
            }
        }
    }
}

// Whether a value of the type can hold a record's text, directly or in a member.
bool holdsRecords(const Definitions& types, const std::string& type, int depth = 0) {
    if (isRecordType(type)) {
        return true;
    }
    const std::vector<Member>* members = types.find(type);
    if (members == nullptr || depth > 8) {
        return false;
    }
    for (const Member& member : *members) {
        if (holdsRecords(types, member.type, depth + 1)) {
            return true;
        }
    }
    return false;
}

// Adds the record texts of the initializer tokens [from, to) of a value of `type`.
void initializer(const std::vector<Token>& tokens, std::size_t from, std::size_t to, const std::string& type,
                 bool array, const Definitions& types, std::vector<std::string>& texts, int depth = 0) {
    if (from >= to || depth > 16) {
        return;
    }
    if (isRecordType(type)) {
        for (std::size_t i = from; i < to; ++i) {
            if (tokens[i].kind == Token::STRING) {
                texts.push_back(tokens[i].text);
            }
        }
        return;
    }
    const std::vector<Member>* members = types.find(type);
    if (members == nullptr || !is(tokens, from, "{")) {
        return;  // a value built otherwise (a call, a name) holds no literal of its own here
    }
    // The elements of the braces, split at their top-level commas.
    const std::size_t close = std::min(pastGroup(tokens, from) - 1, to);
    std::vector<std::pair<std::size_t, std::size_t>> elements;
    std::size_t start = from + 1;
    for (std::size_t i = from + 1; i <= close; ++i) {
        if (i == close || is(tokens, i, ",")) {
            if (start < i) {
                elements.emplace_back(start, i);
            }
            start = i + 1;
        } else if (opens(tokens, i)) {
            i = pastGroup(tokens, i) - 1;
        }
    }
    for (std::size_t n = 0; n < elements.size(); ++n) {
        auto [begin, end] = elements[n];
        if (array) {
            initializer(tokens, begin, end, type, false, types, texts, depth + 1);
            continue;
        }
        const Member* member = n < members->size() ? &(*members)[n] : nullptr;
        if (is(tokens, begin, ".") && begin + 2 < end && is(tokens, begin + 2, "=")) {
            member = nullptr;
            for (const Member& named : *members) {
                if (named.name == tokens[begin + 1].text) {
                    member = &named;
                }
            }
            begin += 3;
        }
        if (member != nullptr) {
            initializer(tokens, begin, end, member->type, member->array, types, texts, depth + 1);
        }
    }
}

// Adds the texts of the records the tokens define, in their order.
void collect(const std::vector<Token>& tokens, const Definitions& types, std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::IDENTIFIER || is(tokens, i - 1, "class") ||
            is(tokens, i - 1, "struct") || (is(tokens, i - 1, "::") && isRecordType(tokens[i].text)) ||
            !holdsRecords(types, tokens[i].text)) {
            continue;
        }
        const std::string& type = tokens[i].text;
        std::size_t j = i + 1;
        // "Message(...)" or "Row{...}" inside an expression.
        if (is(tokens, j, "(") || is(tokens, j, "{")) {
            const std::size_t end = pastGroup(tokens, j);
            if (isRecordType(type) && j + 1 < tokens.size() && tokens[j + 1].kind == Token::STRING) {
                texts.push_back(tokens[j + 1].text);
            } else if (is(tokens, j, "{")) {
                initializer(tokens, j, end, type, false, types, texts);
            }
            continue;
        }
        // "Type NAME [..] = ...;", "Type NAME{...};", "Type NAME(...);".
        if (j >= tokens.size() || tokens[j].kind != Token::IDENTIFIER) {
            continue;
        }
        ++j;
        bool array = false;
        while (is(tokens, j, "[")) {
            array = true;
            j = pastGroup(tokens, j);
        }
        if (is(tokens, j, "=")) {
            ++j;
        } else if (!is(tokens, j, "{") && !is(tokens, j, "(")) {
            continue;
        }
        std::size_t end = j;
        while (end < tokens.size() && !is(tokens, end, ";") && !is(tokens, end, ",")) {
            end = opens(tokens, end) ? pastGroup(tokens, end) : end + 1;
        }
        if (is(tokens, j, "(") && isRecordType(type)) {
            ++j;
        }
        initializer(tokens, j, end, type, array, types, texts);
        i = end;
    }
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 32 || byte > 126) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            out += octal;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ScanMessageTexts <output.cpp> <source list>\n";
        return 2;
    }
    std::ifstream list(argv[2]);
    if (!list) {
        std::cerr << "ScanMessageTexts: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::vector<std::string> paths;
    std::vector<std::vector<Token>> sources;
    std::string path;
    while (std::getline(list, path)) {
        if (path.empty()) {
            continue;
        }
        std::ifstream source(path, std::ios::binary);
        if (!source) {
            std::cerr << "ScanMessageTexts: cannot read " << path << "\n";
            return 1;
        }
        std::ostringstream content;
        content << source.rdbuf();
        paths.push_back(path);
        Macros macros;
        const std::vector<Token> tokens = tokenize(content.str(), &macros);
        sources.push_back(macros.empty() ? tokens : expand(tokens, macros));
    }
    // Row types of the headers are everyone's; those of a source its own.
    std::map<std::string, std::vector<Member>> shared;
    for (std::size_t n = 0; n < sources.size(); ++n) {
        if (paths[n].ends_with(".h")) {
            defineTypes(sources[n], shared);
        }
    }
    std::vector<std::string> texts;
    for (std::size_t n = 0; n < sources.size(); ++n) {
        Definitions types;
        types.shared = &shared;
        if (!paths[n].ends_with(".h")) {
            defineTypes(sources[n], types.local);
        }
        collect(sources[n], types, texts);
    }
    std::ostringstream out;
    out << "// Generated by ScanMessageTexts from the add-in's sources: do not edit.\n"
           "#include \"qor/ProductTexts.h\"\n\n"
           "const char* const kProductTexts[] = {\n";
    std::set<std::string> seen;
    std::size_t count = 0;
    for (const std::string& text : texts) {
        if (!text.empty() && seen.insert(text).second) {
            out << "    " << quoted(text) << ",\n";
            ++count;
        }
    }
    out << "    nullptr};\n"
           "const std::size_t kProductTextCount = "
        << count << ";\n";
    // Written to a temporary created beside the target and renamed over it,
    // so a failed step leaves no half table.
    const std::string target = argv[1];
    std::string temporary = target + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor >= 0) {
        ::fchmod(descriptor, 0644);
    }
    if (descriptor < 0) {
        std::cerr << "ScanMessageTexts: cannot create a temporary beside " << target << "\n";
        return 1;
    }
    const std::string bytes = out.str();
    const bool written =
        ::write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (::close(descriptor) != 0 || !written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::cerr << "ScanMessageTexts: cannot write " << target << "\n";
        return 1;
    }
    return 0;
}
