#pragma once
// Anything that plays an NC program into an NCStream by importing it. Owners
// delete the concrete class, so there is no virtual destructor.

class NCStream;

class NCSourceInterface {
public:
    // Plays the program into `stream`: the import.
    virtual bool play(NCStream& stream) { return import(stream); }
    // True when the whole program reached the stream.
    virtual bool import(NCStream& stream) = 0;

protected:
    NCSourceInterface() = default;
    NCSourceInterface(const NCSourceInterface&) = default;
    NCSourceInterface& operator=(const NCSourceInterface&) = default;
    ~NCSourceInterface() = default;
};
