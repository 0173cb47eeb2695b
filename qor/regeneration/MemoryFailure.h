#pragma once
// A failed allocation during a regeneration: reported to the regeneration that
// runs on the calling thread, which is then aborted.

#include <cstdint>

class KernelStream;
class Session;

// Reports a failed allocation of `size` bytes to the regeneration running on
// the calling thread, if any, and aborts that regeneration; answers 0 (the
// allocation fails). A size of 0 is one not known (the new handler is told
// none): the report then names no size. A failure while reporting is not
// reported again.
int outOfMemoryHandler(uint64_t size);

// The regeneration that runs on the calling thread, for the out-of-memory
// handler; null when none. The scope sets it and gives the previous one back.
class RegenerationOnThread {
public:
    RegenerationOnThread(KernelStream* stream, Session* session);
    ~RegenerationOnThread();
    RegenerationOnThread(const RegenerationOnThread&) = delete;
    RegenerationOnThread& operator=(const RegenerationOnThread&) = delete;

private:
    KernelStream* previousStream_;
    Session* previousSession_;
};
