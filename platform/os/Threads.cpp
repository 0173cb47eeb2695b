/*
 * Runs threads behind shared ThreadObjects that can be waited on, queried and resumed through
 * handles. createThread passes a StartInfo to threadMain, which adopts the object into the
 * thread-local currentThread, waits at the suspend gate, runs the routine and finishes with its
 * exit code. The handle functions reach the same object through findThread. The end flag and exit
 * code belong to the object's state lock, the suspend count to a separate gate lock, and the
 * priority is atomic.
 */
#include "platform/os/Threads.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "platform/os/SyncObjects.h"
#include "platform/os/SystemError.h"
#include "platform/os/Wait.h"

namespace platform {

namespace {

class ThreadObject : public WaitableObject {
public:
    explicit ThreadObject(uint32_t suspendCount)
        : WaitableObject(Kind::Thread), suspendCount_(suspendCount) {}

    // Once ended, the object stays signalled: acquire consumes nothing and reports no abandonment,
    // so one end satisfies any number of waits.
    bool isSignaledFor(uint64_t) const override { return ended_; }
    bool acquire(uint64_t) override { return false; }

    // Under the object's lock.
    void end(uint32_t exitCode) {
        // The first end wins. threadMain finishes with the routine's exit code and the
        // thread-local destructor later calls finish(0); without this test that 0 would replace
        // the real code.
        if (!ended_) {
            ended_ = true;
            exitCode_ = exitCode;
            notifyWaiters();
        }
    }
    uint32_t exitCode() const { return ended_ ? exitCode_ : kStillActive; }

    uint32_t resume() {
        std::lock_guard<std::mutex> guard(gateLock_);
        uint32_t previous = suspendCount_;
        // A thread created suspended has count 1: the first resume answers 1 and opens the gate, a
        // second answers 0 and changes nothing. The test also keeps the unsigned count from
        // wrapping below zero.
        if (suspendCount_ > 0 && --suspendCount_ == 0) {
            gate_.notify_all();
        }
        return previous;
    }
    void waitUntilResumed() {
        std::unique_lock<std::mutex> guard(gateLock_);
        // The predicate covers a resume that came before the new thread got here, as well as
        // spurious wakeups.
        gate_.wait(guard, [this] { return suspendCount_ == 0; });
    }

    std::atomic<int32_t> priority{0};

private:
    bool ended_ = false;
    uint32_t exitCode_ = 0;
    std::mutex gateLock_;
    std::condition_variable gate_;
    uint32_t suspendCount_;
};

// The calling thread's object; ends it when the thread's data is torn down
// (for threads the layer did not start, that is the only end it sees).
struct CurrentThread {
    std::shared_ptr<ThreadObject> object;
    ~CurrentThread() { finish(0); }
    void finish(uint32_t exitCode) {
        // Mutexes are abandoned before the object is signalled, so whoever wakes on this thread's
        // end finds that already done.
        abandonOwnedMutexes();
        if (object) {
            StateLock lock(*object);
            object->end(exitCode);
        }
    }
};
thread_local CurrentThread currentThread;

struct StartInfo {
    std::shared_ptr<ThreadObject> object;
    ThreadRoutine routine;
    void* argument;
};

void* threadMain(void* raw) {
    auto* start = static_cast<StartInfo*>(raw);
    currentThread.object = start->object;
    ThreadRoutine routine = start->routine;
    // The fields are copied out because this thread owns the StartInfo and frees it before the
    // possibly long wait at the gate.
    void* argument = start->argument;
    delete start;
    currentThread.object->waitUntilResumed();
    uint32_t exitCode = routine(argument);
    currentThread.finish(exitCode);
    return nullptr;
}

std::shared_ptr<ThreadObject> findThread(NativeHandle handle) {
    if (handle == kCurrentThread) {
        return std::static_pointer_cast<ThreadObject>(currentThreadObject());
    }
    std::shared_ptr<KernelObject> object = lookupObject(handle);
    // The kind check is what makes the static cast below valid; a handle to another kind of object
    // answers null.
    if (asKind<ThreadObject>(object.get(), WaitableObject::Kind::Thread) == nullptr) {
        return nullptr;
    }
    return std::static_pointer_cast<ThreadObject>(std::move(object));
}

bool isPriority(int32_t priority) {
    return priority == -15 || priority == 15 || (priority >= -2 && priority <= 2);
}

}  // namespace

// Touching the thread-local is the whole effect: its destructor is registered on a thread's first
// use of it, and that destructor runs finish.
void watchThreadEnd() { (void)currentThread.object; }

std::shared_ptr<KernelObject> currentThreadObject() {
    if (!currentThread.object) {
        // Count 0, since a thread that asks for its own object is already running.
        currentThread.object = std::make_shared<ThreadObject>(0);
    }
    return currentThread.object;
}

NativeHandle createThread(ThreadRoutine routine, void* argument, uint64_t stackSize, bool suspended,
                          uint32_t* error) {
    auto object = std::make_shared<ThreadObject>(suspended ? 1 : 0);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    int result = 0;
    if (stackSize != 0) {
        long page = ::sysconf(_SC_PAGESIZE);
        uint64_t minimum = PTHREAD_STACK_MIN;
        uint64_t size = stackSize < minimum ? minimum : stackSize;
        // Rounds up to whole pages: with 4096-byte pages, 20000 becomes (20000 + 4095) / 4096 *
        // 4096 = 20480.
        size = (size + page - 1) / page * page;
        result = pthread_attr_setstacksize(&attributes, size);
    }
    // The StartInfo holds its own reference, so the object lives on for the new thread whatever
    // happens to the handle.
    auto* start = new StartInfo{object, routine, argument};
    pthread_t thread;
    if (result == 0) {
        result = pthread_create(&thread, &attributes, threadMain, start);
    }
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        // threadMain did not start, so the StartInfo still belongs to this function; after a
        // successful start the new thread deletes it.
        delete start;
        if (error != nullptr) {
            *error = result == EAGAIN ? kErrorNotEnoughMemory : systemErrorFromErrno(result);
        }
        return nullptr;
    }
    if (error != nullptr) {
        *error = kErrorSuccess;
    }
    return registerObject(std::move(object));
}

uint32_t resumeThread(NativeHandle handle) {
    auto thread = findThread(handle);
    return thread ? thread->resume() : kResumeFailed;
}

bool getThreadExitCode(NativeHandle handle, uint32_t& exitCode) {
    auto thread = findThread(handle);
    if (!thread) {
        return false;
    }
    // The lock makes the end flag and the exit code read as one consistent pair.
    StateLock lock(*thread);
    exitCode = thread->exitCode();
    return true;
}

int32_t getThreadPriority(NativeHandle handle) {
    auto thread = findThread(handle);
    return thread ? thread->priority.load() : kThreadPriorityErrorReturn;
}

uint32_t setThreadPriority(NativeHandle handle, int32_t priority) {
    auto thread = findThread(handle);
    if (!thread) {
        return kErrorInvalidHandle;
    }
    if (!isPriority(priority)) {
        return kErrorInvalidParameter;
    }
    thread->priority.store(priority);
    return kErrorSuccess;
}

uint32_t currentThreadId() {
    thread_local uint32_t id = static_cast<uint32_t>(::gettid());
    return id;
}

bool setThreadName(uint32_t threadId, const std::string& name) {
    if (threadId == currentThreadId()) {
        return ::pthread_setname_np(::pthread_self(), name.c_str()) == 0;
    }
    // Another thread's name is in /proc; a thread that does not exist (or
    // belongs to another process) has no entry there.
    const std::string path = "/proc/self/task/" + std::to_string(threadId) + "/comm";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, name.data(), name.size()) == static_cast<ssize_t>(name.size());
    ::close(fd);
    return written;
}

void sleepMilliseconds(uint32_t milliseconds) {
    if (milliseconds == 0) {
        ::sched_yield();
        return;
    }
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep stores the unslept time back into its argument, so a signal does not lengthen the
    // sleep. 1500 ms starts as 1 s and 500000000 ns.
    while (::nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {
    }
}

}  // namespace platform
