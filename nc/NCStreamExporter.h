#pragma once
// Anything that can play its content into an NCStream. Owners delete the
// concrete class, so there is no virtual destructor.

class NCStream;
class ProgressListener;

class NCStreamExporter {
public:
    // Plays the content into `stream`, reporting progress to `listener` when
    // one is given; true when everything was played and every call on the
    // stream and the listener answered true. This base plays nothing and
    // answers false.
    virtual bool exportTo(NCStream* stream, ProgressListener* listener);

protected:
    NCStreamExporter() = default;
    NCStreamExporter(const NCStreamExporter&) = default;
    NCStreamExporter& operator=(const NCStreamExporter&) = default;
    ~NCStreamExporter() = default;
};
