// xqk-run JOB.json OUT.json: replays a kernel job file and writes the passes
// it computes. Exit status 0 when the run ended Done, 1 when it failed (OUT
// then holds the errors), 2 when the job could not be read or OUT written.

#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/system/Files.h"
#include "base/system/SystemErrorText.h"
#include "standins/xqkernel/JobFile.h"

namespace {

constexpr const char* kUsage = "usage: xqk-run JOB.json OUT.json\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "%s\nReplays the kernel job file JOB.json and writes what the run computed (its passes,\n"
            "or its errors) to OUT.json.\n",
            kUsage);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    int status = 0;
    std::string output;
    try {
        xqk::Operation operation(xqk::loadJobFile(argv[1]));
        status = operation.run();
        output = xqk::writeOutputText(operation);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xqk-run: %s\n", e.what());
        return 2;
    }
    // OUT through a fresh file renamed over it: a failed write leaves what was there.
    if (const uint32_t error = replaceFile(fromUTF8(argv[2]), output); error != 0) {
        std::fprintf(stderr, "xqk-run: %s could not be written: %s\n", argv[2],
                     toUTF8(describeSystemError(error)).c_str());
        return 2;
    }
    return status == 0 ? 0 : 1;
}
