#pragma once
// Scoped COM start-up of the calling thread, held by the XML readers while they
// parse. Nested objects on one thread balance; on a thread started up in the
// multithreaded mode the object is usable and owes nothing.

class ComInitializer {
public:
    ComInitializer();
    ~ComInitializer();
    ComInitializer(const ComInitializer&) = delete;
    ComInitializer& operator=(const ComInitializer&) = delete;

    bool isInitialized() const { return initialized_; }

private:
    bool initialized_ = false;
    bool balanced_ = false;
};
