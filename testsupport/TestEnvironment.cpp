#include "testsupport/TestEnvironment.h"

#include <locale.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <thread>

#include "platform/os/Environment.h"

// Test programs of the host stand-in link no platform layer: there the
// registry's readers are absent and the notice is skipped.
namespace platform {
[[gnu::weak]] void environmentChanged();
}

namespace qortest {

namespace {

// Tells the readers of the environment that the variables changed.
void noteEnvironmentChanged() {
    if (&platform::environmentChanged != nullptr) {
        platform::environmentChanged();
    }
}

const char* const kVariables[3] = {"QOR_HOME", "QOR_MACHINE_HOME", "XDG_CACHE_HOME"};

}  // namespace

TempFolder::TempFolder() {
    std::random_device random;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0;; ++attempt) {
        auto candidate = base / ("qortest-" + std::to_string(random()) + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            break;
        }
        if (attempt > 100) {
            throw std::runtime_error("cannot create a temporary test folder");
        }
    }
    const std::string subfolders[3] = {"home", "machine", "cache"};
    for (int i = 0; i < 3; ++i) {
        const char* old = std::getenv(kVariables[i]);
        saved_[i] = Saved{kVariables[i], old != nullptr, old ? old : ""};
        auto folder = path_ / subfolders[i];
        std::filesystem::create_directory(folder);
        ::setenv(kVariables[i], folder.c_str(), 1);
    }
    noteEnvironmentChanged();
}

TempFolder::~TempFolder() {
    for (auto& saved : saved_) {
        if (saved.had) {
            ::setenv(saved.name, saved.value.c_str(), 1);
        } else {
            ::unsetenv(saved.name);
        }
    }
    noteEnvironmentChanged();
    std::error_code error;
    // Tests may leave read-only entries behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(path_, error);
}

bool isCI() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

bool haveLocale(const char* name) {
    locale_t loc = ::newlocale(LC_ALL_MASK, name, nullptr);
    if (loc == nullptr) {
        return false;
    }
    ::freelocale(loc);
    return true;
}

ScopedCLocale::ScopedCLocale(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    previous_ = current ? current : "C";
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
}

ScopedCLocale::~ScopedCLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

std::string fileURL(const std::filesystem::path& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : path.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::strchr("-._~/", c) != nullptr) {
            url += c;
        } else {
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 15];
        }
    }
    return url;
}

std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (const char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string goldenText(const std::string& path, const std::string& current) {
    if (std::getenv("QOR_WRITE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << current;
    }
    return readFile(path);
}

int runInChild(const std::function<int()>& body, std::chrono::milliseconds limit) {
    const pid_t child = ::fork();
    if (child < 0) {
        return kSignalled;
    }
    if (child == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        ::_exit(code);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return kTimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalled;
}

int runOnFullDisk(const std::function<int()>& body, uint64_t bytes) {
    return runInChild(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
            const rlimit limit{bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return 97;
            }
            return body();
        },
        std::chrono::seconds(60));
}

}  // namespace qortest
