/*
 * Keeps a locked list and an atomic count in step, so that the count can be read without the lock.
 */
#include "base/MessageQueue.h"

MessageQueue::MessageQueue() { section_.create(); }

MessageQueue::~MessageQueue() { section_.destroy(); }

void MessageQueue::push(const QueuedMessage& message) {
    CriticalSectionLock lock(section_);
    messages_.push_back(message);
    // Counted after the append, so a reader never sees a message not yet stored.
    count_.fetch_add(1, std::memory_order_release);
}

Validified<QueuedMessage> MessageQueue::pop() {
    CriticalSectionLock lock(section_);
    if (messages_.empty()) {
        return {};
    }
    QueuedMessage front = std::move(messages_.front());
    messages_.pop_front();
    count_.fetch_sub(1, std::memory_order_release);
    return front;
}
