/*
 * Captures the addresses and sizes of the three tables as the calling unit sees them, so that
 * views taken in different units and at different moments can be compared.
 */
#pragma once
// What one translation unit sees of the identifier tables.

#include <cstddef>

#include "base/IdentifierTables.h"

struct IdentifierTablesView {
    const void* pairMap;
    const void* set;
    const void* recordMap;
    size_t pairs;
    size_t setMembers;
    size_t records;

    static IdentifierTablesView take() {
        return {&identifierPairMap,       &identifierSet,       &identifierRecordMap,
                identifierPairMap.size(), identifierSet.size(), identifierRecordMap.size()};
    }
};

IdentifierTablesView otherUnitViewAtStartUp();
IdentifierTablesView otherUnitViewNow();
