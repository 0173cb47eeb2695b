/*
 * Keeps an operation's parameters in an ordered map and checks typed access against the
 * identifier's range. A read tests the range first and then takes the field of its type from the
 * entry; a failed test answers a fallback without touching the map, while a missing entry throws.
 * A write builds a fresh entry, so no field of the old one survives. Copies between containers go
 * through writeTyped and so follow the same range rules as a direct write.
 */
#include "qor/parameters/ParameterContainer.h"

#include <ostream>
#include <stdexcept>

#include "base/Diagnostics.h"

namespace {

using ID = ParameterID;

// Range checks report under the container's own name, with the expression that failed.
bool checkRange(ID start, ID id, ID end, const char16_t* expression, uint32_t line) {
    if (ParameterContainer::between(start, id, end)) {
        return true;
    }
    assertionFailed(expression, SourceLocation{u"qor/ParameterContainer", line, u""});
    return false;
}

// This has to be a macro: KIND becomes both identifier names and the reported text, and __LINE__
// must give the line of the use.
#define QOR_CHECK_RANGE(KIND, id)                                                                           \
    checkRange(ID::KIND##_START_INDEX, (id), ID::KIND##_END_INDEX,                                          \
               u"between((unsigned short)" #KIND "_START_INDEX, (unsigned short)id, (unsigned short)" #KIND \
               "_END_INDEX)",                                                                               \
               __LINE__)

// A silent test, unlike QOR_CHECK_RANGE: the integer writers use it to choose a kind, so a miss is
// not an error.
bool isInteger(ID id) {
    return ParameterContainer::between(ID::INTEGER_START_INDEX, id, ID::INTEGER_END_INDEX);
}
bool isReal(ID id) {
    return ParameterContainer::between(ID::FLOATING_POINT_START_INDEX, id, ID::FLOATING_POINT_END_INDEX);
}

}  // namespace

ParameterContainer::ParameterContainer(ParameterContainer&& other) noexcept
    : entries_(std::move(other.entries_)) {
    // A moved-from map is only guaranteed to be valid, not empty; the clear makes it empty.
    other.entries_.clear();
}

ParameterContainer& ParameterContainer::operator=(ParameterContainer&& other) noexcept {
    // Without this test a self-move would reach the clear below and lose the entries.
    if (this != &other) {
        entries_ = std::move(other.entries_);
        other.entries_.clear();
    }
    return *this;
}

// Wrapping to 16 bits lets one comparison cover both ends. With start 100 and end 200, identifier
// 150 gives 50 <= 100 and passes, while 99 gives 65535 and fails.
bool ParameterContainer::between(ParameterID start, ParameterID id, ParameterID end) {
    auto start16 = static_cast<uint16_t>(start);
    return static_cast<uint16_t>(static_cast<uint16_t>(id) - start16) <=
           static_cast<uint16_t>(static_cast<uint16_t>(end) - start16);
}

const Parameter& ParameterContainer::lookup(ParameterID id) const {
    auto found = entries_.find(id);
    if (found == entries_.end()) {
        // The text callers and logs have always seen for a missing identifier.
        throw std::out_of_range("invalid map<K, T> key");
    }
    return found->second;
}

bool ParameterContainer::insert(ParameterID id, const Parameter& parameter) {
    return entries_.emplace(id, parameter).second;
}

// The identifier's range is checked, not the entry's kind: an entry of another kind, which replace
// can put here, answers with its unset flag, false. The other readers treat their own fields the
// same way.
template <>
bool ParameterContainer::get<bool>(ParameterID id) const {
    return QOR_CHECK_RANGE(BOOL, id) ? lookup(id).flag : false;
}

template <>
int ParameterContainer::get<int>(ParameterID id) const {
    return QOR_CHECK_RANGE(INTEGER, id) ? lookup(id).integerValue : 0;
}

template <>
Strategy::Type ParameterContainer::get<Strategy::Type>(ParameterID id) const {
    return QOR_CHECK_RANGE(INTEGER, id) ? static_cast<Strategy::Type>(lookup(id).integerValue)
                                        : Strategy::NONE;
}

template <>
Unit ParameterContainer::get<Unit>(ParameterID id) const {
    return QOR_CHECK_RANGE(INTEGER, id) ? static_cast<Unit>(lookup(id).integerValue) : UNIT_MILLIMETERS;
}

template <>
double ParameterContainer::get<double>(ParameterID id) const {
    return QOR_CHECK_RANGE(FLOATING_POINT, id) ? lookup(id).realValue : 0.0;
}

template <>
std::u16string ParameterContainer::get<std::u16string>(ParameterID id) const {
    return QOR_CHECK_RANGE(STRING, id) ? lookup(id).text : std::u16string();
}

template <>
void ParameterContainer::set<bool>(ParameterID id, bool value) {
    // The check only reports; its result is not used, so the entry is written either way.
    QOR_CHECK_RANGE(BOOL, id);
    entries_[id] = Parameter(value);
}

template <>
void ParameterContainer::set<double>(ParameterID id, double value) {
    QOR_CHECK_RANGE(FLOATING_POINT, id);
    entries_[id] = Parameter(value);
}

// The identifier decides the kind: 7 becomes integer 7 in the integer range and 7.0 in the real
// range. The stream reader relies on this to restore reals stored as integers.
template <>
void ParameterContainer::set<int>(ParameterID id, int value) {
    if (isInteger(id)) {
        entries_[id] = Parameter(static_cast<int32_t>(value));
    } else if (isReal(id)) {
        entries_[id] = Parameter(static_cast<double>(value));
    } else {
        entries_[id] = Parameter();
    }
}

template <>
void ParameterContainer::set<unsigned int>(ParameterID id, unsigned int value) {
    if (isInteger(id)) {
        // Above 2147483647 the integer entry turns negative, 4294967295 becoming -1; the real
        // entry below keeps the full value.
        entries_[id] = Parameter(static_cast<int32_t>(value));
    } else if (isReal(id)) {
        entries_[id] = Parameter(static_cast<double>(value));
    } else {
        entries_[id] = Parameter();
    }
}

template <>
void ParameterContainer::set<std::u16string>(ParameterID id, std::u16string value) {
    entries_[id] = Parameter(std::move(value));
}

namespace {

// Writes `value`'s field of `kind` under `id` with the typed write of that kind.
void writeTyped(ParameterContainer& target, ID id, int32_t kind, const Parameter& value) {
    // The kind is passed separately because update takes it from the keys entry, which may differ
    // from the kind of the value.
    switch (kind) {
        case Parameter::BOOLEAN:
            target.set(id, value.flag);
            break;
        case Parameter::INTEGER:
            target.set(id, static_cast<int>(value.integerValue));
            break;
        case Parameter::REAL:
            target.set(id, value.realValue);
            break;
        case Parameter::TEXT:
            target.set(id, value.text);
            break;
        default:
            break;
    }
}

}  // namespace

// The entries of keys supply identifiers and kinds, not values. Identifiers missing from the
// source leave this container's entries as they are.
void ParameterContainer::update(const ParameterContainer& source, const ParameterContainer& keys) {
    for (const auto& [id, key] : keys) {
        if (source.contains(id)) {
            writeTyped(*this, id, key.kind, source.lookup(id));
        }
    }
}

void ParameterContainer::merge(const ParameterContainer& source, bool overwrite) {
    for (const auto& [id, parameter] : source) {
        if (overwrite || !contains(id)) {
            writeTyped(*this, id, parameter.kind, parameter);
        }
    }
}

void PrintTo(ParameterID id, std::ostream* out) { *out << static_cast<int32_t>(id); }

void PrintTo(const Parameter& parameter, std::ostream* out) {
    switch (parameter.kind) {
        case Parameter::BOOLEAN:
            *out << (parameter.flag ? "true" : "false");
            break;
        case Parameter::INTEGER:
            *out << parameter.integerValue;
            break;
        case Parameter::REAL:
            *out << parameter.realValue;
            break;
        default:
            *out << "text of " << parameter.text.size() << " characters";
            break;
    }
}
