#include <gtest/gtest.h>

#include <algorithm>

#include "platform/os/Processor.h"

namespace {

// The figure for an out-of-memory report is the largest free region of the
// address-space list (above the first 64 KiB), not the space up to the system's
// own page beyond the application range. The two reads are moments apart: a
// heap that grew in between may shift the figure by a few pages.
TEST(AddressSpaceTest, LargestFreeRangeIsTheListsLargestFreeRegion) {
    const uint64_t range = platform::largestFreeAddressRange();
    uint64_t listed = 0;
    for (const platform::MemoryRegion& region : platform::listMemoryRegions()) {
        const uint64_t end = region.base + region.size;
        if (region.state == platform::RegionState::Free && end > 0x10000) {
            listed = std::max(listed, end - std::max<uint64_t>(region.base, 0x10000));
        }
    }
    const uint64_t top = platform::getSystemFigures().maximumApplicationAddress + 1;
    EXPECT_GT(range, 0u);
    EXPECT_LT(range, top);
    constexpr uint64_t kSlack = 64ull << 20;
    EXPECT_LE(range, listed + kSlack);
    EXPECT_GE(range + kSlack, listed);
}

}  // namespace
