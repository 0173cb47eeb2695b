/*
 * Passes NC stream operations on to the next stream in a chain. Each override resolves that stream
 * through target() at the moment of the call, makes the same call there with the same arguments
 * and returns its answer, so nothing is buffered, reordered or remembered in between. The only
 * state used is the next pointer, which must be set before the first operation arrives. Because it
 * is looked up afresh for each operation, a filter given another stream feeds that one from the
 * following call on.
 */
#include "nc/FilterNCStream.h"

#include "base/Diagnostics.h"
#include "base/Exception.h"

#include "nc/StreamTarget.h"

void throwMissingNextStream() {
    // The break has to come before the throw: the frames of the call that found no stream are
    // still on the stack here, and unwinding removes them.
    if (shouldBreakOnThrow())
        debugBreak();
    QOR_THROW(NullPointerException());
}

// Turns the pointer into a reference, so the forwarding methods need no null test of their own.
// The check runs on each call and not once, since setNext may swap or clear the stream between two
// calls.
NCStream& FilterNCStream::target() const { return requireNextStream(next); }

// A false answer is the next stream's own; a missing stream shows as an exception instead.
bool FilterNCStream::reserved0(uintptr_t value) { return target().reserved0(value); }
bool FilterNCStream::reserved1(uintptr_t value) { return target().reserved1(value); }
bool FilterNCStream::wideComment(const char16_t* text) { return target().wideComment(text); }
bool FilterNCStream::comment(const char* text) { return target().comment(text); }
bool FilterNCStream::reserved4(uint32_t code) { return target().reserved4(code); }
bool FilterNCStream::reserved5(uintptr_t value) { return target().reserved5(value); }
bool FilterNCStream::reserved6(uintptr_t value) { return target().reserved6(value); }
bool FilterNCStream::reserved7(double value) { return target().reserved7(value); }
bool FilterNCStream::setRadiusCompensationActive(bool active) {
    return target().setRadiusCompensationActive(active);
}
bool FilterNCStream::setRadiusCompensationSide(int side) { return target().setRadiusCompensationSide(side); }
bool FilterNCStream::beginDocument() { return target().beginDocument(); }
// The name and value pointers go on as they are, neither read nor copied, so they must stay valid
// for as long as the next stream uses them.
bool FilterNCStream::setFloatParameter(const char* name, double value) {
    return target().setFloatParameter(name, value);
}
bool FilterNCStream::setIntegerParameter(const char* name, int value) {
    return target().setIntegerParameter(name, value);
}
bool FilterNCStream::setWideStringParameter(const char* name, const char16_t* value) {
    return target().setWideStringParameter(name, value);
}
bool FilterNCStream::setStringParameter(const char* name, const char* value) {
    return target().setStringParameter(name, value);
}
bool FilterNCStream::reserved15(uintptr_t first, uintptr_t second) {
    return target().reserved15(first, second);
}
// No context or tool is kept here. A subclass that needs the current one has to store it in its
// own override before forwarding.
bool FilterNCStream::setContext(const NCContext& context) { return target().setContext(context); }
bool FilterNCStream::setTool(const NCTool& tool) { return target().setTool(tool); }
bool FilterNCStream::toolChange() { return target().toolChange(); }
// Begin and end calls are not matched against each other; an unpaired one is forwarded like the
// rest.
bool FilterNCStream::beginSection() { return target().beginSection(); }
bool FilterNCStream::beginGroup(const char* id) { return target().beginGroup(id); }
bool FilterNCStream::endGroup() { return target().endGroup(); }
bool FilterNCStream::endSection() { return target().endSection(); }
bool FilterNCStream::dwell(double time, uint32_t flags) { return target().dwell(time, flags); }
// Each motion has its own path to the next stream, and rapid5D does not pass through rapid. A
// subclass that changes coordinates must therefore override each of the motion methods, or some
// moves go out unchanged.
bool FilterNCStream::rapid(const Vector3D& to, uint32_t flags) { return target().rapid(to, flags); }
bool FilterNCStream::rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) {
    return target().rapid5D(to, direction, flags);
}
bool FilterNCStream::linear(const Vector3D& to, double feed, uint32_t flags) {
    return target().linear(to, feed, flags);
}
bool FilterNCStream::linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) {
    return target().linear5D(to, direction, feed, flags);
}
// A subclass that shifts points must shift center and to alike, or the radius changes; normal is a
// direction and takes no shift.
bool FilterNCStream::arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                           uint32_t flags) {
    return target().arcCW(center, to, normal, feed, flags);
}
bool FilterNCStream::arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                            uint32_t flags) {
    return target().arcCCW(center, to, normal, feed, flags);
}
bool FilterNCStream::circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                              double sweep, double feed, uint32_t flags) {
    return target().circular(center, to, normal, sweep, feed, flags);
}
bool FilterNCStream::circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                              uint32_t flags) {
    return target().circleCW(center, to, normal, feed, flags);
}
bool FilterNCStream::circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                               double feed, uint32_t flags) {
    return target().circleCCW(center, to, normal, feed, flags);
}
bool FilterNCStream::reserved33(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                                uint32_t flags) {
    return target().reserved33(a, b, c, d, flags);
}
bool FilterNCStream::reserved34(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                                uint32_t flags) {
    return target().reserved34(a, b, c, d, flags);
}
bool FilterNCStream::reserved35(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                                double e, uint32_t flags) {
    return target().reserved35(a, b, c, d, e, flags);
}
bool FilterNCStream::reserved36() { return target().reserved36(); }
bool FilterNCStream::lineNumber(uint32_t number) { return target().lineNumber(number); }
// The next pointer is kept, so the same filter can carry another document afterwards.
bool FilterNCStream::endDocument() { return target().endDocument(); }
