#pragma once
// A re-entrant lock for one process, made on the heap by create and freed by
// destroy; a section that was never created locks nothing.

#include <mutex>

class CriticalSection {
public:
    CriticalSection() = default;
    ~CriticalSection() { destroy(); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Makes the section when it does not exist yet (not guarded: call it before
    // a second thread can see the section).
    void create();
    void destroy();
    bool exists() const { return section_ != nullptr; }

    void enter();
    void leave();

private:
    std::recursive_mutex* section_ = nullptr;
};

// Enters the section (when it exists) for the length of a scope.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : section_(&section) { section_->enter(); }
    ~CriticalSectionLock() { section_->leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* section_;
};
