#pragma once
// Scoped COM start-up of the calling thread, held by the XML readers while they
// parse. Nested objects on one thread balance; on a thread started up in the
// multithreaded mode the object is usable and owes nothing.

// Makes COM start-up available to the process; true once it is.
bool loadComLibrary();

// Starts COM up on the calling thread (loading it first). True when the thread
// can use COM, also when it already runs in the other mode; `owesUninitialize`
// says whether this start-up must be ended with comUninitialize.
bool startComOnThread(bool multithreaded, bool& owesUninitialize);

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
