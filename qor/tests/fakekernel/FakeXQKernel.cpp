// A kernel library whose output the test sets, so that the reading of every
// segment type and pass kind can be checked against known records. It knows
// one operation, which is always Done; the functions the tests do not need
// are left out, as a library may lack them.

#include <cstring>
#include <vector>

#include "standins/xqkernel/XQKernel.h"

namespace {

struct FakePass {
    int kind = 0;
    bool readable = true;
    std::vector<XQSegment> segments;
};

std::vector<FakePass> passes;
std::vector<double> triangles;

}  // namespace

extern "C" {

// Test control: one more output pass; an unreadable one fails getOutputPass.
XQK_API void fakeAddPass(int kind, const XQSegment* segments, unsigned count, int readable) {
    passes.push_back({kind, readable != 0, std::vector<XQSegment>(segments, segments + count)});
}

XQK_API void fakeSetTriangles(const double* values, unsigned count) {
    triangles.assign(values, values + 9 * static_cast<size_t>(count));
}

XQK_API void fakeClear() {
    passes.clear();
    triangles.clear();
}

XQK_API int createOperation(int, const char*, int, int, int) { return 0; }

XQK_API void deleteOperation(int) {}

XQK_API void getOperationState(int, XQState* state) {
    state->status = XQ_PROCESSING_STATUS_DONE;
    state->progress = 1;
}

XQK_API unsigned getNumberOfOutputPasses(int) { return static_cast<unsigned>(passes.size()); }

XQK_API int getOutputPass(int, unsigned index, XQPass* pass) {
    if (index >= passes.size() || !passes[index].readable) {
        return XQ_KERNEL_STATUS_ERROR;
    }
    pass->segments = passes[index].segments.data();
    pass->count = static_cast<uint32_t>(passes[index].segments.size());
    pass->kind = passes[index].kind;
    return XQ_KERNEL_STATUS_OK;
}

XQK_API int getOutputTriangles(int, XQTriangles* record) {
    record->triangles = triangles.data();
    record->count = static_cast<uint32_t>(triangles.size() / 9);
    return XQ_KERNEL_STATUS_OK;
}

}  // extern "C"
