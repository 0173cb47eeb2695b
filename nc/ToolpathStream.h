#pragma once
// The push interface of a computed toolpath before it becomes an NC program:
// the regeneration pushes the kernel's passes into it, the raw cache reader
// replays a cached toolpath into it, the optimisation filter transforms it and
// the toolpath binder turns it into NCStream calls.
//
// Every operation answers true to go on; false stops the producer, which
// answers false without calling end. Moves carry a MovementType value (type 0 is
// a rapid, any other a feed move) instead of a flags word, and no feed. An arc
// starts at the end of the previous move.
//
// Order: begin; per pass an optional toolChange, beginPass and the pass's moves,
// arcs, dwells, groups and parameters; end. Parameters may come at any point
// after begin.
//
// The slot order is part of the interface. Operations with a body here have a
// default answer (stated with each); the others must be defined. Owners delete
// streams as their concrete class, so there is no virtual destructor.

#include <cstdint>

class Vector3D;

class ToolpathStream {
public:
    // Start of a toolpath.
    virtual bool begin() = 0;
    // Progress of the producer: `done` of `total`. Default: true.
    virtual bool progress(uint64_t done, uint64_t total);
    // The tool changes before the next pass.
    virtual bool toolChange() = 0;
    // The next move begins a new pass.
    virtual bool beginPass() = 0;
    virtual bool dwell(double seconds) = 0;
    // Straight move.
    virtual bool move(const Vector3D& to, int type) = 0;
    // Arc to `to` about `center`, counter-clockwise about `normal`.
    virtual bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) = 0;
    // Five-axis move; `direction` is the tool axis. Default: false, so a stream
    // without five-axis support refuses it.
    virtual bool move5D(const Vector3D& to, const Vector3D& direction, int type);
    // No producer or consumer; filters forward it. Default: false.
    virtual bool reserved8(uintptr_t first, uintptr_t second);
    // Named groups. Default: true.
    virtual bool beginGroup(const char* id);
    virtual bool endGroup();
    // Named parameters. Default: true. The binder gives meaning to "comment" and
    // to the radius-compensation parameter ("center", "left", "right").
    virtual bool setIntegerParameter(const char* name, int value);
    virtual bool setFloatParameter(const char* name, double value);
    virtual bool setStringParameter(const char* name, const char* value);
    virtual bool setWideStringParameter(const char* name, const char16_t* value);
    // A machine command by code, passed on as NCStream::reserved4. Default: true.
    virtual bool reserved15(uint32_t code);
    // End of the toolpath.
    virtual bool end() = 0;

protected:
    ToolpathStream() = default;
    ToolpathStream(const ToolpathStream&) = default;
    ToolpathStream& operator=(const ToolpathStream&) = default;
    ~ToolpathStream() = default;
};
