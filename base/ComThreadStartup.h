#pragma once
// COM start-up of the process and of its threads. Linux has no COM library to
// load: "loading" it makes the per-thread start-up (platform/os/ComApartment.h)
// available, and freeing it takes that away again until the next load. Nothing
// here throws. The registration of COM servers is in base/system/ComStartup.h.

#include <cstdint>

// Makes COM start-up available to the process; true once it is.
bool loadComLibrary();
// Takes COM start-up away: until the next load, uninitializeCom does nothing.
// The system error code, 0 also when nothing was loaded.
uint32_t freeComLibrary();

// Starts COM up on the calling thread (loading it first). True when the thread
// can use COM, also when it already runs in the other mode; `owesUninitialize`
// says whether this start-up must be ended with uninitializeCom.
bool startComOnThread(bool multithreaded, bool& owesUninitialize);

// COM start-up of the calling thread, apartment-threaded unless asked otherwise;
// true also when the thread runs in the other mode.
bool initializeCom(bool multithreaded);
// Ends one start-up of the calling thread while COM is loaded.
void uninitializeCom();
