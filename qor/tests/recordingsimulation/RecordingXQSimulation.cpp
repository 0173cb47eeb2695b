// A simulation library that simulates nothing: it records every call, one
// line each with its arguments, and answers the states and output a test
// scripts. The recording and the script are reached through the functions at
// the end, found by name.

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "standins/xqsimulation/XQSimulation.h"
#include "qor/tests/RecordingLog.h"

namespace {

std::mutex lock;
RecordingLog recording;
// The states getSimulationState answers in turn, the last one again and again.
std::vector<XQSimulationState> states;
size_t nextState = 0;
bool stopped = false;
int outputStatus = XQ_KERNEL_STATUS_OK;
double outputTriangles[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
int sections = 0;

void record(const char* format, auto... arguments) { recording.add(format, arguments...); }

}  // namespace

extern "C" {

XQK_API int XQSimulation_createOperation(int) {
    record("create\n");
    return 1;
}

XQK_API void XQSimulation_deleteOperation(int simulation) { record("delete %d\n", simulation); }

XQK_API int XQSimulation_setStockBox(int, const double minimum[3], const double maximum[3]) {
    record("box %g %g %g %g %g %g\n", minimum[0], minimum[1], minimum[2], maximum[0], maximum[1], maximum[2]);
    return XQ_KERNEL_STATUS_OK;
}

XQK_API int XQSimulation_setStockCylinder(int, const XQSimulationCylinder* c) {
    record("cylinder %d %g %g %g %g %g\n", c->axis, c->x, c->y, c->z, c->length, c->radius);
    return XQ_KERNEL_STATUS_OK;
}

XQK_API int XQSimulation_setSTL(int, int, const XQChar*, int length) {
    record("stl %d\n", length);
    return XQ_KERNEL_STATUS_OK;
}

XQK_API void XQSimulation_setParameterDouble(int, int number, double value) {
    record("real %d %g\n", number, value);
}

XQK_API void XQSimulation_setParameterInt(int, int number, int value) {
    record("int %d %d\n", number, value);
}

XQK_API int XQSimulation_addSection(int, const double transform[16], int) {
    bool identity = true;
    for (int k = 0; k < 16; ++k) {
        identity = identity && transform[k] == (k % 5 == 0 ? 1.0 : 0.0);
    }
    record("section %d%s\n", sections, identity ? "" : " moved");
    std::lock_guard guard(lock);
    return sections++;
}

XQK_API int XQSimulation_setSectionTool(int, int section, const XQSimulationTool* t, double radius) {
    record("tool %d type %d %g %g %g %g radius %g\n", section, t->type, t->radius, t->cornerRadius,
           t->fluteLength, t->taper, radius);
    return XQ_KERNEL_STATUS_OK;
}

XQK_API int XQSimulation_addSectionPath(int, int section, const XQSimulationPath* path, int kind) {
    record("path %d count %u kind %d %d", section, path->count, path->kind, kind);
    for (uint32_t k = 0; k < path->count; ++k) {
        const XQSegment& s = path->segments[k];
        record(" %d:%g,%g,%g", s.type, s.x, s.y, s.z);
        if (s.type == XQ_TYPE_LINE_5D_AXIS) {
            record("/%g,%g,%g", s.xd, s.yd, s.zd);
        }
    }
    record("\n");
    return path->count > 100 ? XQ_KERNEL_STATUS_INVALID_CONTOUR : XQ_KERNEL_STATUS_OK;
}

XQK_API int XQSimulation_verifyParameters(int, char* buffer, int size) {
    bool zeroed = true;
    for (int k = 0; k < size; ++k) {
        zeroed = zeroed && buffer[k] == 0;
    }
    record("verify %d%s\n", size, zeroed ? "" : " dirty");
    return 0;
}

XQK_API int XQSimulation_process(int, int asynchronous) {
    record("process %d\n", asynchronous);
    return XQ_KERNEL_STATUS_OK;
}

XQK_API void XQSimulation_stop(int) {
    record("stop\n");
    std::lock_guard guard(lock);
    stopped = true;
}

XQK_API void XQSimulation_getSimulationState(int, XQSimulationState* state) {
    std::lock_guard guard(lock);
    if (stopped) {
        *state = {0, XQ_SIMULATION_STATUS_FINISHED, 0};
    } else if (!states.empty()) {
        *state = states[nextState];
        nextState = nextState + 1 < states.size() ? nextState + 1 : nextState;
    } else {
        *state = {0, XQ_SIMULATION_STATUS_FINISHED, 1};
    }
}

XQK_API int XQSimulation_getOutputTriangles(int, XQTriangles* triangles) {
    std::lock_guard guard(lock);
    if (stopped || outputStatus != XQ_KERNEL_STATUS_OK) {
        return stopped ? XQ_KERNEL_STATUS_ERROR : outputStatus;
    }
    triangles->triangles = outputTriangles;
    triangles->count = 2;
    return XQ_KERNEL_STATUS_OK;
}

// The calls recorded since the last reset, one line each.
XQK_API const char* recordingLog() { return recording.text(); }

// Forgets the calls and scripts the states to answer (statuses and progress
// in turn) and the status of the output.
XQK_API void recordingReset(const XQSimulationState* script, int count, int output) {
    recording.clear();
    std::lock_guard guard(lock);
    states.assign(script, script + count);
    nextState = 0;
    stopped = false;
    outputStatus = output;
    sections = 0;
}

}  // extern "C"
