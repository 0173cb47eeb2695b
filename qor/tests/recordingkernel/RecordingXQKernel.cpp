// A kernel library that computes nothing and records every call that makes,
// deletes or writes into an operation, one line per call with its arguments,
// for the tests of the parameter writing and of the inputs. The recording is
// read and cleared through the two functions at the end, found by name.

#include <cstdio>
#include <mutex>
#include <string>

#include "qor/tests/RecordingLog.h"
#include "standins/xqkernel/XQKernel.h"

namespace {

std::mutex lock;
RecordingLog recording;
int nextOperation = 0;

void record(const char* format, auto... arguments) { recording.add(format, arguments...); }

}  // namespace

extern "C" {

XQK_API int createOperation(int strategy, const char*, int, int, int) {
    record("createOperation %d\n", strategy);
    std::lock_guard guard(lock);
    return nextOperation++;
}

XQK_API void deleteOperation(int operation) { record("deleteOperation %d\n", operation); }

XQK_API void setParameterInt(int operation, int number, int value) {
    record("int %d %d %d\n", operation, number, value);
}

XQK_API void setParameterDouble(int operation, int number, double value) {
    record("real %d %d %.15g\n", operation, number, value);
}

XQK_API int setParameterPoint3D(int operation, int number, double x, double y, double z) {
    record("point %d %d %.15g %.15g %.15g\n", operation, number, x, y, z);
    return 0;
}

XQK_API int setParameterZLevels(int operation, const double*, int count) {
    record("zlevels %d %d\n", operation, count);
    return 0;
}

XQK_API void setToolHolder(int operation, const XQHolderSection* sections, int count) {
    record("holder %d %d\n", operation, count);
    for (int i = 0; i < count; ++i) {
        record("  section %.15g %.15g %.15g %d\n", sections[i].height, sections[i].endRadius,
               sections[i].startRadius, sections[i].kind);
    }
}

XQK_API void loadSTL(int operation, int type, const XQChar* path, int length) {
    std::string narrow;
    for (int i = 0; i < length; ++i) {
        narrow += path[i] < 0x80 ? static_cast<char>(path[i]) : '?';
    }
    record("loadSTL %d %d %s\n", operation, type, narrow.c_str());
}

// Each contour as a line, then one line per segment: type, point, second point.
XQK_API int addInputContour(int operation, int type, const XQContour* contour, double tolerance) {
    record("contour %d %d %u %.15g\n", operation, type, contour->count, tolerance);
    for (uint32_t i = 0; i < contour->count; ++i) {
        const XQSegment& s = contour->segments[i];
        record("  %d %.15g %.15g %.15g %.15g %.15g %.15g\n", s.type, s.x, s.y, s.z, s.xd, s.yd, s.zd);
    }
    return XQ_KERNEL_STATUS_OK;
}

// The calls recorded since the last clear, one line each.
XQK_API const char* recordingLog() { return recording.text(); }

XQK_API void recordingClear() { recording.clear(); }

}  // extern "C"
