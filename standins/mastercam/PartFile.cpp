/*
 * Turns typed values and raw record bytes into the JSON of one part file section and back. Binary
 * records go through putRecord, which trims trailing zeros and encodes base64, and return through
 * getRecord, which decodes and zero-fills. The typed getters all look their key up through at()
 * and report a missing key or a wrong type through fail(), which throws, so a caller never sees a
 * default in place of a bad entry. The UTF-8 and UTF-16 helpers stand apart from the sections.
 */
#include "standins/mastercam/PartFile.h"

#include <cmath>
#include <cstring>

#include "platform/os/Utf8.h"
#include "standins/mastercam/PartFileError.h"

namespace mastercam {

namespace {

// A character's position is its six-bit value, so base64Value must stay the exact inverse of this
// table.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

// Packs three bytes into 24 bits and writes them as four characters, with '=' for each byte the
// last group lacks. The single byte 0x4D gives chunk 0x4D0000, the values 19 and 16, and the text
// "TQ==".
std::string encodeBase64(const uint8_t* data, size_t size) {
    std::string text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        uint32_t chunk = uint32_t{data[i]} << 16;
        if (i + 1 < size) {
            chunk |= uint32_t{data[i + 1]} << 8;
        }
        if (i + 2 < size) {
            chunk |= data[i + 2];
        }
        text += kAlphabet[(chunk >> 18) & 63];
        text += kAlphabet[(chunk >> 12) & 63];
        text += i + 1 < size ? kAlphabet[(chunk >> 6) & 63] : '=';
        text += i + 2 < size ? kAlphabet[chunk & 63] : '=';
    }
    return text;
}

// An empty text succeeds with no bytes. On failure `bytes` may hold the groups decoded so far, so
// callers must look at the result first.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) {
        return false;
    }
    for (size_t i = 0; i < text.size(); i += 4) {
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // Padding counts only in the last two places of the final group. Elsewhere '=' falls
            // through to base64Value, which refuses it, so "T===" fails.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                values[k] = 0;
                ++padding;
                continue;
            }
            // A character after padding, as in "TQ=A", is refused.
            if (padding != 0) {
                return false;
            }
            values[k] = base64Value(c);
            if (values[k] < 0) {
                return false;
            }
        }
        uint32_t chunk = (uint32_t(values[0]) << 18) | (uint32_t(values[1]) << 12) |
                         (uint32_t(values[2]) << 6) | uint32_t(values[3]);
        // Each '=' drops one byte from the end of the group: "TQ==" has padding 2 and yields only
        // 0x4D.
        bytes.push_back(static_cast<uint8_t>(chunk >> 16));
        if (padding < 2) {
            bytes.push_back(static_cast<uint8_t>(chunk >> 8));
        }
        if (padding < 1) {
            bytes.push_back(static_cast<uint8_t>(chunk));
        }
    }
    return true;
}

// The capacity bounds the scan because a text that fills its array has no terminating zero.
std::string utf16ToUtf8(const char16_t* text, size_t capacity) {
    size_t length = 0;
    while (length < capacity && text[length] != 0) {
        ++length;
    }
    return platform::utf8FromUtf16(std::u16string_view(text, length));
}

// Malformed input never fails: each byte that starts no valid sequence becomes U+FFFD, and
// decoding resumes at the very next byte.
std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<uint8_t>(text[i]);
        // The lead byte's high bits give the sequence length. A stray continuation byte such as
        // 0x80 matches no pattern and gets 0, which makes it invalid below.
        int length = byte < 0x80         ? 1
                     : (byte >> 5) == 6  ? 2
                     : (byte >> 4) == 14 ? 3
                     : (byte >> 3) == 30 ? 4
                                         : 0;
        uint32_t c = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        // The length test comes first so that the loop never reads past the end of a text cut off
        // inside a sequence.
        bool valid = length != 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            auto next = static_cast<uint8_t>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Code points above the 16-bit range become a surrogate pair: U+1F600 leaves 0xF600 after
        // the subtraction, giving 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
    return out;
}

// Must never return: save() and at() dereference right after calling it, relying on the throw.
void PartFileSection::fail(const std::string& what) const {
    throw PartFileError("section " + name_ + ": " + what);
}

PartFileSave& PartFileSection::save() const {
    if (save_ == nullptr) {
        fail("is not being saved");
    }
    return *save_;
}

const picojson::value& PartFileSection::at(const std::string& key) const {
    auto found = object_.find(key);
    if (found == object_.end()) {
        fail("missing \"" + key + "\"");
    }
    return found->second;
}

// Only a number picojson holds as a 64-bit integer passes: 5 is accepted, 5.0 is not.
int64_t PartFileSection::getInteger(const std::string& key) const {
    const picojson::value& value = at(key);
    if (!value.is<int64_t>()) {
        fail("\"" + key + "\" is not an integer");
    }
    return value.get<int64_t>();
}

// An integer is accepted too, since picojson with 64-bit integers also reports it as a double.
double PartFileSection::getReal(const std::string& key) const {
    const picojson::value& value = at(key);
    if (!value.is<double>() || !std::isfinite(value.get<double>())) {
        fail("\"" + key + "\" is not a number");
    }
    return value.get<double>();
}

bool PartFileSection::getBool(const std::string& key) const {
    const picojson::value& value = at(key);
    if (!value.is<bool>()) {
        fail("\"" + key + "\" is not true or false");
    }
    return value.get<bool>();
}

std::string PartFileSection::getText(const std::string& key) const {
    const picojson::value& value = at(key);
    if (!value.is<std::string>()) {
        fail("\"" + key + "\" is not a text");
    }
    return value.get<std::string>();
}

// Each element is copied into a section of its own, named after its parent, key and 1-based
// position: entry 1 of "list" in section "planes" is "planes list 1", which later errors then
// quote. These sections have no save attached, so save() on them throws.
std::vector<PartFileSection> PartFileSection::getObjects(const std::string& key) const {
    std::vector<PartFileSection> items;
    if (!has(key)) {
        return items;
    }
    const picojson::value& value = at(key);
    if (!value.is<picojson::array>()) {
        fail("\"" + key + "\" is not a list");
    }
    const picojson::array& array = value.get<picojson::array>();
    for (size_t i = 0; i < array.size(); ++i) {
        if (!array[i].is<picojson::object>()) {
            fail("\"" + key + "\" entry " + std::to_string(i + 1) + " is not an object");
        }
        items.emplace_back(name_ + " " + key + " " + std::to_string(i + 1), array[i].get<picojson::object>());
    }
    return items;
}

void PartFileSection::getRecord(const std::string& key, void* record, size_t size) const {
    std::vector<uint8_t> bytes;
    if (!decodeBase64(getText(key), bytes)) {
        fail("\"" + key + "\" is not base64");
    }
    // A shorter text is normal because putRecord trims zeros; only a longer one is an error. Both
    // checks precede the memset, so a failed call leaves the record untouched.
    if (bytes.size() > size) {
        fail("\"" + key + "\" holds " + std::to_string(bytes.size()) + " bytes, more than the record's " +
             std::to_string(size));
    }
    std::memset(record, 0, size);
    // The data pointer of an empty vector may be null, which memcpy must not be given.
    if (!bytes.empty()) {  // an all-zero record is stored as an empty text
        std::memcpy(record, bytes.data(), bytes.size());
    }
}

// Stores copies of the items' JSON objects only; their section names are not written. An existing
// value under the key is replaced.
void PartFileSection::putObjects(const std::string& key, const std::vector<PartFileSection>& items) {
    picojson::array array;
    array.reserve(items.size());
    for (const PartFileSection& item : items) {
        array.emplace_back(item.object());
    }
    object_[key] = picojson::value(std::move(array));
}

// The length before trimming is not stored, so the reader must pass the record size itself. A
// record whose only non-zero byte is a leading 7 shrinks to one byte, "Bw==".
void PartFileSection::putRecord(const std::string& key, const void* record, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    while (size > 0 && bytes[size - 1] == 0) {
        --size;
    }
    object_[key] = picojson::value(encodeBase64(bytes, size));
}

}  // namespace mastercam
