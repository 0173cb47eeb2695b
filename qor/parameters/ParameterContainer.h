#pragma once
// The typed parameters of an operation, addressed by identifier. The identifier's
// range tells the kind (ParameterID.h); the typed readers and writers check it.
// Reading an identifier that has no entry throws std::out_of_range("invalid
// map<K, T> key"); a range violation is a programming error, reported through the
// assertion facility, after which a reader answers its fallback value without
// looking into the container.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <type_traits>

#include "geometry/Unit.h"
#include "qor/parameters/ParameterID.h"
#include "qor/parameters/Strategy.h"

// The value of one entry: every kind side by side, only the field of its own
// kind set. A default Parameter is a boolean false.
struct Parameter {
    enum Kind : int32_t { BOOLEAN = 0, INTEGER = 1, REAL = 2, TEXT = 3 };

    double realValue = 0.0;
    int32_t integerValue = 0;
    std::u16string text;
    bool flag = false;
    int32_t kind = BOOLEAN;

    Parameter() = default;
    explicit Parameter(bool value) : flag(value), kind(BOOLEAN) {}
    explicit Parameter(int32_t value) : integerValue(value), kind(INTEGER) {}
    template <class E>
    requires std::is_enum_v<E>
    explicit Parameter(E value) : Parameter(static_cast<int32_t>(value)) {}
    explicit Parameter(double value) : realValue(value), kind(REAL) {}
    explicit Parameter(std::u16string value) : text(std::move(value)), kind(TEXT) {}

    bool operator==(const Parameter&) const = default;
};

// Test output: the identifier's number; the kind and value of an entry.
void PrintTo(ParameterID id, std::ostream* out);
void PrintTo(const Parameter& parameter, std::ostream* out);

class ParameterContainer {
public:
    using ParameterID = ::ParameterID;
    using enum ::ParameterID;
    using Entries = std::map<ParameterID, Parameter>;

    ParameterContainer() = default;
    ParameterContainer(const ParameterContainer&) = default;
    ParameterContainer& operator=(const ParameterContainer&) = default;
    // Moving leaves the source empty.
    ParameterContainer(ParameterContainer&& other) noexcept;
    ParameterContainer& operator=(ParameterContainer&& other) noexcept;

    // T is bool, int, Strategy::Type, Unit, double or std::u16string. Fallbacks
    // after a range violation: false, 0, Strategy::NONE, millimetres, 0.0, empty.
    template <class T>
    T get(ParameterID id) const;

    // T is bool (asserts the boolean range), double (asserts the real range),
    // int and unsigned int (an integer entry in the integer range, a real entry
    // in the real range, a boolean false anywhere else) or std::u16string (a text
    // entry whatever the identifier). The entry is replaced as a whole.
    template <class T>
    void set(ParameterID id, T value);
    // Enumerations are written as int.
    template <class E>
    requires std::is_enum_v<E> &&(!std::is_same_v<E, ParameterID>)void set(ParameterID id, E value) {
        set<int>(id, static_cast<int>(value));
    }

    // Adds the entry unless the identifier already has one; true when added.
    bool insert(ParameterID id, const Parameter& parameter);
    // Creates or replaces the entry as a whole, whatever its kind and range.
    void replace(ParameterID id, Parameter parameter) { entries_[id] = std::move(parameter); }
    // Removes the entry, if any.
    void erase(ParameterID id) { entries_.erase(id); }
    bool contains(ParameterID id) const { return entries_.contains(id); }

    // The integer field of the entry, whatever the identifier's range; throws
    // std::out_of_range when there is none.
    int32_t getInteger(ParameterID id) const { return lookup(id).integerValue; }
    // For each entry of keys whose identifier the source holds, writes the
    // source's value with the typed write of the keys entry's kind.
    void update(const ParameterContainer& source, const ParameterContainer& keys);
    // Writes every entry of the source with the typed write of its kind; an
    // identifier this container already holds is kept unless overwrite is true.
    void merge(const ParameterContainer& source, bool overwrite);

    // The entries in ascending identifier order.
    const Entries& getEntries() const { return entries_; }
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    // The range test: id - start, as unsigned 16 bits, not above end - start.
    static bool between(ParameterID start, ParameterID id, ParameterID end);

protected:
    // The entry of an identifier; throws std::out_of_range when there is none.
    const Parameter& lookup(ParameterID id) const;

private:
    Entries entries_;
};

template <>
bool ParameterContainer::get<bool>(ParameterID id) const;
template <>
int ParameterContainer::get<int>(ParameterID id) const;
template <>
Strategy::Type ParameterContainer::get<Strategy::Type>(ParameterID id) const;
template <>
Unit ParameterContainer::get<Unit>(ParameterID id) const;
template <>
double ParameterContainer::get<double>(ParameterID id) const;
template <>
std::u16string ParameterContainer::get<std::u16string>(ParameterID id) const;

template <>
void ParameterContainer::set<bool>(ParameterID id, bool value);
template <>
void ParameterContainer::set<int>(ParameterID id, int value);
template <>
void ParameterContainer::set<unsigned int>(ParameterID id, unsigned int value);
template <>
void ParameterContainer::set<double>(ParameterID id, double value);
template <>
void ParameterContainer::set<std::u16string>(ParameterID id, std::u16string value);
