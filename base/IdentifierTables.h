#pragma once
// Three small fixed tables of parameter identifiers read by the parameter code.
// They are inline variables: one copy for the whole program, built before any
// variable that a translation unit defines after including this header, and
// destroyed in reverse order at exit. The entries are inserted in the order
// shown; a key already present would not be inserted again.

#include <cstdint>
#include <map>
#include <set>
#include <string>

// The record that the identifier record map holds; the meaning of its fields
// belongs to the parameter code that reads it.
struct IdentifierRecord {
    int32_t relatedIdentifier = 0;
    int64_t value = 0;
    int32_t first = 0;
    std::u16string text;
    int32_t second = 0;
    int32_t third = 0;
};

// Percent identifier to the identifier of the same value as a length.
inline const std::map<int32_t, int32_t> identifierPairMap{
    {20027, 20026}, {20035, 20034}, {20042, 20041}, {20044, 20043}, {20122, 20123},
    {20124, 20125}, {20126, 20127}, {20128, 20129}, {20130, 20131}, {20132, 20133},
    {20149, 20150}, {20151, 20152}, {20153, 20154}, {20155, 20156},
};

// Identifiers of the version and creation time that a parameter set records.
inline const std::set<int32_t> identifierSet{10007, 10008, 10009, 10010, 10012};

inline const std::map<int32_t, IdentifierRecord> identifierRecordMap{
    {10015, IdentifierRecord{10017, 0, 0, u"", 0, 1}},
};
