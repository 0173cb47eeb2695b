/*
 * Lays out files, version blocks and registry values for tests, then runs the installer and
 * gathers what it did. A run goes either through repairMain in this process, with string streams
 * behind its console, or through a spawned child whose output goes to two temporary files. Both
 * ways fill the same RepairResult, but only the in-process run fills its debugger text. Setup
 * helpers throw when a write fails, so a test stops before it runs on incomplete input.
 */
#include "repair/tests/RepairTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "platform/os/VersionBlockWriter.h"
#include "repair/Repair.h"
#include "repair/RepairConsole.h"
#include "testsupport/TestEnvironment.h"

extern char** environ;

namespace repairtest {

std::u16string wide(const fs::path& path) { return fromUTF8(path.string()); }

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void writeHostProgram(const fs::path& path, uint16_t major) {
    platform::VersionBlockContent content;
    content.fileVersion = {major, 0, 0, 1};
    content.productVersion = content.fileVersion;
    content.fileType = platform::kFileTypeProgram;
    const std::vector<uint8_t> block = platform::writeVersionBlock(content);
    writeFile(path, std::string(block.begin(), block.end()));
}

void setRegistryText(RegistryKey::Root root, const std::u16string& key, const std::u16string& name,
                     const std::u16string& value, RegistryKey::View view) {
    RegistryKey opened = RegistryKey::open(root, key, RegistryKey::kReadWrite, view);
    if (opened.isNull() || opened.setText(name, value) != 0) {
        throw std::runtime_error("cannot write the registry value " + toUTF8(name));
    }
}

std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // is_regular_file follows links, so the symlink test is what keeps a link to a file out of
        // the result. Linked folders are not entered either, the iterator's default.
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files[fs::relative(entry.path(), folder).string()] = qortest::readFile(entry.path());
        }
    }
    return files;
}

RepairResult runRepairHere(const std::vector<std::string>& arguments) {
    std::ostringstream output;
    std::ostringstream error;
    std::ostringstream debugger;
    RepairConsole console(output, error, &debugger);
    RepairResult result;
    result.exitCode = repairMain(arguments, console);
    result.output = output.str();
    result.error = error.str();
    result.debugger = debugger.str();
    return result;
}

RepairResult runRepairProgram(const std::vector<std::string>& arguments, const fs::path& workingFolder,
                              const std::string& language) {
    // Both files lie in the child's working folder while it runs and are removed before returning,
    // so a later snapshot of that folder doesn't list them.
    const fs::path outputFile = workingFolder / ".repair-output";
    const fs::path errorFile = workingFolder / ".repair-error";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // LC_ALL and LC_MESSAGES take precedence over LANG, so an inherited one would defeat the
        // language asked for. The old LANG goes too, leaving a single entry.
        if (!text.starts_with("LANG=") && !text.starts_with("LC_ALL=") && !text.starts_with("LC_MESSAGES=")) {
            environment.push_back(text);
        }
    }
    environment.push_back("LANG=" + language);
    std::vector<std::string> words = {QOR_REPAIR_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    std::vector<char*> envp;
    // The pointers refer to the strings' own buffers, so neither vector of strings may change from
    // here until the spawn.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    RepairResult result;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, QOR_REPAIR_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Only a normal exit sets the code. After a failed spawn or a child ended by a signal it stays
    // at -1.
    if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.output = qortest::readFile(outputFile);
    result.error = qortest::readFile(errorFile);
    fs::remove(outputFile);
    fs::remove(errorFile);
    return result;
}

}  // namespace repairtest
