/*
 * Checks a heap whose blocks carry a header and guard bytes around the user memory and hang in a
 * list that the caller passes in. The tests allocate through a list head, get back to the header
 * from the user pointer, then damage or mismatch blocks on purpose and compare the exception text.
 * A refused release leaves the block listed, so it is repaired or released the right way
 * afterwards. AllocationScope holds such a list and passes leftovers to the enclosing scope when
 * it ends.
 */
#include "base/system/TrackedHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Exception.h"

namespace {

// Turns the exception text into a return value, so a missing exception shows up as a readable
// mismatch. Only MemoryException is caught; another type escapes and fails the calling test.
std::u16string failureOf(void (*release)(TrackedBlock**, void*), TrackedBlock** list, void* user) {
    try {
        release(list, user);
    } catch (const MemoryException& e) {
        return e.getMessage();
    }
    return u"(no failure)";
}

TEST(TrackedHeapTest, LayoutAndPatterns) {
    TrackedBlock* list = nullptr;
    auto* user = static_cast<uint8_t*>(allocateTracked(&list, 10, "here", 7, 9));
    TrackedBlock* block = getTrackedBlock(user);
    EXPECT_EQ(list, block);
    EXPECT_EQ(user, reinterpret_cast<uint8_t*>(block) + 128);
    EXPECT_EQ(10u, block->size);
    EXPECT_EQ(7u, block->descriptionNumber);
    EXPECT_EQ(9u, block->secondDescriptionWord);
    EXPECT_EQ(0u, block->flags);
    // The back guard starts right behind the user bytes and is laid by address.
    uint8_t* back = user + 10;
    EXPECT_EQ(back, getBackGuard(block));
    // The expected byte depends on the address modulo 4, not on the offset within the guard. With
    // user on a multiple of four, back has remainder 2, so the shift is 16 and the byte is 0xAD.
    EXPECT_EQ(uint8_t(0xDEADC0DEu >> (8 * (reinterpret_cast<uintptr_t>(back) % 4))), back[0]);
    EXPECT_TRUE(matchesPattern(user, 10, kFillPattern));
    EXPECT_TRUE(matchesPattern(getFrontGuard(block), 64, kFrontGuardPattern));
    EXPECT_EQ(10u, getUntouchedTail(block));
    // Only bytes 8 and 9 lie behind this write and still hold the fill pattern, hence 10 - 8 = 2.
    user[7] = 0;
    EXPECT_EQ(2u, getUntouchedTail(block));

    void* second = allocateTracked(&list, 4, nullptr, 0, 0);
    EXPECT_EQ(block->serial + 1, getTrackedBlock(second)->serial);
    EXPECT_EQ(getTrackedBlock(second), list);
    EXPECT_EQ(block, findTracked(list, user));
    EXPECT_EQ(nullptr, findTracked(list, user + 1));

    // The last value replaces the flags word, the same word that marks array blocks.
    setTrackedDescription(user, {1, "x", 2, 3, 0xABCD});
    EXPECT_EQ(0xABCDu, block->flags);
    releaseTracked(&list, second);
    releaseTracked(&list, user);
    EXPECT_EQ(nullptr, list);
}

TEST(TrackedHeapTest, ZeroByteBlock) {
    TrackedBlock* list = nullptr;
    void* user = allocateTracked(&list, 0, nullptr, 0, 0);
    TrackedBlock* block = getTrackedBlock(user);
    // With no user bytes the two guards touch.
    EXPECT_EQ(getFrontGuard(block) + 64, getBackGuard(block));
    EXPECT_EQ(0u, getUntouchedTail(block));
    releaseTracked(&list, user);
}

TEST(TrackedHeapTest, ReleaseChecks) {
    struct Case {
        const char* what;
        int damage;  // 1 overrun, 2 underrun, 3 both
        std::u16string message;
    };
    const Case cases[] = {
        {"one byte past the end", 1, u"Buffer overrun detected."},
        {"one byte before the start", 2, u"Buffer underrun detected."},
        {"both: the overrun is reported", 3, u"Buffer overrun detected."},
    };
    for (const Case& c : cases) {
        TrackedBlock* list = nullptr;
        auto* user = static_cast<uint8_t*>(allocateTracked(&list, 16, nullptr, 0, 0));
        // With 16 user bytes, index 16 is the first back guard byte and index -1 the last front
        // guard byte. Flipping all bits guarantees a mismatch.
        if (c.damage & 1) {
            user[16] ^= 0xFF;
        }
        if (c.damage & 2) {
            user[-1] ^= 0xFF;
        }
        EXPECT_EQ(c.message, failureOf(&releaseTracked, &list, user)) << c.what;
        // Nothing is repaired: the block stays in its list.
        EXPECT_EQ(getTrackedBlock(user), list) << c.what;
        user[16] = getBackGuard(getTrackedBlock(user))[0];
        // Both guards are written afresh, since releaseTracked would otherwise throw again and end
        // the test.
        fillPattern(user + 16, 64, kBackGuardPattern);
        fillPattern(user - 64, 64, kFrontGuardPattern);
        releaseTracked(&list, user);
    }

    TrackedBlock* list = nullptr;
    void* single = allocateTracked(&list, 8, nullptr, 0, 0);
    void* array = allocateTrackedArray(&list, 8, nullptr, 0, 0);
    EXPECT_EQ(kTrackedArrayFlag, getTrackedBlock(array)->flags);
    EXPECT_EQ(u"Releasing array using normal destructor.", failureOf(&releaseTracked, &list, array));
    EXPECT_EQ(getTrackedBlock(array), findTracked(list, array));
    EXPECT_EQ(u"Releasing memory using array destructor.", failureOf(&releaseTrackedArray, &list, single));
    releaseTrackedArray(&list, array);
    releaseTracked(&list, single);
    // The list is empty by now, so these stale addresses must be refused instead of released
    // twice.
    EXPECT_EQ(u"Releasing invalid memory.", failureOf(&releaseTracked, &list, single));
    EXPECT_EQ(u"Releasing invalid memory.", failureOf(&releaseTrackedArray, &list, array));
}

TEST(TrackedHeapTest, ScopesHandOverWhatIsLeft) {
    AllocationScope outer;
    void* kept = allocateTracked(outer.getList(), 4, nullptr, 0, 0);
    void* first = nullptr;
    void* second = nullptr;
    {
        AllocationScope inner;
        EXPECT_EQ(&inner, AllocationScope::getCurrent());
        first = allocateTracked(inner.getList(), 4, nullptr, 0, 0);
        second = allocateTracked(inner.getList(), 4, nullptr, 0, 0);
    }
    EXPECT_EQ(&outer, AllocationScope::getCurrent());
    // The inner list (second, first) now stands in front of the outer one.
    TrackedBlock* block = *outer.getList();
    EXPECT_EQ(getTrackedBlock(second), block);
    EXPECT_EQ(getTrackedBlock(first), block->next);
    EXPECT_EQ(getTrackedBlock(kept), block->next->next);
    EXPECT_EQ(nullptr, block->next->next->next);
    // This block sits in the middle of the list, so unlinking it has to join its two neighbours.
    releaseTracked(outer.getList(), first);
    releaseTracked(outer.getList(), second);
    releaseTracked(outer.getList(), kept);
}

TEST(TrackedHeapTest, HeapWalk) {
    EXPECT_EQ(1u, walkRuntimeHeapStatistics());
    int other = 0;
    EXPECT_EQ(0u, walkHeapStatistics(&other));
}

}  // namespace
