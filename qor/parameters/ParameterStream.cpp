/*
 * Turns a parameter container into tagged bytes and back. Writing sorts each entry into the
 * section of its stored form, choosing the narrowest integer that fits, and then joins the
 * sections behind a header. Reading loops over tags and stores entries straight into the caller's
 * container, until the text section ends it or the bytes run out. The integer sections must come
 * before the texts, because the code page for decoding is looked up in the container filled so
 * far.
 */
#include "qor/parameters/ParameterStream.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "base/CodePage.h"
#include "qor/parameters/ParameterContainer.h"

namespace {

using ID = ParameterID;

// These numbers are stored in the stream and also index the writer's section array. The writer
// loops from BOOLEANS to TEXTS, so they must stay contiguous, and TEXTS must stay last because the
// reader stops after it.
enum Tag : uint16_t {
    HEADER = 1,
    BOOLEANS = 2,
    INTEGERS_8 = 3,
    INTEGERS_16 = 4,
    INTEGERS_32 = 5,
    REALS = 6,
    TEXTS = 7,
};

constexpr uint16_t VERSION = 1;
constexpr size_t MAX_TEXT_BYTES = 1024;

// True when the value can be cast to int32_t without losing a fraction of DBL_EPSILON or more.
// 12.0 passes; 2.5 fails on its fraction, 3e9 on the range, and NaN fails because its comparisons
// are false.
bool isIntegral(double value) {
    double integral = 0;
    const double fraction = std::modf(value, &integral);
    return std::fabs(fraction) < DBL_EPSILON && value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

// The texts' code page: the set's own when it records one, as an integer or
// as an integral real, which the stream stores as that integer.
uint32_t getStreamCodePage(const ParameterContainer& parameters) {
    auto found = parameters.getEntries().find(ID::CODE_PAGE);
    if (found != parameters.end() && found->second.kind == Parameter::INTEGER) {
        return static_cast<uint32_t>(found->second.integerValue);
    }
    if (found != parameters.end() && found->second.kind == Parameter::REAL &&
        isIntegral(found->second.realValue)) {
        return static_cast<uint32_t>(static_cast<int32_t>(found->second.realValue));
    }
    return getCodePage();
}

// Values are copied in the host's byte order, which matches the little-endian stream on a
// little-endian machine. The type of the argument sets the stored width, so callers cast first.
class Writer {
public:
    template <class T>
    void put(T value) {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        bytes_.insert(bytes_.end(), bytes, bytes + sizeof(T));
    }
    // For strings and writers these plain overloads win over the template, which would copy the
    // object's own memory instead of its contents.
    void put(const std::string& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void put(const Writer& other) { bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end()); }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// One section's entries, already in their stored form.
struct Section {
    uint16_t count = 0;
    Writer entries;

    // Counts one entry per call. A text adds its length here and then puts its bytes directly into
    // entries, so they do not raise the count.
    template <class T>
    void add(ID id, T value) {
        entries.put(static_cast<uint16_t>(id));
        entries.put(value);
        ++count;
    }
};

// Tests run from narrow to wide: 100 takes 8 bits, 200 takes 16 and 40000 takes 32. The array is
// indexed by tag, so slots 0 and HEADER stay unused.
void addInteger(Section (&sections)[TEXTS + 1], ID id, int32_t value) {
    if (value >= INT8_MIN && value <= INT8_MAX) {
        sections[INTEGERS_8].add(id, static_cast<int8_t>(value));
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        sections[INTEGERS_16].add(id, static_cast<int16_t>(value));
    } else {
        sections[INTEGERS_32].add(id, value);
    }
}

// Reads little-endian values, never past the end of its bytes.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    template <class T>
    bool get(T& value) {
        // position_ never passes the size, so the subtraction cannot wrap. On failure neither the
        // position nor the value changes.
        if (bytes_.size() - position_ < sizeof(T)) {
            return false;
        }
        std::memcpy(&value, bytes_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return true;
    }
    bool get(std::string& text, size_t length) {
        if (bytes_.size() - position_ < length) {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(bytes_.data() + position_), length);
        position_ += length;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

bool isKnown(ID id) {
    return ParameterContainer::between(ID::BOOL_START_INDEX, id, ID::BOOL_END_INDEX) ||
           ParameterContainer::between(ID::INTEGER_START_INDEX, id, ID::INTEGER_END_INDEX) ||
           ParameterContainer::between(ID::FLOATING_POINT_START_INDEX, id, ID::FLOATING_POINT_END_INDEX) ||
           ParameterContainer::between(ID::STRING_START_INDEX, id, ID::STRING_END_INDEX);
}

// Reads the entries of one section; `store` receives each identifier and the
// section's reader. False when the stream ends inside the section.
template <class Store>
bool readEntries(Reader& reader, bool& valid, Store store) {
    uint16_t count = 0;
    if (!reader.get(count)) {
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t id = 0;
        if (!reader.get(id)) {
            return false;
        }
        const bool known = isKnown(ID{id});
        // An unknown identifier marks the whole stream invalid but does not stop the reading.
        // store is still called for it, because it must consume the value or the next identifier
        // would be read from the wrong place.
        valid = valid && known;
        if (!store(ID{id}, known)) {
            return false;
        }
    }
    return true;
}

// T is the stored width, and the sign is kept when widening to int. A real 12.0 was written as the
// 8-bit integer 12, and set makes it 12.0 again under a real identifier.
template <class T>
bool readInteger(Reader& reader, bool& valid, ParameterContainer& parameters) {
    return readEntries(reader, valid, [&](ID id, bool known) {
        T value = 0;
        if (!reader.get(value)) {
            return false;
        }
        if (known) {
            // An integer entry, a real one under a real identifier, else a boolean false.
            parameters.set(id, static_cast<int>(value));
        }
        return true;
    });
}

}  // namespace

std::vector<uint8_t> writeParameterStream(const ParameterContainer& parameters) {
    Section sections[TEXTS + 1];
    // A code page the converter does not know would write every text empty: the
    // texts go in UTF-8 instead, and the stream says so.
    uint32_t codePage = getStreamCodePage(parameters);
    const bool replaceCodePage = !isKnownCodePage(codePage);
    if (replaceCodePage) {
        codePage = CP_UTF8;
    }
    // The pair is copied, so replacing the code page below changes only what is written, not the
    // caller's container.
    for (auto [id, parameter] : parameters) {
        if (replaceCodePage && id == ID::CODE_PAGE) {
            parameter = Parameter(static_cast<int32_t>(CP_UTF8));
        }
        switch (parameter.kind) {
            case Parameter::BOOLEAN:
                sections[BOOLEANS].add(id, static_cast<uint8_t>(parameter.flag ? 1 : 0));
                break;
            case Parameter::INTEGER:
                addInteger(sections, id, parameter.integerValue);
                break;
            case Parameter::REAL:
                if (isIntegral(parameter.realValue)) {
                    addInteger(sections, id, static_cast<int32_t>(parameter.realValue));
                } else {
                    sections[REALS].add(id, parameter.realValue);
                }
                break;
            case Parameter::TEXT: {
                // The limit counts bytes in the target code page, so the conversion has to come
                // before the cut.
                const std::string bytes =
                    cutToByteLimit(toNarrow(parameter.text, codePage), MAX_TEXT_BYTES, codePage);
                sections[TEXTS].add(id, static_cast<uint16_t>(bytes.size()));
                sections[TEXTS].entries.put(bytes);
                break;
            }
            default:
                break;
        }
    }

    Writer stream;
    stream.put(static_cast<uint16_t>(HEADER));
    stream.put(VERSION);
    // Empty sections are written too, since the reader succeeds only after passing the text
    // section. An empty container therefore takes 28 bytes: 4 for the header and 4 for each of six
    // sections.
    for (uint16_t tag = BOOLEANS; tag <= TEXTS; ++tag) {
        stream.put(tag);
        stream.put(sections[tag].count);
        stream.put(sections[tag].entries);
    }
    return stream.take();
}

bool readParameterStream(std::span<const uint8_t> stream, ParameterContainer& parameters) {
    std::u16string error;
    return readParameterStream(stream, parameters, error);
}

bool readParameterStream(std::span<const uint8_t> stream, ParameterContainer& parameters,
                         std::u16string& error) {
    error.clear();
    Reader reader(stream);
    // Two failures are kept apart: valid turns false on an unknown identifier and reading goes on,
    // while read turns false when bytes run out and ends it. In both cases the entries stored so
    // far remain in parameters.
    bool valid = true;
    for (;;) {
        uint16_t tag = 0;
        if (!reader.get(tag)) {
            return false;
        }
        bool read = true;
        switch (tag) {
            case HEADER: {
                uint16_t version = 0;  // only version 1 has ever been written
                read = reader.get(version);
                break;
            }
            case BOOLEANS:
                read = readEntries(reader, valid, [&](ID id, bool known) {
                    uint8_t flag = 0;
                    if (!reader.get(flag)) {
                        return false;
                    }
                    if (known) {
                        // replace stores a boolean under any known identifier, whereas set would
                        // report one outside the boolean range.
                        parameters.replace(id, Parameter(flag != 0));
                    }
                    return true;
                });
                break;
            case INTEGERS_8:
                read = readInteger<int8_t>(reader, valid, parameters);
                break;
            case INTEGERS_16:
                read = readInteger<int16_t>(reader, valid, parameters);
                break;
            case INTEGERS_32:
                read = readInteger<int32_t>(reader, valid, parameters);
                break;
            case REALS:
                read = readEntries(reader, valid, [&](ID id, bool known) {
                    double value = 0;
                    if (!reader.get(value)) {
                        return false;
                    }
                    if (known) {
                        parameters.replace(id, Parameter(value));
                    }
                    return true;
                });
                break;
            case TEXTS: {
                // The code page entry, if any, came in an integer section before.
                const uint32_t codePage = getStreamCodePage(parameters);
                // On refusal the entries of the earlier sections are already stored, but no text
                // is.
                if (!isKnownCodePage(codePage)) {
                    error = u"The parameters name the code page " + toWideASCII(std::to_string(codePage)) +
                            u", which is not known: their texts cannot be read.";
                    return false;
                }
                read = readEntries(reader, valid, [&](ID id, bool known) {
                    uint16_t length = 0;
                    std::string bytes;
                    if (!reader.get(length) || !reader.get(bytes, length)) {
                        return false;
                    }
                    if (known) {
                        parameters.replace(id, Parameter(toWide(bytes, codePage)));
                    }
                    return true;
                });
                // This is the only successful way out of the loop.
                if (read) {
                    return valid;
                }
                break;
            }
            default:
                break;  // an unknown tag is a single word
        }
        if (!read) {
            return false;
        }
    }
}
