#pragma once
// Runs the built host program in a child process with the environment of the
// test (its own settings and temporary folders) and keeps what it printed.

#include <filesystem>
#include <string>
#include <vector>

namespace qortest {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    // The child's peak resident set, in kilobytes.
    long peakKilobytes = 0;
};

// Runs `program` with `arguments` in `folder` (its working folder); stdout and
// stderr go to files there. `environment` ("NAME=VALUE") replaces or adds to
// the test's variables. -1 when it could not be started or did not exit.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder, const std::vector<std::string>& environment = {});

}  // namespace qortest
