/*
 * Builds the argument and environment arrays, spawns the child with its output sent to two files,
 * waits for it, then reads the files back into the result. Files rather than pipes mean a child
 * that prints a lot never blocks on a reader.
 */
#include "HostProgram.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>

#include "testsupport/TestEnvironment.h"

extern char** environ;

namespace qortest {

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder, const std::vector<std::string>& environment) {
    ProgramRun run;
    const std::string outPath = (folder / "program.out").string();
    const std::string errPath = (folder / "program.err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // File actions run in the order added, so a relative folder still resolves against the
    // parent's working folder for both opens above, as it does for the reads at the end.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        // These pointers reach into the strings of all, which must not change before the spawn.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry(*variable);
        // The name keeps its '=', so a given PATH=/x replaces PATH=/bin but leaves PATHEXT=y
        // alone.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& given) { return given.starts_with(name); });
        if (!replaced) {
            variables.push_back(entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) == child) {
        run.peakKilobytes = usage.ru_maxrss;
        // A child ended by a signal keeps exit code -1, yet its peak memory and output are still
        // reported.
        if (WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        }
    }
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

}  // namespace qortest
