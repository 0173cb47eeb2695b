#pragma once
// What a progress display sees of a long job: a periodic refresh and an abort.

class Session {
public:
    virtual void refresh() = 0;
    virtual void abort() = 0;

protected:
    Session() = default;
    Session(const Session&) = default;
    Session& operator=(const Session&) = default;
    ~Session() = default;
};
