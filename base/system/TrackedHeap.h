#pragma once
// A checking allocator for finding memory errors. Every tracked block sits
// between two 64-byte guard zones on the process heap; its user bytes start
// filled with a known pattern; releasing it checks the guards, the kind of
// release (single object or array) and that the block is in the list it is
// released from. Patterns are laid by address: the byte at address a is byte
// (a mod 4) of the little-endian 32-bit pattern. Blocks live in singly linked
// lists (new blocks in front); an allocation scope collects the blocks allocated
// while it is the thread's current one and hands what is left to the enclosing
// scope when it closes. Failures throw MemoryException with fixed texts.

#include <cstddef>
#include <cstdint>

// The 64-byte header in front of the front guard.
struct TrackedBlock {
    TrackedBlock* next;              // 0: next block of the same list
    uint64_t reserved;               // 8
    uint64_t size;                   // 16: user bytes
    uint64_t descriptionWord;        // 24
    const void* descriptionPointer;  // 32
    uint32_t descriptionNumber;      // 40
    uint32_t padding;                // 44
    uint64_t secondDescriptionWord;  // 48
    uint32_t serial;                 // 56: 1 for the first tracked block of the process
    uint32_t flags;                  // 60: bits 0-15 the caller's value, bit 16 array
};
static_assert(sizeof(TrackedBlock) == 64);

inline constexpr size_t kTrackedHeaderSize = 64;
inline constexpr size_t kTrackedGuardSize = 64;
inline constexpr size_t kTrackedOverhead = 192;
inline constexpr uint32_t kTrackedArrayFlag = 0x10000;
inline constexpr uint32_t kFrontGuardPattern = 0xBAADF00D;
inline constexpr uint32_t kFillPattern = 0xFEEDFACE;
inline constexpr uint32_t kBackGuardPattern = 0xDEADC0DE;

inline uint8_t* getTrackedUserPointer(TrackedBlock* block) { return reinterpret_cast<uint8_t*>(block) + 128; }
inline TrackedBlock* getTrackedBlock(void* user) {
    return reinterpret_cast<TrackedBlock*>(static_cast<uint8_t*>(user) - 128);
}
inline uint8_t* getFrontGuard(TrackedBlock* block) { return reinterpret_cast<uint8_t*>(block) + 64; }
inline uint8_t* getBackGuard(TrackedBlock* block) { return getTrackedUserPointer(block) + block->size; }

// The caller's description of a block.
struct TrackedDescription {
    uint64_t word = 0;
    const void* pointer = nullptr;
    uint32_t number = 0;
    uint64_t secondWord = 0;
    uint16_t value = 0;
};

// A new block in front of the list; the user pointer. Throws MemoryException
// (without a message) when the heap refuses.
void* allocateTracked(TrackedBlock** list, size_t size, const void* descriptionPointer,
                      uint32_t descriptionNumber, uint64_t secondDescriptionWord);
void* allocateTrackedArray(TrackedBlock** list, size_t size, const void* descriptionPointer,
                           uint32_t descriptionNumber, uint64_t secondDescriptionWord);
// Checks and releases a block; a failed check throws and leaves the list as it was.
void releaseTracked(TrackedBlock** list, void* user);
void releaseTrackedArray(TrackedBlock** list, void* user);
// The list's block of that user pointer, or null.
TrackedBlock* findTracked(TrackedBlock* list, const void* user);
void setTrackedDescription(void* user, const TrackedDescription& description);

bool isFrontGuardDamaged(TrackedBlock* block);
bool isBackGuardDamaged(TrackedBlock* block);
// Bytes at the end of the user bytes that still hold the fill pattern.
size_t getUntouchedTail(TrackedBlock* block);
void fillPattern(void* memory, size_t count, uint32_t pattern);
bool matchesPattern(const void* memory, size_t count, uint32_t pattern);
// Hands size and description of every block to the debug trace.
void traceTracked(TrackedBlock* list);

// Blocks left over when the outermost scope of a thread closes.
TrackedBlock** getProcessTrackedList();

class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    TrackedBlock** getList() { return &head_; }
    // The calling thread's current scope, or null.
    static AllocationScope* getCurrent();

private:
    TrackedBlock* head_ = nullptr;
    TrackedBlock** enclosing_;
    AllocationScope* previous_;
};

// Walks the heap and counts its busy and committed entries and bytes; the
// counts stay inside. 1 on success, 0 for a heap that is not the process heap.
uint32_t walkHeapStatistics(void* heap);
// The same for the C run-time heap.
uint32_t walkRuntimeHeapStatistics();
