#pragma once
// Helpers shared by the test programs: a private temporary folder per test
// (with QOR_HOME and QOR_MACHINE_HOME pointing into it) and access to the
// locales the tests run under.

#include <chrono>
#include <clocale>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// Defined in a build under AddressSanitizer (gcc names it by a macro, clang by
// a feature): its shadow memory and quarantine raise every process's peak, and
// its allocator keeps its own free pages.
#if defined(__SANITIZE_ADDRESS__)
#define QOR_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace qortest {

// Creates a fresh folder under the system temporary folder, points QOR_HOME and
// QOR_MACHINE_HOME (and XDG_CACHE_HOME) into it for the life of the object, and
// removes it afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    Saved saved_[3];
};

// True when the named locale exists. When it does not, a test should skip;
// under CI (CI=true) it fails instead, so a missing locale is never hidden.
bool haveLocale(const char* name);

// A file URL of the absolute `path`, every byte but letters, digits, "-._~"
// and '/' escaped, and the path as one word of a POSIX shell: the tests' own
// documents and command lines hold for a temporary folder of any name.
std::string fileURL(const std::filesystem::path& path);
std::string shellWord(const std::string& text);

// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Replaces the file's contents with `bytes` (a fixture's input file).
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// The golden text kept in the file `path`, checked by hand; with
// QOR_WRITE_GOLDEN set the file is first written with `current`. Empty when
// the file cannot be read.
std::string goldenText(const std::string& path, const std::string& current);

// Runs `body` in a forked child process and answers its exit code. A child that
// has not ended within `limit` is killed and answers kTimedOut; one ended by a
// signal answers kSignalled. Only for bodies that must be proven to end, or that
// change limits of the process (the file size limit, say).
inline constexpr int kTimedOut = -1;
inline constexpr int kSignalled = -2;
int runInChild(const std::function<int()>& body, std::chrono::milliseconds limit);
// Runs `body` as runInChild does, in a child whose files cannot grow past
// `bytes`: a write beyond fails as on a full disk.
int runOnFullDisk(const std::function<int()>& body, uint64_t bytes);

// Points fontconfig, this process's and that of every program it starts (the
// Chromium of the layout checks), at the fonts scripts/install-deps installs
// and at fontFolder() for faces a test brings: the rules of the configuration
// in effect stay, but no other installed font can move a layout. The
// configuration is written into `folder`; call it before any font is opened.
void useFixedFonts(const std::filesystem::path& folder);
// The folder of faces a test brings (empty before useFixedFonts). A face put
// there is seen by programs started afterwards; this process adds it itself.
const std::filesystem::path& fontFolder();

// Sets the C locale (LC_ALL) to the named one and restores the previous one
// when it goes out of scope.
class ScopedCLocale {
public:
    explicit ScopedCLocale(const char* name);
    ~ScopedCLocale();
    bool ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

}  // namespace qortest

// Skips the current test (fails it under CI) when the locale is missing.
#define QOR_REQUIRE_LOCALE(name)                                  \
    do {                                                          \
        if (!::qortest::haveLocale(name)) {                       \
            if (::qortest::isCI()) {                              \
                FAIL() << "locale " << (name) << " is missing";   \
            }                                                     \
            GTEST_SKIP() << "locale " << (name) << " is missing"; \
        }                                                         \
    } while (0)

namespace qortest {
bool isCI();
}
