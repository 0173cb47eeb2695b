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
#include "base/ReplacingFileOutputStream.h"
#include "base/system/SystemErrorText.h"
#include "standins/xqkernel/JobFile.h"

namespace {

constexpr const char* kUsage = "usage: xqk-run JOB.json OUT.json\n";

// OUT through a fresh file renamed over it: a failed write leaves what was there.
void writeOutput(const char* path, const std::string& text) {
    ReplacingFileOutputStream file(fromUTF8(path));
    size_t done = 0;
    while (done < text.size()) {
        const size_t written = file.write(text.data() + done, text.size() - done);
        if (written == 0) {
            throw std::runtime_error(std::string(path) + " could not be written");
        }
        done += written;
    }
    file.commit();
}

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
    try {
        writeOutput(argv[2], output);
    } catch (const Exception& e) {
        std::u16string text = e.getMessage();
        if (e.getSystemError() != 0) {
            text += (text.empty() ? u"" : u" ") + describeSystemError(e.getSystemError());
        }
        std::fprintf(stderr, "xqk-run: %s could not be written: %s\n", argv[2], toUTF8(text).c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xqk-run: %s\n", e.what());
        return 2;
    }
    return status == 0 ? 0 : 1;
}
