/*
 * Checks that the identifier tables are single shared objects, already filled during static
 * initialisation, and that lookups give the expected entries. Four views are compared: one from
 * start-up and one from test time, in each of two translation units.
 */
#include <gtest/gtest.h>

#include "base/IdentifierTables.h"
#include "base/tests/IdentifierTablesView.h"

namespace {

// The order in which translation units initialise their globals is unspecified, so the tables must
// be complete whichever unit takes its view first.
const IdentifierTablesView seenAtStartUp = IdentifierTablesView::take();

TEST(IdentifierTables, EveryUnitSeesTheSameFullTables) {
    const IdentifierTablesView views[] = {seenAtStartUp, IdentifierTablesView::take(),
                                          otherUnitViewAtStartUp(), otherUnitViewNow()};
    for (const auto& view : views) {
        EXPECT_EQ(view.pairs, 14u);
        EXPECT_EQ(view.setMembers, 5u);
        EXPECT_EQ(view.records, 1u);
        // Equal addresses show that the units share one object; equal sizes alone would also fit a
        // copy per unit.
        EXPECT_EQ(view.pairMap, views[0].pairMap);
        EXPECT_EQ(view.set, views[0].set);
        EXPECT_EQ(view.recordMap, views[0].recordMap);
    }
}

TEST(IdentifierTables, Lookups) {
    struct PairCase {
        int32_t key;
        bool present;
        int32_t value;
    } pairs[] = {
        {20027, true, 20026}, {20035, true, 20034}, {20044, true, 20043},
        {20155, true, 20156}, {20122, true, 20123}, {20026, false, 0},  // a value, not a key
        {20123, false, 0},    {0, false, 0},
    };
    for (const auto& c : pairs) {
        auto found = identifierPairMap.find(c.key);
        // ASSERT stops here on a mismatch, so the end iterator is never dereferenced below.
        ASSERT_EQ(found != identifierPairMap.end(), c.present) << c.key;
        if (c.present) {
            EXPECT_EQ(found->second, c.value) << c.key;
        }
    }
    // In ascending order of the key, which the conversion walks.
    EXPECT_EQ(identifierPairMap.begin()->first, 20027);
    EXPECT_EQ(identifierPairMap.rbegin()->first, 20155);

    struct SetCase {
        int32_t identifier;
        bool present;
    } members[] = {{10007, true},  {10008, true}, {10009, true},  {10010, true},
                   {10011, false}, {10012, true}, {10013, false}, {10006, false}};
    for (const auto& c : members) {
        EXPECT_EQ(identifierSet.count(c.identifier) == 1, c.present) << c.identifier;
    }

    auto record = identifierRecordMap.find(10015);
    ASSERT_NE(record, identifierRecordMap.end());
    EXPECT_EQ(record->second.relatedIdentifier, 10017);
    EXPECT_EQ(record->second.value, 0);
    EXPECT_EQ(record->second.first, 0);
    EXPECT_TRUE(record->second.text.empty());
    EXPECT_EQ(record->second.second, 0);
    EXPECT_EQ(record->second.third, 1);
    // 10017 appears only as a related identifier and has no record of its own.
    EXPECT_EQ(identifierRecordMap.count(10017), 0u);
}

}  // namespace
