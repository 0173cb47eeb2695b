#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <vector>

#include "platform/os/LargeMemory.h"

namespace {

// Buffers on either side of the heap's limit and of whole huge pages, each
// asked for twice so that the second may be a block given back before:
// aligned for any type, and every byte asked for is there to write and read.
TEST(LargeMemoryTest, BuffersOfEverySizeHoldWhatIsWritten) {
    const std::size_t sizes[] = {1,       (64 << 10) - 1,   64 << 10,     (64 << 10) + 1, (2 << 20) - 1,
                                 2 << 20, (2 << 20) + 4097, (9 << 20) + 5};
    for (std::size_t size : sizes) {
        for (int round = 0; round < 2; ++round) {
            auto* bytes = static_cast<unsigned char*>(platform::allocateLarge(size));
            ASSERT_NE(bytes, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u) << size;
            for (std::size_t k = 0; k < size; ++k) {
                bytes[k] = static_cast<unsigned char>(k % 251 + round);
            }
            std::size_t wrong = 0;
            for (std::size_t k = 0; k < size; ++k) {
                wrong += bytes[k] != static_cast<unsigned char>(k % 251 + round);
            }
            EXPECT_EQ(wrong, 0u) << size;
            platform::releaseLarge(bytes, size);
        }
    }
}

// A block given back serves a later, shorter buffer, and goes back with its
// own length: a longer buffer after it gets the whole block again, and a
// much shorter one does not take it.
TEST(LargeMemoryTest, ABlockGivenBackServesShorterBuffersWhole) {
    // Sizes no other test asks for, so that no other block kept fits them as well.
    const std::size_t longer = (std::size_t{40} << 20) + 12345, shorter = (std::size_t{30} << 20) + 7,
                      tiny = std::size_t{1} << 20;
    void* first = platform::allocateLarge(longer);
    platform::releaseLarge(first, longer);
    auto* second = static_cast<unsigned char*>(platform::allocateLarge(shorter));
    EXPECT_EQ(second, first);
    second[shorter - 1] = 7;
    platform::releaseLarge(second, shorter);
    auto* third = static_cast<unsigned char*>(platform::allocateLarge(longer));
    EXPECT_EQ(third, first);
    for (std::size_t k = 0; k < longer; k += 4096) {
        third[k] = 1;  // every page of the block is there
    }
    third[longer - 1] = 1;
    void* small = platform::allocateLarge(tiny);
    EXPECT_NE(small, static_cast<void*>(third));
    platform::releaseLarge(small, tiny);
    platform::releaseLarge(third, longer);
}

// A vector over the allocator grows, keeps its elements through each move
// to a larger block, and fills what it is given a value for.
TEST(LargeMemoryTest, VectorsGrowAndKeepTheirElements) {
    std::vector<uint64_t, platform::LargeAllocator<uint64_t>> numbers;
    for (uint64_t k = 0; k < 600000; ++k) {
        numbers.push_back(k * 7);
    }
    for (uint64_t k = 0; k < numbers.size(); k += 4999) {
        ASSERT_EQ(numbers[k], k * 7);
    }
    std::vector<double, platform::LargeAllocator<double>> filled(400000, -1.5);
    EXPECT_EQ(filled.front(), -1.5);
    EXPECT_EQ(filled.back(), -1.5);
}

// The blocks kept after their buffers went are unmapped at the end of a job:
// their pages leave the process, and a later buffer is mapped afresh.
TEST(LargeMemoryTest, KeptBlocksAreGivenBackAtTheEndOfAJob) {
    const std::size_t size = (std::size_t{24} << 20) + 999;
    auto* bytes = static_cast<unsigned char*>(platform::allocateLarge(size));
    bytes[0] = bytes[size - 1] = 1;
    platform::releaseLarge(bytes, size);
    const std::uintptr_t page = 4096;
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(bytes) & ~(page - 1));
    unsigned char resident = 0;
    EXPECT_EQ(mincore(start, page, &resident), 0);  // kept, still mapped
    platform::releaseKeptLarge();
    EXPECT_EQ(mincore(start, page, &resident), -1);
    auto* again = static_cast<unsigned char*>(platform::allocateLarge(size));
    again[size - 1] = 2;
    EXPECT_EQ(again[size - 1], 2);
    platform::releaseLarge(again, size);
    platform::releaseKeptLarge();
}

}  // namespace
