#pragma once
// The first-in-first-out queue through which worker threads hand texts to the
// user-interface thread: any number of producers push, one consumer pops.

#include <atomic>
#include <cstdint>
#include <list>
#include <string>

#include "base/CriticalSection.h"
#include "base/Validified.h"

struct QueuedMessage {
    std::u16string text;
    // The number an information message carries along (0 for other kinds).
    int32_t flag = 0;
    // 0 information, 1 error, 2 warning, 3 hint, 4 debug.
    int32_t kind = 0;

    bool operator==(const QueuedMessage& other) const = default;
};

class MessageQueue {
public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    void push(const QueuedMessage& message);
    // The front message, removed; invalid when the queue is empty.
    Validified<QueuedMessage> pop();
    // Read without the lock: only the consumer removes messages, so a count it
    // reads never overstates what it can pop.
    uint64_t getCount() const { return count_.load(std::memory_order_acquire); }

private:
    CriticalSection section_;
    std::list<QueuedMessage> messages_;
    std::atomic<uint64_t> count_{0};
};
