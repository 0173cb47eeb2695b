/*
 * Routes key, tone, launch and message box calls to replaceable functions, with a built-in result
 * when none is set. All four hooks share one lock. Each caller copies its hook under the lock and
 * runs the copy after releasing it, so a hook may call back into these functions, setters
 * included, without deadlock.
 */
#include "platform/os/Desktop.h"

#include "platform/os/Processes.h"

#include <sys/wait.h>

#include <mutex>
#include <thread>

namespace platform {

namespace {

struct Hooks {
    std::mutex lock;
    KeyStateProvider keys;
    ToneSink tones;
    Launcher launcher;
    MessageBoxFunction messageBox;
};

Hooks& hooks() {
    // Created on first use and never deleted, so calls made while the process exits still find a
    // live lock.
    static Hooks* instance = new Hooks();
    return *instance;
}

bool spawnDetached(const std::vector<std::string>& arguments, const std::string& folder) {
    // The first argument names the program, so an empty list has nothing to start.
    if (arguments.empty()) {
        return false;
    }
    int pid = 0;
    int result = spawnChild(arguments, folder, pid);
    if (result != 0) {
        return false;
    }
    // The opener ends soon; collect it so it leaves no zombie behind.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    // True means the program was started, not that it succeeded; its exit status is discarded.
    return true;
}

}  // namespace

uint16_t getKeyState(int key) {
    KeyStateProvider provider;
    {
        std::lock_guard<std::mutex> guard(hooks().lock);
        // The copy keeps the function alive even if another thread replaces the hook during the
        // call.
        provider = hooks().keys;
    }
    return provider ? provider(key) : 0;
}

void setKeyStateProvider(KeyStateProvider provider) {
    std::lock_guard<std::mutex> guard(hooks().lock);
    hooks().keys = std::move(provider);
}

void playTone(uint32_t frequency, uint32_t milliseconds) {
    ToneSink sink;
    {
        std::lock_guard<std::mutex> guard(hooks().lock);
        sink = hooks().tones;
    }
    if (sink) {
        sink(frequency, milliseconds);
    }
}

void setToneSink(ToneSink sink) {
    std::lock_guard<std::mutex> guard(hooks().lock);
    hooks().tones = std::move(sink);
}

bool launch(const std::vector<std::string>& arguments, const std::string& folder) {
    Launcher launcher;
    {
        std::lock_guard<std::mutex> guard(hooks().lock);
        launcher = hooks().launcher;
    }
    // A launcher that is set decides alone: when it answers false, nothing is spawned instead.
    return launcher ? launcher(arguments, folder) : spawnDetached(arguments, folder);
}

void setLauncher(Launcher launcher) {
    std::lock_guard<std::mutex> guard(hooks().lock);
    hooks().launcher = std::move(launcher);
}

int showMessageBox(std::u16string_view text, std::u16string_view caption, uint32_t style) {
    MessageBoxFunction box;
    {
        std::lock_guard<std::mutex> guard(hooks().lock);
        box = hooks().messageBox;
    }
    // 0 is neither kIdOk nor kIdCancel, so a caller can tell that no box was shown.
    return box ? box(text, caption, style) : 0;
}

void setMessageBoxFunction(MessageBoxFunction function) {
    std::lock_guard<std::mutex> guard(hooks().lock);
    hooks().messageBox = std::move(function);
}

}  // namespace platform
