#pragma once
// A program started for this process with its own standard handles, held back
// until the caller lets it run. Linux cannot make a process that waits before
// its first instruction, so start checks everything the child needs (the
// program, the folder, the handles) and keeps it, and resume makes the child:
// nothing of it runs before resume, and it has no process id until then.

#include <memory>
#include <string>

#include "base/Handle.h"
#include "base/system/Process.h"

// What a child gets as its standard input, output and error; an empty handle
// leaves it this process's own.
struct StandardHandles {
    Handle input;
    Handle output;
    Handle error;
};

// Copies share one child.
class ChildProcess {
public:
    ChildProcess() = default;

    // The application name (else the command line's first word, searched on
    // PATH when it holds no '/') names the program; the command line's words,
    // split as Windows splits them, are its arguments. With inheritHandles the
    // child also gets every inheritable handle's descriptor under its number.
    // An invalid ChildProcess when the program cannot be run, the folder is
    // none, or a standard handle names nothing; the thread's last error says why.
    static ChildProcess start(const std::u16string& applicationName, const std::u16string& commandLine,
                              bool inheritHandles, const StandardHandles& handles,
                              const std::u16string& workingFolder);

    // Lets the child run, making it on the first call, and lets go of the
    // standard handles kept for it. True while the child is made; false for an
    // invalid ChildProcess and when making it failed, which leaves it invalid.
    bool resume();
    // True from a successful start on, unless resume failed.
    bool isValid() const;
    // The child once resumed; empty before.
    Process getProcess() const;

private:
    struct Launch;
    std::shared_ptr<Launch> launch_;
};
