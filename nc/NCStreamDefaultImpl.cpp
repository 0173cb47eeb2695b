/*
 * Supplies the do-nothing bodies behind a consumer's overrides. No body reads its arguments or
 * calls another operation, so an event reaches a consumer only through the exact operation it
 * overrides. The one piece of shared state is `status`, read afresh at each call: once it is
 * false, a producer stops at the next operation that returns it.
 */
#include "nc/NCStreamDefaultImpl.h"

bool NCStreamDefaultImpl::reserved0(uintptr_t) { return status; }
bool NCStreamDefaultImpl::reserved1(uintptr_t) { return status; }
bool NCStreamDefaultImpl::wideComment(const char16_t*) { return status; }
bool NCStreamDefaultImpl::comment(const char*) { return status; }
bool NCStreamDefaultImpl::reserved4(uint32_t) { return status; }
bool NCStreamDefaultImpl::reserved5(uintptr_t) { return status; }
bool NCStreamDefaultImpl::reserved6(uintptr_t) { return status; }
bool NCStreamDefaultImpl::reserved7(double) { return status; }
bool NCStreamDefaultImpl::setRadiusCompensationActive(bool) { return status; }
bool NCStreamDefaultImpl::setRadiusCompensationSide(int) { return status; }
// Starting a program does not put `status` back to true, so a false set by a derived class or an
// owner carries over into the next program on the same object.
bool NCStreamDefaultImpl::beginDocument() { return status; }
bool NCStreamDefaultImpl::setFloatParameter(const char*, double) { return status; }
bool NCStreamDefaultImpl::setIntegerParameter(const char*, int) { return status; }
bool NCStreamDefaultImpl::setWideStringParameter(const char*, const char16_t*) { return status; }
bool NCStreamDefaultImpl::setStringParameter(const char*, const char*) { return status; }
bool NCStreamDefaultImpl::reserved15(uintptr_t, uintptr_t) { return status; }
bool NCStreamDefaultImpl::setContext(const NCContext&) { return status; }
bool NCStreamDefaultImpl::setTool(const NCTool&) { return status; }
bool NCStreamDefaultImpl::toolChange() { return status; }
bool NCStreamDefaultImpl::beginSection() { return status; }
bool NCStreamDefaultImpl::beginGroup(const char*) { return status; }
bool NCStreamDefaultImpl::endGroup() { return status; }
bool NCStreamDefaultImpl::endSection() { return status; }
bool NCStreamDefaultImpl::dwell(double, uint32_t) { return status; }
bool NCStreamDefaultImpl::rapid(const Vector3D&, uint32_t) { return status; }
bool NCStreamDefaultImpl::rapid5D(const Vector3D&, const Vector3D&, uint32_t) { return status; }
bool NCStreamDefaultImpl::linear(const Vector3D&, double, uint32_t) { return status; }
// There is no fallback to linear: a consumer that overrides only the three-axis moves gets nothing
// from a five-axis one, while the producer still sees success as long as `status` is true.
bool NCStreamDefaultImpl::linear5D(const Vector3D&, const Vector3D&, double, uint32_t) { return status; }
bool NCStreamDefaultImpl::arcCW(const Vector3D&, const Vector3D&, const Vector3D&, double, uint32_t) {
    return status;
}
bool NCStreamDefaultImpl::arcCCW(const Vector3D&, const Vector3D&, const Vector3D&, double, uint32_t) {
    return status;
}
bool NCStreamDefaultImpl::circular(const Vector3D&, const Vector3D&, const Vector3D&, double, double,
                                   uint32_t) {
    return status;
}
// Full circles are not handed on to circular, so a consumer that wants them overrides both
// directions, even if it only forwards them to its own circular.
bool NCStreamDefaultImpl::circleCW(const Vector3D&, const Vector3D&, const Vector3D&, double, uint32_t) {
    return status;
}
bool NCStreamDefaultImpl::circleCCW(const Vector3D&, const Vector3D&, const Vector3D&, double, uint32_t) {
    return status;
}
bool NCStreamDefaultImpl::reserved33(const Vector3D&, const Vector3D&, const Vector3D&, const Vector3D&,
                                     uint32_t) {
    return status;
}
// Because of the literal true, a false `status` does not stop a producer here; the refusal shows
// at the next operation that returns `status`.
bool NCStreamDefaultImpl::reserved34(const Vector3D&, const Vector3D&, const Vector3D&, const Vector3D&,
                                     uint32_t) {
    return true;
}
bool NCStreamDefaultImpl::reserved35(const Vector3D&, const Vector3D&, const Vector3D&, const Vector3D&,
                                     double, uint32_t) {
    return true;
}
bool NCStreamDefaultImpl::reserved36() { return status; }
bool NCStreamDefaultImpl::lineNumber(uint32_t) { return status; }
bool NCStreamDefaultImpl::endDocument() { return status; }
