#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/Exception.h"
#include "nc/NCToolpath.h"
#include "nc/ParallelMergeSort.h"

namespace {

using Fragment = NCToolpath::Fragment;
using Reference = NCToolpath::FragmentReference;

// Appends a two-move fragment of `section` whose lowest point is at z.
void addFragment(NCToolpath& t, uint32_t section, double z) {
    while (t.sections.size() <= section)
        t.sections.emplace_back();
    Fragment f;
    f.addMove(Vector3D(0, 0, z + 1), 1);
    f.addMove(Vector3D(1, 0, z), 1);
    // Fragments are filed under the last section; place it by hand.
    ASSERT_TRUE(t.addFragment(f));
    t.fragments.back().section = section;
}

std::vector<double> lowestZ(const NCToolpath& t) {
    std::vector<double> result;
    for (const Reference& r : t.references)
        result.push_back(r.fragment->minimum.z);
    return result;
}

// A plain top-down merge sort with the same rule: the later element goes
// first only when it compares before the earlier one.
template <class T, class Compare>
void referenceSort(std::vector<T>& v, const Compare& before) {
    if (v.size() < 2)
        return;
    std::vector<T> a(v.begin(), v.begin() + static_cast<long>(v.size() / 2));
    std::vector<T> b(v.begin() + static_cast<long>(v.size() / 2), v.end());
    referenceSort(a, before);
    referenceSort(b, before);
    size_t i = 0;
    size_t j = 0;
    size_t k = 0;
    while (i < a.size() && j < b.size())
        v[k++] = before(b[j], a[i]) ? b[j++] : a[i++];
    while (i < a.size())
        v[k++] = a[i++];
    while (j < b.size())
        v[k++] = b[j++];
}

TEST(NCToolpathSortTest, SmallCases) {
    NCToolpath empty;
    empty.sortFragments(Vector3D());
    EXPECT_TRUE(empty.references.empty());
    EXPECT_TRUE(empty.referencesSorted);

    NCToolpath one;
    addFragment(one, 0, 5);
    addFragment(one, 0, 1);
    addFragment(one, 0, 3);
    one.sortFragments(Vector3D());
    EXPECT_EQ(std::vector<double>({1, 3, 5}), lowestZ(one));
    // firstMove is the number of moves before the fragment in the list.
    EXPECT_EQ(2u, one.references[0].firstMove);
    EXPECT_EQ(4u, one.references[1].firstMove);
    EXPECT_EQ(0u, one.references[2].firstMove);

    // Different sections keep the walk's order: the list reversed.
    NCToolpath two;
    addFragment(two, 0, 1);
    addFragment(two, 1, 5);
    two.sortFragments(Vector3D());
    EXPECT_EQ(std::vector<double>({5, 1}), lowestZ(two));

    // Equal heights keep their appended order.
    NCToolpath equal;
    addFragment(equal, 0, 2);
    addFragment(equal, 0, 2);
    equal.sortFragments(Vector3D());
    EXPECT_EQ(&equal.fragments.back(), equal.references[0].fragment);
}

TEST(NCToolpathSortTest, EqualsAPlainMergeSortOnRandomData) {
    std::mt19937 random(42);
    for (size_t count : {5u, 17u, 512u, 513u, 2000u, 10007u}) {
        SCOPED_TRACE(count);
        NCToolpath t;
        std::uniform_int_distribution<int> section(0, 3);
        std::uniform_int_distribution<int> height(0, 20);
        for (size_t i = 0; i < count; ++i)
            addFragment(t, static_cast<uint32_t>(section(random)), height(random));
        std::vector<Reference> expected;
        uint32_t first = t.moveCount;
        for (auto it = t.fragments.rbegin(); it != t.fragments.rend(); ++it) {
            first -= it->getMoveCount();
            expected.push_back(Reference{&*it, first});
        }
        NCToolpath::CompareFragments compare{Vector3D(), &t};
        referenceSort(expected, compare);
        t.sortFragments(Vector3D());
        ASSERT_EQ(expected.size(), t.references.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(expected[i].fragment, t.references[i].fragment) << i;
            ASSERT_EQ(expected[i].firstMove, t.references[i].firstMove) << i;
        }
        EXPECT_TRUE(t.referencesSorted);
    }
}

TEST(NCToolpathSortTest, AFailedPartBecomesTheSortsError) {
    std::vector<int> values(600);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int>(values.size() - i);
    auto throwing = [](int a, int b) {
        if (a == 7 || b == 7)
            throwException(RuntimeException(u"bad element"));
        return a < b;
    };
    try {
        parallelMergeSort(values.data(), values.size(), throwing);
        FAIL() << "no exception";
    } catch (const RuntimeException& e) {
        EXPECT_EQ(u"Failed to do parallized sort.", e.getMessage());
    }
    // Below the threshold nothing runs as a job: the comparison's own exception passes.
    std::vector<int> small = {9, 8, 7, 6};
    try {
        parallelMergeSort(small.data(), small.size(), throwing);
        FAIL() << "no exception";
    } catch (const RuntimeException& e) {
        EXPECT_EQ(u"bad element", e.getMessage());
    }
    // Sorted plain values come out in order.
    auto less = [](int a, int b) { return a < b; };
    parallelMergeSort(values.data(), values.size(), less);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

}  // namespace
