/*
 * Gives a test program private settings folders, a fixed set of fonts, and ways to run code in a
 * forked child. Much of it works by changing state of the whole process, namely environment
 * variables and the C locale, so objects that change them must end in the reverse order of their
 * creation for the old values to come back. TempFolder tells the platform layer after each change,
 * where that layer is linked. useFixedFonts needs an existing folder, which a TempFolder can
 * supply, and records the faces folder that fontFolder later returns.
 */
#include "testsupport/TestEnvironment.h"

#include <fcntl.h>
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
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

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
    // A weak function that no linked object defines has a null address, so this test prevents a
    // call through null.
    if (&platform::environmentChanged != nullptr) {
        platform::environmentChanged();
    }
}

// Matched by index with the subfolder names in the TempFolder constructor and with saved_:
// QOR_HOME gets "home", XDG_CACHE_HOME gets "cache".
const char* const kVariables[3] = {"QOR_HOME", "QOR_MACHINE_HOME", "XDG_CACHE_HOME"};

// The folders of the fonts fontconfig finds of the packages
// scripts/install-deps installs (the window system's own faces are read by
// their paths).
const char* const kInstalledFonts[] = {"/usr/share/fonts/truetype/dejavu"};

std::filesystem::path& testFonts() {
    static std::filesystem::path folder;
    return folder;
}

// Text as the content of an XML element (the markup characters escaped).
std::string xmlText(const std::string& text) {
    // Each input character is replaced once, so an ampersand that escaping adds is not escaped
    // again: "a&b<c" becomes "a&amp;b&lt;c".
    std::string out;
    for (const char c : text) {
        out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    }
    return out;
}

}  // namespace

TempFolder::TempFolder() {
    std::random_device random;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0;; ++attempt) {
        auto candidate = base / ("qortest-" + std::to_string(random()) + std::to_string(random()));
        std::error_code error;
        // Answers false for a name that already exists as well as for an error, so a folder left
        // by another run is never adopted; a new name is drawn, and the 102nd failure throws.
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
        // The value is copied before setenv can invalidate the pointer. The flag separates an
        // unset variable from an empty one, so the destructor unsets the first and sets the second
        // back to empty.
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
    // The variables are restored before anything is deleted, so readers told here no longer look
    // into the folder about to vanish.
    noteEnvironmentChanged();
    std::error_code error;
    // Tests may leave read-only entries behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // The iterator enters a directory only on its next increment, so the owner's rights added
        // here let it open one that was closed.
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
    // Builds a separate locale object, so asking does not change the locale the process runs
    // under.
    locale_t loc = ::newlocale(LC_ALL_MASK, name, nullptr);
    if (loc == nullptr) {
        return false;
    }
    ::freelocale(loc);
    return true;
}

ScopedCLocale::ScopedCLocale(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied because the next setlocale call may overwrite the string returned by the query.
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
            // High half of the byte first, then the low one: a space, 0x20, becomes "%20".
            url += hex[byte >> 4];
            url += hex[byte & 15];
        }
    }
    return url;
}

std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (const char c : text) {
        // Closes the quoted part, adds an escaped quote and opens a new part: it's becomes
        // 'it'\''s'.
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

void useFixedFonts(const std::filesystem::path& folder) {
    const std::filesystem::path faces = folder / "fonts";
    std::filesystem::create_directories(faces);
    // The configuration in effect: the one named by the environment, else the system's.
    const char* current = std::getenv("FONTCONFIG_FILE");
    const std::string included = current != nullptr && *current != '\0' ? current : "/etc/fonts/fonts.conf";
    std::string conf =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    // Caches of the folders scanned here stay in the folder, not in the user's.
    conf += "  <cachedir>" + xmlText((folder / "font-cache").string()) + "</cachedir>\n";
    conf += "  <include ignore_missing=\"yes\">" + xmlText(included) + "</include>\n";
    conf += "  <dir>" + xmlText(faces.string()) + "</dir>\n";
    // What is accepted: the faces in those folders, and the folders on the
    // way to them, which fontconfig would otherwise not even scan.
    conf += "  <selectfont>\n    <acceptfont>\n";
    std::vector<std::filesystem::path> folders(std::begin(kInstalledFonts), std::end(kInstalledFonts));
    folders.push_back(faces);
    for (const std::filesystem::path& accepted : folders) {
        conf += "      <glob>" + xmlText((accepted / "*").string()) + "</glob>\n";
        // Climbs from the folder to just below the root: /usr/share/fonts/truetype/dejavu also
        // accepts /usr/share/fonts/truetype, /usr/share/fonts, /usr/share and /usr.
        for (std::filesystem::path up = accepted; up.has_relative_path(); up = up.parent_path()) {
            conf += "      <glob>" + xmlText(up.string()) + "</glob>\n";
        }
    }
    // In fontconfig an accepted font stays even if a reject pattern matches it, so rejecting
    // everything drops just the fonts not listed above.
    conf +=
        "    </acceptfont>\n    <rejectfont><glob>*</glob></rejectfont>\n  </selectfont>\n</fontconfig>\n";
    // Written whole under a name of its own, then put in place.
    const std::filesystem::path target = folder / "fonts.conf";
    const std::filesystem::path temporary = folder / "fonts.conf.new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::write(fd, conf.data(), conf.size()) == static_cast<ssize_t>(conf.size());
    // close stands before written in the condition so that the descriptor is closed even after a
    // failed or short write.
    written = fd >= 0 && ::close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        throw std::runtime_error("cannot write the test programs' font configuration");
    }
    ::setenv("FONTCONFIG_FILE", target.c_str(), 1);
    testFonts() = faces;
}

const std::filesystem::path& fontFolder() { return testFonts(); }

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
    // The child must not leave this block: an exception escaping into the caller's frames would
    // run their destructors, and a TempFolder there would delete the parent's folder. _exit also
    // skips exit handlers and the flushing of inherited output buffers, which could print text
    // twice. Code 98 stands for an exception.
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
    // Zero means the child still runs. After a kill, the blocking waitpid collects it so that no
    // zombie remains.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return kTimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An exit status keeps only the low 8 bits, so a body returning -1 answers 255 and cannot be
    // mistaken for kTimedOut.
    return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalled;
}

int runOnFullDisk(const std::function<int()>& body, uint64_t bytes) {
    return runInChild(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
            // The limit counts for each file, not for their sum, and is set in the child, so the
            // parent's files stay unlimited. Code 97 tells that it could not be set.
            const rlimit limit{bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return 97;
            }
            return body();
        },
        std::chrono::seconds(60));
}

}  // namespace qortest
