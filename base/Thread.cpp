/*
 * Starts native threads from a small heap record and forwards priority, resume, wait and sleep to
 * the platform layer. The record passes from create to the new thread, where threadStartRoutine
 * frees it before running the entry function. The thread begins suspended, so wait cannot return
 * until resume has let it run.
 */
#include "base/Thread.h"

#include <memory>

#include "platform/os/Threads.h"
#include "platform/os/Wait.h"

uint32_t threadStartRoutine(void* raw) {
    if (raw == nullptr) {
        return 0;
    }
    std::unique_ptr<ThreadStartRecord> record(static_cast<ThreadStartRecord*>(raw));
    Thread::EntryFunction entry = record->entry;
    void* argument = record->argument;
    // Entry and argument are already copied out, so the record can go now; an entry function that
    // never returns then does not keep it allocated.
    record.reset();
    try {
        return static_cast<uint32_t>(entry(argument));
    } catch (...) {
        return 0;
    }
}

bool Thread::create(EntryFunction entry, void* argument, uint64_t stackSize) {
    if (handle_.get() != nullptr) {
        return false;
    }
    auto* record = new ThreadStartRecord{entry, argument};
    platform::NativeHandle native = platform::createThread(threadStartRoutine, record, stackSize, true);
    if (native == nullptr) {
        // No thread exists to take the record over. After a success the new thread owns it, and
        // create must not touch it again.
        delete record;
        return false;
    }
    handle_ = Handle::make(native);
    return true;
}

Thread Thread::getCurrent() {
    Thread current;
    current.handle_ = Handle::make(platform::kCurrentThread);
    return current;
}

uint32_t Thread::getCurrentId() { return platform::currentThreadId(); }

int32_t Thread::getPriority() const { return platform::getThreadPriority(handle_.get()); }

bool Thread::setPriority(int32_t priority) {
    return platform::setThreadPriority(handle_.get(), priority) == 0;
}

uint32_t Thread::resume() { return platform::resumeThread(handle_.get()); }

void Thread::wait() {
    if (handle_.get() != nullptr) {
        platform::waitForObject(handle_.get(), platform::kInfinite);
    }
}

// 1 microsecond sleeps 1 millisecond, 1001 sleep 2, and 0 stays 0.
void Thread::sleep(uint32_t microseconds) {
    // Rounded up in 32 bits, as callers expect of the 32-bit microsecond count.
    platform::sleepMilliseconds(static_cast<uint32_t>(microseconds + 999u) / 1000u);
}

ScopedThreadPriority::ScopedThreadPriority(int32_t priority) : thread_(Thread::getCurrent()) {
    saved_ = thread_.getPriority();
    thread_.setPriority(priority);
}

ScopedThreadPriority::~ScopedThreadPriority() { thread_.setPriority(saved_); }
