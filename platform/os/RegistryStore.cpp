#include "platform/os/RegistryStore.h"

#include "platform/os/Clock.h"
#include "platform/os/Environment.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SystemError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace registry {

namespace {

using Bytes = std::vector<uint8_t>;

// Folds `name` into `folded` (simple case folding), replacing what it held, so
// a look-up can reuse one buffer.
void foldInto(std::u16string_view name, std::u16string& folded) {
    folded.assign(name);
    for (char16_t& c : folded) {
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z') {
                c = char16_t(c + 32);
            }
        } else if (c < 0xD800 || c >= 0xE000) {
            UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            if (f < 0x10000) {
                c = char16_t(f);
            }
        }
    }
}

struct Value {
    std::u16string name;
    uint32_t type = 0;
    Bytes data;
};

// Hashes a folded name as a string or a view of one, so look-ups need no copy.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>{}(name); }
};

struct Key {
    std::u16string name;
    std::vector<Value> values;
    // Folded value name → index into values.
    std::unordered_map<std::u16string, size_t, NameHash, std::equal_to<>> valueIndex;
    // Folded subkey name → subkey; the map's order is the enumeration order.
    std::map<std::u16string, std::unique_ptr<Key>, std::less<>> subkeys;
    int64_t lastWrite = 0;

    Key* findSubkey(std::u16string_view folded) const {
        auto found = subkeys.find(folded);
        return found == subkeys.end() ? nullptr : found->second.get();
    }
    Value* findValue(std::u16string_view folded) {
        auto found = valueIndex.find(folded);
        return found == valueIndex.end() ? nullptr : &values[found->second];
    }
    void rebuildIndex() {
        valueIndex.clear();
        for (size_t i = 0; i < values.size(); ++i) {
            valueIndex.emplace(foldName(values[i].name), i);
        }
    }
};

int64_t now() {
    using namespace std::chrono;
    auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return sinceEpoch + kFileTimeUnixEpoch / 10;
}

// ---------------------------------------------------------------------------
// The text form of a hive.

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Escapes a text so that it reads back unit for unit: quotes, backslashes and
// `extra` get a backslash, control characters and unpaired surrogates become \uXXXX.
void appendEscaped(std::string& out, std::u16string_view text, char extra) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\\' || c == u'"' || (extra != 0 && c == char16_t(extra))) {
            out.push_back('\\');
            out.push_back(char(c));
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] < 0xE000) {
            appendUtf8(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out.push_back(digits[(c >> shift) & 0xF]);
            }
        } else {
            appendUtf8(out, c);
        }
    }
}

// The value of a hexadecimal digit, either case; 16 for any other character.
uint32_t hexDigit(char h) {
    return h >= '0' && h <= '9'   ? uint32_t(h - '0')
           : h >= 'a' && h <= 'f' ? uint32_t(h - 'a' + 10)
           : h >= 'A' && h <= 'F' ? uint32_t(h - 'A' + 10)
                                  : 16;
}

// One escape at `pos` (its backslash): \n, \r, \t, \uXXXX (one UTF-16 unit) or
// the escaped character itself.
bool readEscape(std::string_view line, size_t& pos, std::u16string& text) {
    if (pos + 1 >= line.size()) {
        return false;
    }
    const char escaped = line[pos + 1];
    pos += 2;
    switch (escaped) {
        case 'n':
            text.push_back(u'\n');
            return true;
        case 'r':
            text.push_back(u'\r');
            return true;
        case 't':
            text.push_back(u'\t');
            return true;
        case 'u': {
            if (pos + 4 > line.size()) {
                return false;
            }
            uint32_t unit = 0;
            for (size_t k = 0; k < 4; ++k) {
                const uint32_t digit = hexDigit(line[pos + k]);
                if (digit == 16) {
                    return false;
                }
                unit = unit * 16 + digit;
            }
            pos += 4;
            text.push_back(char16_t(unit));
            return true;
        }
        default:
            text.push_back(char16_t(static_cast<unsigned char>(escaped)));
            return true;
    }
}

// One UTF-8 character at `pos`, as one or two UTF-16 units; false for bad UTF-8.
bool readUtf8Character(std::string_view line, size_t& pos, std::u16string& text) {
    const unsigned char lead = static_cast<unsigned char>(line[pos]);
    uint32_t code;
    size_t extraBytes;
    if (lead < 0x80) {
        code = lead;
        extraBytes = 0;
    } else if ((lead & 0xE0) == 0xC0) {
        code = lead & 0x1F;
        extraBytes = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        code = lead & 0x0F;
        extraBytes = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        code = lead & 0x07;
        extraBytes = 3;
    } else {
        return false;
    }
    if (pos + extraBytes >= line.size()) {
        return false;
    }
    for (size_t k = 1; k <= extraBytes; ++k) {
        const unsigned char next = static_cast<unsigned char>(line[pos + k]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        code = (code << 6) | (next & 0x3F);
    }
    pos += 1 + extraBytes;
    if (code < 0x10000) {
        text.push_back(char16_t(code));
        return true;
    }
    if (code > 0x10FFFF) {
        return false;
    }
    code -= 0x10000;
    text.push_back(char16_t(0xD800 + (code >> 10)));
    text.push_back(char16_t(0xDC00 + (code & 0x3FF)));
    return true;
}

// Reads an escaped text up to the unescaped `end` character; false on a bad
// escape, bad UTF-8 or a missing end.
bool readEscaped(std::string_view line, size_t& pos, char end, std::u16string& text) {
    text.clear();
    while (pos < line.size()) {
        const char c = line[pos];
        if (c == end) {
            ++pos;
            return true;
        }
        if (!(c == '\\' ? readEscape(line, pos, text) : readUtf8Character(line, pos, text))) {
            return false;
        }
    }
    return false;
}

std::u16string unitsOf(const Bytes& data, size_t count) {
    std::u16string units(count, u'\0');
    for (size_t i = 0; i < count; ++i) {
        units[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    }
    return units;
}

void appendUnits(Bytes& data, std::u16string_view text) {
    for (char16_t c : text) {
        data.push_back(uint8_t(c & 0xFF));
        data.push_back(uint8_t(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
}

// A text value in its usual form: one terminating NUL and no other.
bool isPlainText(const Bytes& data, std::u16string& text) {
    if (data.size() < 2 || data.size() % 2 != 0) {
        return false;
    }
    size_t n = data.size() / 2 - 1;
    text = unitsOf(data, n + 1);
    if (text[n] != 0) {
        return false;
    }
    text.pop_back();
    return text.find(u'\0') == std::u16string::npos;
}

// A text list in its usual form: non-empty texts each with a NUL, then one more NUL.
bool isPlainTextList(const Bytes& data, std::vector<std::u16string>& list) {
    if (data.size() < 2 || data.size() % 2 != 0) {
        return false;
    }
    std::u16string units = unitsOf(data, data.size() / 2);
    if (units.back() != 0) {
        return false;
    }
    list.clear();
    size_t start = 0;
    while (start + 1 < units.size()) {
        size_t end = units.find(u'\0', start);
        if (end == start) {
            return false;
        }
        list.push_back(units.substr(start, end - start));
        start = end + 1;
    }
    return start + 1 == units.size();
}

void writeValue(std::string& out, const Value& value) {
    if (value.name.empty()) {
        out.push_back('@');
    } else {
        out.push_back('"');
        appendEscaped(out, value.name, 0);
        out.push_back('"');
    }
    out.push_back('=');
    std::u16string text;
    std::vector<std::u16string> list;
    if ((value.type == kRegSz || value.type == kRegExpandSz) && isPlainText(value.data, text)) {
        if (value.type == kRegExpandSz) {
            out += "expand:";
        }
        out.push_back('"');
        appendEscaped(out, text, 0);
        out.push_back('"');
    } else if (value.type == kRegDword && value.data.size() == 4) {
        char buffer[16];
        uint32_t number =
            value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (uint32_t(value.data[3]) << 24);
        std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
        out += buffer;
    } else if (value.type == kRegMultiSz && isPlainTextList(value.data, list)) {
        out += "multi:";
        for (size_t i = 0; i < list.size(); ++i) {
            out += i == 0 ? "\"" : ",\"";
            appendEscaped(out, list[i], 0);
            out.push_back('"');
        }
    } else {
        static const char digits[] = "0123456789abcdef";
        out += "hex(" + std::to_string(value.type) + "):";
        for (size_t i = 0; i < value.data.size(); ++i) {
            if (i != 0) {
                out.push_back(',');
            }
            out.push_back(digits[value.data[i] >> 4]);
            out.push_back(digits[value.data[i] & 0xF]);
        }
    }
    out.push_back('\n');
}

// The reader makes a key that is only named on the way to a deeper one with
// that deeper key's time, so a key without values whose time is its first
// subkey's needs no line of its own: a chain of new keys costs one line, not
// one line per level with the whole path in each.
bool impliedBySubkey(const Key& key) {
    return key.values.empty() && !key.subkeys.empty() &&
           key.subkeys.begin()->second->lastWrite == key.lastWrite;
}

void writeKey(std::string& out, const Key& key, const std::u16string& path) {
    if ((!path.empty() && !impliedBySubkey(key)) || !key.values.empty()) {
        out.push_back('[');
        appendEscaped(out, path, ']');
        out += "] " + std::to_string(key.lastWrite) + "\n";
        for (const Value& value : key.values) {
            writeValue(out, value);
        }
        out.push_back('\n');
    }
    for (const auto& [folded, sub] : key.subkeys) {
        writeKey(out, *sub, path.empty() ? sub->name : path + u'\\' + sub->name);
    }
}

bool parseHexBytes(std::string_view text, Bytes& data) {
    data.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        if (pos + 2 > text.size()) {
            return false;
        }
        unsigned value = 0;
        for (int k = 0; k < 2; ++k) {
            char h = text[pos + k];
            unsigned v = h >= '0' && h <= '9'   ? unsigned(h - '0')
                         : h >= 'a' && h <= 'f' ? unsigned(h - 'a' + 10)
                                                : 16;
            if (v == 16) {
                return false;
            }
            value = value * 16 + v;
        }
        data.push_back(uint8_t(value));
        pos += 2;
        if (pos < text.size()) {
            if (text[pos] != ',') {
                return false;
            }
            ++pos;
        }
    }
    return true;
}

// A quoted text that is all of `text`.
bool readQuoted(std::string_view text, std::u16string& out) {
    size_t pos = 1;
    return !text.empty() && text[0] == '"' && readEscaped(text, pos, '"', out) && pos == text.size();
}

// dword:XXXXXXXX, the number's bytes least significant first.
bool parseDwordData(std::string_view digits, Value& value) {
    if (digits.size() != 8) {
        return false;
    }
    std::string spaced;
    for (int i = 6; i >= 0; i -= 2) {
        spaced += std::string(digits.substr(size_t(i), 2)) + (i != 0 ? "," : "");
    }
    value.type = kRegDword;
    return parseHexBytes(spaced, value.data);
}

// multi:"a","b": each text with its NUL, then one more NUL.
bool parseTextListData(std::string_view rest, Value& value) {
    value.type = kRegMultiSz;
    std::u16string text;
    size_t pos = 0;
    while (pos < rest.size()) {
        if (rest[pos] != '"') {
            return false;
        }
        ++pos;
        if (!readEscaped(rest, pos, '"', text) || text.empty()) {
            return false;
        }
        for (char16_t c : text) {
            value.data.push_back(uint8_t(c & 0xFF));
            value.data.push_back(uint8_t(c >> 8));
        }
        value.data.push_back(0);
        value.data.push_back(0);
        if (pos < rest.size()) {
            if (rest[pos] != ',') {
                return false;
            }
            ++pos;
        }
    }
    value.data.push_back(0);
    value.data.push_back(0);
    return true;
}

// hex(type):xx,xx,...: any type with its raw bytes.
bool parseTypedHexData(std::string_view data, Value& value) {
    const size_t close = data.find("):");
    if (close == std::string_view::npos || close == 4) {
        return false;
    }
    char* end = nullptr;
    const std::string number(data.substr(4, close - 4));
    const unsigned long type = std::strtoul(number.c_str(), &end, 10);
    if (*end != 0 || type > 0xFFFFFFFFul) {
        return false;
    }
    value.type = uint32_t(type);
    return parseHexBytes(data.substr(close + 2), value.data);
}

// A value line: @ or a quoted name, '=', and the data in one of the forms writeValue writes.
bool parseValue(std::string_view line, Value& value) {
    size_t pos = 1;
    if (line[0] == '@') {
        value.name.clear();
    } else if (!readEscaped(line, pos, '"', value.name) || value.name.empty()) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') {
        return false;
    }
    const std::string_view data = line.substr(pos + 1);
    value.data.clear();
    if (data.rfind("expand:", 0) == 0 || (!data.empty() && data[0] == '"')) {
        value.type = data[0] == '"' ? kRegSz : kRegExpandSz;
        std::u16string text;
        if (!readQuoted(data[0] == '"' ? data : data.substr(7), text)) {
            return false;
        }
        appendUnits(value.data, text);
        return true;
    }
    if (data.rfind("dword:", 0) == 0) {
        return parseDwordData(data.substr(6), value);
    }
    if (data.rfind("multi:", 0) == 0) {
        return parseTextListData(data.substr(6), value);
    }
    if (data.rfind("hex(", 0) == 0) {
        return parseTypedHexData(data, value);
    }
    return false;
}

// The first and the last line of a hive written by this store. A hive that
// begins with the first line and lacks the last one was cut short; a hive
// without the first line was written before the end line existed and is read
// as it stands.
constexpr std::string_view kHiveStart = "; qor registry hive, version 2";
constexpr std::string_view kHiveEnd = "; end of hive";

// Splits a key line's path into its names; false for more names or longer
// ones than a key path may have.
bool splitKeyLine(const std::u16string& path, std::vector<std::u16string>& names) {
    size_t p = 0;
    while (p < path.size()) {
        size_t q = path.find(u'\\', p);
        if (q == std::u16string::npos) {
            q = path.size();
        }
        if (q > p) {
            if (q - p > kMaximumKeyNameLength || names.size() == kMaximumKeyDepth) {
                return false;
            }
            names.push_back(path.substr(p, q - p));
        }
        p = q + 1;
    }
    return true;
}

// A key line, "[path] time": the key it names, made with every level on the
// way; null when the line cannot be read.
Key* readKeyLine(std::string_view line, Key& root) {
    size_t pos = 1;
    std::u16string path;
    std::vector<std::u16string> names;
    if (!readEscaped(line, pos, ']', path) || !splitKeyLine(path, names)) {
        return nullptr;
    }
    while (pos < line.size() && line[pos] == ' ') {
        ++pos;
    }
    const bool timed = pos < line.size();
    const int64_t time = timed ? std::strtoll(std::string(line.substr(pos)).c_str(), nullptr, 10) : 0;
    Key* key = &root;
    for (const std::u16string& name : names) {
        auto& slot = key->subkeys[foldName(name)];
        if (!slot) {
            // Named only on the way: the time of the key this line names.
            slot = std::make_unique<Key>();
            slot->name = name;
            slot->lastWrite = time;
        }
        key = slot.get();
    }
    if (timed) {
        key->lastWrite = time;
    }
    return key;
}

// A value line of `key`; a later line of the same name replaces an earlier one.
bool readValueLine(std::string_view line, Key& key) {
    Value value;
    if ((line[0] != '"' && line[0] != '@') || !parseValue(line, value)) {
        return false;
    }
    std::u16string folded = foldName(value.name);
    if (Value* existing = key.findValue(folded)) {
        *existing = std::move(value);
    } else {
        key.valueIndex.emplace(std::move(folded), key.values.size());
        key.values.push_back(std::move(value));
    }
    return true;
}

// The line at `start` without its line end; `start` moves past it. `complete`
// tells whether a line end closed it.
std::string_view nextLine(std::string_view text, size_t& start, bool& complete) {
    size_t end = text.find('\n', start);
    complete = end != std::string_view::npos;
    if (!complete) {
        end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// Reads a hive's text into `root`; false when some line could not be read
// or the hive was cut short (everything else is still loaded).
bool parseHive(std::string_view text, Key& root) {
    bool whole = true;
    size_t start = 0;
    bool complete = false;
    const bool marked = nextLine(text, start, complete) == kHiveStart;
    bool ended = false;
    Key* current = nullptr;
    start = 0;
    while (start < text.size()) {
        const std::string_view line = nextLine(text, start, complete);
        if (line.empty()) {
            continue;
        }
        // Only a complete last line counts as the end mark.
        ended = line == kHiveEnd && complete;
        if (line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            current = readKeyLine(line, root);
            whole = whole && current != nullptr;
        } else if (current == nullptr || !readValueLine(line, *current)) {
            whole = false;
        }
    }
    return whole && (ended || !marked);
}

// ---------------------------------------------------------------------------
// Hives and handles.

struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identify(const std::string& path) {
    FileIdentity identity;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        identity.size = info.st_size;
        identity.modified = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    return identity;
}

struct Hive {
    bool machine = false;
    uint64_t environment = 0;  // the environment's generation the folder was taken from
    std::string folder;
    std::string file;
    bool loaded = false;
    bool damaged = false;
    FileIdentity identity;
    Key root;
};

struct Store {
    std::mutex lock;
    Hive user;
    Hive machine;
    bool machineWritable = true;
    // Predefined roots that stand for another key (overridePredefinedKey).
    struct Override {
        RegistryHandle root = nullptr;
        Hive* hive = nullptr;
        std::vector<std::u16string> path;
        uint32_t access = 0;
    };
    std::vector<Override> overrides;
    Store() { machine.machine = true; }
};

Store& store() {
    // Never destroyed, so keys closed from static destructors still find it.
    static Store* instance = new Store();
    return *instance;
}

// A variable's value; empty when it is not set.
std::string variable(const char* name) {
    std::string value;
    getEnvironmentVariable(name, value);
    return value;
}

std::string hiveFolder(bool machine) {
    if (machine) {
        return registry::machineSettingsFolder();
    }
    const std::string home = variable("QOR_HOME");
    if (!home.empty()) {
        return home;
    }
    const std::string config = variable("XDG_CONFIG_HOME");
    if (!config.empty()) {
        return config + "/qor";
    }
    return variable("HOME") + "/.config/qor";
}

// Brings the hive up to date with its file (and with the folder the
// environment names, once the environment changed).
void refresh(Hive& hive) {
    const uint64_t environment = environmentGeneration();
    if (environment != hive.environment) {
        hive.environment = environment;
        std::string folder = hiveFolder(hive.machine);
        if (folder != hive.folder) {
            hive.folder = folder;
            hive.file = folder + (hive.machine ? "/machine.registry" : "/user.registry");
            hive.loaded = false;
        }
    }
    FileIdentity identity = identify(hive.file);
    if (hive.loaded && identity == hive.identity) {
        return;
    }
    hive.root = Key();
    hive.damaged = false;
    hive.identity = identity;
    hive.loaded = true;
    if (!identity.exists) {
        return;
    }
    std::string text;
    FILE* file = std::fopen(hive.file.c_str(), "rbe");
    if (file == nullptr) {
        hive.damaged = true;
        return;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    hive.damaged = failed || !parseHive(text, hive.root);
}

uint32_t ensureFolder(const std::string& folder, mode_t mode) {
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        if (partial.empty()) {
            continue;
        }
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) {
            return systemErrorFromErrno(errno, CallKind::CreateFolder);
        }
    }
    return 0;
}

uint32_t writeHive(Hive& hive) {
    std::string text(kHiveStart);
    text += "\n\n";
    writeKey(text, hive.root, u"");
    text += kHiveEnd;
    text += "\n";
    // A fresh file under a name of its own, never opened through a link or a
    // file planted there: the machine's hive is written by the administrator.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryNameBeside(hive.file);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    hive.machine ? 0644 : 0600);
        if (fd < 0 && errno != EEXIST) {
            return systemErrorFromErrno(errno, CallKind::CreateFile);
        }
    }
    if (fd < 0) {
        return systemErrorFromErrno(EEXIST, CallKind::CreateFile);
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            uint32_t error = systemErrorFromErrno(errno, CallKind::Write);
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        uint32_t error = systemErrorFromErrno(errno, CallKind::Write);
        ::unlink(temporary.c_str());
        return error;
    }
    if (::rename(temporary.c_str(), hive.file.c_str()) != 0) {
        uint32_t error = systemErrorFromErrno(errno, CallKind::Rename);
        ::unlink(temporary.c_str());
        return error;
    }
    int folder = ::open(hive.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    hive.identity = identify(hive.file);
    return 0;
}

// Applies a change under the cross-process lock and writes the hive when the
// change says it changed something. On any failure the hive is read again from
// its file, so nothing half-done stays in memory.
template <class Change>
uint32_t modify(Hive& hive, Change change) {
    refresh(hive);
    uint32_t error = ensureFolder(hive.folder, hive.machine ? 0755 : 0700);
    if (error != 0) {
        return error;
    }
    std::string lockPath = hive.file + ".lock";
    // Never through a link: creating the lock file must not make a file elsewhere.
    int lockFd =
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, hive.machine ? 0644 : 0600);
    if (lockFd < 0) {
        return systemErrorFromErrno(errno, CallKind::CreateFile);
    }
    while (::flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            uint32_t lockError = systemErrorFromErrno(errno, CallKind::Lock);
            ::close(lockFd);
            return lockError;
        }
    }
    refresh(hive);
    bool changed = false;
    if (hive.damaged) {
        error = kErrorBadDatabase;
    } else {
        error = change(hive.root, changed);
        if (error == 0 && changed) {
            error = writeHive(hive);
        }
        if (error != 0 && changed) {
            hive.loaded = false;
        }
    }
    ::close(lockFd);
    return error;
}

struct KeyObject : KernelObject {
    Hive* hive = nullptr;
    std::vector<std::u16string> path;  // folded names from the hive's root
    uint32_t access = 0;
};

struct Resolved {
    Hive* hive = nullptr;
    std::vector<std::u16string> path;
    uint32_t access = 0;
    // A predefined root's path always stands, even where the hive does not hold
    // it yet: its keys are made on the way to a key below it.
    bool root = false;
};

// The names of HKEY_CLASSES_ROOT's path in the machine's hive.
constexpr const char16_t* kClassesRootNames[] = {u"Software", u"Classes"};

uint32_t resolveHandle(RegistryHandle handle, Resolved& resolved) {
    Store& s = store();
    for (const Store::Override& replaced : s.overrides) {
        if (replaced.root == handle) {
            resolved = {replaced.hive, replaced.path, replaced.access};
            return 0;
        }
    }
    if (handle == kHkeyCurrentUser) {
        resolved = {&s.user, {}, kKeyAllAccess, true};
        return 0;
    }
    if (handle == kHkeyLocalMachine || handle == kHkeyClassesRoot) {
        resolved = {&s.machine, {}, kKeyAllAccess, true};
        if (handle == kHkeyClassesRoot) {
            resolved.path = {u"software", u"classes"};
        }
        return 0;
    }
    auto object = lookupObject(handle);
    auto* key = dynamic_cast<KeyObject*>(object.get());
    if (key == nullptr) {
        return kErrorInvalidHandle;
    }
    resolved = {key->hive, key->path, key->access};
    return 0;
}

Key* walk(Key& root, const std::vector<std::u16string>& path) {
    Key* key = &root;
    for (const auto& folded : path) {
        auto found = key->subkeys.find(folded);
        if (found == key->subkeys.end()) {
            return nullptr;
        }
        key = found->second.get();
    }
    return key;
}

// The key a handle names, after bringing its hive up to date.
uint32_t findKey(RegistryHandle handle, uint32_t right, Resolved& resolved, Key*& key) {
    uint32_t error = resolveHandle(handle, resolved);
    if (error != 0) {
        return error;
    }
    if ((resolved.access & right) != right) {
        return kErrorAccessDenied;
    }
    refresh(*resolved.hive);
    key = walk(resolved.hive->root, resolved.path);
    return key == nullptr ? kErrorKeyDeleted : 0;
}

// Runs `use(resolved, key)` on the key a handle names, under the store's lock,
// once the handle has the right.
template <class Use>
uint32_t withKey(RegistryHandle handle, uint32_t right, Use use) {
    std::lock_guard<std::mutex> guard(store().lock);
    Resolved resolved;
    Key* key = nullptr;
    const uint32_t error = findKey(handle, right, resolved, key);
    return error != 0 ? error : use(resolved, *key);
}

// Changes the key a handle names (which needs the right to set values) under the
// cross-process lock, as the hive's file holds it then.
template <class Change>
uint32_t modifyKey(RegistryHandle handle, Change change) {
    return withKey(handle, kKeySetValue, [&](const Resolved& resolved, Key&) -> uint32_t {
        return modify(*resolved.hive, [&](Key& root, bool& changed) -> uint32_t {
            Key* target = walk(root, resolved.path);
            return target == nullptr ? kErrorKeyDeleted : change(*target, changed);
        });
    });
}

// Under the 32-bit view, HKEY_LOCAL_MACHINE\Software\X is Software\WOW6432Node\X.
void redirect(const Hive& hive, uint32_t flags, std::vector<std::u16string>* names,
              std::vector<std::u16string>& folded) {
    if (!hive.machine || (flags & kKeyWow64_32Key) == 0 || folded.empty() || folded[0] != u"software") {
        return;
    }
    if (folded.size() > 1 && folded[1] == u"wow6432node") {
        return;
    }
    if (names != nullptr) {
        names->insert(names->begin() + 1, u"WOW6432Node");
    }
    folded.insert(folded.begin() + 1, u"wow6432node");
}

// The full path of `relative` below the parent as folded names, and as the
// names themselves when asked for (only making keys needs them). 87 for a name
// or a depth beyond the bounds.
uint32_t targetPath(const Resolved& parent, std::u16string_view relative, uint32_t flags,
                    std::vector<std::u16string>* names, std::vector<std::u16string>& folded) {
    const size_t separators = size_t(std::count(relative.begin(), relative.end(), u'\\'));
    folded.reserve(parent.path.size() + separators + 2);
    Key* key = &parent.hive->root;
    for (size_t i = 0; i < parent.path.size(); ++i) {
        const std::u16string& f = parent.path[i];
        Key* next = nullptr;
        if (key != nullptr) {
            auto found = key->subkeys.find(f);
            next = found != key->subkeys.end() ? found->second.get() : nullptr;
        }
        if (next == nullptr && !parent.root) {
            return kErrorKeyDeleted;
        }
        if (names != nullptr) {
            names->push_back(next != nullptr ? next->name : std::u16string(kClassesRootNames[i]));
        }
        key = next;
        folded.push_back(f);
    }
    // Empty elements are skipped.
    for (size_t p = 0; p <= relative.size();) {
        size_t q = relative.find(u'\\', p);
        if (q == std::u16string_view::npos) {
            q = relative.size();
        }
        if (q > p) {
            const std::u16string_view name = relative.substr(p, q - p);
            if (name.size() > kMaximumKeyNameLength) {
                return kErrorInvalidParameter;
            }
            folded.push_back(foldName(name));
            if (names != nullptr) {
                names->emplace_back(name);
            }
        }
        p = q + 1;
    }
    redirect(*parent.hive, flags, names, folded);
    if (folded.size() > kMaximumKeyDepth) {
        return kErrorInvalidParameter;
    }
    return 0;
}

// Runs `use(parent)` on what a handle names, under the store's lock.
template <class Use>
uint32_t withParent(RegistryHandle handle, Use use) {
    std::lock_guard<std::mutex> guard(store().lock);
    Resolved parent;
    const uint32_t error = resolveHandle(handle, parent);
    return error != 0 ? error : use(parent);
}

// The path of `relative` below the parent in its up-to-date hive.
uint32_t findTarget(const Resolved& parent, std::u16string_view relative, uint32_t flags,
                    std::vector<std::u16string>& folded) {
    refresh(*parent.hive);
    return targetPath(parent, relative, flags, nullptr, folded);
}

RegistryHandle makeHandle(Hive* hive, std::vector<std::u16string> folded, uint32_t access) {
    auto object = std::make_shared<KeyObject>();
    object->hive = hive;
    object->path = std::move(folded);
    object->access = access & ~(kKeyWow64_32Key | kKeyWow64_64Key);
    return registerObject(std::move(object));
}

// The key at `relative` below the parent in its hive (brought up to date by the
// caller), made with every missing level when the rights allow it: its folded path from the hive's root.
// `created` tells whether the key itself was new.
uint32_t openOrCreate(const Resolved& parent, std::u16string_view relative, uint32_t access,
                      std::vector<std::u16string>& folded, bool* created) {
    uint32_t error = targetPath(parent, relative, access, nullptr, folded);
    if (error != 0) {
        return error;
    }
    Hive& hive = *parent.hive;
    const bool mayWrite = !hive.machine || store().machineWritable;
    if (!mayWrite && (access & (kKeySetValue | kKeyCreateSubKey | kKeyDelete)) != 0) {
        return kErrorAccessDenied;
    }
    if (walk(hive.root, folded) != nullptr) {
        return 0;
    }
    if (!mayWrite || (parent.access & kKeyCreateSubKey) == 0) {
        return kErrorAccessDenied;
    }
    std::vector<std::u16string> names;
    folded.clear();
    targetPath(parent, relative, access, &names, folded);
    error = modify(hive, [&](Key& root, bool& changed) -> uint32_t {
        Key* current = &root;
        int64_t time = now();
        for (size_t i = 0; i < folded.size(); ++i) {
            auto& slot = current->subkeys[folded[i]];
            if (!slot) {
                slot = std::make_unique<Key>();
                slot->name = names[i];
                slot->lastWrite = time;
                current->lastWrite = time;
                changed = true;
            }
            current = slot.get();
        }
        return 0;
    });
    if (error == 0 && created != nullptr) {
        *created = true;
    }
    return error;
}

// The existing key at `relative` below a hive's root by the rules of targetPath,
// each name folded into `scratch` and looked up as it is: no path is built. Null
// when some level is missing or the path is beyond the bounds (targetPath then
// tells which).
Key* findBelowRoot(Hive& hive, std::u16string_view relative, uint32_t flags, std::u16string& scratch) {
    const bool view32 = hive.machine && (flags & kKeyWow64_32Key) != 0;
    Key* key = &hive.root;
    size_t depth = 0;
    bool redirecting = false;  // the first name was "software" under the 32-bit view
    for (size_t p = 0; p <= relative.size() && key != nullptr;) {
        size_t q = relative.find(u'\\', p);
        if (q == std::u16string_view::npos) {
            q = relative.size();
        }
        if (q > p) {
            if (q - p > kMaximumKeyNameLength) {
                return nullptr;
            }
            foldInto(relative.substr(p, q - p), scratch);
            if (redirecting && scratch != u"wow6432node") {
                key = key->findSubkey(u"wow6432node");
                ++depth;
            }
            redirecting = view32 && depth == 0 && scratch == u"software";
            key = key == nullptr ? nullptr : key->findSubkey(scratch);
            ++depth;
        }
        p = q + 1;
    }
    if (redirecting && key != nullptr) {
        key = key->findSubkey(u"wow6432node");
        ++depth;
    }
    return depth > kMaximumKeyDepth ? nullptr : key;
}

// The type and bytes of the value of `key` with the folded name.
uint32_t copyValue(Key& key, std::u16string_view folded, uint32_t& type, std::vector<uint8_t>& data) {
    const Value* value = key.findValue(folded);
    if (value == nullptr) {
        return kErrorFileNotFound;
    }
    type = value->type;
    data = value->data;
    return 0;
}

}  // namespace

std::u16string foldName(std::u16string_view name) {
    std::u16string folded;
    foldInto(name, folded);
    return folded;
}

std::string machineSettingsFolder() {
    const std::string home = variable("QOR_MACHINE_HOME");
    return !home.empty() ? home : "/var/lib/qor";
}

bool isPredefinedKey(RegistryHandle key) {
    return key == kHkeyClassesRoot || key == kHkeyCurrentUser || key == kHkeyLocalMachine;
}

uint32_t createKey(RegistryHandle parent, std::u16string_view path, uint32_t access, RegistryHandle& key,
                   bool* created) {
    key = nullptr;
    if (created != nullptr) {
        *created = false;
    }
    return withParent(parent, [&](const Resolved& resolved) -> uint32_t {
        refresh(*resolved.hive);
        std::vector<std::u16string> folded;
        const uint32_t error = openOrCreate(resolved, path, access, folded, created);
        if (error == 0) {
            key = makeHandle(resolved.hive, std::move(folded), access);
        }
        return error;
    });
}

uint32_t queryValueAt(RegistryHandle parent, std::u16string_view path, uint32_t access,
                      std::u16string_view name, uint32_t& type, std::vector<uint8_t>& data) {
    return withParent(parent, [&](const Resolved& resolved) -> uint32_t {
        // A key that exists below a root, opened for reading only, is read where
        // it stands; any other goes the way createKey goes.
        refresh(*resolved.hive);
        Key* key = nullptr;
        std::u16string scratch;
        if (resolved.path.empty() && (access & (kKeySetValue | kKeyCreateSubKey | kKeyDelete)) == 0) {
            key = findBelowRoot(*resolved.hive, path, access, scratch);
        }
        if (key == nullptr) {
            std::vector<std::u16string> folded;
            const uint32_t error = openOrCreate(resolved, path, access, folded, nullptr);
            if (error != 0) {
                return error;
            }
            key = walk(resolved.hive->root, folded);
            if (key == nullptr) {
                return kErrorKeyDeleted;
            }
        }
        if ((access & kKeyQueryValue) == 0) {
            return kErrorAccessDenied;
        }
        foldInto(name, scratch);
        return copyValue(*key, scratch, type, data);
    });
}

uint32_t openKey(RegistryHandle parent, std::u16string_view path, uint32_t access, RegistryHandle& key) {
    key = nullptr;
    return withParent(parent, [&](const Resolved& resolved) -> uint32_t {
        std::vector<std::u16string> folded;
        const uint32_t error = findTarget(resolved, path, access, folded);
        if (error != 0) {
            return error;
        }
        Hive& hive = *resolved.hive;
        if (hive.machine && !store().machineWritable &&
            (access & (kKeySetValue | kKeyCreateSubKey | kKeyDelete)) != 0) {
            return kErrorAccessDenied;
        }
        if (walk(hive.root, folded) == nullptr) {
            return kErrorFileNotFound;
        }
        key = makeHandle(&hive, std::move(folded), access);
        return 0;
    });
}

uint32_t closeKey(RegistryHandle key) {
    if (isPredefinedKey(key)) {
        return 0;
    }
    auto object = lookupObject(key);
    if (dynamic_cast<KeyObject*>(object.get()) == nullptr) {
        return kErrorInvalidHandle;
    }
    return closeHandle(key);
}

uint32_t queryValue(RegistryHandle handle, std::u16string_view name, uint32_t& type,
                    std::vector<uint8_t>& data) {
    return withKey(handle, kKeyQueryValue, [&](const Resolved&, Key& key) -> uint32_t {
        return copyValue(key, foldName(name), type, data);
    });
}

uint32_t queryValueInfo(RegistryHandle handle, std::u16string_view name, uint32_t& type, size_t& size) {
    return withKey(handle, kKeyQueryValue, [&](const Resolved&, Key& key) -> uint32_t {
        const Value* value = key.findValue(foldName(name));
        if (value == nullptr) {
            return kErrorFileNotFound;
        }
        type = value->type;
        size = value->data.size();
        return 0;
    });
}

uint32_t setValue(RegistryHandle handle, std::u16string_view name, uint32_t type, const void* data,
                  size_t size) {
    if (name.size() > kMaximumValueNameLength || name.find(u'\0') != std::u16string_view::npos ||
        (data == nullptr && size != 0)) {
        return kErrorInvalidParameter;
    }
    const std::u16string folded = foldName(name);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return modifyKey(handle, [&](Key& target, bool& changed) -> uint32_t {
        Value* value = target.findValue(folded);
        if (value == nullptr) {
            target.valueIndex.emplace(folded, target.values.size());
            target.values.push_back(Value{std::u16string(name), type, {}});
            value = &target.values.back();
        }
        value->type = type;
        value->data.assign(bytes, bytes + size);
        target.lastWrite = now();
        changed = true;
        return 0;
    });
}

uint32_t deleteValue(RegistryHandle handle, std::u16string_view name) {
    const std::u16string folded = foldName(name);
    return modifyKey(handle, [&](Key& target, bool& changed) -> uint32_t {
        auto found = target.valueIndex.find(folded);
        if (found == target.valueIndex.end()) {
            return kErrorFileNotFound;
        }
        target.values.erase(target.values.begin() + ptrdiff_t(found->second));
        target.rebuildIndex();
        target.lastWrite = now();
        changed = true;
        return 0;
    });
}

uint32_t enumerateValue(RegistryHandle handle, uint32_t index, std::u16string& name) {
    return withKey(handle, kKeyQueryValue, [&](const Resolved&, Key& key) -> uint32_t {
        if (index >= key.values.size()) {
            return kErrorNoMoreItems;
        }
        name = key.values[index].name;
        return 0;
    });
}

uint32_t enumerateSubKey(RegistryHandle handle, uint32_t index, std::u16string& name) {
    return withKey(handle, kKeyEnumerateSubKeys, [&](const Resolved&, Key& key) -> uint32_t {
        if (index >= key.subkeys.size()) {
            return kErrorNoMoreItems;
        }
        name = std::next(key.subkeys.begin(), index)->second->name;
        return 0;
    });
}

uint32_t listValueNames(RegistryHandle handle, std::vector<std::u16string>& names) {
    names.clear();
    return withKey(handle, kKeyQueryValue, [&](const Resolved&, Key& key) -> uint32_t {
        names.reserve(key.values.size());
        for (const Value& value : key.values) {
            names.push_back(value.name);
        }
        return 0;
    });
}

uint32_t listSubKeys(RegistryHandle handle, std::vector<std::u16string>& names) {
    names.clear();
    return withKey(handle, kKeyEnumerateSubKeys, [&](const Resolved&, Key& key) -> uint32_t {
        names.reserve(key.subkeys.size());
        for (const auto& [folded, sub] : key.subkeys) {
            names.push_back(sub->name);
        }
        return 0;
    });
}

uint32_t deleteKey(RegistryHandle parent, std::u16string_view path, uint32_t viewFlags) {
    return withParent(parent, [&](const Resolved& resolved) -> uint32_t {
        if (resolved.hive->machine && !store().machineWritable) {
            return kErrorAccessDenied;
        }
        std::vector<std::u16string> folded;
        const uint32_t error = findTarget(resolved, path, viewFlags, folded);
        if (error != 0) {
            return error;
        }
        if (folded.size() <= resolved.path.size()) {
            return kErrorAccessDenied;
        }
        return modify(*resolved.hive, [&](Key& root, bool& changed) -> uint32_t {
            std::vector<std::u16string> parentPath(folded.begin(), folded.end() - 1);
            Key* owner = walk(root, parentPath);
            if (owner == nullptr) {
                return kErrorFileNotFound;
            }
            auto found = owner->subkeys.find(folded.back());
            if (found == owner->subkeys.end()) {
                return kErrorFileNotFound;
            }
            if (!found->second->subkeys.empty()) {
                return kErrorAccessDenied;
            }
            owner->subkeys.erase(found);
            owner->lastWrite = now();
            changed = true;
            return 0;
        });
    });
}

uint32_t deleteTree(RegistryHandle handle, std::u16string_view path) {
    return withParent(handle, [&](const Resolved& resolved) -> uint32_t {
        if ((resolved.access & (kKeyDelete | kKeySetValue)) != (kKeyDelete | kKeySetValue) ||
            (resolved.hive->machine && !store().machineWritable)) {
            return kErrorAccessDenied;
        }
        std::vector<std::u16string> folded;
        const uint32_t error = findTarget(resolved, path, 0, folded);
        if (error != 0) {
            return error;
        }
        return modify(*resolved.hive, [&](Key& root, bool& changed) -> uint32_t {
            Key* target = walk(root, folded);
            if (target == nullptr) {
                return folded.size() == resolved.path.size() ? kErrorKeyDeleted : kErrorFileNotFound;
            }
            if (!target->subkeys.empty() || !target->values.empty()) {
                target->subkeys.clear();
                target->values.clear();
                target->valueIndex.clear();
                target->lastWrite = now();
                changed = true;
            }
            return 0;
        });
    });
}

uint32_t queryLastWriteTime(RegistryHandle handle, int64_t& microseconds) {
    return withKey(handle, kKeyQueryValue, [&](const Resolved&, Key& key) -> uint32_t {
        microseconds = key.lastWrite;
        return 0;
    });
}

uint32_t overridePredefinedKey(RegistryHandle predefined, RegistryHandle replacement) {
    if (!isPredefinedKey(predefined)) {
        return kErrorInvalidHandle;
    }
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    Store::Override replaced;
    replaced.root = predefined;
    if (replacement != nullptr) {
        auto object = lookupObject(replacement);
        auto* key = dynamic_cast<KeyObject*>(object.get());
        if (key == nullptr) {
            return kErrorInvalidHandle;
        }
        replaced.hive = key->hive;
        replaced.path = key->path;
        replaced.access = key->access;
    }
    std::erase_if(s.overrides, [&](const Store::Override& o) { return o.root == predefined; });
    if (replacement != nullptr) {
        s.overrides.push_back(std::move(replaced));
    }
    return 0;
}

bool setMachineHiveWritable(bool writable) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    bool previous = s.machineWritable;
    s.machineWritable = writable;
    return previous;
}

}  // namespace registry
}  // namespace platform
