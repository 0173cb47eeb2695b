// Kernel job files: any text reads or fails with a JobFileError, and a job
// that read, written, reads back to a job that writes the same text.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "standins/xqkernel/JobFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::text(data, size));
    // An absolute folder, so that surface paths read back unchanged.
    const std::filesystem::path folder("/jobs");
    xqk::JobInputs job;
    try {
        job = xqk::readJobText(text, folder);
    } catch (const xqk::JobFileError&) {
        return 0;
    }
    const std::string written = xqk::writeJobText(job);
    xqk::JobInputs again;
    try {
        again = xqk::readJobText(written, folder);
    } catch (const xqk::JobFileError&) {
        fuzz::check(false, "a written job file does not read");
    }
    fuzz::check(xqk::writeJobText(again) == written, "a written job file reads back otherwise");
    return 0;
}
