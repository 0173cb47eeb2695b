/*
 * Allocates blocks with a header and patterned guard zones and keeps them in linked lists chosen
 * by the caller, so that misuse can be detected on release. Single and array variants share the
 * same internal routines and differ by a flag in the header. One process-wide mutex is held during
 * allocation, release, lookup and the hand-over of a scope's leftovers. Scopes nest per thread,
 * and a closing scope moves its remaining blocks to the enclosing list, from which they must then
 * be released.
 */
#include "base/system/TrackedHeap.h"

#include <malloc.h>

#include <cstring>
#include <mutex>

#include "base/DebugTrace.h"
#include "base/Exception.h"
#include "base/Memory.h"
#include "base/system/ProcessHeap.h"

namespace {

// Created on first use and never deleted, so it can still be locked while static objects are
// destroyed at exit.
std::mutex& trackedLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

uint32_t serialCounter = 0;
TrackedBlock* processList = nullptr;
thread_local AllocationScope* currentScope = nullptr;

// Chooses the byte by address, not by offset, so a zone may start at any alignment. With
// 0xBAADF00D an address divisible by 4 gets 0x0D, and the next three get 0xF0, 0xAD and 0xBA.
uint8_t patternByte(const void* address, uint32_t pattern) {
    return uint8_t(pattern >> (8 * (reinterpret_cast<uintptr_t>(address) % 4)));
}

void* allocate(TrackedBlock** list, size_t size, const void* pointer, uint32_t number, uint64_t secondWord,
               bool array) {
    std::lock_guard<std::mutex> guard(trackedLock());
    // Without this test a huge size plus the overhead would wrap round to a small request, and the
    // fills below would write past it.
    auto* block = size > SIZE_MAX - kTrackedOverhead
                      ? nullptr
                      : static_cast<TrackedBlock*>(allocateMemory(size + kTrackedOverhead));
    if (block == nullptr) {
        throwException(MemoryException(std::u16string()));
    }
    std::memset(block, 0, sizeof(TrackedBlock));
    // Has to be set before the fills, because getBackGuard() locates its zone from it.
    block->size = size;
    block->descriptionPointer = pointer;
    block->descriptionNumber = number;
    block->secondDescriptionWord = secondWord;
    block->serial = ++serialCounter;
    block->flags = array ? kTrackedArrayFlag : 0;
    block->next = *list;
    *list = block;
    fillPattern(getFrontGuard(block), kTrackedGuardSize, kFrontGuardPattern);
    fillPattern(getTrackedUserPointer(block), size, kFillPattern);
    fillPattern(getBackGuard(block), kTrackedGuardSize, kBackGuardPattern);
    return getTrackedUserPointer(block);
}

// The link that points at the block of that user pointer, or null.
TrackedBlock** findLink(TrackedBlock** list, const void* user) {
    for (TrackedBlock** link = list; *link != nullptr; link = &(*link)->next) {
        if (getTrackedUserPointer(*link) == user) {
            return link;
        }
    }
    return nullptr;
}

// The checks come before the unlinking, so a throw leaves the block listed and allocated. A null
// or foreign pointer matches no block and is refused without its memory being read.
void release(TrackedBlock** list, void* user, bool array) {
    std::lock_guard<std::mutex> guard(trackedLock());
    TrackedBlock** link = findLink(list, user);
    if (link == nullptr) {
        throwException(MemoryException(u"Releasing invalid memory."));
    }
    TrackedBlock* block = *link;
    bool isArray = (block->flags & kTrackedArrayFlag) != 0;
    if (!array) {
        if (isArray) {
            throwException(MemoryException(u"Releasing array using normal destructor."));
        }
        if (isBackGuardDamaged(block)) {
            throwException(MemoryException(u"Buffer overrun detected."));
        }
        if (isFrontGuardDamaged(block)) {
            throwException(MemoryException(u"Buffer underrun detected."));
        }
    } else if (!isArray) {
        throwException(MemoryException(u"Releasing memory using array destructor."));
    }
    *link = block->next;
    freeMemory(block);
}

}  // namespace

void fillPattern(void* memory, size_t count, uint32_t pattern) {
    auto* bytes = static_cast<uint8_t*>(memory);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = patternByte(bytes + i, pattern);
    }
}

bool matchesPattern(const void* memory, size_t count, uint32_t pattern) {
    const auto* bytes = static_cast<const uint8_t*>(memory);
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != patternByte(bytes + i, pattern)) {
            return false;
        }
    }
    return true;
}

void* allocateTracked(TrackedBlock** list, size_t size, const void* descriptionPointer,
                      uint32_t descriptionNumber, uint64_t secondDescriptionWord) {
    return allocate(list, size, descriptionPointer, descriptionNumber, secondDescriptionWord, false);
}

void* allocateTrackedArray(TrackedBlock** list, size_t size, const void* descriptionPointer,
                           uint32_t descriptionNumber, uint64_t secondDescriptionWord) {
    return allocate(list, size, descriptionPointer, descriptionNumber, secondDescriptionWord, true);
}

void releaseTracked(TrackedBlock** list, void* user) { release(list, user, false); }

void releaseTrackedArray(TrackedBlock** list, void* user) { release(list, user, true); }

// The head is passed by value, so the link found may be the address of this parameter; the block
// it points at is returned, never the link.
TrackedBlock* findTracked(TrackedBlock* list, const void* user) {
    std::lock_guard<std::mutex> guard(trackedLock());
    TrackedBlock** link = findLink(&list, user);
    return link == nullptr ? nullptr : *link;
}

// The pointer must come from a tracked allocation, as the header is found by stepping back 128
// bytes from it.
void setTrackedDescription(void* user, const TrackedDescription& description) {
    TrackedBlock* block = getTrackedBlock(user);
    block->descriptionWord = description.word;
    block->descriptionPointer = description.pointer;
    block->descriptionNumber = description.number;
    block->secondDescriptionWord = description.secondWord;
    // Replaces only the caller's low 16 bits: 0x10003 with value 5 becomes 0x10005, so the array
    // mark that release tests survives.
    block->flags = (block->flags & ~0xFFFFu) | description.value;
}

bool isFrontGuardDamaged(TrackedBlock* block) {
    return !matchesPattern(getFrontGuard(block), kTrackedGuardSize, kFrontGuardPattern);
}

bool isBackGuardDamaged(TrackedBlock* block) {
    return !matchesPattern(getBackGuard(block), kTrackedGuardSize, kBackGuardPattern);
}

// Counts back from the last user byte until one differs. With 10 bytes of which byte 3 was the
// last changed, the answer is 6. A written byte that happens to equal the pattern counts as
// untouched.
size_t getUntouchedTail(TrackedBlock* block) {
    uint8_t* user = getTrackedUserPointer(block);
    size_t count = 0;
    while (count < block->size &&
           user[block->size - 1 - count] == patternByte(user + block->size - 1 - count, kFillPattern)) {
        ++count;
    }
    return count;
}

void traceTracked(TrackedBlock* list) {
    for (TrackedBlock* block = list; block != nullptr; block = block->next) {
        debugTrace("tracked block %u: %zu bytes, %p %u %llu\n", block->serial, size_t(block->size),
                   block->descriptionPointer, block->descriptionNumber,
                   static_cast<unsigned long long>(block->secondDescriptionWord));
    }
}

TrackedBlock** getProcessTrackedList() { return &processList; }

// Keeps a pointer to the enclosing scope's list head, so scopes must close in reverse order, on
// the thread that opened them.
AllocationScope::AllocationScope() : previous_(currentScope) {
    enclosing_ = previous_ != nullptr ? previous_->getList() : getProcessTrackedList();
    currentScope = this;
}

AllocationScope::~AllocationScope() {
    if (head_ != nullptr) {
        traceTracked(head_);
        std::lock_guard<std::mutex> guard(trackedLock());
        // Finds the tail to splice the whole chain in front: leftovers C, B and an enclosing list
        // A become C, B, A.
        TrackedBlock* last = head_;
        while (last->next != nullptr) {
            last = last->next;
        }
        last->next = *enclosing_;
        *enclosing_ = head_;
        head_ = nullptr;
    }
    currentScope = previous_;
}

AllocationScope* AllocationScope::getCurrent() { return currentScope; }

uint32_t walkHeapStatistics(void* heap) {
    if (heap != getProcessHeap()) {
        return 0;
    }
    return walkRuntimeHeapStatistics();
}

uint32_t walkRuntimeHeapStatistics() {
    struct mallinfo2 info = ::mallinfo2();
    size_t busyBytes = info.uordblks + info.hblkhd;
    size_t committedBytes = info.arena + info.hblkhd;
    (void)busyBytes;
    (void)committedBytes;
    return 1;
}
