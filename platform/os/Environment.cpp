/*
 * Keeps variables set by the program in a map laid over the C library's environment. Reads try the
 * map first and then getenv, and childEnvironment merges the two. One lock guards the map; the
 * generation counter is atomic, so readers can poll it without that lock.
 */
#include "platform/os/Environment.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

extern char** environ;

namespace platform {

namespace {

struct Overlay {
    std::mutex lock;
    std::map<std::string, std::string> variables;
};

Overlay& overlay() {
    // Never destroyed: static destructors may still read the environment.
    static Overlay* instance = new Overlay();
    return *instance;
}

// Starts at 1, so 0 is free to mean that nothing has been derived yet.
std::atomic<uint64_t> generation{1};

}  // namespace

bool getEnvironmentVariable(const std::string& name, std::string& value) {
    {
        Overlay& o = overlay();
        std::lock_guard<std::mutex> guard(o.lock);
        auto found = o.variables.find(name);
        // A variable set to an empty value still counts as found and hides the process's own.
        if (found != o.variables.end()) {
            value = found->second;
            return true;
        }
    }
    const char* own = std::getenv(name.c_str());
    if (own == nullptr) {
        return false;
    }
    value = own;
    return true;
}

bool setEnvironmentVariable(const std::string& name, const std::string& value) {
    // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
    // '=' is refused in names only.
    if (name.empty() || name.find_first_of(std::string("=\0", 2)) != std::string::npos ||
        value.find('\0') != std::string::npos) {
        return false;
    }
    Overlay& o = overlay();
    std::lock_guard<std::mutex> guard(o.lock);
    o.variables[name] = value;
    // Raised after the value is stored, so a reader that sees the new number also finds the new
    // value.
    generation.fetch_add(1);
    return true;
}

uint64_t environmentGeneration() { return generation.load(); }

void environmentChanged() { generation.fetch_add(1); }

std::vector<std::string> childEnvironment() {
    Overlay& o = overlay();
    std::lock_guard<std::mutex> guard(o.lock);
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // Leaves out entries the map replaces, so a name set here appears once, with its new
        // value.
        if (o.variables.count(name) == 0) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : o.variables) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

}  // namespace platform
