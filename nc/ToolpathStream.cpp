/*
 * Default answers for the operations a concrete stream may leave undefined: progress, groups,
 * parameters and reserved15 are ignored and let the producer go on, while move5D and reserved8
 * answer false and so stop it.
 */
#include "nc/ToolpathStream.h"

bool ToolpathStream::progress(uint64_t, uint64_t) { return true; }
bool ToolpathStream::move5D(const Vector3D&, const Vector3D&, int) { return false; }
bool ToolpathStream::reserved8(uintptr_t, uintptr_t) { return false; }
bool ToolpathStream::beginGroup(const char*) { return true; }
bool ToolpathStream::endGroup() { return true; }
bool ToolpathStream::setIntegerParameter(const char*, int) { return true; }
bool ToolpathStream::setFloatParameter(const char*, double) { return true; }
bool ToolpathStream::setStringParameter(const char*, const char*) { return true; }
bool ToolpathStream::setWideStringParameter(const char*, const char16_t*) { return true; }
bool ToolpathStream::reserved15(uint32_t) { return true; }
