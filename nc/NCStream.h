#pragma once
// The push interface an NC program travels through: a producer calls one
// operation per NC event and a consumer acts on it, with filters in between.
//
// Every operation answers true to go on. False means the consumer failed or
// refuses: the producer stops at once, calls nothing further (no endSection, no
// endDocument) and answers false to its own caller. Exceptions thrown by a stage
// pass through producers unchanged.
//
// A well-formed program is: beginDocument; parameters, comments and commands
// (also allowed inside sections); per section setContext and setTool (either
// left out when unchanged), beginSection, toolChange, moves, dwells and properly
// nested groups, endSection; endDocument.
//
// Moves start at the end of the previous move. Arcs take the centre first, then
// the end point. Texts are zero-terminated, narrow or wide (UTF-16); parameter
// names are narrow. The flags word of a move is described in nc/NCMoveFlags.h.
//
// The slot order is part of the interface: implementations list the operations
// in this order. Owners delete stages as their concrete class, so there is no
// virtual destructor. Consumers derive from NCStreamDefaultImpl, filters from
// FilterNCStream.

#include <cstdint>

class NCContext;
class NCTool;
class Vector3D;

class NCStream {
public:
    // No meaning in this system: no producer calls it, filters forward it.
    virtual bool reserved0(uintptr_t value) = 0;
    // As reserved0.
    virtual bool reserved1(uintptr_t value) = 0;
    // A comment.
    virtual bool wideComment(const char16_t* text) = 0;
    virtual bool comment(const char* text) = 0;
    // A machine command by code (from the toolpath binder and the cycle
    // expansion: 4, 5, 6, 7, 8, 12, 13); no consumer acts on it.
    virtual bool reserved4(uint32_t code) = 0;
    // No producer; filters forward them.
    virtual bool reserved5(uintptr_t value) = 0;
    virtual bool reserved6(uintptr_t value) = 0;
    // No producer; the statistics analyser keeps its minimum and maximum.
    virtual bool reserved7(double value) = 0;
    // Radius compensation on or off.
    virtual bool setRadiusCompensationActive(bool active) = 0;
    // Side of radius compensation: 0 off, 1 left, 2 right.
    virtual bool setRadiusCompensationSide(int side) = 0;
    // Start of the NC program.
    virtual bool beginDocument() = 0;
    // Named parameters.
    virtual bool setFloatParameter(const char* name, double value) = 0;
    virtual bool setIntegerParameter(const char* name, int value) = 0;
    virtual bool setWideStringParameter(const char* name, const char16_t* value) = 0;
    virtual bool setStringParameter(const char* name, const char* value) = 0;
    // No producer; only the radius compensation acts on it (finishes its pending
    // output, then forwards).
    virtual bool reserved15(uintptr_t first, uintptr_t second) = 0;
    // Coordinate context of the following section.
    virtual bool setContext(const NCContext& context) = 0;
    // Tool of the following section.
    virtual bool setTool(const NCTool& tool) = 0;
    virtual bool toolChange() = 0;
    // A section has one tool and one context.
    virtual bool beginSection() = 0;
    // Start of a named group of moves.
    virtual bool beginGroup(const char* id) = 0;
    // End of the innermost group.
    virtual bool endGroup() = 0;
    virtual bool endSection() = 0;
    // A dwell in spindle revolutions when flags hold NCDwellFlags::REVOLUTIONS,
    // else in seconds.
    virtual bool dwell(double time, uint32_t flags) = 0;
    // Rapid move.
    virtual bool rapid(const Vector3D& to, uint32_t flags) = 0;
    // Five-axis rapid move; `direction` is the tool axis.
    virtual bool rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) = 0;
    // Feed move.
    virtual bool linear(const Vector3D& to, double feed, uint32_t flags) = 0;
    virtual bool linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) = 0;
    // Arc about `center` to `to`, clockwise seen against `normal` (that is,
    // counter-clockwise about the negated normal).
    virtual bool arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                       uint32_t flags) = 0;
    // Arc counter-clockwise about `normal`.
    virtual bool arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                        uint32_t flags) = 0;
    // Arc with an explicit sweep in radians (more than a turn possible); a
    // negative sweep turns clockwise about `normal`.
    virtual bool circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                          double feed, uint32_t flags) = 0;
    // Full circles.
    virtual bool circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                          uint32_t flags) = 0;
    virtual bool circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                           uint32_t flags) = 0;
    // No producer; the NC-to-toolpath binder refuses them.
    virtual bool reserved33(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                            uint32_t flags) = 0;
    virtual bool reserved34(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                            uint32_t flags) = 0;
    virtual bool reserved35(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                            double e, uint32_t flags) = 0;
    // No producer; only the radius compensation acts on it.
    virtual bool reserved36() = 0;
    // A block number.
    virtual bool lineNumber(uint32_t number) = 0;
    // End of the NC program.
    virtual bool endDocument() = 0;

protected:
    NCStream() = default;
    NCStream(const NCStream&) = default;
    NCStream& operator=(const NCStream&) = default;
    ~NCStream() = default;
};
