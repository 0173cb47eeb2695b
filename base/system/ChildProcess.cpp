/*
 * Splits starting a program into a checking step and a making step. start gathers arguments,
 * folder and duplicated handles into a shared Launch and has the platform verify them; the first
 * resume makes the process from it. Copies point at the same Launch, so resuming or failing
 * through one shows in the others.
 */
#include "base/system/ChildProcess.h"

#include <cerrno>

#include "base/CodePage.h"
#include "base/system/CommandLine.h"
#include "platform/os/Processes.h"

struct ChildProcess::Launch {
    platform::ChildStart start;
    StandardHandles handles;  // kept open for the child until it is made
    Process process;
    bool failed = false;
};

ChildProcess ChildProcess::start(const std::u16string& applicationName, const std::u16string& commandLine,
                                 bool inheritHandles, const StandardHandles& handles,
                                 const std::u16string& workingFolder) {
    auto launch = std::make_shared<Launch>();
    platform::ChildStart& start = launch->start;
    start.arguments = splitCommandLine(commandLine);
    if (!applicationName.empty()) {
        if (start.arguments.empty()) {
            // With an empty command line there is no first word to replace, so a slot is made for
            // the program name.
            start.arguments.emplace_back();
        }
        start.arguments[0] = toUTF8(applicationName);
    }
    start.folder = toUTF8(workingFolder);
    start.inheritHandles = inheritHandles;
    // The child's own handles: the caller may close its copies before resume.
    const Handle* given[] = {&handles.input, &handles.output, &handles.error};
    Handle* kept[] = {&launch->handles.input, &launch->handles.output, &launch->handles.error};
    for (int i = 0; i < 3; ++i) {
        if (given[i]->isOpen()) {
            uint32_t error = 0;
            *kept[i] = given[i]->duplicate(false, error);
            if (error != 0) {
                // duplicate reports through its own variable, so errno is set here for callers
                // that read the thread's last error.
                errno = EBADF;
                return ChildProcess();
            }
            start.standardHandles[i] = kept[i]->get();
        }
    }
    if (platform::prepareChild(start) != 0) {
        return ChildProcess();
    }
    ChildProcess child;
    child.launch_ = std::move(launch);
    return child;
}

bool ChildProcess::resume() {
    if (!isValid()) {
        return false;
    }
    Launch& launch = *launch_;
    // An open process handle means an earlier resume made the child, so later calls just answer
    // true.
    if (!launch.process.getHandle().isOpen()) {
        uint32_t error = 0;
        Handle::Native native = platform::startChild(launch.start, error);
        // Dropped whether or not the start worked: a pipe's write end still held here would keep
        // its reader from ever seeing the end.
        launch.handles = StandardHandles();
        if (native == nullptr) {
            launch.failed = true;  // errno says why
            return false;
        }
        launch.process = Process(Handle::make(native));
    }
    return true;
}

bool ChildProcess::isValid() const { return launch_ && !launch_->failed; }

Process ChildProcess::getProcess() const { return launch_ ? launch_->process : Process(); }
