#include "platform/os/Desktop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace platform {

namespace {

struct Hooks {
    std::mutex lock;
    KeyStateProvider keys;
    ToneSink tones;
    Launcher launcher;
};

Hooks& hooks() {
    static Hooks* instance = new Hooks();
    return *instance;
}

bool spawnDetached(const std::vector<std::string>& arguments, const std::string& folder) {
    if (arguments.empty()) {
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = 0;
    int result = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        return false;
    }
    // The opener ends soon; collect it so it leaves no zombie behind.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

}  // namespace

uint16_t getKeyState(int key) {
    KeyStateProvider provider;
    {
        std::lock_guard<std::mutex> guard(hooks().lock);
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
    return launcher ? launcher(arguments, folder) : spawnDetached(arguments, folder);
}

void setLauncher(Launcher launcher) {
    std::lock_guard<std::mutex> guard(hooks().lock);
    hooks().launcher = std::move(launcher);
}

}  // namespace platform
