#pragma once
// Events, mutexes and semaphores: unnamed kernel objects in the handle table,
// waited on with waitForObject / waitForObjects.

#include <cstdint>

#include "platform/os/HandleTable.h"

namespace platform {

// An event, not signalled unless `initialState`. A manual-reset event stays
// signalled until reset; an auto-reset one lets one waiter through and resets.
NativeHandle createEvent(bool manualReset, bool initialState = false);
// 0, or 6 for a handle that names no event.
uint32_t setEvent(NativeHandle event);
uint32_t resetEvent(NativeHandle event);
// The same on objects the caller holds (6 when the object is no event).
uint32_t setEvent(KernelObject* event);
uint32_t resetEvent(KernelObject* event);

// A recursive mutex, owned by the calling thread when `initiallyOwned`. A wait
// takes it; the owner may take it again and must release it as often. When the
// owner thread ends still holding it, the mutex is abandoned: the next wait
// takes it and reports kWaitAbandoned0 + index.
NativeHandle createMutex(bool initiallyOwned = false);
// 0; 288 when the calling thread does not own it; 6 for a handle that names no mutex.
uint32_t releaseMutex(NativeHandle mutex);
uint32_t releaseMutex(KernelObject* mutex);

// A semaphore with a count between 0 and `maximum`; null for a bad count.
NativeHandle createSemaphore(int32_t initialCount, int32_t maximumCount);
// Adds `count` (at least 1): 0, with the count before in `previous` when
// given; 298 when it would pass the maximum (nothing changes); 87 for a count
// below 1; 6 for a handle that names no semaphore.
uint32_t releaseSemaphore(NativeHandle semaphore, int32_t count, int32_t* previous = nullptr);
uint32_t releaseSemaphore(KernelObject* semaphore, int32_t count, int32_t* previous = nullptr);

// Called when a thread ends: every mutex it still owns becomes abandoned.
void abandonOwnedMutexes();

}  // namespace platform
