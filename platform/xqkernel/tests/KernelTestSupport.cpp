/*
 * Helpers for tests that drive the kernel through its C functions: they build a small operation,
 * wait for it and copy its results into standard containers. The reading helpers go by the
 * returned status and leave out what could not be read.
 */
#include "KernelTestSupport.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace xqk::test {

std::vector<PassCopy> readPasses(int operation) {
    std::vector<PassCopy> passes;
    unsigned n = getNumberOfOutputPasses(operation);
    for (unsigned i = 0; i < n; ++i) {
        XQPass pass{};
        if (getOutputPass(operation, i, &pass) != XQ_KERNEL_STATUS_OK)
            continue;
        // The segments are copied, so the result does not hang on the pointer the kernel handed
        // out.
        passes.push_back({pass.kind, std::vector<XQSegment>(pass.segments, pass.segments + pass.count)});
    }
    return passes;
}

std::vector<std::string> readMessages(int operation, bool errors) {
    std::vector<std::string> texts;
    char buffer[1024];
    while ((errors ? getError : getWarning)(operation, buffer, sizeof buffer) == XQ_KERNEL_STATUS_OK)
        texts.emplace_back(buffer);
    return texts;
}

std::vector<double> zValues(const std::vector<PassCopy>& passes) {
    std::vector<double> z;
    for (const PassCopy& p : passes)
        for (const XQSegment& s : p.segments)
            z.push_back(s.z);
    return z;
}

std::u16string widen(const std::filesystem::path& path) {
    std::string s = path.string();
    return std::u16string(s.begin(), s.end());
}

void writeTriangleSTL(const std::filesystem::path& path) {
    std::ofstream out(path);
    out << "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 10 0 0\n   vertex 0 10 0\n"
           "  endloop\n endfacet\nendsolid t\n";
}

int makeDrilling(int count) {
    int op = createOperation(35, "TEST", 4, 0, 0);
    setParameterInt(op, 0, 4);
    setParameterDouble(op, 1, 3.0);
    setParameterDouble(op, 5, 0.01);
    setParameterDouble(op, 62, 10.0);
    setParameterDouble(op, 63, 50.0);
    setParameterDouble(op, 203, -5.0);
    // Points lie 10 apart along x: a count of 3 gives x = 0, 10 and 20.
    for (int i = 0; i < count; ++i)
        setParameterPoint3D(op, 1, 10.0 * i, 0, 0);
    return op;
}

int waitWhileComputing(int operation, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    XQState state{};
    // The state is read at least once, even with ms = 0. After a timeout the returned status is
    // still a computing one, so callers must check it.
    do {
        getOperationState(operation, &state);
        if (state.status < XQ_PROCESSING_STATUS_GENERATING)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (std::chrono::steady_clock::now() < end);
    return state.status;
}

}  // namespace xqk::test
