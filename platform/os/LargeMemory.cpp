#include "platform/os/LargeMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Smaller buffers come from the heap.
constexpr std::size_t kSmallest = std::size_t{64} << 10;
// Blocks given back are kept for later buffers up to this much in all:
// memory the process has once touched is used again without a page fault.
constexpr std::size_t kKeptBytes = std::size_t{1} << 30;

std::size_t systemPageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// The length of the block for a buffer: a step of a series rising by a
// fifth (at most a fifth wasted), whole huge pages from one huge page on,
// so that blocks of one length serve many sizes of buffer.
std::size_t blockLength(std::size_t bytes) {
    std::size_t length = kSmallest;
    while (length < bytes) {
        length += std::max(length / 5, systemPageSize());
    }
    const std::size_t unit = length >= kHugePage ? kHugePage : systemPageSize();
    return (length + unit - 1) / unit * unit;
}

struct Kept {
    void* memory;
    std::size_t length;
};

// Never destroyed: buffers of static objects may be given back after the
// end of main.
std::mutex& keptLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<Kept>& kept() {
    static auto* blocks = new std::vector<Kept>;
    return *blocks;
}
std::size_t keptBytes = 0;

// The length of each block handed out, which may be longer than its buffer
// asked for when it was a longer block given back before.
std::unordered_map<void*, std::size_t>& handedOut() {
    static auto* lengths = new std::unordered_map<void*, std::size_t>;
    return *lengths;
}

// A block given back serves a buffer up to twice shorter: its pages are
// touched already, so a buffer that follows a shorter-lived one of another
// size (as the steps of building an index do) takes no page fault and adds
// nothing to the process's resident memory.
constexpr std::size_t kLongestReuse = 2;

void* mapBlock(std::size_t length) {
    if (length < kHugePage) {
        void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return memory;
    }
    // Mapped a huge page longer, then trimmed to start on a huge page
    // boundary: the kernel backs only aligned huge pages with one.
    void* mapped =
        mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (base + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    if (start > base) {
        munmap(mapped, start - base);
    }
    const std::uintptr_t end = base + length + kHugePage;
    if (end > start + length) {
        munmap(reinterpret_cast<void*>(start + length), end - (start + length));
    }
    void* memory = reinterpret_cast<void*>(start);
    madvise(memory, length, MADV_HUGEPAGE);  // a hint: without huge pages, ordinary pages serve
    return memory;
}

}  // namespace

void* allocateLarge(std::size_t bytes) {
    if (bytes < kSmallest) {
        return ::operator new(bytes);
    }
    if (bytes > SIZE_MAX / 2) {
        throw std::bad_alloc();
    }
    const std::size_t length = blockLength(bytes);
    Kept block{nullptr, length};
    {
        std::lock_guard<std::mutex> hold(keptLock());
        std::vector<Kept>& blocks = kept();
        // The shortest block kept that is long enough.
        auto found = blocks.end();
        for (auto k = blocks.begin(); k != blocks.end(); ++k) {
            if (k->length >= length && k->length / kLongestReuse <= length &&
                (found == blocks.end() || k->length < found->length)) {
                found = k;
            }
        }
        if (found != blocks.end()) {
            block = *found;
            keptBytes -= block.length;
            *found = blocks.back();
            blocks.pop_back();
        }
    }
    if (block.memory == nullptr) {
        block.memory = mapBlock(length);
    }
    try {
        std::lock_guard<std::mutex> hold(keptLock());
        handedOut().emplace(block.memory, block.length);
    } catch (...) {
        munmap(block.memory, block.length);
        throw std::bad_alloc();
    }
    return block.memory;
}

void releaseLarge(void* memory, std::size_t bytes) noexcept {
    if (memory == nullptr) {
        return;
    }
    if (bytes < kSmallest) {
        ::operator delete(memory);
        return;
    }
    std::size_t length = blockLength(bytes);
    {
        std::lock_guard<std::mutex> hold(keptLock());
        auto& lengths = handedOut();
        if (auto entry = lengths.find(memory); entry != lengths.end()) {
            length = entry->second;
            lengths.erase(entry);
        }
        if (keptBytes + length <= kKeptBytes) {
            try {
                kept().push_back({memory, length});
                keptBytes += length;
                return;
            } catch (const std::bad_alloc&) {
                // Not kept: given back below.
            }
        }
    }
    munmap(memory, length);
}

void releaseKeptLarge() noexcept {
    std::vector<Kept> released;
    {
        std::lock_guard<std::mutex> hold(keptLock());
        released.swap(kept());
        keptBytes = 0;
    }
    for (const Kept& block : released) {
        munmap(block.memory, block.length);
    }
}

}  // namespace platform
