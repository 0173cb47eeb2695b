/*
 * Passes toolpath calls unchanged to the next stream and hands its answer back, so a refusal
 * downstream reaches the producer. The forwarding operations all go through target(), which reads
 * the pointer anew on each call, so a stream given to setNext takes effect from the following
 * call. The class keeps no state besides that pointer; a derived filter overrides the operations
 * it wants to change and inherits plain forwarding for the rest.
 */
#include "nc/ToolpathStreamFilter.h"

#include "nc/StreamTarget.h"

// The null check sits in this one place and runs before the forwarded call, so the operations
// below need none.
ToolpathStream& ToolpathStreamFilter::target() const { return requireNextStream(next); }

bool ToolpathStreamFilter::begin() { return target().begin(); }
bool ToolpathStreamFilter::progress(uint64_t done, uint64_t total) { return target().progress(done, total); }
bool ToolpathStreamFilter::toolChange() { return target().toolChange(); }
bool ToolpathStreamFilter::beginPass() { return target().beginPass(); }
bool ToolpathStreamFilter::dwell(double seconds) { return target().dwell(seconds); }
bool ToolpathStreamFilter::move(const Vector3D& to, int type) { return target().move(to, type); }
bool ToolpathStreamFilter::arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) {
    return target().arc(center, to, normal, type);
}
bool ToolpathStreamFilter::move5D(const Vector3D& to, const Vector3D& direction, int type) {
    return target().move5D(to, direction, type);
}
bool ToolpathStreamFilter::reserved8(uintptr_t first, uintptr_t second) {
    return target().reserved8(first, second);
}
bool ToolpathStreamFilter::beginGroup(const char* id) { return target().beginGroup(id); }
bool ToolpathStreamFilter::endGroup() { return target().endGroup(); }
bool ToolpathStreamFilter::setIntegerParameter(const char* name, int value) {
    return target().setIntegerParameter(name, value);
}
bool ToolpathStreamFilter::setFloatParameter(const char* name, double value) {
    return target().setFloatParameter(name, value);
}
bool ToolpathStreamFilter::setStringParameter(const char* name, const char* value) {
    return target().setStringParameter(name, value);
}
bool ToolpathStreamFilter::setWideStringParameter(const char* name, const char16_t* value) {
    return target().setWideStringParameter(name, value);
}
bool ToolpathStreamFilter::reserved15(uint32_t code) { return target().reserved15(code); }
bool ToolpathStreamFilter::end() { return target().end(); }
