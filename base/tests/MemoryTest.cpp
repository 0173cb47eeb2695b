/*
 * Checks how raw memory is allocated, grown and freed, and how the owning block behaves around it.
 * The block must keep its pointer and size consistent after each resize, free, move and failed
 * request. The last case compares the two ways of asking the system for its memory figures.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/Exception.h"
#include "base/Memory.h"
#include "base/SystemLibraries.h"

namespace {

// Kept out of the compiler's sight so that it does not warn about the size.
volatile size_t hugeSize = size_t(1) << 62;

TEST(Memory, ReallocateAllocatesGrowsAndFrees) {
    EXPECT_EQ(Memory::reallocate(nullptr, 0), nullptr);
    auto* block = static_cast<char*>(Memory::reallocate(nullptr, 16));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789abcdef", 16);
    // Growing may move the block, so the old pointer must not be used after the call; the contents
    // move along.
    block = static_cast<char*>(Memory::reallocate(block, 1 << 20));
    EXPECT_EQ(std::memcmp(block, "0123456789abcdef", 16), 0);
    // Size 0 frees the block and returns null, so nothing is left to release.
    EXPECT_EQ(Memory::reallocate(block, 0), nullptr);
}

TEST(Memory, RefusedAllocationThrowsAndKeepsTheOldBlock) {
    try {
        Memory::reallocate(nullptr, hugeSize);
        FAIL() << "an allocation of 2^62 bytes succeeded";
    } catch (const MemoryException& e) {
        EXPECT_EQ(e.getMessage(), u"Failed to allocate memory.");
    }

    MemoryBlock block;
    block.resize(100);
    std::memset(block.data(), 0x5A, 100);
    uint8_t* before = block.data();
    // A refused resize must change nothing: pointer, size and contents are the same as before the
    // exception.
    EXPECT_THROW(block.resize(hugeSize), MemoryException);
    EXPECT_EQ(block.data(), before);
    EXPECT_EQ(block.size(), 100u);
    EXPECT_EQ(block.data()[99], 0x5A);
}

TEST(MemoryBlock, ResizeAndFreeKeepSizeAndDataTogether) {
    MemoryBlock block;
    EXPECT_FALSE(block.isAllocated());
    EXPECT_EQ(block.data(), nullptr);
    block.resize(10);
    EXPECT_TRUE(block.isAllocated());
    EXPECT_EQ(block.end(), block.data() + 10);
    uint8_t* same = block.data();
    // Asking for the current size keeps the block where it is.
    block.resize(10);
    EXPECT_EQ(block.data(), same);
    block.resize(0);
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(block.size(), 0u);
    block.resize(5);
    block.free();
    EXPECT_FALSE(block.isAllocated());
    EXPECT_EQ(block.data(), nullptr);
    // Freeing an empty block is allowed.
    block.free();

    MemoryBlock moved;
    block.resize(3);
    moved = std::move(block);
    EXPECT_EQ(moved.size(), 3u);
    // The source of a move is left empty, so the memory has one owner.
    EXPECT_EQ(block.size(), 0u);
}

TEST(Memory, StatusReportsPlausibleFiguresWithAndWithoutTheExtendedQuery) {
    MemoryStatusRecord status = getMemoryStatus();
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_GT(status.totalVirtual, 0u);
    EXPECT_LE(status.availableVirtual, status.totalVirtual);

    EXPECT_EQ(lookupGlobalMemoryStatusEx(nullptr), nullptr);
    EXPECT_NE(lookupGlobalMemoryStatusEx(kernel32Module), nullptr);
    EXPECT_EQ(lookupGlobalMemoryStatusEx(ntdllModule), nullptr);  // a module without it: the basic path
    // Without the extended query the basic path is taken. Only the totals are compared, because
    // the available amounts can change between two calls.
    MemoryStatusRecord basic = getMemoryStatus(nullptr);
    EXPECT_EQ(basic.totalPhysical, status.totalPhysical);
    EXPECT_EQ(basic.totalVirtual, status.totalVirtual);
    EXPECT_GT(basic.availableVirtual, 0u);
}

}  // namespace
