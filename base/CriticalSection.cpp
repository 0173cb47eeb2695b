/*
 * Forwards to a heap-allocated recursive mutex while one exists, so enter and leave do nothing
 * before create and after destroy.
 */
#include "base/CriticalSection.h"

void CriticalSection::create() {
    if (section_ == nullptr) {
        section_ = new std::recursive_mutex();
    }
}

void CriticalSection::destroy() {
    delete section_;
    section_ = nullptr;
}

void CriticalSection::enter() {
    if (section_ != nullptr) {
        section_->lock();
    }
}

void CriticalSection::leave() {
    if (section_ != nullptr) {
        section_->unlock();
    }
}
